#include "installer/shared/Tarn.Console.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::TempDir;

enum class TOutput { File, ClosedPipe };

struct TRun {
    std::string Out; // what reached the probe's standard output
    std::string Err; // the probe's reports
    int Status = -1; // exit code, -1 when it did not exit normally
};

std::string ShellQuote(const std::string& text) {
    return "'" + text + "'";
}

// Runs the console probe with the actions, through `shell -c` when a shell is given (with a command
// after it, so that the shell does not replace itself by the probe), else directly from this process.
TRun RunProbe(const TempDir& dir, const std::string& shell, const std::vector<std::string>& actions,
              TOutput output = TOutput::File) {
    std::vector<std::string> args;
    if (shell.empty()) {
        args.push_back(CONSOLE_PROBE);
        args.insert(args.end(), actions.begin(), actions.end());
    } else {
        std::string command = ShellQuote(CONSOLE_PROBE);
        for (const std::string& action : actions)
            command += " " + ShellQuote(action);
        args = {shell, "-c", command + "; exit $?"};
    }
    const std::string outFile = dir / "out.txt", errFile = dir / "err.txt";
    int pipeEnds[2] = {-1, -1};
    if (output == TOutput::ClosedPipe && pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        int out = -1;
        if (output == TOutput::ClosedPipe) {
            close(pipeEnds[0]);
            out = pipeEnds[1];
        } else {
            out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
            _exit(126);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (output == TOutput::ClosedPipe) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    TRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.Status = WEXITSTATUS(status);
    if (output == TOutput::File)
        run.Out = rtl::ReadFileBytes(outFile);
    run.Err = rtl::ReadFileBytes(errFile);
    return run;
}

// A copy of the system's shell under another name: the parent's name is what decides.
std::string ShellNamed(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    rtl::CopyFile("/bin/sh", path, false);
    return path;
}

TEST(ParentConsole, WritesOnlyWhenAShellStartedTheProgram) {
    struct TCase {
        const char* Parent; // nullptr: started directly by this test program
        bool Written;
    };
    const TCase cases[] = {
        {"CMD.EXE", true},     {"cmd.exe", true},       {"PowerShell.exe", true}, {"bash", true},
        {"zsh", true},         {"explorer.exe", false}, {"cmd.exe.old", false},   {"mycmd.exe", false},
        {"powershell", false}, {nullptr, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Parent ? c.Parent : "no shell");
        TempDir dir;
        const std::string shell = c.Parent ? ShellNamed(dir, c.Parent) : "";
        const TRun run = RunProbe(dir, shell, {"parent", "called", "say:(!) Installation type: silent"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        if (c.Parent) {
            EXPECT_NE(run.Err.find("parent=" + shell + "\n"), std::string::npos) << run.Err;
        }
        EXPECT_NE(run.Err.find(c.Written ? "called=1" : "called=0"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, c.Written ? "(!) Installation type: silent\n" : "");
    }
}

TEST(ParentConsole, RealShellCarriesTheLines) {
    TempDir dir;
    const TRun run = RunProbe(dir, "/bin/sh", {"say:", "say:(!) Installation successfull"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "\n(!) Installation successfull\n");
}

TEST(ParentConsole, ConnectsOnceAndAgainAfterDisconnect) {
    TempDir dir;
    const std::string shell = ShellNamed(dir, "cmd.exe");
    TRun run = RunProbe(dir, shell, {"connect", "connect", "say:one", "disconnect", "say:two", "connect"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "one\ntwo\n");
    EXPECT_EQ(run.Err, "connect=1\nconnect=0\nsaid\nsaid\nconnect=0\n");

    // Forced, the console is used whatever the parent is; without force, not at all.
    run = RunProbe(dir, "", {"connect", "say:quiet", "force", "say:forced", "disconnect", "say:gone"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "forced\n");
    EXPECT_EQ(run.Err, "connect=0\nsaid\nforce=1\nsaid\nsaid\n");
}

TEST(ParentConsole, FailedWritesNeitherKillNorHang) {
    TempDir dir;
    // The reader of the console has gone: the write fails, the program goes on.
    TRun run = RunProbe(dir, ShellNamed(dir, "bash"), {"say:lost", "say:lost again"}, TOutput::ClosedPipe);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "said\nsaid\n");

    // No standard output at all: there is nothing to attach to.
    const std::string shell = ShellNamed(dir, "sh");
    const std::string command = ShellQuote(CONSOLE_PROBE) + " force 'say:nowhere' >&-; exit $?";
    const pid_t child = fork();
    if (child == 0) {
        const int err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        execl(shell.c_str(), shell.c_str(), "-c", command.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(rtl::ReadFileBytes(dir / "err.txt"), "force=0\nsaid\n");
}

} // namespace
