// The utility library's window routines on the offscreen backend.

#include "platform/vcl/backend/Offscreen.h"
#include "tests/platform/vcl/framework/Framework.h"
#include "utility/Tarn.Forms.h"
#include "utility/Tarn.Windows.h"

using namespace vcl;

namespace {

using WindowRoutines = FrameworkTest;

TEST_F(WindowRoutines, ControlUnderTheCursorIsTheWindowedControlThere) {
    // The hit rules themselves are the framework's WindowFromPoint; here: the cursor decides.
    TForm* form = ShowForm(); // (100, 100), 400 x 300
    auto* edit = Create<TWinControl>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 80, 20);
    Mouse.SetCursorPos(edit->ClientToScreen({5, 5}));
    EXPECT_EQ(Tarn::GetControlUnderCursor(), edit);
    Mouse.SetCursorPos(form->ClientToScreen({300, 250}));
    EXPECT_EQ(Tarn::GetControlUnderCursor(), form);
    Mouse.SetCursorPos({10, 10}); // no window of the program there
    EXPECT_EQ(Tarn::GetControlUnderCursor(), nullptr);
}

TEST_F(WindowRoutines, BringWindowToFrontRestoresActivatesRaisesAndRedraws) {
    TForm* first = ShowForm();
    int paints = 0;
    first->OnPaint = [&](TObject*) { ++paints; };
    TForm* second = ShowForm();
    ASSERT_TRUE(second->Active());
    first->SetWindowState(wsMinimized);
    const int flushes = static_cast<backend::TOffscreenWindow*>(first->NativeWindow())->FlushCount();
    paints = 0;

    Tarn::BringWindowToFront(first);
    EXPECT_EQ(first->WindowState(), wsNormal);
    EXPECT_TRUE(first->Active());
    EXPECT_FALSE(second->Active());
    EXPECT_EQ(Screen->ActiveForm(), first);
    EXPECT_EQ(Backend->Windows().front(), first->NativeWindow());
    EXPECT_GE(paints, 1);
    EXPECT_GT(static_cast<backend::TOffscreenWindow*>(first->NativeWindow())->FlushCount(), flushes);

    // A hidden window is shown; nullptr is ignored.
    second->Hide();
    Tarn::BringWindowToFront(second);
    EXPECT_TRUE(second->Showing());
    EXPECT_TRUE(second->Active());
    Tarn::BringWindowToFront(nullptr);
}

} // namespace
