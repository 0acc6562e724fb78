#pragma once
// Writes small ZIP archives for tests, including the hostile ones no packer of ours would make.

#include <string>
#include <vector>

namespace testing_support {

struct TZipEntrySpec {
    std::string Name;        // stored exactly as given ("\" or "/", "..", absolute names)
    std::string Bytes;       // file contents, or the target of a link
    unsigned Mode = 0100644; // Unix mode with its file type bits; 0: no Unix attributes at all
};

inline TZipEntrySpec FolderEntry(std::string name) {
    return {std::move(name), "", 040755};
}
inline TZipEntrySpec LinkEntry(std::string name, std::string target) {
    return {std::move(name), std::move(target), 0120777};
}

// Writes the entries in the given order; raises std::runtime_error on failure.
void WriteZip(const std::string& fileName, const std::vector<TZipEntrySpec>& entries);

} // namespace testing_support
