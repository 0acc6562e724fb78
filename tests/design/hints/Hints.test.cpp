// Hover hints on a real X server (Xvfb) with a real window manager (openbox), through the GTK
// backend: the design system's tool tip appears below the pointer and goes when it leaves.
// Skipped when Xvfb or openbox cannot start.

#include "design/core/Lumo.ToolTip.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/design/hints/DarkToolTips.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testing_support::TXServer;

namespace {

constexpr uint32_t Green = 0x00FF00; // the form under the pointer

uint32_t ScreenRgb(vcl::TColor color) {
    const vcl::TColor rgb = vcl::ColorToRGB(color);
    return (vcl::GetRValue(rgb) << 16) | (vcl::GetGValue(rgb) << 8) | vcl::GetBValue(rgb);
}

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

} // namespace

TEST(HintsOnX, HoveringAControlShowsItsToolTip) {
    TXServer x;
    std::string why;
    if (!x.Start(1024, 768, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    const TDarkToolTips darkToolTips;
    {
        auto app = vcl::Make<vcl::TApplication>();
        auto* form = vcl::Create<vcl::TForm>(app.get());
        form->SetPosition(vcl::poDesigned);
        form->SetColor(vcl::clLime);
        form->SetBounds(100, 100, 600, 400);
        auto* panel = vcl::Create<vcl::TPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(50, 50, 200, 100);
        panel->SetColor(vcl::clLime);
        panel->SetBevelOuter(vcl::bvNone);
        panel->SetHint("Tool tip");
        panel->SetShowHint(true);
        form->Show();
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return x.WindowViewable(XidOf(*form)) && x.PixelAt(400, 400) == Green; }, 10000))
            << "the form is not shown";

        ASSERT_TRUE(x.MoveMouse(200, 200)) << "xdotool failed";
        auto shown = [&] { return app->HintController().ShownWindow(); };
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return shown() != nullptr; }, 5000)) << "no hint";
        auto* tip = dynamic_cast<Lumo::FXDarkTooltip*>(shown());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Text(), "Tool tip");
        const vcl::TRect r = tip->BoundsRect();
        EXPECT_GT(r.Top, 200);
        // A point of the tool tip's inside, left of its text, in its back colour on the screen.
        const int m = tip->ShadowMargin();
        const vcl::TPoint inside{r.Left + m + tip->BorderThickness + 3, (r.Top + r.Bottom) / 2};
        EXPECT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return x.PixelAt(inside.X, inside.Y) == ScreenRgb(tip->BackColor); }, 5000))
            << std::hex << x.PixelAt(inside.X, inside.Y) << " is not the tool tip's colour "
            << ScreenRgb(tip->BackColor);

        // The pointer leaves the window: the tool tip goes.
        ASSERT_TRUE(x.MoveMouse(900, 700)) << "xdotool failed";
        EXPECT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return shown() == nullptr && x.PixelAt(inside.X, inside.Y) == Green; }, 5000));
    }
    // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
    vcl::backend::SetBackend(nullptr);
    x.Stop();
}
