/*
 * Finds out whether a command shell started the process and, if so, writes lines to that shell's
 * console. QuickOutput connects when needed through Connect, which unless forced asks
 * ConsoleCalled to compare the parent's file name with the known shells. Connected remembers a
 * successful attach until Disconnect clears it.
 */
#include "installer/shared/Tarn.Console.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Console.h"
#include "platform/win/Processes.h"

#include <unistd.h>

namespace Tarn {

namespace {

bool Connected = false;

const char* const ShellNames[] = {"cmd.exe", "powershell.exe", "sh", "bash", "dash", "zsh", "fish"};

} // namespace

std::string sysconsole::GetParentProcessName() {
    const std::vector<winapi::TProcessEntry> processes = winapi::CreateProcessSnapshot();
    const uint32_t self = static_cast<uint32_t>(getpid());
    uint32_t parent = 0;
    for (const winapi::TProcessEntry& entry : processes)
        if (entry.ProcessID == self)
            parent = entry.ParentProcessID;
    // Zero also stands for an own process that was not found in the snapshot.
    if (parent == 0)
        return "";
    for (const winapi::TProcessEntry& entry : processes)
        if (entry.ProcessID == parent)
            return entry.Path;
    return "";
}

bool sysconsole::ConsoleCalled() {
    const std::string name = rtl::ExtractFileName(rtl::AnsiLowerCase(GetParentProcessName()));
    if (name.empty())
        return false;
    for (const char* shell : ShellNames)
        if (name == shell)
            return true;
    return false;
}

bool sysconsole::Connect(bool Force) {
    if (Connected || !(Force || ConsoleCalled()))
        return false;
    if (!winapi::AttachConsole())
        return false;
    Connected = true;
    return true;
}

void sysconsole::QuickOutput(const std::string& Text) {
    // Connected is tested first because Connect answers false when a connection already exists.
    if (Connected || Connect(false))
        winapi::WriteConsole(Text + "\n");
}

void sysconsole::Disconnect() {
    Connected = false;
    winapi::FreeConsole();
}

} // namespace Tarn
