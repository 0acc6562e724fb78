#pragma once
// Conversion of pictures to PNG images with an alpha channel.

namespace vcl {
class TGraphic;
class TPngImage;
} // namespace vcl

namespace Lumo {

// Dest receives the source picture as a PNG image: a PNG is copied as it is; a bitmap or an icon
// becomes 24-bit colour with an alpha channel when it has transparent pixels. Source is not changed.
// Raises rtl::EAssertionFailed "Dest is nil!" when dest is null.
void ConvertToPNG(const vcl::TGraphic& source, vcl::TPngImage* dest);

} // namespace Lumo
