#pragma once
// The asset library: images and sounds of the "Assets" folder, found once at start-up.

#include <string>
#include <vector>

namespace Quellora {

enum class TAssetKind : unsigned char { Unknown = 0, Image = 1, Audio = 2 };

struct TAssetData {
    std::string Id;       // 32 lower-case hex digits: MD5 of the file path's UTF-8 bytes
    std::string FilePath; // full path of the file
    std::string FileName; // file name with extension
    TAssetKind Kind = TAssetKind::Unknown;
};

// Filled during start-up on the main thread, read-only afterwards (session workers read it too).
extern std::vector<TAssetData> AssetLibrary;

// Index of the first asset whose Id equals id exactly; -1 for an empty id or no match.
int GetAssetIndex(const std::string& id);

} // namespace Quellora
