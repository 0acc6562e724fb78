/*
 * Exercises the installer's small helpers for text, numbers, the command line, files, shell
 * folders, processes and shortcuts. Many checks are plain calls with fixed answers; others work on
 * real state such as temporary files, a child process or the registry fixture. The command line
 * and the handler that opens URIs are shared by the whole process, so the tests that replace them
 * reset them before they end.
 */
#include "installer/shared/Tarn.Files.h"
#include "installer/shared/Tarn.StringUtils.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "installer/shared/Tarn.Windows.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/win/Shell.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/PollUntil.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tarn;

namespace {

TEST(InstallerText, BooleansOccurrencesAndSplitting) {
    for (const char* text : {"FALSE", "false", "0"})
        EXPECT_FALSE(StringToBoolean(text)) << text;
    // Of the texts tried here only "0" and "false" in either case give false; "no" and the empty
    // text count as true.
    for (const char* text : {"no", "", "1", "true"})
        EXPECT_TRUE(StringToBoolean(text)) << text;
    EXPECT_EQ(BooleanToString(true), "true");
    // Matches may overlap: "aa" starts at the first, second and third character of "aaaa".
    EXPECT_EQ(CountOccurrences("aa", "aaaa", 0), 3);
    EXPECT_EQ(CountOccurrences("A", "aAa", 0), 1);
    EXPECT_EQ(CountOccurrences("A", "aAa", IgnoreCaseFlag), 3);
    EXPECT_EQ(CountOccurrences("", "abc", 0), 0);
    // Positions count from 1 and 0 means not found. In "a\rb\rc" the separators are at 2 and 4, so
    // the second is 4, and there is no third or zeroth.
    EXPECT_EQ(FindNthOccurrence("\r", "a\rb\rc", 2, 0, 0), 4);
    EXPECT_EQ(FindNthOccurrence("\r", "a\rb\rc", 3, 0, 0), 0);
    EXPECT_EQ(FindNthOccurrence("\r", "a\rb\rc", 0, 0, 0), 0);
    // The search starts after the separator at 2, so the first one it finds is at 4.
    EXPECT_EQ(FindNthOccurrence("\r", "a\rb\rc", 1, 2, 0), 4);
    // A separator at the end yields a last empty item, but an empty text yields no items at all.
    EXPECT_EQ(SplitText("a\rb\r", '\r'), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_TRUE(SplitText("", ',').empty());
    EXPECT_EQ(IndexOfString({"a", "B"}, "b"), -1);
    EXPECT_EQ(IndexOfString({"a", "B"}, "B"), 1);
    EXPECT_EQ(IndexOfChar({U'x', U'y'}, U'y'), 1);
    EXPECT_EQ(CompareFloat(1.0, 1.0), 0);
    EXPECT_EQ(CompareFloat(2.0, 1.0), 1);
    // NaN is neither equal to nor greater than 1.0; the result is then -1.
    EXPECT_EQ(CompareFloat(NAN, 1.0), -1);
    EXPECT_EQ(CompareFloat(int64_t{5}, int64_t{7}), -1);
}

TEST(InstallerCommandLine, ArgumentsArePassedOnAsTheyStand) {
    rtl::SetCommandLine({"/silent", "C:\\My Apps", "-target", "/home/user/My Apps", "/language", "/opt/x"});
    // Only arguments that contain a blank are quoted, and the value after -target is found
    // although it starts with a slash like a switch.
    EXPECT_EQ(GetParametersLine(), "/silent \"C:\\My Apps\" -target \"/home/user/My Apps\" /language /opt/x");
    EXPECT_EQ(GetParameterValue("target"), "/home/user/My Apps");
    EXPECT_EQ(GetParameterValue("language"), "/opt/x");
    EXPECT_EQ(GetParameterValue("missing"), "");

    // A value right under the root looks like a switch name; it still reaches a restart unchanged.
    rtl::SetCommandLine({"/silent", "/installpath", "/opt", "-Language", "/de", "/user", "/installpath",
                         "C:\\My Apps", "/start"});
    EXPECT_EQ(GetParametersLine(),
              "/silent /installpath /opt -Language /de /user /installpath \"C:\\My Apps\" /start");
    // /installpath occurs twice; the first value wins, not C:\My Apps.
    EXPECT_EQ(GetParameterValue("installpath"), "/opt");
    rtl::SetCommandLine(std::vector<std::string>{});
}

TEST(InstallerFiles, IconLocationsNamesAndSizes) {
    testing_support::TempDir dir;
    std::string file;
    int index = -1;
    GetIconLocation(dir / "app.exe, 3", file, index);
    EXPECT_EQ(file, dir / "app.exe");
    EXPECT_EQ(index, 3);
    // "x" is no number, so the comma belongs to the file name and the index goes from 3 back to 0.
    GetIconLocation(dir / "app.exe,x", file, index);
    EXPECT_EQ(file, dir / "app.exe,x");
    EXPECT_EQ(index, 0);
    rtl::WriteFileAtomically(dir / "odd,1", "x");
    GetIconLocation(dir / "odd,1", file, index); // an existing file is taken whole
    EXPECT_EQ(file, dir / "odd,1");
    EXPECT_EQ(index, 0);

    EXPECT_EQ(ValidateFileName("A:B*C"), "A_B_C");
    // The length of 9 is given because the text contains a zero byte, where a plain literal would
    // end. The seven characters between a and z each become an underscore.
    EXPECT_EQ(ValidateFileName(std::string("a|<>\\?\"\0z", 9)), "a_______z");
    rtl::ForceDirectories(dir / "sub/deeper");
    rtl::WriteFileAtomically(dir / "sub/deeper/f", "12345");
    // The five bytes lie one level down, so the sum has to include subfolders. A missing folder
    // counts as 0.
    EXPECT_EQ(GetFolderSize(dir / "sub"), 5);
    EXPECT_EQ(GetFolderSize(dir / "none"), 0);
}

using InstallerFolders = RegistryFixture;

TEST_F(InstallerFolders, ShellFoldersByIndexAndDataFolders) {
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(GetUserShellFolder(0), home);
    EXPECT_EQ(GetUserShellFolder(14), home + "/Desktop");
    EXPECT_EQ(GetUserShellFolder(31), "");
    EXPECT_EQ(GetUserShellFolder(-1), "");
    EXPECT_EQ(GetCommonShellFolder(5), Dir / "system/usr/local/share/applications");
    EXPECT_EQ(GetCommonShellFolder(3), ""); // no desktop shared by all users
    EXPECT_EQ(GetCommonShellFolder(13), "");
    // The last argument asks for the folder to be created. The result ends in a slash, so a file
    // name can be appended directly.
    const std::string folder = GetAppDataFolder("Quellora", 1, true);
    EXPECT_EQ(folder, Dir / "config/Varnel Software/Quellora/");
    EXPECT_TRUE(rtl::DirectoryExists(folder));
    EXPECT_EQ(GetAppDataFolder("App", "", 0, false), std::string(std::getenv("XDG_DATA_HOME")) + "/App/");
    EXPECT_EQ(GetSystemDrive(), Dir / "system");
    Admin = true;
    EXPECT_TRUE(IsAdministrator());
}

TEST(InstallerProcesses, FindByExactNameAndClose) {
    testing_support::TempDir dir;
    // The name has 20 characters, more than the 15 that Linux keeps as a process's short name, so
    // an exact match needs the full program path.
    const std::string program = dir / "uninstaller_temp.exe";
    rtl::CopyFile("/bin/sleep", program, false);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "30", nullptr);
        // _exit keeps a child whose execl failed from running on into the test program's own code.
        _exit(127);
    }
    // Points into the processes vector, which each poll replaces. It stays valid because polling
    // ends as soon as it is set.
    const TProcess* found = nullptr;
    std::vector<TProcess> processes;
    // Until execl has taken effect the child still appears as the test program.
    testing_support::PollUntil([&] {
        processes = GetRunningProcesses();
        for (const TProcess& p : processes)
            if (p.Module == "uninstaller_temp.exe" && p.PID == child && p.FileName == program)
                found = &p;
        return found != nullptr;
    });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ParentPID, getpid());
    for (const TProcess& p : processes)
        EXPECT_NE(p.Module, "uninstaller_temp") << "names are exact";
    found->KillProcess();
    int status = 0;
    // Reaps the child and shows that SIGKILL ended it, not the end of its 30 seconds.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(InstallerShortcuts, LinkStartsTheTargetInItsFolder) {
    testing_support::TempDir dir;
    // The .lnk name asked for ends up as a .desktop file, with the program's folder as its working
    // directory.
    CreateShortcut("/opt/Quellora/Quellora.exe", dir / "Quellora.lnk", "Session timer", "-force");
    const std::string text = rtl::ReadFileBytes(dir / "Quellora.desktop");
    EXPECT_NE(text.find("Exec=/opt/Quellora/Quellora.exe -force\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=/opt/Quellora\n"), std::string::npos);
    EXPECT_NE(text.find("Comment=Session timer\n"), std::string::npos);
    // The validator is optional, so this part runs only where it is installed. The blanks, quotes,
    // percent sign, dollar and backslash are characters that need care in a desktop entry.
    if (system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        CreateShortcut("/opt/My Apps/Quellora.exe", dir / "Spaced.lnk", "Timer \"for\" 100% of games",
                       R"(-language de "a b" $HOME back\slash)");
        const std::string spaced = dir / "Spaced.desktop";
        EXPECT_EQ(system(("desktop-file-validate '" + spaced + "'").c_str()), 0)
            << rtl::ReadFileBytes(spaced);
    }

    std::vector<std::string> uris;
    winapi::SetDefaultHandlerLauncher([&](const std::string& uri) {
        uris.push_back(uri);
        return true;
    });
    OpenInExplorer(dir.Path());
    // The launcher holds a reference to the local uris, so it must be removed before the test
    // returns.
    winapi::SetDefaultHandlerLauncher(nullptr);
    EXPECT_EQ(uris, std::vector<std::string>{"file://" + dir.Path()});
}

} // namespace
