#include "platform/vcl/graphics/GifImage.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <cstring>
#include <gif_lib.h>

namespace vcl {

namespace {

// Frames beyond this many are not an animation but a damaged or hostile file.
constexpr size_t MaxFrames = 4096;
// The most pixels a byte of compressed data can give: a code is at least one bit, and the longest
// string in the 4096-entry table is 4096 pixels. A frame that claims more is damaged.
constexpr uint64_t MaxPixelsPerDataByte = 8 * 4096;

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

namespace {

using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

TGifFile OpenGif(TGifSource& source) {
    int error = 0;
    TGifFile gif(DGifOpen(&source, ReadGif, &error));
    if (!gif)
        Invalid(GifErrorString(error) ? GifErrorString(error) : "cannot be opened");
    return gif;
}

[[noreturn]] void Damaged(const GifFileType& gif) {
    Invalid(GifErrorString(gif.Error) ? GifErrorString(gif.Error) : "damaged data");
}

// The next record's type; the extensions before it are read, and a graphics control block among
// them is kept in gcb.
GifRecordType NextRecord(GifFileType& gif, GraphicsControlBlock& gcb) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(&gif, &type) != GIF_OK)
            Damaged(gif);
        if (type != EXTENSION_RECORD_TYPE)
            return type;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(&gif, &code, &block) != GIF_OK)
            Damaged(gif);
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            DGifExtensionToGCB(block[0], block + 1, &gcb);
        while (block)
            if (DGifGetExtensionNext(&gif, &block) != GIF_OK)
                Damaged(gif);
    }
}

// Passes over a frame's compressed data without decoding it; gives the data's length in bytes.
uint64_t SkipFrameData(GifFileType& gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    uint64_t length = 0;
    if (DGifGetCode(&gif, &codeSize, &block) != GIF_OK)
        Damaged(gif);
    while (block) {
        length += block[0];
        if (DGifGetCodeNext(&gif, &block) != GIF_OK)
            Damaged(gif);
    }
    return length;
}

void CheckFrame(const GifImageDesc& d) {
    if (d.Width < 0 || d.Height < 0)
        Invalid("bad frame");
    if (d.Width > 0 && d.Height > 0 && !PictureSizeAllowed(uint64_t(d.Width), uint64_t(d.Height)))
        Invalid("the image is too large");
}

// What the frames of a file need, read from their headers alone: a damaged or oversized file is
// refused before any pixel takes memory.
struct TGifPlan {
    size_t Frames = 0;
    bool RestoresPrevious = false; // a frame is disposed of by restoring the screen before it
};

TGifPlan PlanFrames(const uint8_t* data, size_t size, int w, int h) {
    TGifSource source{data, size, 0};
    const TGifFile gif = OpenGif(source);
    TGifPlan plan;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (GifRecordType type; (type = NextRecord(*gif, gcb)) != TERMINATE_RECORD_TYPE;) {
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            Damaged(*gif);
        ++plan.Frames;
        if (plan.Frames > MaxFrames || !PictureSizeAllowed(uint64_t(w), uint64_t(h), plan.Frames))
            Invalid("the image is too large");
        CheckFrame(gif->Image);
        const uint64_t pixels = uint64_t(gif->Image.Width) * uint64_t(gif->Image.Height);
        if (pixels > SkipFrameData(*gif) * MaxPixelsPerDataByte)
            Invalid("a frame's data is too short");
        plan.RestoresPrevious = plan.RestoresPrevious || gcb.DisposalMode == DISPOSE_PREVIOUS;
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (plan.Frames == 0)
        Invalid("no image");
    return plan;
}

} // namespace

// Two passes: the frames' headers first (PlanFrames), so that the memory for the screen and the
// frames is taken only for a file whose every frame is whole and fits the budget; then the pixels,
// one row at a time straight onto the screen.
void TGIFImage::LoadFromMemory(const uint8_t* data, size_t size) {
    if (!data || size < 6 || std::memcmp(data, "GIF", 3) != 0)
        Invalid("no GIF signature");
    TGifSource source{data, size, 0};
    const TGifFile gif = OpenGif(source);
    const int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0)
        Invalid("no image");
    if (!PictureSizeAllowed(uint64_t(w), uint64_t(h)))
        Invalid("the image is too large");
    const TGifPlan plan = PlanFrames(data, size, w, h);

    std::vector<std::unique_ptr<TBitmap>> frames;
    std::vector<int> delays;
    frames.reserve(plan.Frames);
    delays.reserve(plan.Frames);
    bool keyed = false;
    // The screen the frames are composed on: premultiplied B, G, R, A.
    std::vector<uint8_t> screen(size_t(w) * h * 4, 0), saved;
    if (plan.RestoresPrevious)
        saved.reserve(screen.size());
    std::vector<GifPixelType> row;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (GifRecordType type; (type = NextRecord(*gif, gcb)) != TERMINATE_RECORD_TYPE;) {
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK || frames.size() >= plan.Frames)
            Damaged(*gif);
        const GifImageDesc& d = gif->Image;
        CheckFrame(d);
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map)
            Invalid("no colour map");
        keyed = keyed || gcb.TransparentColor != NO_TRANSPARENT_COLOR;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = screen;
        if (d.Width == 0 || d.Height == 0) {
            SkipFrameData(*gif); // no pixels
        } else {
            row.resize(size_t(d.Width));
            auto drawRow = [&](int y) {
                if (DGifGetLine(gif.get(), row.data(), d.Width) != GIF_OK)
                    Damaged(*gif);
                const int sy = d.Top + y;
                if (sy < 0 || sy >= h)
                    return;
                for (int x = 0; x < d.Width; ++x) {
                    const int sx = d.Left + x;
                    const int index = row[size_t(x)];
                    if (sx < 0 || sx >= w || index == gcb.TransparentColor || index >= map->ColorCount)
                        continue;
                    uint8_t* p = &screen[(size_t(sy) * w + sx) * 4];
                    p[0] = map->Colors[index].Blue;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Red;
                    p[3] = 255;
                }
            };
            if (d.Interlace) {
                static const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = first[pass]; y < d.Height; y += step[pass])
                        drawRow(y);
            } else {
                for (int y = 0; y < d.Height; ++y)
                    drawRow(y);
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
    if (frames.size() != plan.Frames)
        Damaged(*gif);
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
