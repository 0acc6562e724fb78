#pragma once
// The process-wide services every program starts once, right after its application object exists,
// and stops once before the application object goes: the dark-mode opt-in of the process, the
// dark-mode bindings, the theme manager (which follows the desktop's appearance) with the
// application's error presenter, and at shutdown the language manager that the program made.

namespace Lumo {

// Start-up, in the order the units depend on each other: for windowed programs the window system,
// then the process's dark-mode opt-in, the dark-mode bindings and the design system's opt-in, then
// GlobalThemeManager. Windowed programs show an exception that escapes an event handler in the
// "Application error" dialog; a program without windows (a silent installation) writes it to
// standard error instead. Windowed programs also get the update pages as the application manager's.
void StartProgramServices(bool Windowed = true);
// Shutdown in reverse order; the language manager, made by the program on demand, goes last.
void StopProgramServices();

} // namespace Lumo
