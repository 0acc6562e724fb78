/*
 * Opts the process into dark mode through functions of uxtheme.dll and keeps the outcome in one
 * shared State record. InitializeThemeApi fills the record, the two ThemeApi queries only read it,
 * and FinalizeThemeApi clears it. Both queries answer false before initialisation and whenever it
 * stops early. The dark setting is read once, so a later theme change does not show up in
 * ThemeApiDarkModeOn.
 */
#include "utility/Tarn.Windows.ThemeApi.h"

#include "platform/rtl/Exception.h"
#include "platform/win/Registry.h"
#include "platform/win/Version.h"

namespace Tarn {

namespace {

// Process-wide state, set once at start-up.
struct TThemeApiState {
    winapi::HMODULE Library = 0;
    winapi::FARPROC AllowDarkModeForWindow = nullptr;            // 133
    winapi::FARPROC IsImmersiveColorUsingHighContrast = nullptr; // 106
    winapi::FARPROC IsDarkModeAllowedForWindow = nullptr;        // 137
    winapi::FARPROC RefreshImmersiveColorPolicyState = nullptr;  // 104
    winapi::FARPROC ShouldAppsUseDarkMode = nullptr;             // 132
    winapi::FARPROC ShouldSystemUseDarkMode = nullptr;           // 138
    winapi::FARPROC PreferredAppMode = nullptr;                  // 135
    winapi::FARPROC SetWindowCompositionAttribute = nullptr;
    bool Supported = false;
    bool DarkModeOn = false;
};

TThemeApiState State;

} // namespace

int GetAppsUseLightTheme() {
    winapi::TRegistry registry(winapi::KEY_READ);
    if (!registry.OpenKeyReadOnly("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\"))
        return -1;
    try {
        return registry.ValueExists("AppsUseLightTheme") && registry.ReadInteger("AppsUseLightTheme") == 1
                   ? 0
                   : -1;
    } catch (const rtl::Exception&) {
        return -1;
    }
}

bool IsHighContrast() {
    winapi::HIGHCONTRAST info;
    // A failed query counts as no high contrast.
    if (!winapi::SystemParametersInfo(winapi::SPI_GETHIGHCONTRAST, sizeof info, &info, 0))
        return false;
    return (info.dwFlags & winapi::HCF_HIGHCONTRASTON) != 0;
}

bool CheckWindowsBuild(uint32_t build) {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    return version.Major > 10 || (version.Major == 10 && version.Minor == 0 && version.Build >= build);
}

bool DarkModeSupported() {
    // Each check means "at least this build", so the lowest entry decides: build 18000 fails the
    // first eight and passes on 17763.
    for (uint32_t build : {20348u, 19045u, 19044u, 19043u, 19042u, 19041u, 18363u, 18362u, 17763u})
        if (CheckWindowsBuild(build))
            return true;
    return false;
}

void InitializeThemeApi() {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    // DarkModeSupported also accepts major versions above 10, so exactly 10.0 is tested
    // separately.
    if (version.Major != 10 || version.Minor != 0 || !DarkModeSupported())
        return;
    State.Library = winapi::LoadLibrary("uxtheme.dll");
    if (!State.Library)
        return;
    // These are looked up by ordinal, not by name, so each number must stay paired with its field.
    State.AllowDarkModeForWindow = winapi::GetProcAddress(State.Library, 133);
    State.IsImmersiveColorUsingHighContrast = winapi::GetProcAddress(State.Library, 106);
    State.IsDarkModeAllowedForWindow = winapi::GetProcAddress(State.Library, 137);
    State.RefreshImmersiveColorPolicyState = winapi::GetProcAddress(State.Library, 104);
    State.ShouldAppsUseDarkMode = winapi::GetProcAddress(State.Library, 132);
    State.ShouldSystemUseDarkMode = winapi::GetProcAddress(State.Library, 138);
    State.PreferredAppMode = winapi::GetProcAddress(State.Library, 135);
    State.SetWindowCompositionAttribute =
        winapi::GetProcAddress(winapi::LoadLibrary("user32.dll"), "SetWindowCompositionAttribute");
    // Only the functions tested here are required. The other pointers can be null even when
    // Supported is true, so check them before a call. After this return the library stays loaded
    // until FinalizeThemeApi.
    if (!State.RefreshImmersiveColorPolicyState || !State.ShouldAppsUseDarkMode ||
        !State.AllowDarkModeForWindow || !State.IsDarkModeAllowedForWindow || !State.PreferredAppMode)
        return;
    State.Supported = true;
    // Ordinal 135 takes a mode number from build 18362 on and a bool before that, so the build
    // picks the signature for the cast.
    if (version.Build >= 18362)
        reinterpret_cast<winapi::TSetPreferredAppMode>(State.PreferredAppMode)(1); // allow dark
    else
        reinterpret_cast<winapi::TAllowDarkModeForApp>(State.PreferredAppMode)(true);
    reinterpret_cast<winapi::TRefreshImmersiveColorPolicyState>(State.RefreshImmersiveColorPolicyState)();
    // GetAppsUseLightTheme returns 0 for the light setting, so a missing or unreadable value
    // counts as dark here; high contrast overrides it.
    State.DarkModeOn = GetAppsUseLightTheme() != 0 && !IsHighContrast();
}

void FinalizeThemeApi() {
    if (State.Library)
        winapi::FreeLibrary(State.Library);
    // Drops the function pointers, which must not be called once the library is freed, and makes
    // both queries false again.
    State = TThemeApiState{};
}

bool ThemeApiDarkModeSupported() {
    return State.Supported;
}

bool ThemeApiDarkModeOn() {
    return State.DarkModeOn;
}

} // namespace Tarn
