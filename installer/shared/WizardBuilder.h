#pragma once
// What the installer's and Uninstall's wizard windows are built of: a control placed with its name
// and bounds, a wizard page, a wrapped text box, and the "%s" substitution of their texts.

#include "platform/vcl/Classes.h"

#include <string>

namespace vcl {
class TWinControl;
}
namespace Lumo {
class FXLayout;
class FXTextBox;
} // namespace Lumo

namespace InstallerShared {

// A new control of class T owned by owner, named, on parent at these bounds.
template <class T>
T* Place(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top, int width,
         int height) {
    T* control = vcl::Create<T>(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// A hidden page filling parent, told apart by its tag (the page number).
Lumo::FXLayout* MakePage(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int tag);
// A word-wrapped text box of fixed size; size is the font's point size (0: the default).
Lumo::FXTextBox* MakeText(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                          const std::string& text, int left, int top, int width, int height, int size = 0);
// pattern with every "%s" and "%S" replaced by text.
std::string FormatName(const std::string& pattern, const std::string& text);
// The reference "[[mainui@key]]" that the window's translation replaces by the page's text.
std::string Mainui(const char* key);

} // namespace InstallerShared
