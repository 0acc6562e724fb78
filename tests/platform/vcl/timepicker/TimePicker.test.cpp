/*
 * Drives a TTimePicker on a test form with simulated keys, clicks and wheel turns, then reads back
 * its time, selected field, focus and painted pixels. The fixture holds the form, the current
 * picker and a count of OnChange calls. MakePicker has to run before Play or FieldPoint, as both
 * act on the picker it made and focused. Key sequences are written as short scripts, which Script
 * splits and Play sends to the backend. Further tests cover time values, format strings and
 * published properties without simulated input.
 */
#include "tests/platform/vcl/framework/Framework.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/TimePicker.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Font.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// Seconds since midnight of the picker's time.
int SecondsOf(const TTimePicker& picker) {
    // The milliseconds are decoded only because DecodeTime returns them; they do not enter the
    // result.
    unsigned h, m, s, ms;
    rtl::DecodeTime(picker.Time(), h, m, s, ms);
    return static_cast<int>(h * 3600 + m * 60 + s);
}

rtl::TDateTime At(int hour, int minute, int second = 0) {
    return rtl::EncodeTime(static_cast<unsigned>(hour), static_cast<unsigned>(minute),
                           static_cast<unsigned>(second), 0);
}

// A key script: "<up>", "<down>", "<left>", "<right>", "<tab>", "<shift-tab>", "<home>", "<end>",
// "<back>", or characters typed as they stand.
std::vector<std::string> Script(const std::string& text) {
    // "<right>73" becomes "<right>", "7" and "3". Plain characters are taken one byte at a time,
    // so scripts have to stay within ASCII.
    std::vector<std::string> keys;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            // Each '<' in a script needs its '>'. Without one, find gives npos, end + 1 wraps to 0
            // and the scan starts over.
            const size_t end = text.find('>', i);
            keys.push_back(text.substr(i, end - i + 1));
            i = end + 1;
        } else {
            keys.push_back(text.substr(i, 1));
            ++i;
        }
    }
    return keys;
}

class TimePickerTest : public FrameworkTest {
protected:
    // A focused picker at (10, 10) of 120 x 32 on the test form (made once).
    TTimePicker* MakePicker(const char* format) {
        // A test may call this repeatedly; later pickers then go on the same form.
        if (!Form)
            Form = ShowForm();
        Picker = Create<TTimePicker>(Form);
        Picker->SetBounds(10, 10, 120, 32);
        Picker->SetTimeFormat(format);
        Picker->SetParent(Form);
        // The handler reads Picker when it runs, not when it is set, so the sender is compared
        // with the picker made last.
        Picker->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, Picker);
            ++Changes;
        };
        // Focus comes last, once the picker has its parent. Play relies on it, since the backend's
        // key calls name no target control.
        Picker->SetFocus();
        return Picker;
    }
    // Named keys go in as key presses and everything else as character input. An unknown name in
    // angle brackets would be sent as characters too.
    void Play(const std::string& script) {
        for (const std::string& key : Script(script)) {
            if (key == "<up>")
                Backend->PressKey(VK_UP);
            else if (key == "<down>")
                Backend->PressKey(VK_DOWN);
            else if (key == "<left>")
                Backend->PressKey(VK_LEFT);
            else if (key == "<right>")
                Backend->PressKey(VK_RIGHT);
            else if (key == "<tab>")
                Backend->PressKey(VK_TAB);
            else if (key == "<shift-tab>")
                Backend->PressKey(VK_TAB, {ssShift});
            else if (key == "<home>")
                Backend->PressKey(VK_HOME);
            else if (key == "<end>")
                Backend->PressKey(VK_END);
            else if (key == "<back>")
                Backend->PressKey(VK_BACK);
            else
                Backend->Char(key);
        }
    }
    // A screen point inside a field, at its horizontal centre.
    TPoint FieldPoint(int index) {
        // The rectangle is relative to the picker, while the backend's mouse calls take screen
        // points.
        const TRect r = Picker->FieldRect(index);
        return Picker->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }

    TForm* Form = nullptr;
    TTimePicker* Picker = nullptr;
    // OnChange calls since the test began or last set this to 0; MakePicker does not reset it.
    int Changes = 0;
};

struct KeyCase {
    const char* Format;
    int Start; // seconds since midnight
    const char* Keys;
    int Expected;
    // Index of the field that has to be selected once the keys are played, counted from 0 at the
    // left.
    int SelectedAfter;
};

// Counts the dialog keys the form hands to its children.
class TDialogKeyWatcher : public TCustomControl {
public:
    // Being a tab stop lets the Tab key move the focus here from the picker.
    explicit TDialogKeyWatcher(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    int DialogKeys = 0;

protected:
    void Dispatch(TMessage& message) override {
        if (message.Msg == CM_DIALOGKEY)
            ++DialogKeys;
        // The message is passed on after counting, so the control still behaves as it would
        // without the counter.
        TCustomControl::Dispatch(message);
    }
};

} // namespace

TEST_F(TimePickerTest, KeysEditTheFieldsOfBothFormats) {
    // Stepping wraps within a field and never carries: 23:59 with hours up is 00:59. A digit that
    // could still begin a two-digit value waits, so "1" stays in the hours, while "7" moves on at
    // once because 70 is no hour. "29" is cut to 23. In the minutes, "73" first gives 7, then 3
    // starts afresh and leaves 3. Parts of the time the format does not show are kept, as when 5
    // hours survive a step in nn:ss.
    const std::vector<KeyCase> cases = {
        // hours and minutes
        {"hh:nn", 23 * 3600 + 59 * 60, "<up>", 59 * 60, 0},
        {"hh:nn", 0, "<down>", 23 * 3600, 0},
        {"hh:nn", 10 * 3600 + 59 * 60, "<right><up>", 10 * 3600, 1},
        {"hh:nn", 10 * 3600, "<right><down>", 10 * 3600 + 59 * 60, 1},
        {"hh:nn", 10 * 3600, "<right><right><right><up>", 10 * 3600 + 60, 1},
        {"hh:nn", 10 * 3600, "<right><left><left><up>", 11 * 3600, 0},
        {"hh:nn", 10 * 3600, "<tab><up>", 10 * 3600 + 60, 1},
        {"hh:nn", 10 * 3600, "<tab><shift-tab><down>", 9 * 3600, 0},
        {"hh:nn", 10 * 3600 + 30 * 60, "<end>", 23 * 3600 + 30 * 60, 0},
        {"hh:nn", 10 * 3600 + 30 * 60, "<right><end>", 10 * 3600 + 59 * 60, 1},
        {"hh:nn", 10 * 3600 + 30 * 60, "<home>", 30 * 60, 0},
        {"hh:nn", 10 * 3600 + 30 * 60, "<right><back>", 10 * 3600, 1},
        {"hh:nn", 0, "15", 15 * 3600, 1},
        {"hh:nn", 0, "1542", 15 * 3600 + 42 * 60, 1},
        {"hh:nn", 0, "7", 7 * 3600, 1},
        {"hh:nn", 0, "29", 23 * 3600, 1},
        {"hh:nn", 0, "1", 1 * 3600, 0},
        {"hh:nn", 0, "1<up>", 2 * 3600, 0},
        {"hh:nn", 0, "<right>73", 3 * 60, 1},
        {"hh:nn", 0, "a:x-", 0, 0},
        // the seconds of an hours-and-minutes picker stay as they were
        {"hh:nn", 10 * 3600 + 5, "<up>", 11 * 3600 + 5, 0},
        // minutes and seconds
        {"nn:ss", 59 * 60, "<up>", 0, 0},
        {"nn:ss", 1 * 60, "<right><down>", 1 * 60 + 59, 1},
        {"nn:ss", 0, "<end><right><end>", 59 * 60 + 59, 1},
        {"nn:ss", 59 * 60 + 59, "<home><right><back>", 0, 1},
        {"nn:ss", 0, "6", 6 * 60, 1},
        {"nn:ss", 0, "0115", 1 * 60 + 15, 1},
        {"nn:ss", 0, "59<left><down>", 58 * 60, 0},
        {"nn:ss", 3600 * 5, "<up>", 3600 * 5 + 60, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " " + c.Keys);
        // Each case gets a fresh picker, so no half-typed digit or selection carries over. On the
        // first pass Picker is null, which delete accepts.
        delete Picker;
        Changes = 0;
        MakePicker(c.Format);
        // Start is in seconds and a TDateTime counts days, hence the division by 86400. Setting
        // the time from code does not raise OnChange, so Changes counts only what the keys do.
        Picker->SetTime(c.Start / 86400.0);
        // Without the focus the keys would go elsewhere and the checks below would mean nothing.
        ASSERT_TRUE(Picker->Focused());
        Play(c.Keys);
        EXPECT_EQ(SecondsOf(*Picker), c.Expected);
        EXPECT_EQ(Picker->SelectedField(), c.SelectedAfter);
        EXPECT_TRUE(Picker->Focused());
        // Only whether a change was reported is compared, not how often, since "1542" may report
        // several on its way.
        EXPECT_EQ(Changes > 0, c.Expected != c.Start);
    }
}

TEST_F(TimePickerTest, TabLeavesAtTheLastFieldAndEnterAndEscapeStayWithThePicker) {
    MakePicker("hh:nn");
    auto* other = Create<TDialogKeyWatcher>(Form);
    other->SetBounds(10, 60, 50, 20);
    other->SetParent(Form);
    // Focus is set again so that the Tab sequence starts from the picker whatever adding the
    // second control did.
    Picker->SetFocus();
    Play("<tab>");
    EXPECT_TRUE(Picker->Focused());
    EXPECT_EQ(Picker->SelectedField(), 1);
    // The minutes are the last field, so this Tab is no longer used inside the picker and moves
    // the focus on.
    Play("<tab>");
    EXPECT_TRUE(other->Focused());
    Play("<shift-tab>");
    EXPECT_TRUE(Picker->Focused());

    // The answer to WM_GETDLGCODE tells the form which keys the control wants for itself. With
    // DLGC_WANTALLKEYS set, Escape and Enter are not treated as dialog keys.
    const intptr_t code = Picker->Perform(WM_GETDLGCODE);
    EXPECT_NE(code & DLGC_WANTARROWS, 0);
    EXPECT_NE(code & DLGC_WANTALLKEYS, 0);
    Backend->PressKey(VK_ESCAPE);
    Backend->PressKey(VK_RETURN);
    // Had either key been treated as a dialog key, the form would have handed it to the watcher as
    // well. The last lines of the test confirm that the watcher does count such a key.
    EXPECT_EQ(other->DialogKeys, 0);
    EXPECT_TRUE(Picker->Focused());
    // Elsewhere the same key is a dialog key.
    other->SetFocus();
    Backend->PressKey(VK_ESCAPE);
    EXPECT_EQ(other->DialogKeys, 1);
}

TEST_F(TimePickerTest, ClickSelectsTheFieldAndFocuses) {
    MakePicker("hh:nn");
    // The second picker takes the focus first, so the click has to bring it back. It has no
    // OnChange handler and cannot affect Changes.
    auto* other = Create<TTimePicker>(Form);
    other->SetBounds(10, 60, 120, 32);
    other->SetParent(Form);
    other->SetFocus();
    Backend->Click(FieldPoint(1));
    EXPECT_TRUE(Picker->Focused());
    EXPECT_EQ(Picker->SelectedField(), 1);
    // Left of every field is nearest to the first one.
    Backend->Click(Picker->ClientToScreen({1, 16}));
    EXPECT_EQ(Picker->SelectedField(), 0);
    // Clicking selects a field but leaves the time alone, so no change is reported.
    EXPECT_EQ(Changes, 0);
}

TEST_F(TimePickerTest, WheelStepsTheFieldUnderTheMouse) {
    MakePicker("nn:ss");
    Picker->SetTime(At(0, 10, 0));
    // One notch is 120 and a negative value turns down. The seconds go from 0 to 59 and the
    // minutes stay at 10, as with the arrow keys. The wheel also selects the field it acts on.
    Backend->Wheel(FieldPoint(1), -120);
    EXPECT_EQ(SecondsOf(*Picker), 10 * 60 + 59);
    EXPECT_EQ(Picker->SelectedField(), 1);
    EXPECT_EQ(Changes, 1);
    // Two notches in one message move the minutes from 10 to 12 but report a single change.
    Backend->Wheel(FieldPoint(0), 240);
    EXPECT_EQ(SecondsOf(*Picker), 12 * 60 + 59);
    EXPECT_EQ(Picker->SelectedField(), 0);
    EXPECT_EQ(Changes, 2);
    // Parts of a notch add up to one step.
    Backend->Wheel(FieldPoint(0), 60);
    EXPECT_EQ(SecondsOf(*Picker), 12 * 60 + 59);
    Backend->Wheel(FieldPoint(0), 60);
    EXPECT_EQ(SecondsOf(*Picker), 13 * 60 + 59);
    EXPECT_EQ(Changes, 3);
    // A disabled picker leaves the wheel alone.
    Picker->SetEnabled(false);
    Backend->Wheel(FieldPoint(0), 120);
    EXPECT_EQ(SecondsOf(*Picker), 13 * 60 + 59);
}

TEST_F(TimePickerTest, OnChangeRunsOnlyForUserChanges) {
    MakePicker("hh:nn");
    Picker->SetTime(At(5, 30));
    // Switching the format and back leaves the time as it was and reports nothing.
    Picker->SetTimeFormat("nn:ss");
    Picker->SetTimeFormat("hh:nn");
    // Writing through the published property counts as a change from code too, just like SetTime.
    SetFloatProp(*Picker, "Time", At(6, 0));
    EXPECT_EQ(Changes, 0);
    // Home sets the hours from 6 to 0, the first change made by a user.
    Play("<home>");
    EXPECT_EQ(Changes, 1);
    // Home finds the hours already at 0, the arrows only move the selection, and typing 0 leaves
    // the minutes at 0. Input that ends in the same time must not raise OnChange.
    Play("<home><left><right>0");
    EXPECT_EQ(Changes, 1); // nothing changed
    // The minutes are still selected, so this step and the digit typed after it each change them
    // once.
    Play("<up>");
    EXPECT_EQ(Changes, 2);
    Play("4");
    EXPECT_EQ(Changes, 3);
}

TEST_F(TimePickerTest, TimeKeepsTheTimeOfDayToTheSecond) {
    MakePicker("nn:ss");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Set is in days, with the time of day in the fraction. For negative values the fraction
    // counts by its size: -1.25 is 6:00, not 18:00. Values with no usable time of day, such as
    // NaN, infinity and 1e300, give midnight.
    struct Case {
        const char* What;
        rtl::TDateTime Set;
        int Seconds;
    } cases[] = {
        {"midnight", 0, 0},
        {"noon", 0.5, 12 * 3600},
        {"a duration of 75 s", 75.0 / 86400, 75},
        {"5400 s", 5400.0 / 86400, 5400},
        {"last second", At(23, 59, 59), 86399},
        {"date dropped", 45000.25, 6 * 3600},
        {"before 1899-12-30", -1.25, 6 * 3600},
        {"milliseconds dropped", At(1, 2, 3) + 0.4 / 86400, 3723},
        {"not a number", nan, 0},
        {"infinite", inf, 0},
        {"huge", 1e300, 0},
    };
    for (const Case& c : cases) {
        // A different time is set first. Otherwise a value that was silently ignored could pass,
        // above all in the cases that expect 0.
        Picker->SetTime(At(7, 7, 7));
        Picker->SetTime(c.Set);
        EXPECT_EQ(SecondsOf(*Picker), c.Seconds) << c.What;
        EXPECT_LT(Picker->Time(), 1.0) << c.What;
        // Round trip: what it gives back it takes as the same time.
        const rtl::TDateTime t = Picker->Time();
        Picker->SetTime(t);
        // The doubles are compared exactly, so a time read and written back must not drift even in
        // its last bit.
        EXPECT_EQ(Picker->Time(), t) << c.What;
    }
}

TEST_F(TimePickerTest, FormatsAreCheckedAndSplitIntoFields) {
    MakePicker("hh:nn");
    // Letter case does not matter, but each field needs two letters and may occur only once.
    // Minutes are nn, so hh:mm is refused, and a format with separators alone has no field. A
    // separator may be a multi-byte UTF-8 character, as in the last row.
    struct Case {
        const char* Format;
        int Fields; // 0: invalid
    } cases[] = {
        {"hh:nn", 2}, {"nn:ss", 2},       {"HH:NN", 2}, {"hh:nn:ss", 3},
        {"hh.nn", 2}, {" hh h ", 0},      {"hh", 1},    {"(ss)", 1},
        {"", 0},      {"xx:nn", 0},       {"h:nn", 0},  {"hh:mm", 0},
        {"hh:hh", 0}, {"hh nn ss hh", 0}, {"::", 0},    {"hh\xE2\x80\xA2nn", 2},
    };
    for (const Case& c : cases) {
        // Starting from a known format lets the refused cases show that a failed call leaves both
        // the format and its fields untouched.
        Picker->SetTimeFormat("nn:ss");
        if (c.Fields == 0) {
            EXPECT_THROW(Picker->SetTimeFormat(c.Format), rtl::EConvertError) << c.Format;
            EXPECT_EQ(Picker->TimeFormat(), "nn:ss") << c.Format;
            EXPECT_EQ(Picker->FieldCount(), 2) << c.Format;
        } else {
            Picker->SetTimeFormat(c.Format);
            // The format comes back as it was given: "HH:NN" is not turned into lower case.
            EXPECT_EQ(Picker->TimeFormat(), c.Format);
            EXPECT_EQ(Picker->FieldCount(), c.Fields) << c.Format;
        }
    }
    // A lone surrogate is no valid text.
    EXPECT_THROW(Picker->SetTimeFormat("hh\xED\xA0\x80nn"), rtl::EConvertError);
}

TEST_F(TimePickerTest, DefaultsAndPublishedProperties) {
    // This picker has an owner but no parent, so its defaults and properties are checked without a
    // form on screen.
    auto* picker = Create<TTimePicker>(App.get());
    EXPECT_EQ(picker->TimeFormat(), "hh:nn");
    EXPECT_EQ(picker->Time(), 0.0);
    EXPECT_TRUE(picker->TabStop());
    EXPECT_EQ(picker->FieldCount(), 2);
    for (const char* name : {"BorderColor", "HighlightColor", "HotColor", "PopupColor", "SelectionColor",
                             "SelectionFontColor"}) {
        SetOrdProp(*picker, name, 0x123456);
        EXPECT_EQ(GetOrdProp(*picker, name), 0x123456) << name;
    }
    // Reading through the getter shows that the property and the method reach the same value.
    EXPECT_EQ(picker->PopupColor(), 0x123456);
    SetStrProp(*picker, "TimeFormat", "nn:ss");
    EXPECT_EQ(picker->TimeFormat(), "nn:ss");
    EXPECT_TRUE(IsPublishedProp(*picker, "OnChange"));
}

namespace {

// Presented pixels keep red in the low byte, as TColor does, so only a full alpha byte has to be
// added for an exact comparison.
uint32_t Opaque(TColor c) {
    return 0xFF000000u | static_cast<uint32_t>(ColorToRGB(c));
}
int Red(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}
int Green(uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}

} // namespace

TEST_F(TimePickerTest, ColoursReachThePresentedPixels) {
    MakePicker("hh:nn");
    Picker->SetTime(At(12, 34));
    // The colours are told apart by channel, with red in the low byte. Normal text is pure green,
    // selected text pure blue and the selection background dark red, so a single channel shows
    // where a pixel came from.
    constexpr TColor Back = 0x000000, Border = 0x0000FF, Hot = 0x00FFFF, Highlight = 0xFF00FF,
                     Selection = 0x000080, SelectionFont = 0xFF0000, Text = 0x00FF00;
    Picker->SetColor(Back);
    Picker->SetBorderColor(Border);
    Picker->SetHotColor(Hot);
    Picker->SetHighlightColor(Highlight);
    Picker->SetSelectionColor(Selection);
    Picker->SetSelectionFontColor(SelectionFont);
    Picker->SetPopupColor(0x808080);
    Picker->Font().SetColor(Text);
    Picker->Font().SetHeight(-20);

    // Pixels of a field rectangle, in form coordinates.
    const auto fieldPixels = [&](int index) {
        // Field rectangles are relative to the picker, so its Left and Top are added to reach form
        // coordinates.
        const TRect r = Picker->FieldRect(index);
        std::vector<uint32_t> pixels;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                pixels.push_back(Form->PresentedPixel(Picker->Left() + x, Picker->Top() + y));
        return pixels;
    };
    // Column 0 is the border itself, and 16 is halfway down the height of 32, away from the
    // corners.
    const auto border = [&] { return Form->PresentedPixel(Picker->Left(), Picker->Top() + 16); };

    // Focused: highlighted border, the selected field on the selection colour in its font colour,
    // the other field in the font colour on the background.
    App->ProcessMessages();
    EXPECT_EQ(border(), Opaque(Highlight));
    EXPECT_EQ(Form->PresentedPixel(Picker->Left() + 2, Picker->Top() + 2), Opaque(Back));
    const TRect selected = Picker->FieldRect(0);
    EXPECT_EQ(Form->PresentedPixel(Picker->Left() + selected.Left, Picker->Top() + selected.Top),
              Opaque(Selection));
    // Glyph edges are blended with the background, so text is recognised by a strong channel, not
    // by an exact colour. Normal text on black can only give shades of green, so any red or blue
    // in the other field would mean that the selection had spilled into it.
    bool selectionText = false, plainText = false, selectionInOther = false;
    for (uint32_t p : fieldPixels(0))
        selectionText |= Blue(p) > 0x80 && Green(p) == 0;
    for (uint32_t p : fieldPixels(1)) {
        plainText |= Green(p) > 0x80 && Blue(p) == 0 && Red(p) == 0;
        selectionInOther |= Blue(p) != 0 || Red(p) != 0;
    }
    EXPECT_TRUE(selectionText);
    EXPECT_TRUE(plainText);
    EXPECT_FALSE(selectionInOther);

    // The selection follows the selected field.
    Play("<right>");
    // The key press only changes the state; pending messages have to be processed before the new
    // pixels can be read.
    App->ProcessMessages();
    const TRect second = Picker->FieldRect(1);
    EXPECT_EQ(Form->PresentedPixel(Picker->Left() + second.Left, Picker->Top() + second.Top),
              Opaque(Selection));
    // The rectangle taken earlier still marks the first field, which must have gone back to the
    // plain background.
    EXPECT_EQ(Form->PresentedPixel(Picker->Left() + selected.Left, Picker->Top() + selected.Top),
              Opaque(Back));

    // Without the focus: no selection, the border colour; hovered: the hot colour.
    Form->SetActiveControl(nullptr);
    App->ProcessMessages();
    EXPECT_EQ(border(), Opaque(Border));
    EXPECT_EQ(Form->PresentedPixel(Picker->Left() + second.Left, Picker->Top() + second.Top), Opaque(Back));
    Backend->MouseMove(Picker->ClientToScreen({2, 2}));
    App->ProcessMessages();
    EXPECT_EQ(border(), Opaque(Hot));
    // The picker covers 10 to 130 across and 10 to 42 down, so this point is well outside and ends
    // the hover.
    Backend->MouseMove(Form->ClientToScreen({300, 250}));
    App->ProcessMessages();
    EXPECT_EQ(border(), Opaque(Border));
}
