// How the design system's windows behave for the user, on both backends: the offscreen one, and GTK
// on a private X server (Xvfb) under each of three real window managers (openbox, fluxbox, xfwm4:
// the case's name says which), driven by real input events (xdotool) and checked against what the
// X server says. The GTK runs are skipped when Xvfb or the window manager cannot start. GTK stays bound to
// the first X server of a process: each case runs in a process of its own, as CTest runs them.

#include "design/controls/Lumo.Lists.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/core/Lumo.QuickDialogs.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.ToolTip.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/backend/Gtk.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Font.h"
#include "tests/design/windows/ExampleForms.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/FormOnScreen.h"
#include "tests/support/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using example::TExampleDialog;
using example::TExampleMain;
using vcl::TPoint;
using vcl::TRect;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 800;
constexpr int64_t Patience = 8000;

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

// Runs xdotool with the arguments; true when it succeeded.
bool Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A window's client area on the root window, as the X server has it.
TRect XBounds(Display* display, unsigned long window) {
    XWindowAttributes a{};
    if (!window || !XGetWindowAttributes(display, window, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return vcl::Bounds(x, y, a.width, a.height);
}

// What a test asks of the window system, on either backend.
class TWindowSystem {
public:
    virtual ~TWindowSystem() = default;
    virtual void Click(TPoint screen) = 0;
    virtual void DoubleClick(TPoint screen) = 0;
    // The left button held down from one point to another.
    virtual void Drag(TPoint from, TPoint to) = 0;
    virtual void Hover(TPoint screen) = 0;
    // Turns the mouse wheel at a point: Notches > 0 away from the user (up), < 0 towards (down).
    virtual void Wheel(TPoint screen, int Notches) = 0;
    virtual void PressA() = 0;
    // A key by its X name ("End", "Home").
    virtual void PressKey(const std::string& name) = 0;
    virtual bool Mapped(vcl::TCustomForm& form) = 0;
    // Not managed by the window manager (override-redirect on X).
    virtual bool Unmanaged(vcl::TCustomForm& form) = 0;
    // The user moves the window (the window manager does it, then tells the form).
    virtual void UserMove(vcl::TCustomForm& form, TPoint to) = 0;
    // The bounds of the form's window as the window system has them.
    virtual TRect RealBounds(vcl::TCustomForm& form) = 0;
    virtual bool HasFocus(vcl::TCustomForm& form) = 0;
    virtual bool IsAbove(vcl::TCustomForm& upper, vcl::TCustomForm& lower) = 0;
    virtual bool Framed(vcl::TCustomForm& form) = 0;
    // The windows that have a task-bar entry.
    virtual int TaskBarEntries() = 0;
    // Puts a panel of this height along the bottom of the screen, which the work area leaves out.
    virtual void AddPanel(int height) = 0;
    // Waits until the program, then the window manager, then the program again have handled all
    // that was sent so far (input, the program's requests): what the test checks then is not
    // still on its way. False when that did not happen within the patience.
    virtual bool Sync() = 0;
    // Whether the screen shows the form's picture at this point of its client area.
    virtual bool Shows(vcl::TCustomForm& form, TPoint client) = 0;
};

class TOffscreenSystem final : public TWindowSystem {
public:
    explicit TOffscreenSystem(vcl::backend::TOffscreenBackend& backend) : FBackend(backend) {}
    void Click(TPoint screen) override { FBackend.Click(screen); }
    void DoubleClick(TPoint screen) override {
        FBackend.Click(screen);
        FBackend.MouseDown(screen, vcl::mbLeft, {}, true);
        FBackend.MouseUp(screen);
    }
    void Drag(TPoint from, TPoint to) override {
        FBackend.MouseMove(from);
        FBackend.MouseDown(from);
        for (int step = 1; step <= 4; ++step)
            FBackend.MouseMove({from.X + (to.X - from.X) * step / 4, from.Y + (to.Y - from.Y) * step / 4},
                               {vcl::ssLeft});
        FBackend.MouseUp(to);
    }
    void Hover(TPoint screen) override { FBackend.MouseMove(screen); }
    void Wheel(TPoint screen, int Notches) override {
        FBackend.MouseMove(screen);
        for (int i = 0; i < std::abs(Notches); ++i)
            FBackend.Wheel(screen, Notches > 0 ? 120 : -120);
    }
    void PressA() override { FBackend.PressKey('A'); }
    void PressKey(const std::string& name) override {
        FBackend.PressKey(name == "End" ? vcl::VK_END : name == "Home" ? vcl::VK_HOME : 0);
    }
    bool Mapped(vcl::TCustomForm& form) override { return Window(form)->Visible(); }
    bool Unmanaged(vcl::TCustomForm& form) override {
        return Window(form)->Options().Kind == vcl::backend::TWindowKind::ToolTip;
    }
    void UserMove(vcl::TCustomForm& form, TPoint to) override {
        const TRect b = RealBounds(form);
        FBackend.MoveWindow(Window(form), vcl::Bounds(to.X, to.Y, b.Width(), b.Height()));
    }
    TRect RealBounds(vcl::TCustomForm& form) override { return Window(form)->Options().Bounds; }
    bool HasFocus(vcl::TCustomForm& form) override { return FBackend.ActiveWindow() == Window(form); }
    bool IsAbove(vcl::TCustomForm& upper, vcl::TCustomForm& lower) override {
        const auto& list = FBackend.Windows(); // front to back
        const auto u = std::find(list.begin(), list.end(), Window(upper));
        const auto l = std::find(list.begin(), list.end(), Window(lower));
        return u != list.end() && l != list.end() && u < l;
    }
    bool Framed(vcl::TCustomForm& form) override { return Window(form)->Options().Decorated; }
    int TaskBarEntries() override {
        int n = 0;
        for (auto* w : FBackend.Windows())
            n += w->Visible() && !w->Options().SkipTaskBar ? 1 : 0;
        return n;
    }
    bool Sync() override {
        rtl::MainLoop::ProcessMessages();
        return true;
    }
    bool Shows(vcl::TCustomForm&, TPoint) override { return true; }
    void AddPanel(int height) override {
        const TRect screen = vcl::Rect(0, 0, ScreenWidth, ScreenHeight);
        FBackend.SetMonitors({{screen, vcl::Rect(0, 0, ScreenWidth, ScreenHeight - height), true}});
    }

private:
    static vcl::backend::TOffscreenWindow* Window(vcl::TCustomForm& form) {
        return static_cast<vcl::backend::TOffscreenWindow*>(form.NativeWindow());
    }
    vcl::backend::TOffscreenBackend& FBackend;
};

class TXSystem final : public TWindowSystem {
public:
    explicit TXSystem(testing_support::TXServer& x) : FX(x) {}
    void Click(TPoint screen) override { Xdotool({"mousemove", Str(screen.X), Str(screen.Y), "click", "1"}); }
    void DoubleClick(TPoint screen) override {
        Xdotool({"mousemove", Str(screen.X), Str(screen.Y), "click", "--repeat", "2", "--delay", "80", "1"});
    }
    void Drag(TPoint from, TPoint to) override {
        // One step at a time, each handled by the program and the window manager before the next.
        Xdotool({"mousemove", Str(from.X), Str(from.Y)});
        Sync();
        Xdotool({"mousedown", "1"});
        Sync();
        for (int step = 1; step <= 4; ++step) {
            Xdotool({"mousemove", Str(from.X + (to.X - from.X) * step / 4),
                     Str(from.Y + (to.Y - from.Y) * step / 4)});
            Sync();
        }
        Xdotool({"mouseup", "1"});
        Sync();
    }
    void Hover(TPoint screen) override { Xdotool({"mousemove", Str(screen.X), Str(screen.Y)}); }
    void Wheel(TPoint screen, int Notches) override {
        Xdotool({"mousemove", Str(screen.X), Str(screen.Y)});
        Sync();
        // Buttons 4 and 5 are the wheel's up and down notches.
        for (int i = 0; i < std::abs(Notches); ++i) {
            Xdotool({"click", Notches > 0 ? "4" : "5"});
            Sync();
        }
    }
    void PressA() override { Xdotool({"key", "a"}); }
    void PressKey(const std::string& name) override { Xdotool({"key", name}); }
    bool Mapped(vcl::TCustomForm& form) override { return FX.WindowViewable(XidOf(form)); }
    bool Unmanaged(vcl::TCustomForm& form) override {
        XWindowAttributes a{};
        return XidOf(form) && XGetWindowAttributes(FX.Connection(), XidOf(form), &a) && a.override_redirect;
    }
    void UserMove(vcl::TCustomForm& form, TPoint to) override {
        Xdotool({"windowmove", Str(XidOf(form)), Str(to.X), Str(to.Y)});
    }
    TRect RealBounds(vcl::TCustomForm& form) override {
        XSync(FX.Connection(), False);
        return XBounds(FX.Connection(), XidOf(form));
    }
    bool HasFocus(vcl::TCustomForm& form) override {
        const unsigned long focus = FX.FocusedWindow();
        return focus && FX.TopLevelOf(focus) == FX.TopLevelOf(XidOf(form));
    }
    bool IsAbove(vcl::TCustomForm& upper, vcl::TCustomForm& lower) override {
        const auto order = FX.StackingOrder(); // bottom to top
        const auto u = std::find(order.begin(), order.end(), FX.TopLevelOf(XidOf(upper)));
        const auto l = std::find(order.begin(), order.end(), FX.TopLevelOf(XidOf(lower)));
        return u != order.end() && l != order.end() && u > l;
    }
    bool Framed(vcl::TCustomForm& form) override {
        const auto extents = FX.Property32(XidOf(form), "_NET_FRAME_EXTENTS", XA_CARDINAL);
        return std::any_of(extents.begin(), extents.end(), [](unsigned long e) { return e != 0; });
    }
    int TaskBarEntries() override {
        Display* d = FX.Connection();
        int n = 0;
        const Atom skip = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
        for (unsigned long w : FX.Property32(DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto state = FX.Property32(w, "_NET_WM_STATE", XA_ATOM);
            n += std::find(state.begin(), state.end(), skip) == state.end() ? 1 : 0;
        }
        return n;
    }
    bool Sync() override { return testing_support::SyncWithWindowManager(FX, Patience); }
    bool Shows(vcl::TCustomForm& form, TPoint client) override {
        // The presented picture is $AABBGGRR, the screen 0xRRGGBB.
        const uint32_t p = form.PresentedPixel(client.X, client.Y);
        const uint32_t rgb = (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        const TPoint at = form.ClientToScreen(client);
        return FX.PixelAt(at.X, at.Y) == rgb;
    }
    // A dock window that reserves its strip of the screen, as a desktop's panel does.
    void AddPanel(int height) override {
        Display* d = FX.Connection();
        const Window panel = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, ScreenHeight - height,
                                                 ScreenWidth, height, 0, 0, 0);
        const auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(d, panel, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dock), 1);
        // Left, right, top, bottom; then the strips' ends along their edges.
        const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, ScreenWidth - 1};
        XChangeProperty(d, panel, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 4);
        XChangeProperty(d, panel, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 12);
        XMapWindow(d, panel);
        XSync(d, False);
    }

private:
    template <class T> static std::string Str(T value) { return std::to_string(value); }
    testing_support::TXServer& FX;
};

// A list of 100 rows of 20 pixels, placed by arithmetic as a linear layout places them.
class TRowList : public Lumo::FXDrawList {
public:
    explicit TRowList(vcl::TComponent* AOwner) : Lumo::FXDrawList(AOwner) {}
    TRect GetItemRect(int Index) override { return vcl::Bounds(0, Index * 20, 200, 20); }
};

// An opaque box of one colour that counts its drawings.
class TCountingBox : public Lumo::FXWindowsControl {
public:
    explicit TCountingBox(vcl::TComponent* AOwner) : Lumo::FXWindowsControl(AOwner) { SetTransparent(false); }
    vcl::TColor Colour = 0x3050D0;
    int Drawings = 0;

protected:
    void PaintContent() override {
        ++Drawings;
        SetColor(Colour);
        PaintBackground(true);
        Lumo::FXWindowsControl::PaintContent();
    }
};

class WindowBehaviour : public RegistryFixture, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        if (GetParam().rfind("gtk_", 0) == 0) {
            std::string why;
            if (!FX.Start(ScreenWidth, ScreenHeight, why, GetParam().substr(4)))
                GTEST_SKIP() << why;
            ASSERT_TRUE(FX.UseGtk()) << "GTK cannot open " << FX.DisplayName();
            System = std::make_unique<TXSystem>(FX);
        } else {
            auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
            backend->SetMonitors({{vcl::Rect(0, 0, ScreenWidth, ScreenHeight),
                                   vcl::Rect(0, 0, ScreenWidth, ScreenHeight), true}});
            System = std::make_unique<TOffscreenSystem>(*backend);
            vcl::backend::SetBackend(std::move(backend));
        }
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
    }
    void TearDown() override {
        if (App) {
            Lumo::FinalizeThemeManager();
            App.reset();
        }
        System.reset();
        vcl::backend::SetBackend(nullptr);
        FX.Stop();
        RegistryFixture::TearDown();
    }

    // Runs the main loop until done holds (true) or the patience runs out (false).
    static bool Eventually(const std::function<bool()>& done) {
        return rtl::MainLoop::RunUntil(done, Patience);
    }

    struct TRestingPointer {
        TRowList* List;
        TPoint Resting; // on the screen
    };
    // A list of 100 rows on the main window, and the pointer come to rest over its third row.
    TRestingPointer RowListUnderRestingPointer(TExampleMain& main) {
        auto* list = vcl::Create<TRowList>(&main);
        list->SetBounds(150, 40, 300, 300);
        list->SetParent(main.Content);
        list->SetItemCount(100);
        const TPoint resting = list->ClientToScreen({50, 50});
        System->Hover(resting);
        EXPECT_TRUE(Eventually([&] { return list->ItemIndexHover() == 2; }))
            << "the pointer rests over row " << list->ItemIndexHover();
        return {list, resting};
    }

    // With $QUELLORA_SCREENSHOT_DIR set, saves the screen there as name once it shows the form's
    // picture (to look at what a user sees).
    void SaveScreen(const std::string& name, vcl::TCustomForm& shown) {
        const char* dir = std::getenv("QUELLORA_SCREENSHOT_DIR");
        if (!dir || !*dir)
            return;
        const TPoint middle{shown.ClientWidth() / 2, shown.ClientHeight() / 2};
        EXPECT_TRUE(Eventually([&] { return System->Shows(shown, middle); }))
            << name << ": not on the screen";
        if (cairo_surface_t* shot =
                vcl::backend::CurrentBackend().CaptureScreen(vcl::Rect(0, 0, ScreenWidth, ScreenHeight))) {
            cairo_surface_write_to_png(shot, (std::string(dir) + "/" + name).c_str());
            cairo_surface_destroy(shot);
        }
    }

    TExampleMain* ShowMain() {
        auto* main = vcl::Create<TExampleMain>(App.get());
        App->SetMainForm(main);
        main->Show();
        EXPECT_TRUE(Eventually([&] { return System->HasFocus(*main); })) << "the main window gets no focus";
        return main;
    }

    // Shows the dialog modally; inside the modal loop, body runs and ends the dialog.
    vcl::TModalResult RunModal(TExampleDialog& dialog, std::function<void()> body) {
        struct TCall {
            std::function<void()> Body;
            TExampleDialog* Dialog;
        } call{std::move(body), &dialog};
        g_idle_add(
            [](gpointer data) -> gboolean {
                auto* c = static_cast<TCall*>(data);
                c->Body();
                if (c->Dialog->ModalResult() == vcl::mrNone)
                    c->Dialog->SetModalResult(vcl::mrAbort);
                return G_SOURCE_REMOVE;
            },
            &call);
        return dialog.ShowModal();
    }

    testing_support::TXServer FX;
    std::unique_ptr<TWindowSystem> System;
    vcl::TOwned<vcl::TApplication> App;
};

TEST_P(WindowBehaviour, TheExampleFormIsBuiltInOrder) {
    auto* main = vcl::Create<TExampleMain>(App.get());
    EXPECT_TRUE(main->Created);
    EXPECT_FALSE(main->IsReading());
    EXPECT_EQ(main->Target->Parent(), main->Content);
    EXPECT_EQ(main->Target->Owner(), main);
    EXPECT_EQ(main->FindComponent("Target"), main->Target);
    // The design system's set-up ran after the designed values: the theme's font is in place.
    EXPECT_EQ(main->Font().Name(), Lumo::GlobalThemeManager->GetFormFont());
}

TEST_P(WindowBehaviour, AMessageBoxOverTheMainFormIsAnsweredByAClick) {
    TExampleMain* main = ShowMain();
    ASSERT_TRUE(Eventually([&] { return System->HasFocus(*main); }));
    Lumo::FXModalDialog dialog(main);
    dialog.Title = "Installed version is newer";
    dialog.Text = "The version of this application you are installing is older than the present version on "
                  "this computer. Continue anyways?";
    dialog.Buttons = {Lumo::mbYes, Lumo::mbNo};
    struct TCall {
        std::function<void()> Body;
        Lumo::FXModalDialog* Dialog;
    } call{[&] {
               Lumo::FXDialogComponentForm* form = dialog.Form();
               ASSERT_NE(form, nullptr);
               ASSERT_TRUE(Eventually([&] {
                   return System->HasFocus(*form) && System->IsAbove(*form, *main);
               })) << "the message box is not above its parent with the focus";
               EXPECT_TRUE(main->GetSmokeEffect());
               EXPECT_EQ(form->Left(), main->Left() + (main->Width() - form->Width()) / 2);
               SaveScreen("message-box-" + GetParam() + ".png", *form);
               auto* no = dynamic_cast<vcl::TControl*>(form->FindComponent("Button1"));
               ASSERT_NE(no, nullptr);
               System->Click(no->ClientToScreen({no->Width() / 2, no->Height() / 2}));
               Eventually([&] { return form->ModalResult() != vcl::mrNone; });
           },
           &dialog};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* c = static_cast<TCall*>(data);
            c->Body();
            if (auto* form = c->Dialog->Form(); form && form->ModalResult() == vcl::mrNone)
                form->SetModalResult(vcl::mrAbort);
            return G_SOURCE_REMOVE;
        },
        &call);
    EXPECT_EQ(dialog.Execute(), vcl::mrNo);
    EXPECT_FALSE(main->GetSmokeEffect());
    EXPECT_TRUE(main->Enabled());
}

TEST_P(WindowBehaviour, AModalDialogStaysAboveItsDimmedParentAndHoldsTheFocus) {
    TExampleMain* main = ShowMain();
    const TRect mainBounds = main->BoundsRect();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto* dialog = vcl::Create<TExampleDialog>(main);
        const vcl::TModalResult result = RunModal(*dialog, [&] {
            ASSERT_TRUE(Eventually([&] {
                return System->HasFocus(*dialog) && System->IsAbove(*dialog, *main) && dialog->Active();
            })) << "the dialog is not above its parent with the focus";
            // The dialog is centred over its parent, which stays where it was.
            EXPECT_EQ(main->BoundsRect(), mainBounds);
            EXPECT_EQ(System->RealBounds(*main), mainBounds);
            EXPECT_EQ(dialog->Left(), mainBounds.Left + (mainBounds.Width() - dialog->Width()) / 2);
            EXPECT_EQ(System->RealBounds(*dialog), dialog->BoundsRect());
            EXPECT_TRUE(main->GetSmokeEffect());
            EXPECT_TRUE(main->Smoke().Visible());
            if (round == 0)
                SaveScreen("modal-" + GetParam() + ".png", *dialog);
            EXPECT_FALSE(main->Enabled());

            // Clicks and keys meant for the parent go nowhere; the dialog keeps the focus.
            const TPoint target = main->Target->ClientToScreen({20, 20});
            ASSERT_FALSE(dialog->BoundsRect().Contains(target));
            System->Click(target);
            EXPECT_TRUE(System->Sync());
            EXPECT_TRUE(Eventually([&] {
                return System->HasFocus(*dialog) && System->IsAbove(*dialog, *main) && dialog->Active();
            })) << "a click on the parent took the focus from the dialog";
            EXPECT_EQ(main->TargetClicks, 0);
            System->PressA();
            EXPECT_TRUE(Eventually([&] { return dialog->KeysSeen > 0; })) << "the dialog did not get the key";
            EXPECT_EQ(main->KeysSeen, 0);

            System->Click(dialog->OkButton->ClientToScreen({10, 10}));
            Eventually([&] { return dialog->ModalResult() != vcl::mrNone; });
        });
        EXPECT_EQ(result, vcl::mrOk);
        EXPECT_FALSE(main->GetSmokeEffect());
        EXPECT_FALSE(main->Smoke().Visible());
        EXPECT_TRUE(main->Enabled());
        vcl::Free(dialog);
        if (HasFatalFailure())
            return;
    }
    // The parent works again.
    EXPECT_TRUE(Eventually([&] { return System->HasFocus(*main); }));
    System->Click(main->Target->ClientToScreen({20, 20}));
    EXPECT_TRUE(Eventually([&] { return main->TargetClicks == 1; }));
    EXPECT_EQ(main->BoundsRect(), mainBounds);
}

TEST_P(WindowBehaviour, TheSmokeIsDrawnInItsFormAndFollowsItWithoutATaskBarEntry) {
    TExampleMain* main = ShowMain();
    ASSERT_TRUE(Eventually([&] { return System->TaskBarEntries() == 1; }));
    const TPoint inTarget{main->Target->ClientToScreen({5, 5}).X - main->Left(),
                          main->Target->ClientToScreen({5, 5}).Y - main->Top()};
    App->ProcessMessages();
    const uint32_t undimmed = main->PresentedPixel(inTarget.X, inTarget.Y);
    main->SetSmokeEffect(true);
    vcl::TForm& smoke = main->Smoke();
    EXPECT_EQ(smoke.NativeWindow(), nullptr);
    EXPECT_TRUE(System->Sync());
    EXPECT_EQ(System->TaskBarEntries(), 1);

    // The user moves the form: the dimming comes along.
    System->UserMove(*main, {320, 260});
    ASSERT_TRUE(Eventually([&] { return main->Left() == 320 && main->Top() == 260; }));
    EXPECT_EQ(smoke.ClientToScreen({0, 0}), main->ClientToScreen({0, 0}));
    EXPECT_EQ(smoke.BoundsRect(), vcl::Rect(0, 0, main->ClientWidth(), main->ClientHeight()));
    App->ProcessMessages();
    // The red target is drawn dimmed: black at 150 of 255 over it.
    ASSERT_EQ(undimmed, 0xFF0000FFu);
    EXPECT_NEAR(static_cast<int>(main->PresentedPixel(inTarget.X, inTarget.Y) & 0xFFFFFF), 105, 2);
    main->SetSmokeEffect(false);
}

// A window that refuses every move once it is shown, and says where it was asked to go.
class TPinned : public TExampleMain {
public:
    using TExampleMain::TExampleMain;
    std::vector<TPoint> Refused;

protected:
    bool CanMoveTo(const TPoint& to) override {
        if (!Visible())
            return true;
        Refused.push_back(to);
        return false;
    }
};

TEST_P(WindowBehaviour, ARefusedMoveKeepsTheRealWindowWhereItWas) {
    auto* pinned = vcl::Create<TPinned>(App.get());
    pinned->Show();
    ASSERT_TRUE(Eventually([&] { return System->HasFocus(*pinned); }));
    const TRect where = pinned->BoundsRect();
    ASSERT_TRUE(Eventually([&] { return System->RealBounds(*pinned) == where; }));
    // The program has taken in its window's map and activation before the move.
    EXPECT_TRUE(System->Sync());
    ASSERT_TRUE(pinned->Refused.empty());
    const TPoint to{where.Left + 150, where.Top + 90};
    System->UserMove(*pinned, to);
    EXPECT_TRUE(Eventually([&] {
        return std::find(pinned->Refused.begin(), pinned->Refused.end(), to) != pinned->Refused.end();
    })) << "the window manager did not move the window";
    EXPECT_TRUE(System->Sync()); // the window answered, the window manager carried it out
    EXPECT_TRUE(Eventually([&] { return System->RealBounds(*pinned) == where; }))
        << "the window stayed where the window manager put it";
    EXPECT_EQ(pinned->BoundsRect(), where);
}

TEST_P(WindowBehaviour, PopupsHaveNoWindowManagerFrameOrTaskBarEntry) {
    TExampleMain* main = ShowMain();
    ASSERT_TRUE(Eventually([&] { return System->TaskBarEntries() == 1; }));
    auto* popup = vcl::Create<Lumo::FXPopupForm>(main);
    popup->SetBounds(0, 0, 200, 120);
    popup->ShowAtControl(main->Target, 0, main->Target->Height());
    ASSERT_TRUE(Eventually([&] { return System->HasFocus(*popup); })) << "the popup did not get the focus";
    EXPECT_FALSE(System->Framed(*popup));
    EXPECT_EQ(System->TaskBarEntries(), 1);
    EXPECT_EQ(System->RealBounds(*popup), popup->BoundsRect());
    // Clicking the main window dismisses the popup, which frees itself.
    bool freed = false;
    popup->OnDestroy = [&](vcl::TObject*) { freed = true; };
    System->Click(main->ClientToScreen({600, 380}));
    EXPECT_TRUE(Eventually([&] { return freed; })) << "the popup did not close when it lost the focus";
}

TEST_P(WindowBehaviour, DraggingTheTitleBarMovesTheWindowAndADoubleClickMaximisesIt) {
    TExampleMain* main = ShowMain();
    EXPECT_FALSE(System->Framed(*main));
    ASSERT_GT(main->GetTitlebarHeight(), 1);
    const TRect start = main->BoundsRect();
    ASSERT_TRUE(Eventually([&] { return System->RealBounds(*main) == start; }));

    const TPoint grip = main->ClientToScreen({200, main->GetTitlebarHeight() / 2});
    System->Drag(grip, {grip.X + 100, grip.Y + 80});
    const TRect moved = vcl::Bounds(start.Left + 100, start.Top + 80, start.Width(), start.Height());
    EXPECT_TRUE(Eventually([&] { return main->BoundsRect() == moved && System->RealBounds(*main) == moved; }))
        << "the window did not follow the drag";

    // Each double click lies far from the clicks before it, so that none makes a double click with them.
    System->DoubleClick(main->ClientToScreen({300, main->GetTitlebarHeight() / 2}));
    const TRect work = vcl::Screen->WorkAreaRect();
    EXPECT_TRUE(Eventually([&] {
        return main->WindowState() == vcl::wsMaximized && System->RealBounds(*main) == work &&
               main->BoundsRect() == work;
    })) << "a double click did not maximise the window";
    System->DoubleClick(main->ClientToScreen({400, main->GetTitlebarHeight() / 2}));
    EXPECT_TRUE(Eventually([&] {
        return main->WindowState() == vcl::wsNormal && main->BoundsRect() == moved &&
               System->RealBounds(*main) == moved;
    })) << "a second double click did not restore the window";
}

// A minimised window draws nothing (a clock that changes every second costs nothing while the
// user plays); restored, it shows what changed meanwhile.
TEST_P(WindowBehaviour, AMinimisedWindowDrawsWhenItIsRestored) {
    TExampleMain* main = ShowMain();
    auto* box = vcl::Create<TCountingBox>(main);
    box->SetBounds(20, 60, 60, 40);
    box->SetParent(main->Content);
    const TPoint inBox = main->ScreenToClient(box->ClientToScreen({30, 20}));
    const auto showsBox = [&](vcl::TColor colour) {
        return (main->PresentedPixel(inBox.X, inBox.Y) & 0xFFFFFF) == colour && System->Shows(*main, inBox);
    };
    ASSERT_TRUE(Eventually([&] { return showsBox(box->Colour); })) << "the box is not on the screen";

    main->SetWindowState(vcl::wsMinimized);
    // The form hears of it after the X server has it.
    ASSERT_TRUE(Eventually([&] { return !System->Mapped(*main) && main->DrawingWaits(); }))
        << "the window was not minimised";
    const int drawings = box->Drawings;
    box->Colour = 0x20A040;
    box->Redraw();
    EXPECT_TRUE(System->Sync());
    EXPECT_EQ(box->Drawings, drawings);

    main->SetWindowState(vcl::wsNormal);
    EXPECT_TRUE(Eventually([&] { return System->Mapped(*main) && showsBox(0x20A040); }))
        << "the restored window does not show the box's new colour";
    EXPECT_EQ(box->Drawings, drawings + 1);
}

TEST_P(WindowBehaviour, AHintAppearsAfterHovering) {
    TExampleMain* main = ShowMain();
    main->Target->SetHint("Starts the session");
    main->Target->SetShowHint(true);
    auto shownHint = []() -> vcl::THintWindow* {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (auto* hint = dynamic_cast<vcl::THintWindow*>(vcl::Screen->Forms(i)); hint && hint->Showing())
                return hint;
        return nullptr;
    };
    System->Hover(main->Target->ClientToScreen({30, 30}));
    ASSERT_TRUE(Eventually([&] { return shownHint() != nullptr; })) << "no hint after hovering";
    vcl::THintWindow* hint = shownHint();
    EXPECT_EQ(hint->Text(), "Starts the session");
    EXPECT_NE(dynamic_cast<Lumo::FXLightTooltip*>(hint), nullptr);
    // Below the pointer, not taking the focus.
    EXPECT_GT(hint->Top(), main->Target->ClientToScreen({30, 30}).Y);
    EXPECT_TRUE(System->HasFocus(*main));
    EXPECT_TRUE(
        Eventually([&] { return System->RealBounds(*hint).TopLeft() == hint->BoundsRect().TopLeft(); }));
    System->Hover(main->ClientToScreen({600, 380}));
    EXPECT_TRUE(Eventually([&] { return shownHint() == nullptr; }))
        << "the hint stayed after the pointer left";
}

TEST_P(WindowBehaviour, TheWheelScrollsADrawListAndTheRowsFollow) {
    TExampleMain* main = ShowMain();
    const auto [list, inside] = RowListUnderRestingPointer(*main);
    ASSERT_FALSE(HasFailure());
    list->SetScrollAnimation(false);
    // Three notches down, one up: three lines of 25 pixels each.
    System->Wheel(inside, -3);
    EXPECT_TRUE(Eventually([&] { return list->VertScrollBar()->Position() == 225; }))
        << "position " << list->VertScrollBar()->Position();
    System->Wheel(inside, 1);
    EXPECT_TRUE(Eventually([&] { return list->VertScrollBar()->Position() == 150; }))
        << "position " << list->VertScrollBar()->Position();
    // The rows under the mouse moved with the scroll: row 7 is cut at the top now.
    System->Hover(list->ClientToScreen({50, 5}));
    EXPECT_TRUE(Eventually([&] { return list->ItemIndexHover() == 7; }))
        << "hover " << list->ItemIndexHover();
    System->Click(list->ClientToScreen({50, 25}));
    EXPECT_TRUE(Eventually([&] { return list->ItemIndex() == 8; })) << "current " << list->ItemIndex();
    // Animated: the notches glide to the same place.
    list->SetScrollAnimation(true);
    System->Wheel(list->ClientToScreen({50, 50}), -2);
    EXPECT_TRUE(Eventually([&] { return list->VertScrollBar()->Position() == 300; }))
        << "position " << list->VertScrollBar()->Position();
}

TEST_P(WindowBehaviour, AClickAfterTheWheelActsOnTheRowUnderTheRestingPointer) {
    TExampleMain* main = ShowMain();
    const auto [list, resting] = RowListUnderRestingPointer(*main);
    ASSERT_FALSE(HasFailure());
    // Animated scrolling, the pointer never moves: the row under it is highlighted as it comes.
    System->Wheel(resting, -3);
    ASSERT_TRUE(Eventually([&] { return list->VertScrollBar()->Position() == 225; }))
        << "position " << list->VertScrollBar()->Position();
    EXPECT_TRUE(Eventually([&] { return list->ItemIndexHover() == 13; }))
        << "hover " << list->ItemIndexHover();
    System->Click(resting);
    EXPECT_TRUE(Eventually([&] { return list->ItemIndex() == 13; })) << "current " << list->ItemIndex();
    EXPECT_EQ(list->VertScrollBar()->Position(), 225);
    // A key that scrolls the list moves the rows under the pointer too.
    list->SetScrollAnimation(false);
    System->Click(resting); // the focus
    System->PressKey("End");
    ASSERT_TRUE(Eventually([&] { return list->ItemIndex() == 99; })) << "current " << list->ItemIndex();
    const int row = (static_cast<int>(list->VertScrollBar()->Position()) + 50) / 20;
    EXPECT_TRUE(Eventually([&] { return list->ItemIndexHover() == row; }))
        << "hover " << list->ItemIndexHover();
}

TEST_P(WindowBehaviour, ATooltipNeverTakesTheFocus) {
    TExampleMain* main = ShowMain();
    main->Target->SetHint("Starts the session");
    main->Target->SetShowHint(true);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        System->Hover(main->Target->ClientToScreen({30 + round, 30}));
        vcl::THintWindow* hint = nullptr;
        ASSERT_TRUE(Eventually([&] {
            for (int i = 0; i < vcl::Screen->FormCount(); ++i)
                if (auto* h = dynamic_cast<vcl::THintWindow*>(vcl::Screen->Forms(i)); h && h->Showing())
                    hint = h;
            return hint && System->Mapped(*hint);
        })) << "no hint after hovering";
        EXPECT_TRUE(System->Unmanaged(*hint)) << "the window manager manages the tool tip";
        EXPECT_TRUE(System->Sync());
        EXPECT_TRUE(System->HasFocus(*main)) << "the tool tip took the focus";
        EXPECT_FALSE(hint->Active());
        System->Hover(main->ClientToScreen({600, 380}));
        ASSERT_TRUE(Eventually([&] { return !hint->Showing(); }));
    }
}

TEST_P(WindowBehaviour, MainWindowsComeUpActiveAndStayWhereTheyWereShown) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto* main = vcl::Create<TExampleMain>(App.get());
        main->SetBounds(100 + round * 7, 90 + round * 5, main->Width(), main->Height());
        const TRect where = main->BoundsRect();
        main->Show();
        ASSERT_TRUE(Eventually([&] { return System->HasFocus(*main) && main->Active(); }))
            << "the new window is not active";
        EXPECT_TRUE(Eventually([&] { return System->RealBounds(*main) == where; }))
            << "shown at " << System->RealBounds(*main).Left << "," << System->RealBounds(*main).Top;
        EXPECT_TRUE(System->Sync());
        EXPECT_EQ(main->BoundsRect(), where);
        EXPECT_EQ(System->RealBounds(*main), where);
        vcl::Free(main);
        if (HasFatalFailure())
            return;
    }
}

// Another client's pointer grab (window managers grab around clicks) moves no pointer: the row under
// it stays hovered, and the next click selects it.
TEST_P(WindowBehaviour, APointerGrabElsewhereLeavesTheHoverAndTheClick) {
    if (GetParam() == "offscreen")
        GTEST_SKIP() << "a grab by another X client";
    TExampleMain* main = ShowMain();
    const auto [list, resting] = RowListUnderRestingPointer(*main);
    ASSERT_FALSE(HasFailure());
    Display* display = FX.Connection();
    ASSERT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(display, False);
    EXPECT_TRUE(System->Sync()); // the crossing in grab mode reaches the program
    EXPECT_EQ(list->ItemIndexHover(), 2) << "the grab ended the hover";
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(System->Sync());
    EXPECT_EQ(list->ItemIndexHover(), 2);
    System->Click(resting);
    EXPECT_TRUE(Eventually([&] { return list->ItemIndex() == 2; })) << "current " << list->ItemIndex();
}

TEST_P(WindowBehaviour, APopupMenuShowsFramelessAboveItsFormAndClosesWhenTheActivationLeaves) {
    TExampleMain* main = ShowMain();
    ASSERT_TRUE(Eventually([&] { return System->TaskBarEntries() == 1; }));
    auto* menu = vcl::Create<Lumo::FXPopupMenu>(main);
    menu->SetAnimationType(Lumo::FXAnimateSelection::Instant);
    menu->Items()->AddNew()->SetText("First");
    Lumo::FXPopupItem* second = menu->Items()->AddNew();
    second->SetText("Second");
    int clicks = 0;
    second->OnClick = [&](vcl::TObject*) { ++clicks; };
    const TPoint at = main->ClientToScreen({100, 80});

    menu->PopupAtPoint(at);
    vcl::TForm* window = menu->Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return System->HasFocus(*window); })) << "the menu did not get the focus";
    EXPECT_FALSE(System->Framed(*window));
    EXPECT_TRUE(System->IsAbove(*window, *main));
    EXPECT_EQ(System->TaskBarEntries(), 1);
    EXPECT_TRUE(Eventually([&] { return System->RealBounds(*window).TopLeft() == at; }));
    SaveScreen("popup-menu-" + GetParam() + ".png", *window);

    // A click on a row runs it and closes the menu.
    const TRect row = second->Bounds();
    System->Hover(window->ClientToScreen({row.Left + 40, (row.Top + row.Bottom) / 2}));
    System->Click(window->ClientToScreen({row.Left + 40, (row.Top + row.Bottom) / 2}));
    EXPECT_TRUE(Eventually([&] { return clicks == 1 && !menu->IsOpen(); })) << "the row did not run";

    // Clicking the form elsewhere takes the activation away and closes it. (The click waits until
    // the menu knows it is active: on a loaded machine the focus may reach the window first.)
    menu->PopupAtPoint(at);
    ASSERT_TRUE(Eventually([&] { return System->HasFocus(*window) && window->Active(); }))
        << "opened again: X focus on the menu " << System->HasFocus(*window) << ", menu active "
        << window->Active() << ", open " << menu->IsOpen();
    System->Click(main->ClientToScreen({600, 380}));
    EXPECT_TRUE(Eventually([&] { return !menu->IsOpen(); })) << "the menu stayed after losing the focus";
    EXPECT_EQ(clicks, 1);
}

// Closed and opened again while the window manager is held up (as on a busy machine), so that it
// lets the closed menu go only after the program has asked to show it again: the manager's late
// answer to the closing neither takes the focus from the menu nor closes it. Three rounds.
TEST_P(WindowBehaviour, APopupMenuOpenedAgainBeforeTheWindowManagerLetItGoComesUpWithTheFocus) {
    if (GetParam() == "offscreen")
        GTEST_SKIP() << "a window manager held up";
    TExampleMain* main = ShowMain();
    auto* menu = vcl::Create<Lumo::FXPopupMenu>(main);
    menu->SetAnimationType(Lumo::FXAnimateSelection::Instant);
    menu->Items()->AddNew()->SetText("First");
    const TPoint at = main->ClientToScreen({100, 80});
    menu->PopupAtPoint(at);
    vcl::TForm* window = menu->Window();
    ASSERT_NE(window, nullptr);
    const auto describe = [&] {
        return "X focus on the menu " + std::to_string(System->HasFocus(*window)) + ", menu active " +
               std::to_string(window->Active()) + ", open " + std::to_string(menu->IsOpen());
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Eventually([&] { return System->HasFocus(*window) && window->Active(); })) << describe();
        FX.PauseWindowManager();
        menu->CloseMenu(false);
        menu->PopupAtPoint(at);
        ASSERT_TRUE(Eventually([&] { return !System->Mapped(*window); })) << "the menu was not closed";
        FX.ResumeWindowManager();
        EXPECT_TRUE(Eventually([&] { return System->HasFocus(*window) && window->Active(); })) << describe();
        EXPECT_TRUE(System->Sync());
        EXPECT_TRUE(menu->IsOpen() && window->Active() && System->Mapped(*window)) << describe();
    }
}

// A panel along the bottom edge, there before the windows or coming after them: a window shown
// across it, or shown again where it was, is moved into the work area that the panel leaves.
TEST_P(WindowBehaviour, WindowsAreShownInsideTheWorkAreaOffThePanels) {
    TExampleMain* main = ShowMain();
    constexpr int PanelHeight = 60;
    System->AddPanel(PanelHeight);
    ASSERT_TRUE(Eventually([&] { return vcl::Screen->WorkAreaRect().Bottom <= ScreenHeight - PanelHeight; }))
        << "the work area still ends at " << vcl::Screen->WorkAreaRect().Bottom;
    const TRect work = vcl::Screen->WorkAreaRect();
    const auto inside = [&](const TRect& r) {
        return r.Left >= work.Left && r.Top >= work.Top && r.Right <= work.Right && r.Bottom <= work.Bottom;
    };

    auto low = vcl::Make<TExampleMain>();
    low->SetBounds(300, ScreenHeight - 200, 640, 420);
    low->Show();
    ASSERT_TRUE(Eventually([&] { return System->Mapped(*low); }));
    EXPECT_TRUE(inside(low->BoundsRect())) << "shown at " << low->Top() << ".." << low->BoundsRect().Bottom;
    EXPECT_EQ(low->Left(), 300);
    EXPECT_TRUE(Eventually([&] { return System->RealBounds(*low) == low->BoundsRect(); }));
    low.reset();

    // Shown again at a place saved before the panel came.
    main->Hide();
    ASSERT_TRUE(Eventually([&] { return !System->Mapped(*main); }));
    main->SetBounds(main->Left(), ScreenHeight - 100, main->Width(), main->Height());
    main->Show();
    ASSERT_TRUE(Eventually([&] { return System->Mapped(*main); }));
    EXPECT_TRUE(inside(main->BoundsRect()))
        << "shown at " << main->Top() << ".." << main->BoundsRect().Bottom;
    EXPECT_TRUE(Eventually([&] { return System->RealBounds(*main) == main->BoundsRect(); }));

    // Taller than the work area: as tall as it, from its top, where it was asked across.
    auto tall = vcl::Make<TExampleMain>();
    tall->SetBounds(100, 50, 640, ScreenHeight);
    tall->Show();
    ASSERT_TRUE(Eventually([&] { return System->Mapped(*tall); }));
    const TRect fitted = vcl::Rect(100, work.Top, 740, work.Bottom);
    EXPECT_TRUE(Eventually([&] {
        return tall->BoundsRect() == fitted && System->RealBounds(*tall) == fitted;
    })) << "shown at "
        << System->RealBounds(*tall).Left << "," << System->RealBounds(*tall).Top;
    EXPECT_TRUE(System->Sync());
    EXPECT_EQ(tall->BoundsRect(), fitted);
    EXPECT_EQ(System->RealBounds(*tall), fitted);
    tall.reset();
}

std::vector<std::string> Backends() {
    std::vector<std::string> names{"offscreen"};
    for (const std::string& manager : testing_support::TXServer::WindowManagers())
        names.push_back("gtk_" + manager);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowBehaviour, testing::ValuesIn(Backends()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
