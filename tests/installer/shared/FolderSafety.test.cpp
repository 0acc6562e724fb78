#include "installer/shared/FolderSafety.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace InstallerShared;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(FolderSafety, RootsHomesAndSystemFoldersAreProtected) {
    const std::string home = Env("HOME"), system = Env("PLATFORM_SYSTEM_ROOT");
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "real");
    std::filesystem::create_symlink(home, dir / "home-link");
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
    for (const std::string& path :
         {system + "/opt/Quellora", system + "/opt/Quellora/", Env("XDG_DATA_HOME") + "/Brightvane/Quellora",
          dir / "real", dir / "new/sub"})
        EXPECT_FALSE(IsProtectedFolder(path)) << path;
}

TEST(FolderSafety, SameFolderComparesCanonicalForms) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "a/b");
    std::filesystem::create_symlink(dir / "a", dir / "link");
    EXPECT_TRUE(SameFolder(dir / "a/b", dir / "a/b/"));
    EXPECT_TRUE(SameFolder(dir / "a/./b", dir / "link/b"));
    EXPECT_TRUE(SameFolder(dir / "a/missing/../b", dir / "a/b"));
    EXPECT_FALSE(SameFolder(dir / "a/b", dir / "a/B"));
    EXPECT_FALSE(SameFolder("", ""));
    EXPECT_EQ(CanonicalFolder(dir / "a/b/"), std::filesystem::canonical(dir / "a/b").string());
}

} // namespace
