#include "design/controls/Lumo.ButtonFit.h"

#include "design/controls/Lumo.Button.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

#include <cmath>

namespace Lumo {

int TextFitWidth(FXCustomButton& button) {
    vcl::TCanvas& canvas = button.Buffer();
    canvas.Font().Assign(button.TextFont());
    // The button's own layout: its frame, an inset on either side of the caption, the glyph as
    // high as the text with a gap after it, then the text.
    const int textHeight = canvas.TextHeight("ABC...");
    const int glyph =
        button.Image()->GetEnabled() ? int(std::nearbyint(textHeight * button.ImageScale())) + 5 : 0;
    const int inset = button.Margin() + int(std::nearbyint(button.LineWidth())) + 5;
    const int frame = button.Width() - button.ContentRect().Width();
    return frame + 2 * inset + glyph + canvas.TextWidth(button.DisplayedText()) + 1;
}

int WidenToText(FXCustomButton& button, bool keepRight) {
    const int width = TextFitWidth(button);
    if (width <= button.Width())
        return button.Width();
    const int left = keepRight ? button.Left() + button.Width() - width : button.Left();
    button.SetBounds(left, button.Top(), width, button.Height());
    return width;
}

} // namespace Lumo
