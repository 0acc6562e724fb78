#pragma once
// Icon-font characters on the program's buttons and icon views.

namespace Lumo {
class FXIconSelect;
}

namespace Quellora {

// Makes the icon choice show that one icon-font character.
void SetGlyph(Lumo::FXIconSelect* image, char32_t codePoint);

} // namespace Quellora
