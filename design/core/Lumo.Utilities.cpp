/*
 * Answers small questions about Windows, the user's settings, the command line and files, and
 * copies parts of the screen. Nothing is cached: each call asks the system or the registry again,
 * so a changed setting shows at the next call. Registry values that are absent or unreadable give
 * way to fixed defaults, so callers need no fallback of their own. The larger helpers build on the
 * smaller ones: the scroll distance on the line count, the switch test on the switch search, and
 * the monitor capture on the rectangle capture.
 */
#include "design/core/Lumo.Utilities.h"

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Files.h"
#include "design/core/Lumo.Registry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "platform/win/Version.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Lumo {

// Version 6.1 gives 6.1f, which a float holds only nearly, so compare the result with < or >= and
// not for equality.
float GetWindowsVersion() {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    return static_cast<float>(version.Major) + static_cast<float>(version.Minor) / 10.0f;
}

bool SystemUsesDarkTheme() {
    try {
        winapi::TRegistry registry(winapi::KEY_READ);
        registry.SetRootKey(winapi::HKEY_CURRENT_USER);
        // The order matters: the value is read only once the key is open and the value is known to
        // exist. A stored 0 gives true, a stored 1 gives false.
        return registry.OpenKeyReadOnly(
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\") &&
               registry.ValueExists("AppsUseLightTheme") && registry.ReadInteger("AppsUseLightTheme") != 1;
    } catch (const rtl::Exception&) {
        return false; // a damaged value reads as the light default
    }
}

int32_t SystemAccentColor(bool Lighter) {
    // A TColor holds blue in its high byte: D7 is blue 215, 78 is green 120 and 00 is red 0.
    vcl::TColor color = 0xD77800;
    try {
        winapi::TRegistry registry(winapi::KEY_READ);
        registry.SetRootKey(winapi::HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly("Software\\Microsoft\\Windows\\DWM\\") &&
            registry.ValueExists("AccentColor"))
            // The value is $AABBGGRR: dropping the alpha byte leaves a TColor. Only the three
            // colour bytes are kept, so that another alpha never reads as a system colour.
            color = vcl::TColor((RegistryReadCardinal(registry, "AccentColor") % 0xFF000000u) & 0xFFFFFFu);
    } catch (const rtl::Exception&) {
        // a damaged value keeps the default
    }
    // The shift also applies when the default colour was kept.
    return Lighter ? ShiftColorChannels(color, 50) : color;
}

bool WindowsBuildAtLeast(unsigned build) {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    // The build number counts only within 10.0: 6.3 fails for every build, while a major version
    // of 11 passes even with a lower build.
    return version.Major > 10 || (version.Major == 10 && version.Minor == 0 && version.Build >= build);
}

int WheelScrollLines() {
    winapi::TRegistry registry(winapi::KEY_READ);
    if (!registry.OpenKeyReadOnly("Control Panel\\Desktop"))
        return 3;
    try {
        int32_t lines = 0;
        // Text that is not an integer gives 3. A stored -1 passes through unchanged, and
        // WheelScrollAmount takes it as a whole page.
        return rtl::TryStrToInt(registry.ReadString("WheelScrollLines"), lines) ? lines : 3;
    } catch (const rtl::Exception&) {
        return 3;
    }
}

// Only the direction of delta counts, not its size. With 3 lines, a delta of 120 or 240 gives -75
// and -120 gives 75; with -1 lines and a page of 400, 120 gives -400.
int WheelScrollAmount(int delta, int pageSize) {
    // A zero delta has to leave here, because the sign below divides by its absolute value.
    if (delta == 0)
        return 0;
    const int sign = delta / std::abs(delta);
    const int lines = WheelScrollLines();
    return lines == -1 ? -sign * pageSize : -sign * lines * 25;
}

void ShellOpen(const std::string& fileName, const std::string& parameters) {
    winapi::ShellExecute(nullptr, "open", fileName, parameters, "", winapi::SW_SHOWNORMAL);
}

TFileKind DetectFileKind(const std::string& fileName) {
    const std::string bytes = rtl::ReadFileBytes(fileName);
    // The first 16 bytes decide; the design system knows no icon kind.
    const TFileKind kind = rtl::DetectFileKind(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               std::min<size_t>(bytes.size(), 16));
    return kind == TFileKind::Icon ? TFileKind::Unknown : kind;
}

std::string AppDataFolder() {
    return rtl::IncludeTrailingPathDelimiter(ExpandPath("%APPDATA%"));
}

std::string GetParameter(int index) {
    return rtl::ParamStr(index);
}

int FindParameter(const std::string& name) {
    for (int i = 1; i <= rtl::ParamCount(); ++i) {
        // A dash or a slash introduces a switch; the argument itself is never rewritten, so a
        // value such as "/tmp" stays what it is for whoever reads it.
        const std::string argument = rtl::ParamStr(i);
        // A lone dash or slash names no switch.
        if (argument.size() <= 1 || (argument[0] != '-' && argument[0] != '/'))
            continue;
        // "/tmp/x" is skipped here, but "/tmp" has no second slash and would match the name "tmp".
        if (argument[0] == '/' && argument.find('/', 1) != std::string::npos) // a path
            continue;
        // Just one leading character is cut, so "--help" is compared as "-help".
        if (rtl::LowerCase(argument.substr(1)) == name)
            return i;
    }
    return -1;
}

bool HasParameter(const std::string& name) {
    return FindParameter(name) != -1;
}

void CaptureScreenArea(vcl::TBitmap& bitmap, int monitor) {
    vcl::TScreen own;
    // Without the application's screen object, the local one serves for this call.
    vcl::TScreen& screen = vcl::Screen ? *vcl::Screen : own;
    vcl::TRect area;
    if (monitor == -2)
        area = screen.DesktopRect();
    else if (monitor == -1)
        area = screen.PrimaryMonitor()->BoundsRect();
    else
        area = screen.Monitors(monitor)->BoundsRect();
    CaptureScreenRect(bitmap, area);
}

void CaptureScreenRect(vcl::TBitmap& bitmap, const vcl::TRect& area) {
    // Sized before the capture, so that the bitmap has the area's size even when no pixels come
    // back.
    bitmap.SetSize(area.Width(), area.Height());
    cairo_surface_t* pixels = vcl::backend::CurrentBackend().CaptureScreen(area);
    if (!pixels)
        return;
    {
        // This canvas draws from the captured surface, so the block ends its life before the
        // surface is released below.
        vcl::TCanvas screenCanvas(pixels);
        vcl::TCanvas& canvas = bitmap.Canvas();
        canvas.CopyRect(canvas.ClipRect(), screenCanvas, vcl::Rect(0, 0, area.Width(), area.Height()));
    }
    cairo_surface_destroy(pixels);
}

} // namespace Lumo
