// The session page's rules without a window: column layout, control states, picker values and the
// cell texts.

#include "app/SessionPage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/session/SessionPageFixture.h"

#include <gtest/gtest.h>

using namespace Quellora;
using namespace session_test;

// The width is what remains after the fixed parts, divided by three and cut towards zero. For 782
// in Sequence mode that is (782 - 100 - 35 - 12) / 3 = 211. At 599 the delete button takes only
// 50, so the columns are wider than at 600: 167 against 151. The result is not clamped: a row of 0
// gives -47 / 3 = -15, which a caller has to expect.
TEST(SessionRules, ColumnWidth) {
    struct Case {
        int RowWidth;
        bool Sequence;
        int Width;
    };
    // The row holds the delete button (100, Sequence mode; 50 in a row narrower than 600), the
    // state column (35) and a gap of 4 after each of the three columns.
    const Case cases[] = {
        {782, true, 211},  {782, false, 245}, {600, true, 151}, {599, true, 167}, {435, true, 112},
        {435, false, 129}, {99, true, 0},     {97, true, 0},    {0, false, -15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionColumnWidth(c.RowWidth, c.Sequence), c.Width) << c.RowWidth << " " << c.Sequence;
}

// The room is the first argument less the second. 500 - 301 = 199 is below the limit and fixes the
// area, while exactly 200 does not. A negative room, 100 - 300, counts as too little as well.
TEST(SessionRules, ListAreaFixedBelow200PixelsOfRoom) {
    EXPECT_TRUE(SessionListAreaFixed(500, 301));
    EXPECT_FALSE(SessionListAreaFixed(500, 300));
    EXPECT_TRUE(SessionListAreaFixed(100, 300));
}

TEST(SessionRules, ControlStatesTruthTable) {
    struct Case {
        const char* State;
        bool Running, Paused, Stopping;
        TSessionControlStates Expected; // start, pause, checked, stop, selector, editing, elapsed
    };
    // Pausing and stopping are flags on top of running, so Running stays true in the last four
    // rows. Stopping switches off start, pause and stop together, yet the checked state still
    // follows Paused, as the last row shows. The elapsed time shows in each running state.
    const Case cases[] = {
        {"idle", false, false, false, {true, false, false, false, true, true, false}},
        {"running", true, false, false, {false, true, false, true, false, false, true}},
        {"paused", true, true, false, {false, true, true, true, false, false, true}},
        {"stopping", true, false, true, {false, false, false, false, false, false, true}},
        {"stopping while paused", true, true, true, {false, false, true, false, false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionControlStates(c.Running, c.Paused, c.Stopping), c.Expected) << c.State;
}

TEST(SessionRules, PickerValues) {
    struct Case {
        uint32_t Seconds;
        unsigned Hour, Minute, Second;
    };
    // Waits show hours and minutes (seconds dropped).
    for (const Case& c :
         {Case{5400, 1, 30, 0}, Case{60, 0, 1, 0}, Case{59, 0, 0, 0}, Case{86399, 23, 59, 0}}) {
        // The expected value is built with EncodeTime from whole hours and minutes: 5400 seconds
        // give 1:30, and 59 seconds give 0:00 because no full minute is reached.
        EXPECT_DOUBLE_EQ(WaitToPickerTime(c.Seconds), rtl::EncodeTime(c.Hour, c.Minute, c.Second, 0))
            << c.Seconds;
    }
    // Durations show minutes and seconds.
    for (const Case& c : {Case{75, 0, 1, 15}, Case{0, 0, 0, 0}, Case{3599, 0, 59, 59}})
        EXPECT_DOUBLE_EQ(DurationToPickerTime(c.Seconds), rtl::EncodeTime(0, c.Minute, c.Second, 0))
            << c.Seconds;
    // Values the pickers cannot show.
    EXPECT_THROW(WaitToPickerTime(86400), rtl::EConvertError);
    // These are the first values out of range: 86400 seconds would need hour 24, and 3600 would
    // need minute 60. Both raise an exception instead of wrapping round to zero.
    EXPECT_THROW(DurationToPickerTime(3600), rtl::EConvertError);

    struct Back {
        unsigned Hour, Minute, Second;
        uint32_t Wait, Duration;
    };
    // The way back drops the part that the other picker owns. 1:30:00 is a wait of 5400, but a
    // duration of only 1800 because the hour is ignored. 23:59:59 gives a wait of 23 * 3600 + 59 *
    // 60 = 86340 and a duration of 59 * 60 + 59 = 3599.
    for (const Back& b : {Back{0, 0, 0, 0, 0}, Back{0, 1, 0, 60, 60}, Back{1, 30, 0, 5400, 1800},
                          Back{23, 59, 59, 86340, 3599}, Back{0, 1, 15, 60, 75}}) {
        const rtl::TDateTime time = rtl::EncodeTime(b.Hour, b.Minute, b.Second, 0);
        EXPECT_EQ(PickerTimeToWait(time), b.Wait) << b.Hour << ":" << b.Minute << ":" << b.Second;
        EXPECT_EQ(PickerTimeToDuration(time), b.Duration) << b.Hour << ":" << b.Minute << ":" << b.Second;
    }
}

TEST(SessionRules, CellTexts) {
    // The cell functions look assets up in the global AssetLibrary, so it is filled here and
    // emptied at the end for the tests that follow. The expected prompts are bare [[home@...]]
    // markers, as this test loads no language.
    AssetLibrary = {{ImageId, "/a/Wave.png", "Wave.png", TAssetKind::Image},
                    {SoundId, "/a/Bell.mp3", "Bell.mp3", TAssetKind::Audio}};
    struct Case {
        TActionData Action;
        std::string KindText;
        char32_t KindGlyph;
    };
    TActionData alarm = MakeAction(TActionKind::Alarm, 0);
    // A time of day is a fraction of a day, so 0.75 is 18:00. The expected text goes through
    // TimeToStr as well and so follows the format settings in force.
    alarm.TAlarmTime = 0.75;
    const Case cases[] = {
        {MakeAction(TActionKind::None, 0), "[[home@click_to_select_kind]]", 0xF271},
        {alarm, rtl::TimeToStr(0.75), 0xE917},
        {MakeAction(TActionKind::Timer, 5400), "01:30:00", 0xF182},
        {MakeAction(TActionKind::Interval, 59), "00:00:59", 0xE8EE},
        {MakeAction(TActionKind::Random, 0), "[[home@pick_auto]]", 0xE0B4},
    };
    for (const Case& c : cases) {
        TCellContent content;
        ASSERT_TRUE(KindCellContent(c.Action, content));
        EXPECT_EQ(content.Text, c.KindText);
        EXPECT_EQ(content.Glyph, c.KindGlyph);
    }
    // A kind outside the enumeration returns false and must leave the caller's content as it was,
    // so the result has to be checked before the content is used.
    TCellContent untouched{"kept", 1, false};
    EXPECT_FALSE(KindCellContent(MakeAction(static_cast<TActionKind>(9), 0), untouched));
    EXPECT_EQ(untouched.Text, "kept");

    struct AssetCase {
        std::string Id;
        std::string Text;
        char32_t Glyph;
        bool Accent;
    };
    // A removed asset keeps its identifier but shows the prompt in the accent colour.
    for (const AssetCase& c :
         {AssetCase{ImageId, "Wave.png", 0xE8B9, false}, AssetCase{SoundId, "Bell.mp3", 0xE8D6, false},
          AssetCase{"44444444444444444444444444444444", "[[home@click_to_select_asset]]", 0xF271, true},
          AssetCase{"", "[[home@click_to_select_asset]]", 0xF271, true}}) {
        const TCellContent content = AssetCellContent(MakeAction(TActionKind::Timer, 1, c.Id));
        EXPECT_EQ(content.Text, c.Text);
        EXPECT_EQ(content.Glyph, c.Glyph);
        EXPECT_EQ(content.Accent, c.Accent);
    }
    EXPECT_EQ(DurationCellText(MakeAction(TActionKind::Timer, 1, ImageId, 75)), "01:15");
    // The hours appear only when there are some: 75 seconds read 01:15, while 3661 = 3600 + 60 + 1
    // read 01:01:01.
    EXPECT_EQ(DurationCellText(MakeAction(TActionKind::Timer, 1, ImageId, 3661)), "01:01:01");
    AssetLibrary.clear();
}
