#pragma once
// A picture holder: loads a file into the graphic class its extension names and owns that graphic:
// PNG (TPngImage), GIF (TGIFImage, first frame), JPEG (TJPEGImage), ICO (TIcon, its first image) and
// BMP, which loads as a TBitmap of 24 bits, or of 32 bits with straight alpha when the file carries
// an alpha mask (platform/vcl/graphics/BmpReader.h).

#include "platform/vcl/graphics/Graphic.h"

#include <functional>
#include <memory>
#include <string>

namespace vcl {

enum class TGraphicKind : uint8_t { Unknown, Bmp, Png, Jpeg, Gif, Icon };

// The kind of picture data by its first bytes (the program's one sniffer, rtl::DetectFileKind).
TGraphicKind DetectFileKind(const uint8_t* data, size_t size);
// A new empty graphic for a kind (Unknown gives nullptr).
std::unique_ptr<TGraphic> CreateGraphic(TGraphicKind kind);
// The kind a file extension names (".png", "JPG", ...), Unknown for others.
TGraphicKind GraphicKindForExtension(const std::string& extension);

class TPicture;

// What a picture is loading when it asks for a graphic class: a file (FileName) or data in memory.
struct TFindGraphicClassContext {
    enum TMode : uint8_t { fgcLoadFromFile, fgcLoadFromMemory };
    TMode Mode = fgcLoadFromFile;
    std::string FileName;
    const uint8_t* Data = nullptr;
    size_t Size = 0;
};
// Makes a new empty graphic of one class; an empty function names no class.
using TGraphicClass = std::function<std::unique_ptr<TGraphic>()>;
// Asked when a picture knows no class for what it loads; the handler may set graphicClass.
using TFindGraphicClassEvent = std::function<void(TPicture& sender, const TFindGraphicClassContext& context,
                                                  TGraphicClass& graphicClass)>;

class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of graphic (nullptr empties the picture).
    void SetGraphic(const TGraphic* graphic);
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The graphic class by the file's extension, else the one OnFindGraphicClass names; raises
    // rtl::EInvalidGraphic "Unknown picture file extension (.xyz)" when neither knows one, rtl::EFOpenError
    // for a missing file and rtl::EInvalidGraphic for damaged data. The picture is unchanged after a failure.
    void LoadFromFile(const std::string& fileName);
    // The graphic class by the data's first bytes, else the one OnFindGraphicClass names; raises
    // rtl::EInvalidGraphic "Unknown picture format" when neither knows one.
    void LoadFromMemory(const uint8_t* data, size_t size);
    void Assign(const TPicture& source);

    std::function<void(TPicture&)> OnChange;
    TFindGraphicClassEvent OnFindGraphicClass;

private:
    void Changed();
    std::unique_ptr<TGraphic> FindGraphicClass(const TFindGraphicClassContext& context);
    std::unique_ptr<TGraphic> FGraphic;
};

} // namespace vcl
