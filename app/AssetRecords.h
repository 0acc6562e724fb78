#pragma once
// The asset library: images and sounds of the "Assets" folder, found once at start-up.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Quellora {

enum class TAssetKind : unsigned char { Unknown = 0, Image = 1, Audio = 2 };

// One asset as the library hands it out (a copy made from its compact record).
struct TAssetData {
    std::string Id;       // 32 lower-case hex digits: MD5 of the file path's UTF-8 bytes
    std::string FilePath; // full path of the file
    std::string FileName; // file name with extension
    TAssetKind Kind = TAssetKind::Unknown;
};

// The assets in scan order, held compactly: each folder once, the file names back to back in one
// block of text, an identifier that is an MD5 digest as its 16 bytes. A library of 20,000 assets
// takes about a megabyte instead of several. Reads as an array of TAssetData; the accessors by
// index read one field without making the others.
class TAssetLibrary {
public:
    TAssetLibrary() = default;
    TAssetLibrary(std::initializer_list<TAssetData> assets);
    TAssetLibrary& operator=(std::initializer_list<TAssetData> assets);

    size_t size() const { return FRecords.size(); }
    bool empty() const { return FRecords.empty(); }
    void clear();
    void reserve(size_t count) { FRecords.reserve(count); }
    void push_back(const TAssetData& asset);
    // Appends the asset of a file: its identifier the MD5 of the path.
    void Add(std::string_view filePath, TAssetKind kind);

    TAssetData operator[](size_t index) const;
    std::string Id(size_t index) const;
    std::string FilePath(size_t index) const;
    std::string_view FileName(size_t index) const;
    TAssetKind Kind(size_t index) const { return FRecords[index].Kind; }
    // The index of the first asset whose identifier equals id exactly; -1 for an empty id or none.
    int IndexOf(std::string_view id) const;

    class TIterator {
    public:
        TIterator(const TAssetLibrary& library, size_t index) : FLibrary(&library), FIndex(index) {}
        TAssetData operator*() const { return (*FLibrary)[FIndex]; }
        TIterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator==(const TIterator& other) const { return FIndex == other.FIndex; }

    private:
        const TAssetLibrary* FLibrary;
        size_t FIndex;
    };
    TIterator begin() const { return {*this, 0}; }
    TIterator end() const { return {*this, size()}; }

private:
    struct TRecord {
        uint32_t Folder;       // index in FFolders
        uint32_t Name;         // where the file name starts in FText ...
        uint32_t NameLength;   // ... and its length
        uint32_t IdText;       // an identifier that is no digest: where it starts in FText ...
        uint32_t IdTextLength; // ... and its length
        TAssetKind Kind;
        bool HasDigest;
        bool FolderIsPath; // the path does not end in the name: the folder entry is the whole path
        uint8_t Digest[16];
    };
    void Append(std::string_view filePath, std::string_view fileName, TAssetKind kind, TRecord& record);
    uint32_t AppendText(std::string_view text);
    uint32_t FolderIndex(std::string_view folder);

    std::vector<std::string> FFolders; // with their trailing delimiter
    std::string FText;
    std::vector<TRecord> FRecords;
};

// The program's asset library, AssetLibrary, is held by the program object (app/QuelloraProgram.h).

// Index of the first asset whose Id equals id exactly; -1 for an empty id or no match.
int GetAssetIndex(const std::string& id);

} // namespace Quellora
