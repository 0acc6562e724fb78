/*
 * Drives the themed main form, popup, dialog and tool tip classes on the offscreen backend and
 * compares their state, messages and pixels with fixed values. Forms take their designed values
 * from a function that runs inside the constructor, so each test sees what the form made of them
 * afterwards. Modal tests put their steps into the backend's ModalScript, because ShowModal
 * returns only after the script has set a result. Time is simulated: a sampling clock records each
 * wait of an animation, and hint timers move on when a test advances them. Painting is often
 * deferred, so tests run the message queue or call PaintPending before they read pixels or flush
 * counts.
 */
#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.ToolTip.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"
#include "tests/design/forms/ThemedFormsFixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Lumo;
using vcl::TPoint;
using vcl::TRect;

namespace {

// A child control that records the design system's messages it receives.
class TListener : public vcl::TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Message numbers in order of arrival, so a comparison checks order and repeats as well as
    // presence.
    std::vector<uint32_t> Received;
    void WndProc(vcl::TMessage& message) override {
        // Both ends of the range count. Ordinary window messages such as WM_PAINT have lower
        // numbers and stay out of the record.
        if (message.Msg >= 1536 && message.Msg <= 2036)
            Received.push_back(message.Msg);
        // Recorded or not, each message goes on to the base class, so listening does not change
        // how the control behaves.
        TCustomControl::WndProc(message);
    }
};

class TContainer : public FXContainerWindowsControl {
public:
    using FXContainerWindowsControl::FXContainerWindowsControl;
};

// An owned component that follows the theme.
class TThemed : public vcl::TComponent, public IFXComponent {
public:
    using TComponent::TComponent;
    // Stores the argument of each call, so the length of Updates gives the number of theme updates
    // and its values tell whether children were included.
    void UpdateTheme(bool UpdateChildren) override { Updates.push_back(UpdateChildren); }
    std::vector<bool> Updates;
};

// Adds simulated time to the themed fixture. Clock installs itself when the test object is
// constructed and removes itself on destruction, so it spans SetUp and TearDown; the timer service
// has to be set and cleared by hand.
class FormsTest : public ThemedFormsFixture {
protected:
    void SetUp() override {
        // Comes before the base SetUp, so that code asking for the current timer service while the
        // application and theme manager are created already finds this one.
        rtl::SetCurrentTimerService(&Timers);
        ThemedFormsFixture::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the theme manager and the application go while the timer service
        // is still set, and the global pointer is cleared before the Timers member is destroyed.
        ThemedFormsFixture::TearDown();
        rtl::SetCurrentTimerService(nullptr);
    }
    // The application owns the result, so a test need not free it; it goes with App in TearDown at
    // the latest. Without a design function the constructor leaves the form's own defaults alone.
    template <class T> T* Make(std::function<void(T&)> design = nullptr) {
        return vcl::Create<T>(App.get(), design);
    }
    // A shown main form at (300, 200), 800 x 600.
    TMainForm* ShowMain() {
        auto* form = Make<TMainForm>([](TMainForm& f) {
            // With poDesigned the form is shown at the bounds given here instead of being placed
            // by the system, which the absolute coordinates in the tests rely on.
            f.SetPosition(vcl::poDesigned);
            f.SetBounds(300, 200, 800, 600);
        });
        form->Show();
        return form;
    }

    // Sleeping on this clock returns at once, adds the time to its counter and notes the duration
    // in Waits.
    TSampleClock Clock;
    rtl::ManualTimerService Timers;
};

// The form is never shown here: the adjustments have to be complete as soon as creation returns.
TEST_F(FormsTest, DesignedValuesAfterConstruction) {
    struct Case {
        bool AlphaBlend;
        uint8_t Value;
        bool WantBlend;
        uint8_t WantValue;
        bool WantMica;
    };
    // Only the untouched pair, no blending and 255, is replaced by blending at 251 together with
    // the mica effect. If either value was designed differently, both are kept and mica stays off.
    const Case cases[] = {
        {false, 255, true, 251, true},   // the default: translucent frame
        {true, 200, true, 200, false},   // alpha blending chosen in the form file stays
        {false, 200, false, 200, false}, // a value without blending stays too
    };
    for (const Case& c : cases) {
        auto* form = Make<TMainForm>([&](TMainForm& f) {
            f.SetAlphaBlend(c.AlphaBlend);
            f.SetAlphaBlendValue(c.Value);
            // Both flags are designed as true and expected as false below, so the test fails if
            // the form merely keeps what the design set.
            f.SetAllowThemeChangeAnimation(true);
            f.SetDisableCustomTitlebar(true);
        });
        SCOPED_TRACE(int(c.Value));
        EXPECT_EQ(form->AlphaBlend(), c.WantBlend);
        EXPECT_EQ(form->AlphaBlendValue(), c.WantValue);
        EXPECT_EQ(form->GetMicaEffect(), c.WantMica);
        EXPECT_FALSE(form->GetAllowThemeChangeAnimation());
        EXPECT_FALSE(form->GetDisableCustomTitlebar());
        EXPECT_TRUE(form->CustomTitleBar().Enabled);
        // The design names no font, so the name has to come from the theme manager.
        EXPECT_EQ(form->Font().Name(), GlobalThemeManager->GetFormFont());
    }
}

// The handler and the owned component are attached after the form is shown, so updates during
// creation and showing are not in the recorded lists.
TEST_F(FormsTest, ThemeColoursReachFormTitleBarAndOwnedComponents) {
    auto* form = ShowMain();
    auto* themed = vcl::Create<TThemed>(form);
    std::vector<FXThemeType> kinds;
    std::vector<bool> darks;
    form->OnThemeChange = [&](vcl::TObject*, FXThemeType kind, bool dark, TColor) {
        kinds.push_back(kind);
        darks.push_back(dark);
    };
    // A reference, not a copy: after the switch to dark the same name reads the dark colours, and
    // the comparisons below follow the theme.
    const FXCompleteColorSet& system = GlobalThemeManager->SystemColor;
    EXPECT_EQ(form->Color(), system.GetBackGround());
    EXPECT_EQ(form->Font().Color(), system.GetForeGround());
    EXPECT_EQ(form->CustomTitleBar().BackgroundColor, system.GetBackGround());
    EXPECT_EQ(form->CustomTitleBar().ForegroundColor, system.GetForeGround());

    // Copied before the switch, to prove later that the colour really changed and did not just
    // match the manager's.
    const TColor light = form->Color();
    form->UpdateTheme(true); // nothing changed
    GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(form->Color(), system.GetBackGround());
    EXPECT_NE(form->Color(), light);
    EXPECT_EQ(form->CustomTitleBar().BackgroundColor, form->Color());
    // The forced update without a change arrives as Redraw, the switch to dark as AppTheme. One
    // entry for each also shows that neither was reported twice.
    EXPECT_EQ(kinds, (std::vector<FXThemeType>{FXThemeType::Redraw, FXThemeType::AppTheme}));
    EXPECT_EQ(darks, (std::vector<bool>{false, true}));
    // The component received both updates through its owner, each asking for children to be
    // updated too.
    EXPECT_EQ(themed->Updates, (std::vector<bool>{true, true}));

    // Choosing the content background takes effect at once, without a call to UpdateTheme.
    form->SetBackgroundColor(FXBackgroundColor::Content);
    EXPECT_EQ(form->Color(), GlobalThemeManager->SystemColor.GetBackGroundInterior());

    // The form's own palette wins while it is enabled.
    form->CustomColors().SetDarkBackGround(0x123456);
    // The dark pair is filled in because the theme is dark at this point. The palette is still
    // disabled, so nothing shows until SetEnabled.
    form->CustomColors().SetDarkForeGround(0x654321);
    form->SetBackgroundColor(FXBackgroundColor::Background);
    // Enabling alone has to recolour both background and font; no theme update follows before the
    // checks.
    form->CustomColors().SetEnabled(true);
    EXPECT_EQ(form->Color(), TColor(0x123456));
    EXPECT_EQ(form->Font().Color(), TColor(0x654321));
}

// One listener sits directly on the form and one inside a container. Both have to hear the same
// messages in the same order for each change of bounds.
TEST_F(FormsTest, MovesAndResizesReachControlsAtAnyDepth) {
    auto* form = ShowMain();
    auto* direct = vcl::Create<TListener>(form);
    direct->SetParent(form);
    auto* container = vcl::Create<TContainer>(form);
    container->SetParent(form);
    // Owner and parent differ: the form owns the listener, while the container holds it in the
    // control tree.
    auto* nested = vcl::Create<TListener>(form);
    nested->SetParent(container);
    int moves = 0;
    form->OnMove = [&](vcl::TObject*) { ++moves; };
    struct Case {
        TRect Bounds;
        std::vector<uint32_t> Want;
    };
    // Each row starts from the bounds the row before it left, the first from (300, 200), 800 x
    // 600. So the first changes only the position, the second only the size, the third both with
    // the move reported first, and the last nothing.
    const Case cases[] = {
        {vcl::Bounds(350, 200, 800, 600), {FXM_FORMMOVED}},
        {vcl::Bounds(350, 200, 700, 500), {FXM_FORMRESIZED}},
        {vcl::Bounds(10, 20, 640, 480), {FXM_FORMMOVED, FXM_FORMRESIZED}},
        {vcl::Bounds(10, 20, 640, 480), {}},
    };
    int wantMoves = 0;
    for (const Case& c : cases) {
        // Cleared for each row, which also drops anything recorded while the controls were created
        // and placed.
        direct->Received.clear();
        nested->Received.clear();
        form->SetBoundsRect(c.Bounds);
        EXPECT_EQ(direct->Received, c.Want);
        EXPECT_EQ(nested->Received, c.Want);
        // A move counts when the row's first message is FXM_FORMMOVED. The empty check comes first
        // because front() on an empty vector is undefined. The total grows to 1, stays for the
        // pure resize, becomes 2 and stays for the unchanged bounds.
        wantMoves += c.Want.empty() || c.Want.front() != FXM_FORMMOVED ? 0 : 1;
        EXPECT_EQ(moves, wantMoves);
    }
}

// A theme change paints every control of a nested tree once, whether the form starts it or a
// container does for its own children.
TEST_F(FormsTest, AThemeChangePaintsEachControlOnce) {
    auto* form = ShowMain();
    std::map<FXWindowsControl*, int> paints;
    // Places a control and counts its buffer paints. The pointer is captured by value, since the
    // parameter is gone when the handler runs, while the map is shared by reference.
    const auto counted = [&](FXWindowsControl* control, vcl::TWinControl* parent, TRect bounds) {
        control->SetParent(parent);
        control->SetBoundsRect(bounds);
        control->OnPaintBuffer = [&paints, control](vcl::TObject*) { ++paints[control]; };
        return control;
    };
    std::vector<FXWindowsControl*> all;
    // The two halves do not overlap: the outer containers span x 10 to 290 and 310 to 590. Leaves
    // start at x 10, 70 and 130 and are 50 wide, and the inner container starts at y 200, below
    // them.
    for (int i = 0; i < 2; ++i) {
        auto* outer = counted(vcl::Create<TContainer>(form), form, vcl::Bounds(10 + 300 * i, 10, 280, 400));
        auto* inner = counted(vcl::Create<TContainer>(form), outer, vcl::Bounds(10, 200, 260, 180));
        // The outer container goes in first, so all[0] is the root of the first half. Each round
        // adds 2 containers and 6 leaves, 8 entries.
        all.insert(all.end(), {outer, inner});
        for (auto* parent : {outer, inner})
            for (int j = 0; j < 3; ++j)
                all.push_back(counted(vcl::Create<FXWindowsControl>(form), parent,
                                      vcl::Bounds(10 + 60 * j, 10, 50, 50)));
    }
    ASSERT_EQ(all.size(), 16u); // 12 leaves in four containers
    for (const auto& [name, start] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"form", [&] { form->UpdateTheme(true); }},
             {"container", [&] { dynamic_cast<IFXComponent*>(all[0])->UpdateTheme(true); }}}) {
        SCOPED_TRACE(name);
        // Drops the paints from showing the form and from the previous start, so each start is
        // counted on its own.
        paints.clear();
        // The counts are read straight after this call without running the message queue, so the
        // painting has to happen within UpdateTheme.
        start();
        // The form reaches all 16 controls; the container reaches itself, its inner container and
        // their 6 leaves, 8 in all.
        const size_t expected = std::string(name) == "form" ? all.size() : all.size() / 2;
        // The map gains an entry only when a control is painted, so its size reveals controls left
        // out, or painted without need, and the loop below reveals those painted twice.
        EXPECT_EQ(paints.size(), expected);
        for (const auto& [control, count] : paints)
            EXPECT_EQ(count, 1) << control->Left() << "," << control->Top();
    }
}

TEST_F(FormsTest, SmokeFadesInAndOut) {
    auto* form = ShowMain();
    vcl::TForm& smoke = form->Smoke();
    std::vector<int> alphas;
    // Runs inside each simulated wait, so it sees the value left by the step before that wait. The
    // value after the last wait has to be added by hand.
    Clock.Sampled = [&] { alphas.push_back(smoke.AlphaBlendValue()); };

    form->SetSmokeEffect(true);
    alphas.push_back(smoke.AlphaBlendValue());
    // Step k of 9 is the whole part of 150 * k / 9: step 1 gives 16, step 2 gives 33 and step 9
    // gives 150. The first nine values come from the waits, the 150 from the push above.
    EXPECT_EQ(alphas, (std::vector<int>{0, 16, 33, 50, 66, 83, 100, 116, 133, 150}));
    // With parentheses this vector holds nine elements of value 10: nine waits of 10 ms, not the
    // two numbers 9 and 10.
    EXPECT_EQ(Clock.Waits, std::vector<int64_t>(9, 10));
    EXPECT_TRUE(smoke.Visible());
    // A child of the form covering its client area, above every control, with no window of its own.
    EXPECT_EQ(smoke.Parent(), form);
    EXPECT_EQ(smoke.BoundsRect(), vcl::Rect(0, 0, form->ClientWidth(), form->ClientHeight()));
    // The last control in the list is the topmost one.
    EXPECT_EQ(form->ControlList().back(), &smoke);
    EXPECT_EQ(smoke.NativeWindow(), nullptr);
    bool canClose = true;
    // While the smoke is shown its close query has to refuse. canClose starts as true, so the
    // handler must really write false.
    smoke.OnCloseQuery(&smoke, canClose);
    EXPECT_FALSE(canClose);
    form->SetSmokeEffect(true); // no change, no animation
    // Any wait would have added a sample, so an unchanged size proves that no animation ran.
    EXPECT_EQ(alphas.size(), 10u);

    alphas.clear();
    form->SetSmokeEffect(false);
    alphas.push_back(smoke.AlphaBlendValue());
    // Twenty-nine waits and the final value: fading out takes more steps than fading in. An
    // assertion, because front() and back() below need a filled vector.
    ASSERT_EQ(alphas.size(), 30u);
    EXPECT_EQ(alphas.front(), 150);
    EXPECT_EQ(alphas.back(), 0);
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_LE(alphas[i], alphas[i - 1]);
    EXPECT_FALSE(smoke.Visible());
    // canClose is still false from the earlier query, so the hidden smoke has to set it to true
    // itself.
    smoke.OnCloseQuery(&smoke, canClose);
    EXPECT_TRUE(canClose);
}

// The default minimum of 500 x 325 applies only when it is asked for and the design set no
// constraint. A maximum height of 900 alone is enough to keep both minimums at 0, where 0 means no
// limit.
TEST_F(FormsTest, DefaultConstraintsOnlyWhenNoneAreSet) {
    struct Case {
        bool Default;
        int MaxHeight;
        int WantMinWidth, WantMinHeight, WantMaxHeight;
    };
    const Case cases[] = {
        {true, 0, 500, 325, 0},
        {true, 900, 0, 0, 900},
        {false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto* form = Make<TMainForm>([&](TMainForm& f) {
            f.SetDefaultConstraints(c.Default);
            f.Constraints()->SetMaxHeight(c.MaxHeight);
        });
        EXPECT_EQ(form->Constraints()->MinWidth(), c.WantMinWidth);
        EXPECT_EQ(form->Constraints()->MinHeight(), c.WantMinHeight);
        EXPECT_EQ(form->Constraints()->MaxHeight(), c.WantMaxHeight);
        EXPECT_EQ(form->Constraints()->MaxWidth(), 0);
    }
}

TEST_F(FormsTest, PopupKeptInsideTheWorkAreaModalOrNot) {
    auto* host = ShowMain();
    auto* executor = vcl::Create<TListener>(host);
    executor->SetParent(host);
    executor->SetBounds(0, 0, 50, 20);
    const TRect work = vcl::Screen->WorkAreaRect();
    // An executor point 40 pixels left of the work area's right edge.
    const int offset = work.Right - 40 - executor->ClientToScreen({0, 0}).X;
    // At 200 wide, a popup opened 40 pixels from the right edge would stick out by 160 pixels.
    auto design = [](TPopup& p) { p.SetBounds(0, 0, 200, 150); };

    auto* popup = Make<TPopup>(design);
    popup->ShowAtControl(executor, offset, 5);
    // The left edge is pulled back until the right edge meets the work area's; the top needs no
    // correction and stays at the requested point.
    EXPECT_EQ(popup->Left(), work.Right - 200);
    EXPECT_EQ(popup->Top(), executor->ClientToScreen({0, 5}).Y);
    EXPECT_TRUE(popup->Visible());

    auto* modal = Make<TPopup>(design);
    int left = 0;
    // Runs while the popup is modal, the moment at which its position counts. Setting the result
    // ends the modal loop and becomes the return value of ShowModalAtControl.
    Backend->ModalScript = [&](vcl::TCustomForm& f) {
        left = f.Left();
        f.SetModalResult(vcl::mrOk);
    };
    EXPECT_EQ(modal->ShowModalAtControl(executor, offset, 5), vcl::mrOk);
    EXPECT_EQ(left, work.Right - 200) << "a modal popup stays on the screen too";
}

TEST_F(FormsTest, PopupLightDismiss) {
    enum Event { Deactivated, Escape, FocusLost, OtherKey };
    struct Case {
        bool LightDismiss;
        Event What;
        bool WantClosed;
    };
    // Deactivation closes the popup with or without LightDismiss. Escape and loss of focus close
    // it only with LightDismiss, and another key leaves it open.
    const Case cases[] = {
        {true, Deactivated, true}, {true, Escape, true},       {true, FocusLost, true},
        {true, OtherKey, false},   {false, Deactivated, true}, {false, Escape, false},
        {false, FocusLost, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.LightDismiss) + " " + std::to_string(c.What));
        auto* popup = Make<TPopup>();
        popup->LightDismiss = c.LightDismiss;
        // Keeps the object alive after closing, since Visible is read at the end of the loop.
        popup->FreeOnClose = false;
        popup->Show(TPoint{100, 100});
        ASSERT_TRUE(popup->Visible());
        switch (c.What) {
        case Deactivated:
            // Perform hands the message straight to the popup's window procedure, so no real
            // activation, focus change or key press is needed.
            popup->Perform(vcl::WM_ACTIVATE, vcl::WA_INACTIVE);
            break;
        case Escape:
            popup->Perform(vcl::WM_KEYDOWN, vcl::VK_ESCAPE);
            break;
        case FocusLost:
            popup->Perform(vcl::WM_KILLFOCUS);
            break;
        case OtherKey:
            popup->Perform(vcl::WM_KEYDOWN, vcl::VK_RETURN);
            break;
        }
        EXPECT_EQ(!popup->Visible(), c.WantClosed);
    }
}

TEST_F(FormsTest, PopupFreesItselfOnClose) {
    auto* popup = Make<TPopup>();
    bool destroyed = false;
    // The flag lives outside the popup, because the popup itself must not be touched once it has
    // freed itself.
    popup->OnDestroy = [&](vcl::TObject*) { destroyed = true; };
    EXPECT_TRUE(popup->FreeOnClose);
    popup->Show(TPoint{10, 10});
    EXPECT_EQ(popup->Left(), 10);
    popup->Close();
    // Runs the queue before the check, so the popup may be freed after Close has returned.
    App->ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormsTest, DialogCentredOverDimmedParentThatFollowsIt) {
    auto* parent = ShowMain();
    // Creating the dialog with a form as its owner is what makes that form its ParentForm.
    auto* dialog = vcl::Create<TDialog>(parent, [](TDialog& d) { d.SetBounds(0, 0, 400, 300); });
    EXPECT_EQ(dialog->ParentForm, parent);

    struct Seen {
        TRect Dialog, Parent;
        bool Smoke = false;
    };
    std::vector<Seen> seen;
    // Takes one snapshot as the dialog opens and one right after moving it, so the parent has to
    // follow within SetBounds itself.
    Backend->ModalScript = [&](vcl::TCustomForm& f) {
        seen.push_back({f.BoundsRect(), parent->BoundsRect(), parent->GetSmokeEffect()});
        f.SetBounds(f.Left() + 50, f.Top() + 30, f.Width(), f.Height()); // dragged
        seen.push_back({f.BoundsRect(), parent->BoundsRect(), parent->GetSmokeEffect()});
        f.SetModalResult(vcl::mrOk);
    };
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    ASSERT_EQ(seen.size(), 2u);
    // Centred over the parent: 300 + (800 - 400) / 2 = 500 across and 200 + (600 - 300) / 2 = 350
    // down.
    EXPECT_EQ(seen[0].Dialog, vcl::Bounds(500, 350, 400, 300));
    EXPECT_EQ(seen[0].Parent, vcl::Bounds(300, 200, 800, 600));
    EXPECT_TRUE(seen[0].Smoke);
    EXPECT_EQ(seen[1].Dialog, vcl::Bounds(550, 380, 400, 300));
    // The parent moved by the same (50, 30) as the dialog, from (300, 200) to (350, 230), and kept
    // its size.
    EXPECT_EQ(seen[1].Parent, vcl::Bounds(350, 230, 800, 600));
    // The dimming lasts only as long as the modal dialog.
    EXPECT_FALSE(parent->GetSmokeEffect());

    // Over a maximised parent the dialog snaps back and the parent stays.
    parent->SetWindowState(vcl::wsMaximized);
    const TRect maximised = parent->BoundsRect();
    seen.clear();
    // The same dialog is shown again and the same script moves it, but now the second snapshot has
    // to equal the first.
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Parent, maximised);
    EXPECT_EQ(seen[1].Dialog, seen[0].Dialog);
    EXPECT_EQ(seen[0].Dialog.Left, maximised.Left + (maximised.Width() - 400) / 2);
}

TEST_F(FormsTest, FullScreenAndBack) {
    auto* form = ShowMain();
    form->SetFullScreen(true);
    // Full screen covers the whole monitor, not just the work area.
    EXPECT_EQ(form->BoundsRect(), form->Monitor()->BoundsRect());
    EXPECT_EQ(form->BorderStyle(), vcl::bsNone);
    EXPECT_FALSE(form->CustomTitleBar().Enabled);
    form->SetFullScreen(false);
    // Bounds, border style and title bar all have to return to their state before full screen.
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(300, 200, 800, 600));
    EXPECT_EQ(form->BorderStyle(), vcl::bsSizeable);
    EXPECT_TRUE(form->CustomTitleBar().Enabled);
}

TEST_F(FormsTest, ToolTipSizeColoursAndThemeKind) {
    const std::string text = "Tool tip";
    struct Case {
        uint8_t Thickness;
        int ExtraWidth, ExtraHeight;
    };
    // The extra size is 14 + 2 * thickness in width and 10 + 2 * thickness in height. Thickness 5
    // gives 24 and 20, and thickness 0 leaves the bare padding of 14 and 10.
    const Case cases[] = {{2, 18, 14}, {0, 14, 10}, {5, 24, 20}};
    for (const Case& c : cases) {
        auto tip = vcl::Make<FXLightTooltip>();
        tip->BorderThickness = c.Thickness;
        // Measures the text with the tip's own font and the same width limit, so the expected size
        // does not depend on the fonts of the machine.
        vcl::TCanvas measure;
        measure.SetFont(tip->Font());
        // The height may start at 0, because tfCalcRect adjusts the rectangle to the text instead
        // of drawing it.
        TRect want = vcl::Rect(0, 0, 200, 0);
        measure.TextRect(want, text, vcl::tfCalcRect | vcl::tfWordBreak | vcl::tfNoPrefix);
        EXPECT_EQ(tip->CalcHintRect(200, text, nullptr),
                  vcl::Rect(0, 0, want.Width() + c.ExtraWidth, want.Height() + c.ExtraHeight));
    }

    auto light = vcl::Make<FXLightTooltip>();
    auto dark = vcl::Make<FXDarkTooltip>();
    EXPECT_EQ(light->BackColor, ToolTipColors().GetLightBackGround());
    EXPECT_EQ(light->BorderColor, ToolTipColors().GetLightBackGroundInterior());
    EXPECT_EQ(dark->BackColor, ToolTipColors().GetDarkBackGround());
    EXPECT_EQ(dark->BorderColor, ToolTipColors().GetDarkBackGroundInterior());
    EXPECT_EQ(light->Font().Name(), "Segoe UI");
    EXPECT_EQ(light->Font().Size(), 8);

    // Painted: the border in its colour, the inside in the back colour.
    dark->ActivateHint(vcl::Bounds(100, 100, 120, 40), text);
    dark->PaintPending();
    // Column 60 is the middle of the 120 pixel wide tip. Row 0 is the border and row 2 already
    // lies inside; the added high byte expects full opacity.
    EXPECT_EQ(dark->PresentedPixel(60, 0), 0xFF000000u | dark->BorderColor);
    EXPECT_EQ(dark->PresentedPixel(60, 2), 0xFF000000u | dark->BackColor);

    // The themed forms choose the program's tool tips.
    ShowMain();
    EXPECT_NE(dynamic_cast<FXLightTooltip*>(vcl::HintWindowClass().get()), nullptr);
    GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    // Asked again after the switch, since the class in use has to change with the theme while the
    // program runs.
    EXPECT_NE(dynamic_cast<FXDarkTooltip*>(vcl::HintWindowClass().get()), nullptr);
}

TEST_F(FormsTest, ToolTipShadowOnlyWithACompositor) {
    const TRect hint = vcl::Bounds(100, 100, 118, 29);
    for (bool composited : {false, true}) {
        for (bool shadow : {false, true}) {
            // Set before the tip is created and activated, so the tip meets this screen from the
            // start.
            Backend->CompositedScreen = composited;
            auto tip = vcl::Make<FXLightTooltip>();
            tip->ShowShadow = shadow;
            tip->ActivateHint(hint, "Tool tip");
            tip->PaintPending();
            // A margin exists only when the screen is composited and the shadow is wanted; in the
            // other three combinations the window is exactly the hint rectangle.
            const int m = composited && shadow ? ToolTipShadowMargin : 0;
            SCOPED_TRACE(testing::Message() << "composited " << composited << ", shadow " << shadow);
            EXPECT_EQ(tip->ShadowMargin(), m);
            TRect window = hint;
            window.Inflate(m, m);
            EXPECT_EQ(tip->BoundsRect(), window);
            // The tool tip itself: border and inside, opaque.
            EXPECT_EQ(tip->PresentedPixel(m + 59, m), 0xFF000000u | tip->BorderColor);
            EXPECT_EQ(tip->PresentedPixel(m + 59, m + 2), 0xFF000000u | tip->BackColor);
            if (m == 0)
                continue;
            // Around it a translucent shadow, denser below than above and fading outwards.
            const uint32_t below = tip->PresentedPixel(m + 59, m + 29 + 2) >> 24;
            // Window rows m to m + 28 belong to the 29 pixel high hint. This samples the second
            // row above it, the line before the third row below it, both in the middle column m +
            // 59.
            const uint32_t above = tip->PresentedPixel(m + 59, m - 2) >> 24;
            // The window is 29 + 2 * m high, so this is its last row, the outer end of the shadow.
            const uint32_t outer = tip->PresentedPixel(m + 59, m + 29 + m - 1) >> 24;
            EXPECT_GT(below, 0u);
            EXPECT_LT(below, 0x80u);
            EXPECT_GT(below, above);
            EXPECT_GT(below, outer);
            // The window's corner is fully transparent, so the shadow does not end in a visible
            // rectangle.
            EXPECT_EQ(tip->PresentedPixel(0, 0) >> 24, 0u);
        }
    }
}

TEST_F(FormsTest, ToolTipsAppearThroughTheApplicationsHints) {
    Backend->CompositedScreen = true;
    TMainForm* form = ShowMain();
    auto* control = vcl::Create<vcl::TControl>(form);
    control->SetParent(form);
    control->SetBounds(20, 60, 100, 30);
    control->SetHint("Tool tip");
    control->SetShowHint(true);
    // With the form at (300, 200) this is form point (40, 70), inside the control, which spans x
    // 20 to 120 and y 60 to 90.
    Backend->MouseMove(vcl::Point(300 + 40, 200 + 70));
    // The hint waits for its pause; moving the simulated timers on by that time brings it up
    // without a real delay.
    Timers.Advance(App->HintPause);
    auto* tip = dynamic_cast<FXLightTooltip*>(App->HintController().ShownWindow());
    ASSERT_NE(tip, nullptr);
    // The hint rectangle starts below the cursor; the window around it holds the shadow.
    const TRect size = tip->CalcHintRect(1920, "Tool tip", nullptr);
    TRect want = vcl::Bounds(340, 270 + 20, size.Width(), size.Height());
    want.Inflate(ToolTipShadowMargin, ToolTipShadowMargin);
    EXPECT_EQ(tip->BoundsRect(), want);
    EXPECT_TRUE(tip->Visible());
    // Showing the tip must not take the activation away from the form.
    EXPECT_TRUE(form->Active());
}

} // namespace

TEST_F(FormsTest, WindowUpdateLockFreezesWhatReachesTheScreen) {
    auto* form = ShowMain();
    // Finishes the painting caused by showing the form, so that flushes counted later come from
    // the colour change.
    App->ProcessMessages();
    auto* window = static_cast<vcl::backend::TOffscreenWindow*>(form->NativeWindow());
    form->SetWindowUpdateLocked(true);
    EXPECT_TRUE(form->DrawingLocked());
    const int flushes = window->FlushCount();
    // Asks for a repaint while locked; the queue is run, yet the flush count must not rise.
    form->SetColor(vcl::clRed);
    App->ProcessMessages();
    EXPECT_EQ(window->FlushCount(), flushes);
    // Another form cannot be frozen meanwhile; unlocking shows what was drawn.
    auto* other = ShowMain();
    EXPECT_FALSE(vcl::LockWindowUpdate(other));
    form->SetWindowUpdateLocked(false);
    EXPECT_FALSE(form->DrawingLocked());
    // No message processing lies between unlocking and this check, so unlocking itself has to
    // present the picture.
    EXPECT_GT(window->FlushCount(), flushes);
    // The middle of the form. The mask drops the alpha byte, and red sits in the lowest byte of a
    // colour.
    EXPECT_EQ(form->PresentedPixel(400, 300) & 0xFFFFFF, 0x0000FFu);
    EXPECT_TRUE(vcl::LockWindowUpdate(other));
    // A null window releases the lock that the line above gave to the other form.
    EXPECT_TRUE(vcl::LockWindowUpdate(nullptr));
    EXPECT_FALSE(other->DrawingLocked());
}

TEST_F(FormsTest, ThemeUpdateFreezesDrawingUntilItIsDone) {
    auto* form = ShowMain();
    App->ProcessMessages();
    auto* window = static_cast<vcl::backend::TOffscreenWindow*>(form->NativeWindow());
    std::vector<bool> lockedInHandler;
    form->OnThemeChange = [&](vcl::TObject*, FXThemeType, bool, TColor) {
        lockedInHandler.push_back(form->DrawingLocked());
    };
    const int flushes = window->FlushCount();
    GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    // Exactly one entry: the handler ran once, and the form was locked while it ran.
    EXPECT_EQ(lockedInHandler, std::vector<bool>{true});
    // The lock is gone when the theme change returns; the new picture may still wait for the queue
    // below.
    EXPECT_FALSE(form->DrawingLocked());
    App->ProcessMessages();
    EXPECT_GT(window->FlushCount(), flushes);
}

TEST_F(FormsTest, CustomCornerPreferenceRoundsTheWindow) {
    auto* form = ShowMain();
    FXRoundEllipseSettings* corners = form->GetCornerPreferenceCustomized();
    ASSERT_NE(corners, nullptr);
    // Preference 0 leaves the corners to the system, so the sizes set next are stored without
    // effect.
    EXPECT_EQ(form->GetCornerPreference(), 0);
    corners->SetRoundWidth(16);
    corners->SetRoundHeight(12);
    EXPECT_EQ(form->RoundCorners(), (vcl::TSize{0, 0})); // the system's corners
    form->SetCornerPreference(CornerPreferenceCustom);
    EXPECT_EQ(form->RoundCorners(), (vcl::TSize{16, 12}));
    // With the custom preference active, changing the settings object alone updates the window;
    // the preference is not set again.
    corners->SetRoundWidth(20);
    EXPECT_EQ(form->RoundCorners(), (vcl::TSize{20, 12}));
    form->SetCornerPreference(0);
    EXPECT_EQ(form->RoundCorners(), (vcl::TSize{0, 0}));
}

TEST_F(FormsTest, PublishedFormProperties) {
    auto* form = ShowMain();
    for (const char* name : {"CustomColors", "CornerPreferenceCustomized", "OnThemeChange", "OnMove",
                             "WindowUpdateLocked", "SmokeEffect", "PopupMode"})
        EXPECT_NE(vcl::GetPropInfo(*form, name), nullptr) << name;
    const vcl::TPropInfo* colours = vcl::GetPropInfo(*form, "CustomColors");
    // Both the property and its object getter must exist, because the next line calls the getter.
    ASSERT_TRUE(colours && colours->GetObj);
    // Compares addresses: the property has to hand out the form's own palette, not a copy.
    EXPECT_EQ(colours->GetObj(*form), &form->CustomColors());
}

TEST_F(FormsTest, DialogOverASnappedParentSnapsBackAndLeavesTheParent) {
    auto* parent = ShowMain();
    // The desktop snaps the parent to the left half of the screen.
    vcl::WindowHostOf(*parent).HostWindowTiled(true);
    // Arrives as a report from the window system, not as a request by the form, so the bounds to
    // restore remain the old ones.
    vcl::WindowHostOf(*parent).HostBoundsChanged(vcl::Bounds(0, 0, 960, 1040));
    ASSERT_TRUE(parent->Tiled());
    EXPECT_EQ(parent->RestoredBounds(), vcl::Bounds(300, 200, 800, 600));
    auto* dialog = vcl::Create<TDialog>(parent, [](TDialog& d) { d.SetBounds(0, 0, 400, 300); });
    TRect centred, afterDrag;
    Backend->ModalScript = [&](vcl::TCustomForm& f) {
        centred = f.BoundsRect();
        // Moves the native window through the backend, as a user's drag would, instead of setting
        // the form's bounds.
        Backend->MoveWindow(static_cast<vcl::backend::TOffscreenWindow*>(f.NativeWindow()),
                            vcl::Bounds(f.Left() + 70, f.Top() + 40, f.Width(), f.Height()));
        // Read from the native window rather than the form, so it shows that the window was really
        // put back and not just the form's own record.
        afterDrag = static_cast<vcl::backend::TOffscreenWindow*>(f.NativeWindow())->Options().Bounds;
        f.SetModalResult(vcl::mrOk);
    };
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    // Centred over the snapped bounds, not the restored ones: (960 - 400) / 2 = 280 and (1040 -
    // 300) / 2 = 370.
    EXPECT_EQ(centred, vcl::Bounds(280, 370, 400, 300));
    EXPECT_EQ(afterDrag, centred); // the real window went back over the parent's centre
    EXPECT_EQ(parent->BoundsRect(), vcl::Bounds(0, 0, 960, 1040));
}
