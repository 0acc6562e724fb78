#pragma once
// Path expansion, the user's special folders and file sizes.

#include <cstdint>
#include <string>

namespace Lumo {

enum class TUserFolder {
    Profile,
    AppData,
    LocalAppData,
    Documents,
    Pictures,
    Desktop,
    Music,
    Videos,
    NetHood,
    Recent,
    StartMenu,
    Startup,
    Downloads,
    Programs
};

std::string ExpandPath(const std::string& path);
std::string ExpandShellFolders(const std::string& path);
std::string ReplaceEnvironmentVariables(const std::string& text);
// The folder from the user's "User Shell Folders" values, expanded; no trailing delimiter is added.
std::string UserFolderPath(TUserFolder kind);
// Size in bytes, -1 when nothing of that name is found.
int64_t FileSizeOf(const std::string& fileName);

} // namespace Lumo
