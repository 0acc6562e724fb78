/*
 * Checks that a hint window measures wrapped text with a small margin and that showing it leaves
 * the form active.
 */
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/platform/vcl/framework/Framework.h"

namespace {

class HintWindowTest : public FrameworkTest {};

TEST_F(HintWindowTest, MeasuresWrappedTextAndShowsWithoutTakingTheFocus) {
    auto* form = ShowForm();
    vcl::TOwned<vcl::THintWindow> hint = vcl::HintWindowClass();
    ASSERT_TRUE(hint);

    vcl::TCanvas measure;
    measure.SetFont(hint->Font());
    for (const char* text : {"Hint", "A longer hint that wraps onto more than one line at this width"}) {
        // The rectangle goes in 120 wide without height; tfCalcRect draws nothing and sets it to
        // the extent of the wrapped text. The hint adds 4 across and 2 down, so a text of 100 x 30
        // would need 104 x 32.
        vcl::TRect want = vcl::Rect(0, 0, 120, 0);
        measure.TextRect(want, text, vcl::tfCalcRect | vcl::tfWordBreak | vcl::tfNoPrefix);
        const vcl::TRect r = hint->CalcHintRect(120, text, nullptr);
        EXPECT_EQ(r, vcl::Rect(0, 0, want.Width() + 4, want.Height() + 2)) << text;
    }

    hint->ActivateHint(vcl::Bounds(500, 400, 80, 20), "Hint");
    EXPECT_TRUE(hint->Visible());
    EXPECT_EQ(hint->BoundsRect(), vcl::Bounds(500, 400, 80, 20));
    EXPECT_EQ(hint->Text(), "Hint");
    EXPECT_NE(hint->ExStyle() & vcl::WS_EX_TOPMOST, 0u);
    EXPECT_NE(hint->ExStyle() & vcl::WS_EX_NOACTIVATE, 0u);
    EXPECT_TRUE(form->Active());
    EXPECT_FALSE(hint->Active());
    hint->ReleaseHandle();
    EXPECT_FALSE(hint->Visible());
}

} // namespace
