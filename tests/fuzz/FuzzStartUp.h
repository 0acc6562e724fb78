#pragma once
// For the fuzz targets of the installer's and the uninstaller's start-up: the input as an argument
// vector, a user and machine of their own in the private folder, and a process that cannot end,
// sleep, start programs, delete files or show a window while the switches are read. What the start-up
// writes for the console goes to a file in memory, so that it takes the console's way and stays out
// of the driver's output.

#include "installer/shared/InstallManifest.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Params.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/Shell.h"
#include "tests/fuzz/FuzzFiles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FuzzStartUp {

// What the halt handler and the quit routines throw: not an std::exception, so that no handler of
// the start-up takes it for a failure of its own.
struct THalted {
    int Code;
};

inline void Check(bool condition, const char* target, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s fuzz target: %s\n", target, what);
        std::abort();
    }
}

// The arguments after the program's name, separated by NUL bytes (an empty input is no argument).
inline std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    if (text.empty())
        return arguments;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\0', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// A clock whose sleeps return at once and are counted.
class TCountingClock final : public rtl::Clock {
public:
    rtl::TDateTime Now() override { return FReal.Now(); }
    int64_t MonotonicMs() override { return FReal.MonotonicMs(); }
    void Sleep(uint32_t) override { ++Sleeps; }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override {
        return FReal.WaitFor(lock, cv, timeoutMs, ready);
    }
    int Sleeps = 0;

private:
    rtl::SystemClock FReal;
};

struct TMachine {
    TCountingClock Clock;
    std::vector<std::vector<std::string>> Spawned; // the programs the run asked to start
    int Console = -1;                              // the file in memory behind the standard output
};

// Sets the machine up once per process: folders, hooks and the console file.
inline TMachine& Machine(const char* target) {
    static TMachine* const machine = [target] {
        auto* made = new TMachine;
        const std::string folder = FuzzFiles::Folder();
        for (const char* name : {"home", "config", "data", "cache", "run", "tmp", "system"})
            std::filesystem::create_directories(folder + name);
        ::setenv("HOME", (folder + "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder + "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder + "run").c_str(), 1);
        ::setenv("TMPDIR", (folder + "tmp").c_str(), 1);
        ::setenv("PLATFORM_SYSTEM_ROOT", (folder + "system").c_str(), 1);
        ::unsetenv("PKEXEC_UID");
        ::unsetenv("SUDO_UID");
        winapi::SetDesktopSettingReader([](const std::string&, const std::string&) { return std::nullopt; });
        rtl::SetCurrentClock(&made->Clock);
        rtl::SetHaltHandler([](int code) { throw THalted{code}; });
        winapi::SetProgramSpawner([made](const std::vector<std::string>& argv, const std::string&) {
            made->Spawned.push_back(argv);
            return winapi::ShellExecuteSucceeded;
        });
        // An elevation program that exists whatever the machine has: the spawner records its start.
        winapi::SetElevationProgram("/bin/true");
        winapi::SetDefaultHandlerLauncher([target](const std::string&) -> bool {
            Check(false, target, "a document or web page was opened");
            return false;
        });
        InstallerShared::SetDeletionGuard(
            [target](const std::string&) { Check(false, target, "a file or folder was deleted"); });
        made->Console = ::memfd_create("console", MFD_CLOEXEC);
        Check(made->Console >= 0, target, "no file in memory for the console");
        return made;
    }();
    return *machine;
}

// Runs read with the arguments and the standard output on the console file; answers the exit code
// the process would end with, or -1 when read returned.
template <typename Read>
int RunWithArguments(TMachine& machine, std::vector<std::string> arguments, Read&& read) {
    machine.Clock.Sleeps = 0;
    machine.Spawned.clear();
    rtl::SetCommandLine(std::move(arguments));
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::ftruncate(machine.Console, 0);
    ::lseek(machine.Console, 0, SEEK_SET);
    ::dup2(machine.Console, STDOUT_FILENO);
    int code = -1;
    try {
        read();
    } catch (const THalted& halted) {
        code = halted.Code;
    }
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    rtl::SetCommandLine(std::vector<std::string>());
    return code;
}

} // namespace FuzzStartUp
