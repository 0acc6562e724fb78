/*
 * Emulates the version query and the dark-mode lookups a Windows program makes. A caller loads a
 * library by name, gets one of two fixed handles, and exchanges it for a function pointer by
 * ordinal or name. The functions behind those pointers read the registry store or the desktop
 * settings, or share one process-wide mode that AppDarkModeAllowed reports. The version is kept
 * under a lock and influences which function ordinal 135 yields.
 */
#include "platform/win/Version.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/Registry.h"

#include <atomic>
#include <mutex>

namespace winapi {

namespace {

std::mutex VersionLock;
TOSVersionInfo CurrentVersion;
std::atomic<int> PreferredAppMode{0};

// Handles are plain tags compared for equality in this file; they are not addresses and nothing is
// loaded behind them.
constexpr HMODULE UxTheme = 0x7A000001;
constexpr HMODULE User32 = 0x7A000002;

bool AppsUseDarkMode() {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"))
        return false;
    try {
        // Dark needs the value to be present and 0. A missing key or value, or one that raises
        // when read as an integer, counts as light.
        return reg.ValueExists("AppsUseLightTheme") && reg.ReadInteger("AppsUseLightTheme") == 0;
    } catch (const rtl::Exception&) {
        return false;
    }
}

bool HighContrastOn() {
    const auto value = ReadDesktopSetting("org.gnome.desktop.a11y.interface", "high-contrast");
    // A setting that cannot be read counts as off.
    return value && *value == "true";
}

void RefreshImmersiveColorPolicyState() {}
bool GetIsImmersiveColorUsingHighContrast(int) {
    return HighContrastOn();
}
bool ShouldAppsUseDarkMode() {
    return AppsUseDarkMode();
}
bool AllowDarkModeForWindow(HWND, bool allow) {
    return allow;
}
int SetPreferredAppMode(int mode) {
    // Stores the new mode and returns the previous one in a single atomic step.
    return PreferredAppMode.exchange(mode);
}
// The older form writes the same variable, true as 1 and false as 0, so readers need not know
// which of the two was called.
bool AllowDarkModeForApp(bool allow) {
    return PreferredAppMode.exchange(allow ? 1 : 0) != 0;
}
bool IsDarkModeAllowedForWindow(HWND) {
    // The window is ignored: the answer is the process-wide mode, whatever AllowDarkModeForWindow
    // was told.
    return PreferredAppMode.load() != 0;
}
bool SetWindowCompositionAttribute(HWND, void*) {
    return true;
}

} // namespace

TOSVersionInfo GetOSVersion() {
    std::lock_guard<std::mutex> guard(VersionLock);
    return CurrentVersion;
}

void SetOSVersion(const TOSVersionInfo& version) {
    std::lock_guard<std::mutex> guard(VersionLock);
    CurrentVersion = version;
}

void ResetOSVersion() {
    SetOSVersion(TOSVersionInfo{});
}

HMODULE LoadLibrary(const std::string& name) {
    if (rtl::SameText(name, "uxtheme.dll") || rtl::SameText(name, "uxtheme"))
        return UxTheme;
    if (rtl::SameText(name, "user32.dll") || rtl::SameText(name, "user32"))
        return User32;
    return 0;
}

HMODULE LoadLibraryEx(const std::string& name, uint32_t) {
    return LoadLibrary(name);
}

FARPROC GetProcAddress(HMODULE module, uint32_t ordinal) {
    if (module != UxTheme)
        return nullptr;
    // The build is read at each lookup, so SetOSVersion affects later lookups but not pointers
    // already handed out. Build 22631 gives the setter taking an int, build 17763 the one taking a
    // bool; calling through the wrong type would be undefined behaviour.
    const bool modeSetter = GetOSVersion().Build >= 18362;
    switch (ordinal) {
    case 104:
        return reinterpret_cast<FARPROC>(&RefreshImmersiveColorPolicyState);
    case 106:
        return reinterpret_cast<FARPROC>(&GetIsImmersiveColorUsingHighContrast);
    case 132:
        return reinterpret_cast<FARPROC>(&ShouldAppsUseDarkMode);
    case 133:
        return reinterpret_cast<FARPROC>(&AllowDarkModeForWindow);
    case 135:
        return modeSetter ? reinterpret_cast<FARPROC>(&SetPreferredAppMode)
                          : reinterpret_cast<FARPROC>(&AllowDarkModeForApp);
    case 137:
        return reinterpret_cast<FARPROC>(&IsDarkModeAllowedForWindow);
    case 138:
        // Ordinal 138 shares the function of 132, so apps and system follow the same setting.
        return reinterpret_cast<FARPROC>(&ShouldAppsUseDarkMode);
    default:
        return nullptr;
    }
}

FARPROC GetProcAddress(HMODULE module, const std::string& name) {
    if (module == User32 && name == "SetWindowCompositionAttribute")
        return reinterpret_cast<FARPROC>(&SetWindowCompositionAttribute);
    return nullptr;
}

bool FreeLibrary(HMODULE module) {
    return module == UxTheme || module == User32;
}

HRESULT DwmSetWindowAttribute(HWND, uint32_t attribute, const void* value, uint32_t size) {
    const bool known = attribute == 19 || attribute == 20 || attribute == 38;
    return known && value && size == 4 ? S_OK : E_INVALIDARG;
}

bool SystemParametersInfo(uint32_t action, uint32_t, void* data, uint32_t) {
    if (action != SPI_GETHIGHCONTRAST || !data)
        return false;
    auto* info = static_cast<HIGHCONTRAST*>(data);
    // Only the flags are written; the caller's cbSize and scheme pointer stay as they were.
    info->dwFlags = HighContrastOn() ? HCF_HIGHCONTRASTON : 0;
    return true;
}

bool AppDarkModeAllowed() {
    return PreferredAppMode.load() != 0;
}

} // namespace winapi
