// The single-instance guard: the semaphore name, and real processes of one program that see each
// other (the probe program, started with its standard input and output on pipes).

#include "design/core/Lumo.Instances.h"
#include "platform/rtl/Params.h"
#include "platform/win/Semaphores.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A started probe: its input can be closed, its output read line by line.
class TProbe {
public:
    TProbe(const std::string& program, const std::vector<std::string>& args) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        FInput = in[1];
        FOutput = out[0];
    }
    ~TProbe() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            Wait();
        }
        CloseInput();
        if (FOutput >= 0)
            close(FOutput);
    }
    bool Started() const { return FPid > 0; }
    // The next line of output; empty at the end.
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(FOutput, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void CloseInput() {
        if (FInput >= 0)
            close(FInput);
        FInput = -1;
    }
    // The exit code, or -1 when the probe did not end normally.
    int Wait() {
        int status = 0;
        if (FPid <= 0 || waitpid(FPid, &status, 0) != FPid)
            return -1;
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid = -1;
    int FInput = -1;
    int FOutput = -1;
};

class InstancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SavedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        fs::create_directories(Dir / "run");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        Lumo::FinalizeInstances();
    }
    void TearDown() override {
        Lumo::FinalizeInstances();
        setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }

    testing_support::TempDir Dir;
    std::string SavedRuntime;
};

TEST_F(InstancesTest, TheNameIsTheProgramPathConvertedAndCutTo100Characters) {
    // The probe program copied to a path of exactly 120 characters.
    std::string folder = Dir / "a.b:c";
    const std::string file = "/Probe.exe";
    while (folder.size() + file.size() < 120)
        folder += "x";
    ASSERT_EQ(folder.size() + file.size(), 120u);
    fs::create_directories(folder);
    const std::string program = folder + file;
    fs::copy_file(INSTANCE_PROBE, program);
    fs::permissions(program, fs::perms::owner_all);

    std::string expected;
    for (const char c : program)
        if (c != ':')
            expected += c == '.' || c == '/' ? '_' : c;
    expected = expected.substr(expected.size() - 100);
    TProbe probe(program, {"name"});
    ASSERT_TRUE(probe.Started());
    EXPECT_EQ(probe.ReadLine(), expected);
    EXPECT_EQ(probe.Wait(), 0);

    // In this process: cached, and replaced by SetInstanceSemaphoreName.
    const std::string own = Lumo::InstanceSemaphoreName();
    EXPECT_LE(own.size(), 100u);
    EXPECT_EQ(own.find('/'), std::string::npos);
    EXPECT_EQ(own.find('.'), std::string::npos);
    Lumo::SetInstanceSemaphoreName("probeapp");
    EXPECT_EQ(Lumo::InstanceSemaphoreName(), "probeapp");
    Lumo::FinalizeInstances();
    EXPECT_EQ(Lumo::InstanceSemaphoreName(), own);
}

TEST_F(InstancesTest, EveryHolderCountsUntilItsProcessEnds) {
    Lumo::SetInstanceSemaphoreName("solo/tool");
    EXPECT_FALSE(Lumo::IsOtherInstanceRunning());
    EXPECT_TRUE(fs::exists(Dir / "run/solo_tool.lock"));
    // The semaphore stays open: a second look sees the first.
    EXPECT_TRUE(Lumo::IsOtherInstanceRunning());
    Lumo::FinalizeInstances();
    Lumo::SetInstanceSemaphoreName("solo/tool");
    EXPECT_FALSE(Lumo::IsOtherInstanceRunning());

    // Without a usable runtime folder nothing can be known: no other instance.
    setenv("XDG_RUNTIME_DIR", (Dir / "missing").c_str(), 1);
    const winapi::TNamedSemaphore nowhere("solo");
    EXPECT_FALSE(nowhere.Valid());
    EXPECT_FALSE(nowhere.AlreadyExisted());
}

TEST_F(InstancesTest, ASecondProcessClosesUnlessTheOverrideIsGiven) {
    TProbe first(INSTANCE_PROBE, {"run"});
    ASSERT_TRUE(first.Started());
    ASSERT_EQ(first.ReadLine(), "running");

    {
        // Told of the first; its message loop is ended and its start-up stops.
        TProbe second(INSTANCE_PROBE, {"run"});
        EXPECT_EQ(second.ReadLine(), "other");
        EXPECT_EQ(second.ReadLine(), "closing terminated");
        EXPECT_EQ(second.Wait(), 3);
    }
    {
        TProbe killed(INSTANCE_PROBE, {"run", "kill"});
        EXPECT_EQ(killed.ReadLine(), "other");
        EXPECT_EQ(killed.ReadLine(), "");
        EXPECT_EQ(killed.Wait(), 0);
    }
    // The override (permitted by the probe's settings) lets a second one run; it counts as running
    // too, so a third is still refused after the first has gone.
    TProbe forced(INSTANCE_PROBE, {"run", "-override-single-instance"});
    EXPECT_EQ(forced.ReadLine(), "running");
    first.CloseInput();
    EXPECT_EQ(first.Wait(), 0);
    {
        TProbe third(INSTANCE_PROBE, {"run"});
        EXPECT_EQ(third.ReadLine(), "other");
        EXPECT_EQ(third.Wait(), 3);
    }
    forced.CloseInput();
    EXPECT_EQ(forced.Wait(), 0);

    // All gone: the next one is the first again.
    TProbe again(INSTANCE_PROBE, {"run"});
    EXPECT_EQ(again.ReadLine(), "running");
    again.CloseInput();
    EXPECT_EQ(again.Wait(), 0);
}

} // namespace
