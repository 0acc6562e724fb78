// A process killed while it saves never leaves a damaged file behind: the file holds either the old
// or the new contents, whole.

#include "utility/Tarn.IniSettings.h"
#include "utility/Tarn.JSON.h"

#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tarn;

namespace {

// Runs save(round) without end in a child process and kills it at a random moment, many times;
// check() runs after every kill.
void KillDuringSaves(const std::function<void(int)>& save, const std::function<void()>& check) {
    std::mt19937 random(99);
    for (int kill = 0; kill < 40; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int round = 0;; ++round)
                save(round);
        }
        usleep(200 + random() % 5000);
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        check();
    }
}

} // namespace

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
