#pragma once
// A fresh user and machine for each installer test: home, XDG folders and system root in a temporary
// folder, an empty registry, the administrator test, the end of the process, program starts and
// sleeps all under the test's control, and the package loaded anew.

#include "installer/InstallSteps.h"
#include "installer/SetupProgram.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/Tarn.Windows.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Params.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Shell.h"
#include "platform/win/User.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SleepRecorder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "PLATFORM_SYSTEM_ROOT", "PKEXEC_UID", "SUDO_UID"})
            Saved[name] = std::getenv(name) ? std::getenv(name) : "";
        // No user asked for this run through pkexec or sudo unless a test says so.
        unsetenv("PKEXEC_UID");
        unsetenv("SUDO_UID");
        Home = Dir / "home";
        System = Dir / "system";
        for (const std::string& folder :
             {Home + "/Desktop", Home + "/.config", Home + "/.local/share", System})
            fs::create_directories(folder);
        setenv("HOME", Home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (Home + "/.cache").c_str(), 1);
        setenv("PLATFORM_SYSTEM_ROOT", System.c_str(), 1);
        winapi::RegistryStore::FlushCache();
        winapi::SetAdminCheck([this] { return Admin; });
        winapi::SetDesktopSettingReader([](const std::string&, const std::string&) { return std::nullopt; });
        rtl::SetCurrentClock(&Clock);
        rtl::SetHaltHandler([](int code) { throw THalted{code}; });
        winapi::SetProgramSpawner([this](const std::vector<std::string>& argv, const std::string& directory) {
            Spawned.push_back(argv);
            SpawnedIn.push_back(directory);
            return winapi::ShellExecuteSucceeded;
        });
        winapi::SetDefaultHandlerLauncher([this](const std::string& uri) {
            Opened.push_back(uri);
            return true;
        });

        // A program of the package's name that another run on this machine started is not this
        // test's: only the test's own children count as running.
        InstallerShared::SetProcessScope([](const Tarn::TProcess& process) {
            return process.ParentPID == static_cast<int32_t>(getpid());
        });
        VarnelSetup::TSetupProgram::MakeFresh();
        VarnelSetup::LoadPackageConfig();
        VarnelSetup::SetQuitRoutine(nullptr);
    }

    void TearDown() override {
        InstallerShared::SetProcessScope(nullptr);
        VarnelSetup::SetQuitRoutine(nullptr);
        winapi::SetDefaultHandlerLauncher(nullptr);
        winapi::SetProgramSpawner(nullptr);
        rtl::SetHaltHandler(nullptr);
        rtl::SetCurrentClock(nullptr);
        winapi::SetDesktopSettingReader(nullptr);
        winapi::SetAdminCheck(nullptr);
        for (const auto& [name, value] : Saved)
            setenv(name.c_str(), value.c_str(), 1);
        winapi::RegistryStore::FlushCache();
    }

    void PickUser() {
        VarnelSetup::InstallOptions.InstallPick = VarnelSetup::TInstallPick::User;
        VarnelSetup::InstallOptions.FetchInstallPath();
    }
    void PickAllUsers() {
        VarnelSetup::InstallOptions.InstallPick = VarnelSetup::TInstallPick::AllUser;
        VarnelSetup::InstallOptions.FetchInstallPath();
    }
    // Runs the steps in order as the silent mode does: on to the end whatever happens. Returns how
    // many steps raised.
    int RunSteps(int from = 1, int to = 5) {
        int raised = 0;
        for (int step = from; step <= to; ++step) {
            try {
                VarnelSetup::DoInstallStep(step);
            } catch (const std::exception&) {
                ++raised;
            }
        }
        return raised;
    }

    // A program named "Quellora.exe" (a copy of sleep) started from folder; 0 when it did not start.
    static pid_t StartProgramIn(const std::string& folder) {
        std::filesystem::create_directories(folder);
        const std::string program = folder + "/Quellora.exe";
        std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> argv{program, "60"};
        std::vector<char*> cargv{argv[0].data(), argv[1].data(), nullptr};
        pid_t pid = 0;
        return posix_spawn(&pid, program.c_str(), nullptr, nullptr, cargv.data(), environ) == 0 ? pid : 0;
    }
    // Whether a child started by StartProgramIn still runs.
    static bool StillRunning(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    static void EndProgram(pid_t pid) {
        if (pid > 0 && kill(pid, SIGKILL) == 0)
            waitpid(pid, nullptr, 0);
    }

    std::string DataHome() const { return Home + "/.local/share"; }
    std::string UserPrograms() const { return DataHome() + "/applications"; }
    std::string CommonPrograms() const { return System + "/usr/local/share/applications"; }
    static std::string RecordKey() {
        return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quellora";
    }
    bool RecordExists(winapi::HKEY hive) {
        winapi::TRegistry registry(winapi::KEY_READ);
        registry.SetRootKey(hive);
        return registry.KeyExists(RecordKey());
    }

    testing_support::TempDir Dir;
    std::string Home, System;
    bool Admin = false;
    TSleepRecorder Clock;
    std::vector<std::vector<std::string>> Spawned;
    std::vector<std::string> SpawnedIn;
    std::vector<std::string> Opened;

private:
    std::map<std::string, std::string> Saved;
};
