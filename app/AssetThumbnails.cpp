/*
 * Scales picture files down to small bitmaps and keeps them in a cache ordered by use. FEntries
 * owns the bitmaps with the newest use in front, and FIndex maps each key to its list node. Get
 * moves a hit to the front or passes a new thumbnail to Put, which replaces, counts and then
 * trims. The list, the index and FBytes must change together.
 */
#include "app/AssetThumbnails.h"

#include "platform/vcl/graphics/Bitmap.h"
#include "utility/Tarn.GDI.h"
#include "utility/Tarn.Graphics.h"

#include <algorithm>
#include <cmath>

namespace Quellora {

std::unique_ptr<vcl::TBitmap> MakeAssetThumbnail(const std::string& filePath, int side) {
    if (side < 1)
        return nullptr;
    try {
        const std::unique_ptr<vcl::TBitmap> picture = Tarn::LoadPictureToBitmap(filePath);
        if (!picture || picture->Width() <= 0 || picture->Height() <= 0)
            return nullptr;
        // A box one pixel wider than high; the picture scaled to fit it, centred.
        const int boxWidth = side + 1, boxHeight = side;
        // The smaller ratio makes both sides fit. With a side of 120, a 1920 x 1080 picture is
        // limited by its width (121 / 1920) and becomes 121 x 68, drawn at 1, 26.
        const double scale =
            std::min(double(boxWidth) / picture->Width(), double(boxHeight) / picture->Height());
        // A very flat or narrow picture would round to 0 on one side; it keeps at least one pixel.
        const int w = std::max(1, int(std::nearbyint(picture->Width() * scale)));
        const int h = std::max(1, int(std::nearbyint(picture->Height() * scale)));

        auto thumbnail = std::make_unique<vcl::TBitmap>(boxWidth, boxHeight, vcl::pf32bit);
        // The canvas leaves premultiplied pixels: the margins are drawn with their alpha of 0.
        thumbnail->SetAlphaFormat(vcl::afPremultiplied);
        thumbnail->SetTransparent(true);
        Tarn::FillBitmapColor(*thumbnail, 0, 0, 0, 0);
        const int left = (boxWidth - w) / 2 + 1, top = (boxHeight - h) / 2;
        Tarn::DrawGraphicMode(thumbnail->Canvas(), vcl::Bounds(left, top, w, h), picture.get(),
                              Tarn::TDrawMode::Stretch, 0, false, 255);
        return thumbnail;
    } catch (...) {
        // A picture that cannot be loaded or drawn gets no thumbnail.
        return nullptr;
    }
}

TAssetThumbnailCache::TAssetThumbnailCache(size_t maxBytes, size_t maxCount)
    : FMaxBytes(maxBytes), FMaxCount(std::max<size_t>(1, maxCount)) {}

// Defined here because the header only forward-declares TBitmap, and destroying the entries needs
// the complete type.
TAssetThumbnailCache::~TAssetThumbnailCache() = default;

std::string TAssetThumbnailCache::Key(const std::string& filePath, int side) {
    // A path never holds a NUL character: the side after it cannot run into the path.
    std::string key = filePath;
    key += '\0';
    key += std::to_string(side);
    return key;
}

const vcl::TBitmap* TAssetThumbnailCache::Get(const std::string& filePath, int side) {
    const auto found = FIndex.find(Key(filePath, side));
    if (found != FIndex.end()) {
        // splice relinks the node without moving it, so the iterator in FIndex stays valid.
        FEntries.splice(FEntries.begin(), FEntries, found->second);
        return found->second->Bitmap.get();
    }
    return Put(filePath, side, MakeAssetThumbnail(filePath, side));
}

bool TAssetThumbnailCache::Contains(const std::string& filePath, int side) const {
    return FIndex.count(Key(filePath, side)) != 0;
}

const vcl::TBitmap* TAssetThumbnailCache::Put(const std::string& filePath, int side,
                                              std::unique_ptr<vcl::TBitmap> bitmap) {
    std::string key = Key(filePath, side);
    const auto found = FIndex.find(key);
    if (found != FIndex.end()) {
        FBytes -= found->second->Bytes;
        FEntries.erase(found->second);
        FIndex.erase(found);
    }
    // Four bytes per pixel: 121 x 120 takes 58,080. A failed entry counts 0 bytes, so only the
    // count limit bounds those.
    const size_t bytes = bitmap ? size_t(bitmap->Width()) * size_t(bitmap->Height()) * 4 : 0;
    FEntries.push_front(TEntry{key, std::move(bitmap), bytes});
    FIndex.emplace(std::move(key), FEntries.begin());
    FBytes += bytes;
    Trim();
    return FEntries.front().Bitmap.get();
}

void TAssetThumbnailCache::Clear() {
    FIndex.clear();
    FEntries.clear();
    FBytes = 0;
}

// Stops at one entry even if that alone exceeds the byte limit, so the bitmap Put returns is still
// held.
void TAssetThumbnailCache::Trim() {
    while (FEntries.size() > 1 && (FBytes > FMaxBytes || FEntries.size() > FMaxCount)) {
        TEntry& last = FEntries.back();
        FBytes -= last.Bytes;
        // Must come before pop_back, which destroys the key that last refers to.
        FIndex.erase(last.Key);
        FEntries.pop_back();
    }
}

} // namespace Quellora
