// Disabled icon views and effects keep their custom colours: only the foreground turns grey.

#include "design/controls/Lumo.Effects.h"
#include "design/controls/Lumo.IconView.h"
#include "tests/design/controls/ThemedFixture.h"

using namespace Lumo;

namespace {

constexpr vcl::TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Grey = 0x808080;

class DisabledColorsTest : public ThemedControlTest {
protected:
    // Custom colours in both themes: accent red, background green, foreground blue.
    template <class T> T* Add(vcl::TRect r) {
        auto* c = vcl::Create<T>(Form);
        FXColorSets* colors = c->CustomColors();
        colors->SetAccent(Red);
        colors->SetLightBackGround(Green);
        colors->SetDarkBackGround(Green);
        colors->SetLightForeGround(Blue);
        colors->SetDarkForeGround(Blue);
        colors->SetEnabled(true);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetParent(Form);
        return c;
    }
    // Whether some pixel of the form area has exactly that colour.
    bool Shows(vcl::TRect r, vcl::TColor color) {
        App->ProcessMessages();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Form->PresentedPixel(x, y) == Opaque(color))
                    return true;
        return false;
    }
};

} // namespace

TEST_F(DisabledColorsTest, IconViewKeepsItsCustomAccentAndBackground) {
    const vcl::TRect at = vcl::Bounds(10, 10, 60, 60);
    auto* view = Add<FXIconView>(at);
    view->SetUseAccentAsForeground(true);
    for (bool enabled : {true, false}) {
        view->SetEnabled(enabled);
        EXPECT_TRUE(Shows(at, Red)) << "enabled " << enabled << ": the glyph in the custom accent";
        EXPECT_EQ(view->Background(), Green) << "enabled " << enabled;
    }
    // A glyph in the foreground turns grey when disabled.
    view->SetUseAccentAsForeground(false);
    EXPECT_TRUE(Shows(at, Grey));
    EXPECT_FALSE(Shows(at, Blue));
}

TEST_F(DisabledColorsTest, EffectKeepsItsCustomBackground) {
    auto* effect = Add<FXMaskEffect>(vcl::Bounds(10, 10, 60, 60));
    for (bool enabled : {true, false}) {
        effect->SetEnabled(enabled);
        EXPECT_EQ(effect->Background(), Green) << "enabled " << enabled;
    }
    effect->CustomColors()->SetEnabled(false);
    effect->UpdateTheme(false);
    EXPECT_EQ(effect->Background(), Theme().SystemColorSet.GetLightBackGround()) << "without custom colours";
}
