#include "design/core/Lumo.UXTheme.h"

#include "design/core/Lumo.Windows.DarkmodeApi.h"
#include "platform/win/Version.h"

namespace Lumo {

namespace {

winapi::HMODULE UxTheme = 0;

} // namespace

void InitializeUXTheme() {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    if (UxTheme || version.Major != 10 || version.Minor != 0 || !DarkModeBuildSupported())
        return;
    UxTheme = winapi::LoadLibrary("uxtheme.dll");
    if (!UxTheme)
        return;
    // Ordinal 135 allows dark mode for the application before build 18362 and sets the preferred
    // application mode from then on; both ask for dark with their "allow" value.
    winapi::FARPROC optIn = winapi::GetProcAddress(UxTheme, 135);
    if (!optIn)
        return;
    if (version.Build < 18362)
        reinterpret_cast<winapi::TAllowDarkModeForApp>(optIn)(true);
    else
        reinterpret_cast<winapi::TSetPreferredAppMode>(optIn)(1);
}

void FinalizeUXTheme() {
    if (UxTheme)
        winapi::FreeLibrary(UxTheme);
    UxTheme = 0;
}

} // namespace Lumo
