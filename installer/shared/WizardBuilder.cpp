/*
 * Builds the hidden pages and fixed-size text boxes of the wizard windows on top of Place, and
 * forms their texts, either by substitution or as references left for the translation.
 */
#include "installer/shared/WizardBuilder.h"

#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.TextBox.h"

namespace InstallerShared {

Lumo::FXLayout* MakePage(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int tag) {
    auto* page = Place<Lumo::FXLayout>(owner, parent, name, 0, 0, 504, 365);
    page->SetTag(tag);
    page->SetAlign(vcl::alClient);
    page->SetVisible(false);
    return page;
}

Lumo::FXTextBox* MakeText(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                          const std::string& text, int left, int top, int width, int height, int size) {
    auto* box = Place<Lumo::FXTextBox>(owner, parent, name, left, top, width, height);
    box->SetAutoSize(false);
    box->SetWordWrap(true);
    if (size)
        box->Font().SetSize(size);
    box->SetText(text);
    return box;
}

// The search resumes after the inserted text, so a "%s" inside text cannot loop forever: "Remove
// %s?" with "Foo" replaces at 7 and goes on from 10.
std::string FormatName(const std::string& pattern, const std::string& text) {
    std::string out = pattern;
    for (const char* spec : {"%s", "%S"})
        for (size_t at = out.find(spec); at != std::string::npos; at = out.find(spec, at + text.size()))
            out.replace(at, 2, text);
    return out;
}

std::string Mainui(const char* key) {
    return std::string("[[mainui@") + key + "]]";
}

} // namespace InstallerShared
