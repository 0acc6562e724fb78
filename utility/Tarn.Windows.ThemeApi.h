#pragma once
// The dark-mode opt-in of the process at start-up, and the Windows theme reads it relies on.

#include <cstdint>

namespace Tarn {

// 0 when "AppsUseLightTheme" of the user's Personalize key is 1; -1 otherwise, also when missing.
int GetAppsUseLightTheme();
bool IsHighContrast();
// True on a major version above 10, or on exactly 10.0 with at least this build.
bool CheckWindowsBuild(uint32_t build);
bool DarkModeSupported();

// Start-up and shutdown of the theme module, called once each by the program.
void InitializeThemeApi();
void FinalizeThemeApi();
bool ThemeApiDarkModeSupported();
bool ThemeApiDarkModeOn();

} // namespace Tarn
