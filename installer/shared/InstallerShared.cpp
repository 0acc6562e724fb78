#include "installer/shared/InstallerShared.h"

#include "design/core/Lumo.Utilities.h"
#include "installer/shared/PageFit.h"
#include "installer/shared/Tarn.Console.h"
#include "installer/shared/Tarn.Languages.AppLocalizations.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Params.h"
#include "platform/win/Shell.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace InstallerShared {

namespace {

const char* const UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// extra, "-force" and the arguments the program was started with. An argument vector, not a line to
// be split again: quotes, backslashes, tabs and empty arguments reach the new process exactly as
// this one got them.
std::vector<std::string> RelaunchArguments(const std::string& extra) {
    std::vector<std::string> arguments = winapi::ParseCommandLine(extra);
    arguments.push_back("-force");
    for (int i = 1; i <= rtl::ParamCount(); ++i)
        arguments.push_back(rtl::ParamStr(i));
    return arguments;
}

} // namespace

void GetRegistryRecord(std::string& keyPath, std::string& hiveName, const std::string& appName,
                       bool perUser) {
    keyPath = UninstallKey + appName;
    hiveName = perUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

TPreviousInstall GetPreviousInstall(const std::string& appName, TInstallSupport scope) {
    TPreviousInstall result;
    Tarn::TWinRegistry registry;
    std::string key;
    const auto search = [&](const char* hive, TInstallSupport kind) {
        key = std::string(hive) + "\\" + UninstallKey + appName;
        try {
            result.Exists = registry.KeyExists(key);
        } catch (const std::exception&) {
            result.Exists = false; // an unreadable record counts as missing
        }
        result.Kind = kind;
    };
    if (scope != TInstallSupport::AllUser)
        search("HKEY_CURRENT_USER", TInstallSupport::ThisUser);
    if (!result.Exists && scope != TInstallSupport::ThisUser)
        search("HKEY_LOCAL_MACHINE", TInstallSupport::AllUser);
    if (registry.GetValueExists(key, "InstallLocation"))
        result.InstallPath = registry.GetStringValue(key, "InstallLocation");
    // A damaged version reads as 0.0.0.0: the record comes from outside and must not end the program.
    if (registry.GetValueExists(key, "DisplayVersion"))
        result.Version.TryParse(registry.GetStringValue(key, "DisplayVersion"));
    return result;
}

namespace {
std::function<bool(const Tarn::TProcess&)> ProcessScope;
}

void SetProcessScope(std::function<bool(const Tarn::TProcess&)> accept) {
    ProcessScope = std::move(accept);
}

bool FindProcess(const std::string& exeName, Tarn::TProcess& process) {
    if (exeName.empty())
        return false;
    for (Tarn::TProcess& running : Tarn::GetRunningProcesses())
        if (running.Module == exeName && (!ProcessScope || ProcessScope(running))) {
            process = std::move(running);
            return true;
        }
    return false;
}

std::vector<Tarn::TProcess> FindProgram(const TProgramPlace& place) {
    std::vector<Tarn::TProcess> found;
    if (place.Folder.empty() || place.ExeName.empty() || place.ExeName.find('/') != std::string::npos)
        return found;
    std::error_code error;
    const std::string program =
        (std::filesystem::weakly_canonical(place.Folder, error) / place.ExeName).string();
    if (error)
        return found;
    const std::string replaced = program + " (deleted)"; // still running after an update replaced it
    for (Tarn::TProcess& running : Tarn::GetRunningProcesses()) {
        if (running.FileName != program && running.FileName != replaced)
            continue;
        struct stat owner {};
        if (place.ThisUserOnly &&
            (stat(("/proc/" + std::to_string(running.PID)).c_str(), &owner) != 0 || owner.st_uid != getuid()))
            continue;
        if (!ProcessScope || ProcessScope(running))
            found.push_back(std::move(running));
    }
    return found;
}

void Relaunch(const std::string& extra, bool elevated) {
    winapi::ShellExecute(nullptr, elevated ? "runas" : "open", rtl::ParamStr(0), RelaunchArguments(extra), "",
                         winapi::SW_SHOWNORMAL);
    rtl::Sleep(500);
    rtl::Halt(elevated ? 3 : 4);
}

void RelaunchAndWait(const std::string& extra, bool elevated) {
    const int started = winapi::ShellExecuteAndWait(nullptr, elevated ? "runas" : "open", rtl::ParamStr(0),
                                                    RelaunchArguments(extra), "", winapi::SW_SHOWNORMAL);
    // Without pkexec nothing was started again: that is no relaunch, and the user is told why.
    if (elevated && started <= 32)
        FatalError("Administrator rights are needed for this, but they cannot be asked for: pkexec is "
                   "not available.",
                   ElevationUnavailableExitCode);
    rtl::Halt(elevated ? 3 : 4);
}

void InitializeLanguages(std::vector<Tarn::TLanguageISO639>& languages, Tarn::TLanguageISO639& current) {
    std::unique_ptr<Tarn::TLanguageManagerZipReader> reader;
    try {
        reader = std::make_unique<Tarn::TLanguageManagerResourceReader>("localizations");
        languages = reader->GetLanguages();
    } catch (const std::exception&) {
        languages.clear(); // a program without its pages shows the page references
    }
    const auto available = [&](Tarn::TLanguageISO639 language) {
        return std::find(languages.begin(), languages.end(), language) != languages.end();
    };
    current = Tarn::GetUserLanguage();
    if (!available(current))
        current = Tarn::ISO_en;
    if (Lumo::HasParameter("language")) {
        const std::string code = Tarn::GetParameterValue("language").substr(0, 2);
        const Tarn::TLanguageISO639 chosen = Tarn::CodeToLanguage(Tarn::TextToLanguageCode(code));
        if (available(chosen))
            current = chosen;
    }
    Tarn::InitLanguageManager(current, Tarn::ISO_en, std::move(reader));
}

TStartMode ReadStartMode() {
    if (Lumo::HasParameter("silent"))
        return TStartMode::Silent;
    return Lumo::HasParameter("start") ? TStartMode::Start : TStartMode::Normal;
}

void ShowHelp(const std::string& text) {
    if (!StartedFromConsole()) {
        ModalMessage("Help", text, {Lumo::mbOK});
        return;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, '\r');)
        ConsoleOutput(line);
    ConsoleOutput(""); // the text ends with a carriage return
}

bool StartedFromConsole() {
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) != 0)
        return false;
    return (S_ISCHR(status.st_mode) && isatty(STDOUT_FILENO)) || S_ISFIFO(status.st_mode) ||
           S_ISREG(status.st_mode);
}

void ConsoleOutput(const std::string& text) {
    if (!StartedFromConsole())
        return;
    // The console class writes the line. The kind of the standard output has decided already, so
    // the connection is forced; it is dropped again at once, so that every line goes to the
    // standard output as it is at that moment.
    Tarn::sysconsole::Connect(true);
    Tarn::sysconsole::QuickOutput(text);
    Tarn::sysconsole::Disconnect();
}

vcl::TModalResult ModalMessage(const std::string& title, const std::string& text,
                               Lumo::TMsgDlgButtons buttons) {
    vcl::TCustomForm* main = vcl::Application ? vcl::Application->MainForm() : nullptr;
    Lumo::FXModalDialog dialog(main && main->Visible() ? dynamic_cast<vcl::TForm*>(main) : nullptr);
    // Without a visible main window the box has no owner: it is centred on the screen.
    dialog.Flags.Exclude(Lumo::FXDialogFlag::GetParentActive);
    dialog.Title = title;
    // A page's "\r\n" is one line break, not two; a path breaks at its folders.
    dialog.Text = PathsOnLines(text);
    for (size_t at = dialog.Text.find("\r\n"); at != std::string::npos; at = dialog.Text.find("\r\n", at))
        dialog.Text.erase(at, 1);
    dialog.Buttons = buttons;
    return dialog.Execute();
}

void FatalError(const std::string& text, int exitCode) {
    if (StartedFromConsole()) {
        ConsoleOutput(text);
    } else {
        const std::string title = Tarn::GlobalLanguageManager() ? Tarn::LangStr("error", "DIALOGS") : "Error";
        ModalMessage(title, text, {Lumo::mbOK});
    }
    rtl::Halt(exitCode);
}

} // namespace InstallerShared
