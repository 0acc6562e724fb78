/*
 * Drives a button on a shown form with simulated mouse, keyboard and timer input, then checks its
 * callbacks, colours, geometry and painted pixels. The fixture's handlers append a word to a
 * shared log, so comparing that log with an expected list checks which events fired and in what
 * order. Expected colours are worked out from the theme separately from the button, then compared
 * with its colour set or with pixels read back from the form. Table-driven tests reuse one button
 * across their rows, so a row either resets what the previous one changed or deliberately builds
 * on it. Messages have to be processed between a change and a pixel read.
 */
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

// A button of 140 x 35 at (20, 20) on a shown white form, light theme, without colour animation.
class ButtonTest : public FrameworkTest {
protected:
    // The theme manager has to exist before the form and button, because the light theme is forced
    // through its global pointer first. Animation is switched off so that a state change shows its
    // final colour at once; the animation test turns it back on. The last ProcessMessages handles
    // the pending work of showing and placing the button before a test begins.
    void SetUp() override {
        FrameworkTest::SetUp();
        InitializeThemeManager();
        GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        Form = ShowForm();
        Form->SetColor(0xFFFFFF);
        Button = vcl::Create<FXButton>(Form);
        Button->SetAnimation(false);
        Button->SetBounds(20, 20, 140, 35);
        Button->SetParent(Form);
        Button->OnClick = [this](vcl::TObject*) { Log.push_back("click"); };
        Button->OnCheck = [this](vcl::TObject*) { Log.push_back("check"); };
        Button->OnDropDown = [this](vcl::TObject*) { Log.push_back("dropdown"); };
        Button->OnOpenLink = [this](vcl::TObject*) { Log.push_back("link"); };
        App->ProcessMessages();
    }
    // App is released while the theme manager still exists, so anything destroyed along with it
    // can still reach GlobalThemeManager. The base TearDown comes last, mirroring SetUp.
    void TearDown() override {
        App.reset();
        FinalizeThemeManager();
        FrameworkTest::TearDown();
    }
    // The explicit UpdateTheme refreshes this button's colours, so a caller can read them right
    // after the call without processing messages. Other buttons a test has created get no such
    // call.
    void SetDark(bool dark) {
        GlobalThemeManager->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Button->UpdateTheme(false);
    }
    // Half of 140 x 35 with the fraction dropped, in screen coordinates because that is what the
    // mouse calls of Backend are given. It matches the middle only while the button keeps the size
    // set in SetUp.
    vcl::TPoint Middle() const { return Button->ClientToScreen(vcl::TPoint{70, 17}); }
    // $AABBGGRR on the form at a button point, after pending paints.
    uint32_t Pixel(int x, int y) {
        // A property change only takes effect on screen once its paint message has run, so reading
        // first would return the previous picture.
        App->ProcessMessages();
        // The 20s are the button's position from SetUp, so Pixel(6, 17) reads the form at (26,
        // 37). A test that moves the button can't use this helper unchanged.
        return Form->PresentedPixel(20 + x, 20 + y);
    }
    // Presented pixels carry alpha in the top byte and a TColor does not. White, 0x00FFFFFF,
    // becomes 0xFFFFFFFF and can then be compared directly.
    static uint32_t Opaque(vcl::TColor c) { return 0xFF000000u | vcl::ColorToRGB(c); }

    // Neither pointer is freed by the fixture; the button is created with the form as its owner.
    vcl::TForm* Form = nullptr;
    FXButton* Button = nullptr;
    // Event names in firing order. Tests clear it after their preparations so that only the step
    // under test is counted.
    std::vector<std::string> Log;
};

// Reference values for one kind in one theme. Fore and ForePress are the colours before the
// readability adjustment, so a comparison with the button's text colours must pass them through
// ReadableColor with the matching fill. Hover text has no entry because it starts from Fore too.
struct Palette {
    vcl::TColor None, Hover, Press, Fore, ForePress;
    double Border;
};

// The colours each kind takes from the theme's system colours.
Palette Expected(FXButtonKind kind, bool dark) {
    const FXCompleteColorSet& s = GlobalThemeManager->SystemColor;
    // The sign carries the theme: a is +10 in dark and -10 in light, b is +5 and -5. The formulas
    // below can then be written once for both themes.
    const int a = dark ? 10 : -10, b = dark ? 5 : -5;
    switch (kind) {
    // Accent shifts the opposite way to the flat hover: in the light theme hover is +10 and press
    // is +15, in the dark theme -10 and -15. Its text is the theme's background colour, since the
    // fill is the accent itself.
    case FXButtonKind::Accent: {
        const vcl::TColor acc = s.GetAccent();
        return {acc,
                ShiftColorChannels(acc, -a),
                ShiftColorChannels(acc, -(a + b)),
                s.GetBackGround(),
                MixColors(s.GetBackGround(), acc, 100),
                1};
    }
    // At rest the fill equals the background and the border is 0, so only the text stands out. The
    // pressed shade is derived from the interior colour, not from the background that the other
    // two fills use.
    case FXButtonKind::Flat:
        return {s.GetBackGround(),
                ShiftColorChannels(s.GetBackGround(), a),
                ShiftColorChannels(s.GetBackGroundInterior(), -a),
                s.GetForeGround(),
                MixColors(s.GetForeGround(), s.GetBackGround(), 100),
                0};
    // The accent is used for the text instead of the fill. Pressing moves the background by 5
    // against the hover direction: in the light theme hover is -10 and press is +5.
    case FXButtonKind::Link:
        return {s.GetBackGround(),
                ShiftColorChannels(s.GetBackGround(), a),
                ShiftColorChannels(s.GetBackGround(), -b),
                s.GetAccent(),
                ShiftColorChannels(s.GetAccent(), -a),
                0};
    // Hover builds on the resting fill, while press starts again from the interior colour. In the
    // light theme rest is interior +5, hover is that -10, and press is interior +10. Callers pass
    // Normal for drop-downs and unchecked toggles, so those land here as well.
    default: {
        const vcl::TColor none = ShiftColorChannels(s.GetBackGroundInterior(), -b);
        return {none,
                ShiftColorChannels(none, a),
                ShiftColorChannels(s.GetBackGroundInterior(), -a),
                s.GetForeGround(),
                MixColors(s.GetForeGround(), none, 100),
                1};
    }
    }
}

} // namespace

// Uses a fresh button, because the fixture's own one already has its animation, bounds and
// handlers changed. The state timer holds its 1000 interval before it is ever enabled, matching
// StateDuration.
TEST_F(ButtonTest, StartsWithTheDocumentedDefaults) {
    auto* b = vcl::Create<FXButton>(Form);
    EXPECT_EQ(b->Text(), "Button");
    EXPECT_EQ(b->Width(), 140);
    EXPECT_EQ(b->Height(), 35);
    EXPECT_TRUE(b->TabStop());
    EXPECT_TRUE(b->Animation());
    EXPECT_EQ(b->ButtonKind(), FXButtonKind::Normal);
    EXPECT_EQ(b->Roundness(), 10);
    EXPECT_EQ(b->LineWidth(), 3);
    EXPECT_EQ(b->ImageScale(), 1.25);
    EXPECT_EQ(b->StateDuration(), 1000);
    EXPECT_FALSE(b->StateTimer().Enabled());
    EXPECT_EQ(b->StateTimer().Interval(), 1000u);
    EXPECT_FALSE(b->RepeatTimer().Enabled());
    EXPECT_FALSE(b->Image()->GetEnabled());
    EXPECT_FALSE(b->StateImage()->GetEnabled());
}

TEST_F(ButtonTest, ColoursFollowTheKindAndTheTheme) {
    struct Case {
        FXButtonKind Kind;
        bool Checked;
        // The kind whose palette is expected, which can differ from Kind: a checked toggle looks
        // like Accent, an unchecked one like Normal or Flat.
        FXButtonKind Shows;
        vcl::TCursor Cursor;
    } cases[] = {
        {FXButtonKind::Normal, false, FXButtonKind::Normal, vcl::crDefault},
        {FXButtonKind::Accent, false, FXButtonKind::Accent, vcl::crDefault},
        {FXButtonKind::Flat, false, FXButtonKind::Flat, vcl::crDefault},
        {FXButtonKind::Link, false, FXButtonKind::Link, vcl::crHandPoint},
        {FXButtonKind::Dropdown, false, FXButtonKind::Normal, vcl::crDefault},
        {FXButtonKind::Toggle, false, FXButtonKind::Normal, vcl::crDefault},
        {FXButtonKind::Toggle, true, FXButtonKind::Accent, vcl::crDefault},
        {FXButtonKind::FlatToggle, false, FXButtonKind::Flat, vcl::crDefault},
        {FXButtonKind::FlatToggle, true, FXButtonKind::Accent, vcl::crDefault},
    };
    for (bool dark : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(c.Kind) << " checked " << c.Checked << " dark " << dark);
            SetDark(dark);
            Button->SetButtonKind(c.Kind);
            Button->SetChecked(c.Checked);
            // The kind and the checked state were changed after SetDark refreshed the colours, so
            // they are refreshed again before being read.
            Button->UpdateTheme(false);
            const Palette p = Expected(c.Shows, dark);
            const FXColorStateSet& got = Button->ButtonColors();
            EXPECT_EQ(got.GetBackgroundNone(), p.None);
            EXPECT_EQ(got.GetBackgroundHover(), p.Hover);
            EXPECT_EQ(got.GetBackgroundPress(), p.Press);
            // The theme's text colour, or its shade that stays readable on the state's fill.
            EXPECT_EQ(got.GetForeGroundNone(), ReadableColor(p.Fore, p.None));
            // The starting colour is the same as at rest, but readability is judged against the
            // hover fill, so the result may differ from the resting text.
            EXPECT_EQ(got.GetForeGroundHover(), ReadableColor(p.Fore, p.Hover));
            EXPECT_EQ(got.GetForeGroundPress(), ReadableColor(p.ForePress, p.Press));
            EXPECT_EQ(Button->BorderWidth(), p.Border);
            EXPECT_EQ(Button->Cursor(), c.Cursor);
        }
}

TEST_F(ButtonTest, DisabledGreysAccentAndRestingColoursOnly) {
    Button->SetButtonKind(FXButtonKind::Accent);
    // Expected reads only the theme and not the button, so this palette describes the enabled look
    // whatever state the button is in.
    const Palette p = Expected(FXButtonKind::Accent, false);
    Button->SetEnabled(false);
    Button->UpdateTheme(false);
    const FXColorStateSet& got = Button->ButtonColors();
    const vcl::TColor grey = ColorToGrey(p.None);
    EXPECT_EQ(Button->DrawColors().GetAccent(), ColorToGrey(GlobalThemeManager->SystemColor.GetAccent()));
    EXPECT_EQ(got.GetBackgroundNone(), grey);
    // The order matters: the text is first made readable on the coloured fill, then greyed, and
    // only then mixed with the grey fill.
    EXPECT_EQ(got.GetForeGroundNone(), MixColors(grey, ColorToGrey(ReadableColor(p.Fore, p.None)), 100));
    // Hover and press keep their enabled colours; disabling replaces just the resting pair and the
    // accent used for drawing.
    EXPECT_EQ(got.GetBackgroundHover(), p.Hover);
    EXPECT_EQ(got.GetBackgroundPress(), p.Press);
    EXPECT_EQ(got.GetForeGroundHover(), ReadableColor(p.Fore, p.Hover));
}

TEST_F(ButtonTest, ClicksActByKind) {
    // Starts from a non-zero result so that the button's own 0 is visible when it arrives. With 0
    // already there, the check in the loop would pass even if nothing had been handed over.
    Form->SetModalResult(vcl::mrCancel);
    struct Case {
        const char* What;
        FXButtonKind Kind;
        // When false, a toggle still fires its check event but leaves Checked alone, as the third
        // row shows.
        bool AutomaticCheck;
        // The order is part of the expectation: the event specific to the kind comes before the
        // general click.
        std::vector<std::string> Fired;
        bool CheckedAfter;
    } cases[] = {
        {"normal", FXButtonKind::Normal, true, {"click"}, false},
        {"toggle checks", FXButtonKind::Toggle, true, {"check", "click"}, true},
        {"toggle without automatic check", FXButtonKind::Toggle, false, {"check", "click"}, false},
        {"flat toggle checks", FXButtonKind::FlatToggle, true, {"check", "click"}, true},
        {"drop-down without a menu", FXButtonKind::Dropdown, true, {"dropdown", "click"}, false},
        {"link without an address", FXButtonKind::Link, true, {"link", "click"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Button->SetButtonKind(c.Kind);
        // Undoes the previous toggle row. It runs before the log is cleared, so the log holds only
        // what the click below causes.
        Button->SetChecked(false);
        Button->SetAutomaticCheck(c.AutomaticCheck);
        Log.clear();
        // Goes through simulated mouse input rather than calling Click directly, so the press and
        // release handling is covered too.
        Backend->Click(Middle());
        EXPECT_EQ(Log, c.Fired);
        EXPECT_EQ(Button->Checked(), c.CheckedAfter);
        // Modal result 0 is handed to the form as well.
        EXPECT_EQ(Form->ModalResult(), 0);
        Form->SetModalResult(vcl::mrCancel);
    }
    // Setting Checked from code fires nothing.
    Log.clear();
    // The last row left the button unchecked, so setting Checked to true here is a real change and
    // not a repeat of the current value.
    Button->SetButtonKind(FXButtonKind::Toggle);
    Button->SetChecked(true);
    EXPECT_TRUE(Log.empty());
}

TEST_F(ButtonTest, ModalResultUnlessTheHandlerDeclines) {
    Button->SetModalResult(vcl::mrOk);
    struct Case {
        bool Send;
        vcl::TModalResult Expected;
    };
    for (const Case c : {Case{true, vcl::mrOk}, Case{false, vcl::mrNone}}) {
        SCOPED_TRACE(c.Send);
        // Clears the mrOk left by the first pass; otherwise the declining pass would find the old
        // value and fail.
        Form->SetModalResult(vcl::mrNone);
        Button->OnBeforeModalResult = [&](vcl::TObject* sender, bool& send) {
            EXPECT_EQ(sender, Button);
            // The flag arrives already true, so a handler that leaves it alone lets the result
            // through. Setting it to false leaves the form at mrNone.
            EXPECT_TRUE(send);
            send = c.Send;
        };
        Button->Click();
        EXPECT_EQ(Form->ModalResult(), c.Expected);
    }
}

TEST_F(ButtonTest, DropDownOpensItsMenuBelowTheButton) {
    auto* menu = vcl::Create<FXPopupMenu>(Form);
    // Without an opening animation the window can be measured after a single round of messages.
    menu->SetAnimationType(FXAnimateSelection::Instant);
    menu->Items()->AddNew()->SetText("One");
    Button->SetButtonKind(FXButtonKind::Dropdown);
    Button->SetDropDown(menu);
    Button->Click();
    App->ProcessMessages();
    // Stops the test here on failure, because the checks below go through the menu's window.
    ASSERT_TRUE(menu->IsOpen());
    // The drop-down hands its own width to the menu as a lower limit. The window checked below is
    // 215 wide, so the limit of 140 does not decide the width here.
    EXPECT_EQ(menu->MinimumWidth(), 140);
    EXPECT_EQ(menu->Window()->Left(), Form->ClientToScreen(vcl::TPoint{20, 0}).X);
    // The button starts at 20 and is 35 high, and the menu keeps a gap of 5, which puts its top at
    // 60 on the form.
    EXPECT_EQ(menu->Window()->Top(), Form->ClientToScreen(vcl::TPoint{0, 20 + 35 + 5}).Y);
    EXPECT_EQ(menu->Window()->Width(), 215);
    EXPECT_EQ(Log, (std::vector<std::string>{"dropdown", "click"}));
    // A freed menu is forgotten.
    vcl::Free(menu);
    EXPECT_EQ(Button->DropDown(), nullptr);
}

TEST_F(ButtonTest, StateDisplayTogglesOrTimesOut) {
    Button->SetStateText("Done");
    // This makes a click switch the state display on; the duration then decides whether another
    // click or the timer ends it.
    Button->SetAutoStateToggle(true);
    struct Step {
        const char* What;
        std::function<void()> Do;
        bool Shown;
    };
    // Without a duration each click flips it and nothing ends it.
    Button->SetStateDuration(0);
    // The rows depend on each other and must run in this order, since each starts from the state
    // the one before left behind.
    const Step flips[] = {
        {"first click", [&] { Button->Click(); }, true},
        {"time passes", [&] { Timers.Advance(5000); }, true},
        {"second click", [&] { Button->Click(); }, false},
    };
    for (const Step& s : flips) {
        SCOPED_TRACE(s.What);
        s.Do();
        EXPECT_EQ(Button->StateEnabled(), s.Shown);
        EXPECT_EQ(Button->DisplayedText(), s.Shown ? "Done" : "Button");
    }
    // With a duration each click shows it again and restarts the wait.
    Button->SetStateDuration(1000);
    // The second click comes at 800 and restarts the full 1000. At 1600 the display is still on
    // although the first wait would have ended at 1000, and it goes off at 1800.
    const Step timed[] = {
        {"click", [&] { Button->Click(); }, true},
        {"most of the wait", [&] { Timers.Advance(800); }, true},
        {"click again restarts", [&] { Button->Click(); }, true},
        {"the old end passes", [&] { Timers.Advance(800); }, true},
        {"the new end", [&] { Timers.Advance(200); }, false},
    };
    for (const Step& s : timed) {
        SCOPED_TRACE(s.What);
        s.Do();
        EXPECT_EQ(Button->StateEnabled(), s.Shown);
    }
    // The wait runs once: after the display ends, the timer is stopped and does not keep firing.
    EXPECT_FALSE(Button->StateTimer().Enabled());
}

TEST_F(ButtonTest, RepeatsWhileHeldDown) {
    Button->SetRepeatWhenPressed(true);
    Backend->MouseMove(Middle());
    Backend->MouseDown(Middle());
    // Pressing alone does not click; the first click comes from the repeat timer or from the
    // release.
    EXPECT_EQ(Log.size(), 0u);
    // The first repeat waits 500, later ones 50. Clicks therefore stand at 1 after 500, 2 after
    // 550 and 3 after 600.
    Timers.Advance(500);
    EXPECT_EQ(Log.size(), 1u);
    Timers.Advance(50);
    Timers.Advance(50);
    EXPECT_EQ(Log.size(), 3u);
    Backend->MouseUp(Middle());
    const size_t afterRelease = Log.size(); // the release clicks once more
    // As long as the initial delay and ten times the repeat interval, so a timer left running
    // would show up as extra clicks.
    Timers.Advance(500);
    EXPECT_EQ(Log.size(), afterRelease);
    EXPECT_FALSE(Button->RepeatTimer().Enabled());
}

TEST_F(ButtonTest, KeysPressAndClick) {
    // Key input goes to the focused control, so without this the button would see none of the
    // steps.
    Button->SetFocus();
    struct Step {
        const char* What;
        std::function<void()> Do;
        FXControlState State;
        // A running total since the start of the test, because the log is not cleared between
        // steps.
        size_t Clicks;
    } steps[] = {
        {"Enter down", [&] { Backend->KeyDown(vcl::VK_RETURN); }, FXControlState::Press, 0},
        {"Enter up", [&] { Backend->KeyUp(vcl::VK_RETURN); }, FXControlState::None, 0},
        {"Space typed",
         [&] {
             // A typed key is a press, its character and a release. The test expects one click
             // from the whole sequence, not one per message.
             Backend->KeyDown(vcl::VK_SPACE);
             Backend->Char(" ");
             Backend->KeyUp(vcl::VK_SPACE);
         },
         FXControlState::None, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        s.Do();
        App->ProcessMessages();
        EXPECT_EQ(Button->InteractionState(), s.State);
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), long(s.Clicks));
    }
}

TEST_F(ButtonTest, AHeldKeyClicksOnceUnlessTheButtonRepeats) {
    Button->SetFocus();
    // The keyboard repeats a held key as further presses with their characters, then one release.
    auto hold = [this](uint16_t key, const char* text) {
        // Three presses, each with its character, stand for one long hold; the single release
        // after the loop ends it.
        for (int i = 0; i < 3; ++i) {
            Backend->KeyDown(key);
            Backend->Char(text);
        }
        Backend->KeyUp(key);
    };
    struct Case {
        const char* Name;
        bool Repeats;
        uint16_t Key;
        const char* Text;
        long Clicks;
    } cases[] = {
        {"Space held", false, vcl::VK_SPACE, " ", 1},
        {"Return held", false, vcl::VK_RETURN, "\r", 1},
        {"Space held on a repeating button", true, vcl::VK_SPACE, " ", 3},
    };
    for (const Case& c : cases) {
        Log.clear();
        Button->SetRepeatWhenPressed(c.Repeats);
        // Timers are not advanced during a hold, so the clicks counted come from the key messages
        // and not from the repeat timer.
        hold(c.Key, c.Text);
        // The second hold shows that the release makes the key ready to click again. Expected
        // totals are 2 for a plain button and 6 for a repeating one, three per hold.
        hold(c.Key, c.Text);
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), 2 * c.Clicks) << c.Name << ": two holds";
    }

    Log.clear();
    Button->SetRepeatWhenPressed(true);
    Backend->MouseMove(Middle());
    Backend->MouseDown(Middle(), vcl::mbRight);
    // With the left button these two steps would pass the 500 delay and one repeat of 50, so a
    // wrongly accepted press would be visible in the log.
    Timers.Advance(500);
    Timers.Advance(50);
    Backend->MouseUp(Middle(), vcl::mbRight);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), 0) << "the right button never presses";
    EXPECT_FALSE(Button->RepeatTimer().Enabled());
}

TEST_F(ButtonTest, ReturnAndEscapePressTheFormsDefaultAndCancelButtonsOnce) {
    // Button (default, "click"), a cancel button and a plain one beside it, and an edit with the focus.
    Button->SetDefault(true);
    auto* cancel = vcl::Create<FXButton>(Form);
    cancel->SetBounds(20, 70, 140, 35);
    cancel->SetParent(Form);
    cancel->SetCancel(true);
    cancel->OnClick = [this](vcl::TObject*) { Log.push_back("cancel"); };
    auto* other = vcl::Create<FXButton>(Form);
    other->SetBounds(20, 120, 140, 35);
    other->SetParent(Form);
    other->OnClick = [this](vcl::TObject*) { Log.push_back("other"); };
    auto* edit = vcl::Create<FXEdit>(Form);
    edit->SetBounds(200, 20, 150, 35);
    edit->SetParent(Form);
    // Shows whether Return reached the edit. While an enabled default button exists the log must
    // hold "click" and no "enter".
    edit->OnEnterPressed = [this](vcl::TObject*) { Log.push_back("enter"); };
    // A key as the keyboard sends it, held for Repeats presses.
    auto key = [this](uint16_t k, const char* text, int repeats = 1) {
        // Returns a function instead of sending the keys at once, so that the table can store the
        // action and run it after the focus is set.
        return [this, k, text, repeats] {
            for (int i = 0; i < repeats; ++i) {
                Backend->KeyDown(k);
                Backend->Char(text);
            }
            Backend->KeyUp(k);
        };
    };
    struct Case {
        const char* Name;
        vcl::TWinControl* Focus;
        std::function<void()> Do;
        // The expected log. Inside the loop, plain Log is the fixture's record and c.Log is this
        // field.
        std::vector<std::string> Log;
    } cases[] = {
        {"Return in the edit presses the default button only", edit, key(vcl::VK_RETURN, "\r"), {"click"}},
        {"Escape presses the cancel button", edit, key(vcl::VK_ESCAPE, "\x1b"), {"cancel"}},
        {"a held Return presses once", edit, key(vcl::VK_RETURN, "\r", 3), {"click"}},
        {"Return on another button presses that one", other, key(vcl::VK_RETURN, "\r"), {"other"}},
        {"Escape on another button still cancels", other, key(vcl::VK_ESCAPE, "\x1b"), {"cancel"}},
    };
    for (const Case& c : cases) {
        c.Focus->SetFocus();
        App->ProcessMessages();
        // Cleared after the focus change has been processed, so that events from moving the focus
        // cannot count towards the key.
        Log.clear();
        c.Do();
        App->ProcessMessages();
        EXPECT_EQ(Log, c.Log) << c.Name;
    }

    // With the default button disabled, Return falls through to the edit and logs "enter". Escape
    // finds only a hidden cancel button and logs nothing.
    edit->SetFocus();
    Button->SetEnabled(false);
    cancel->SetVisible(false);
    Log.clear();
    key(vcl::VK_RETURN, "\r")();
    key(vcl::VK_ESCAPE, "\x1b")();
    EXPECT_EQ(Log, std::vector<std::string>{"enter"}) << "a disabled or hidden button is not pressed";
}

TEST_F(ButtonTest, TheDefaultButtonHasAnAccentEdge) {
    // A point 2 in from the left edge at mid height, on the edge line rather than the fill. Its
    // plain value is kept so that switching the default off can be checked to restore it exactly.
    const uint32_t before = Pixel(2, 17);
    Button->SetDefault(true);
    EXPECT_NE(Pixel(2, 17), before);
    Button->SetDefault(false);
    EXPECT_EQ(Pixel(2, 17), before);
    Button->SetDefault(true);
    // The mask removes the alpha byte so that the pixel can be compared as a plain colour.
    const vcl::TColor edge = vcl::TColor(Pixel(2, 17) & 0xFFFFFF);
    const vcl::TColor accent = vcl::ColorToRGB(GlobalThemeManager->SystemColor.GetAccent());
    // The edge pixel need only come close to the accent, not equal it.
    EXPECT_LT(ContrastRatio(edge, accent), 1.5) << std::hex << edge << " vs " << accent;
}

TEST_F(ButtonTest, CheckedTagIsTheFirstCheckedButtonsTag) {
    std::vector<FXButton*> row;
    for (int i = 0; i < 3; ++i) {
        auto* b = vcl::Create<FXButton>(Form);
        // Tags are 10, 11 and 12 in the order the buttons join the form.
        b->SetTag(10 + i);
        b->SetParent(Form);
        row.push_back(b);
    }
    Button->SetTag(1);
    // With nothing checked, the button answers with its own tag.
    EXPECT_EQ(Button->GetCheckedTag(), 1);
    // The later button is checked first on purpose. The answer of 11 shows that the buttons' order
    // on the form decides, not the order in which they were checked.
    row[2]->SetChecked(true);
    row[1]->SetChecked(true);
    EXPECT_EQ(Button->GetCheckedTag(), 11);
    // Without a parent there are no siblings to search, and the call must still return the
    // button's own tag.
    auto orphan = vcl::Make<FXButton>();
    orphan->SetTag(7);
    orphan->SetChecked(true);
    EXPECT_EQ(orphan->GetCheckedTag(), 7);
}

TEST_F(ButtonTest, LayoutBesideAndAboveTheIcon) {
    Button->Image()->SetTo(FXIconType::SegoeIcon, true);
    Button->SetBounds(20, 20, 140, 60);
    App->ProcessMessages();
    // A copy, taken before the cases change layout and text, so every case is measured against the
    // same area of 124 x 44.
    const vcl::TRect c = Button->CaptionRect();
    EXPECT_EQ(c, vcl::Rect(8, 8, 132, 52)); // 3 + 5 inside the button
    // The icon is treated as square: this width is also used below as its height.
    const int s = Button->ImageRect().Width();
    // An icon of size 0 would make the offsets below meaningless, so the test stops here.
    ASSERT_GT(s, 0);

    struct Case {
        const char* What;
        FXDrawLayout Layout;
        std::string Text;
        std::function<void()> Check;
    } cases[] = {
        {"text too wide for the side is cut to the remaining width", FXDrawLayout::Left, std::string(60, 'W'),
         [&] {
             EXPECT_EQ(Button->ImageRect().Left, c.Left);
             EXPECT_EQ(Button->TheTextRect().Left, c.Left + s + 5);
             EXPECT_EQ(Button->TheTextRect().Width(), c.Width() - s);
         }},
        {"short text on the right of the icon, centred", FXDrawLayout::Right, "Hi",
         [&] {
             EXPECT_GT(Button->TheTextRect().Left, c.Left);
             EXPECT_EQ(Button->ImageRect().Left, Button->TheTextRect().Right + 5);
         }},
        {"stacked text too tall starts at the top", FXDrawLayout::Top, std::string(200, 'W'),
         [&] {
             EXPECT_EQ(Button->ImageRect().Top, c.Top);
             EXPECT_EQ(Button->TheTextRect().Top, c.Top + s + 5);
             EXPECT_EQ(Button->TheTextRect().Height(), c.Height() - s);
         }},
        {"no text below the icon", FXDrawLayout::Bottom, "",
         [&] {
             EXPECT_EQ(Button->TheTextRect().Height(), 0);
             // The gap of 5 is still counted although the text is empty. For an icon of 20 the top
             // would be 8 + (44 - 20) / 2 + 5 = 25.
             EXPECT_EQ(Button->ImageRect().Top, c.Top + (c.Height() - s) / 2 + 5);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        Button->SetImageLayout(k.Layout);
        Button->SetText(k.Text);
        // The rectangles are read right after the setters with no messages processed, so they must
        // be up to date without waiting for a paint.
        k.Check();
    }

    // Without an icon the text takes the caption area and always wraps; a drop-down keeps room
    // for its arrow.
    Button->Image()->SetEnabled(false);
    Button->SetWordWrap(false);
    Button->SetButtonKind(FXButtonKind::Dropdown);
    EXPECT_TRUE(Button->TextDrawFlags().Contains(FXTextFlag::WordWrap));
    EXPECT_EQ(Button->IndicatorRect().Right, c.Right);
    // The arrow takes the last 30 of the caption area, from 102 to 132. The text ends 5 before it,
    // at 97, which gives the 35 below.
    EXPECT_EQ(Button->IndicatorRect().Width(), 30);
    EXPECT_EQ(Button->TheTextRect().Right, c.Right - 35);
}

TEST_F(ButtonTest, PixelsOfEachStateInBothThemes) {
    // Serves the focus part at the end: it takes the focus away so that Tab can bring it back to
    // the first button.
    auto* other = vcl::Create<FXButton>(Form);
    other->SetBounds(200, 20, 100, 35);
    other->SetParent(Form);
    struct Case {
        const char* State;
        FXButtonKind Kind;
        std::function<void()> Enter;
        // A function rather than a fixed colour, because the palette is only known once the theme
        // of the current pass is set.
        std::function<vcl::TColor(const Palette&)> Back;
    } cases[] = {
        {"normal", FXButtonKind::Normal, [] {}, [](const Palette& p) { return p.None; }},
        {"hover", FXButtonKind::Normal, [&] { Backend->MouseMove(Middle()); },
         [](const Palette& p) { return p.Hover; }},
        {"pressed", FXButtonKind::Normal,
         [&] {
             Backend->MouseMove(Middle());
             Backend->MouseDown(Middle());
         },
         [](const Palette& p) { return p.Press; }},
        {"accent", FXButtonKind::Accent, [] {}, [](const Palette& p) { return p.None; }},
        {"checked toggle", FXButtonKind::Toggle, [&] { Button->SetChecked(true); },
         [](const Palette& p) { return p.None; }},
        {"disabled accent", FXButtonKind::Accent, [&] { Button->SetEnabled(false); },
         [](const Palette& p) { return ColorToGrey(p.None); }},
    };
    for (bool dark : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.State << (dark ? " dark" : " light"));
            // Undoes hover and press from the previous row. The pointer leaves before the button
            // is released, so that the release does not happen over the control.
            Backend->MouseMove(vcl::TPoint{700, 700});
            Backend->MouseUp(vcl::TPoint{700, 700});
            Button->SetEnabled(true);
            Button->SetChecked(false);
            Button->SetButtonKind(c.Kind);
            SetDark(dark);
            // Runs after kind and theme are set, because the lines above would otherwise undo the
            // checked or disabled state.
            c.Enter();
            Button->UpdateTheme(false);
            const FXButtonKind shows = c.Kind == FXButtonKind::Toggle ? FXButtonKind::Accent : c.Kind;
            // The point 6 in from the left lies between the edge line and the caption area, which
            // starts at 8, so it shows the plain fill.
            EXPECT_EQ(Pixel(6, 17), Opaque(c.Back(Expected(shows, dark))));
        }

    // Focus from the keyboard draws the focus line in the foreground colour over the edge.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "focused dark" : "focused light");
        // The last row above left the button disabled, and Tab would not stop on it in that state.
        Button->SetEnabled(true);
        Button->SetButtonKind(FXButtonKind::Normal);
        SetDark(dark);
        other->SetFocus();
        // The middle of the top edge, read while the other button has the focus, to compare with
        // the same point after Tab.
        const uint32_t unfocused = Pixel(70, 0);
        Backend->PressKey(vcl::VK_TAB);
        App->ProcessMessages();
        ASSERT_TRUE(Button->Focused());
        EXPECT_NE(Pixel(70, 0), unfocused);
        EXPECT_EQ(Pixel(70, 0), Opaque(GlobalThemeManager->SystemColor.GetForeGround()));
        // The focus line must not change the fill, which stays at its resting colour.
        EXPECT_EQ(Pixel(6, 17), Opaque(Expected(FXButtonKind::Normal, dark).None));
    }
}

TEST_F(ButtonTest, AnimatedStatesEndAtTheirColoursAndTheArrowSinksWhilePressed) {
    Button->SetAnimation(true);
    Button->SetButtonKind(FXButtonKind::Dropdown);
    App->ProcessMessages();
    // The buffer measures text in its own font, so it needs the button's text font before the
    // height is taken.
    Button->Buffer().Font().Assign(Button->TextFont());
    // The arrow sinks by an eighth of the text height, rounded. In the default rounding mode
    // halves go to the even number, so a height of 20 gives 2.5 and then 2.
    const int sink = int(std::nearbyint(Button->Buffer().TextHeight("ABC...") / 8.0));
    // With a sink of 0 the pressed and resting arrow positions would be equal and the check would
    // prove nothing.
    ASSERT_GT(sink, 0);
    const Palette p = Expected(FXButtonKind::Normal, false);
    // Steps follow on from each other with the pointer staying over the button, which is why the
    // release ends at the hover colour and not at the resting one.
    struct Step {
        const char* What;
        std::function<void()> Do;
        vcl::TColor Back;
        int Arrow;
    } steps[] = {
        {"hover", [&] { Backend->MouseMove(Middle()); }, p.Hover, 0},
        {"press", [&] { Backend->MouseDown(Middle()); }, p.Press, sink},
        {"release", [&] { Backend->MouseUp(Middle()); }, p.Hover, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        s.Do();
        // Colours and arrow are at intermediate values while the animation runs, so they are
        // compared only after it has ended.
        rtl::MainThreadWaitUntil([&] { return !Button->Animating(); });
        EXPECT_EQ(Button->ArrowOffset(), s.Arrow);
        EXPECT_EQ(Pixel(6, 17), Opaque(s.Back));
    }
    Log.clear();
}
