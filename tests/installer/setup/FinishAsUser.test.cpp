// The finish action of an installation run as root: the program starts as the user who asked for
// the installation (pkexec's PKEXEC_UID, else sudo's SUDO_UID), with that user's environment, and
// not at all when that user cannot be found.

#include "tests/installer/setup/InstallFixture.h"
#include "tests/support/PollUntil.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace VarnelSetup;
namespace fs = std::filesystem;

namespace {

// Follows the finish action under root from RequestingUser, which turns the two id variables into
// an account, through UserEnvironment, which builds that account's variables, to RunFinishAction,
// which is expected to start the program with both. Input reaches RunFinishAction through the
// process environment and through shared state such as InstallOptions, AppInfo, InstallSuccess,
// FinishAction and Admin, so each test fills these before the call. The fixture clears both id
// variables before a test and records ordinary program starts in Spawned.
constexpr unsigned Nobody = 65534;

class FinishAsUserTest : public InstallFixture {
protected:
    // getpwuid returns null where the user database lacks this id, and tests below dereference its
    // result, so they skip first.
    static bool NobodyExists() { return getpwuid(Nobody) != nullptr; }
};

} // namespace

TEST_F(FinishAsUserTest, TheRequestingUserComesFromPkexecThenSudoAndIsNeverRoot) {
    if (!NobodyExists())
        GTEST_SKIP() << "no user " << Nobody;
    // A found user is always Nobody here. With "65534" and "0" the first variable wins; an empty
    // first one counts as unset and the second is read; but "abc" ends the search even though the
    // second holds a valid id.
    struct Case {
        const char* Pkexec;
        const char* Sudo;
        bool Found;
    } cases[] = {
        {nullptr, nullptr, false}, {"65534", nullptr, true},    {nullptr, "65534", true},
        {"65534", "0", true},      {"0", nullptr, false},       {nullptr, "0", false},
        {"abc", "65534", false},   {nullptr, "4000000", false}, {"", "65534", true},
        {"-1", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PKEXEC_UID " << (c.Pkexec ? c.Pkexec : "unset") << ", SUDO_UID "
                                        << (c.Sudo ? c.Sudo : "unset"));
        // The environment belongs to the whole process, so each case sets or unsets both
        // variables, or a value from the case before would leak in.
        c.Pkexec ? setenv("PKEXEC_UID", c.Pkexec, 1) : unsetenv("PKEXEC_UID");
        c.Sudo ? setenv("SUDO_UID", c.Sudo, 1) : unsetenv("SUDO_UID");
        const TRequestingUser user = RequestingUser();
        EXPECT_EQ(user.Found, c.Found);
        if (c.Found) {
            EXPECT_EQ(user.Uid, Nobody);
            EXPECT_EQ(user.Home, getpwuid(Nobody)->pw_dir);
        }
    }
}

TEST_F(FinishAsUserTest, TheEnvironmentIsTheUsersWithTheSessionsDisplay) {
    TRequestingUser user;
    user.Found = true;
    user.Uid = Nobody;
    user.Name = "someone";
    user.Home = "/home/someone";
    user.Shell = "/bin/bash";
    // LOGNAME and SHELL are not in the input, so they can only come from the user's fields, while
    // HOME and USER must replace root's values.
    const std::vector<std::string> env = UserEnvironment(
        user, {"HOME=/root", "USER=root", "DISPLAY=:0", "XAUTHORITY=/home/someone/.Xauthority",
               "LANG=ja_JP.UTF-8", "LC_TIME=C", "SUDO_UID=65534", "XDG_CONFIG_HOME=/root/.config",
               "PATH=/usr/bin:/bin", "LD_PRELOAD=/evil.so"});
    const auto has = [&](const std::string& entry) {
        return std::find(env.begin(), env.end(), entry) != env.end();
    };
    for (const char* entry :
         {"HOME=/home/someone", "USER=someone", "LOGNAME=someone", "SHELL=/bin/bash", "DISPLAY=:0",
          "XAUTHORITY=/home/someone/.Xauthority", "LANG=ja_JP.UTF-8", "LC_TIME=C", "PATH=/usr/bin:/bin"})
        EXPECT_TRUE(has(entry)) << entry;
    // The old entries are looked for as well, because a list holding both HOME=/root and
    // HOME=/home/someone would pass the loop above.
    for (const char* entry : {"HOME=/root", "USER=root", "SUDO_UID=65534", "XDG_CONFIG_HOME=/root/.config",
                              "LD_PRELOAD=/evil.so"})
        EXPECT_FALSE(has(entry)) << entry;
}

TEST_F(FinishAsUserTest, AsRootTheProgramRunsAsTheUserWhoAsked) {
    // Admin only steers the fixture's administrator check; changing to another user id needs a
    // process that really is root.
    if (geteuid() != 0 || !NobodyExists())
        GTEST_SKIP() << "needs root and the user " << Nobody;
    // A folder that user can enter, with a program that writes who it runs as.
    char pattern[] = "/tmp/quellora-asuser-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // mkdtemp makes the folder with mode 0700, which would keep the other user from entering it
    // and writing who.txt.
    chmod(folder.c_str(), 0777);
    const std::string out = folder + "/who.txt";
    {
        // The inner block closes the stream, so the script is complete and no longer open for
        // writing when it is started.
        std::ofstream program(folder + "/Quellora.exe");
        program << "#!/bin/sh\necho \"$(id -u) $HOME $USER ${SUDO_UID:-none} $1\" > " << out << "\n";
    }
    chmod((folder + "/Quellora.exe").c_str(), 0755);
    InstallOptions.InstallPath = folder;
    InstallOptions.CanBeRun = true;
    AppInfo.AppLaunchArguments = "-tray";
    InstallSuccess = true;
    FinishAction = 2;
    Admin = true;
    setenv("SUDO_UID", std::to_string(Nobody).c_str(), 1);
    int quits = 0;
    SetQuitRoutine([&] { ++quits; });
    RunFinishAction();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(Spawned.empty()) << "not through the shell as root";
    std::string line;
    // The program runs as a process of its own, so its file may not exist yet; every poll opens it
    // again.
    testing_support::PollUntil([&] {
        std::getline(std::ifstream(out) >> std::ws, line);
        return !line.empty();
    });
    const std::string home = getpwuid(Nobody)->pw_dir;
    // The "none" shows that the SUDO_UID set above did not reach the program.
    EXPECT_EQ(line, std::to_string(Nobody) + " " + home + " " + getpwuid(Nobody)->pw_name + " none -tray");
    fs::remove_all(folder);
}

TEST_F(FinishAsUserTest, WithoutTheUserWhoAskedNothingStartsAndTheConsoleSaysSo) {
    const std::string folder = Dir / "installed";
    fs::create_directories(folder);
    // An executable program is in place, so the missing user is what stops the start.
    std::ofstream(folder + "/Quellora.exe") << "#!/bin/sh\n";
    chmod((folder + "/Quellora.exe").c_str(), 0755);
    InstallOptions.InstallPath = folder;
    InstallOptions.CanBeRun = true;
    InstallSuccess = true;
    FinishAction = 2;
    Admin = true;
    int quits = 0;
    SetQuitRoutine([&] { ++quits; });
    testing::internal::CaptureStdout();
    RunFinishAction();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(Spawned.empty());
    EXPECT_TRUE(Opened.empty());
    EXPECT_TRUE(Clock.Sleeps.empty());
    EXPECT_NE(
        printed.find("Quellora was not started: the user who asked for the installation could not be found"),
        std::string::npos)
        << printed;
}
