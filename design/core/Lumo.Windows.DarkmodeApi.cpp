/*
 * Binds the theme library's dark-mode functions into one shared state and calls them through it.
 * InitializeDarkmodeApi has to run first; before it, and again after FinalizeDarkmodeApi, the
 * calls that need a binding do nothing or return false. The high-contrast query and the window
 * backdrop go straight to the system and work without the bindings.
 */
#include "design/core/Lumo.Windows.DarkmodeApi.h"

#include "design/core/Lumo.Utilities.h"

namespace Lumo {

namespace {

// Process-wide bindings, set by InitializeDarkmodeApi and cleared by FinalizeDarkmodeApi.
struct TDarkmodeState {
    winapi::HMODULE UxTheme = 0;
    // The pointers are untyped, so each call casts to the signature that belongs to its ordinal.
    winapi::FARPROC AllowDarkModeForWindow = nullptr;            // 133
    winapi::FARPROC IsImmersiveColorUsingHighContrast = nullptr; // 106
    winapi::FARPROC IsDarkModeAllowedForWindow = nullptr;        // 137
    winapi::FARPROC RefreshImmersiveColorPolicyState = nullptr;  // 104
    winapi::FARPROC ShouldAppsUseDarkMode = nullptr;             // 132
    winapi::FARPROC SetWindowCompositionAttribute = nullptr;
    winapi::FARPROC AllowDarkModeForApp = nullptr; // 135 before build 18362
    winapi::FARPROC SetPreferredAppMode = nullptr; // 135 from build 18362
    // Set only once the required pointers are bound, which lets AllowWindowDark call without a
    // null test of its own.
    bool Supported = false;
    // A snapshot from start-up: a later change of the system's theme does not alter it.
    bool Enabled = false;
};

TDarkmodeState State;

} // namespace

bool DarkModeBuildSupported() {
    // The lowest build in the list decides: 18000 fails at 18362 but passes at 17763.
    for (unsigned build : {20348u, 19045u, 19044u, 19043u, 19042u, 19041u, 18363u, 18362u, 17763u})
        if (WindowsBuildAtLeast(build))
            return true;
    return false;
}

void InitializeDarkmodeApi() {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    if (version.Major != 10 || version.Minor != 0 || !DarkModeBuildSupported())
        return;
    constexpr uint32_t LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
    // The flag limits the search to the system folder.
    State.UxTheme = winapi::LoadLibraryEx("uxtheme.dll", LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!State.UxTheme)
        return;
    State.AllowDarkModeForWindow = winapi::GetProcAddress(State.UxTheme, 133);
    State.IsImmersiveColorUsingHighContrast = winapi::GetProcAddress(State.UxTheme, 106);
    State.IsDarkModeAllowedForWindow = winapi::GetProcAddress(State.UxTheme, 137);
    State.RefreshImmersiveColorPolicyState = winapi::GetProcAddress(State.UxTheme, 104);
    State.ShouldAppsUseDarkMode = winapi::GetProcAddress(State.UxTheme, 132);
    State.SetWindowCompositionAttribute =
        winapi::GetProcAddress(winapi::LoadLibrary("user32.dll"), "SetWindowCompositionAttribute");
    (version.Build < 18362 ? State.AllowDarkModeForApp : State.SetPreferredAppMode) =
        winapi::GetProcAddress(State.UxTheme, 135);
    // Two bindings are not required: IsImmersiveColorUsingHighContrast and
    // SetWindowCompositionAttribute. After this return the pointers that were found stay set, so
    // AllowAppDark and SystemPrefersDark test their own.
    if (!State.RefreshImmersiveColorPolicyState || !State.ShouldAppsUseDarkMode ||
        !State.AllowDarkModeForWindow || !State.IsDarkModeAllowedForWindow ||
        !(State.AllowDarkModeForApp || State.SetPreferredAppMode))
        return;
    State.Supported = true;
    // The application opts in and the colour policy is refreshed before the preference is read for
    // Enabled.
    AllowAppDark(true);
    reinterpret_cast<winapi::TRefreshImmersiveColorPolicyState>(State.RefreshImmersiveColorPolicyState)();
    State.Enabled = SystemPrefersDark() && !IsHighContrast();
}

void FinalizeDarkmodeApi() {
    if (State.UxTheme)
        winapi::FreeLibrary(State.UxTheme);
    // Clears the pointers into the freed library, so that no later call goes through them.
    State = TDarkmodeState{};
}

bool DarkModeSupported() {
    return State.Supported;
}

bool DarkModeEnabled() {
    return State.Enabled;
}

bool SetSystemBackdrop(winapi::HWND Window, int Value) {
    // The call returns an HRESULT, where negative values mean failure.
    return winapi::DwmSetWindowAttribute(Window, 38, &Value, sizeof Value) >= 0;
}

bool AllowWindowDark(winapi::HWND Window, bool Allow) {
    if (!State.Supported)
        return false;
    return reinterpret_cast<winapi::TAllowDarkModeForWindow>(State.AllowDarkModeForWindow)(Window, Allow);
}

void AllowAppDark(bool Allow) {
    // At most one of the two pointers is set, by the build number, because ordinal 135 takes a
    // flag before 18362 and a mode afterwards.
    if (State.AllowDarkModeForApp)
        reinterpret_cast<winapi::TAllowDarkModeForApp>(State.AllowDarkModeForApp)(Allow);
    else if (State.SetPreferredAppMode)
        reinterpret_cast<winapi::TSetPreferredAppMode>(State.SetPreferredAppMode)(Allow ? 1 : 0);
}

bool IsHighContrast() {
    winapi::HIGHCONTRAST info;
    // A failed query counts as high contrast off.
    if (!winapi::SystemParametersInfo(winapi::SPI_GETHIGHCONTRAST, sizeof info, &info, 0))
        return false;
    return (info.dwFlags & winapi::HCF_HIGHCONTRASTON) != 0;
}

bool SystemPrefersDark() {
    return State.ShouldAppsUseDarkMode &&
           reinterpret_cast<winapi::TShouldAppsUseDarkMode>(State.ShouldAppsUseDarkMode)();
}

} // namespace Lumo
