// The icon view's square placement and its disabled colour, and the mask effect composing what lies
// below it, checked on the pixels the offscreen form presents.

#include "design/controls/Lumo.Effects.h"
#include "design/controls/Lumo.IconView.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <memory>

using namespace Lumo;
using vcl::Bounds;
using vcl::TRect;

namespace {

constexpr vcl::TColor Red = 0x0000FF, White = 0xFFFFFF;
// Half-bright colours: a blend that adds instead of covering shows up as a third colour.
constexpr vcl::TColor ParentColor = 0x800000, BelowColor = 0x000080;

// Presented pixels carry a full alpha byte above the 24-bit colour, so an expected TColor needs it
// too before the two are compared: 0x000080 becomes 0xFF000080.
uint32_t Opaque(vcl::TColor c) {
    return 0xFF000000u | c;
}

// An opaque area of one colour.
class TPlate : public FXWindowsControl {
public:
    explicit TPlate(vcl::TComponent* owner) : FXWindowsControl(owner) { SetTransparent(false); }
    void PaintContent() override {
        PaintBackground(true);
        FXWindowsControl::PaintContent();
    }
};

// The common parent of the tested controls. It paints its own colour first, so ParentColor is what
// appears wherever an icon leaves space or a mask hides the plate.
class TBoard : public FXContainerWindowsControl {
public:
    explicit TBoard(vcl::TComponent* owner) : FXContainerWindowsControl(owner) {}
    void PaintContent() override {
        PaintBackground(false);
        FXContainerWindowsControl::PaintContent();
    }
};

// Puts a 300 x 200 board at the origin of a white form. Because the board starts at (0, 0), bounds
// given to its children are also form coordinates, which lets the tests pass the same rectangle to
// Add and to InkBounds.
class IconViewAndEffectsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        FForm = ShowForm();
        FForm->SetColor(White);
        Board = Add<TBoard>(FForm, Bounds(0, 0, 300, 200), ParentColor);
    }
    // Colours are set before the control is shown: a changed Color alone does not redraw.
    template <class T> T* Add(vcl::TWinControl* parent, TRect r, vcl::TColor color = White) {
        // The form owns the control while the given parent shows it. The parent is assigned last,
        // so the first picture already has the final colour and bounds.
        auto* c = vcl::Create<T>(FForm);
        c->SetColor(color);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetParent(parent);
        return c;
    }
    uint32_t Pixel(int x, int y) {
        // Pending paint messages must run first, otherwise the form would still present the
        // picture from before the last change.
        App->ProcessMessages();
        return FForm->PresentedPixel(x, y);
    }
    // The bounding box, in form coordinates, of the pixels of one colour inside Area.
    TRect InkBounds(TRect Area, vcl::TColor Color) {
        App->ProcessMessages();
        // The box starts inside out, with its left and top at the far edges and its right and
        // bottom at -1, so the first match sets all four sides. Right and bottom are exclusive: a
        // single match at (5, 7) gives 5, 7, 6, 8.
        TRect r(Area.Right, Area.Bottom, -1, -1);
        for (int y = Area.Top; y < Area.Bottom; ++y)
            for (int x = Area.Left; x < Area.Right; ++x)
                if (FForm->PresentedPixel(x, y) == Opaque(Color)) {
                    r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
                }
        // A match makes Right at least 1 for form coordinates, so a negative value means the
        // colour was not found, and the result is an empty rectangle.
        return r.Right < 0 ? TRect() : r;
    }
    // Whether some pixel inside Area has exactly that colour.
    bool Shows(TRect Area, vcl::TColor Color) { return !InkBounds(Area, Color).IsEmpty(); }

    TBoard* Board = nullptr;

private:
    vcl::TForm* FForm = nullptr;
};

std::unique_ptr<vcl::TBitmap> Solid(int W, int H, vcl::TColor Color) {
    auto bmp = std::make_unique<vcl::TBitmap>(W, H, vcl::pf24bit);
    bmp->Canvas().Brush().SetColor(Color);
    bmp->Canvas().FillRect(TRect(0, 0, W, H));
    return bmp;
}

// A one-bit mask of 10 x 10 that is set (white) in its left half.
std::unique_ptr<vcl::TBitmap> LeftHalfMask() {
    auto mask = std::make_unique<vcl::TBitmap>(10, 10, vcl::pf1bit);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask->SetPixel(x, y, x < 5 ? vcl::clWhite : vcl::clBlack);
    return mask;
}

} // namespace

// ---- icon view ----

TEST_F(IconViewAndEffectsTest, IconViewDrawsItsImageAsAScaledSquareAlignedInside) {
    // The expected side is the shorter view side times the scale, and the layouts place what is
    // left over. For 60 x 40 at full scale the side is 40 and the centred offset (60 - 40) / 2 =
    // 10; for 60 x 60 at half scale the side is 30, starting at 15 when centred and at 30 when at
    // the end.
    struct Case {
        const char* Name;
        int Width, Height;
        double Scale;
        TLayout Horizontal, Vertical;
        TRect Icon; // in the view
    } cases[] = {
        {"wide view, full scale: centred across", 60, 40, 1.0, TLayout::Center, TLayout::Center,
         Bounds(10, 0, 40, 40)},
        {"half scale, centred", 60, 60, 0.5, TLayout::Center, TLayout::Center, Bounds(15, 15, 30, 30)},
        {"half scale, at the ends", 60, 60, 0.5, TLayout::Ending, TLayout::Ending, Bounds(30, 30, 30, 30)},
        {"half scale, at the beginnings", 60, 60, 0.5, TLayout::Beginning, TLayout::Beginning,
         Bounds(0, 0, 30, 30)},
        {"tall view: the width sets the side", 40, 70, 1.0, TLayout::Center, TLayout::Ending,
         Bounds(0, 30, 40, 40)},
    };
    // Declared outside the loop so that it outlives each view that is given its pointer. At 100 x
    // 100 it is larger than every expected icon, so it has to be scaled down.
    const auto picture = Solid(100, 100, Red);
    for (const Case& c : cases) {
        const TRect at = Bounds(20, 30, c.Width, c.Height);
        auto* view = Add<FXIconView>(Board, at);
        view->Image()->SetSelectBitmap(picture.get());
        view->Image()->SetIconType(FXIconType::BitMap);
        view->SetScale(c.Scale);
        view->SetLayoutHorizontal(c.Horizontal);
        view->SetLayoutVertical(c.Vertical);
        TRect expected = c.Icon;
        // Moves the rectangle from view to form coordinates: the first case becomes Bounds(30, 30,
        // 40, 40).
        expected.Offset(at.Left, at.Top);
        EXPECT_EQ(InkBounds(at, Red), expected) << c.Name;
        // The bottom left pixel must show the parent exactly when the icon does not reach it. The
        // tall view is the case where it does: its icon covers rows 30 to 69 from column 0.
        EXPECT_EQ(Pixel(at.Left, at.Top + c.Height - 1) == Opaque(ParentColor),
                  !expected.Contains({at.Left, at.Top + c.Height - 1}))
            << c.Name << ": the parent shows around the icon";
        vcl::Free(view);
    }
}

TEST_F(IconViewAndEffectsTest, DisabledIconViewDrawsItsGlyphInGrey) {
    const TRect at = Bounds(10, 10, 60, 60);
    auto* view = Add<FXIconView>(Board, at);
    // Both theme variants get the same red, so the result does not depend on whether the theme is
    // light or dark.
    view->CustomColors()->SetLightForeGround(Red);
    view->CustomColors()->SetDarkForeGround(Red);
    view->CustomColors()->SetEnabled(true);
    // The colour checks below need a glyph, which takes the foreground colour, so the test stops
    // here if the default icon type is another one.
    ASSERT_EQ(view->Image()->GetIconType(), FXIconType::SegoeIcon);
    EXPECT_TRUE(Shows(at, Red));
    EXPECT_FALSE(Shows(at, 0x808080));

    view->SetEnabled(false);
    EXPECT_TRUE(Shows(at, 0x808080));
    EXPECT_FALSE(Shows(at, Red)) << "the custom foreground gives way to grey";
}

// ---- mask effect ----

TEST_F(IconViewAndEffectsTest, MaskEffectShowsWhatLiesBelowOnlyWhereTheMaskIsSet) {
    // The effect spans columns 20 to 59, so the 10-pixel mask is stretched four times and its set
    // half ends at column 39. The probes at x = 25 and x = 55 fall on either side of that edge.
    // Where the mask is clear the board shows, not the plate.
    struct Case {
        const char* Name;
        bool WithMask;
        bool Enabled;
        uint32_t Left, Right; // a pixel in each half of the effect
    } cases[] = {
        {"mask set in the left half", true, true, Opaque(BelowColor), Opaque(ParentColor)},
        {"empty mask: unchanged", false, true, Opaque(BelowColor), Opaque(BelowColor)},
        {"disabled: no effect", true, false, Opaque(BelowColor), Opaque(BelowColor)},
    };
    const auto mask = LeftHalfMask();
    for (const Case& c : cases) {
        // The plate is added before the effect so that it lies below it and is part of what the
        // effect composes.
        auto* below = Add<TPlate>(Board, Bounds(20, 20, 40, 40), BelowColor);
        auto* effect = Add<FXMaskEffect>(Board, Bounds(20, 20, 40, 40));
        if (c.WithMask)
            effect->SetMask(mask.get());
        effect->SetEnabled(c.Enabled);
        EXPECT_EQ(Pixel(25, 40), c.Left) << c.Name;
        EXPECT_EQ(Pixel(55, 40), c.Right) << c.Name;
        vcl::Free(effect);
        vcl::Free(below);
    }
}

TEST_F(IconViewAndEffectsTest, ResizingTheMaskEffectStretchesTheMaskAgain) {
    // The plate is larger than the effect both before and after the resize, so a change in the
    // visible area can come from the mask alone.
    Add<TPlate>(Board, Bounds(0, 0, 200, 100), BelowColor);
    auto* effect = Add<FXMaskEffect>(Board, Bounds(20, 20, 40, 40));
    // The temporary mask is destroyed at the end of this statement, yet the resize below must
    // stretch the mask again, so the test needs SetMask to take over the content before it
    // returns.
    effect->SetMask(LeftHalfMask().get());
    EXPECT_EQ(effect->TranslatedMask().Width(), 40);
    EXPECT_EQ(InkBounds(Bounds(20, 20, 40, 40), BelowColor), Bounds(20, 20, 20, 40));

    effect->SetBounds(20, 20, 100, 60);
    EXPECT_EQ(effect->TranslatedMask().Width(), 100);
    EXPECT_EQ(effect->TranslatedMask().Height(), 60);
    // The set half grows with the effect: 5 of 10 mask columns become 50 of 100, where they were
    // 20 of 40 before.
    EXPECT_EQ(InkBounds(Bounds(20, 20, 100, 60), BelowColor), Bounds(20, 20, 50, 60));
    EXPECT_EQ(Pixel(20 + 75, 50), Opaque(ParentColor));
}

TEST_F(IconViewAndEffectsTest, MouseGoesThroughTheEffectUnlessItHitTests) {
    for (bool hitTest : {false, true}) {
        auto* below = Add<TPlate>(Board, Bounds(20, 20, 40, 40));
        auto* effect = Add<FXMaskEffect>(Board, Bounds(20, 20, 40, 40));
        effect->SetHitTest(hitTest);
        // The backend takes screen coordinates, hence the 100 added to each form coordinate. The
        // form point (40, 40) is the centre of both controls, so the hit test setting alone
        // decides which one is hovered.
        Backend->MouseMove({100 + 40, 100 + 40});
        EXPECT_EQ(below->InteractionState(), hitTest ? FXControlState::None : FXControlState::Hover)
            << "hit test " << hitTest;
        EXPECT_EQ(effect->InteractionState(), hitTest ? FXControlState::Hover : FXControlState::None)
            << "hit test " << hitTest;
        // Row 290 is below the 200-pixel board, so the pointer has left both controls before they
        // are freed and the next round starts without a hover.
        Backend->MouseMove({100 + 290, 100 + 290});
        vcl::Free(effect);
        vcl::Free(below);
    }
}
