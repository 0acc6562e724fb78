#pragma once
// Progress lines and errors of the installer and the uninstaller, written to the console of the
// command shell that started them. Started in any other way (from a file manager, a desktop link,
// another program), they write nothing.

#include <string>

namespace Tarn {

// Class-level operations only; the connection is state of the whole process (main thread only).
class sysconsole {
public:
    sysconsole() = delete;

    // Full path of the parent process's program file; empty when it cannot be found or read.
    static std::string GetParentProcessName();
    // The parent's program file is a command shell: "cmd.exe", "powershell.exe", "sh", "bash",
    // "dash", "zsh" or "fish", in any letter case.
    static bool ConsoleCalled();
    // Attaches to the parent's console when not yet connected and Force or ConsoleCalled holds;
    // whether it attached now.
    static bool Connect(bool Force);
    // Text and a line end, connecting first when needed; nothing when it cannot connect. A write
    // that fails (the reader of the console has gone) is dropped and never ends the process.
    static void QuickOutput(const std::string& Text);
    // Detaches from the console; the next QuickOutput connects again.
    static void Disconnect();
};

} // namespace Tarn
