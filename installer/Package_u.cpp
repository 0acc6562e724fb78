/*
 * Shows what the installer knows about the package as labelled lines in a read-only rich edit. The
 * constructor makes the controls through Build; FillPackageInfo then writes the sheet from
 * AppInfo, InstallOptions and PreviousInstall, so the text is a snapshot of the moment of that
 * call. Titles are made bold right after they are added, because BoldLastLine works on the last
 * line and computes its position in UTF-16 units from UTF-8 text. The copy button reads the
 * finished text back from the sheet.
 */
#include "installer/Package_u.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.TextBox.h"
#include "installer/SetupProgram.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/RichEdit.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <string>

namespace VarnelSetup {

namespace {

constexpr const char* GlyphInformation = "\xEE\xA5\x86"; // U+E946
constexpr const char* GlyphCheck = "\xEE\x9C\xBE";       // U+E73E

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// UTF-16 code units of a UTF-8 text: one per character, two for those beyond the basic plane.
int Utf16Length(const std::string& text) {
    int units = 0;
    for (const unsigned char c : text) {
        // A continuation byte (10xxxxxx) adds nothing and a lead byte adds one; a lead byte from
        // 0xF0 up adds a second unit below. The title mark F0 9F A2 82 thus counts 2 + 0 + 0 + 0 =
        // 2.
        if ((c & 0xC0) != 0x80)
            ++units;
        if (c >= 0xF0)
            ++units;
    }
    return units;
}

} // namespace

TPackageInfo::TPackageInfo(vcl::TComponent* AOwner) : Lumo::FXDialogForm(AOwner) {
    vcl::ReadComponent(this, [this] { Build(); });
}

// The dialog owns each control, while the parent decides where it sits. The two docked panels of
// 56 leave the sheet 361 - 112 = 249 in height, less its margins.
void TPackageInfo::Build() {
    SetName("PackageInfo");
    SetText("[[packageui@caption]]");
    SetBorderStyle(vcl::bsSingle);
    SetBorderIcons({vcl::biSystemMenu});
    SetPosition(vcl::poMainFormCenter);
    SetClientWidth(584);
    SetClientHeight(361);
    Constraints()->SetMinWidth(450);
    Constraints()->SetMaxWidth(600);
    Constraints()->SetMaxHeight(500);
    Font().SetName("Segoe UI");
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };

    TopPanel = vcl::Create<Lumo::FXLayout>(this);
    TopPanel->SetName("TopPanel");
    TopPanel->SetParent(this);
    TopPanel->SetBounds(0, 0, 584, 56);
    TopPanel->SetAlign(vcl::alTop);

    TitleIcon = vcl::Create<Lumo::FXIconView>(this);
    TitleIcon->SetName("TitleIcon");
    TitleIcon->SetParent(TopPanel);
    TitleIcon->SetBounds(12, 8, 40, 40);
    TitleIcon->Image()->SetIconType(Lumo::FXIconType::SegoeIcon);
    TitleIcon->Image()->SetSelectSegoe(GlyphInformation);
    TitleIcon->SetUseAccentAsForeground(true);

    Title = vcl::Create<Lumo::FXTextBox>(this);
    Title->SetName("Title");
    Title->SetParent(TopPanel);
    Title->SetBounds(60, 8, 500, 40);
    Title->Font().SetSize(16);
    Title->SetLayoutVertical(Lumo::TLayout::Center);
    Title->SetText("[[packageui@title]]");

    BottomPanel = vcl::Create<Lumo::FXLayout>(this);
    BottomPanel->SetName("BottomPanel");
    BottomPanel->SetParent(this);
    BottomPanel->SetBounds(0, 305, 584, 56);
    BottomPanel->SetAlign(vcl::alBottom);

    Navigation_Close = vcl::Create<Lumo::FXButton>(this);
    Navigation_Close->SetName("Navigation_Close");
    Navigation_Close->SetParent(BottomPanel);
    // Ends at 462 + 110 = 572, 12 short of the width 584; the copy button ends at 452 and leaves a
    // gap of 10. Anchored right, both keep these distances when the width changes.
    Navigation_Close->SetBounds(462, 10, 110, 36);
    Navigation_Close->SetAnchors({vcl::akRight, vcl::akTop});
    Navigation_Close->SetButtonKind(Lumo::FXButtonKind::Accent);
    Navigation_Close->SetModalResult(vcl::mrClose);
    Navigation_Close->SetText("[[packageui@btn_close]]");

    FXButton1 = vcl::Create<Lumo::FXButton>(this);
    FXButton1->SetName("FXButton1");
    FXButton1->SetParent(BottomPanel);
    FXButton1->SetBounds(342, 10, 110, 36);
    FXButton1->SetAnchors({vcl::akRight, vcl::akTop});
    FXButton1->SetText("[[packageui@btn_copy]]");
    FXButton1->SetStateText("[[packageui@btn_copied]]");
    FXButton1->StateImage()->SetIconType(Lumo::FXIconType::SegoeIcon);
    FXButton1->StateImage()->SetSelectSegoe(GlyphCheck);
    FXButton1->SetAutoStateToggle(true);
    FXButton1->OnClick = [this](vcl::TObject* Sender) { Navigation_ExportClick(Sender); };

    DataSheet = vcl::Create<vcl::TRichEdit>(this);
    DataSheet->SetName("DataSheet");
    DataSheet->SetParent(this);
    DataSheet->SetAlign(vcl::alClient);
    // The text keeps a margin from the dialog's edges.
    DataSheet->SetAlignWithMargins(true);
    DataSheet->Margins()->SetLeft(16);
    DataSheet->Margins()->SetTop(8);
    DataSheet->Margins()->SetRight(8);
    DataSheet->Margins()->SetBottom(0);
    DataSheet->SetReadOnly(true);
    DataSheet->SetPlainText(true);
    DataSheet->SetBorderStyle(vcl::bsNone);
    DataSheet->SetScrollBars(vcl::ssVertical);
    DataSheet->Font().SetName("Segoe UI");
    DataSheet->Font().SetHeight(-17);
}

void TPackageInfo::FormCreate(vcl::TObject*) {
    // Build sets bracketed language keys as captions, so the language has to be applied to the
    // dialog's controls once it is created.
    Tarn::LangApplyToComponent(this, true);
}

void TPackageInfo::Navigation_ExportClick(vcl::TObject*) {
    // Copies the whole sheet, whatever is selected, with the labels in the language they were
    // filled in.
    vcl::Clipboard().SetAsText(DataSheet->Lines().Text());
}

void BoldLastLine(vcl::TRichEdit& RichEdit, vcl::TColor TextColor) {
    RichEdit.Font().SetColor(TextColor);
    const int count = RichEdit.Lines().Count();
    // An empty edit has no last line, and count - 1 would index before the first.
    if (count == 0)
        return;
    // Positions count UTF-16 units and one per paragraph break.
    int start = 0;
    // Sums the lines before the last one. For the first title the lines are "" and the title, so
    // start = 0 + 1 = 1, just past the empty line's break.
    for (int i = 0; i + 1 < count; ++i)
        start += Utf16Length(RichEdit.Lines()[i]) + 1;
    RichEdit.SetSelStart(start);
    RichEdit.SetSelLength(Utf16Length(RichEdit.Lines()[count - 1]));
    RichEdit.SelAttributes().SetStyle(RichEdit.SelAttributes().Style() | vcl::fsBold);
    // Collapses the selection behind the line and clears the style there, so that text added next
    // does not take over the bold.
    RichEdit.SetSelStart(start + Utf16Length(RichEdit.Lines()[count - 1]));
    RichEdit.SelAttributes().SetStyle(0);
}

void FillPackageInfo(TPackageInfo& Info, vcl::TColor TextColor) {
    vcl::TRichEdit& sheet = *Info.DataSheet;
    sheet.Font().SetColor(TextColor);
    sheet.Clear();
    const auto section = [&](const char* key) {
        sheet.Lines().Add("");
        sheet.Lines().Add("\xF0\x9F\xA2\x82 " + Tarn::LangStr(key, "pack")); // U+1F882
        // Has to run before a value is added, while the title is still the last line.
        BoldLastLine(sheet, TextColor);
    };
    const auto value = [&](const char* key, const std::string& text) {
        sheet.Lines().Add(Tarn::LangStr(key, "pack") + ": " + text);
    };

    section("t_programinfo");
    value("program_name", AppInfo.AppName);
    value("complete_name", AppInfo.AppFullName);
    value("install_path", InstallOptions.InstallPath);
    value("version", AppInfo.ProgramVersion.ToString());
    section("t_pubinfo");
    value("publisher", AppInfo.Publisher);
    value("help_link", AppInfo.HelpLink);
    value("support_link", AppInfo.SupportLink);
    value("update_link", AppInfo.UpdateLink);
    section("t_appusermodelid");
    value("app_user_model_id", AppInfo.AppModelID);
    value("custom_icon", AppInfo.AppModelCustomIcon);
    value("show_settings", Bool(AppInfo.AppModelShowSettings));
    value("unregister_on_uninstall", Bool(AppInfo.AppModelUninstallUnregister));
    section("t_execinfo");
    value("appdata_dir", AppInfo.AppDataPath);
    value("exe_name", AppInfo.ExeOfPath);
    // Before a scope is chosen there is no install folder, and so no path of the program yet.
    value("exe_path", InstallOptions.InstallPath.empty() ? "" : AppInfo.ExeLocation());
    section("t_instoption");
    value("add_uninstaller", Bool(InstallOptions.EnableUninstaller));
    value("add_reg_record", Bool(InstallOptions.AddRecordToRegistry));
    // Without an earlier installation the whole section is left out, title included.
    if (PreviousInstall.Exists) {
        section("t_prevupdate");
        value("prev_location", PreviousInstall.InstallPath);
        value("prev_version", PreviousInstall.Version.ToString());
        // Shown as the enumerator's number, like install_support below, so a reordered enum
        // changes what is displayed.
        value("prev_kind", std::to_string(int(PreviousInstall.Kind)));
    }
    section("t_inssettings");
    value("allow_shortcut", Bool(InstallOptions.AllowCreateShortcut));
    value("allow_custompath", Bool(InstallOptions.AllowCustomPath));
    value("install_support", std::to_string(int(InstallOptions.InstallSupport)));
    section("t_installerinfo");
    value("installer_name", "VarnelSetup");
    // The same labels as in the package's sections, but these values are the installer's own and
    // do not come from AppInfo.
    value("version", InstallerVersion);
    value("publisher", "Varnel Software");
    value("installer_support", InstallerSupportLink);

    // BoldLastLine left the caret behind the last title; the sheet goes back to its start with
    // nothing selected.
    sheet.SetSelStart(0);
    sheet.SetSelLength(0);
}

} // namespace VarnelSetup
