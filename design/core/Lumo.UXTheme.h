#pragma once
// The process's dark-mode opt-in at start-up: on Windows 10.0 from build 17763 the application
// asks the theme library for dark menus and frames. Start-up and shutdown call these once each.

namespace Lumo {

void InitializeUXTheme();
void FinalizeUXTheme();

} // namespace Lumo
