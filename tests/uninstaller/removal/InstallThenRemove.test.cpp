// Installations made by VarnelSetup's steps and removed by Uninstall's, found through the registry
// record as Uninstall's start-up finds them.

#include "installer/InstallSteps.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/Tarn.Registry.h"
#include "platform/rtl/Files.h"
#include "tests/installer/setup/InstallFixture.h"
#include "uninstaller/RemovalSteps.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Calls the removal steps directly, without a window or timer, and compares listings of the test's
// folder taken before and after. The registry is left out of those listings, so the tests check
// the record separately.
class InstallThenRemove : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        Uninstall::TUninstallProgram::MakeFresh();
        // Whatever a record says, nothing outside this test's folder is ever deleted here.
        InstallerShared::SetDeletionGuard([this](const std::string& path) {
            if (path.rfind(Dir.Path() + "/", 0) != 0)
                throw std::runtime_error("outside the test's folder: " + path);
        });
        // What is not the installation's: another program, its link, its data.
        for (const std::string& file : {DataHome() + "/Other/Other.exe", UserPrograms() + "/Other.desktop",
                                        Home + "/.config/Brightvane/Other/settings.ini"})
            Write(file, "other");
    }
    void TearDown() override {
        InstallerShared::SetDeletionGuard(nullptr);
        Uninstall::TUninstallProgram::MakeFresh();
        InstallFixture::TearDown();
    }

    static void Write(const std::string& file, const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << text;
    }

    // Every file and folder of the home and the system root, registry hives aside.
    std::set<std::string> Snapshot() const {
        std::set<std::string> entries;
        std::error_code error;
        for (fs::recursive_directory_iterator it(Dir.Path(), error), end; !error && it != end;
             it.increment(error))
            if (it->path().string().find("/winreg") == std::string::npos)
                entries.insert(it->path().string());
        return entries;
    }

    // Uninstall's start-up: the installation the record describes, the package's constants.
    void FindInstallation() {
        // Both makes the search cover installations per user and for all users; which one it found
        // is read from the result below.
        const InstallerShared::TPreviousInstall previous =
            InstallerShared::GetPreviousInstall("Quellora", InstallerShared::TInstallSupport::Both);
        // A failed assertion leaves only this function, so the calling test goes on with AppInfo
        // as it was.
        ASSERT_TRUE(previous.Exists);
        Uninstall::LoadAppInfoConstants();
        Uninstall::AppInfo.InstallPath = previous.InstallPath;
        Uninstall::AppInfo.ExeLocation =
            rtl::IncludeTrailingPathDelimiter(previous.InstallPath) + "Quellora.exe";
        Uninstall::AppInfo.UserInstall = previous.UserInstall();
        // Fills in the record's key and its hive according to UserInstall, which therefore has to
        // be set on the line before.
        InstallerShared::GetRegistryRecord(Uninstall::AppInfo.RegistryRecord, Uninstall::AppInfo.RegistryHIVE,
                                           "Quellora", Uninstall::AppInfo.UserInstall);
    }

    // The steps run in ascending order, as the wizard's timer would take them, and a failure in
    // one does not stop the loop; the tests read the outcome from the two flags.
    static void Remove() {
        for (int step = 1; step <= 3; ++step)
            Uninstall::DoUninstallStep(step);
    }

    std::string DataFolder() const { return Home + "/.config/Brightvane/Quellora"; }
};

TEST_F(InstallThenRemove, LeavesNothingButWhatItMustKeep) {
    struct Case {
        bool PerUser;
        bool RemoveData;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.PerUser ? "per user" : "all users") + (c.RemoveData ? "" : ", keep data"));
        // Taken anew for each case, so empty folders left by an earlier case count as already
        // there.
        const std::set<std::string> before = Snapshot();
        VarnelSetup::InstallFailed = VarnelSetup::InstallSuccess = false;
        VarnelSetup::InstallOptions.CreateDesktop = true;
        Admin = !c.PerUser;
        c.PerUser ? PickUser() : PickAllUsers();
        ASSERT_EQ(RunSteps(), 0);
        ASSERT_TRUE(VarnelSetup::InstallSuccess);
        const std::string installed = VarnelSetup::InstallOptions.InstallPath;
        Write(DataFolder() + "/settings.ini", "[Session]\n"); // the program's own data

        // The flags are shared by all the cases, so a success from the last one must not pass for
        // this one.
        Uninstall::UninstallFailed = Uninstall::UninstallSuccess = false;
        FindInstallation();
        EXPECT_EQ(Uninstall::AppInfo.InstallPath, installed);
        Uninstall::AppInfo.RemoveProgramData = c.RemoveData;
        Remove();
        // Kept until after the removal, since an installation for all users is also removed with
        // Admin set.
        Admin = false;
        EXPECT_TRUE(Uninstall::UninstallSuccess);
        EXPECT_FALSE(Uninstall::UninstallFailed);
        EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
        EXPECT_FALSE(RecordExists(winapi::HKEY_LOCAL_MACHINE));

        // Left: the data when kept, the installer's temporary folder and the parents made for the
        // install folder, all empty but the data.
        std::set<std::string> after = Snapshot();
        EXPECT_EQ(after.count(DataFolder() + "/settings.ini"), c.RemoveData ? 0u : 1u);
        std::set<std::string> left;
        // What is in after but not in before. The algorithm needs sorted input, which std::set
        // provides.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(left, left.end()));
        for (const std::string& entry : left) {
            const bool data = entry.rfind(DataFolder(), 0) == 0;
            EXPECT_TRUE(data || fs::is_directory(entry)) << entry;
            // Tests the bare path without a slash, so the install folder itself must be gone too,
            // not just its contents.
            EXPECT_FALSE(entry.rfind(installed, 0) == 0) << entry;
            EXPECT_EQ(entry.find(".desktop"), std::string::npos) << entry;
        }
        std::set<std::string> gone;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::inserter(gone, gone.end()));
        // The message is built only when the check fails, so begin() is not dereferenced on an
        // empty set.
        EXPECT_TRUE(gone.empty()) << *gone.begin();
        // Otherwise the data kept by the second case would be part of the third case's first
        // snapshot.
        fs::remove_all(DataFolder());
    }
}

TEST_F(InstallThenRemove, ADamagedVersionStillRemovesAndADangerousLocationDeletesNothing) {
    PickUser();
    ASSERT_EQ(RunSteps(), 0);
    const std::string record = "HKCU\\" + RecordKey();
    // Not a readable version number; FindInstallation must still report the installation as
    // existing.
    Tarn::TQuickReg::WriteValue(record, "DisplayVersion", "1.x.#");
    const std::string installed = VarnelSetup::InstallOptions.InstallPath;
    Write(DataFolder() + "/settings.ini", "[Session]\n");

    // The home, the root, a system folder and the parent of per-user programs: each holds far more
    // than this installation, so deleting any of them would take other files along.
    for (const std::string& location :
         {Home, std::string("/"), std::string("/usr"), Home + "/.local/share"}) {
        SCOPED_TRACE(location);
        Tarn::TQuickReg::WriteValue(record, "InstallLocation", location);
        Uninstall::UninstallFailed = Uninstall::UninstallSuccess = false;
        FindInstallation();
        const std::set<std::string> before = Snapshot();
        Uninstall::DoUninstallStep(2);
        // Runs although step 2 has refused, to show that a failed removal does not go on to delete
        // the record, which is still needed to try again.
        Uninstall::DoUninstallStep(3);
        EXPECT_TRUE(Uninstall::UninstallFailed);
        EXPECT_FALSE(Uninstall::UninstallSuccess);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(RecordExists(winapi::HKEY_CURRENT_USER));
    }

    // The record mended, the removal goes through.
    Tarn::TQuickReg::WriteValue(record, "InstallLocation", installed);
    Uninstall::UninstallFailed = Uninstall::UninstallSuccess = false;
    FindInstallation();
    Remove();
    EXPECT_TRUE(Uninstall::UninstallSuccess);
    EXPECT_FALSE(fs::exists(installed));
    // RemoveProgramData is not set in this test, so this also shows that the data goes unless a
    // caller asks to keep it.
    EXPECT_FALSE(fs::exists(DataFolder()));
    EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
}

// The machine's program folder is a link to another disk; a file the user added to the installation
// survives an update and the removal; nothing else is touched.
TEST_F(InstallThenRemove, AllUsersBehindALinkedFolderTouchesOnlyItsOwnFiles) {
    fs::create_directories(Dir / "disk/opt");
    Write(Dir / "disk/opt/Other/Other.exe", "other");
    // The link has to exist before the installation, which then resolves it: the path chosen is
    // disk/opt/Quellora, not the one through System.
    fs::create_symlink(Dir / "disk/opt", System + "/opt");
    Admin = true;
    PickAllUsers();
    ASSERT_EQ(RunSteps(), 0);
    ASSERT_TRUE(VarnelSetup::InstallSuccess);
    const std::string installed = VarnelSetup::InstallOptions.InstallPath;
    EXPECT_EQ(installed, fs::canonical(Dir / "disk/opt").string() + "/Quellora");
    EXPECT_EQ(Tarn::TQuickReg::GetStringValue("HKLM\\" + RecordKey(), "InstallLocation"), installed);
    Write(installed + "/notes.txt", "mine");
    // Taken with notes.txt in place, so the comparison after the update covers the user's file as
    // well.
    const std::set<std::string> before = Snapshot();

    // The update replaces the package's files and nothing else.
    VarnelSetup::InstallFailed = VarnelSetup::InstallSuccess = false;
    PickAllUsers();
    ASSERT_EQ(RunSteps(), 0);
    ASSERT_TRUE(VarnelSetup::InstallSuccess);
    EXPECT_EQ(Snapshot(), before);
    // The snapshots compare only names, so the contents are checked here.
    EXPECT_EQ(rtl::ReadFileBytes(installed + "/notes.txt"), "mine");

    Uninstall::UninstallFailed = Uninstall::UninstallSuccess = false;
    FindInstallation();
    Uninstall::AppInfo.RemoveProgramData = false;
    Remove();
    Admin = false;
    EXPECT_TRUE(Uninstall::UninstallSuccess);
    EXPECT_FALSE(RecordExists(winapi::HKEY_LOCAL_MACHINE));
    // The folder stays because it still holds the user's file, and that file is all it holds.
    EXPECT_EQ(InstallerShared::ListTree(installed), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(fs::is_symlink(System + "/opt"));
    const std::set<std::string> after = Snapshot();
    // Only the contents of the install folder and the menu entry may disappear. The folder itself
    // does not match the prefix with its slash, so it has to remain, as do the link and the other
    // program behind it.
    for (const std::string& entry : before)
        if (entry.rfind(installed + "/", 0) != 0 && entry != CommonPrograms() + "/Quellora.desktop") {
            EXPECT_EQ(after.count(entry), 1u) << entry;
        }
}

// A failed update leaves the user's file, and Uninstall can still finish afterwards.
TEST_F(InstallThenRemove, AFailedUpdateLeavesTheUsersFileAndCanStillBeRemoved) {
    PickUser();
    ASSERT_EQ(RunSteps(), 0);
    const std::string installed = VarnelSetup::InstallOptions.InstallPath;
    Write(installed + "/notes.txt", "mine");
    VarnelSetup::InstallSuccess = false;
    RunSteps(1, 2);
    // Replaced between steps 2 and 3, so the update has begun properly and the later steps then
    // meet an archive they cannot unpack.
    rtl::WriteFileAtomically(VarnelSetup::TempDir + "program.zip", "not a zip");
    RunSteps(3, 5);
    ASSERT_TRUE(VarnelSetup::InstallFailed);
    std::vector<std::string> left = InstallerShared::ListTree(installed);
    std::sort(left.begin(), left.end());
    // The old package files are gone, but the manifest remains beside the user's file. The removal
    // below takes the manifest as well and leaves only notes.txt.
    EXPECT_EQ(left, (std::vector<std::string>{InstallerShared::ManifestFileName, "notes.txt"}));

    FindInstallation();
    Remove();
    EXPECT_TRUE(Uninstall::UninstallSuccess);
    EXPECT_EQ(InstallerShared::ListTree(installed), std::vector<std::string>{"notes.txt"});
    EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
}

} // namespace
