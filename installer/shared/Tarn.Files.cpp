/*
 * Two independent helpers, one replacing characters in a file name and one adding up file sizes
 * below a folder.
 */
#include "installer/shared/Tarn.Files.h"

#include <filesystem>

namespace Tarn {

std::string ValidateFileName(const std::string& name) {
    std::string result = name;
    for (char& c : result)
        if (c == '|' || c == '<' || c == '>' || c == '\\' || c == '?' || c == '"' || c == ':' || c == '*' ||
            c == '\0')
            c = '_';
    return result;
}

int64_t GetFolderSize(const std::string& folder) {
    namespace fs = std::filesystem;
    int64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
    // Errors are taken as codes, not exceptions: a folder that cannot be opened gives 0, and an
    // error during the walk ends it with the total so far.
    for (; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError))
            continue;
        const auto size = it->file_size(fileError);
        total += fileError ? -1 : static_cast<int64_t>(size);
    }
    return total;
}

} // namespace Tarn
