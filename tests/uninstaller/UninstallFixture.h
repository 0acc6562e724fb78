/*
 * Gives tests of the uninstaller an installation to remove and keeps their deletions inside one
 * folder. SetUp extends the installer's fixture: it clears three environment variables, points
 * TMPDIR at a folder of the test and sets a guard on deletions. Install then runs the installer's
 * steps and notes the folder in Installed, which IsInstalled and IsRemoved read, so it has to come
 * first. TearDown restores the environment and lifts the guard before the base fixture ends.
 */
#pragma once
// Uninstall's start-up in the sandbox of the installer tests: installations made by VarnelSetup's
// steps, a temporary folder of the test's own, no elevation program's user, and nothing outside the
// test's folder ever deleted.

#include "installer/shared/InstallManifest.h"
#include "platform/rtl/Files.h"
#include "tests/installer/setup/InstallFixture.h"
#include "uninstaller/MainUnit.h"
#include "uninstaller/RemovalSteps.h"

#include <fstream>
#include <stdexcept>

class UninstallFixture : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        for (const char* name : {"TMPDIR", "PKEXEC_UID", "SUDO_UID"}) {
            const char* value = std::getenv(name);
            // An unset variable is stored as nullopt and a set but empty one as an empty string,
            // so TearDown knows whether to unset it or set it again.
            Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        Temp = Dir / "tmp";
        std::filesystem::create_directories(Temp);
        setenv("TMPDIR", Temp.c_str(), 1);
        InstallerShared::SetDeletionGuard([this](const std::string& path) {
            // The added slash makes this a match on the whole folder name: for a folder /tmp/a,
            // the path /tmp/a/x passes, while /tmp/ab/x and /tmp/a itself throw.
            if (path.rfind(Dir.Path() + "/", 0) != 0)
                throw std::runtime_error("outside the test's folder: " + path);
        });
        ResetUninstall();
    }
    void TearDown() override {
        Uninstall::SetOwnProgramFile("");
        InstallerShared::SetDeletionGuard(nullptr);
        for (const auto& [name, value] : Saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        ResetUninstall();
        InstallFixture::TearDown();
    }

    static void ResetUninstall() { Uninstall::TUninstallProgram::MakeFresh(); }

    // An installation by VarnelSetup's steps, per user or for all users, with the program's data.
    void Install(bool perUser) {
        // Cleared so that a second Install in the same test is judged by its own run.
        VarnelSetup::InstallFailed = VarnelSetup::InstallSuccess = false;
        VarnelSetup::InstallOptions.CreateDesktop = true;
        Admin = !perUser;
        perUser ? PickUser() : PickAllUsers();
        ASSERT_EQ(RunSteps(), 0);
        ASSERT_TRUE(VarnelSetup::InstallSuccess);
        // Admin holds only while the steps run; a test that needs it afterwards has to set it
        // again.
        Admin = false;
        Installed = VarnelSetup::InstallOptions.InstallPath;
        Write(DataFolder() + "/settings.ini", "[Session]\n");
    }

    static void Write(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << text;
    }

    bool IsInstalled(bool perUser) {
        winapi::RegistryStore::FlushCache();
        return RecordExists(perUser ? winapi::HKEY_CURRENT_USER : winapi::HKEY_LOCAL_MACHINE) &&
               rtl::FileExists(rtl::IncludeTrailingPathDelimiter(Installed) + "Quellora.exe") &&
               rtl::FileExists((perUser ? UserPrograms() : CommonPrograms()) + "/Quellora.desktop");
    }
    // Nothing of the installation is left: record, files, menu entry and link on the desktop.
    bool IsRemoved() {
        winapi::RegistryStore::FlushCache();
        return !RecordExists(winapi::HKEY_CURRENT_USER) && !RecordExists(winapi::HKEY_LOCAL_MACHINE) &&
               !rtl::FileExists(rtl::IncludeTrailingPathDelimiter(Installed) + "Quellora.exe") &&
               !rtl::FileExists(rtl::IncludeTrailingPathDelimiter(Installed) + "Uninstall.exe") &&
               !rtl::FileExists(UserPrograms() + "/Quellora.desktop") &&
               !rtl::FileExists(CommonPrograms() + "/Quellora.desktop") &&
               !rtl::FileExists(Home + "/Desktop/Quellora.desktop");
    }

    std::string DataFolder() const { return Home + "/.config/Brightvane/Quellora"; }
    std::string InstalledUninstaller() const {
        return rtl::IncludeTrailingPathDelimiter(Installed) + "Uninstall.exe";
    }

    std::string Temp;
    // Keeps its value after a removal, so IsRemoved can look where the files used to be.
    std::string Installed;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};
