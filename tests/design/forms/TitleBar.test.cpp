// The themed forms' own title bar on the offscreen backend: its pixels in the light and dark theme,
// the caption buttons, the caption drag, double click and edge resize through the simulated window
// manager, and the title bar's height and alignment rules.

#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.TitlebarPanel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/design/forms/ThemedFormsFixture.h"

#include <functional>
#include <string>

using namespace Lumo;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Turns a theme colour into the pixel value expected on screen. ColorToRGB resolves system colours
// first, and the high byte marks full opacity.
uint32_t Opaque(TColor color) {
    return 0xFF000000u | vcl::ColorToRGB(color);
}

// Sum of the differences in red, green and blue, from 0 for equal colours to 765 between black and
// white. Alpha is ignored.
int Distance(uint32_t pixel, TColor color) {
    const TColor c = vcl::ColorToRGB(color);
    return std::abs(int(pixel & 0xFF) - vcl::GetRValue(c)) +
           std::abs(int((pixel >> 8) & 0xFF) - vcl::GetGValue(c)) +
           std::abs(int((pixel >> 16) & 0xFF) - vcl::GetBValue(c));
}

// Halves are cut off: the close button from (754, 0) to (800, 31) gives (777, 15).
TPoint Centre(const TRect& r) {
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Shows forms with a caption at a fixed place and sends mouse input through the simulated window
// manager. Tests name points in title bar coordinates and convert them with OnScreen, because the
// backend takes screen positions.
class TitleBarTest : public ThemedFormsFixture {
protected:
    // A shown main form "Quellora" at (300, 200), 800 x 600.
    TMainForm* ShowMain(std::function<void(TMainForm&)> design = nullptr) {
        // The caller's design runs after the standard values, so it can override position, size or
        // caption.
        auto* form = vcl::Create<TMainForm>(App.get(), [&](TMainForm& f) {
            f.SetPosition(vcl::poDesigned);
            f.SetBounds(300, 200, 800, 600);
            f.SetCaption("Quellora");
            if (design)
                design(f);
        });
        form->Show();
        // Lets the first painting finish, so that a test can read pixels at once.
        App->ProcessMessages();
        return form;
    }
    vcl::backend::TOffscreenWindow* WindowOf(FXCustomForm* form) {
        // The cast holds because the fixture installs the offscreen backend before any form
        // exists.
        return static_cast<vcl::backend::TOffscreenWindow*>(form->NativeWindow());
    }
    // A point of the panel on the screen.
    TPoint OnScreen(FXCustomForm* form, TPoint panelPoint) {
        // Converted through the panel at the time of the call, so a point has to be computed again
        // after the form has moved or been maximised. Without a panel the point comes back
        // unchanged.
        return form->TitleBarPanel() ? form->TitleBarPanel()->ClientToScreen(panelPoint) : panelPoint;
    }
    vcl::TCustomTitleBarPanel* Bar(FXCustomForm* form) { return form->TitleBarPanel(); }
    // A double click is only a press marked as such, so tests send a plain click first, the way a
    // real mouse does.
    void Click(TPoint screen, bool doubleClick = false) {
        Backend->MouseDown(screen, vcl::mbLeft, {}, doubleClick);
        Backend->MouseUp(screen);
        App->ProcessMessages();
    }
};

TEST_F(TitleBarTest, PaintedInTheThemeColours) {
    // The theme is set before the form is created, so each round checks a form born in that theme.
    for (FXDarkSetting mode : {FXDarkSetting::ForceLight, FXDarkSetting::ForceDark}) {
        SCOPED_TRACE(mode == FXDarkSetting::ForceDark ? "dark" : "light");
        GlobalThemeManager->SetDarkThemeMode(mode);
        auto* form = ShowMain();
        const vcl::TTitleBar& bar = form->CustomTitleBar();
        auto* panel = Bar(form);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->BoundsRect(), vcl::Rect(0, 0, 800, 31));
        EXPECT_EQ(WindowOf(form)->Options().DarkFrame, mode == FXDarkSetting::ForceDark);
        // The window has no system frame, as the form draws its title bar itself.
        EXPECT_FALSE(WindowOf(form)->Options().Decorated);

        // The bar in its colour, the form below it in its own.
        EXPECT_EQ(form->PresentedPixel(300, 2), Opaque(bar.BackgroundColor));
        EXPECT_EQ(form->PresentedPixel(300, 40), Opaque(form->Color()));
        // The caption in the foreground colour, left in the bar.
        int ink = 0;
        // Smoothed text has few pixels in the pure foreground colour, so a pixel counts as ink
        // when it is nearer to the foreground than to the bar's background.
        for (int y = 0; y < 31; ++y)
            for (int x = 12; x < 120; ++x)
                if (Distance(form->PresentedPixel(x, y), bar.ForegroundColor) <
                    Distance(form->PresentedPixel(x, y), bar.BackgroundColor))
                    ++ink;
        EXPECT_GT(ink, 20);

        // Close, maximise and minimise at the right, 46 pixels wide each.
        const TRect close = panel->ButtonRect(vcl::tbClose);
        // Counted from the right edge in steps of 46: 800 - 46 = 754, then 708 and 662.
        EXPECT_EQ(close, vcl::Rect(754, 0, 800, 31));
        EXPECT_EQ(panel->ButtonRect(vcl::tbMaximize), vcl::Rect(708, 0, 754, 31));
        EXPECT_EQ(panel->ButtonRect(vcl::tbMinimize), vcl::Rect(662, 0, 708, 31));
        // The cross's centre in the button foreground, its corner in the bar's colour.
        const TPoint c = Centre(close);
        EXPECT_EQ(form->PresentedPixel(c.X - 1, c.Y - 1), Opaque(bar.ButtonForegroundColor));
        // A point near the button's corner misses the cross and shows only what is painted behind
        // it. The hover and pressed checks use the same spot.
        EXPECT_EQ(form->PresentedPixel(close.Left + 2, 2), Opaque(bar.BackgroundColor));

        // Hover: red behind the close button, the hover colour behind the others.
        Backend->MouseMove(OnScreen(form, c));
        App->ProcessMessages();
        EXPECT_EQ(form->PresentedPixel(close.Left + 2, 2), Opaque(vcl::RGB(196, 43, 28)));
        // The cross turns white on the red in both themes.
        EXPECT_EQ(form->PresentedPixel(c.X - 1, c.Y - 1), Opaque(vcl::clWhite));
        const TRect max = panel->ButtonRect(vcl::tbMaximize);
        Backend->MouseMove(OnScreen(form, Centre(max)));
        App->ProcessMessages();
        EXPECT_EQ(form->PresentedPixel(max.Left + 2, 2), Opaque(bar.ButtonHoverBackgroundColor));
        // Leaving the close button for its neighbour has to paint it back in the bar's colour.
        EXPECT_EQ(form->PresentedPixel(close.Left + 2, 2), Opaque(bar.BackgroundColor));
        // Pressed.
        Backend->MouseDown(OnScreen(form, Centre(max)));
        App->ProcessMessages();
        EXPECT_EQ(form->PresentedPixel(max.Left + 2, 2), Opaque(bar.ButtonPressedBackgroundColor));
        // Leaves the button before the release, so the press must not count as a click and the
        // form is not maximised.
        Backend->MouseMove(OnScreen(form, {300, 15}));
        Backend->MouseUp(OnScreen(form, {300, 15})); // released outside: nothing happens
        App->ProcessMessages();
        EXPECT_EQ(form->WindowState(), vcl::wsNormal);
        // Removes the form before the next round puts another one at the same place.
        vcl::Free(form);
    }
}

TEST_F(TitleBarTest, CaptionButtons) {
    auto* form = ShowMain();
    auto* panel = Bar(form);
    const TRect work = vcl::Screen->WorkAreaRect();

    Click(OnScreen(form, Centre(panel->ButtonRect(vcl::tbMaximize))));
    EXPECT_EQ(form->WindowState(), vcl::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), work);
    EXPECT_EQ(panel->Width(), work.Width());
    // While maximised the form remembers where to return to.
    EXPECT_EQ(form->RestoredBounds(), vcl::Bounds(300, 200, 800, 600));
    // The button now restores (and draws the restore glyph: no pixel at the square's old corner).
    Click(OnScreen(form, Centre(panel->ButtonRect(vcl::tbMaximize))));
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(300, 200, 800, 600));

    Click(OnScreen(form, Centre(panel->ButtonRect(vcl::tbMinimize))));
    EXPECT_EQ(form->WindowState(), vcl::wsMinimized);
    EXPECT_EQ(WindowOf(form)->State(), vcl::backend::TNativeState::Minimized);
    // Minimising also hides the native window; setting the state back to normal shows it again at
    // the old bounds.
    EXPECT_FALSE(WindowOf(form)->Visible());
    form->SetWindowState(vcl::wsNormal);
    EXPECT_TRUE(WindowOf(form)->Visible());
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(300, 200, 800, 600));

    bool closed = false;
    // The handler leaves the close action alone, so the default applies: the form is hidden and
    // can still be read below.
    form->OnClose = [&](vcl::TObject*, vcl::TCloseAction&) { closed = true; };
    Click(OnScreen(form, Centre(panel->ButtonRect(vcl::tbClose))));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form->Visible());
}

TEST_F(TitleBarTest, ButtonsFollowTheBorderIcons) {
    struct Case {
        vcl::TBorderIcons Icons;
        vcl::TFormBorderStyle Style;
        bool Min, Max, Close;
    };
    // The dialog style drops minimise and maximise even when their icons are set, and without the
    // system menu icon there is no close button.
    const Case cases[] = {
        {{vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, vcl::bsSizeable, true, true, true},
        {{vcl::biSystemMenu}, vcl::bsSizeable, false, false, true},
        {{vcl::biSystemMenu, vcl::biMinimize}, vcl::bsSingle, true, false, true},
        {{vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, vcl::bsDialog, false, false, true},
        {{}, vcl::bsSizeable, false, false, false},
    };
    for (const Case& c : cases) {
        auto* form = ShowMain([&](TMainForm& f) {
            f.SetBorderIcons(c.Icons);
            f.SetBorderStyle(c.Style);
        });
        auto* panel = Bar(form);
        // A button that is not offered reports an empty rectangle.
        EXPECT_EQ(!panel->ButtonRect(vcl::tbMinimize).IsEmpty(), c.Min);
        EXPECT_EQ(!panel->ButtonRect(vcl::tbMaximize).IsEmpty(), c.Max);
        EXPECT_EQ(!panel->ButtonRect(vcl::tbClose).IsEmpty(), c.Close);
        vcl::Free(form);
    }
}

TEST_F(TitleBarTest, DraggingTheCaptionMovesTheForm) {
    auto* form = ShowMain();
    int moves = 0;
    form->OnMove = [&](vcl::TObject*) { ++moves; };
    // Screen point (600, 215), in the caption and clear of the buttons, which start at x 662 of
    // the bar.
    const TPoint start = OnScreen(form, {300, 15});
    Backend->MouseDown(start);
    Backend->MouseMove({start.X + 2, start.Y + 1}); // within the drag threshold
    EXPECT_FALSE(Backend->Dragging());
    Backend->MouseMove({start.X + 20, start.Y + 10}); // the window manager takes over
    EXPECT_TRUE(Backend->Dragging());
    Backend->MouseMove({start.X + 100, start.Y + 85});
    // The form moves by the full distance from the press, including the part spent on the
    // threshold: (300, 200) plus (100, 85).
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(400, 285, 800, 600));
    Backend->MouseUp({start.X + 120, start.Y + 90});
    EXPECT_FALSE(Backend->Dragging());
    // The release position counts too: the last step to (120, 90) from the start puts the form at
    // (420, 290).
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(420, 290, 800, 600));
    EXPECT_GT(moves, 0);
    // The bar no longer holds the mouse: later moves change nothing.
    EXPECT_EQ(vcl::GetCaptureControl(), nullptr);
    Backend->MouseMove({start.X + 300, start.Y + 300});
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(420, 290, 800, 600));
}

TEST_F(TitleBarTest, DoubleClickMaximisesAndRestores) {
    auto* form = ShowMain();
    const TPoint caption = OnScreen(form, {300, 15});
    Click(caption);
    Click(caption, true);
    EXPECT_EQ(form->WindowState(), vcl::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), vcl::Screen->WorkAreaRect());
    EXPECT_FALSE(Backend->Dragging());
    // Computed anew, because the maximised form's caption lies elsewhere on the screen.
    const TPoint again = OnScreen(form, {300, 15});
    Click(again);
    Click(again, true);
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
    EXPECT_EQ(form->BoundsRect(), vcl::Bounds(300, 200, 800, 600));
}

TEST_F(TitleBarTest, EdgesResizeTheForm) {
    struct Case {
        TPoint At; // form point
        vcl::TCursor Cursor;
        TRect Want; // after a drag by (30, 20)
    };
    // Dragging the left or top edge moves that edge and leaves the opposite one in place: left
    // becomes 330 and width 770, so the right side stays at 1100. Corners combine both directions,
    // and points one or two pixels inside the border still count.
    const Case cases[] = {
        {{799, 300}, vcl::crSizeWE, vcl::Bounds(300, 200, 830, 600)},
        {{1, 300}, vcl::crSizeWE, vcl::Bounds(330, 200, 770, 600)},
        {{400, 599}, vcl::crSizeNS, vcl::Bounds(300, 200, 800, 620)},
        {{400, 1}, vcl::crSizeNS, vcl::Bounds(300, 220, 800, 580)},
        {{1, 1}, vcl::crSizeNWSE, vcl::Bounds(330, 220, 770, 580)},
        {{798, 598}, vcl::crSizeNWSE, vcl::Bounds(300, 200, 830, 620)},
        {{798, 2}, vcl::crSizeNESW, vcl::Bounds(300, 220, 830, 580)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.At.X) + "," + std::to_string(c.At.Y));
        auto* form = ShowMain();
        // The form is at (300, 200), so its own coordinates become screen coordinates by adding
        // that.
        const TPoint p{300 + c.At.X, 200 + c.At.Y};
        Backend->MouseMove(p);
        EXPECT_EQ(WindowOf(form)->CurrentCursor(), c.Cursor);
        Backend->MouseDown(p);
        // An edge starts the drag on the press itself, whereas the caption waits for the
        // threshold.
        EXPECT_TRUE(Backend->Dragging());
        Backend->MouseMove({p.X + 30, p.Y + 20});
        Backend->MouseUp({p.X + 30, p.Y + 20});
        EXPECT_EQ(form->BoundsRect(), c.Want);
        // Inside the form the pointer is the default one again.
        Backend->MouseMove({form->Left() + 400, form->Top() + 300});
        EXPECT_EQ(WindowOf(form)->CurrentCursor(), vcl::crDefault);
        vcl::Free(form);
    }

    // The size limits hold; a fixed border and a maximised form have no resize edges.
    auto* limited = ShowMain([](TMainForm& f) { f.Constraints()->SetMinWidth(700); });
    // Column 1099 is the form's last, 300 + 800 - 1. Dragging it to 900 asks for a width of 601,
    // which the minimum stops at 700.
    Backend->MouseDown({1099, 500});
    Backend->MouseMove({900, 500});
    Backend->MouseUp({900, 500});
    EXPECT_EQ(limited->Width(), 700);
    vcl::Free(limited);
    auto* fixed = ShowMain([](TMainForm& f) { f.SetBorderStyle(vcl::bsSingle); });
    Backend->MouseDown({1099, 500});
    EXPECT_FALSE(Backend->Dragging());
    Backend->MouseUp({1099, 500});
    vcl::Free(fixed);
    auto* maximised = ShowMain();
    maximised->SetWindowState(vcl::wsMaximized);
    Backend->MouseDown({1, 500});
    EXPECT_FALSE(Backend->Dragging());
    Backend->MouseUp({1, 500});
}

TEST_F(TitleBarTest, WindowManagerStateChangesReachTheFormWithoutEcho) {
    auto* form = ShowMain();
    // The test speaks for the window manager here and reports state changes straight to the form.
    vcl::backend::IWindowHost& host = vcl::WindowHostOf(*form);
    host.HostWindowStateChanged(vcl::backend::TNativeState::Maximized);
    EXPECT_EQ(form->WindowState(), vcl::wsMaximized);
    // The backend window was never asked to change, so its state would become Maximized only if
    // the form sent the reported change back as a request.
    EXPECT_EQ(WindowOf(form)->State(), vcl::backend::TNativeState::Normal);
    EXPECT_EQ(form->RestoredBounds(), vcl::Bounds(300, 200, 800, 600));
    host.HostWindowStateChanged(vcl::backend::TNativeState::Normal);
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
    EXPECT_EQ(WindowOf(form)->State(), vcl::backend::TNativeState::Normal);
}

TEST_F(TitleBarTest, HeightAlignmentAndDisabling) {
    // Created without ShowMain, because the layout has to be right before the form is shown.
    TMainForm* form = vcl::Create<TMainForm>(App.get(), [](TMainForm& f) {
        f.SetPosition(vcl::poDesigned);
        f.SetBounds(300, 200, 800, 600);
    });
    auto* content = vcl::Create<vcl::TCustomControl>(form);
    content->SetParent(form);
    content->SetAlign(vcl::alClient);
    EXPECT_EQ(form->GetTitlebarHeight(), 31);
    // A control aligned to the client area starts below the bar, at y 31.
    EXPECT_EQ(content->BoundsRect(), vcl::Rect(0, 31, 800, 600));
    form->Show();
    EXPECT_EQ(form->GetTitlebarHeight(), 31);
    EXPECT_EQ(form->CustomTitleBar().Control, Bar(form));
    EXPECT_FALSE(form->CustomTitleBar().SystemButtons);
    // Above the other controls; only the dimming overlay lies above it.
    const vcl::TControlList& controls = form->ControlList();
    // Later in the list means higher on the screen, so the bar has to come after the content
    // although the content was added by the test later.
    EXPECT_GT(std::find(controls.begin(), controls.end(), Bar(form)),
              std::find(controls.begin(), controls.end(), content));
    EXPECT_EQ(controls.back(), &form->Smoke());

    form->SetDisableTitlebarAlign(true);
    // The content now reaches under the bar, while the bar keeps its place and height.
    EXPECT_EQ(content->BoundsRect(), vcl::Rect(0, 0, 800, 600));
    EXPECT_EQ(Bar(form)->BoundsRect(), vcl::Rect(0, 0, 800, 31));
    form->SetDisableTitlebarAlign(false);
    EXPECT_EQ(content->BoundsRect(), vcl::Rect(0, 31, 800, 600));

    form->SetDisableCustomTitlebar(true);
    EXPECT_EQ(form->GetTitlebarHeight(), 0);
    EXPECT_FALSE(Bar(form)->Visible());
    // Without its own bar the form falls back to the system frame, and the content gets the full
    // area.
    EXPECT_TRUE(WindowOf(form)->Options().Decorated);
    EXPECT_EQ(content->BoundsRect(), vcl::Rect(0, 0, 800, 600));
    form->SetDisableCustomTitlebar(false);
    EXPECT_EQ(form->GetTitlebarHeight(), 31);
    EXPECT_TRUE(Bar(form)->Visible());
    EXPECT_FALSE(WindowOf(form)->Options().Decorated);
    EXPECT_EQ(content->BoundsRect(), vcl::Rect(0, 31, 800, 600));

    form->SetBounds(300, 200, 640, 480);
    // The bar follows the form's width and keeps its height.
    EXPECT_EQ(Bar(form)->BoundsRect(), vcl::Rect(0, 0, 640, 31));
}

TEST_F(TitleBarTest, BuilderPanelIsTakenAndPopupBarNeverPainted) {
    // A panel that the form's builder placed becomes the title bar, as high as the bar.
    FXTitleBarPanel* designed = nullptr;
    // The design function runs during construction, so the panel and the height of 40 are there
    // before the form is shown.
    auto* form = vcl::Create<TMainForm>(App.get(), [&](TMainForm& f) {
        designed = vcl::Create<FXTitleBarPanel>(&f);
        designed->SetParent(&f);
        f.CustomTitleBar().Height = 40;
    });
    form->Show();
    EXPECT_EQ(Bar(form), designed);
    EXPECT_EQ(form->GetTitlebarHeight(), 40);
    EXPECT_EQ(designed->Height(), 40);
    EXPECT_EQ(designed->DrawRect, vcl::Rect(0, 0, form->Width(), 40));

    auto* popup = vcl::Create<TPopup>(App.get(), [](TPopup& p) { p.SetBounds(0, 0, 200, 150); });
    popup->FreeOnClose = false;
    popup->Show(TPoint{100, 100});
    // A popup keeps a bar just one pixel high.
    EXPECT_EQ(popup->GetTitlebarHeight(), 1);
    EXPECT_EQ(Bar(popup)->Height(), 1);
    // Red stands out from the popup's own colour, so the pixel check below would notice if the bar
    // were painted.
    popup->CustomTitleBar().BackgroundColor = vcl::clRed;
    popup->Invalidate();
    EXPECT_EQ(popup->PresentedPixel(100, 0), Opaque(popup->Color()));
    // Nor does its top row move it.
    Backend->MouseDown({150, 100});
    // Fifty pixels each way, far more than a caption drag needs to begin, and still none does.
    Backend->MouseMove({200, 150});
    EXPECT_FALSE(Backend->Dragging());
    Backend->MouseUp({200, 150});
}

} // namespace
