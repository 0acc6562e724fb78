/*
 * Builds the licence dialog in code and fills it when the form is created. The constructor runs
 * Build, which lays out the title, the agreement text and a row of three buttons and hooks up
 * FormCreate. FormCreate loads the agreement, applies the language and names it on the language
 * button. The answer reaches the caller as the modal result, mrYes or mrNo; a click on the
 * language button sets a program-wide flag instead.
 */
#include "app/EndUserLicenseUI.h"

#include "app/QuelloraProgram.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.TextBox.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/RichEdit.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <exception>

namespace Quellora {

TEndUserLicense::TEndUserLicense(vcl::TComponent* AOwner, Lumo::FXPopupMenu* LanguageMenu)
    : Lumo::FXDialogForm(AOwner) {
    vcl::ReadComponent(this, [this, LanguageMenu] { Build(LanguageMenu); });
}

void TEndUserLicense::Build(Lumo::FXPopupMenu* LanguageMenu) {
    SetName("EndUserLicense");
    // Texts in double brackets are keys, not wording; FormCreate runs LangApplyToComponent over
    // the form after they are set.
    SetText("[[eula@caption]]");
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons({vcl::biSystemMenu});
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(684);
    SetClientHeight(511);
    Font().SetName("Segoe UI");
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };

    FXTextBox2 = vcl::Create<Lumo::FXTextBox>(this);
    FXTextBox2->SetName("FXTextBox2");
    FXTextBox2->SetParent(this);
    FXTextBox2->SetAlign(vcl::alTop);
    FXTextBox2->SetAlignWithMargins(true);
    FXTextBox2->Margins()->SetBounds(20, 15, 20, 10);
    FXTextBox2->SetHeight(32);
    FXTextBox2->SetAutoSize(false);
    FXTextBox2->TextFont().SetSize(16);
    FXTextBox2->TextFont().SetStyle(vcl::fsBold);
    FXTextBox2->SetText("[[eula@title]]");

    FXLayout24 = vcl::Create<Lumo::FXLayout>(this);
    FXLayout24->SetName("FXLayout24");
    FXLayout24->SetParent(this);
    FXLayout24->SetAlign(vcl::alBottom);
    FXLayout24->SetAlignWithMargins(true);
    FXLayout24->Margins()->SetBounds(20, 10, 20, 15);
    FXLayout24->SetHeight(35);

    RichEdit1 = vcl::Create<vcl::TRichEdit>(this);
    RichEdit1->SetName("RichEdit1");
    RichEdit1->SetParent(this);
    // Takes the space left between the title at the top and the button row at the bottom, so a
    // change of their heights resizes the text.
    RichEdit1->SetAlign(vcl::alClient);
    RichEdit1->SetAlignWithMargins(true);
    RichEdit1->Margins()->SetBounds(20, 0, 20, 0);
    RichEdit1->SetReadOnly(true);
    RichEdit1->SetScrollBars(vcl::ssVertical);

    FXButton1 = vcl::Create<Lumo::FXButton>(this);
    FXButton1->SetName("FXButton1");
    FXButton1->SetParent(FXLayout24);
    FXButton1->SetAlign(vcl::alRight);
    FXButton1->SetWidth(170);
    FXButton1->SetWordWrap(false);
    FXButton1->SetButtonKind(Lumo::FXButtonKind::Accent);
    FXButton1->Image()->SetIconType(Lumo::FXIconType::SegoeIcon);
    FXButton1->Image()->SetSelectSegoe("\xEE\x9C\xBE"); // U+E73E
    // Enter presses this button, and its modal result ends the dialog with consent.
    FXButton1->SetDefault(true);
    FXButton1->SetModalResult(vcl::mrYes);
    FXButton1->SetText("[[eula@btn_agree]]");

    FXButton2 = vcl::Create<Lumo::FXButton>(this);
    FXButton2->SetName("FXButton2");
    FXButton2->SetParent(FXLayout24);
    FXButton2->SetAlign(vcl::alRight);
    FXButton2->SetAlignWithMargins(true);
    FXButton2->Margins()->SetBounds(0, 0, 10, 0);
    FXButton2->SetWidth(170);
    FXButton2->SetWordWrap(false);
    FXButton2->Image()->SetIconType(Lumo::FXIconType::SegoeIcon);
    FXButton2->Image()->SetSelectSegoe("\xEE\xA2\xBB"); // U+E8BB
    // Escape presses this button, so leaving by the keyboard counts as a refusal.
    FXButton2->SetCancel(true);
    FXButton2->SetModalResult(vcl::mrNo);
    FXButton2->SetText("[[eula@btn_disagree]]");

    FXButton3 = vcl::Create<Lumo::FXButton>(this);
    FXButton3->SetName("FXButton3");
    FXButton3->SetParent(FXLayout24);
    FXButton3->SetAlign(vcl::alLeft);
    FXButton3->SetWidth(160);
    FXButton3->SetButtonKind(Lumo::FXButtonKind::Dropdown);
    FXButton3->Image()->SetIconType(Lumo::FXIconType::SegoeIcon);
    FXButton3->Image()->SetSelectSegoe("\xEF\x8A\xB7"); // U+F2B7
    FXButton3->SetTag(1);
    // The menu comes from the caller through the constructor; the dialog creates none of its own.
    FXButton3->SetDropDown(LanguageMenu);
    FXButton3->OnClick = [this](vcl::TObject* Sender) { FXButton3Click(Sender); };
}

void TEndUserLicense::FormCreate(vcl::TObject*) {
    const std::string agreement = ExtendedLocalizationFolder + "eula.rtf";
    bool loaded = false;
    if (rtl::FileExists(agreement)) {
        try {
            RichEdit1->Lines().LoadFromFile(agreement);
            // Reached only when the load has not thrown: a missing file and an unreadable one both
            // leave the flag false and show "error" in place of the agreement.
            loaded = true;
        } catch (const std::exception&) {
        }
    }
    if (!loaded)
        RichEdit1->SetText("error");
    // Runs before the language button gets its text below; in the other order it could replace the
    // language name with the result of its own pass.
    Tarn::LangApplyToComponent(this, true);
    // The language button names the running language, like the settings page's.
    if (Tarn::GlobalLanguageManager()) {
        // The current language selects the row of the table. A row without a native name falls
        // back to the English one, so the button is not left blank for that reason.
        const auto& row = Tarn::ISO639LanguageTable[Tarn::GlobalLanguageManager()->GetLanguage()];
        FXButton3->SetText(std::string(row.NativeName.empty() ? row.EnglishName : row.NativeName));
    }
}

// Only raises the flag: this button is given no modal result, so the click does not answer the
// licence question.
void TEndUserLicense::FXButton3Click(vcl::TObject*) {
    RestartOnLanguageChange = true;
}

} // namespace Quellora
