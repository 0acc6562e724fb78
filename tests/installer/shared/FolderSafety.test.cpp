/*
 * Checks the rules that tell folders belonging to the system, a user or everyone apart from
 * folders that a program may have to itself. Two tests feed IsProtectedFolder one list it must
 * accept and one it must reject, so a rule drawn too wide fails as surely as one drawn too narrow.
 * The expected paths come from the environment variables and from temporary directories that hold
 * links, folders and a substitute system root. The last test covers CanonicalFolder and
 * SameFolder, which compare folders by their resolved form. The second test changes the
 * environment of the whole process and has to put it back for the tests that follow.
 */
#include "installer/shared/FolderSafety.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace InstallerShared;

namespace {

// getenv returns null for an unset variable, and a std::string cannot be built from null. An unset
// PLATFORM_SYSTEM_ROOT gives "", so system + "/opt" becomes plain "/opt".
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(FolderSafety, RootsHomesAndSystemFoldersAreProtected) {
    const std::string home = Env("HOME"), system = Env("PLATFORM_SYSTEM_ROOT");
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "real");
    // The link sits in an ordinary temporary folder but leads to the home, so its path has to be
    // resolved before it is judged.
    std::filesystem::create_symlink(home, dir / "home-link");
    // Covers position as well as spelling: /nonexistent-top is refused for being directly under
    // the root, and home + "/../" names the parent of the home. The empty path is refused too.
    for (const std::string& path : {std::string(),
                                    std::string("/"),
                                    std::string("/usr"),
                                    std::string("/etc/"),
                                    std::string("/opt"),
                                    std::string("/usr/local"),
                                    std::string("/usr/share/applications"),
                                    std::string("/var/lib"),
                                    std::string("/nonexistent-top"),
                                    home,
                                    home + "/",
                                    home + "/../",
                                    home + "/.config",
                                    Env("XDG_DATA_HOME"),
                                    home + "/Desktop",
                                    Env("TMPDIR"),
                                    system,
                                    system + "/opt",
                                    system + "/usr/local/share/applications",
                                    testing_support::SandboxRoot(),
                                    dir / "home-link",
                                    dir / "real/../home-link"})
        EXPECT_TRUE(IsProtectedFolder(path)) << path;
    // One level below /opt is a program's own place, with or without the trailing slash. Nothing
    // creates new/sub, so the answer must not depend on the folder being there.
    for (const std::string& path :
         {system + "/opt/Quellora", system + "/opt/Quellora/", Env("XDG_DATA_HOME") + "/Brightvane/Quellora",
          dir / "real", dir / "new/sub"})
        EXPECT_FALSE(IsProtectedFolder(path)) << path;
}

// Every XDG user and base folder, hidden folders in a home, other users' homes (from the system
// root's account list), the top-level folders and their children, and relative paths; never /opt's
// children.
TEST(FolderSafety, UserFoldersOtherHomesAndRelativePathsAreProtected) {
    namespace fs = std::filesystem;
    const std::string home = Env("HOME"), config = Env("XDG_CONFIG_HOME");
    testing_support::TempDir dir;
    const std::string system = dir / "system";
    fs::create_directories(system + "/etc");
    // The sixth field is the account's home, looked up below the system root: /home/ann becomes
    // system + "/home/ann". The second account has a nologin shell and a home outside /home, so
    // neither detail may exempt it.
    std::ofstream(system + "/etc/passwd") << "ann:x:1001:1001:Ann:/home/ann:/bin/sh\n"
                                          << "svc:x:1002:1002::/data/services/svc:/usr/sbin/nologin\n";
    fs::create_directories(config);
    // $HOME is written literally here, so whoever reads the file has to expand it to find
    // Audio/Music.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Audio/Music\"\n";
    // Kept as a string because the pointer from getenv may no longer be valid after setenv.
    const std::string savedSystem = Env("PLATFORM_SYSTEM_ROOT");
    setenv("PLATFORM_SYSTEM_ROOT", system.c_str(), 1);
    // Parents of protected folders count as well: Audio holds the configured Music folder, and
    // data/services holds the home of svc. Folders are refused both below the substitute root and
    // on the real one. The relative opt/Quellora is refused although /opt/Quellora is not.
    for (const std::string& path : {home + "/Audio/Music",
                                    home + "/Audio",
                                    home + "/Documents",
                                    home + "/Downloads",
                                    home + "/Pictures",
                                    home + "/Public",
                                    home + "/Templates",
                                    home + "/Videos",
                                    home + "/Desktop",
                                    home + "/.ssh",
                                    home + "/.local",
                                    home + "/.local/state",
                                    home + "/.mozilla/",
                                    Env("XDG_CACHE_HOME"),
                                    Env("XDG_RUNTIME_DIR"),
                                    system + "/home/ann",
                                    system + "/home/ann/.ssh",
                                    system + "/data/services/svc",
                                    system + "/data/services/svc/.config",
                                    system + "/data/services",
                                    system + "/etc",
                                    system + "/srv",
                                    system + "/media",
                                    system + "/mnt",
                                    system + "/mnt/disk",
                                    system + "/usr/local",
                                    system + "/var/www",
                                    std::string("/etc"),
                                    std::string("/srv"),
                                    std::string("/media"),
                                    std::string("/mnt"),
                                    std::string("/mnt/disk"),
                                    std::string("/srv/www"),
                                    std::string("/home/someone"),
                                    std::string("/root"),
                                    std::string("relative/folder"),
                                    std::string("."),
                                    std::string("opt/Quellora"),
                                    home + "/Music/..",
                                    dir / "real/../../..",
                                    std::string("/opt")})
        EXPECT_TRUE(IsProtectedFolder(path)) << path;
    // A folder inside a protected one is allowed: Music itself is refused, Music/Quellora is not.
    for (const std::string& path :
         {system + "/opt/Quellora", std::string("/opt/Quellora"), system + "/home/ann/Apps/Quellora",
          home + "/Audio/Music/Quellora", home + "/.ssh/sub", system + "/data/services/svc/app"})
        EXPECT_FALSE(IsProtectedFolder(path)) << path;
    // A relative path has no canonical form, and two of them do not match even when spelled alike.
    EXPECT_EQ(CanonicalFolder("relative/folder"), "");
    EXPECT_FALSE(SameFolder(".", "."));
    // The expectations above do not leave the test when they fail, so this line is still reached.
    // An ASSERT placed before it could skip it and leave later tests with a deleted system root.
    setenv("PLATFORM_SYSTEM_ROOT", savedSystem.c_str(), 1);
    fs::remove(config + "/user-dirs.dirs");
}

TEST(FolderSafety, SameFolderComparesCanonicalForms) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "a/b");
    std::filesystem::create_symlink(dir / "a", dir / "link");
    EXPECT_TRUE(SameFolder(dir / "a/b", dir / "a/b/"));
    EXPECT_TRUE(SameFolder(dir / "a/./b", dir / "link/b"));
    // The folder "missing" does not exist, yet the step into it and back out is folded away.
    EXPECT_TRUE(SameFolder(dir / "a/missing/../b", dir / "a/b"));
    EXPECT_FALSE(SameFolder(dir / "a/b", dir / "a/B"));
    // Two empty paths are equal as strings but name no folder, so they do not match.
    EXPECT_FALSE(SameFolder("", ""));
    EXPECT_EQ(CanonicalFolder(dir / "a/b/"), std::filesystem::canonical(dir / "a/b").string());
}

} // namespace
