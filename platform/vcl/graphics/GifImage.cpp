#include "platform/vcl/graphics/GifImage.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <cstring>
#include <gif_lib.h>

namespace vcl {

namespace {

// Frames beyond this many are not an animation but a damaged or hostile file.
constexpr size_t MaxFrames = 4096;

struct TGifSource {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

int ReadGif(GifFileType* gif, GifByteType* out, int count) {
    auto* src = static_cast<TGifSource*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(count, 0)), src->Size - src->Pos);
    std::memcpy(out, src->Data + src->Pos, n);
    src->Pos += n;
    return int(n);
}

[[noreturn]] void Invalid(const char* why) {
    throw rtl::EInvalidGraphic(std::string("GIF image is not valid: ") + why);
}

struct TGifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

} // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

const TBitmap& TGIFImage::Frame(int index) const {
    if (index < 0 || index >= FrameCount())
        throw rtl::EInvalidGraphic("Frame index out of range");
    return *FFrames[size_t(index)];
}

int TGIFImage::FrameDelay(int index) const {
    return index >= 0 && index < FrameCount() ? FDelays[size_t(index)] : 0;
}

void TGIFImage::LoadFromMemory(const uint8_t* data, size_t size) {
    if (!data || size < 6 || std::memcmp(data, "GIF", 3) != 0)
        Invalid("no GIF signature");
    TGifSource source{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&source, ReadGif, &error));
    if (!gif)
        Invalid(GifErrorString(error) ? GifErrorString(error) : "cannot be opened");
    auto damaged = [&] { Invalid(GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "damaged data"); };
    const int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0)
        Invalid("no image");
    if (!PictureSizeAllowed(uint64_t(w), uint64_t(h)))
        Invalid("the image is too large");

    // The records are read one by one (not slurped), so that each frame's size is checked against
    // the budget of the frames kept so far before its pixels take memory.
    std::vector<std::unique_ptr<TBitmap>> frames;
    std::vector<int> delays;
    bool keyed = false;
    // The screen the frames are composed on: premultiplied B, G, R, A.
    std::vector<uint8_t> screen(size_t(w) * h * 4, 0), saved;
    std::vector<GifPixelType> raster;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            damaged();
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
                damaged();
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &gcb);
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                    damaged();
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            damaged();
        const GifImageDesc& d = gif->Image;
        if (frames.size() >= MaxFrames || !PictureSizeAllowed(uint64_t(w), uint64_t(h), frames.size() + 1))
            Invalid("the image is too large");
        if (d.Width < 0 || d.Height < 0)
            Invalid("bad frame");
        if (d.Width == 0 || d.Height == 0) { // no pixels: skip the frame's data
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) != GIF_OK)
                damaged();
            while (block)
                if (DGifGetCodeNext(gif.get(), &block) != GIF_OK)
                    damaged();
        } else {
            if (!PictureSizeAllowed(uint64_t(d.Width), uint64_t(d.Height)))
                Invalid("the image is too large");
            raster.assign(size_t(d.Width) * d.Height, 0);
            auto readRow = [&](int y) {
                if (DGifGetLine(gif.get(), raster.data() + size_t(y) * d.Width, d.Width) != GIF_OK)
                    damaged();
            };
            if (d.Interlace) {
                static const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = first[pass]; y < d.Height; y += step[pass])
                        readRow(y);
            } else {
                for (int y = 0; y < d.Height; ++y)
                    readRow(y);
            }
        }
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map)
            Invalid("no colour map");
        keyed = keyed || gcb.TransparentColor != NO_TRANSPARENT_COLOR;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = screen;
        for (int y = 0; y < d.Height && d.Width > 0; ++y) {
            const int sy = d.Top + y;
            if (sy < 0 || sy >= h)
                continue;
            for (int x = 0; x < d.Width; ++x) {
                const int sx = d.Left + x;
                if (sx < 0 || sx >= w)
                    continue;
                const int index = raster[size_t(y) * d.Width + x];
                if (index == gcb.TransparentColor || index >= map->ColorCount)
                    continue;
                uint8_t* p = &screen[(size_t(sy) * w + sx) * 4];
                p[0] = map->Colors[index].Blue;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Red;
                p[3] = 255;
            }
        }
        auto frame = std::make_unique<TBitmap>(w, h, pf32bit);
        frame->SetAlphaFormat(afPremultiplied);
        std::memcpy(frame->ScanLine(0), screen.data(), screen.size());
        frames.push_back(std::move(frame));
        delays.push_back(gcb.DelayTime * 10);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x)
                    std::memset(&screen[(size_t(y) * w + x) * 4], 0, 4);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            screen.swap(saved);
        }
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR}; // a control block serves one frame
    }
    if (frames.empty())
        Invalid("no image");
    FWidth = w;
    FHeight = h;
    FFrames = std::move(frames);
    FDelays = std::move(delays);
    FHasTransparentColor = keyed;
    Changed();
}

void TGIFImage::Assign(const TGraphic& source) {
    if (&source == this)
        return;
    const auto* gif = dynamic_cast<const TGIFImage*>(&source);
    if (!gif)
        RaiseAssignError(source);
    FWidth = gif->FWidth;
    FHeight = gif->FHeight;
    FFrames.clear();
    for (const auto& frame : gif->FFrames) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*frame);
        FFrames.push_back(std::move(copy));
    }
    FDelays = gif->FDelays;
    FHasTransparentColor = gif->FHasTransparentColor;
    FAnimate = gif->FAnimate;
    FAnimationSpeed = gif->FAnimationSpeed;
    FAnimateLoop = gif->FAnimateLoop;
    FTransparent = gif->FTransparent;
    Changed();
}

void TGIFImage::AssignTo(TBitmap& dest) const {
    TBitmap result;
    if (!FFrames.empty())
        result.Assign(*FFrames[0]);
    result.SetTransparent(dest.Transparent());
    dest.Swap(result);
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const {
    auto copy = std::make_unique<TGIFImage>();
    copy->Assign(*this);
    return copy;
}

cairo_surface_t* TGIFImage::CreateSurface() const {
    return FFrames.empty() ? nullptr : FFrames[0]->CreateSurface();
}

} // namespace vcl
