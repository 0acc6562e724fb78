#pragma once
// Whether every text a window shows fits where it is drawn. FindCutTexts walks a form (or any
// control) and measures each shown caption, label, button text, selector item, radio button and
// check box text, list cell (every row a control list shows, filled as it paints them; every item
// of a string list) and a list's empty text with the control's own font against the rectangle the
// control draws it in: a single line wider than its box, a word wider than its box, and text that
// its box, the control's edges or a parent's cut off (wrapped lines taller than the control) are
// cut. Texts the control ends with an ellipsis on purpose count only when asked to.

#include <string>
#include <vector>

namespace vcl {
class TCustomForm;
class TWinControl;
} // namespace vcl

namespace testing_support {

struct TCutText {
    // The control's path below the walked one ("FXLayout8.FXButton5"; a list row as
    // "FXLinearControlList2[3].FXTextBox31", a selector item as "FXSelector1[1]").
    std::string Control;
    std::string Text;
    // How it is cut: "34 px wider than its box" (for wrapped text its widest word), or the size the
    // text takes and the size of the part of its box that shows ("88 x 46 px where 88 x 40 px show").
    std::string Why;
    // The control shortens it with an ellipsis.
    bool Ellipsis = false;
};

// The cut texts of Root's shown controls, in tree order. With CountEllipsis, texts shortened with
// an ellipsis are listed too.
std::vector<TCutText> FindCutTexts(vcl::TWinControl& Root, bool CountEllipsis = false);

// One line per cut text, for a test's failure message ("" when there is none).
std::string Describe(const std::vector<TCutText>& Cuts);

// Saves Form's picture as the PNG file Path (its folder made when missing), to be looked at, and
// answers Describe of its cut texts.
std::string LookAt(vcl::TCustomForm& Form, const std::string& Path, bool CountEllipsis = false);

} // namespace testing_support
