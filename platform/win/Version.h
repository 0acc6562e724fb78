#pragma once
// What the programs ask of the operating system's version and its dark-mode entry points. The
// version reads as Windows 10.0 build 22631 unless a test sets another. The dark-mode entry points
// of "uxtheme.dll" and "user32.dll" are stubs: the desktop's theme comes from the registry store.

#include <cstdint>
#include <string>

namespace winapi {

struct TOSVersionInfo {
    uint32_t Major = 10;
    uint32_t Minor = 0;
    uint32_t Build = 22631;
};

TOSVersionInfo GetOSVersion();
void SetOSVersion(const TOSVersionInfo& version); // tests
void ResetOSVersion();

using HWND = void*;
using HMODULE = uintptr_t;
using FARPROC = void (*)();

// Only "uxtheme.dll" and "user32.dll" (any case) load; other names give 0.
HMODULE LoadLibrary(const std::string& name);
HMODULE LoadLibraryEx(const std::string& name, uint32_t flags);
// By ordinal (104, 106, 132, 133, 135, 137, 138 of uxtheme) or by name ("SetWindowCompositionAttribute"
// of user32); nullptr otherwise. Callers cast to the signatures below.
FARPROC GetProcAddress(HMODULE module, uint32_t ordinal);
FARPROC GetProcAddress(HMODULE module, const std::string& name);
bool FreeLibrary(HMODULE module);

using TRefreshImmersiveColorPolicyState = void (*)();              // 104
using TGetIsImmersiveColorUsingHighContrast = bool (*)(int mode);  // 106
using TShouldAppsUseDarkMode = bool (*)();                         // 132
using TAllowDarkModeForWindow = bool (*)(HWND window, bool allow); // 133
using TSetPreferredAppMode = int (*)(int mode);                    // 135 from build 18362
using TAllowDarkModeForApp = bool (*)(bool allow);                 // 135 before build 18362
using TIsDarkModeAllowedForWindow = bool (*)(HWND window);         // 137
using TShouldSystemUseDarkMode = bool (*)();                       // 138
using TSetWindowCompositionAttribute = bool (*)(HWND window, void* data);

// The desktop's high-contrast setting (org.gnome.desktop.a11y.interface high-contrast).
constexpr uint32_t SPI_GETHIGHCONTRAST = 0x0042;
constexpr uint32_t HCF_HIGHCONTRASTON = 0x00000001;
struct HIGHCONTRAST {
    uint32_t cbSize = sizeof(HIGHCONTRAST);
    uint32_t dwFlags = 0;
    const char* lpszDefaultScheme = nullptr;
};
// Fills HIGHCONTRAST for SPI_GETHIGHCONTRAST; false for any other action.
bool SystemParametersInfo(uint32_t action, uint32_t param, void* data, uint32_t winIni);

// Window frame attributes of the desktop window manager: the immersive dark mode (19 before build
// 18985, 20 from then) and the system backdrop (38), each a 4-byte value. The window manager here
// draws no such frame, so they are accepted and change nothing; other attributes or sizes give
// E_INVALIDARG.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
HRESULT DwmSetWindowAttribute(HWND window, uint32_t attribute, const void* value, uint32_t size);

// The process opted into dark mode through ordinal 135 (mode 1 or true); the window style helpers read it.
bool AppDarkModeAllowed();

} // namespace winapi
