#include "tests/platform/vcl/framework/Framework.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cairo.h>
#include <glib.h>

#include <string>
#include <vector>

using namespace vcl;

using FormTest = FrameworkTest;

namespace {

// An overlay in the manner of the programs' image windows: borderless, topmost, click-through,
// no task-bar entry, never activated.
class TOverlay : public TForm {
public:
    explicit TOverlay(TComponent* owner) : TForm(owner) {
        SetBorderStyle(bsNone);
        SetPosition(poDesigned);
    }

protected:
    void CreateParams(TCreateParams& params) override {
        TForm::CreateParams(params);
        params.ExStyle |= 0x080000A8;
        params.WndParent = nullptr;
    }
};

} // namespace

TEST_F(FormTest, ShowModalRunsUntilModalResultAndReenablesOtherForms) {
    TForm* main = ShowForm();
    auto* dialog = Create<TForm>(App.get());
    bool mainDisabledDuringDialog = false;
    Backend->ModalScript = [&](TCustomForm& form) {
        EXPECT_EQ(&form, dialog);
        mainDisabledDuringDialog = !main->Enabled();
        form.SetModalResult(mrYes);
    };
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_TRUE(mainDisabledDuringDialog);
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(dialog->Visible());

    // A close query that refuses keeps the dialog; with nothing left to do the offscreen loop
    // ends with mrCancel instead of hanging.
    int queries = 0;
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    Backend->ModalScript = [&](TCustomForm& form) { form.SetModalResult(mrOk); };
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
    Backend->ModalScript = nullptr;
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

TEST_F(FormTest, CloseWithFreeIsDeferredUntilTheHandlerReturned) {
    ShowForm(); // the main form
    auto* form = Create<TForm>(App.get());
    form->SetPosition(poDesigned);
    form->SetBounds(600, 100, 100, 100);
    form->Show();
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    form->OnClick = [&](TObject* sender) {
        static_cast<TForm*>(sender)->Close();
        EXPECT_FALSE(destroyed); // still alive inside its own handler
    };
    Backend->Click({650, 150});
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(destroyed);
    App->ProcessMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(FormTest, ShownFormIsPlacedLimitedAndActivatedInTurn) {
    TForm* main = ShowForm(); // (100, 100) 400 x 300
    std::vector<std::string> log;
    main->OnActivate = [&](TObject*) { log.push_back("activate main"); };
    main->OnDeactivate = [&](TObject*) { log.push_back("deactivate main"); };
    auto* dialog = Create<TForm>(main);
    dialog->SetPosition(poOwnerFormCenter);
    dialog->SetBounds(0, 0, 200, 100);
    dialog->Constraints()->SetMinWidth(150);
    dialog->Constraints()->SetMaxWidth(300);
    dialog->OnShow = [&](TObject*) { log.push_back("show dialog"); };
    dialog->OnActivate = [&](TObject*) { log.push_back("activate dialog"); };
    dialog->OnDeactivate = [&](TObject*) { log.push_back("deactivate dialog"); };
    dialog->Show();
    EXPECT_EQ(dialog->BoundsRect(), Bounds(200, 200, 200, 100)) << "centred on its owner";
    const auto& options = static_cast<backend::TOffscreenWindow*>(dialog->NativeWindow())->Options();
    EXPECT_EQ(options.MinSize.cx, 150);
    EXPECT_EQ(options.MaxSize.cx, 300);
    dialog->SetBounds(200, 200, 1000, 100);
    EXPECT_EQ(dialog->Width(), 300);
    dialog->Hide();
    EXPECT_EQ(log, (std::vector<std::string>{"show dialog", "deactivate main", "activate dialog",
                                             "deactivate dialog", "activate main"}));
}

// A window system may report one window's focus-in without the other's focus-out (a click during
// a focus change): the form it names is the active one, the other is deactivated.
TEST_F(FormTest, OneFormIsActiveAtATimeThoughTheLossOfTheFocusIsNotReported) {
    TForm* main = ShowForm();
    auto* other = Create<TForm>(main);
    other->Show();
    ASSERT_TRUE(other->Active());
    int deactivated = 0;
    other->OnDeactivate = [&](TObject*) { ++deactivated; };
    WindowHostOf(*main).HostActivated(true);
    EXPECT_TRUE(main->Active());
    EXPECT_FALSE(other->Active());
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(Screen->ActiveForm(), main);
    WindowHostOf(*other).HostActivated(false); // the late report changes nothing
    EXPECT_TRUE(main->Active());
    EXPECT_EQ(deactivated, 1);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheApplicationUnlessRefused) {
    TForm* main = ShowForm();
    App->SetMainForm(main);
    bool allow = false;
    main->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    Backend->RequestClose(Backend->Windows().front());
    EXPECT_FALSE(App->Terminated());
    allow = true;
    main->Close();
    EXPECT_TRUE(App->Terminated());
}

TEST_F(FormTest, RunShowsTheMainFormAndEndsWhenItCloses) {
    auto* main = App->CreateForm<TForm>();
    auto* other = App->CreateForm<TForm>();
    EXPECT_EQ(App->MainForm(), main) << "the first form made is the main form";
    // Closes the main form from inside the loop, noting whether Run had shown it.
    struct TInLoop {
        TForm* Main;
        bool ShownInLoop = false;
    } inLoop{main};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* in = static_cast<TInLoop*>(data);
            in->ShownInLoop = in->Main->Visible();
            in->Main->Close();
            return G_SOURCE_REMOVE;
        },
        &inLoop);
    App->Run();
    EXPECT_TRUE(inLoop.ShownInLoop);
    EXPECT_TRUE(App->Terminated());
    EXPECT_FALSE(other->Visible());
}

TEST_F(FormTest, RunAfterTerminateShowsNothingAndReturns) {
    auto* main = App->CreateForm<TForm>();
    App->Terminate();
    App->Run();
    EXPECT_FALSE(main->Visible());
}

TEST_F(FormTest, OverlayStaysOnTopTakesNoFocusAndLetsClicksThrough) {
    TForm* main = ShowForm();
    int mainClicks = 0;
    main->OnClick = [&](TObject*) { ++mainClicks; };
    auto* overlay = Create<TOverlay>(App.get());
    overlay->SetBounds(150, 150, 50, 50);
    overlay->SetAlphaBlend(true);
    overlay->SetAlphaBlendValue(153);
    overlay->Show();
    const backend::TWindowOptions& o =
        static_cast<backend::TOffscreenWindow*>(overlay->NativeWindow())->Options();
    EXPECT_TRUE(o.StayOnTop);
    EXPECT_TRUE(o.ClickThrough);
    EXPECT_TRUE(o.ToolWindow);
    EXPECT_TRUE(o.NoActivate);
    EXPECT_EQ(o.Alpha, 153);
    EXPECT_TRUE(main->Active());
    EXPECT_FALSE(overlay->Active());
    EXPECT_EQ(Backend->Windows().front()->Options().Bounds, overlay->BoundsRect());
    // The click at the overlay's place reaches the window below, which stays active.
    Backend->Click({160, 160});
    EXPECT_EQ(mainClicks, 1);
    EXPECT_TRUE(main->Active());
    EXPECT_EQ(FormFromPoint({160, 160}), main);
    // A normal window raised later stays below the topmost one.
    main->Show();
    EXPECT_EQ(Backend->Windows().front()->Options().Bounds, overlay->BoundsRect());
}

TEST_F(FormTest, TransparentColourBecomesFullyTransparent) {
    auto* form = Create<TForm>(App.get());
    form->SetBorderStyle(bsNone);
    form->SetPosition(poDesigned);
    form->SetBounds(0, 0, 20, 10);
    form->SetColor(clFuchsia);
    form->SetTransparentColorValue(clFuchsia);
    form->SetTransparentColor(true);
    form->OnPaint = [](TObject* sender) {
        auto* f = static_cast<TForm*>(sender);
        cairo_surface_t* s = f->BackingSurface();
        ASSERT_NE(s, nullptr);
    };
    form->ShowNoActivate();
    EXPECT_EQ(form->PresentedPixel(5, 5), 0u);
    form->SetTransparentColor(false);
    App->ProcessMessages();
    EXPECT_EQ(form->PresentedPixel(5, 5), 0xFFFF00FFu);
}

TEST_F(FormTest, PerPixelAlphaPresentsThePaintedAlphaTimesTheOpacity) {
    auto* form = Create<TForm>(App.get());
    form->SetBorderStyle(bsNone);
    form->SetPosition(poDesigned);
    form->SetBounds(0, 0, 30, 10);
    form->SetColor(clBlack);
    form->SetTransparentColorValue(clBlack);
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(102);
    form->SetPerPixelAlpha(true);
    // Left third untouched, middle opaque black, right third white at alpha 128.
    form->OnPaint = [](TObject* sender) {
        cairo_t* cr = cairo_create(static_cast<TForm*>(sender)->BackingSurface());
        cairo_rectangle(cr, 10, 0, 10, 10);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        cairo_rectangle(cr, 20, 0, 10, 10);
        cairo_set_source_rgba(cr, 1, 1, 1, 128 / 255.0);
        cairo_fill(cr);
        cairo_destroy(cr);
    };
    form->ShowNoActivate();
    const auto& options = Backend->Windows().front()->Options();
    EXPECT_TRUE(options.PerPixelAlpha);
    EXPECT_EQ(options.Alpha, 255) << "the opacity is in the pixels";
    // The form's colour is not painted, and black is not keyed out.
    EXPECT_EQ(form->PresentedPixel(5, 5), 0u);
    EXPECT_EQ(form->PresentedPixel(15, 5), 0x66000000u);
    EXPECT_EQ(form->PresentedPixel(25, 5), 0x33333333u); // 128 * 0.4, premultiplied white

    // A new opacity is presented at once; without alpha blending the painted alpha alone.
    form->SetAlphaBlendValue(255);
    EXPECT_EQ(form->PresentedPixel(15, 5), 0xFF000000u);
    EXPECT_EQ(form->PresentedPixel(25, 5), 0x80808080u);
    form->SetAlphaBlendValue(51);
    EXPECT_EQ(form->PresentedPixel(15, 5), 0x33000000u);
    form->SetAlphaBlend(false);
    EXPECT_EQ(form->PresentedPixel(15, 5), 0xFF000000u);
    EXPECT_EQ(Backend->Windows().front()->Options().Alpha, 255);
}

TEST_F(FormTest, AnIdleFormLetsItsPictureGoAndPaintsItWholeWhenItIsNeeded) {
    constexpr uint32_t Blue = 0xFFFF0000u, Red = 0xFF0000FFu, Lime = 0xFF00FF00u;
    TForm* form = ShowForm();
    form->SetColor(clBlue);
    TColor square = clRed;
    form->OnPaint = [&](TObject*) {
        form->Canvas().Brush().SetColor(square);
        form->Canvas().FillRect(Rect(10, 10, 20, 20));
    };
    App->ProcessMessages();
    EXPECT_EQ(form->PresentedPixel(15, 15), Red);

    // Kept for one and a half seconds after the last drawing; a drawing starts them again, so a
    // window drawn once a second, a little late or not, keeps its picture.
    Timers.Advance(1000);
    form->InvalidateFormRect(Rect(0, 0, 5, 5));
    App->ProcessMessages();
    Timers.Advance(1010);
    form->InvalidateFormRect(Rect(0, 0, 5, 5));
    App->ProcessMessages();
    Timers.Advance(1400);
    EXPECT_TRUE(form->HoldsPicture());
    Timers.Advance(100);
    EXPECT_FALSE(form->HoldsPicture());

    // Asked for by the window system, the picture is painted again whole.
    EXPECT_EQ(form->PresentedPixel(15, 15), Red);
    EXPECT_EQ(form->PresentedPixel(50, 50), Blue);

    // A part that changes after the picture went is painted with all the rest.
    Timers.Advance(2000);
    ASSERT_FALSE(form->HoldsPicture());
    square = clLime;
    form->InvalidateFormRect(Rect(10, 10, 20, 20));
    App->ProcessMessages();
    EXPECT_EQ(form->PresentedPixel(15, 15), Lime);
    EXPECT_EQ(form->PresentedPixel(50, 50), Blue);

    // While drawing is locked, a picture made afresh is painted all the same.
    Timers.Advance(2000);
    ASSERT_FALSE(form->HoldsPicture());
    form->LockDrawing();
    EXPECT_EQ(form->PresentedPixel(50, 50), Blue);
    Timers.Advance(5000);
    EXPECT_TRUE(form->HoldsPicture()) << "kept while locked";
    form->UnlockDrawing();

    // A window out of sight paints nothing, so what it was asked to paint does not keep its picture:
    // it goes, and no timer is left to look again. In sight again, the window is painted whole.
    App->ProcessMessages();
    form->SetWindowState(wsMinimized);
    square = clRed;
    form->InvalidateFormRect(Rect(10, 10, 20, 20));
    App->ProcessMessages();
    const size_t timers = Timers.Count();
    Timers.Advance(1500);
    EXPECT_FALSE(form->HoldsPicture());
    EXPECT_EQ(Timers.Count(), timers - 1);
    form->SetWindowState(wsNormal);
    App->ProcessMessages();
    EXPECT_EQ(form->PresentedPixel(15, 15), Red);
    EXPECT_EQ(form->PresentedPixel(50, 50), Blue);

    // A form with see-through pixels keeps its picture: its shape and alpha are made from it.
    auto* overlay = Create<TOverlay>(App.get());
    overlay->SetBounds(0, 0, 20, 20);
    overlay->SetPerPixelAlpha(true);
    overlay->ShowNoActivate();
    App->ProcessMessages();
    Timers.Advance(5000);
    EXPECT_TRUE(overlay->HoldsPicture());
}

TEST_F(FormTest, AControlDrawingAfterThePictureWentPaintsItsPartAloneAndSendsItAtOnce) {
    constexpr uint32_t Blue = 0xFFFF0000u, Red = 0xFF0000FFu, Lime = 0xFF00FF00u;
    // A pixel of the picture as it is, without the whole painting that the window's own request
    // would start.
    const auto pictureAt = [](TForm* form, int x, int y) {
        cairo_surface_t* s = form->BackingSurface();
        cairo_surface_flush(s);
        const uint32_t argb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                                y * cairo_image_surface_get_stride(s))[x];
        return (argb & 0xFF000000u) | ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
    };
    const auto drawRed = [](TPanel* panel) {
        panel->Canvas().Brush().SetColor(clRed);
        panel->Canvas().FillRect(Rect(2, 2, 8, 8));
    };
    for (const bool takesParts : {true, false}) {
        SCOPED_TRACE(takesParts ? "the window takes parts" : "the window takes no parts");
        Backend->WindowsTakeParts = takesParts;
        TForm* form = ShowForm();
        form->SetColor(clBlue);
        auto* panel = Create<TPanel>(form);
        panel->SetParent(form);
        panel->SetBevelOuter(bvNone);
        panel->SetParentBackground(false);
        panel->SetColor(clLime);
        panel->SetBounds(10, 20, 30, 40);
        App->ProcessMessages();
        EXPECT_EQ(form->PresentedPixel(15, 25), Lime);
        Timers.Advance(2000);
        ASSERT_FALSE(form->HoldsPicture());
        auto* window = Backend->Windows().back();
        const int flushes = window->FlushCount();

        drawRed(panel);
        App->ProcessMessages();
        if (takesParts) {
            // The panel's part, painted from the form and the panel below the drawing, went to
            // the window as it was drawn; nothing else was painted or flushed.
            ASSERT_EQ(window->PresentedParts(), std::vector<TRect>{Bounds(10, 20, 30, 40)});
            EXPECT_EQ(window->FlushCount(), flushes);
            EXPECT_EQ(pictureAt(form, 15, 25), Red);
            EXPECT_EQ(pictureAt(form, 35, 55), Lime);
            EXPECT_EQ(pictureAt(form, 5, 5), 0u) << "the rest is not painted";
            // Drawing there again paints nothing more.
            drawRed(panel);
            EXPECT_EQ(window->PresentedParts().size(), 2u);
            EXPECT_EQ(pictureAt(form, 5, 5), 0u);
        } else {
            // The whole picture is painted and flushed, as it always was.
            EXPECT_TRUE(window->PresentedParts().empty());
            EXPECT_GT(window->FlushCount(), flushes);
            EXPECT_EQ(pictureAt(form, 5, 5), Blue);
        }
        // The window asking for its picture gets it whole.
        EXPECT_EQ(form->PresentedPixel(5, 5), Blue);
        EXPECT_EQ(form->PresentedPixel(35, 55), Lime);
        Free(form);
    }
}

TEST_F(FormTest, APictureOfPartsThatTakeMostRowsGoesSoonAfterItsDrawingsStop) {
    Backend->WindowsTakeParts = true;
    TForm* form = ShowForm(); // 400 x 300
    auto* list = Create<TPanel>(form);
    list->SetParent(form);
    list->SetBevelOuter(bvNone);
    list->SetParentBackground(false);
    list->SetBounds(10, 20, 380, 260);
    App->ProcessMessages();
    Timers.Advance(2000);
    ASSERT_FALSE(form->HoldsPicture());
    const auto scroll = [&] {
        list->Canvas().Brush().SetColor(clRed);
        list->Canvas().FillRect(Rect(0, 0, 380, 260));
        App->ProcessMessages();
    };
    // Scrolled through, a drawing every 400 ms: the picture is kept while the drawings go on and
    // goes half a second after the last.
    for (int i = 0; i < 5; ++i) {
        scroll();
        EXPECT_TRUE(form->HoldsPicture()) << "drawing " << i;
        Timers.Advance(400);
    }
    EXPECT_TRUE(form->HoldsPicture());
    Timers.Advance(100);
    EXPECT_FALSE(form->HoldsPicture());
    // Made anew for the next drawing, which reaches the window.
    auto* window = Backend->Windows().back();
    const size_t parts = window->PresentedParts().size();
    scroll();
    EXPECT_TRUE(form->HoldsPicture());
    EXPECT_EQ(window->PresentedParts().size(), parts + 1);
}

TEST_F(FormTest, PositionsOnTheFakeScreen) {
    Backend->SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true},
                          {Rect(1920, 0, 3200, 1024), Rect(1920, 0, 3200, 1024), false}});
    Screen->UpdateMonitors();
    EXPECT_EQ(Screen->MonitorCount(), 2);
    EXPECT_EQ(Screen->PrimaryMonitor()->BoundsRect(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(Screen->DesktopRect(), Rect(0, 0, 3200, 1080));
    EXPECT_EQ(Screen->WorkAreaRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(Screen->MonitorFromPoint({2000, 10})->MonitorNum(), 1);
    auto* form = Create<TForm>(App.get());
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, 400, 200);
    form->Show();
    EXPECT_EQ(form->BoundsRect(), Bounds(760, 440, 400, 200));
    EXPECT_EQ(Screen->ActiveForm(), form);
    Backend->SetCursorPos({5, 6});
    EXPECT_EQ(Mouse.CursorPos(), (TPoint{5, 6}));
}

TEST_F(FormTest, TimerTicksOnTheMainLoopAndStopsWithItsOwner) {
    auto* form = Create<TForm>(App.get());
    auto* timer = Create<TTimer>(form);
    int ticks = 0;
    timer->SetInterval(5); // the floor is 10 ms
    timer->SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ++ticks;
    });
    Timers.Advance(35);
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(true); // no restart of the countdown
    Timers.Advance(5);
    EXPECT_EQ(ticks, 4);
    delete form;
    Timers.Advance(100);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(Timers.Count(), 0u);
}

TEST_F(FormTest, ClipboardKeepsTextWithoutADisplay) {
    EXPECT_FALSE(Clipboard().HasText());
    Clipboard().SetAsText("Grüße");
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), "Grüße");
}

TEST_F(FormTest, HandlerExceptionsGoToTheApplication) {
    TForm* form = ShowForm();
    std::string seen;
    App->OnException = [&](TObject*, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen = ex.what();
        }
    };
    form->OnClick = [](TObject*) { throw rtl::Exception("boom"); };
    Backend->Click({150, 150});
    EXPECT_EQ(seen, "boom");
    seen.clear();
    form->OnClick = [](TObject*) { rtl::Abort(); };
    Backend->Click({150, 150});
    EXPECT_EQ(seen, ""); // EAbort is silent
}

namespace {

// A form whose destroy handler uses a member of its own class.
class TNotesForm final : public vcl::TForm {
public:
    TNotesForm(vcl::TComponent* owner, std::vector<std::string>* log) : vcl::TForm(owner), FLog(log) {
        OnDestroy = [this](vcl::TObject*) { FLog->push_back(FWhole ? "whole" : "half gone"); };
    }
    ~TNotesForm() override { FWhole = false; }

private:
    std::vector<std::string>* FLog;
    bool FWhole = true;
};

} // namespace

TEST_F(FormTest, DestroyEventSeesTheWholeForm) {
    std::vector<std::string> log;
    // Freed by its owner, by Free, and by a deferred release.
    vcl::Create<TNotesForm>(App.get(), &log);
    vcl::Free(vcl::Create<TNotesForm>(App.get(), &log));
    vcl::Create<TNotesForm>(App.get(), &log)->Release();
    rtl::MainLoop::ProcessMessages();
    App.reset();
    EXPECT_EQ(log, std::vector<std::string>(3, "whole"));
}
