#pragma once
// The package-information dialog that the installer window's information button opens: everything
// the installer knows about the package, the earlier installation and itself, in titled sections,
// with a button that copies the list to the clipboard.

#include "design/core/Lumo.Forms.h"

#include <string>

namespace Lumo {
class FXButton;
class FXIconView;
class FXLayout;
class FXTextBox;
} // namespace Lumo

namespace vcl {
class TRichEdit;
}

namespace VarnelSetup {

class TPackageInfo : public Lumo::FXDialogForm {
public:
    explicit TPackageInfo(vcl::TComponent* AOwner);

    Lumo::FXLayout* TopPanel = nullptr;
    Lumo::FXIconView* TitleIcon = nullptr;
    Lumo::FXTextBox* Title = nullptr;
    vcl::TRichEdit* DataSheet = nullptr;
    Lumo::FXLayout* BottomPanel = nullptr;
    Lumo::FXButton* Navigation_Close = nullptr;
    Lumo::FXButton* FXButton1 = nullptr;

private:
    void Build();
    void FormCreate(vcl::TObject* Sender);
    void Navigation_ExportClick(vcl::TObject* Sender);
};

// The installer's own version and its documentation address.
constexpr const char* InstallerVersion = "1.12.0.0";
constexpr const char* InstallerSupportLink = "https://varnel.software/varnelsetup";

// Fills the sheet: every section with its values, in the window's text colour.
void FillPackageInfo(TPackageInfo& Info, vcl::TColor TextColor);
// Makes the last line of the edit (the section title just added) bold; what is added next is not.
void BoldLastLine(vcl::TRichEdit& RichEdit, vcl::TColor TextColor);

} // namespace VarnelSetup
