#pragma once
// Buttons that fit their translated text: the width at which a design-system button shows its
// glyph and its text on one line, and widening a button to it.

namespace Lumo {

class FXCustomButton;

// The button's width for its glyph and its whole text on one line (its current font and text).
int TextFitWidth(FXCustomButton& button);
// Widens the button to TextFitWidth when that is more than its width; keeps its right edge when
// KeepRight (a button at the right of a row), else its left edge. Answers the new width.
int WidenToText(FXCustomButton& button, bool keepRight = false);

} // namespace Lumo
