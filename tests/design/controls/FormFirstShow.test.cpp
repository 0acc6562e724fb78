// The first show of a window: the window is asked for before the controls draw (the window manager
// maps it meanwhile), and every control has drawn when Show returns.

#include "design/controls/Lumo.Lists.Linear.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "tests/design/controls/ThemedFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace Lumo;

namespace {

constexpr vcl::TColor BoxColour = 0x3050D0;

// An opaque box of one colour that notes, at each drawing, whether its form's window was shown.
class TColourBox : public FXWindowsControl {
public:
    explicit TColourBox(vcl::TComponent* owner) : FXWindowsControl(owner) { SetTransparent(false); }
    std::vector<bool> WindowShownAtDrawing;
    vcl::TColor Colour = BoxColour;

protected:
    void PaintContent() override {
        const vcl::TCustomForm* form = GetParentForm();
        WindowShownAtDrawing.push_back(form && form->NativeWindow() && form->NativeWindow()->Visible());
        SetColor(Colour);
        PaintBackground(true);
        FXWindowsControl::PaintContent();
    }
};

// Notes, at each drawing, how often the box it watches has drawn.
class TWatcher : public FXWindowsControl {
public:
    explicit TWatcher(vcl::TComponent* owner) : FXWindowsControl(owner) { SetTransparent(false); }
    TColourBox* Watched = nullptr;
    std::vector<size_t> WatchedDrawings;

protected:
    void PaintContent() override {
        WatchedDrawings.push_back(Watched ? Watched->WindowShownAtDrawing.size() : 0);
        PaintBackground(true);
        FXWindowsControl::PaintContent();
    }
};

// An opaque control that runs a probe at each drawing.
class TProbe : public FXWindowsControl {
public:
    explicit TProbe(vcl::TComponent* owner) : FXWindowsControl(owner) { SetTransparent(false); }
    std::function<void()> OnDrawing;

protected:
    void PaintContent() override {
        if (OnDrawing)
            OnDrawing();
        PaintBackground(true);
        FXWindowsControl::PaintContent();
    }
};

class FormFirstShowTest : public ThemedControlTest {
protected:
    // A form not shown yet, with a box at (10, 10).
    vcl::TForm* MakeForm() {
        auto* form = vcl::Create<vcl::TForm>(App.get());
        form->SetPosition(vcl::poDesigned);
        form->SetBounds(300, 200, 320, 240);
        form->SetColor(0xFFFFFF);
        Box = vcl::Create<TColourBox>(form);
        Box->SetBounds(10, 10, 60, 40);
        Box->SetParent(form);
        return form;
    }
    static vcl::TColor At(vcl::TCustomForm* form, int x, int y) {
        return form->PresentedPixel(x, y) & 0xFFFFFF;
    }

    TColourBox* Box = nullptr;
};

TEST_F(FormFirstShowTest, TheWindowIsAskedForBeforeTheControlsDrawAndTheyHaveDrawnWhenShowReturns) {
    vcl::TForm* form = MakeForm();
    EXPECT_TRUE(Box->WindowShownAtDrawing.empty());
    form->Show();
    EXPECT_FALSE(form->DrawingWaits());
    ASSERT_FALSE(Box->WindowShownAtDrawing.empty());
    EXPECT_TRUE(std::ranges::all_of(Box->WindowShownAtDrawing, [](bool shown) { return shown; }));
    EXPECT_EQ(At(form, 30, 30), BoxColour);
    EXPECT_EQ(At(form, 200, 150), vcl::TColor(0xFFFFFF));

    // Once shown, a control draws when asked.
    Box->WindowShownAtDrawing.clear();
    Box->Redraw();
    EXPECT_EQ(Box->WindowShownAtDrawing.size(), 1u);
    // Shown again after a hide, it shows the box at once.
    form->Hide();
    form->Show();
    EXPECT_FALSE(form->DrawingWaits());
    EXPECT_EQ(At(form, 30, 30), BoxColour);
}

// Nothing is painted while the controls wait, neither by a show handler that freezes and thaws the
// drawing (as a theme update does) nor by the controls' own drawing after the wait: the window is
// painted once, with all of them.
TEST_F(FormFirstShowTest, TheWindowIsPaintedOnceWithAllItsControls) {
    vcl::TForm* form = MakeForm();
    int paints = 0;
    form->OnPaint = [&](vcl::TObject*) { ++paints; };
    form->OnShow = [&](vcl::TObject*) {
        form->LockDrawing();
        form->Invalidate();
        form->UnlockDrawing();
        EXPECT_EQ(paints, 0);
    };
    form->Show();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(At(form, 30, 30), BoxColour);
    EXPECT_EQ(At(form, 200, 150), vcl::TColor(0xFFFFFF));
    // Once shown, a thaw paints what was invalidated while frozen.
    form->LockDrawing();
    form->Invalidate();
    form->UnlockDrawing();
    EXPECT_EQ(paints, 2);
}

// A window out of sight (minimised, or on a workspace not shown) draws and paints nothing; what
// was asked for meanwhile is drawn once it comes into sight, also when it was hidden and shown.
// A hidden form is not out of sight.
TEST_F(FormFirstShowTest, AWindowOutOfSightDrawsWhenItComesIntoSight) {
    constexpr vcl::TColor Green = 0x20A040;
    constexpr vcl::TColor Grey = 0x808080;
    vcl::TForm* form = MakeForm();
    form->Show();
    int paints = 0;
    form->OnPaint = [&](vcl::TObject*) { ++paints; };
    auto* window = static_cast<vcl::backend::TOffscreenWindow*>(form->NativeWindow());
    const size_t drawings = Box->WindowShownAtDrawing.size();

    form->SetWindowState(vcl::wsMinimized);
    const int flushes = window->FlushCount();
    Box->Colour = Green;
    Box->Redraw();
    Box->Redraw();
    form->Invalidate();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(Box->WindowShownAtDrawing.size(), drawings);
    EXPECT_EQ(window->FlushCount(), flushes);
    EXPECT_EQ(paints, 0);

    form->SetWindowState(vcl::wsNormal);
    EXPECT_EQ(Box->WindowShownAtDrawing.size(), drawings + 1);
    EXPECT_EQ(At(form, 30, 30), Green);
    EXPECT_GE(paints, 1);
    // In sight, a control draws when asked.
    Box->Redraw();
    EXPECT_EQ(Box->WindowShownAtDrawing.size(), drawings + 2);

    form->SetWindowState(vcl::wsMinimized);
    Box->Colour = Grey;
    Box->Redraw();
    form->Hide();
    form->Show();
    EXPECT_FALSE(form->DrawingWaits());
    EXPECT_EQ(Box->WindowShownAtDrawing.size(), drawings + 3);
    EXPECT_EQ(At(form, 30, 30), Grey);

    // A hidden form is not out of sight: its controls draw when asked, as they always did.
    form->Hide();
    Box->Redraw();
    EXPECT_EQ(Box->WindowShownAtDrawing.size(), drawings + 4);
}

// The window may ask for its picture while the waiting controls draw: it is painted with those
// that drew.
TEST_F(FormFirstShowTest, APictureAskedForWhileTheControlsDrawShowsThoseThatDrew) {
    vcl::TForm* form = MakeForm();
    auto* probe = vcl::Create<TProbe>(form);
    probe->SetBounds(100, 10, 60, 40);
    probe->SetParent(form);
    std::vector<vcl::TColor> seen;
    probe->OnDrawing = [&] { seen.push_back(At(form, 30, 30)); };
    form->OnShow = [&](vcl::TObject*) { probe->Redraw(); };
    form->Show();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), BoxColour);
}

// A see-through window takes its shape from its picture: that is painted before the window shows.
TEST_F(FormFirstShowTest, ASeeThroughWindowIsDrawnBeforeItShows) {
    vcl::TForm* form = MakeForm();
    form->SetPerPixelAlpha(true);
    form->Show();
    ASSERT_FALSE(Box->WindowShownAtDrawing.empty());
    EXPECT_FALSE(Box->WindowShownAtDrawing.front());
    EXPECT_EQ(At(form, 30, 30), BoxColour);
}

// A control freed before its turn to draw is forgotten (the show handler runs while drawing waits).
TEST_F(FormFirstShowTest, AControlFreedWhileDrawingWaitsIsNotDrawn) {
    vcl::TForm* form = MakeForm();
    auto* second = vcl::Create<TColourBox>(form);
    second->SetBounds(100, 10, 60, 40);
    second->SetParent(form);
    form->OnShow = [&](vcl::TObject*) {
        EXPECT_TRUE(form->DrawingWaits());
        vcl::Free(second);
    };
    form->Show();
    EXPECT_EQ(At(form, 30, 30), BoxColour);
    EXPECT_EQ(At(form, 120, 30), vcl::TColor(0xFFFFFF));
}

// Each waiting control draws once, at the place of its last request: one that asks again after
// another (as a control that draws others' pictures into its own does) draws after it.
TEST_F(FormFirstShowTest, AControlThatAsksAgainDrawsOnceAfterTheOnesThatAskedBefore) {
    auto* form = vcl::Create<vcl::TForm>(App.get());
    form->SetPosition(vcl::poDesigned);
    form->SetBounds(300, 200, 320, 240);
    auto* watcher = vcl::Create<TWatcher>(form);
    watcher->SetBounds(100, 10, 60, 40);
    watcher->SetParent(form);
    auto* box = vcl::Create<TColourBox>(form);
    box->SetBounds(10, 10, 60, 40);
    box->SetParent(form);
    watcher->Watched = box;
    form->OnShow = [&](vcl::TObject*) { watcher->Redraw(); };
    form->Show();
    EXPECT_EQ(watcher->WatchedDrawings, std::vector<size_t>{1});
    EXPECT_EQ(box->WindowShownAtDrawing.size(), 1u);
}

// A list draws each item from the pictures of its template controls: those draw before it.
TEST_F(FormFirstShowTest, AListShowsItsTemplateInEveryItem) {
    auto* form = vcl::Create<vcl::TForm>(App.get());
    form->SetPosition(vcl::poDesigned);
    form->SetBounds(300, 200, 400, 300);
    auto* list = vcl::Create<FXLinearControlList>(form);
    list->SetShowScrollbars(false);
    list->SetBounds(0, 0, 400, 300);
    list->SetItemHeight(60);
    list->SetItemWidth(120);
    list->SetParent(form);
    list->SetItemCount(2);
    auto* box = vcl::Create<TColourBox>(form);
    box->SetBounds(20, 10, 40, 30);
    list->AddControlToItem(box);
    form->Show();
    // Items are 120 wide with 8 between them.
    EXPECT_EQ(At(form, 30, 20), BoxColour) << "item 0";
    EXPECT_EQ(At(form, 128 + 30, 20), BoxColour) << "item 1";
}

} // namespace
