#pragma once
// The program's theme: dark or light (following the desktop's colour scheme through its change
// notifications, or forced), the accent colour (the desktop's, followed the same way, or chosen),
// the form and icon fonts and the system palettes that controls start from. Every change re-themes
// all open themed forms at once. It is also the application's handler of exceptions that escape an
// event handler.
//
// One instance per program, GlobalThemeManager, made by InitializeThemeManager and freed by
// FinalizeThemeManager in the program's start-up and shutdown.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Types.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winapi {
class TDesktopAppearanceMonitor;
}

namespace Lumo {

enum class FXColorKind { Accent, ForeGround, BackGround, BackGroundInterior };

// One button of the "Application error" dialog: caption, icon-font glyph (0: none), highlighted.
struct FXErrorDialogButton {
    std::string Caption;
    char32_t Glyph = 0;
    bool Highlighted = false;
};

// The modal dialogs the exception handler shows, installed by the dialogs module. Error runs an
// icon dialog of the error kind and returns the index of the pressed button (-1 for none);
// Question asks with Yes and No buttons and returns true for Yes. Without Error the platform's
// standard display shows the exception.
struct FXErrorDialogs {
    std::function<int(const std::string& Title, const std::string& Text,
                      const std::vector<FXErrorDialogButton>& Buttons)>
        Error;
    std::function<bool(const std::string& Title, const std::string& Text)> Question;
};

class FXThemeManager : public vcl::TObject {
public:
    FXThemeManager();
    ~FXThemeManager() override;
    FXThemeManager(const FXThemeManager&) = delete;
    FXThemeManager& operator=(const FXThemeManager&) = delete;
    const vcl::TClassInfo& ClassInfo() const override;

    bool GetDarkTheme() const { return FDarkTheme; }
    // A change re-themes the program.
    void SetDarkTheme(bool Value);
    FXDarkSetting GetDarkThemeMode() const { return FDarkThemeMode; }
    // Forcing a theme other than the current one re-themes the program; Auto follows the desktop's
    // setting 100 ms later.
    void SetDarkThemeMode(FXDarkSetting Value);
    TColor GetAccentColor() const { return FAccentColor; }
    // A chosen accent turns AutoAccentColor off.
    void SetAccentColor(TColor Value);
    bool GetAutoAccentColor() const { return FAutoAccentColor; }
    void SetAutoAccentColor(bool Value);
    // Overwritten by every UpdateSettings.
    const std::string& GetFormFont() const { return FFormFont; }
    void SetFormFont(const std::string& Value) { FFormFont = Value; }
    const std::string& GetIconFont() const { return FIconFont; }
    void SetIconFont(const std::string& Value) { FIconFont = Value; }
    int GetFormFontHeight() const { return FFormFontHeight; }
    void SetFormFontHeight(int Value) { FFormFontHeight = Value; }
    int GetLargeFontHeight() const { return FLargeFontHeight; }
    void SetLargeFontHeight(int Value) { FLargeFontHeight = Value; }
    bool GetHandleApplicationExceptions() const { return FHandleApplicationExceptions; }
    void SetHandleApplicationExceptions(bool Value) { FHandleApplicationExceptions = Value; }
    bool GetExceptionDisplayHalt() const { return FExceptionDisplayHalt; }
    void SetExceptionDisplayHalt(bool Value) { FExceptionDisplayHalt = Value; }
    // The library never runs inside a form designer here.
    bool GetDesigning() const { return FDesigning; }
    rtl::TDateTime GetLastUpdate() const { return LastUpdate; }

    // The system palette into a control's palette (copied by property name).
    void LoadColorSet(FXColorSet& ColorSet) const { ColorSet.Assign(&SystemColor); }
    void LoadColorSet(FXColorSets& ColorSet) const { ColorSet.Assign(&SystemColorSet); }
    // White in the light theme, black in the dark one.
    TColor GetThemePrimaryColor() const;

    void LoadFontSettings();
    // Follows the desktop's setting (through the registry's Personalize key) when it differs from
    // the theme in force.
    void UpdateThemeInformation();
    void UpdateColors();
    // Fonts, colours, then every open themed form re-themes.
    void UpdateSettings();
    void NotifyUpdate();
    // UpdateSettings at most once a second.
    void MeasuredUpdateSettings();
    // The "Application error" dialog with Close, Copy (the text to the clipboard) and, with
    // ExceptionDisplayHalt, Halt (ends the program once confirmed). When the dialog fails, the
    // platform shows "Could not display error." with the dialog's own error.
    void ShowException(std::exception_ptr E);
    void SetErrorDialogs(FXErrorDialogs Dialogs) { FErrorDialogs = std::move(Dialogs); }

    FXCompleteColorSets SystemColorSet;
    FXCompleteColorSet SystemColor;
    FXSingleColorStateSets SystemGrayControl;
    FXSingleColorStateSet SystemAccentInteractStates;

private:
    // The desktop's appearance changed: follow its theme in Auto mode and its accent when automatic.
    void DesktopChanged();
    void AutoModeTick();

    std::unique_ptr<winapi::TDesktopAppearanceMonitor> FDesktopMonitor;
    // One read of the desktop's setting after Auto was chosen.
    vcl::TOwned<vcl::TTimer> FAutoModeRead;
    bool FDarkTheme = false;
    FXDarkSetting FDarkThemeMode = FXDarkSetting::Auto;
    std::string FFormFont;
    std::string FIconFont;
    int FFormFontHeight = 0;
    int FLargeFontHeight = 0;
    TColor FAccentColor = 0;
    bool FAutoAccentColor = true;
    bool FLegacyFontColor = false;
    bool FHandleApplicationExceptions = true;
    bool FExceptionDisplayHalt = true;
    rtl::TDateTime LastUpdate = 0;
    bool FDesigning = false;
    FXCompleteColorSets FSystemToolTip;
    FXErrorDialogs FErrorDialogs;
};

// The program's theme manager between InitializeThemeManager and FinalizeThemeManager, else nullptr.
extern FXThemeManager* GlobalThemeManager;
// Start-up: makes GlobalThemeManager (after the application object, so that it takes the
// application's exception event). Shutdown frees it again.
void InitializeThemeManager();
void FinalizeThemeManager();

// A colour of a set by kind, for the theme of GlobalThemeManager (light without one).
// BackGroundInterior is 0 unless the set has interior colours.
TColor GetThemeColor(const FXColorSets& Colors, FXColorKind Kind);
TColor GetThemeColor(const FXColorSet& Colors, FXColorKind Kind);

// The exception's message followed by the messages of the exceptions nested in it, one per line.
std::string ExceptionText(std::exception_ptr E);

} // namespace Lumo
