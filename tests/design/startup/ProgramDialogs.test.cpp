// The programs' start-up on a real X server (Xvfb with openbox) through the GTK backend: after
// StartProgramServices a message box over the main window is modal, centred on it and closed from
// the keyboard, and an exception thrown by a button's click shows the "Application error" dialog
// while the program keeps running. Skipped when Xvfb or openbox cannot start.

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/core/Lumo.Dialogs.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ProgramServices.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace Lumo;
using testing_support::TXServer;
using vcl::TRect;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 720;

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

// The dialog form on the screen, if one is shown.
FXDialogComponentForm* ShownDialog() {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (auto* form = dynamic_cast<FXDialogComponentForm*>(vcl::Screen->Forms(i)))
            if (form->Visible())
                return form;
    return nullptr;
}

// The open popup menu's form (nullptr when none).
vcl::TCustomForm* MenuForm() {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (vcl::TCustomForm* form = vcl::Screen->Forms(i); form->Text() == "Popup Menu" && form->Visible())
            return form;
    return nullptr;
}

// What the test saw of a dialog while it ran modally.
struct TSeenDialog {
    std::string Title, Text;
    bool Modal = false;
    bool MainEnabled = true;
    TRect Bounds;
};

// Watches from inside the dialog's own loop: once the dialog is on the screen and has the focus,
// records it and presses key, which must close it.
class TDialogWatcher {
public:
    TDialogWatcher(const TXServer& X, std::string Key) : FX(X), FKey(std::move(Key)) {
        FSource = g_timeout_add(50, &TDialogWatcher::Tick, this);
    }
    ~TDialogWatcher() {
        if (FSource)
            g_source_remove(FSource);
    }
    std::vector<TSeenDialog> Seen;

private:
    static gboolean Tick(gpointer data) {
        auto* self = static_cast<TDialogWatcher*>(data);
        FXDialogComponentForm* form = ShownDialog();
        const unsigned long xid = form ? XidOf(*form) : 0;
        if (!xid || xid == self->FLastWindow)
            return G_SOURCE_CONTINUE;
        // The focus is on the dialog or on the input window GTK keeps inside it.
        const unsigned long focus = self->FX.FocusedWindow();
        if (!self->FX.WindowViewable(xid) || !focus || self->FX.TopLevelOf(focus) != self->FX.TopLevelOf(xid))
            return G_SOURCE_CONTINUE;
        TSeenDialog seen;
        if (auto* headered = dynamic_cast<FXHeaderedDialog*>(form->Dialog())) {
            seen.Title = headered->Title;
            seen.Text = headered->Text;
        }
        seen.Modal = form->Modal();
        seen.MainEnabled = vcl::Application->MainForm() && vcl::Application->MainForm()->Enabled();
        seen.Bounds = form->BoundsRect();
        self->Seen.push_back(seen);
        self->FLastWindow = xid;
        self->FX.XdoTool({"key", self->FKey});
        return G_SOURCE_CONTINUE;
    }

    const TXServer& FX;
    std::string FKey;
    guint FSource = 0;
    // The window of the dialog the key went to, which stays on the screen until the key arrives.
    // A window, not the form: the next dialog's form may take the freed one's address.
    unsigned long FLastWindow = 0;
};

// One X server for the suite (see TSuiteXServer).
class ProgramDialogsOnX : public RegistryFixture {
protected:
    static void SetUpTestSuite() { X.Start(ScreenWidth, ScreenHeight); }
    static void TearDownTestSuite() { X.Stop(); }

    void SetUp() override {
        RegistryFixture::SetUp();
        if (!X.Ready())
            GTEST_SKIP() << X.Why();
        App = vcl::Make<vcl::TApplication>();
        StartProgramServices();
        GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        Main = vcl::Create<FXForm>(App.get());
        App->SetMainForm(Main);
        Main->SetPosition(vcl::poDesigned);
        Main->SetCaption("Quellora");
        Main->SetBounds(200, 150, 640, 400);
        Button = vcl::Create<FXButton>(Main);
        Button->SetParent(Main);
        Button->SetBounds(40, 80, 160, 40);
        Button->SetText("Fail");
        Main->Show();
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return X->WindowViewable(XidOf(*Main)) && vcl::Screen->ActiveForm() == Main; }, 10000))
            << "the main window is not shown and active";
    }
    void TearDown() override {
        if (App) {
            vcl::Free(Main);
            StopProgramServices();
            App.reset();
        }
        RegistryFixture::TearDown();
    }

    // Whether window is stacked above other on the screen.
    static bool StackedAbove(unsigned long window, unsigned long other) {
        if (!window || !other)
            return false;
        const std::vector<unsigned long> order = X->StackingOrder();
        const auto at = [&](unsigned long w) {
            return std::find(order.begin(), order.end(), X->TopLevelOf(w));
        };
        return at(window) != order.end() && at(window) > at(other);
    }
    // Whether window covers the point on the screen: the X server has its whole size (a menu
    // grows to it as it opens).
    static bool Covers(unsigned long window, int x, int y) {
        Display* display = X->Connection();
        XWindowAttributes attributes{};
        int left = 0, top = 0;
        Window child = 0;
        return window && XGetWindowAttributes(display, window, &attributes) &&
               XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top,
                                     &child) &&
               x >= left && x < left + attributes.width && y >= top && y < top + attributes.height;
    }
    static inline testing_support::TSuiteXServer X;
    vcl::TOwned<vcl::TApplication> App;
    FXForm* Main = nullptr;
    FXButton* Button = nullptr;
};

TEST_F(ProgramDialogsOnX, AMessageBoxIsModalCentredOnTheMainWindowAndClosesFromTheKeyboard) {
    struct TCase {
        const char* Key;
        vcl::TModalResult Result;
    };
    for (const TCase& c : {TCase{"Return", vcl::mrOk}, TCase{"Escape", vcl::mrNone}}) {
        // The box takes the active form as its parent: the main window once it has the focus back.
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return vcl::Screen->ActiveForm() == Main; }, 5000));
        TDialogWatcher watcher(*X, c.Key);
        FXMessageBox box;
        box.Title = "Session saved";
        box.Text = "Your session was saved.";
        const vcl::TModalResult result = box.Execute(); // returns only when the key closed it
        ASSERT_EQ(watcher.Seen.size(), 1u) << c.Key;
        const TSeenDialog& seen = watcher.Seen[0];
        EXPECT_EQ(seen.Title, "Session saved");
        EXPECT_TRUE(seen.Modal);
        EXPECT_FALSE(seen.MainEnabled) << "the main window takes input under the box";
        const TRect main = Main->BoundsRect();
        EXPECT_NEAR(seen.Bounds.Left + seen.Bounds.Width() / 2, main.Left + main.Width() / 2, 1);
        EXPECT_NEAR(seen.Bounds.Top + seen.Bounds.Height() / 2, main.Top + main.Height() / 2, 1);
        EXPECT_EQ(result, c.Result) << c.Key;
        EXPECT_EQ(ShownDialog(), nullptr);
        EXPECT_TRUE(Main->Enabled());
    }
}

TEST_F(ProgramDialogsOnX, AnExceptionFromAClickShowsTheApplicationErrorDialog) {
    int clicks = 0;
    Button->OnClick = [&](vcl::TObject*) {
        ++clicks;
        throw rtl::Exception("The actions file is damaged.");
    };
    TDialogWatcher watcher(*X, "Escape");
    const vcl::TPoint centre =
        Button->ClientToScreen({Button->ClientWidth() / 2, Button->ClientHeight() / 2});
    const int x = centre.X, y = centre.Y;
    for (int round = 1; round <= 2; ++round) { // the program keeps running after the first
        ASSERT_TRUE(X->Click(x, y));
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return watcher.Seen.size() == static_cast<size_t>(round) && !ShownDialog(); }, 10000))
            << "round " << round << ": " << watcher.Seen.size() << " dialogs";
        const TSeenDialog& seen = watcher.Seen.back();
        EXPECT_EQ(seen.Title, "Application error");
        EXPECT_EQ(seen.Text, "The actions file is damaged.");
        EXPECT_TRUE(seen.Modal);
        EXPECT_EQ(clicks, round);
        EXPECT_TRUE(Main->Visible());
    }
}

// A menu that belongs to the main window, opened from a modal dialog, shows above the dialog and
// takes the clicks: GTK's grab for the dialog must not swallow them.
TEST_F(ProgramDialogsOnX, AMenuOpenedFromAModalDialogTakesItsClicks) {
    auto* menu = vcl::Create<FXPopupMenu>(Main);
    FXPopupItem* item = menu->Items()->AddNew();
    item->SetText("Deutsch");
    auto* dialog = vcl::Create<FXForm>(App.get());
    dialog->SetPosition(vcl::poDesigned);
    dialog->SetBounds(300, 200, 420, 260);
    int picked = 0;
    item->OnClick = [&](vcl::TObject*) {
        ++picked;
        dialog->SetModalResult(vcl::mrOk);
    };
    struct TScript {
        ProgramDialogsOnX* Test;
        FXForm* Dialog;
        FXPopupMenu* Menu;
        FXPopupItem* Item;
        const int* Picked;
        int Step = 0;
        int Ticks = 0;
        int ClickedAt = 0; // the tick of the last click
        int Clicks = 0;
        vcl::TPoint At;
        bool MenuOnTop = false;
    } script{this, dialog, menu, item, &picked};
    const guint source = g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<TScript*>(data);
            if (s->Step == 0 && X->WindowViewable(XidOf(*s->Dialog)) &&
                vcl::Screen->ActiveForm() == s->Dialog) {
                s->Menu->Popup(s->Dialog->Left() + 40, s->Dialog->Top() + 150);
                s->Step = 1;
            } else if (s->Step == 1 && s->Menu->IsOpen() && !s->Menu->Opening()) {
                // The item's row, once the menu has grown open and laid it out, and its window (on
                // the screen) and the control that draws it (in the program) cover the row.
                vcl::TCustomForm* menu = MenuForm();
                const TRect row = s->Item->Bounds();
                const vcl::TPoint at =
                    menu ? menu->ClientToScreen({(row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2})
                         : vcl::TPoint{};
                const unsigned long window = menu ? XidOf(*menu) : 0;
                if (!row.IsEmpty() && menu->ControlAtPos(menu->ScreenToClient(at)) &&
                    X->WindowViewable(window) && Covers(window, at.X, at.Y) &&
                    StackedAbove(window, XidOf(*s->Dialog))) {
                    s->MenuOnTop = true;
                    s->At = at;
                    X->Click(at.X, at.Y);
                    s->ClickedAt = s->Ticks;
                    ++s->Clicks;
                    s->Step = 2;
                }
            } else if (s->Step == 2 && *s->Picked == 0 && s->Clicks < 2 && s->Ticks - s->ClickedAt >= 30 &&
                       s->Menu->IsOpen()) {
                // A window manager busy with the menu it has just mapped may keep a click of the
                // moment for itself (seen once in many runs under xfwm4 with a full machine): the
                // second click three seconds on must reach the item.
                X->Click(s->At.X, s->At.Y);
                ++s->Clicks;
            }
            // A click that never arrives must not keep the dialog open for ever.
            if (++s->Ticks > 600)
                s->Dialog->SetModalResult(vcl::mrCancel);
            return G_SOURCE_CONTINUE;
        },
        &script);
    const vcl::TModalResult result = dialog->ShowModal();
    g_source_remove(source);
    EXPECT_TRUE(script.MenuOnTop) << "the menu is below the dialog";
    EXPECT_EQ(picked, 1) << script.Clicks << " clicks";
    EXPECT_EQ(result, vcl::mrOk);
    vcl::Free(dialog);
}

} // namespace
