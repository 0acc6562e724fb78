#pragma once
// The licence-agreement dialog: the agreement of the running language, Agree and Disagree, and a
// language button that opens the main window's language menu (a choice made there restarts the
// program in that language).

#include "design/core/Lumo.Forms.h"

namespace vcl {
class TRichEdit;
}
namespace Lumo {
class FXButton;
class FXLayout;
class FXPopupMenu;
class FXTextBox;
} // namespace Lumo

namespace Quellora {

class TEndUserLicense : public Lumo::FXDialogForm {
public:
    // LanguageMenu: the main window's language menu, opened by the language button.
    TEndUserLicense(vcl::TComponent* AOwner, Lumo::FXPopupMenu* LanguageMenu);

    Lumo::FXTextBox* FXTextBox2 = nullptr;
    vcl::TRichEdit* RichEdit1 = nullptr;
    Lumo::FXLayout* FXLayout24 = nullptr;
    Lumo::FXButton* FXButton1 = nullptr; // Agree
    Lumo::FXButton* FXButton2 = nullptr; // Disagree
    Lumo::FXButton* FXButton3 = nullptr; // language

private:
    void Build(Lumo::FXPopupMenu* LanguageMenu);
    void FormCreate(vcl::TObject* Sender);
    void FXButton3Click(vcl::TObject* Sender);
};

} // namespace Quellora
