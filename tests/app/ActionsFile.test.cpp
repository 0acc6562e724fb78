/*
 * Checks how the action list in the global SessionActions is saved as JSON at ActionsFilePath()
 * and read back. The fixture points DatabaseFolder at a temporary folder; tests then save with
 * SaveActions or put down raw bytes with SetFile before calling LoadActions. Loading ends in one
 * of four ways here: the list is read; it is read and the original copied to ".bad"; the file is
 * moved to ".bad" and the list left empty; or an exception is raised and the file stays. The mode
 * chosen after loading and the save on a close request build on the same list and file.
 */
#include "app/ActionsFile.h"

#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"
#include "utility/Tarn.IniSettings.h"

#include <gtest/gtest.h>

#include <random>

using namespace Quellora;

namespace {

const std::string Bom = "\xEF\xBB\xBF";
const std::string Asset = "0123456789abcdef0123456789abcdef";

// SessionActions and DatabaseFolder are globals that outlive a test, so the list is cleared on
// both sides of it. Actions left over from another test would otherwise be saved or counted here.
class ActionsFileTest : public testing::Test {
protected:
    void SetUp() override {
        DatabaseFolder = rtl::IncludeTrailingPathDelimiter(Dir.Path());
        SessionActions.clear();
    }
    void TearDown() override {
        SessionActions.clear();
        DatabaseFolder.clear();
    }
    // Writes the bytes unchanged and adds no byte-order mark, so a test can load content that
    // SaveActions would not produce.
    void SetFile(const std::string& bytes) { rtl::WriteFileAtomically(ActionsFilePath(), bytes); }

    testing_support::TempDir Dir;
};

} // namespace

TEST_F(ActionsFileTest, RoundTripKeepsMemberOrder) {
    TActionData alarm;
    alarm.Kind = TActionKind::Alarm;
    alarm.TAlarmTime = 0.75;
    alarm.AssetId = Asset;
    TActionData timer;
    timer.Kind = TActionKind::Timer;
    timer.TWaitDuration = 90;
    timer.Duration = 5;
    SessionActions = {alarm, timer};
    SaveActions();
    // The layout is pinned to the byte: a byte-order mark, then the members in the order k, ta,
    // tw, d, a. Fields the test left alone are written too, such as 60 for the alarm's Duration.
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath()), Bom + R"([{"k":1,"ta":0.75,"tw":0,"d":60,"a":")" +
                                                         Asset +
                                                         R"("},{"k":2,"ta":0,"tw":90,"d":5,"a":""}])");

    SessionActions.clear();
    LoadActions();
    ASSERT_EQ(SessionActions.size(), 2u);
    EXPECT_EQ(SessionActions[0].Kind, TActionKind::Alarm);
    EXPECT_EQ(SessionActions[0].TAlarmTime, 0.75);
    EXPECT_EQ(SessionActions[0].AssetId, Asset);
    EXPECT_EQ(SessionActions[1].TWaitDuration, 90u);
    EXPECT_EQ(SessionActions[1].Duration, 5u);
    EXPECT_EQ(ToJson(SessionActions[1])->ToJSON(), R"({"k":2,"ta":0,"tw":90,"d":5,"a":""})");

    // An empty list still replaces the file, here with an empty array; otherwise the two old
    // actions would come back on the next load.
    SessionActions.clear();
    SaveActions();
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath()), Bom + "[]");
}

// An absent member leaves its field at the default: {} gives Kind None and Duration 60, while an
// explicit "d":0 gives 0. The unknown member "other" is skipped and does not count as damage.
TEST_F(ActionsFileTest, MissingMembersKeepClearedValues) {
    SetFile(R"([{}, {"k":3,"tw":7}, {"d":0,"a":"x","other":1}, {"k":9}])"); // no byte-order mark
    LoadActions();
    ASSERT_EQ(SessionActions.size(), 4u);
    EXPECT_EQ(SessionActions[0].Kind, TActionKind::None);
    EXPECT_EQ(SessionActions[0].Duration, 60u);
    EXPECT_EQ(SessionActions[1].Kind, TActionKind::Interval);
    EXPECT_EQ(SessionActions[1].TWaitDuration, 7u);
    EXPECT_EQ(SessionActions[2].Duration, 0u);
    EXPECT_EQ(SessionActions[2].AssetId, "x");
    EXPECT_EQ(static_cast<int>(SessionActions[3].Kind), 9); // kept; such an action never fires
}

TEST_F(ActionsFileTest, ModeFollowsTheNumberOfLoadedActions) {
    // No file gives 0 actions and sequence mode, one action turns the mode off, two turn it on.
    // The mode depends on the loaded list, so ChooseModeOnLoad runs after LoadActions.
    const std::pair<const char*, bool> cases[] = {{nullptr, true}, {"[{}]", false}, {"[{},{}]", true}};
    for (const auto& [text, sequence] : cases) {
        rtl::DeleteFile(ActionsFilePath());
        if (text)
            SetFile(text);
        LoadActions();
        ChooseModeOnLoad();
        EXPECT_EQ(SequenceMode, sequence) << (text ? text : "no file");
        // Derives the count from the text length: "[{}]" has 4 characters and 4 / 3 = 1, "[{},{}]"
        // has 7 and 7 / 3 = 2.
        EXPECT_EQ(SessionActions.size(), text ? std::string(text).size() / 3 : 0u);
    }
}

TEST_F(ActionsFileTest, UnreadableFilesAreKeptAside) {
    // Damage at several levels: no JSON, a root that is no array, an element that is no object, a
    // fraction for a whole number, a cut text, and bytes that are not UTF-8.
    const char* damaged[] = {"not json", "{}", "[1]", R"([{"d":1.5}])", "[{\"k\":", "\xFF\xFE"};
    for (const char* text : damaged) {
        rtl::WriteFileAtomically(ActionsFilePath() + ".bad", "older");
        SetFile(text);
        // One action is present beforehand, so an empty list afterwards shows that LoadActions
        // clears it even when nothing can be read.
        SessionActions = {TActionData{}};
        EXPECT_EQ(LoadActions(), TActionsLoad::KeptAside) << text; // the caller tells the player
        EXPECT_TRUE(SessionActions.empty()) << text;
        EXPECT_FALSE(rtl::FileExists(ActionsFilePath())) << text;
        EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath() + ".bad"), text);
    }
}

// A file that can be neither read nor kept aside stays where it is, and loading raises, so that
// the caller never saves over it.
TEST_F(ActionsFileTest, AFileThatCannotBeKeptAsideRaisesAndStays) {
    SetFile("not json");
    rtl::ForceDirectories(ActionsFilePath() + ".bad/inside"); // a folder in the way of the rename
    EXPECT_THROW(LoadActions(), rtl::Exception);
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath()), "not json");
}

TEST_F(ActionsFileTest, ReadableOrMissingFilesAreNotReportedAsKeptAside) {
    EXPECT_EQ(LoadActions(), TActionsLoad::Read); // no file
    SetFile("[{}]");
    EXPECT_EQ(LoadActions(), TActionsLoad::Read);
    EXPECT_EQ(SessionActions.size(), 1u);
}

// Text that is not UTF-8 (a file name from another system) loads with U+FFFD in its place, which
// the next save keeps: the original is copied aside first and the player is told once.
TEST_F(ActionsFileTest, MalformedUtf8IsReadAndTheOriginalCopiedAside) {
    // 0xE9 opens a three-byte UTF-8 sequence but a plain character follows, so both occurrences
    // are malformed. Each becomes one U+FFFD, the bytes EF BF BD, and the rest of the name
    // survives.
    const std::string original = Bom + "[{\"k\":1,\"a\":\"bell-\xE9t\xE9.mp3\"},{\"k\":2}]";
    rtl::WriteFileAtomically(ActionsFilePath() + ".bad", "older");
    SetFile(original);
    EXPECT_EQ(LoadActions(), TActionsLoad::CopiedAside);
    ASSERT_EQ(SessionActions.size(), 2u);
    EXPECT_EQ(SessionActions[0].AssetId, "bell-\xEF\xBF\xBDt\xEF\xBF\xBD.mp3");
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath() + ".bad"), original);
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath()), original);

    // Until a save replaces it, the same file loads again without a second notice.
    EXPECT_EQ(LoadActions(), TActionsLoad::Read);
    EXPECT_EQ(SessionActions.size(), 2u);
    SaveActions();
    EXPECT_EQ(LoadActions(), TActionsLoad::Read);
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath() + ".bad"), original);

    // A copy that cannot be made raises, and the file stays as it is.
    rtl::DeleteFile(ActionsFilePath() + ".bad");
    rtl::ForceDirectories(ActionsFilePath() + ".bad/inside");
    SetFile(original);
    EXPECT_THROW(LoadActions(), rtl::Exception);
    EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath()), original);
}

// ActionsCloseRequest returns true once the list is saved and "Last ran" is written. When the save
// fails it calls the report function once, returns false and leaves "Last ran" unset.
TEST_F(ActionsFileTest, CloseRequestSavesAndReportsFailures) {
    Tarn::TSettingsManager status(Dir / "status.ini");
    SessionActions = {TActionData{}};
    int reports = 0;
    const auto report = [&](const std::exception&) { ++reports; };
    EXPECT_TRUE(ActionsCloseRequest(status, report));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(rtl::FileExists(ActionsFilePath()));
    EXPECT_GT(status.Get<double>("Last ran", "App", 0), 0);

    // A failed save keeps the window open; the next close request tries again.
    status.DeleteValue("Last ran", "App");
    const std::string database = DatabaseFolder;
    DatabaseFolder = Dir / "missing/";
    EXPECT_FALSE(ActionsCloseRequest(status, report));
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(status.Exists("Last ran", "App"));
    DatabaseFolder = database;
    EXPECT_TRUE(ActionsCloseRequest(status, report));
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(status.Exists("Last ran", "App"));
}

// Whatever the file holds (cut saves, random bytes, deep nesting), loading either reads it or keeps
// it aside whole and starts empty; nothing escapes and the file is never lost.
TEST_F(ActionsFileTest, AnyFileLoadsOrIsKeptAside) {
    TActionData alarm;
    alarm.Kind = TActionKind::Alarm;
    alarm.TAlarmTime = 0.75;
    alarm.AssetId = Asset;
    SessionActions = {alarm, TActionData{}};
    SaveActions();
    const std::string saved = rtl::ReadFileBytes(ActionsFilePath());

    std::vector<std::string> files;
    // The cuts run from 0 bytes to one short of the whole. The rounds below overwrite up to three
    // bytes instead and keep the length; their fixed seed gives the same files on every run.
    for (size_t cut = 0; cut < saved.size(); ++cut)
        files.push_back(saved.substr(0, cut));
    std::mt19937 random(31);
    for (int round = 0; round < 100; ++round) {
        std::string bytes = saved;
        for (int e = 0; e < 3; ++e)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        files.push_back(bytes);
    }
    files.push_back(std::string(5000, '[') + std::string(5000, ']'));

    int loaded = 0, keptAside = 0;
    for (const std::string& bytes : files) {
        rtl::DeleteFile(ActionsFilePath() + ".bad");
        SetFile(bytes);
        ASSERT_NO_THROW(LoadActions()) << bytes.substr(0, 80);
        // A file still in place counts as read, with or without a copy aside, and its bytes must
        // be unchanged because loading does not rewrite it. A file that is gone must be found
        // whole under ".bad".
        if (rtl::FileExists(ActionsFilePath())) {
            EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath()), bytes);
            ++loaded;
        } else {
            EXPECT_TRUE(SessionActions.empty()) << bytes.substr(0, 80);
            EXPECT_EQ(rtl::ReadFileBytes(ActionsFilePath() + ".bad"), bytes);
            ++keptAside;
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(keptAside, 0);
}

TEST_F(ActionsFileTest, DurationsOutOfRangeAreClampedSoTheSavedFileLoadsAgain) {
    // The range is 0 to 2147483647: -1 and -5 become 0, 4294967295 and 1e12 become 2147483647, and
    // 2147483647 itself passes unchanged.
    SetFile(Bom +
            R"([{"k":2,"tw":-1,"d":-5},{"k":2,"tw":4294967295,"d":1e12},{"k":2,"tw":2147483647,"d":0}])");
    LoadActions();
    ASSERT_EQ(SessionActions.size(), 3u);
    EXPECT_EQ(SessionActions[0].TWaitDuration, 0u);
    EXPECT_EQ(SessionActions[0].Duration, 0u);
    EXPECT_EQ(SessionActions[1].TWaitDuration, 2147483647u);
    EXPECT_EQ(SessionActions[1].Duration, 2147483647u);
    EXPECT_EQ(SessionActions[2].TWaitDuration, 2147483647u);
    SaveActions();
    SessionActions.clear();
    LoadActions();
    EXPECT_FALSE(rtl::FileExists(ActionsFilePath() + ".bad"));
    ASSERT_EQ(SessionActions.size(), 3u);
    EXPECT_EQ(SessionActions[1].Duration, 2147483647u);

    SetFile(Bom + R"([{"k":2,"tw":1.5}])"); // a fraction is still damage
    LoadActions();
    EXPECT_TRUE(SessionActions.empty());
    EXPECT_TRUE(rtl::FileExists(ActionsFilePath() + ".bad"));
}
