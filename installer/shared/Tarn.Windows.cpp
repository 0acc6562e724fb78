/*
 * Lists processes and asks them to end, reads file icons, writes shell links and finds well-known
 * folders. Folder lookups by index go through two name tables into ShellFolder, which reads the
 * registry and expands the value, while the application data folder is put together from
 * environment variables or fixed path parts. GetRunningProcesses copies a snapshot into TProcess
 * values, whose methods later act on the stored PID and FileName. Nothing is refreshed after that
 * copy, so a TProcess can describe a process that has already ended.
 */
#include "installer/shared/Tarn.Windows.h"

#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ShellIcon.h"
#include "platform/win/Processes.h"
#include "platform/win/Shell.h"
#include "platform/win/ShellLink.h"
#include "platform/win/User.h"
#include "platform/win/Version.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.Windows.h"

namespace Tarn {

namespace {

// Registry value names, where the position is the index callers pass to GetUserShellFolder, so the
// order must not change. Entry 0 is null because that index is answered without the registry.
const char* const UserFolderNames[] = {nullptr,
                                       "{1B3EA5DC-B587-4786-B4EF-BD1DC332AEAE}",
                                       "{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}",
                                       "{56784854-C6CB-462B-8169-88E350ACB882}",
                                       "{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}",
                                       "{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}",
                                       "{31C0DD25-9439-4F12-BF41-7FF4EDA38722}",
                                       "Administrative Tools",
                                       "AppData",
                                       "{A520A1A4-1780-4FF6-BD18-167343C5AF16}",
                                       "Local AppData",
                                       "Cache",
                                       "CD Burning",
                                       "Cookies",
                                       "Desktop",
                                       "Favorites",
                                       "Fonts",
                                       "History",
                                       "My Pictures",
                                       "My Music",
                                       "My Video",
                                       "NetHood",
                                       "Personal",
                                       "PrintHood",
                                       "Programs",
                                       "Recent",
                                       "SendTo",
                                       "Start Menu",
                                       "Startup",
                                       "Templates",
                                       "{374DE290-123F-4565-9164-39C4925E467B}"};

// Callers pass bare numbers, such as 5 for "Common Programs" when the start menu link for all
// users is placed. An entry inserted before that one would silently send them to another folder.
const char* const CommonFolderNames[] = {"{3D644C9B-1FB8-4f30-9B45-F670235F79C0}",
                                         "Common Administrative Tools",
                                         "Common AppData",
                                         "Common Desktop",
                                         "Common Documents",
                                         "Common Programs",
                                         "Common Start Menu",
                                         "Common Startup",
                                         "Common Templates",
                                         "CommonMusic",
                                         "CommonPictures",
                                         "CommonVideo",
                                         "OEM Links"};

std::string ShellFolder(const std::string& hive, const std::string& name) {
    const std::string base = hive + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    // "User Shell Folders" takes precedence, and "Shell Folders" is read only when the first
    // lookup gives an empty string.
    std::string value = TQuickReg::GetStringValue(base + "User Shell Folders", name);
    if (value.empty())
        value = TQuickReg::GetStringValue(base + "Shell Folders", name);
    // Expansion comes last because a stored value may hold variables, as in
    // "%USERPROFILE%\Desktop".
    return ExpandPath(value);
}

// The launch result is not looked at, so callers learn nothing about success. For process 1234
// with force the arguments read /PID "1234" /F.
void RunTaskKill(int32_t pid, bool force) {
    winapi::ShellExecute(nullptr, "open", "taskkill",
                         "/PID \"" + std::to_string(pid) + "\"" + (force ? " /F" : ""), "", winapi::SW_HIDE);
}

} // namespace

void TProcess::CloseProcess() const {
    RunTaskKill(PID, false);
}

void TProcess::KillProcess() const {
    RunTaskKill(PID, true);
}

std::unique_ptr<vcl::TIcon> TProcess::GetIcon() const {
    auto icon = std::make_unique<vcl::TIcon>();
    icon->SetTransparent(true);
    // A failed extraction drops the new icon, so the caller gets either a filled icon or nullptr
    // and owns what it gets.
    if (!vcl::ExtractAssociatedIcon(FileName, *icon))
        return nullptr;
    return icon;
}

bool GetFileIcon(const std::string& iconLocation, vcl::TIcon& icon) {
    std::string fileName;
    int index = 0;
    GetIconLocation(iconLocation, fileName, index);
    // Extraction goes into a local icon first, which is what leaves the caller's icon untouched on
    // failure.
    vcl::TIcon found;
    found.SetTransparent(true);
    if (!vcl::ExtractAssociatedIcon(fileName, found))
        return false;
    icon.Assign(found);
    // Set again on the target so that the result does not depend on Assign carrying the flag over.
    icon.SetTransparent(true);
    return true;
}

bool IsAdministrator() {
    return winapi::IsUserAnAdmin();
}

std::vector<TProcess> GetRunningProcesses() {
    std::vector<TProcess> processes;
    for (const winapi::TProcessEntry& entry : winapi::CreateProcessSnapshot()) {
        TProcess process;
        process.Module = entry.ExeFile;
        process.FileName = entry.Path;
        process.Command = entry.CommandLine;
        // The ids are stored as int32_t, the form in which RunTaskKill prints them into its
        // command line.
        process.PID = static_cast<int32_t>(entry.ProcessID);
        process.ParentPID = static_cast<int32_t>(entry.ParentProcessID);
        process.Threads = static_cast<int32_t>(entry.Threads);
        process.Priority = entry.PriClassBase;
        process.Flags = static_cast<int32_t>(entry.Flags);
        processes.push_back(std::move(process));
    }
    return processes;
}

void CreateShortcut(const std::string& target, const std::string& linkFile, const std::string& description,
                    const std::string& arguments, const std::string& icon, const std::string& categories) {
    winapi::TShellLink link;
    link.SetPath(target);
    link.SetDescription(description);
    link.SetArguments(arguments);
    // The link starts in the target's own folder: "/opt/app/run" gives "/opt/app".
    link.SetWorkingDirectory(rtl::ExtractFileDir(target));
    // Without an icon the link's icon location is left as TShellLink starts it, whereas the
    // categories below are passed on even when empty.
    if (!icon.empty())
        link.SetIconLocation(icon);
    link.SetCategories(categories);
    link.Save(linkFile);
}

void OpenInExplorer(const std::string& path) {
    // The quotes keep a path with spaces together as one argument.
    winapi::ShellExecute(nullptr, "open", "explorer.exe", "\"" + path + "\"", "", winapi::SW_SHOWNORMAL);
}

std::string GetUserShellFolder(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(UserFolderNames)))
        return "";
    // This must come before the table lookup, since entry 0 is a null pointer and a std::string
    // must not be built from one.
    if (index == 0)
        return ExpandPath("%USERPROFILE%");
    return ShellFolder("HKEY_CURRENT_USER", UserFolderNames[index]);
}

std::string GetCommonShellFolder(int index) {
    // The same range rule as for the user's folders, but here index 0 is an ordinary table entry.
    if (index < 0 || index >= static_cast<int>(std::size(CommonFolderNames)))
        return "";
    return ShellFolder("HKEY_LOCAL_MACHINE", CommonFolderNames[index]);
}

std::string GetAppDataFolder(const std::string& appName, const std::string& publisher, int kind,
                             bool create) {
    std::string folder;
    // Below major version 6 the path is built by hand and kind is ignored.
    if (winapi::GetOSVersion().Major < 6) {
        folder =
            GetSystemDrive() + "\\Documents and Settings\\" + GetCurrentUserName() + "\\Application Data\\";
    } else {
        static const char* const bases[] = {"%LOCALAPPDATA%\\", "%APPDATA%\\",
                                            "%userprofile%\\AppData\\LocalLow\\"};
        // A kind outside 0 to 2 falls back to entry 0, so both -1 and 3 give the local folder.
        folder = ExpandPath(bases[kind >= 0 && kind <= 2 ? kind : 0]);
    }
    // An empty publisher adds no level: kind 1 with appName "App" gives "%APPDATA%\App\" expanded,
    // and with publisher "Pub" it gives "%APPDATA%\Pub\App\" expanded.
    if (!publisher.empty())
        folder += publisher + "\\";
    folder += appName + "\\";
    // The parts are joined with backslashes throughout, so the conversion to native form has to
    // wait until the path is complete and must precede creating it.
    folder = rtl::ToNativePath(folder);
    if (create)
        rtl::ForceDirectories(folder);
    return folder;
}

std::string GetAppDataFolder(const std::string& appName, int kind, bool create) {
    // The publisher is fixed here, so these folders have a publisher level between the base and
    // appName.
    return GetAppDataFolder(appName, "Varnel Software", kind, create);
}

std::string GetSystemDrive() {
    // The drive comes without a trailing delimiter, which is why GetAppDataFolder starts its next
    // part with a backslash.
    return ReplaceEnvironmentVariables("%SYSTEMDRIVE%");
}

} // namespace Tarn
