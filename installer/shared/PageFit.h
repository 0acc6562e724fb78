#pragma once
// The wizard pages are designed at fixed places for their English texts; these lay a page and the
// bottom row out around the texts of the page's language instead, so that no text is cut.

#include <string>

namespace vcl {
class TWinControl;
}

namespace InstallerShared {

// Lays Page out around its texts. Each wrapped text box grows to the height of its text and the
// controls below it move down by as much. A button, check box or radio button whose text is wider
// than it widens into the free room to its right (up to the page's margin); a check box or radio
// button that still does not fit takes its text onto more lines and grows as a text box does.
// Nothing shrinks, so a page is fitted again after one of its texts changed.
void FitPage(vcl::TWinControl& Page);

// Lays out the buttons anchored to the right of Row: each as wide as its text needs and at least
// MinWidth, from the right edge of the rightmost one leftwards with Gap between them, in their
// order from the right. Hidden buttons take no place.
void FitButtonRow(vcl::TWinControl& Row, int MinWidth, int Gap);

// Text with every path in it (a word holding "/" that is longer than about MaxLine characters)
// broken after its folder separators, so that a text box, which breaks lines at spaces, shows it
// whole.
std::string PathsOnLines(const std::string& Text, size_t MaxLine = 40);

} // namespace InstallerShared
