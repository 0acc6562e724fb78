#pragma once
// Thumbnails of image assets: made from the picture file on first drawing and kept in a cache
// bounded by bytes and by count, the least recently used going first. A failed attempt is kept too
// (as no bitmap), so a broken file is not loaded again on every paint.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace vcl {
class TBitmap;
}

namespace Quellora {

// A (side + 1) x side 32-bit bitmap with transparent margins holding the picture file scaled to fit
// (centred, aspect kept, moved one pixel right); nullptr when the file cannot be loaded or side is
// below 1.
std::unique_ptr<vcl::TBitmap> MakeAssetThumbnail(const std::string& filePath, int side);

class TAssetThumbnailCache {
public:
    // 2 MB: about 36 thumbnails of 120 pixels, two screens of the asset list at the main window's
    // size (four rows of four or five tiles); scrolling back a screen finds its tiles still made.
    static constexpr size_t DefaultMaxBytes = size_t{2} << 20;
    static constexpr size_t DefaultMaxCount = 128;

    explicit TAssetThumbnailCache(size_t maxBytes = DefaultMaxBytes, size_t maxCount = DefaultMaxCount);
    ~TAssetThumbnailCache();
    TAssetThumbnailCache(const TAssetThumbnailCache&) = delete;
    TAssetThumbnailCache& operator=(const TAssetThumbnailCache&) = delete;

    // The entry of a path at a side, made (and kept) on the first request: the thumbnail, or nullptr
    // when none could be made. The pointer stays valid until the next call that adds an entry.
    const vcl::TBitmap* Get(const std::string& filePath, int side);
    // Whether an entry (also a failed one) is held; does not count as a use.
    bool Contains(const std::string& filePath, int side) const;
    // Adds or replaces an entry as the most recently used, then drops the least recently used ones
    // beyond the bounds (never the new one); returns the stored bitmap.
    const vcl::TBitmap* Put(const std::string& filePath, int side, std::unique_ptr<vcl::TBitmap> bitmap);
    void Clear();

    size_t Count() const { return FEntries.size(); }
    // Pixel bytes of the held thumbnails.
    size_t Bytes() const { return FBytes; }
    size_t MaxBytes() const { return FMaxBytes; }
    size_t MaxCount() const { return FMaxCount; }

private:
    struct TEntry {
        std::string Key;
        std::unique_ptr<vcl::TBitmap> Bitmap;
        size_t Bytes = 0;
    };
    using TEntries = std::list<TEntry>;

    static std::string Key(const std::string& filePath, int side);
    void Trim();

    size_t FMaxBytes;
    size_t FMaxCount;
    size_t FBytes = 0;
    TEntries FEntries; // most recently used first
    std::unordered_map<std::string, TEntries::iterator> FIndex;
};

} // namespace Quellora
