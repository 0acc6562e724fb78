// Uninstall's removal steps end to end in the sandbox: installations made by hand (tree, links,
// record, data), removed per user and for all users; dangerous records and failures keep
// everything, the record included.

#include "uninstaller/RemovalSteps.h"
#include "installer/shared/FolderSafety.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "tests/platform/win/RegistryFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

using namespace Uninstall;
namespace fs = std::filesystem;

namespace {

// The key is written without its hive. The tests put HKEY_CURRENT_USER in front for a per-user
// installation and HKEY_LOCAL_MACHINE for one made for all users.
const std::string RecordKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quellora";
const std::string OtherRecordKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other";

// Makes the missing parent folders first, since an ofstream creates a file but no folder. An
// existing file is replaced.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// SetUp lays out things that belong to others, Install puts the program beside them and points the
// shared AppInfo at it, and RunSteps removes it. AppInfo, Admin and the two result flags are
// shared state that the steps read or set, so a test that runs several cases has to reset them
// itself.
class RemovalTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        Home = std::getenv("HOME");
        Data = std::getenv("XDG_DATA_HOME");
        System = std::getenv("PLATFORM_SYSTEM_ROOT");
        TUninstallProgram::MakeFresh();
        LoadAppInfoConstants();
        // What belongs to others and must survive every removal.
        WriteFile(Data + "/Programs/Other/Other.exe", "other program");
        WriteFile(Data + "/applications/Other.desktop", "[Desktop Entry]\n");
        WriteFile(Home + "/Desktop/Other.desktop", "[Desktop Entry]\n");
        WriteFile(System + "/opt/Other/Other.exe", "other program");
        WriteFile(System + "/usr/local/share/applications/Other.desktop", "[Desktop Entry]\n");
        WriteFile(ConfigHome() + "/Brightvane/Other/settings.ini", "[x]\n");
        // Admin is on just while the keys are made, one of which lies in HKLM. The tests start
        // without it and turn it on where the removal needs it.
        Admin = true;
        for (const char* hive : {"HKCU\\", "HKLM\\"}) {
            ASSERT_TRUE(Tarn::TQuickReg::CreateKey(hive + OtherRecordKey));
            Tarn::TQuickReg::WriteValue(hive + OtherRecordKey, "DisplayName", "Other");
        }
        Admin = false;
    }
    void TearDown() override {
        // The guards capture local variables of a test by reference, so none may outlive its test.
        // Clearing it here also covers a test that an ASSERT ended early.
        InstallerShared::SetDeletionGuard(nullptr);
        std::error_code ignored;
        // Passing an error code keeps a failed deletion from throwing, so the rest of the clean-up
        // still runs.
        for (const std::string& folder :
             {Data + "/Programs", Data + "/applications", Data + "/Microsoft", Home + "/Desktop"})
            fs::remove_all(folder, ignored);
        fs::create_directories(Home + "/Desktop", ignored);
        TUninstallProgram::MakeFresh();
        RegistryFixture::TearDown();
    }

    static std::string ConfigHome() { return std::getenv("XDG_CONFIG_HOME"); }

    // Every file and folder below the sandbox's home and this test's folder, registry hives aside.
    std::set<std::string> Snapshot() const {
        // Holds paths and no contents: a file that appears or goes is noticed, one that is
        // rewritten in place is not. A root that cannot be opened adds nothing, because the
        // iterator then starts at its end.
        std::set<std::string> entries;
        for (const std::string& root : {Home, Dir.Path()}) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
                 it.increment(error))
                if (it->path().string().find("/winreg") == std::string::npos)
                    entries.insert(it->path().string());
        }
        return entries;
    }

    // An installation as VarnelSetup leaves it: the program tree, the links, the record and the
    // application's data.
    void Install(bool perUser, bool withData) {
        // Tests call this again for each case, so every file is simply written over whatever an
        // earlier case left there.
        const std::string path = perUser ? Data + "/Programs/Quellora" : System + "/opt/Quellora";
        WriteFile(path + "/Quellora.exe", "#!/bin/sh\n");
        fs::permissions(path + "/Quellora.exe", fs::perms::owner_all);
        WriteFile(path + "/Uninstall.exe", "#!/bin/sh\n");
        WriteFile(path + "/Assets/Bell.mp3", "sound");
        WriteFile(path + "/Localizations/en/mainui.locbin", "page");
        // Folders are listed with a trailing slash and ahead of what they hold. The manifest does
        // not list itself, yet a removal is expected to take it too.
        InstallerShared::WriteManifest(
            path, {"Quellora",
                   {"Quellora.exe", "Uninstall.exe", "Assets/", "Assets/Bell.mp3", "Localizations/",
                    "Localizations/en/", "Localizations/en/mainui.locbin"}});
        // The link is asked for as a .lnk, but what appears in the applications folder is a
        // .desktop file, and that is the name the tests look for.
        const std::string programs = perUser ? Tarn::GetUserShellFolder(24) : Tarn::GetCommonShellFolder(5);
        Tarn::CreateShortcut(path + "/Quellora.exe", programs + "/Quellora.lnk", "Session timer", "");
        if (perUser)
            Tarn::CreateShortcut(path + "/Quellora.exe", Tarn::GetUserShellFolder(14) + "/Quellora.lnk",
                                 "Session timer", "");
        if (withData)
            WriteFile(ConfigHome() + "/Brightvane/Quellora/settings.ini", "[Session]\n");
        // What every start of the program leaves in the cache folder.
        WriteFile(std::string(std::getenv("XDG_CACHE_HOME")) + "/Brightvane/Quellora/font matches",
                  "font matches 1\n");

        const std::string hive = perUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
        // The record of an all-users installation lies in HKEY_LOCAL_MACHINE, which takes
        // administrator rights to write. They are dropped again below, so a test that wants them
        // during the removal must set Admin itself.
        Admin = !perUser;
        ASSERT_TRUE(Tarn::TQuickReg::CreateKey(hive + "\\" + RecordKey));
        Tarn::TQuickReg::WriteValue(hive + "\\" + RecordKey, "InstallLocation", path);
        Tarn::TQuickReg::WriteValue(hive + "\\" + RecordKey, "DisplayVersion", "1.2.0.0");
        Admin = false;

        // The steps go by these fields, so a test can redirect a removal by changing them and
        // leaving the registry as it is. RemoveProgramData is not set here: unless a test changes
        // it, it keeps its default of true and the data goes too.
        AppInfo.InstallPath = path;
        AppInfo.ExeLocation = path + "/Quellora.exe";
        AppInfo.UserInstall = perUser;
        AppInfo.RegistryRecord = RecordKey;
        AppInfo.RegistryHIVE = hive;
    }

    // Takes the hive by its long name, as AppInfo.RegistryHIVE holds it.
    static bool RecordExists(const std::string& hive) {
        return Tarn::TQuickReg::KeyExists(hive + "\\" + RecordKey);
    }

    // Runs all the steps even when one fails, so a failure in an early step has to be remembered
    // by the later ones, which must then keep the record.
    static void RunSteps() {
        for (int step = 1; step <= 3; ++step)
            DoUninstallStep(step);
    }

    // Filled in SetUp from HOME, XDG_DATA_HOME and PLATFORM_SYSTEM_ROOT. All three must be set,
    // since a string cannot be made from the null that getenv returns for a missing variable.
    std::string Home, Data, System;
};

// Takes the list of files before the installation and expects exactly the same list after the
// removal. That catches a leftover of the program as well as a lost file of somebody else.
TEST_F(RemovalTest, RemovesPerUserAndAllUsersInstallationsWithAndWithoutTheirData) {
    struct Case {
        bool PerUser;
        bool WithData;
        bool RemoveData;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, true, false}, Case{true, false, true},
                          Case{false, true, true}, Case{false, false, true}}) {
        SCOPED_TRACE(std::string(c.PerUser ? "per user" : "all users") + (c.WithData ? ", data" : "") +
                     (c.RemoveData ? ", remove data" : ", keep data"));
        // The flags keep their values from the case before, so an old success could hide a removal
        // that did nothing.
        UninstallFailed = UninstallSuccess = false;
        const std::set<std::string> before = Snapshot();
        Install(c.PerUser, c.WithData);
        ASSERT_TRUE(rtl::FileExists(Data + "/applications/Quellora.desktop") ||
                    rtl::FileExists(System + "/usr/local/share/applications/Quellora.desktop"));
        AppInfo.RemoveProgramData = c.RemoveData;
        // Kept in a local so that the checks after the removal name the right hive whatever the
        // steps do to AppInfo.
        const std::string hive = AppInfo.RegistryHIVE;

        // The rights match the scope: a per-user removal has to manage without administrator
        // rights, while one for all users needs them for its record.
        Admin = !c.PerUser;
        RunSteps();
        Admin = false;

        EXPECT_FALSE(UninstallFailed);
        EXPECT_TRUE(UninstallSuccess);
        EXPECT_FALSE(RecordExists(hive));
        EXPECT_TRUE(Tarn::TQuickReg::KeyExists(hive + "\\" + OtherRecordKey));
        std::set<std::string> after = Snapshot();
        const std::string data = ConfigHome() + "/Brightvane/Quellora";
        const std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/Brightvane/Quellora";
        // The cache stays whenever the data is to be kept, even in a case that had no data. The
        // test then deletes both by hand, and the cache's parent folder, so that the comparison
        // below can still ask for an exact match. The parent of the data folder stays, as another
        // program's settings are in it.
        if (!c.RemoveData) { // kept with the cache, and only these
            EXPECT_EQ(after.count(data + "/settings.ini"), c.WithData ? 1u : 0u);
            EXPECT_TRUE(after.count(cache + "/font matches"));
            fs::remove_all(data);
            fs::remove_all(cache);
            fs::remove(fs::path(cache).parent_path());
            after = Snapshot();
        }
        EXPECT_EQ(after, before);
    }
}

TEST_F(RemovalTest, RemovesTheApplicationRegistrationWhenThePackageHasAnIdentifier) {
    for (const bool perUser : {true, false}) {
        SCOPED_TRACE(perUser ? "per user" : "all users");
        UninstallFailed = UninstallSuccess = false;
        Install(perUser, false);
        // The package's constants set no identifier, so the other tests pass by the registration.
        // It is set after Install and before the steps, which have to find it in AppInfo.
        AppInfo.AppModelID = "Brightvane.Quellora";
        Tarn::TAppRegistration registration;
        registration.SetAppUserModelID(AppInfo.AppModelID);
        registration.SetAppName("Quellora");
        registration.SetAppExecutable(AppInfo.ExeLocation);
        // Registering for all users needs administrator rights. They are set to fit the scope
        // again before the steps run.
        Admin = true;
        registration.RegisterApp(!perUser);
        if (!perUser)
            registration.RegisterApp(false); // all users: every scope goes
        Admin = !perUser;
        RunSteps();
        Admin = false;
        EXPECT_TRUE(UninstallSuccess);
        // Asks about both scopes at once; the two key checks below then look at each hive
        // directly.
        EXPECT_FALSE(registration.RegisteredAny());
        EXPECT_FALSE(
            Tarn::TQuickReg::KeyExists("HKCU\\Software\\Classes\\AppUserModelId\\Brightvane.Quellora"));
        EXPECT_FALSE(
            Tarn::TQuickReg::KeyExists("HKLM\\Software\\Classes\\AppUserModelId\\Brightvane.Quellora"));
        EXPECT_FALSE(rtl::FileExists(Data + "/applications/Quellora.desktop"));
    }
}

// Each path is tried on a complete, valid installation, so the path is the one thing that can
// cause the refusal.
TEST_F(RemovalTest, DangerousRecordsAreRefusedAndNothingIsDeleted) {
    std::vector<std::string> removed;
    // The guard is told of a path before it is deleted, and its exception stops the deletion. The
    // cases include real folders of the machine such as /usr, so a refusal that went missing would
    // show up in removed and cost no files.
    InstallerShared::SetDeletionGuard([&](const std::string& path) {
        removed.push_back(path);
        throw rtl::Exception("not now"); // never deletes
    });
    const std::string cases[] = {Home,
                                 Home + "/",
                                 "/",
                                 "/usr",
                                 "/etc",
                                 Home + "/..",
                                 ConfigHome(),
                                 Data,
                                 Data + "/applications",
                                 System,
                                 System + "/opt",
                                 System + "/usr/local/share",
                                 ".",
                                 "Programs/Quellora"};
    Install(true, true);
    // From Data the last case names the real installation, so its refusal shows that a relative
    // path is refused for being relative and not for leading nowhere. The working folder belongs
    // to the whole process and has to be put back after the loop.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(Data); // the relative cases name existing folders from here
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        UninstallFailed = UninstallSuccess = false;
        removed.clear();
        AppInfo.InstallPath = path;
        // Step 1 is left out, so step 2 has to refuse the path by itself, and step 3 has to
        // respect that failure.
        DoUninstallStep(2);
        DoUninstallStep(3);
        EXPECT_TRUE(UninstallFailed);
        EXPECT_FALSE(UninstallSuccess);
        EXPECT_TRUE(removed.empty()); // not even the data folder
        EXPECT_TRUE(RecordExists("HKEY_CURRENT_USER"));
    }
    fs::current_path(workingFolder);
    // The same installation, recorded where it is, goes.
    InstallerShared::SetDeletionGuard(nullptr);
    UninstallFailed = false;
    // Nothing but the path differs from the refused cases. Step 2 alone takes both the install
    // folder and the data folder.
    AppInfo.InstallPath = Data + "/Programs/Quellora";
    DoUninstallStep(2);
    EXPECT_FALSE(UninstallFailed);
    EXPECT_FALSE(fs::exists(Data + "/Programs/Quellora"));
    EXPECT_FALSE(fs::exists(ConfigHome() + "/Brightvane/Quellora"));
}

// A removal that cannot be done as a whole is not started: the links, the record, the files and the
// data all stay, and the reason is given.
TEST_F(RemovalTest, ARefusedRemovalChangesNothingAndSaysWhy) {
    struct Case {
        const char* Name;
        // Spoils one thing about a fresh installation, either its files or what AppInfo says of
        // it.
        std::function<void(const std::string& installation)> Arrange;
        // A part of the expected message. It leaves out the start of the path, which depends on
        // the sandbox.
        const char* Reason;
    } cases[] = {
        {"an empty location", [](const std::string&) { AppInfo.InstallPath.clear(); },
         "names no install folder"},
        {"a refused location",
         [this](const std::string&) {
             // The folder is created so that it exists and is refused for what it is, a folder of
             // the user's own.
             fs::create_directories(Home + "/Music");
             AppInfo.InstallPath = Home + "/Music";
         },
         "/Music\" is not one an installation may remove"},
        {"a missing manifest and no package files",
         [](const std::string& installation) {
             // AppInfo.PackageFiles is not filled here, so there is no second list to fall back
             // on. WithoutAManifestOnlyThePackagesFilesGo covers the case where there is one.
             fs::remove(installation + "/" + InstallerShared::ManifestFileName);
         },
         "has no list of the installed files"},
        {"another application's manifest",
         [](const std::string& installation) {
             // The manifest is well formed and lists a file that is there; just the application's
             // name in it is wrong. The folder is then refused with the same words as a forbidden
             // location.
             InstallerShared::WriteManifest(installation, {"Other", {"Quellora.exe"}});
         },
         "is not one an installation may remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Install(true, true);
        UninstallFailed = UninstallSuccess = false;
        FailureText.clear();
        // The argument is a reference to AppInfo.InstallPath itself, so it changes along with the
        // field. The two cases that change the path do not use their argument.
        c.Arrange(AppInfo.InstallPath);
        // Taken after Arrange, so the changes the case made itself do not count as changes by the
        // removal.
        const std::set<std::string> before = Snapshot();
        // Step 1 runs here too, so the refusal has to be known before anything goes, the links
        // included.
        RunSteps();
        EXPECT_TRUE(UninstallFailed);
        EXPECT_FALSE(UninstallSuccess);
        EXPECT_NE(FailureText.find(c.Reason), std::string::npos) << FailureText;
        EXPECT_EQ(Snapshot(), before) << "links, files and data stay";
        EXPECT_TRUE(RecordExists("HKEY_CURRENT_USER"));
        // Names the folder in full because a case may have pointed AppInfo.InstallPath elsewhere.
        // The next case then installs into an empty place.
        fs::remove_all(Data + "/Programs/Quellora");
    }
}

// Without a usable manifest the package's own files go, and nothing else of the folder.
TEST_F(RemovalTest, WithoutAManifestOnlyThePackagesFilesGo) {
    // The empty text stands for no manifest at all; the other is a file that is there but cannot
    // be used as one.
    for (const char* manifest : {"", "damaged\n\x01"}) {
        SCOPED_TRACE(*manifest ? "damaged" : "missing");
        Install(true, false);
        const std::string folder = AppInfo.InstallPath;
        fs::remove(folder + "/" + InstallerShared::ManifestFileName);
        if (*manifest)
            WriteFile(folder + "/" + InstallerShared::ManifestFileName, manifest);
        // Not in the package's list, so it must survive, and with it the Assets folder, although
        // that folder is on the list.
        WriteFile(folder + "/Assets/mine.png", "the user's");
        // The fallback list in place of the manifest. Its last entry climbs out of the install
        // folder: from Programs/Quellora it leads to Programs/Other/Other.exe, which SetUp made
        // and which must still be there afterwards.
        AppInfo.PackageFiles = {"Quellora.exe",
                                "Uninstall.exe",
                                "Assets/",
                                "Assets/Bell.mp3",
                                "Localizations/",
                                "Localizations/en/",
                                "Localizations/en/mainui.locbin",
                                "../Other/Other.exe"};
        UninstallFailed = UninstallSuccess = false;
        RunSteps();
        EXPECT_TRUE(UninstallSuccess);
        EXPECT_FALSE(RecordExists("HKEY_CURRENT_USER"));
        EXPECT_FALSE(fs::exists(folder + "/Quellora.exe"));
        // Everything in this folder was on the list, so it ends up empty and goes, unlike Assets.
        EXPECT_FALSE(fs::exists(folder + "/Localizations"));
        // The damaged manifest must go as well, though nothing lists it.
        EXPECT_FALSE(fs::exists(folder + "/" + InstallerShared::ManifestFileName));
        EXPECT_EQ(rtl::ReadFileBytes(folder + "/Assets/mine.png"), "the user's");
        EXPECT_TRUE(fs::exists(Data + "/Programs/Other/Other.exe"));
        fs::remove_all(folder);
    }
}

TEST_F(RemovalTest, NoEmptyFolderIsLeftBehind) {
    // Another program's settings would rightly keep the vendor folder, so they are taken away to
    // leave the program's data alone in it.
    fs::remove_all(ConfigHome() + "/Brightvane/Other");
    Install(true, true);
    // A second installation whose parent is a vendor folder too. The record still gives the first
    // one as its InstallLocation, but the steps follow AppInfo.InstallPath, so the first stays and
    // the second goes.
    const std::string vendorInstall = Data + "/Brightvane/Quellora";
    WriteFile(vendorInstall + "/Quellora.exe", "#!/bin/sh\n");
    InstallerShared::WriteManifest(vendorInstall, {"Quellora", {"Quellora.exe"}});
    AppInfo.InstallPath = vendorInstall;
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(Data + "/Brightvane")) << "the install folder's vendor folder";
    EXPECT_FALSE(fs::exists(ConfigHome() + "/Brightvane")) << "the data folder's vendor folder";
    EXPECT_FALSE(fs::exists(std::string(std::getenv("XDG_CACHE_HOME")) + "/Brightvane"))
        << "the cache folder's vendor folder";
    EXPECT_TRUE(fs::exists(Data + "/Programs/Quellora")) << "another folder than the one removed";
}

TEST_F(RemovalTest, AFailedDeletionKeepsTheRecordForTheNextAttempt) {
    struct Case {
        const char* Name;
        std::string Failing; // the folder whose deletion fails
    };
    // One installation serves both cases. The failure in the install folder must therefore leave
    // the data folder in place, or the second case would have nothing to fail on.
    Install(true, true);
    for (const Case& c :
         {Case{"install folder", AppInfo.InstallPath}, Case{"data folder", AppInfo.AppDataPath}}) {
        SCOPED_TRACE(c.Name);
        UninstallFailed = UninstallSuccess = false;
        // Fails for everything below the chosen folder and lets other deletions through. The added
        // slash makes the match end at a folder name: with /a/b failing, /a/b/c is stopped and
        // /a/bc is not.
        InstallerShared::SetDeletionGuard([&](const std::string& path) {
            if (path.rfind(c.Failing + "/", 0) == 0)
                throw rtl::EOSError("A file is in use", 16);
        });
        RunSteps();
        EXPECT_TRUE(UninstallFailed);
        EXPECT_FALSE(UninstallSuccess);
        EXPECT_TRUE(RecordExists("HKEY_CURRENT_USER"));
        EXPECT_TRUE(fs::exists(c.Failing));
    }
    // Once the files can go, a second attempt finishes the removal.
    InstallerShared::SetDeletionGuard(nullptr);
    // The guard is gone and all the steps run again from the first, so they must cope with
    // whatever the failed attempts have already removed.
    UninstallFailed = UninstallSuccess = false;
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(RecordExists("HKEY_CURRENT_USER"));
    EXPECT_FALSE(fs::exists(AppInfo.InstallPath));
    EXPECT_FALSE(fs::exists(AppInfo.AppDataPath));
}

TEST_F(RemovalTest, ARecordThatCannotBeDeletedIsAFailure) {
    // Install leaves Admin off, so the steps meet a record in HKEY_LOCAL_MACHINE that they may not
    // delete. A record left behind has to count as a failure, even when nothing else went wrong.
    Install(false, false);
    RunSteps(); // all users, but no administrator
    EXPECT_TRUE(UninstallFailed);
    EXPECT_FALSE(UninstallSuccess);
    EXPECT_TRUE(RecordExists("HKEY_LOCAL_MACHINE"));
}

TEST_F(RemovalTest, OtherStepNumbersDoNothingAndMissingThingsAreNoFailure) {
    Install(true, true);
    const std::set<std::string> installed = Snapshot();
    // The values on either side of the valid steps 1 to 3, and a negative one. They must leave the
    // result flags alone as well as the files.
    for (const int step : {0, 4, -1})
        DoUninstallStep(step);
    EXPECT_EQ(Snapshot(), installed);
    EXPECT_FALSE(UninstallFailed || UninstallSuccess);

    // A removal with everything already gone (a second run) succeeds; an empty record path names
    // no key, and the hive's root is never deleted.
    RunSteps();
    // Cleared so that the second run has to report its own success and cannot pass on that of the
    // first.
    UninstallSuccess = false;
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(UninstallFailed);
    AppInfo.RegistryRecord.clear();
    // The hive in AppInfo is still set here, so an empty path joined to it would name the hive
    // itself. The other program's key shows that nothing in it was deleted.
    DeleteRegistryRecord();
    EXPECT_TRUE(Tarn::TQuickReg::KeyExists("HKCU\\" + OtherRecordKey));
}

// Records a user's program could write: protected folders, the user's own folders, another user's
// home, relative and ".." paths, links, another installation. None deletes anything (nothing even
// reaches a deletion), and the record stays.
class HostileRecordTest : public RemovalTest {
protected:
    // Adds the targets that a false record could point at: a data folder reached by links, private
    // folders of the user, another user's home and a second installation.
    void SetUp() override {
        RemovalTest::SetUp();
        Install(true, true);
        // Remembered here because the tests overwrite AppInfo.InstallPath with the path under
        // test.
        Installation = AppInfo.InstallPath;
        UserData = Dir / "userdata";
        WriteFile(UserData + "/precious.txt", "mine");
        // A link the package made inside the installation, to a folder with data.
        fs::create_symlink(UserData, Installation + "/Assets/DataLink");
        // Being listed makes the link one of the installation's own entries. A proper removal has
        // to delete the link and must not follow it into the data folder.
        InstallerShared::TManifest manifest;
        ASSERT_TRUE(InstallerShared::ReadManifest(Installation, manifest));
        manifest.Entries.push_back("Assets/DataLink");
        InstallerShared::WriteManifest(Installation, manifest);
        // Two links from outside: the first leads to data and must be refused, the second leads to
        // the installation and is a valid way to name it.
        fs::create_symlink(UserData, Dir / "datalink");
        fs::create_symlink(Installation, Dir / "install-link");
        fs::create_directories(Home + "/Music");
        WriteFile(Home + "/Videos/holiday.mkv", "film");
        WriteFile(Home + "/.ssh/id_ed25519", "key");
        WriteFile(System + "/etc/passwd", "other:x:1001:1001::/home/other:/bin/sh\n");
        WriteFile(System + "/home/other/notes.txt", "theirs");
        WriteFile(System + "/srv/site/index.html", "site");
        // A valid manifest, but of another application, so the name in it is what must prevent the
        // removal.
        InstallerShared::WriteManifest(System + "/opt/Other", {"Other", {"Other.exe"}});
    }

    // Every file and folder of the sandbox and this test's folder, registry hives aside.
    static std::set<std::string> Everything(const std::vector<std::string>& roots) {
        // A set, so roots that overlap do no harm. The iterator does not follow links to folders:
        // a link counts as one entry, and what it points to is listed only where a root reaches it
        // directly.
        std::set<std::string> entries;
        for (const std::string& root : roots) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
                 it.increment(error))
                if (it->path().string().find("/winreg") == std::string::npos)
                    entries.insert(it->path().string());
        }
        return entries;
    }

    std::string Installation, UserData;
};

TEST_F(HostileRecordTest, DeleteNothingAndKeepTheRecord) {
    // Some of these are detours: the path ending in Desktop/.. is the home folder, and the one
    // ending in ../../Programs climbs two levels from the installation and comes back to its
    // parent. The data link is tried with and without a trailing slash, since the slash makes the
    // system follow the link. Assets lies inside a real installation but has no manifest of its
    // own.
    const std::string cases[] = {"/",
                                 "/etc",
                                 "/usr/local",
                                 "/srv",
                                 "/media",
                                 "/mnt",
                                 Home,
                                 Home + "/",
                                 Home + "/.ssh",
                                 Home + "/Music",
                                 Home + "/Videos",
                                 Home + "/Desktop/..",
                                 ConfigHome(),
                                 Data,
                                 std::getenv("XDG_CACHE_HOME"),
                                 std::getenv("XDG_RUNTIME_DIR"),
                                 Home + "/.local/state",
                                 System,
                                 System + "/etc",
                                 System + "/srv",
                                 System + "/home/other",
                                 "Programs/Quellora",
                                 "./Quellora",
                                 Installation + "/../../Programs",
                                 Dir / "datalink",
                                 Dir / "datalink/",
                                 Installation + "/Assets/DataLink",
                                 Installation + "/Assets",
                                 System + "/opt/Other"};
    std::vector<std::string> attempted;
    // Comparing the files would not be enough here, because the guard stops each deletion before
    // it happens. The list of attempts shows whether one was tried.
    InstallerShared::SetDeletionGuard([&](const std::string& path) {
        attempted.push_back(path);
        throw rtl::Exception("no deletion expected");
    });
    const std::vector<std::string> roots = {testing_support::SandboxRoot(), Dir.Path()};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const std::set<std::string> before = Everything(roots);
        UninstallFailed = UninstallSuccess = false;
        attempted.clear();
        AppInfo.InstallPath = path;
        DoUninstallStep(2);
        DoUninstallStep(3);
        EXPECT_TRUE(UninstallFailed);
        EXPECT_FALSE(UninstallSuccess);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(attempted.empty()) << attempted.front();
        EXPECT_TRUE(RecordExists("HKEY_CURRENT_USER"));
        EXPECT_EQ(Everything(roots), before);
    }
    // The installation itself, also named through a link, goes; the data behind its link stays.
    InstallerShared::SetDeletionGuard(nullptr);
    UninstallFailed = UninstallSuccess = false;
    // Goes by the link, with a trailing slash, so the path has to be resolved to the real folder
    // before it is judged and before its entries are deleted.
    AppInfo.InstallPath = Dir / "install-link/";
    AppInfo.RemoveProgramData = false;
    RunSteps();
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(fs::exists(Installation + "/Quellora.exe"));
    // symlink_status looks at the link itself. Plain exists would follow it and could not tell a
    // deleted link from one whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Installation + "/Assets/DataLink")));
    EXPECT_EQ(rtl::ReadFileBytes(UserData + "/precious.txt"), "mine");
    EXPECT_TRUE(fs::exists(System + "/opt/Other/Other.exe"));
}

// Random records built from the sandbox's folders, links, "." and "..": whatever they name, the only
// deletions attempted are of the installation's own entries, and only when the record leads to it.
TEST_F(HostileRecordTest, RandomRecordsDeleteNothingOutsideTheInstallationTheyName) {
    // Starting points on both sides of the line: the installation and a link to it, its parents
    // and subfolders, and places that have nothing to do with it.
    const std::string bases[] = {Home,
                                 Home + "/Music",
                                 Home + "/.ssh",
                                 Data,
                                 Data + "/Programs",
                                 Installation,
                                 Installation + "/Assets",
                                 Installation + "/Assets/DataLink",
                                 Dir / "datalink",
                                 Dir / "install-link",
                                 UserData,
                                 System,
                                 System + "/opt",
                                 System + "/opt/Other",
                                 System + "/home/other",
                                 "/",
                                 "/etc"};
    // An empty part doubles a slash and a dot changes nothing, so the same folder gets many
    // spellings. After a link, .. leads to the parent of the target: Assets/DataLink/.. is this
    // test's folder and not Assets.
    const std::string parts[] = {"..",           ".",        "",         "Assets",
                                 "Quellora",     "Programs", "DataLink", "Music",
                                 "install-link", "datalink", "Other"};
    std::vector<std::string> attempted;
    // Throws every time, so the installation stays whole and serves all 1000 rounds.
    InstallerShared::SetDeletionGuard([&](const std::string& path) {
        attempted.push_back(path);
        throw rtl::Exception("watched only");
    });
    const std::vector<std::string> roots = {testing_support::SandboxRoot(), Dir.Path()};
    const std::set<std::string> before = Everything(roots);
    // Resolved as CanonicalFolder resolves the records below, so that links in the sandbox's own
    // path cannot make equal folders look different.
    const std::string installation = fs::canonical(Installation).string();
    AppInfo.RemoveProgramData = false;
    // With a fixed seed each run tries the same paths, so a failure can be repeated.
    std::mt19937 random(20261212);
    int reachedTheInstallation = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string path = bases[random() % std::size(bases)];
        // Adds none to three parts.
        for (int n = static_cast<int>(random() % 4); n > 0; --n)
            path += "/" + parts[random() % std::size(parts)];
        if (random() % 8 == 0)
            path += "/";
        // About one path in ten loses its leading slashes and becomes relative: //etc turns into
        // etc. A path of nothing but slashes has no other character to start from and stays as it
        // is.
        if (random() % 10 == 0)
            path = path.substr(
                path.find_first_not_of('/') == std::string::npos ? 0 : path.find_first_not_of('/'));
        SCOPED_TRACE(path);
        attempted.clear();
        UninstallFailed = false;
        AppInfo.InstallPath = path;
        DoUninstallStep(2);
        if (path.empty() || path.front() != '/') {
            EXPECT_TRUE(UninstallFailed);
        }
        // Works out where the record really leads, which decides what to expect: no attempt at all
        // for any other folder, and attempts inside the installation for this one.
        const std::string named = InstallerShared::CanonicalFolder(path);
        if (named != installation) {
            EXPECT_TRUE(attempted.empty()) << attempted.front();
            continue;
        }
        ++reachedTheInstallation;
        // The guard stops the deletions, not the attempts, so a record that does lead here must
        // produce at least one.
        EXPECT_FALSE(attempted.empty());
        // The entries must lie below the resolved folder, even when the record came through
        // install-link.
        for (const std::string& entry : attempted)
            EXPECT_EQ(entry.rfind(installation + "/", 0), 0u) << entry;
    }
    // Without this the test could pass with no path ever reaching the installation, and the checks
    // on the attempted entries would not have run.
    EXPECT_GT(reachedTheInstallation, 0);
    EXPECT_EQ(Everything(roots), before);
}

TEST(RemovalConstants, DescribeThePackage) {
    // This test has no fixture to prepare AppInfo, which other tests may have changed. It starts
    // from a fresh one and leaves a fresh one behind.
    AppInfo = TAppInfo();
    LoadAppInfoConstants();
    EXPECT_EQ(AppInfo.AppName, "Quellora");
    EXPECT_EQ(AppInfo.ExeOfPath, "Quellora.exe");
    EXPECT_EQ(AppInfo.AppDataPath, std::string(std::getenv("XDG_CONFIG_HOME")) + "/Brightvane/Quellora");
    EXPECT_EQ(AppInfo.AppCachePath, std::string(std::getenv("XDG_CACHE_HOME")) + "/Brightvane/Quellora");
    EXPECT_TRUE(AppInfo.CanBeRun);
    // No identifier is set by default; the registration test supplies its own.
    EXPECT_FALSE(AppInfo.HasAppModelID());
    EXPECT_TRUE(AppInfo.AppModelUninstallUnregister);
    EXPECT_TRUE(AppInfo.RemoveProgramData);
    AppInfo = TAppInfo();
}

} // namespace
