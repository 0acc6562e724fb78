// Colours a user can read and states a user can see, in both themes: the contrast of the design
// system's text and edges on their backgrounds, and the pictures of disabled controls.

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.Slider.h"
#include "design/core/Lumo.Colors.h"
#include "tests/design/controls/ThemedFixture.h"

#include <algorithm>
#include <string>

using namespace Lumo;

namespace {

// Each helper takes rectangles in the form's client coordinates, because pixels are read from the
// picture the form presents. A control's own rectangles, such as its text area, must therefore be
// shifted by the control's place first.
class ReadableStatesTest : public ThemedControlTest {
protected:
    // The mode is forced, so the result does not depend on the system's setting. The form's colour
    // is read after the switch; read before it, the page would keep the colour of the previous
    // theme.
    void SetDark(bool dark) {
        Theme().SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Form->SetColor(Theme().SystemColor.GetBackGround());
    }
    // The form owns the control, but the tests delete each one themselves: the next is put at the
    // same place and must not share it with an old one.
    template <class T> T* Add(vcl::TRect r) {
        auto* c = vcl::Create<T>(Form);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetParent(Form);
        return c;
    }
    // Drops the top byte of the pixel, which would make it differ from a plain colour value.
    static vcl::TColor Rgb(uint32_t pixel) { return vcl::TColor(pixel & 0xFFFFFF); }
    // The highest contrast of any pixel of the form area against a colour: the text's core.
    double StrongestAgainst(vcl::TRect r, vcl::TColor back) {
        // Serves pending paints first; otherwise the pixels could be those of the state before the
        // last change.
        App->ProcessMessages();
        // 1 is the contrast of a colour with itself, so an empty area or one without text gives 1.
        // The maximum is taken because the smoothed rims of letters blend into the background and
        // would understate the text's colour.
        double best = 1;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                best = std::max(best, ContrastRatio(Rgb(Form->PresentedPixel(x, y)), back));
        return best;
    }
    // Counts exact matches only: a pixel blended at a smoothed rim is not counted.
    int CountOf(vcl::TRect r, vcl::TColor color) {
        App->ProcessMessages();
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Rgb(Form->PresentedPixel(x, y)) == vcl::ColorToRGB(color);
        return n;
    }
};

} // namespace

TEST_F(ReadableStatesTest, TextAndEdgesReachTheirContrastInBothThemes) {
    for (bool dark : {false, true}) {
        SetDark(dark);
        const vcl::TColor page = Theme().SystemColor.GetBackGround();
        for (FXButtonKind kind : {FXButtonKind::Normal, FXButtonKind::Accent, FXButtonKind::Flat,
                                  FXButtonKind::Link, FXButtonKind::Toggle}) {
            auto* button = Add<FXButton>(vcl::Bounds(10, 10, 140, 35));
            button->SetButtonKind(kind);
            button->UpdateTheme(false);
            const FXColorStateSet& colors = button->ButtonColors();
            const std::string name =
                std::string(dark ? "dark" : "light") + ", kind " + std::to_string(int(kind));
            // The true argument asks for the caption's colour, false for the fill's. Both are
            // taken for the same state, as the pair changes together on hover and press.
            for (FXControlState state : {FXControlState::None, FXControlState::Hover, FXControlState::Press})
                EXPECT_GE(ContrastRatio(colors.GetColor(true, state), colors.GetColor(false, state)),
                          TextContrast)
                    << name << ", state " << int(state) << ": the caption on its fill";
            // A fill that stands out from the page by itself needs no edge. If it does not, the
            // edge has to reach the graphic contrast instead; flat and link buttons are exempt.
            if (ContrastRatio(colors.GetColor(false, FXControlState::None), page) < GraphicContrast &&
                kind != FXButtonKind::Flat && kind != FXButtonKind::Link)
                EXPECT_GE(ContrastRatio(button->EdgeColor(), page), GraphicContrast) << name << ": the edge";
            // For kinds other than Accent both sides are the same colour, so this bears on the
            // accent button alone: its fill may not be shifted to gain contrast.
            EXPECT_EQ(colors.GetColor(false, FXControlState::None),
                      kind == FXButtonKind::Accent ? Theme().SystemColor.GetAccent()
                                                   : colors.GetColor(false, FXControlState::None))
                << name << ": the accent stays itself";
            delete button;
        }

        // An edit's text on its body, and selected text on the accent, by their pixels.
        auto* edit = Add<FXEdit>(vcl::Bounds(10, 60, 300, 50));
        // Large, heavy letters leave stroke pixels in the full text colour, which StrongestAgainst
        // has to find.
        edit->Font().SetSize(22);
        edit->SetText("MWMWMW");
        // A focused edit is measured, which is why its body is compared with the press colour
        // below and not with the one for no state.
        edit->SetFocus();
        edit->UpdateTheme(false);
        const vcl::TRect text = edit->TxtRect();
        // TxtRect counts from the edit's corner, so the edit's place (10, 60) is added. The first
        // 60 pixels are enough, as the text begins there.
        const vcl::TRect area = vcl::Bounds(10 + text.Left, 60 + text.Top, 60, text.Height());
        edit->SetSelectionLength(0);
        EXPECT_GE(StrongestAgainst(area, edit->EditColors().GetPress()), TextContrast) << "text on the body";
        edit->SelectAll();
        EXPECT_GE(StrongestAgainst(area, edit->DrawColors().GetAccent()), TextContrast)
            << (dark ? "dark" : "light") << ": selected text on the accent";
        delete edit;
    }
}

TEST_F(ReadableStatesTest, DisabledControlsAreMutedInBothThemes) {
    for (bool dark : {false, true}) {
        SetDark(dark);
        const std::string theme = dark ? "dark" : "light";

        // Edits: the text loses contrast on a body that differs from the enabled one, yet shows.
        auto* edit = Add<FXEdit>(vcl::Bounds(10, 10, 200, 35));
        edit->SetText("Text");
        auto* number = Add<FXNumberEdit>(vcl::Bounds(10, 60, 200, 35));
        number->SetValue(12345);
        // Through the common base both edits run the same steps: measure enabled, disable, measure
        // the same pixels again.
        for (FXCustomEdit* e : {static_cast<FXCustomEdit*>(edit), static_cast<FXCustomEdit*>(number)}) {
            const vcl::TRect r = e->BoundsRect();
            const vcl::TRect text =
                vcl::Bounds(r.Left + e->TxtRect().Left, r.Top + e->TxtRect().Top, 40, e->TxtRect().Height());
            e->UpdateTheme(false);
            // Kept as a value before disabling, since the same call answers with another colour
            // afterwards.
            const vcl::TColor enabledBody = e->EditColors().GetNone();
            const double enabled = StrongestAgainst(text, enabledBody);
            e->SetEnabled(false);
            const vcl::TColor disabledBody = e->EditColors().GetNone();
            // Measured against the disabled body; against the enabled one, the changed body itself
            // would count as contrast.
            const double disabled = StrongestAgainst(text, disabledBody);
            EXPECT_NE(disabledBody, enabledBody) << theme << ": the body is muted";
            EXPECT_LT(disabled, enabled) << theme << ": the text is muted";
            EXPECT_GE(disabled, 1.8) << theme << ": and still shows";
        }
        delete edit;
        delete number;

        // The slider: no accent left, and the page shows around the track as when enabled.
        auto* slider = Add<FXSlider>(vcl::Bounds(10, 110, 244, 40));
        slider->SetPosition(60);
        slider->UpdateTheme(false);
        const vcl::TRect r = slider->BoundsRect();
        // Taken while enabled, so that the second count looks for the real accent and not for a
        // muted colour in its place.
        const vcl::TColor accent = slider->DrawColors().GetAccent();
        const uint32_t corner = Form->PresentedPixel(r.Left + 1, r.Top + 1);
        EXPECT_GT(CountOf(r, accent), 0) << theme << ": enabled, the filling is the accent";
        slider->SetEnabled(false);
        // CountOf also serves the repaint, so the corner read after it shows the disabled slider.
        EXPECT_EQ(CountOf(r, accent), 0) << theme << ": disabled, no accent at all";
        EXPECT_EQ(Form->PresentedPixel(r.Left + 1, r.Top + 1), corner) << theme << ": no box of its own";
        delete slider;
    }
}
