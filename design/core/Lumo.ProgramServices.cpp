#include "design/core/Lumo.ProgramServices.h"

#include "design/core/Lumo.AppIntegration.h"
#include "design/core/Lumo.Dialogs.h"
#include "design/core/Lumo.QuickDialogs.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.UXTheme.h"
#include "design/core/Lumo.Windows.DarkmodeApi.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"
#include "utility/Tarn.Windows.ThemeApi.h"

namespace Lumo {

namespace {

// The "Application error" dialog: an error icon beside the text, answering the pressed button.
int RunErrorDialog(const std::string& Title, const std::string& Text,
                   const std::vector<FXErrorDialogButton>& Buttons) {
    FXIconDialog dialog;
    dialog.Title = Title;
    dialog.Text = Text;
    dialog.Kind = FXDialogKind::Error;
    for (const FXErrorDialogButton& button : Buttons) {
        std::string glyph;
        if (button.Glyph)
            rtl::AppendCodePoint(glyph, button.Glyph);
        dialog.AddButton(button.Caption, glyph, button.Highlighted);
    }
    return dialog.Execute();
}

bool AskQuestion(const std::string& Title, const std::string& Text) {
    return ShowModalDialog(Title, Text, {mbYes, mbNo}) == vcl::mrYes;
}

} // namespace

void StartProgramServices(bool Windowed) {
    // The window system first: its start sets the font configuration loading on a thread of its
    // own (unless the fonts of the last run are remembered), which then runs alongside the
    // services' start instead of holding up the first text.
    if (Windowed)
        vcl::backend::CurrentBackend();
    Tarn::InitializeThemeApi();
    InitializeDarkmodeApi();
    InitializeUXTheme();
    InitializeThemeManager();
    if (Windowed) {
        GlobalThemeManager->SetErrorDialogs({RunErrorDialog, AskQuestion});
        InstallUpdatePages();
    } else
        GlobalThemeManager->SetHandleApplicationExceptions(false);
}

void StopProgramServices() {
    FinalizeThemeManager();
    FinalizeUXTheme();
    FinalizeDarkmodeApi();
    Tarn::FinalizeThemeApi();
    Tarn::FreeLanguageManager();
}

} // namespace Lumo
