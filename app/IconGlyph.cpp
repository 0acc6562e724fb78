/*
 * Turns one code point into text and sets it as the Segoe icon of an icon choice.
 */
#include "app/IconGlyph.h"

#include "design/core/Lumo.Classes.h"
#include "platform/rtl/Utf16.h"

#include <string>

namespace Quellora {

void SetGlyph(Lumo::FXIconSelect* image, char32_t codePoint) {
    std::string text;
    rtl::AppendCodePoint(text, codePoint);
    image->SetIconType(Lumo::FXIconType::SegoeIcon);
    image->SetSelectSegoe(text);
}

} // namespace Quellora
