#pragma once
// The process's dark-mode bindings: the theme library's entry points by ordinal, bound once at
// start-up when the system is new enough, through which the application and its windows opt into
// dark frames and menus. Every binding is optional: without them nothing is switched on.

#include "platform/win/Version.h"

namespace Lumo {

// Build 17763 or later of Windows 10.0 (or a later major version).
bool DarkModeBuildSupported();

// Start-up and shutdown of the bindings, once each per process.
void InitializeDarkmodeApi();
void FinalizeDarkmodeApi();

// Whether every required entry point was bound, and whether the system then preferred dark mode
// (high contrast off).
bool DarkModeSupported();
bool DarkModeEnabled();

// Asks for the window's system backdrop (the value of FXFormBackdropType); true when accepted.
bool SetSystemBackdrop(winapi::HWND Window, int Value);
// Lets a window use dark mode; false when the bindings are missing.
bool AllowWindowDark(winapi::HWND Window, bool Allow);
// Lets (or stops) the application use dark mode.
void AllowAppDark(bool Allow);
bool IsHighContrast();
// Whether the system asks applications to use dark mode; false when unbound.
bool SystemPrefersDark();

} // namespace Lumo
