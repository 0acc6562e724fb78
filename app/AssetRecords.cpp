/*
 * Stores assets as fixed-size records that refer to shared folder strings and one growing block of
 * text, and rebuilds the full values on request. Both push_back and Add settle the identifier
 * first and then go through Append, which splits the path and adds the record. Records hold
 * offsets and indices instead of pointers, so they stay valid when the containers grow. IndexOf
 * compares identifiers in their stored form, without rebuilding any text.
 */
#include "app/AssetRecords.h"

#include "app/QuelloraProgram.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace Quellora {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// The 16 bytes of an identifier of 32 lower-case hex digits; false for any other text.
bool ParseDigest(std::string_view id, uint8_t (&digest)[16]) {
    if (id.size() != 32)
        return false;
    for (size_t i = 0; i < 32; ++i) {
        const char* at = std::strchr(HexDigits, id[i]);
        // strchr also finds the terminating NUL, so a NUL character inside the identifier would
        // pass as a digit without the second test.
        if (!at || !*at)
            return false;
        const auto nibble = static_cast<uint8_t>(at - HexDigits);
        // The even position sets the high half and clears the low one, the odd position fills it
        // in: "a7" gives 0xA0, then 0xA7.
        digest[i / 2] = static_cast<uint8_t>(i % 2 ? (digest[i / 2] | nibble) : nibble << 4);
    }
    return true;
}

} // namespace

TAssetLibrary::TAssetLibrary(std::initializer_list<TAssetData> assets) {
    *this = assets;
}

TAssetLibrary& TAssetLibrary::operator=(std::initializer_list<TAssetData> assets) {
    clear();
    for (const TAssetData& asset : assets)
        push_back(asset);
    return *this;
}

// Swapping with empty temporaries releases the capacity as well, which undoes an earlier reserve;
// reserve again after clearing or assigning.
void TAssetLibrary::clear() {
    // The memory goes too: a library is filled once, and an emptied one stays small.
    std::vector<std::string>().swap(FFolders);
    std::string().swap(FText);
    std::vector<TRecord>().swap(FRecords);
}

// Returns the offset at which the text starts. Offsets are 32-bit, so all text together must stay
// below 4 GiB.
uint32_t TAssetLibrary::AppendText(std::string_view text) {
    const auto at = static_cast<uint32_t>(FText.size());
    FText.append(text);
    return at;
}

uint32_t TAssetLibrary::FolderIndex(std::string_view folder) {
    // The assets of one folder come together: the last folder is almost always the one.
    for (size_t i = FFolders.size(); i-- > 0;)
        if (FFolders[i] == folder)
            return static_cast<uint32_t>(i);
    FFolders.emplace_back(folder);
    return static_cast<uint32_t>(FFolders.size() - 1);
}

// "/assets/a.png" with the name "a.png" is split into "/assets/" and "a.png". A path without a
// slash, or one whose name differs from its ending, is stored whole as the folder entry, so
// FilePath can return it unchanged. The size test comes first because the later ones subtract the
// lengths.
void TAssetLibrary::Append(std::string_view filePath, std::string_view fileName, TAssetKind kind,
                           TRecord& record) {
    const bool endsInName = filePath.size() > fileName.size() &&
                            filePath.substr(filePath.size() - fileName.size()) == fileName &&
                            filePath[filePath.size() - fileName.size() - 1] == '/';
    record.FolderIsPath = !endsInName;
    record.Folder =
        FolderIndex(endsInName ? filePath.substr(0, filePath.size() - fileName.size()) : filePath);
    record.Name = AppendText(fileName);
    record.NameLength = static_cast<uint32_t>(fileName.size());
    record.Kind = kind;
    FRecords.push_back(record);
}

void TAssetLibrary::push_back(const TAssetData& asset) {
    TRecord record{};
    record.HasDigest = ParseDigest(asset.Id, record.Digest);
    if (!record.HasDigest) {
        record.IdText = AppendText(asset.Id);
        record.IdTextLength = static_cast<uint32_t>(asset.Id.size());
    }
    Append(asset.FilePath, asset.FileName, asset.Kind, record);
}

void TAssetLibrary::Add(std::string_view filePath, TAssetKind kind) {
    TRecord record{};
    GChecksum* md5 = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(md5, reinterpret_cast<const guchar*>(filePath.data()),
                      static_cast<gssize>(filePath.size()));
    // In and out: GLib reads the size of the buffer here and writes back the number of bytes
    // stored, 16 for MD5.
    gsize length = sizeof record.Digest;
    g_checksum_get_digest(md5, record.Digest, &length);
    g_checksum_free(md5);
    record.HasDigest = true;
    const size_t slash = filePath.rfind('/');
    Append(filePath, slash == std::string_view::npos ? filePath : filePath.substr(slash + 1), kind, record);
}

TAssetData TAssetLibrary::operator[](size_t index) const {
    return {Id(index), FilePath(index), std::string(FileName(index)), Kind(index)};
}

// Reverses ParseDigest: the byte 0xA7 becomes "a7". The index is not checked here or in the other
// accessors and must be below size().
std::string TAssetLibrary::Id(size_t index) const {
    const TRecord& record = FRecords[index];
    if (!record.HasDigest)
        return FText.substr(record.IdText, record.IdTextLength);
    std::string id(32, '0');
    for (size_t i = 0; i < 16; ++i) {
        id[2 * i] = HexDigits[record.Digest[i] >> 4];
        id[2 * i + 1] = HexDigits[record.Digest[i] & 15];
    }
    return id;
}

std::string TAssetLibrary::FilePath(size_t index) const {
    const TRecord& record = FRecords[index];
    if (record.FolderIsPath)
        return FFolders[record.Folder];
    return FFolders[record.Folder] + std::string(FileName(index));
}

// The view points into FText: adding an asset or clearing the library can invalidate it.
std::string_view TAssetLibrary::FileName(size_t index) const {
    const TRecord& record = FRecords[index];
    return std::string_view(FText).substr(record.Name, record.NameLength);
}

// Scans from the front, so the first of several equal identifiers wins. The two forms never match
// each other: push_back turns any text that parses as a digest into one, so a mixed pair cannot be
// equal.
int TAssetLibrary::IndexOf(std::string_view id) const {
    if (id.empty())
        return -1;
    uint8_t digest[16];
    const bool isDigest = ParseDigest(id, digest);
    for (size_t i = 0; i < FRecords.size(); ++i) {
        const TRecord& record = FRecords[i];
        const bool same =
            record.HasDigest
                ? isDigest && std::memcmp(record.Digest, digest, sizeof digest) == 0
                : !isDigest && std::string_view(FText).substr(record.IdText, record.IdTextLength) == id;
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

int GetAssetIndex(const std::string& id) {
    return AssetLibrary.IndexOf(id);
}

} // namespace Quellora
