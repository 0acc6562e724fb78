/*
 * Holds one graphic and picks its class when loading: by extension for files, by first bytes for
 * memory. When neither names a known kind, the OnFindGraphicClass handler is asked, and without an
 * answer the load raises. The new graphic loads its data before SetGraphic installs it, so a
 * failed load leaves the old one in place. Replacing the graphic ends in Changed, which calls
 * OnChange.
 */
#include "platform/vcl/graphics/Picture.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileKind.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/GifImage.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/PngImage.h"

#include <cctype>
#include <cstring>

namespace vcl {

// Kinds without a graphic class here become Unknown, which makes CreateGraphic return null and
// sends the load to the handler.
TGraphicKind DetectFileKind(const uint8_t* data, size_t size) {
    switch (rtl::DetectFileKind(data, size)) {
    case rtl::TFileKind::Bitmap:
        return TGraphicKind::Bmp;
    case rtl::TFileKind::Png:
        return TGraphicKind::Png;
    case rtl::TFileKind::Jpeg:
        return TGraphicKind::Jpeg;
    case rtl::TFileKind::Gif:
        return TGraphicKind::Gif;
    case rtl::TFileKind::Icon:
        return TGraphicKind::Icon;
    default:
        return TGraphicKind::Unknown;
    }
}

std::unique_ptr<TGraphic> CreateGraphic(TGraphicKind kind) {
    switch (kind) {
    case TGraphicKind::Png:
        return std::make_unique<TPngImage>();
    case TGraphicKind::Jpeg:
        return std::make_unique<TJPEGImage>();
    case TGraphicKind::Gif:
        return std::make_unique<TGIFImage>();
    case TGraphicKind::Bmp:
        return std::make_unique<TBitmap>();
    case TGraphicKind::Icon:
        return std::make_unique<TIcon>();
    default:
        return nullptr;
    }
}

// Drops one leading dot and ignores case, so ".JPG" and "jpg" both give Jpeg. An empty extension
// gives Unknown.
TGraphicKind GraphicKindForExtension(const std::string& extension) {
    std::string ext = extension;
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    // The cast matters for non-ASCII bytes: tolower is undefined for negative values other than
    // EOF.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png")
        return TGraphicKind::Png;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
        return TGraphicKind::Jpeg;
    if (ext == "gif")
        return TGraphicKind::Gif;
    if (ext == "bmp" || ext == "dib")
        return TGraphicKind::Bmp;
    if (ext == "ico")
        return TGraphicKind::Icon;
    return TGraphicKind::Unknown;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange)
        OnChange(*this);
}

// Null both when no handler is set and when the handler leaves graphicClass empty; the callers
// raise their own error for it.
std::unique_ptr<TGraphic> TPicture::FindGraphicClass(const TFindGraphicClassContext& context) {
    TGraphicClass graphicClass;
    if (OnFindGraphicClass)
        OnFindGraphicClass(*this, context, graphicClass);
    return graphicClass ? graphicClass() : nullptr;
}

// The clone is made before the old graphic is released, so passing the picture's own graphic
// works.
void TPicture::SetGraphic(const TGraphic* graphic) {
    SetGraphic(graphic ? graphic->Clone() : nullptr);
}

// Takes ownership and destroys the previous graphic, so pointers got earlier from Graphic() are no
// longer valid, already when OnChange runs.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    Changed();
}

void TPicture::LoadFromFile(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/file" has no extension, while
    // "/a.b/x.png" gives "png".
    const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                ? ""
                                : fileName.substr(dot + 1);
    // Only the name decides here: PNG data in a file called "x.jpg" goes to TJPEGImage, which
    // rejects it.
    std::unique_ptr<TGraphic> graphic = CreateGraphic(GraphicKindForExtension(ext));
    if (!graphic) {
        TFindGraphicClassContext context;
        context.Mode = TFindGraphicClassContext::fgcLoadFromFile;
        context.FileName = fileName;
        graphic = FindGraphicClass(context);
    }
    if (!graphic)
        throw rtl::EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    graphic->LoadFromFile(fileName);
    SetGraphic(std::move(graphic));
}

void TPicture::LoadFromMemory(const uint8_t* data, size_t size) {
    std::unique_ptr<TGraphic> graphic = CreateGraphic(DetectFileKind(data, size));
    if (!graphic) {
        TFindGraphicClassContext context;
        context.Mode = TFindGraphicClassContext::fgcLoadFromMemory;
        // The context points at the caller's bytes without copying them, so a handler must not
        // keep the pointer beyond the call.
        context.Data = data;
        context.Size = size;
        graphic = FindGraphicClass(context);
    }
    if (!graphic)
        throw rtl::EInvalidGraphic("Unknown picture format");
    graphic->LoadFromMemory(data, size);
    SetGraphic(std::move(graphic));
}

// Copies the graphic deeply, and an empty source empties this picture. The event handlers are not
// copied; this picture's own OnChange fires.
void TPicture::Assign(const TPicture& source) {
    if (&source != this)
        SetGraphic(source.Graphic());
}

} // namespace vcl
