// The installation's manifest and the removal by it: exactly the listed entries go, links are
// removed as links, what the user added stays, and a folder without a manifest is never emptied.

#include "installer/shared/InstallManifest.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace InstallerShared;
namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Every entry below a folder, links not followed; links marked with "@".
std::set<std::string> Snapshot(const std::string& folder) {
    std::set<std::string> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.insert(it->path().string() + (it->is_symlink() ? "@" : ""));
    return entries;
}

class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        Install = Dir / "install";
        Data = Dir / "data";
        WriteFile(Data + "/precious.txt", "user data");
        WriteFile(Install + "/Program.exe", "program");
        WriteFile(Install + "/Assets/Bell.mp3", "sound");
        fs::create_directories(Install + "/Empty");
        fs::create_symlink(Data, Install + "/Assets/DataLink"); // made by the package
        WriteManifest(Install, {"Quellora",
                                {"Program.exe", "Assets/", "Assets/Bell.mp3", "Assets/DataLink", "Empty/"}});
    }
    void TearDown() override { SetDeletionGuard(nullptr); }

    testing_support::TempDir Dir;
    std::string Install, Data;
};

TEST_F(ManifestTest, RoundTripsEveryNameAndWritesAtomically) {
    const TManifest written{"Quellora", {"a b/", "a b/new\nline", "back\\slash", "\xc3\xa9t\xc3\xa9"}};
    WriteManifest(Install, written);
    TManifest read;
    ASSERT_TRUE(ReadManifest(Install, read));
    EXPECT_EQ(read.AppName, "Quellora");
    EXPECT_EQ(read.Entries, written.Entries);
    for (const auto& entry : fs::directory_iterator(Install)) // no temporary file left
        EXPECT_EQ(entry.path().filename().string().find(".Installation"), std::string::npos);
}

TEST_F(ManifestTest, DamagedOrEscapingManifestsAreNotRead) {
    const std::string file = Install + "/" + ManifestFileName;
    const std::string header = "VarnelSetup manifest 1\napp=Quellora\n";
    for (const std::string& text :
         {std::string(), std::string("garbage\n"), header.substr(0, header.size() - 1),
          header + "../outside\n", header + "/etc/passwd\n", header + "a/../../b\n", header + "./a\n",
          header + "a//b\n", header + "\n", header + "bad\\escape\n", header + "cut short",
          header + std::string("nul\0x\n", 6), header + ManifestFileName + "\n"}) {
        SCOPED_TRACE(text);
        fs::remove(file);
        WriteFile(file, text);
        TManifest manifest;
        EXPECT_FALSE(ReadManifest(Install, manifest));
    }
    // A link in the manifest's place is not followed.
    fs::remove(file);
    WriteFile(Data + "/fake.manifest", header + "Program.exe\n");
    fs::create_symlink(Data + "/fake.manifest", file);
    TManifest manifest;
    EXPECT_FALSE(ReadManifest(Install, manifest));
    EXPECT_THROW(RemoveInstallation(Install, "Quellora"), rtl::Exception);
    EXPECT_TRUE(fs::exists(Install + "/Program.exe"));
}

TEST_F(ManifestTest, RemovesTheListedEntriesAndKeepsWhatTheUserAdded) {
    WriteFile(Install + "/Assets/mine.txt", "mine");
    const std::set<std::string> data = Snapshot(Data);
    RemoveInstallation(Install, "Quellora");
    // The link went as a link; the folder it led to is untouched.
    EXPECT_EQ(Snapshot(Data), data);
    EXPECT_EQ(Snapshot(Install), (std::set<std::string>{Install + "/Assets", Install + "/Assets/mine.txt"}));
    // Once the user's file is gone, a second removal (no manifest, nothing left) takes the folder.
    fs::remove(Install + "/Assets/mine.txt");
    fs::remove(Install + "/Assets");
    RemoveInstallation(Install, "Quellora");
    EXPECT_FALSE(fs::exists(Install));
    RemoveInstallation(Install, "Quellora"); // missing: nothing to do
}

TEST_F(ManifestTest, EntriesBelowALinkAreNeverFollowed) {
    // The user swapped a listed folder for a link to their data: nothing behind it is deleted.
    fs::remove_all(Install + "/Assets");
    WriteFile(Data + "/Bell.mp3", "the user's own sound");
    fs::create_symlink(Data, Install + "/Assets");
    const std::set<std::string> data = Snapshot(Data);
    RemoveInstallation(Install, "Quellora");
    EXPECT_EQ(Snapshot(Data), data);
    EXPECT_FALSE(fs::exists(Install + "/Program.exe"));
    EXPECT_FALSE(fs::is_symlink(Install + "/Assets")); // listed as a folder: a link there goes as a link
}

TEST_F(ManifestTest, FoldersWithoutAManifestOfThisApplicationAreNeverEmptied) {
    const std::set<std::string> before = Snapshot(Dir.Path());
    EXPECT_THROW(RemoveInstallation(Data, "Quellora"), rtl::Exception); // no manifest
    EXPECT_THROW(RemoveInstallation(Install, "Other"), rtl::Exception); // another application's
    EXPECT_THROW(RemoveInstallation("install", "Quellora"), rtl::Exception);
    EXPECT_THROW(RemoveInstallation(Dir / "install/../install/Assets", "Quellora"), rtl::Exception);
    EXPECT_EQ(Snapshot(Dir.Path()), before);
}

TEST_F(ManifestTest, AnInstallFolderGivenAsALinkKeepsTheLinkAndItsFolder) {
    fs::create_symlink(Install, Dir / "install-link");
    RemoveInstallation(Dir / "install-link/", "Quellora");
    EXPECT_TRUE(fs::is_symlink(Dir / "install-link"));
    EXPECT_TRUE(fs::is_directory(Install));
    EXPECT_TRUE(fs::is_empty(Install));
    EXPECT_TRUE(fs::exists(Data + "/precious.txt"));
}

TEST_F(ManifestTest, AFailedDeletionKeepsTheManifestForTheNextAttempt) {
    SetDeletionGuard([](const std::string& path) {
        if (path.find("Bell.mp3") != std::string::npos)
            throw rtl::EOSError("in use", 16);
    });
    EXPECT_THROW(RemoveInstallation(Install, "Quellora"), rtl::EOSError);
    TManifest manifest;
    EXPECT_TRUE(ReadManifest(Install, manifest));
    EXPECT_FALSE(fs::exists(Install + "/Program.exe"));
    SetDeletionGuard(nullptr);
    RemoveInstallation(Install, "Quellora");
    EXPECT_FALSE(fs::exists(Install));
}

TEST_F(ManifestTest, RemoveTreeDeletesLinksAsLinksAndRefusesProtectedFolders) {
    const std::string tree = Dir / "tree";
    WriteFile(tree + "/settings.ini", "x");
    fs::create_symlink(Data, tree + "/link");
    fs::create_symlink(Data, Dir / "tree-link");
    const std::set<std::string> data = Snapshot(Data);
    RemoveTree(Dir / "tree-link/");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / "tree-link")));
    RemoveTree(tree);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(Snapshot(Data), data);
    for (const std::string& path :
         {std::string("relative"), std::string("/"), std::string(std::getenv("HOME"))})
        EXPECT_THROW(RemoveTree(path), rtl::Exception) << path;
}

} // namespace
