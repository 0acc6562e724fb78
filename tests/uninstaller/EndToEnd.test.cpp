// The real Uninstall started as a program in the sandbox, after an installation made by VarnelSetup's
// steps: from the install folder it hands over to its temporary copy, which removes the installation
// and itself. This process adopts the copy when the first process ends, so it sees every process the
// run started end.

#include "tests/uninstaller/UninstallFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TProgramRun {
    int ExitCode = -1;                // of the process started
    std::vector<int> OthersExitCodes; // of every process it left behind, once they have ended
    std::vector<std::string> Lines;   // standard output of them all
};

class EndToEndTest : public UninstallFixture {
protected:
    void SetUp() override {
        UninstallFixture::SetUp();
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        UninstallFixture::TearDown();
    }

    // Starts program with the arguments and waits for it and for everything it started.
    TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
        const std::string output = Dir / "output.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        TProgramRun run;
        pid_t first = 0;
        const int error = posix_spawn(&first, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        if (error != 0)
            return run;
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(-1, &status, 0);
            if (ended < 0 && errno == EINTR)
                continue;
            if (ended < 0)
                break; // no process of the run is left
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ended == first ? void(run.ExitCode = code) : run.OthersExitCodes.push_back(code);
        }
        std::istringstream text(rtl::ReadFileBytes(output));
        for (std::string line; std::getline(text, line);)
            run.Lines.push_back(line);
        return run;
    }

    bool TempIsEmpty() const { return fs::is_empty(Temp); }
};

TEST_F(EndToEndTest, SilentFromTheInstallFolderHandsOverAndTheCopyRemovesEverythingAndItself) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep the data" : "remove the data");
        Install(true);
        ASSERT_TRUE(IsInstalled(true));
        std::vector<std::string> args{"-silent"};
        if (keep)
            args.push_back("-keep-app-data");
        const TProgramRun run = RunProgram(InstalledUninstaller(), args);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.OthersExitCodes, std::vector<int>{0}); // the copy, and nothing else
        // The process runs with administrator rights here (the tests run as root): no line on the type.
        EXPECT_EQ(run.Lines, (std::vector<std::string>{"", "(!) Uninstall type: silent",
                                                       "(!) Successfully uninstalled!"}));
        EXPECT_TRUE(IsRemoved());
        EXPECT_FALSE(fs::exists(Installed));
        EXPECT_EQ(fs::exists(DataFolder() + "/settings.ini"), keep);
        EXPECT_TRUE(TempIsEmpty()); // the copy deleted itself
        fs::remove_all(DataFolder());
    }
}

TEST_F(EndToEndTest, NothingInstalledEndsWithTen) {
    const TProgramRun run = RunProgram(UNINSTALL_EXE, {"-silent"});
    EXPECT_EQ(run.ExitCode, 10);
    EXPECT_TRUE(run.OthersExitCodes.empty());
    EXPECT_EQ(run.Lines, std::vector<std::string>{"There is no version of this software installed."});
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(EndToEndTest, HelpFromTheInstallFolderIsPrintedByTheCopy) {
    Install(true);
    const TProgramRun run = RunProgram(InstalledUninstaller(), {"-help"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.OthersExitCodes, std::vector<int>{0});
    ASSERT_EQ(run.Lines.size(), 12u);
    EXPECT_EQ(run.Lines[0], "Avalabile Parameters:");
    EXPECT_TRUE(IsInstalled(true));
    // Without -silent the copy ends as its window would; it still deletes itself.
    EXPECT_TRUE(TempIsEmpty());
}

} // namespace
