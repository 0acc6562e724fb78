#pragma once
// The installer's and uninstaller's process, shell and folder routines.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TIcon;
}

namespace Tarn {

struct TProcess {
    std::string Module;   // the program file's name as the process list gives it
    std::string FileName; // full path of the program file; empty when it cannot be read
    std::string Command;  // best effort
    int32_t PID = 0;
    int32_t ParentPID = 0;
    int32_t Modules = 0;
    int32_t Threads = 0;
    int32_t Priority = 0;
    int32_t Flags = 0;

    // Ask the process to end, or end it at once ("taskkill /PID "n" [/F]", hidden). Neither waits.
    void CloseProcess() const;
    void KillProcess() const;
    // The icon the desktop shows for FileName (transparent), or nullptr when the file does not
    // exist or has none.
    std::unique_ptr<vcl::TIcon> GetIcon() const;
};

// The icon of the file an icon location names ("file,index"; see GetIconLocation) into icon, made
// transparent. The index chooses nothing here: a file has one icon. False, with icon unchanged,
// when the file does not exist or has no icon.
bool GetFileIcon(const std::string& iconLocation, vcl::TIcon& icon);

bool IsAdministrator();
std::vector<TProcess> GetRunningProcesses();

// A shell link to target (a .desktop file; see winapi::ShellLinkFileName for the name it gets),
// started in the target's folder, with an icon (an absolute picture file) and menu categories when
// given. Raises when the file cannot be written.
void CreateShortcut(const std::string& target, const std::string& linkFile, const std::string& description,
                    const std::string& arguments, const std::string& icon = "",
                    const std::string& categories = "");
// Opens the path with the desktop's default handler, as the desktop shell would.
void OpenInExplorer(const std::string& path);

// Folders by the index tables of the user's and the machine's shell folders; empty outside them.
std::string GetUserShellFolder(int index);
std::string GetCommonShellFolder(int index);
// kind 0: local application data, 1: roaming application data, 2: "%userprofile%\AppData\LocalLow";
// then publisher and appName, each with a trailing delimiter. With create, missing folders are made.
std::string GetAppDataFolder(const std::string& appName, const std::string& publisher, int kind, bool create);
std::string GetAppDataFolder(const std::string& appName, int kind,
                             bool create); // publisher "Varnel Software"
std::string GetSystemDrive();

} // namespace Tarn
