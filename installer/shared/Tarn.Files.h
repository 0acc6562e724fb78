#pragma once
// File-name cleaning and folder sizes for the installer and the uninstaller.

#include <cstdint>
#include <string>

namespace Tarn {

// Every | < > \ ? " : * and NUL replaced by "_".
std::string ValidateFileName(const std::string& name);
// Bytes of every file below the folder; a file whose size cannot be read counts -1.
int64_t GetFolderSize(const std::string& folder);

} // namespace Tarn
