/*
 * Resolves paths that contain placeholders, finds the user's folders through the registry and
 * reports file sizes. The replacement work is forwarded to the utility library, and UserFolderPath
 * sends what it reads through the same expansion.
 */
#include "design/core/Lumo.Files.h"

#include "design/core/Lumo.Registry.h"
#include "platform/rtl/Files.h"
#include "utility/Tarn.Files.h"

namespace Lumo {

std::string ExpandPath(const std::string& path) {
    // The shell-folder result feeds the second step, so environment variables it contains are
    // replaced too.
    return ReplaceEnvironmentVariables(ExpandShellFolders(path));
}

// The design system's expansion behaves exactly as the utility library's, so it is written once there.
std::string ExpandShellFolders(const std::string& path) {
    return Tarn::ReplaceShellFolders(path);
}

std::string ReplaceEnvironmentVariables(const std::string& text) {
    return Tarn::ReplaceEnvironmentVariables(text);
}

std::string UserFolderPath(TUserFolder kind) {
    // Indexed by the TUserFolder ordinal, so both lists must keep the same order: Documents is 3
    // and reads "Personal". Slot 0 is a placeholder, as Profile returns before the lookup.
    static const char* const names[] = {"",
                                        "AppData",
                                        "Local AppData",
                                        "Personal",
                                        "My Pictures",
                                        "Desktop",
                                        "My Music",
                                        "My Video",
                                        "NetHood",
                                        "Recent",
                                        "Start Menu",
                                        "Startup",
                                        "{374DE290-123F-4565-9164-39C4925E467B}",
                                        "Programs"};
    if (kind == TUserFolder::Profile)
        return ExpandPath("%USERPROFILE%");
    // These registry values can contain variables such as %USERPROFILE%, hence the expansion.
    return ExpandPath(FXQuickReg::GetStringValue(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
        names[static_cast<int>(kind)]));
}

int64_t FileSizeOf(const std::string& fileName) {
    return rtl::GetFileSize(fileName);
}

} // namespace Lumo
