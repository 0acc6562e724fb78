// Whole installations through the five steps, in a fresh home and system root per test.

#include "installer/InstallSteps.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ZipFile.h"
#include "tests/installer/setup/InstallFixture.h"
#include "tests/support/ZipBuilder.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sys/stat.h>

using namespace VarnelSetup;
namespace fs = std::filesystem;

namespace {

// Runs the installation steps in a temporary home and system root, then compares the files, modes,
// registry record, manifest and links with what the package and the chosen scope call for. A test
// picks the scope, which also fetches the install path, and runs steps 1 to 5, sometimes in two
// parts so that it can damage something in between. The steps share InstallOptions, TempDir and
// the flags InstallFailed and InstallSuccess, which a test sets back before it installs again.
// RunSteps swallows exceptions and returns their count, so 0 does not mean success; the flags tell
// that.
unsigned ModeOf(const std::string& path) {
    struct stat st;
    // lstat looks at a link itself and not at its target. The mask drops the file type and keeps
    // the permission bits, and a missing file gives 0, which matches none of the expected modes.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every file and folder below a folder, relative, folders with a trailing "/".
std::set<std::string> TreeOf(const std::string& folder) {
    std::set<std::string> tree;
    // With the error code a folder that does not exist gives an empty set instead of an exception.
    // The iterator does not descend into linked folders, so a link shows up as one entry.
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        tree.insert(entry.path().lexically_relative(folder).string() + (entry.is_directory() ? "/" : ""));
    return tree;
}

// What the embedded package holds, as installed paths.
std::set<std::string> PackagedTree() {
    rtl::TResourceStream program("program");
    rtl::TZipFile zip;
    zip.Open(program);
    std::set<std::string> tree;
    // The name is taken by value, so the replacement changes a copy. Archive names may use
    // backslashes: "Assets\Bell.mp3" becomes "Assets/Bell.mp3", the form TreeOf gives, and the two
    // sets can be compared.
    for (std::string name : zip.FileNames()) {
        std::replace(name.begin(), name.end(), '\\', '/');
        tree.insert(name);
    }
    return tree;
}

// What desktop-file-validate says about the file (errors, warnings and hints); "exit N" is added
// when it fails. Empty for a file without a remark.
std::string DesktopFileRemarks(const std::string& file) {
    std::string said;
    FILE* pipe = popen(("desktop-file-validate '" + file + "' 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot run desktop-file-validate";
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    // pclose returns the wait status and not the bare exit code, so a validator that ends with
    // code 1 is reported as "exit 256".
    const int status = pclose(pipe);
    if (status != 0)
        said += "exit " + std::to_string(status);
    return said;
}

class InstallTest : public InstallFixture {
protected:
    // Nothing of an installation is left: no install folder (nor the folder made for it), no links,
    // no record, no exported archive.
    void ExpectNothingInstalled(const std::string& folder) {
        EXPECT_FALSE(fs::exists(folder)) << folder;
        EXPECT_FALSE(fs::exists(DataHome() + "/Brightvane"));
        // The fixture makes the system root without an opt folder, so one found here was made by
        // the installation. A test that creates opt itself cannot use this check.
        EXPECT_FALSE(fs::exists(System + "/opt"));
        for (const std::string& link :
             {UserPrograms() + "/Quellora.desktop", Home + "/Desktop/Quellora.desktop",
              CommonPrograms() + "/Quellora.desktop"})
            EXPECT_FALSE(fs::exists(link)) << link;
        EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
        EXPECT_FALSE(RecordExists(winapi::HKEY_LOCAL_MACHINE));
        // While TempDir is empty the joined name would be a plain "program.zip" in the working
        // folder, which says nothing about the installation.
        if (!TempDir.empty()) {
            EXPECT_FALSE(fs::is_regular_file(TempDir + "program.zip"));
        }
        EXPECT_TRUE(InstallFailed);
        EXPECT_FALSE(InstallSuccess);
    }
};

TEST_F(InstallTest, PerUserInstallWritesTheTreeTheRecordAndTheLinks) {
    PickUser();
    EXPECT_EQ(RunSteps(), 0);
    EXPECT_FALSE(InstallFailed);
    EXPECT_TRUE(InstallSuccess);
    const std::string folder = DataHome() + "/Brightvane/Quellora";
    ASSERT_EQ(InstallOptions.InstallPath, folder);

    // The expectation is built from the embedded package itself, so a file added to the package
    // needs no change here; only what the installer adds on its own is named.
    std::set<std::string> expected = PackagedTree();
    expected.insert("Uninstall.exe");
    expected.insert("applogo.png"); // the package's logo, the links' icon
    // The manifest lists every file and folder the installation made, and nothing else.
    InstallerShared::TManifest manifest;
    ASSERT_TRUE(InstallerShared::ReadManifest(folder, manifest));
    EXPECT_EQ(manifest.AppName, "Quellora");
    EXPECT_EQ(std::set<std::string>(manifest.Entries.begin(), manifest.Entries.end()), expected);
    // The manifest does not list itself, so its name joins the set only after the comparison with
    // the entries and before the one with the folder on disk.
    expected.insert(InstallerShared::ManifestFileName);
    EXPECT_EQ(TreeOf(folder), expected);
    EXPECT_EQ(ModeOf(folder + "/Quellora.exe"), 0755u);
    EXPECT_EQ(ModeOf(folder + "/Uninstall.exe"), 0755u);
    EXPECT_EQ(ModeOf(folder + "/Assets"), 0755u);
    EXPECT_EQ(ModeOf(folder + "/Assets/Bell.mp3"), 0644u);
    EXPECT_EQ(rtl::ReadFileBytes(folder + "/LocalizationExtended/en/eula.rtf"), "{\\rtf1 Licence.\\par}\n");
    EXPECT_EQ(rtl::ReadFileBytes(folder + "/Uninstall.exe"),
              std::string(rtl::TResourceStream("uninstall").Bytes()));
    EXPECT_FALSE(fs::exists(TempDir + "program.zip"));

    // The sizes are added up in bytes and divided once at the end: files of 700 and 800 bytes
    // count as 1 kibibyte, while dividing each one first would give 0.
    int64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += static_cast<int64_t>(entry.file_size());
    winapi::TRegistry registry(winapi::KEY_READ);
    ASSERT_TRUE(registry.OpenKeyReadOnly(RecordKey()));
    // Two vectors are compared, so this fixes the order of the names as well as the names
    // themselves.
    EXPECT_EQ(
        registry.GetValueNames(),
        (std::vector<std::string>{"DisplayIcon", "DisplayName", "DisplayVersion", "EstimatedSize",
                                  "InstallLocation", "NoModify", "NoRepair", "Publisher", "UninstallString",
                                  "URLInfoAbout", "HelpLink", "URLUpdateInfo", "PackageFiles"}));
    // What the package put into the folder, for a removal that finds no manifest.
    const std::vector<std::string> files = registry.ReadMultiString("PackageFiles");
    for (const char* file : {"Quellora.exe", "Uninstall.exe", "Assets/"})
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
    // The record counts the folder as it was when the record was written; the manifest that ends
    // step 4 grows by a few lines after it, so the sizes may differ by one kibibyte.
    EXPECT_NEAR(registry.ReadInteger("EstimatedSize"), bytes / 1024, 1);
    EXPECT_EQ(registry.ReadString("InstallLocation"), folder);
    EXPECT_EQ(registry.ReadString("UninstallString"), folder + "/Uninstall.exe");
    EXPECT_FALSE(RecordExists(winapi::HKEY_LOCAL_MACHINE));

    // The validator is optional. Where the shell does not find it, the links are still checked by
    // the text searches below.
    const bool validator = system("command -v desktop-file-validate >/dev/null 2>&1") == 0;
    for (const std::string& link :
         {UserPrograms() + "/Quellora.desktop", Home + "/Desktop/Quellora.desktop"}) {
        ASSERT_TRUE(rtl::FileExists(link)) << link;
        const std::string text = rtl::ReadFileBytes(link);
        EXPECT_NE(text.find("Exec=" + folder + "/Quellora.exe"), std::string::npos) << text;
        EXPECT_NE(text.find("Path=" + folder), std::string::npos) << text;
        // The line break belongs to the search, so nothing may follow the icon's path. The
        // searches for Exec and Path leave the end of the line open.
        EXPECT_NE(text.find("Icon=" + folder + "/applogo.png\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Categories=Utility;Clock;\n"), std::string::npos) << text;
        if (validator) {
            EXPECT_EQ(DesktopFileRemarks(link), "") << text;
        }
    }
}

TEST_F(InstallTest, AllUsersInstallWritesUnderTheSystemRootAndTheMachineHive) {
    // This only changes the answer of the fixture's administrator check. The test needs no real
    // rights, because the system root is a temporary folder.
    Admin = true;
    PickAllUsers();
    EXPECT_EQ(RunSteps(), 0);
    EXPECT_TRUE(InstallSuccess);
    const std::string folder = System + "/opt/Quellora";
    EXPECT_EQ(ModeOf(folder + "/Quellora.exe"), 0755u);
    EXPECT_TRUE(rtl::FileExists(folder + "/Uninstall.exe"));
    EXPECT_TRUE(RecordExists(winapi::HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
    EXPECT_EQ(Tarn::TQuickReg::GetStringValue("HKLM\\" + RecordKey(), "InstallLocation"), folder);
    EXPECT_TRUE(rtl::FileExists(CommonPrograms() + "/Quellora.desktop"));
    // There is no desktop folder shared by all users, and the user's own is not touched.
    EXPECT_TRUE(fs::is_empty(Home + "/Desktop"));
    // The fixture makes .local/share but not the applications folder in it, so even an empty one
    // would show that the installation touched the user's side.
    EXPECT_FALSE(fs::exists(UserPrograms()));
}

TEST_F(InstallTest, WithoutShortcutChoicesNoLinkIsMade) {
    PickUser();
    // Both choices are on after the package is loaded, as the first test gets its links without
    // setting them, so they have to be turned off here.
    InstallOptions.CreateDesktop = InstallOptions.CreateStartMenu = false;
    EXPECT_EQ(RunSteps(), 0);
    EXPECT_TRUE(InstallSuccess);
    EXPECT_FALSE(fs::exists(UserPrograms() + "/Quellora.desktop"));
    EXPECT_TRUE(fs::is_empty(Home + "/Desktop"));
}

TEST_F(InstallTest, AnApplicationIdentifierIsRegisteredAndTakenBackOnFailure) {
    const std::string key = "HKCU\\Software\\Classes\\AppUserModelId\\Varnel.Quellora";
    // This object stands apart from the installer and is only asked about the state; it finds the
    // registration through the same identifier.
    Tarn::TAppRegistration registration;
    registration.SetAppUserModelID("Varnel.Quellora");
    registration.SetAppName("Quellora");

    PickUser();
    EXPECT_EQ(RunSteps(), 0); // the package has no identifier: nothing registered
    EXPECT_FALSE(Tarn::TQuickReg::KeyExists("HKCU\\Software\\Classes\\AppUserModelId"));

    // The first round succeeds and leaves its installation and registration in place. The second
    // runs over them as an update, and its failure must take the registration away as well.
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        InstallFailed = InstallSuccess = false;
        AppInfo.AppModelID = "Varnel.Quellora";
        InstallOptions.CreateStartMenu = false; // the registration brings its own link
        // The registration is there by the end of step 4, so it can be checked before step 5
        // decides whether it stays.
        RunSteps(1, 4);
        EXPECT_TRUE(registration.Registered(false));
        EXPECT_EQ(Tarn::TQuickReg::GetStringValue(key, "DisplayName"), "Quellora");
        EXPECT_EQ(Tarn::TQuickReg::GetIntValue(key, "ShowInSettings"), 1);
        // Step 5 fails when the program is missing, so removing it now breaks the installation
        // after everything else has been written.
        if (fail)
            fs::remove(InstallOptions.InstallPath + "/Quellora.exe");
        RunSteps(5, 5);
        EXPECT_EQ(InstallSuccess, !fail);
        EXPECT_EQ(registration.RegisteredAny(), !fail);
        EXPECT_EQ(Tarn::TQuickReg::KeyExists(key), !fail);
    }
}

TEST_F(InstallTest, WithoutUninstallerNoUninstallExe) {
    PickUser();
    // The record gets an uninstall command even so: it names Quellora.exe in place of
    // Uninstall.exe.
    InstallOptions.EnableUninstaller = false;
    EXPECT_EQ(RunSteps(), 0);
    EXPECT_FALSE(fs::exists(InstallOptions.InstallPath + "/Uninstall.exe"));
    EXPECT_EQ(Tarn::TQuickReg::GetStringValue("HKCU\\" + RecordKey(), "UninstallString"),
              InstallOptions.InstallPath + "/Quellora.exe");
}

TEST_F(InstallTest, AnUpdateReplacesTheOldInstallationAndKeepsTheUsersFiles) {
    PickUser();
    ASSERT_EQ(RunSteps(), 0);
    const std::string folder = InstallOptions.InstallPath;
    // The earlier version had a file this one does not carry; the user added a file and a folder.
    InstallerShared::TManifest manifest;
    ASSERT_TRUE(InstallerShared::ReadManifest(folder, manifest));
    // An update removes what the manifest lists. Without this entry Old.wav would count as a file
    // of the user's and stay, as notes.txt does.
    manifest.Entries.push_back("Assets/Old.wav");
    rtl::WriteFileAtomically(folder + "/Assets/Old.wav", "old");
    InstallerShared::WriteManifest(folder, manifest);
    rtl::WriteFileAtomically(folder + "/notes.txt", "mine");
    // Assets belongs to the package, but the folder inside it does not, so the removal must leave
    // Assets standing around it, even though Mine is empty.
    fs::create_directories(folder + "/Assets/Mine");
    InstallSuccess = false;
    EXPECT_TRUE(InstallFolderAllowed(folder)); // not empty, but the recorded installation
    EXPECT_EQ(RunSteps(), 0);
    EXPECT_TRUE(InstallSuccess);
    EXPECT_FALSE(fs::exists(folder + "/Assets/Old.wav"));
    EXPECT_EQ(rtl::ReadFileBytes(folder + "/notes.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(folder + "/Assets/Mine"));
    EXPECT_TRUE(rtl::FileExists(folder + "/Quellora.exe"));
    ASSERT_TRUE(InstallerShared::ReadManifest(folder, manifest));
    // If the new manifest took in notes.txt, the next update would delete it as a file of the
    // package.
    EXPECT_EQ(std::count(manifest.Entries.begin(), manifest.Entries.end(), "notes.txt"), 0);

    // An earlier installation without a manifest goes only when it is nothing but the package.
    fs::remove(folder + "/" + InstallerShared::ManifestFileName);
    EXPECT_FALSE(InstallFolderAllowed(folder));
    InstallSuccess = false;
    RunSteps();
    EXPECT_TRUE(InstallFailed);
    EXPECT_EQ(rtl::ReadFileBytes(folder + "/notes.txt"), "mine");
    EXPECT_TRUE(rtl::FileExists(folder + "/Quellora.exe"));
    // With the user's file and folder gone, only files of the package are left, and the folder is
    // accepted without a manifest.
    fs::remove(folder + "/notes.txt");
    fs::remove(folder + "/Assets/Mine");
    EXPECT_TRUE(InstallFolderAllowed(folder));
    InstallFailed = InstallSuccess = false;
    EXPECT_EQ(RunSteps(), 0);
    EXPECT_TRUE(InstallSuccess);
    EXPECT_TRUE(InstallerShared::ReadManifest(folder, manifest));
}

TEST_F(InstallTest, DangerousInstallFoldersAreRefusedWithNothingDeleted) {
    const std::string data = DataHome();
    fs::create_directories(Dir / "Documents/Stuff");
    fs::create_directories(System + "/opt/other");
    rtl::WriteFileAtomically(Dir / "Documents/Stuff/keep.txt", "mine");
    rtl::WriteFileAtomically(Dir / "a-file", "mine");
    rtl::WriteFileAtomically(Home + "/keep.txt", "mine");
    // A damaged record claims the home folder as the installation: still refused.
    Tarn::TWinRegistry registry;
    ASSERT_TRUE(registry.CreateKey("HKCU\\" + RecordKey()));
    registry.WriteStringValue("HKCU\\" + RecordKey(), "InstallLocation", Home);
    // The user's folders (empty or not), another account's home, a link to a folder with data, and
    // relative paths (which would be taken from the working folder).
    for (const std::string& folder :
         {Home + "/Music", Home + "/Videos", Home + "/.ssh", System + "/etc", System + "/users/other"})
        fs::create_directories(folder);
    rtl::WriteFileAtomically(Home + "/Videos/film.mkv", "mine");
    rtl::WriteFileAtomically(Home + "/.ssh/id_ed25519", "key");
    // The system root gets its own passwd with an account "other", so its home can be tested
    // without an account on the real machine.
    rtl::WriteFileAtomically(System + "/etc/passwd", "other:x:1001:1001::/users/other:/bin/sh\n");
    rtl::WriteFileAtomically(System + "/users/other/notes.txt", "theirs");
    fs::create_symlink(Dir / "Documents/Stuff", Dir / "stuff-link");
    fs::create_directories(Dir / "cwd");
    const fs::path workingFolder = fs::current_path();
    // Relative paths now lead into the test's folder, where TreeOf would show anything written:
    // "../cwd/Quellora" ends up in cwd again. The working folder belongs to the whole process, so
    // it is saved first and put back after the loop.
    fs::current_path(Dir / "cwd");
    // Several entries spell the same folder differently, with a trailing slash, through ".." or
    // through a link. Home + "/Desktop/../Music" is Home + "/Music", and a comparison of the bare
    // text would miss that.
    for (const std::string& path : {Home,
                                    Home + "/",
                                    Home + "/Desktop/..",
                                    data,
                                    Dir.Path(),
                                    System,
                                    System + "/opt",
                                    Dir / "Documents/Stuff",
                                    Dir / "a-file",
                                    std::string(""),
                                    Dir / "Documents",
                                    Home + "/Music",
                                    Home + "/Music/",
                                    Home + "/Desktop/../Music",
                                    Home + "/Videos",
                                    Home + "/.ssh",
                                    System + "/users/other",
                                    System + "/users",
                                    Dir / "stuff-link",
                                    Dir / "stuff-link/",
                                    std::string("Quellora"),
                                    std::string("apps/Quellora"),
                                    std::string("./Quellora"),
                                    std::string("../cwd/Quellora")}) {
        SCOPED_TRACE(path);
        const std::set<std::string> before = TreeOf(Dir.Path());
        InstallFailed = InstallSuccess = false;
        // The pick is set directly, because PickUser would also fetch the default install path;
        // the path under test is assigned right after it.
        InstallOptions.InstallPick = TInstallPick::User;
        InstallOptions.InstallPath = path;
        EXPECT_FALSE(InstallFolderAllowed(path));
        // The refusal shows in InstallFailed and not as an exception, so no step may raise, and
        // the steps after the refusal must leave the folder alone too.
        EXPECT_EQ(RunSteps(), 0);
        EXPECT_TRUE(InstallFailed);
        EXPECT_FALSE(InstallSuccess);
        std::set<std::string> after = TreeOf(Dir.Path());
        EXPECT_EQ(after, before);
        // The two trees compare names only, so the content of a file is checked separately.
        EXPECT_EQ(rtl::ReadFileBytes(Home + "/keep.txt"), "mine");
    }
    fs::current_path(workingFolder);
    // The real system's folders, only asked (never handed to the steps).
    for (const char* path : {"/", "/usr", "/etc/", "/opt", "/bin", "/home", "/usr/local", "/var/lib"})
        EXPECT_FALSE(InstallFolderAllowed(path)) << path;
    // A missing or empty folder, or the recorded one, is fine.
    fs::create_directories(Dir / "empty");
    // The second path lacks its parent as well, and the third lies in an opt folder that already
    // holds something else; neither is a reason to refuse.
    for (const std::string& path : {Dir / "empty", Dir / "new/sub", System + "/opt/Quellora"})
        EXPECT_TRUE(InstallFolderAllowed(path)) << path;
    // A record naming a folder of the user's is not enough: it must hold this application's manifest.
    registry.WriteStringValue("HKCU\\" + RecordKey(), "InstallLocation", Dir / "Documents/Stuff/");
    EXPECT_FALSE(InstallFolderAllowed(Dir / "Documents/Stuff"));
    InstallerShared::WriteManifest(Dir / "Documents/Stuff", {"Other", {}});
    EXPECT_FALSE(InstallFolderAllowed(Dir / "Documents/Stuff"));
    // An empty list of entries is enough. What turns the answer is the application name, which has
    // to match while the record points to this folder.
    InstallerShared::WriteManifest(Dir / "Documents/Stuff", {"Quellora", {}});
    EXPECT_TRUE(InstallFolderAllowed(Dir / "Documents/Stuff"));
}

TEST_F(InstallTest, ArchivesThatLeadOutsideAreRefusedAndLeaveNothing) {
    using testing_support::LinkEntry;
    using testing_support::TZipEntrySpec;
    // Every archive carries an ordinary Quellora.exe, so a missing program cannot be the cause of
    // the refusal. The second entry of the second archive would land two levels above the install
    // folder: one ".." undoes Assets and the other two climb out. The last two archives go out
    // through a link they bring along.
    const std::vector<std::vector<TZipEntrySpec>> archives = {
        {{"Quellora.exe", "x", 0100755}, {"..\\evil.txt", "x"}},
        {{"Quellora.exe", "x", 0100755}, {"Assets\\..\\..\\..\\evil.txt", "x"}},
        {{"Quellora.exe", "x", 0100755}, {Dir / "evil.txt", "x"}},
        {{"Quellora.exe", "x", 0100755}, {"C:\\evil.txt", "x"}},
        {{"Quellora.exe", "x", 0100755}, LinkEntry("escape", "../../.."), {"escape\\evil.txt", "x"}},
        {{"Quellora.exe", "x", 0100755}, LinkEntry("escape", Dir.Path()), {"escape\\evil.txt", "x"}},
    };
    for (size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(i);
        InstallFailed = InstallSuccess = false;
        PickUser();
        // Step 2 exports the real archive, so the replacement can only be written after it and
        // before step 3 reads the file.
        RunSteps(1, 2);
        ASSERT_FALSE(InstallFailed);
        testing_support::WriteZip(TempDir + "program.zip", archives[i]);
        EXPECT_EQ(RunSteps(3, 5), 0);
        ExpectNothingInstalled(InstallOptions.InstallPath);
        EXPECT_EQ(TreeOf(Dir.Path()).count("evil.txt"), 0u);
        EXPECT_FALSE(fs::exists(Dir / "evil.txt"));
        EXPECT_FALSE(fs::exists(Home + "/evil.txt"));
    }
}

TEST_F(InstallTest, AFailureInAnyStepLeavesNoHalfInstallation) {
    struct Case {
        const char* Name;
        int Step; // the step the failure is injected before
        std::function<void()> Inject;
    };
    const std::string blocker = DataHome() + "/Brightvane";
    // The steps before the given number run undisturbed, then the damage is done, then the rest
    // follow. For step 1 nothing runs beforehand, as RunSteps(1, 0) has an empty range.
    const Case cases[] = {
        {"install folder cannot be made", 1, [&] { rtl::WriteFileAtomically(blocker, "in the way"); }},
        {"archive cannot be exported", 2,
         [&] {
             // The damage needs the name of the temporary folder before step 2 runs. A folder with
             // content then sits where the archive should be written, so no file can take its
             // place.
             SetupTempDir();
             fs::create_directories(TempDir + "program.zip/x");
         }},
        {"archive is damaged", 3, [&] { rtl::WriteFileAtomically(TempDir + "program.zip", "not a zip"); }},
        {"archive is gone", 3, [&] { fs::remove(TempDir + "program.zip"); }},
        {"desktop link cannot be made", 4,
         [&] {
             fs::remove_all(Home + "/Desktop");
             rtl::WriteFileAtomically(Home + "/Desktop", "in the way");
         }},
        {"record cannot be written", 4,
         [&] {
             const std::string hive = winapi::HiveFileName(winapi::HKEY_CURRENT_USER);
             fs::remove(hive);
             fs::create_directories(hive + "/x");
             // The registry keeps its content in memory, so the cache is dropped to make the next
             // access meet the folder that replaced the hive file.
             winapi::RegistryStore::FlushCache();
         }},
        {"program is missing at the end", 5,
         [&] { fs::remove(InstallOptions.InstallPath + "/Quellora.exe"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        InstallFailed = InstallSuccess = false;
        // Each case starts without a temporary folder, so an archive left by the case before
        // cannot be picked up.
        TempDir.clear();
        PickUser();
        RunSteps(1, c.Step - 1);
        ASSERT_FALSE(InstallFailed);
        c.Inject();
        RunSteps(c.Step, 5);
        // Take away what the test put in the way, then nothing of the installation may be left.
        const std::string hive = winapi::HiveFileName(winapi::HKEY_CURRENT_USER);
        // The folder in place of the hive has to go before the cache is flushed, and both must be
        // done before ExpectNothingInstalled reads the registry.
        if (fs::is_directory(hive))
            fs::remove_all(hive);
        winapi::RegistryStore::FlushCache();
        if (fs::is_regular_file(blocker))
            fs::remove(blocker);
        if (fs::is_directory(TempDir + "program.zip"))
            fs::remove_all(TempDir + "program.zip");
        // The next cases need a real Desktop folder again, so it is made anew and not just cleared
        // of the file.
        if (fs::is_regular_file(Home + "/Desktop")) {
            fs::remove(Home + "/Desktop");
            fs::create_directories(Home + "/Desktop");
        }
        ExpectNothingInstalled(InstallOptions.InstallPath);
        EXPECT_FALSE(fs::exists(DataHome() + "/Brightvane")) << "the parent made for the folder";
    }
}

TEST_F(InstallTest, AllUsersWithoutAdministratorFailsAndTakesItsFilesBack) {
    // Admin keeps its default of false, so the choice of all users meets a run without
    // administrator rights.
    PickAllUsers();
    RunSteps();
    ExpectNothingInstalled(System + "/opt/Quellora");
    EXPECT_TRUE(fs::exists(CommonPrograms())); // the folder of the links stays, empty
}

TEST_F(InstallTest, AnUpdateThatCannotRemoveTheOldFilesKeepsTheirManifest) {
    PickUser();
    ASSERT_EQ(RunSteps(), 0);
    const std::string folder = InstallOptions.InstallPath;
    rtl::WriteFileAtomically(folder + "/notes.txt", "mine");
    // The guard is called with the path about to be deleted, and its exception stands for a file
    // in use. "Quellora.exe" has 12 characters; the length is tested first because a shorter path
    // would make the start position wrap around.
    InstallerShared::SetDeletionGuard([](const std::string& path) {
        if (path.size() >= 12 && path.compare(path.size() - 12, 12, "Quellora.exe") == 0)
            throw rtl::EOSError("in use", 16);
    });
    InstallSuccess = false;
    RunSteps();
    // The guard is shared by the whole process and is removed before the checks, or it would also
    // hit deletions in later tests.
    InstallerShared::SetDeletionGuard(nullptr);
    EXPECT_TRUE(InstallFailed);
    InstallerShared::TManifest manifest;
    ASSERT_TRUE(InstallerShared::ReadManifest(folder, manifest)); // still lists what is left
    EXPECT_EQ(std::count(manifest.Entries.begin(), manifest.Entries.end(), "Quellora.exe"), 1);
    EXPECT_TRUE(rtl::FileExists(folder + "/Quellora.exe"));
    EXPECT_EQ(rtl::ReadFileBytes(folder + "/notes.txt"), "mine");
    EXPECT_TRUE(RecordExists(winapi::HKEY_CURRENT_USER));
}

TEST_F(InstallTest, AFailedUpdateKeepsTheFolderAndItsRecordButNoHalfFiles) {
    PickUser();
    ASSERT_EQ(RunSteps(), 0);
    const std::string folder = InstallOptions.InstallPath;
    InstallSuccess = false;
    RunSteps(1, 2);
    // The update has passed its first two steps when the archive is spoilt, so the failure comes
    // at unpacking.
    rtl::WriteFileAtomically(TempDir + "program.zip", "not a zip");
    RunSteps(3, 5);
    EXPECT_TRUE(InstallFailed);
    EXPECT_TRUE(fs::is_directory(folder));
    // The old files and their manifest are gone and no new ones came. The folder itself stays,
    // unlike after a failed first installation, where it is removed along with the parent made for
    // it.
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(RecordExists(winapi::HKEY_CURRENT_USER)); // so that Uninstall still finds it
}

} // namespace
