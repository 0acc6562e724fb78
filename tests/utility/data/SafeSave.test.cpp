// A process killed while it saves never leaves a damaged file behind: the file holds either the old
// or the new contents, whole, and what the killed saves left beside it goes at the next save.

#include "utility/Tarn.IniSettings.h"
#include "utility/Tarn.JSON.h"

#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tarn;

namespace {

// Runs save(round) without end in a child process and kills it at a random moment, many times;
// check() runs after every kill. The moment is counted from the child's first finished save, so
// that on a loaded machine the kills still land among its saves.
constexpr int Kills = 40;

void KillDuringSaves(const std::function<void(int)>& save, const std::function<void()>& check) {
    std::mt19937 random(99);
    for (int kill = 0; kill < Kills; ++kill) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            for (int round = 0;; ++round) {
                save(round);
                if (round == 0 && (write(started[1], "s", 1) != 1 || close(started[1]) != 0))
                    _exit(1);
            }
        }
        close(started[1]);
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        usleep(200 + random() % 5000);
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        check();
    }
}

// The names in the folder other than the file's own, each made older than a killed save's
// temporary must be before it is taken for one.
std::vector<std::string> AgedLeftovers(const testing_support::TempDir& dir, const std::string& file) {
    std::vector<std::string> left;
    for (const std::string& path : rtl::TDirectory::GetFiles(dir.Path()))
        if (path != file) {
            const time_t then = time(nullptr) - 2 * rtl::StaleSaveTemporaryAge.count();
            const timespec times[2] = {{then, 0}, {then, 0}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
            left.push_back(path);
        }
    return left;
}

} // namespace

TEST(SafeSave, KilledSavesLeaveNothingOnceTheNextSaveRuns) {
    for (const rtl::TSaveTemporary kind : {rtl::TSaveTemporary::Unnamed, rtl::TSaveTemporary::Named}) {
        const bool unnamed = kind == rtl::TSaveTemporary::Unnamed;
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        testing_support::TempDir dir;
        const std::string path = dir / "actions.json";
        // Two versions made beforehand, so that the saving child does nothing but save.
        constexpr size_t Size = 2 << 20;
        const std::string versions[2] = {std::string(Size, 'a'), std::string(Size, 'b')};
        rtl::WriteFileAtomically(path, versions[0], kind);
        KillDuringSaves([&](int round) { rtl::WriteFileAtomically(path, versions[round % 2], kind); },
                        [&] {
                            const std::string now = rtl::ReadFileBytes(path);
                            ASSERT_EQ(now.size(), Size);
                            EXPECT_EQ(now.find_first_not_of(now[0]), std::string::npos);
                        });
        const size_t left = AgedLeftovers(dir, path).size();
        RecordProperty(unnamed ? "left_by_unnamed" : "left_by_named", static_cast<int>(left));
        // An unnamed temporary has a name only between its link and its rename: few kills land there.
        if (unnamed)
            EXPECT_LT(left, static_cast<size_t>(Kills / 2));
        rtl::WriteFileAtomically(path, versions[1], kind);
        EXPECT_EQ(AgedLeftovers(dir, path), std::vector<std::string>{});
        EXPECT_EQ(rtl::ReadFileBytes(path), versions[1]);
    }
}

TEST(SafeSave, KilledJsonSavesLeaveAWholeFile) {
    testing_support::TempDir dir;
    const std::string path = dir / "actions.json";
    const auto document = [](int round) {
        const IJArray array = TJArray::CreateNew();
        for (int i = 0; i < 4000; ++i)
            array->Add(round);
        return array;
    };
    TJValue::SaveToFile(document(0), path, FlushFileToDisk);
    KillDuringSaves([&](int round) { TJValue::SaveToFile(document(round), path, FlushFileToDisk); },
                    [&] {
                        const IJArray loaded = TJValue::LoadFromFile(path)->AsArray();
                        ASSERT_EQ(loaded->Count(), 4000);
                        EXPECT_EQ(loaded->Get(0)->ToJSON(), loaded->Get(3999)->ToJSON());
                    });
}

TEST(SafeSave, KilledIniWritesLeaveAWholeFile) {
    testing_support::TempDir dir;
    const std::string path = dir / "settings.ini";
    {
        TSettingsManager settings(path);
        for (int i = 0; i < 300; ++i)
            settings.Put<int32_t>("Key" + std::to_string(i), "Values", i);
    }
    KillDuringSaves(
        [&](int round) {
            TSettingsManager settings(path);
            settings.Put<int32_t>("Round", "State", round);
        },
        [&] {
            TSettingsManager settings(path);
            ASSERT_EQ(settings.GetValues("Values").size(), 300u);
            EXPECT_EQ(settings.Get<int32_t>("Key299", "Values", -1), 299);
        });
}
