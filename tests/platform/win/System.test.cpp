/*
 * Checks Windows-style calls against the Linux environment, processes and files behind them. Where
 * a program is started, the test usually writes a small shell script and reads the file that it
 * leaves behind; PollUntil covers the calls that return before the program is done. Hooks such as
 * SetDefaultHandlerLauncher and SetElevationProgram act on the whole process, so the tests that
 * set them also reset them. Children forked by a test are collected with waitpid, whose status
 * tells which signal ended them.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/Environment.h"
#include "platform/win/Processes.h"
#include "platform/win/Shell.h"
#include "platform/win/ShellLink.h"
#include "platform/win/User.h"
#include "platform/win/Version.h"
#include "tests/support/PollUntil.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace winapi;

namespace {

TEST(Environment, WindowsNamesMapOntoTheLinuxFolders) {
    const std::string home = std::getenv("HOME");
    const std::string root = std::getenv("PLATFORM_SYSTEM_ROOT");
    struct Case {
        const char* Name;
        std::string Expected;
    };
    // The spelling varies on purpose, since the names are found without regard to case. The
    // expected folders come from the variables of the test run, so no real path is written down
    // here.
    for (const Case& c :
         {Case{"APPDATA", std::getenv("XDG_CONFIG_HOME")}, Case{"localappdata", std::getenv("XDG_DATA_HOME")},
          Case{"Temp", std::getenv("TMPDIR")}, Case{"USERPROFILE", home}, Case{"PROGRAMFILES", root + "/opt"},
          Case{"PUBLIC", home + "/Public"}}) {
        EXPECT_EQ(GetEnvironmentVariable(c.Name).value_or("<none>"), c.Expected) << c.Name;
    }
    EXPECT_FALSE(GetEnvironmentVariable("QUELLORA_NOT_SET").has_value());
    // Linux itself tells variable names apart by case, so a lookup in capitals has to find this
    // one by a comparison that ignores it.
    setenv("QuelloraMixed", "v", 1);
    EXPECT_EQ(GetEnvironmentVariable("QUELLORAMIXED").value_or(""), "v");
    setenv("APPDATA", "/real", 1); // a real variable wins
    EXPECT_EQ(GetEnvironmentVariable("APPDATA").value_or(""), "/real");
    unsetenv("APPDATA");
    unsetenv("QuelloraMixed");
}

TEST(Environment, ExpansionKeepsUnknownNamesAndTriesEveryPercentPair) {
    setenv("QA", "1", 1);
    setenv("QEMPTY", "", 1);
    struct Case {
        const char* Text;
        const char* Expected;
    };
    // In "%NOPE%QA%" the first pair names nothing, so its opening sign stays as text and the
    // second sign is tried as the start of a new pair: %QA% gives 1 and the result is "%NOPE1". A
    // variable that is set but empty counts as unknown and its text is kept.
    for (const Case& c :
         {Case{"%QA%/x", "1/x"}, Case{"%qa%%QA%", "11"}, Case{"100% and 50%", "100% and 50%"},
          Case{"%NOPE%QA%", "%NOPE1"}, Case{"%QEMPTY%", "%QEMPTY%"}, Case{"50%", "50%"}, Case{"%%", "%%"}}) {
        EXPECT_EQ(ExpandEnvironmentStrings(c.Text), c.Expected) << c.Text;
    }
    unsetenv("QA");
    unsetenv("QEMPTY");
}

TEST(User, NamesAndIdentifierAreStable) {
    const std::string name = winapi::GetUserName();
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(GetUserDisplayName().empty());
    const std::string sid = GetUserSid(name);
    EXPECT_EQ(sid.rfind("S-1-5-21-", 0), 0u);
    EXPECT_EQ(sid, GetUserSid(name));
    EXPECT_THROW(GetUserSid("no-such-user-quellora"), rtl::EOSError);

    // Without a picture the path is empty; once the file .face exists in the home folder, its path
    // is returned.
    EXPECT_EQ(GetAccountPicturePath(), "");
    rtl::WriteFileAtomically(std::string(std::getenv("HOME")) + "/.face", "png");
    EXPECT_EQ(GetAccountPicturePath(), std::string(std::getenv("HOME")) + "/.face");
    rtl::DeleteFile(std::string(std::getenv("HOME")) + "/.face");

    SetAdminCheck([] { return false; });
    EXPECT_FALSE(IsUserAnAdmin());
    SetAdminCheck(nullptr);
    // With nullptr the real check is back, which goes by the effective user being root.
    EXPECT_EQ(IsUserAnAdmin(), geteuid() == 0);
}

TEST(Processes, SnapshotFindsAChildByExactNameAndEndsIt) {
    testing_support::TempDir dir;
    const std::string program = dir / "Quellora.exe";
    // A copy of sleep under a name of its own makes a process that can be found by its executable.
    rtl::CopyFile("/bin/sleep", program, false);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "30", "1", nullptr);
        // Reached only if execl fails; the child must not go on as a second test run.
        _exit(127);
    }
    // Until the child has replaced itself with the program.
    TProcessEntry seen;
    const bool found = testing_support::PollUntil([&] {
        // Between fork and exec the child still shows the name and path of the test program, so
        // the process number alone is not enough for a match.
        for (const TProcessEntry& entry : CreateProcessSnapshot())
            if (entry.ProcessID == static_cast<uint32_t>(child) && entry.ExeFile == "Quellora.exe" &&
                entry.Path == program && !entry.CommandLine.empty()) {
                seen = entry;
                return true;
            }
        return false;
    });
    EXPECT_TRUE(found);
    if (found) {
        EXPECT_EQ(seen.ParentProcessID, static_cast<uint32_t>(getpid()));
        EXPECT_GE(seen.Threads, 1u);
        EXPECT_EQ(seen.CommandLine, program + " 30 1");
    }
    EXPECT_TRUE(TerminateProcessById(child, false));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // For kill, process 0 means the caller's whole group, so this number has to be refused.
    EXPECT_FALSE(TerminateProcessById(0, true));
}

TEST(Shell, ParametersAreSplitByTheWindowsQuotingRules) {
    struct Case {
        const char* Text;
        std::vector<std::string> Args;
    };
    // Backslashes are special only before a quote. In the second row two of them give one, and the
    // quote then opens a quoted part: a\b c. A single one makes the quote a plain character, and a
    // doubled quote inside quotes stands for one. An empty pair of quotes is an argument of its
    // own, while blank text gives none.
    const Case cases[] = {
        {R"(-silent "C:\My Apps" x)", {"-silent", R"(C:\My Apps)", "x"}},
        {R"(a\\"b c" d)", {R"(a\b c)", "d"}},
        {R"(a\"b)", {"a\"b"}},
        {R"("say ""hi""")", {"say \"hi\""}},
        {R"(/home/u/x "" y)", {"/home/u/x", "", "y"}},
        {"  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommandLine(c.Text), c.Args) << c.Text;
}

TEST(Shell, OpenSpawnsProgramsWithAnArgumentVectorInTheFolder) {
    testing_support::TempDir dir;
    const std::string script = dir / "record.sh";
    // Written aside and then renamed: the file is there once it is whole.
    rtl::WriteFileAtomically(
        script, "#!/bin/sh\nprintf '%s|' \"$@\" > out.part; pwd >> out.part; mv out.part out.txt\n");
    chmod(script.c_str(), 0755);
    // No shell reads the parameters, so ";rm" arrives as ordinary text and only the quoted words
    // stay together. Results above 32 mean success, as on Windows.
    EXPECT_GT(ShellExecute(nullptr, "open", script, R"(one "two words" ;rm -rf x)", dir.Path(), SW_HIDE), 32);
    EXPECT_TRUE(testing_support::PollUntil([&] { return rtl::FileExists(dir / "out.txt"); }));
    // The script ends each argument with a bar and adds its working folder, so one comparison
    // covers both.
    EXPECT_EQ(rtl::ReadFileBytes(dir / "out.txt"), "one|two words|;rm|-rf|x|" + dir.Path() + "\n");
    EXPECT_EQ(ShellExecute(nullptr, "open", dir / "missing", "", "", SW_SHOWNORMAL), SE_ERR_FNF);
}

TEST(Shell, DocumentsAndLinksGoToTheDefaultHandler) {
    std::vector<std::string> uris;
    SetDefaultHandlerLauncher([&](const std::string& uri) {
        uris.push_back(uri);
        // Returning false plays a desktop without a handler, which the caller sees as
        // SE_ERR_NOASSOC. The address is recorded all the same, hence five entries below.
        return uri.find("fail") == std::string::npos;
    });
    testing_support::TempDir dir;
    rtl::WriteFileAtomically(dir / "a b.txt", "x");
    EXPECT_GT(ShellExecute(nullptr, "open", "https://example.org/x?y=1", "", "", SW_SHOWNORMAL), 32);
    EXPECT_GT(ShellExecute(nullptr, "open", "mailto:me@example.org?subject=Hi", "", "", SW_SHOWNORMAL), 32);
    EXPECT_GT(ShellExecute(nullptr, "open", dir / "a b.txt", "", "", SW_SHOWNORMAL), 32);
    // Explorer with a folder is not started as a program; the folder goes to the default handler
    // as a file URI.
    EXPECT_GT(ShellExecute(nullptr, "open", "explorer.exe", "\"" + dir.Path() + "\"", "", SW_SHOWNORMAL), 32);
    EXPECT_EQ(ShellExecute(nullptr, "open", "https://fail.example", "", "", SW_SHOWNORMAL), SE_ERR_NOASSOC);
    SetDefaultHandlerLauncher(nullptr);
    ASSERT_EQ(uris.size(), 5u);
    EXPECT_EQ(uris[1], "mailto:me@example.org?subject=Hi");
    EXPECT_EQ(uris[2], "file://" + dir.Path() + "/a%20b.txt");
    EXPECT_EQ(uris[3], "file://" + dir.Path());
}

TEST(Shell, RunasFailsCleanlyWithoutPkexecAndKeepsArgumentsWithIt) {
    testing_support::TempDir dir;
    SetElevationProgram(dir / "no-pkexec");
    EXPECT_EQ(ShellExecute(nullptr, "runas", "/bin/true", "", "", SW_SHOWNORMAL), SE_ERR_ACCESSDENIED);

    // A stand-in that grants: it runs what follows "env NAME=value ...".
    const std::string fake = dir / "pkexec";
    // The first shift drops "env". The loop then drops words as long as they contain an equals
    // sign, because removing the text up to it changes them; what remains is the program with its
    // arguments.
    rtl::WriteFileAtomically(fake, "#!/bin/sh\nshift\nwhile [ \"${1#*=}\" != \"$1\" ]; do shift; done\n"
                                   "printf '%s|' \"$@\" > " +
                                       dir.Path() + "/elevated.part; mv " + dir.Path() + "/elevated.part " +
                                       dir.Path() + "/elevated.txt\n");
    chmod(fake.c_str(), 0755);
    SetElevationProgram(fake);
    EXPECT_GT(ShellExecute(nullptr, "runas", "/bin/true", "-alluser \"x y\"", "", SW_SHOWNORMAL), 32);
    EXPECT_TRUE(testing_support::PollUntil([&] { return rtl::FileExists(dir / "elevated.txt"); }));
    EXPECT_EQ(rtl::ReadFileBytes(dir / "elevated.txt"), "/bin/true|-alluser|x y|");
    SetElevationProgram("");
}

TEST(Shell, AndWaitReturnsOnlyAfterTheProgramHasEndedElevatedOrNot) {
    testing_support::TempDir dir;
    // The program writes its file only after a pause: it is there as soon as the call returns.
    const std::string script = dir / "late.sh";
    // The script ends with 7, and the call still reports success: the result says that the program
    // ran, not how it ended.
    rtl::WriteFileAtomically(script, "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$@\" > \"$1\"\nexit 7\n");
    chmod(script.c_str(), 0755);
    // The arguments are passed as a list here, so "a b" needs no quotes to stay one argument.
    EXPECT_EQ(ShellExecuteAndWait(nullptr, "open", script, {dir / "plain.txt", "a b"}, "", SW_SHOWNORMAL),
              ShellExecuteSucceeded);
    EXPECT_EQ(rtl::ReadFileBytes(dir / "plain.txt"), dir / "plain.txt|a b|");

    const std::string fake = dir / "pkexec";
    rtl::WriteFileAtomically(fake, "#!/bin/sh\nshift\nwhile [ \"${1#*=}\" != \"$1\" ]; do shift; done\n"
                                   "exec \"$@\"\n");
    chmod(fake.c_str(), 0755);
    SetElevationProgram(fake);
    EXPECT_EQ(ShellExecuteAndWait(nullptr, "runas", script, {dir / "elevated.txt"}, "", SW_SHOWNORMAL),
              ShellExecuteSucceeded);
    EXPECT_EQ(rtl::ReadFileBytes(dir / "elevated.txt"), dir / "elevated.txt|");
    SetElevationProgram("");
    EXPECT_EQ(ShellExecuteAndWait(nullptr, "open", dir / "missing", {}, "", SW_SHOWNORMAL), SE_ERR_FNF);
}

TEST(Shell, TaskkillEndsAProcessBySignal) {
    // Without /F the process gets SIGTERM, with it SIGKILL. The process number is passed in
    // quotes, which have to be removed before it is read.
    for (const bool force : {false, true}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pause();
            _exit(0);
        }
        const std::string params = "/PID \"" + std::to_string(child) + "\"" + (force ? " /F" : "");
        EXPECT_GT(ShellExecute(nullptr, "open", "taskkill", params, "", SW_HIDE), 32);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), force ? SIGKILL : SIGTERM);
    }
}

TEST(ShellLink, DesktopFilesPassTheValidator) {
    if (system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed";
    testing_support::TempDir dir;
    TShellLink link;
    link.SetPath("/opt/Quellora Apps/Quellora.exe");
    // The line break would cut the entry in two if it were written as it is, and the validator
    // would then reject the file.
    link.SetDescription("Session timer\nfor players");
    link.SetArguments(R"(-language de "a b" 100% $HOME `x` back\slash)");
    link.SetWorkingDirectory("/opt/Quellora Apps/");
    link.Save(dir / "Quellora.lnk");
    const std::string file = dir / "Quellora.desktop";
    ASSERT_TRUE(rtl::FileExists(file));
    // The requested .lnk name is turned into a .desktop name, and callers can ask for the actual
    // one.
    EXPECT_EQ(ShellLinkFileName(dir / "Quellora.lnk"), file);
    const std::string text = rtl::ReadFileBytes(file);
    EXPECT_NE(text.find("Name=Quellora\n"), std::string::npos);
    // Two layers of escaping meet in this line. Quoting puts a backslash before $, ` and \, and
    // the file format then doubles each backslash: $HOME becomes \$HOME and then \\$HOME, while
    // the one in back\slash ends up as four. A percent sign is doubled because it would otherwise
    // start a field code.
    EXPECT_NE(
        text.find(
            R"(Exec="/opt/Quellora Apps/Quellora.exe" -language de "a b" 100%% "\\$HOME" "\\`x\\`" "back\\\\slash")"),
        std::string::npos)
        << text;
    EXPECT_EQ(system(("desktop-file-validate '" + file + "' >/dev/null 2>&1").c_str()), 0) << text;
}

TEST(Version, FixedUnlessATestSetsAnother) {
    EXPECT_EQ(GetOSVersion().Build, 22631u);
    SetOSVersion({10, 0, 17134});
    EXPECT_EQ(GetOSVersion().Build, 17134u);
    const HMODULE ux = LoadLibrary("UxTheme.dll");
    ASSERT_NE(ux, 0u);
    EXPECT_NE(GetProcAddress(ux, 135), nullptr);
    auto allowForApp = reinterpret_cast<TAllowDarkModeForApp>(GetProcAddress(ux, 135)); // before 18362
    allowForApp(true);
    EXPECT_TRUE(AppDarkModeAllowed());
    ResetOSVersion();
    // The same number yields a different function at the default build, so it is fetched again
    // after the reset and cast to the other type. The pointer from before must not be used for
    // this call.
    auto setMode = reinterpret_cast<TSetPreferredAppMode>(GetProcAddress(ux, 135));
    setMode(0);
    EXPECT_FALSE(AppDarkModeAllowed());
    EXPECT_EQ(GetProcAddress(ux, 999), nullptr);
    EXPECT_EQ(LoadLibrary("bass.dll"), 0u);
    EXPECT_TRUE(FreeLibrary(ux));
    HIGHCONTRAST hc;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
}

} // namespace
