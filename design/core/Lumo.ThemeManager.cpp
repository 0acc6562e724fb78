/*
 * Keeps the application's theme state (dark or light, accent colour, fonts) and spreads changes to
 * the open forms. Desktop notifications, a short timer and the theme and accent setters lead to
 * UpdateSettings, which reloads the fonts, recomputes the shared colour objects and then calls
 * UpdateTheme on the forms that offer IFXComponent. The same object takes over the application's
 * exception event and shows errors through dialogs supplied from outside, or the standard display
 * without them. InitializeThemeManager has to run before GlobalThemeManager is used.
 */
#include "design/core/Lumo.ThemeManager.h"

#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.Utilities.h"
#include "design/core/Lumo.Windows.DarkmodeApi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/DesktopAppearance.h"

#include <algorithm>
#include <memory>

namespace Lumo {

// Null before InitializeThemeManager and after FinalizeThemeManager; the GetThemeColor for
// FXColorSets then takes the light colours.
FXThemeManager* GlobalThemeManager = nullptr;

namespace {

// Auto follows the desktop this long after it was chosen.
constexpr uint32_t AutoModeDelay = 100;

bool HasFont(const std::string& name) {
    const auto& fonts = vcl::TScreen::Fonts();
    return std::find(fonts.begin(), fonts.end(), name) != fonts.end();
}

// Collects the messages of an exception and those nested in it, outermost first, one per line. The
// rethrow does nothing for an exception without a nested one, which ends the recursion; a nested
// object not derived from std::exception adds no text.
void AppendMessages(std::string& text, const std::exception& e) {
    if (!text.empty())
        text += '\n';
    text += e.what();
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        AppendMessages(text, inner);
    } catch (...) {
    }
}

void StandardDisplay(std::exception_ptr E) {
    if (vcl::Application)
        vcl::Application->ShowException(E);
}

} // namespace

FXThemeManager::FXThemeManager() {
    // The theme's name that the window system publishes is followed too, once a window system runs.
    winapi::SetPublishedThemeSource(vcl::backend::PublishedDesktopThemeName);
    vcl::backend::SetDesktopThemeNameChanged(winapi::NotifyDesktopAppearanceChanged);
    // Followed before the first read, so that every read answers from it without a bus call.
    FDesktopMonitor = std::make_unique<winapi::TDesktopAppearanceMonitor>([this] { DesktopChanged(); });
    // No form designer here: the theme starts from the desktop's setting.
    FDesigning = false;
    FDarkTheme = SystemUsesDarkTheme();
    FDarkThemeMode = FXDarkSetting::Auto;
    FAutoAccentColor = true;
    FLegacyFontColor = false;
    FHandleApplicationExceptions = true;
    FExceptionDisplayHalt = true;
    LastUpdate = rtl::Now();
    LoadFontSettings();
    SystemColor.LoadFrom(SystemColorSet, FDarkTheme);
    SystemAccentInteractStates.LoadColors(SystemGrayControl, FDarkTheme);
    UpdateColors();

    FAutoModeRead = vcl::Make<vcl::TTimer>();
    // Created switched off: the constructor has just read the desktop's setting, and only choosing
    // Auto in SetDarkThemeMode starts the wait.
    FAutoModeRead->SetEnabled(false);
    FAutoModeRead->SetInterval(AutoModeDelay);
    FAutoModeRead->SetOnTimer([this](vcl::TObject*) { AutoModeTick(); });
    if (vcl::Application)
        vcl::Application->OnException = [this](vcl::TObject*, std::exception_ptr E) {
            // Tested when an exception arrives, so switching the property takes effect without
            // installing the handler again.
            if (FHandleApplicationExceptions)
                ShowException(E);
            else
                StandardDisplay(E);
        };
}

FXThemeManager::~FXThemeManager() {
    // The timer, the desktop monitor and OnException hold lambdas that capture this. They are
    // released or cleared here so that none of them can call into a destroyed manager.
    FAutoModeRead.reset();
    vcl::backend::SetDesktopThemeNameChanged(nullptr);
    winapi::SetPublishedThemeSource(nullptr);
    FDesktopMonitor.reset();
    if (vcl::Application)
        vcl::Application->OnException = nullptr;
}

const vcl::TClassInfo& FXThemeManager::ClassInfo() const {
    using C = FXThemeManager;
    namespace p = vcl::props;
    // Built at the first call and shared by later ones. Designing has no setter and is therefore
    // read-only through the property list.
    static const vcl::TClassInfo info{
        "FXThemeManager",
        &vcl::TObject::ClassInfo(),
        {p::Boolean("DarkTheme", &C::GetDarkTheme, &C::SetDarkTheme, std::nullopt),
         p::Enum("DarkThemeMode", "FXDarkSetting", {"Auto", "ForceDark", "ForceLight"}, &C::GetDarkThemeMode,
                 &C::SetDarkThemeMode),
         p::String("FormFont", &C::GetFormFont, &C::SetFormFont),
         p::String("IconFont", &C::GetIconFont, &C::SetIconFont),
         p::Integer("FormFontHeight", &C::GetFormFontHeight, &C::SetFormFontHeight, std::nullopt),
         p::Integer("LargeFontHeight", &C::GetLargeFontHeight, &C::SetLargeFontHeight, std::nullopt),
         p::Color("AccentColor", &C::GetAccentColor, &C::SetAccentColor),
         p::Boolean("AutoAccentColor", &C::GetAutoAccentColor, &C::SetAutoAccentColor, std::nullopt),
         p::Boolean("HandleApplicationExceptions", &C::GetHandleApplicationExceptions,
                    &C::SetHandleApplicationExceptions, std::nullopt),
         p::Boolean("ExceptionDisplayHalt", &C::GetExceptionDisplayHalt, &C::SetExceptionDisplayHalt,
                    std::nullopt),
         p::Boolean<C>("Designing", &C::GetDesigning, nullptr, std::nullopt)}};
    return info;
}

void FXThemeManager::SetDarkTheme(bool Value) {
    if (Value == FDarkTheme)
        return;
    FDarkTheme = Value;
    UpdateSettings();
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting Value) {
    FDarkThemeMode = Value;
    // Auto does not read the desktop at once: the read follows shortly.
    FAutoModeRead->SetEnabled(false);
    // Switching off first starts the full delay anew when Auto is chosen again during the wait.
    FAutoModeRead->SetEnabled(Value == FXDarkSetting::Auto);
    // Auto keeps the present theme until AutoModeTick reads the desktop; ForceDark wants true and
    // ForceLight false. Forms are re-themed only when that differs from the theme in use.
    const bool wanted = Value == FXDarkSetting::Auto ? FDarkTheme : Value == FXDarkSetting::ForceDark;
    if (wanted != FDarkTheme) {
        FDarkTheme = wanted;
        UpdateSettings();
    }
}

void FXThemeManager::SetAccentColor(TColor Value) {
    // Without this, UpdateColors would replace the chosen colour with the system's at once.
    FAutoAccentColor = false;
    FAccentColor = Value;
    UpdateSettings();
}

void FXThemeManager::SetAutoAccentColor(bool Value) {
    FAutoAccentColor = Value;
    // Switching off keeps the accent in use, so there is nothing to refresh.
    if (Value)
        UpdateSettings();
}

TColor FXThemeManager::GetThemePrimaryColor() const {
    return FDarkTheme ? 0 : 0xFFFFFF;
}

void FXThemeManager::LoadFontSettings() {
    FIconFont = HasFont("Segoe Fluent Icons") ? "Segoe Fluent Icons" : "Segoe MDL2 Assets";
    FFormFont = "Segoe UI";
    FFormFontHeight = 22;
    FLargeFontHeight = -20;
}

void FXThemeManager::UpdateThemeInformation() {
    const bool dark = SystemUsesDarkTheme();
    if (dark != FDarkTheme)
        SetDarkTheme(dark);
}

void FXThemeManager::UpdateColors() {
    SystemColor.LoadFrom(SystemColorSet, FDarkTheme);
    // The accent must be settled before the lines below pass it to the shared colour objects. The
    // interaction states also get two variants, its channels shifted by 25 up and down.
    if (FAutoAccentColor)
        FAccentColor = SystemAccentColor(true);
    SystemColor.SetAccent(FAccentColor);
    AllowAppDark(FDarkTheme);
    SystemColorSet.SetAccent(FAccentColor);
    SystemGrayControl.SetAccent(FAccentColor);
    SystemAccentInteractStates.LoadColors(FAccentColor, ShiftColorChannels(FAccentColor, 25),
                                          ShiftColorChannels(FAccentColor, -25));
}

// The forms are told last, because they read the fonts and colours prepared here. The time stamp
// is what MeasuredUpdateSettings measures from.
void FXThemeManager::UpdateSettings() {
    LastUpdate = rtl::Now();
    LoadFontSettings();
    UpdateColors();
    NotifyUpdate();
}

void FXThemeManager::NotifyUpdate() {
    if (!vcl::Screen)
        return;
    // By index: a form may close or open others while it re-themes.
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (auto* themed = dynamic_cast<IFXComponent*>(vcl::Screen->Forms(i)))
            themed->UpdateTheme(true);
}

void FXThemeManager::MeasuredUpdateSettings() {
    // Whole seconds are counted, so a call 0.9 seconds after the last update gives 0 and is
    // dropped, not postponed.
    if (rtl::SecondsBetween(rtl::Now(), LastUpdate) >= 1)
        UpdateSettings();
}

void FXThemeManager::ShowException(std::exception_ptr E) {
    if (!FErrorDialogs.Error) {
        StandardDisplay(E);
        return;
    }
    const std::string text = ExceptionText(E);
    // The dialog answers the position of the button: 0 for Close, 1 for Copy and 2 for Halt, which
    // is offered only while FExceptionDisplayHalt is set. The order here must match the tests of
    // choice below.
    std::vector<FXErrorDialogButton> buttons{{"Close", 0, true}, {"Copy", 0xE8C8, false}};
    if (FExceptionDisplayHalt)
        buttons.push_back({"Halt", 0xECE4, false});
    vcl::MessageBeep(vcl::MB_ICONHAND);
    int choice = -1;
    bool halt = false;
    try {
        choice = FErrorDialogs.Error("Application error", text, buttons);
        // Halting needs a second confirmation; without a Question callback halt stays false and
        // the program goes on.
        if (choice == 2 && FExceptionDisplayHalt && FErrorDialogs.Question)
            halt = FErrorDialogs.Question(
                "Are you sure?",
                "Are you sure you want to halt the application? Data may be lost or corrupted.");
    } catch (const rtl::Exception& failure) {
        // A failure of the dialog itself goes to the standard display, not back into
        // ShowException, which would try the same dialog again.
        StandardDisplay(
            std::make_exception_ptr(rtl::Exception("Could not display error.\r" + failure.Message())));
        return;
    }
    if (choice == 1)
        vcl::Clipboard().SetAsText(text);
    if (halt)
        rtl::Halt(0);
}

void FXThemeManager::DesktopChanged() {
    // The theme goes first: if it changes, UpdateSettings also fetches the new accent, so the test
    // below normally finds no difference and the forms are not re-themed twice.
    if (FDarkThemeMode == FXDarkSetting::Auto)
        UpdateThemeInformation();
    if (FAutoAccentColor && SystemAccentColor(true) != FAccentColor)
        UpdateSettings();
}

void FXThemeManager::AutoModeTick() {
    // The timer would repeat, so it is stopped at its first tick.
    FAutoModeRead->SetEnabled(false);
    if (FDarkThemeMode == FXDarkSetting::Auto)
        UpdateThemeInformation();
}

void InitializeThemeManager() {
    // A second call keeps the existing manager and its settings.
    if (!GlobalThemeManager)
        GlobalThemeManager = new FXThemeManager(); // freed by FinalizeThemeManager
}

void FinalizeThemeManager() {
    delete GlobalThemeManager;
    GlobalThemeManager = nullptr;
}

TColor GetThemeColor(const FXColorSets& Colors, FXColorKind Kind) {
    const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
    switch (Kind) {
    case FXColorKind::Accent:
        return Colors.GetAccent();
    case FXColorKind::ForeGround:
        return dark ? Colors.GetDarkForeGround() : Colors.GetLightForeGround();
    case FXColorKind::BackGround:
        return dark ? Colors.GetDarkBackGround() : Colors.GetLightBackGround();
    case FXColorKind::BackGroundInterior:
        // Only the complete sets carry an interior colour; for others the answer is 0. The
        // overload below does the same.
        if (const auto* complete = dynamic_cast<const FXCompleteColorSets*>(&Colors))
            return dark ? complete->GetDarkBackGroundInterior() : complete->GetLightBackGroundInterior();
        return 0;
    }
    return 0;
}

// An FXColorSet holds one foreground and one background, so unlike the overload above this needs
// neither the manager nor a dark test.
TColor GetThemeColor(const FXColorSet& Colors, FXColorKind Kind) {
    switch (Kind) {
    case FXColorKind::Accent:
        return Colors.GetAccent();
    case FXColorKind::ForeGround:
        return Colors.GetForeGround();
    case FXColorKind::BackGround:
        return Colors.GetBackGround();
    case FXColorKind::BackGroundInterior:
        if (const auto* complete = dynamic_cast<const FXCompleteColorSet*>(&Colors))
            return complete->GetBackGroundInterior();
        return 0;
    }
    return 0;
}

std::string ExceptionText(std::exception_ptr E) {
    std::string text;
    try {
        if (E)
            std::rethrow_exception(E);
    } catch (const std::exception& e) {
        AppendMessages(text, e);
    } catch (...) {
    }
    return text;
}

} // namespace Lumo
