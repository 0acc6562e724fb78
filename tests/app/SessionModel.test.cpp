/*
 * Checks the rules that tie the list of session actions to the current mode, and the lookup of an
 * asset by its identifier. The model's state is global: the fixture empties SessionActions and
 * selects Sequence mode before each of its tests, and the tests then set these globals directly
 * and call the model's functions on them. The asset lookup test stands outside the fixture and
 * fills and clears AssetLibrary itself.
 */
#include "app/SessionModel.h"
#include "app/ActionExecutor.h"
#include "app/AssetRecords.h"

#include <gtest/gtest.h>

using namespace Quellora;

namespace {

// Kind and wait differ from the cleared values, so a cleared action cannot be mistaken for one
// made here.
TActionData Action(const std::string& asset) {
    TActionData a;
    a.Kind = TActionKind::Timer;
    a.TWaitDuration = 30;
    a.AssetId = asset;
    return a;
}

class SessionModelTest : public testing::Test {
protected:
    void SetUp() override {
        SessionActions.clear();
        SequenceMode = true;
        OnSessionChanged = [this] { ++Refreshes; };
    }
    void TearDown() override {
        // The callback captures the fixture, which is destroyed after each test, so it must not
        // stay in the global.
        OnSessionChanged = nullptr;
        SessionActions.clear();
    }
    int Refreshes = 0;
};

} // namespace

TEST_F(SessionModelTest, ClearedActionIsTheDefault) {
    TActionData a = Action("x");
    a.Duration = 5;
    a.TAlarmTime = 0.5;
    a.Clear();
    EXPECT_EQ(a.Kind, TActionKind::None);
    EXPECT_EQ(a.TAlarmTime, 0);
    EXPECT_EQ(a.TWaitDuration, 0u);
    EXPECT_EQ(a.Duration, 60u);
    EXPECT_EQ(a.AssetId, "");
}

TEST_F(SessionModelTest, SwitchingToStandardKeepsExactlyOneAction) {
    struct Case {
        size_t before;
        size_t after;
        std::string firstAsset;
    };
    for (const Case& c : {Case{0, 1, ""}, Case{1, 1, "a0"}, Case{3, 1, "a0"}}) {
        SessionActions.clear();
        // The previous case left Standard mode on; without this the next call would not be a
        // switch.
        SequenceMode = true;
        for (size_t i = 0; i < c.before; ++i)
            SessionActions.push_back(Action("a" + std::to_string(i)));
        ASSERT_TRUE(SwitchMode(false));
        EXPECT_FALSE(SequenceMode);
        ASSERT_EQ(SessionActions.size(), c.after) << c.before;
        EXPECT_EQ(SessionActions[0].AssetId, c.firstAsset) << c.before;
        if (c.before == 0) {
            EXPECT_EQ(SessionActions[0].Kind, TActionKind::None);
            EXPECT_EQ(SessionActions[0].Duration, 60u);
        }
    }
    // One notification per switch, three cases; the direct edits of the globals add none.
    EXPECT_EQ(Refreshes, 3);
}

TEST_F(SessionModelTest, DeletingTheOnlyStandardActionLeavesAClearedOne) {
    SessionActions = {Action("a")};
    SequenceMode = false;
    ASSERT_TRUE(DeleteAction(0));
    ASSERT_EQ(SessionActions.size(), 1u);
    EXPECT_EQ(SessionActions[0].AssetId, "");
    EXPECT_EQ(SessionActions[0].Kind, TActionKind::None);
}

TEST_F(SessionModelTest, DeletingMovesLaterActionsUp) {
    SessionActions = {Action("a"), Action("b"), Action("c")};
    ASSERT_TRUE(DeleteAction(0));
    ASSERT_EQ(SessionActions.size(), 2u);
    EXPECT_EQ(SessionActions[0].AssetId, "b");
    EXPECT_EQ(SessionActions[1].AssetId, "c");
    // Two actions remain, so the valid indexes are 0 and 1; a refused index leaves the list as it
    // was.
    EXPECT_FALSE(DeleteAction(2));
    EXPECT_FALSE(DeleteAction(-1));
    EXPECT_EQ(SessionActions.size(), 2u);
}

TEST_F(SessionModelTest, AddingAppendsAClearedAction) {
    SessionActions = {Action("a")};
    ASSERT_TRUE(AddAction());
    ASSERT_EQ(SessionActions.size(), 2u);
    EXPECT_EQ(SessionActions[1].Kind, TActionKind::None);
    // In Standard mode the invariant drops what was added.
    SequenceMode = false;
    // Setting the flag directly left two actions in place, so this call has to bring the list down
    // to one.
    AddAction();
    EXPECT_EQ(SessionActions.size(), 1u);
}

TEST_F(SessionModelTest, ModeOnLoadFollowsTheNumberOfActions) {
    for (auto [loaded, sequence] : {std::pair{0, true}, {1, false}, {2, true}}) {
        SessionActions.assign(loaded, Action("a"));
        // Only the mode is chosen here: an empty list stays empty, whereas switching to Standard
        // would put a cleared action in it.
        ChooseModeOnLoad();
        EXPECT_EQ(SequenceMode, sequence) << loaded;
        EXPECT_EQ(SessionActions.size(), static_cast<size_t>(loaded)) << loaded;
    }
}

TEST(AssetRecords, LookupIsExactAndFirstWins) {
    // The record with the empty identifier gives a search for "" something to match, yet the
    // result must be -1.
    AssetLibrary = {{"", "/a/empty.png", "empty.png", TAssetKind::Image},
                    {"0123456789abcdef0123456789abcdef", "/a/one.png", "one.png", TAssetKind::Image},
                    {"0123456789abcdef0123456789abcdef", "/a/two.png", "two.png", TAssetKind::Image}};
    EXPECT_EQ(GetAssetIndex(""), -1);
    EXPECT_EQ(GetAssetIndex("0123456789abcdef0123456789abcdef"), 1);
    EXPECT_EQ(GetAssetIndex("0123456789ABCDEF0123456789ABCDEF"), -1);
    EXPECT_EQ(GetAssetIndex("missing"), -1);
    AssetLibrary.clear();
}
