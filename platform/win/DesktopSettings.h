#pragma once
// The desktop's own settings that stand in for Windows settings the registry would hold: colour
// scheme and accent colour from the desktop's appearance (DesktopAppearance.h), wallpaper from
// GSettings, folders from the XDG user folders. The registry store answers them for these keys when
// the hive has no value of its own:
// - HKCU Software\Microsoft\Windows\CurrentVersion\Themes\Personalize: AppsUseLightTheme,
//   SystemUsesLightTheme;
// - HKCU Software\Microsoft\Windows\DWM: AccentColor (only when the desktop has one);
// - HKCU Control Panel\Desktop: WheelScrollLines, Wallpaper, WallpaperStyle, TileWallpaper,
//   TranscodedImageCache;
// - HKCU/HKLM ...\Explorer\Shell Folders and ...\Explorer\User Shell Folders.

#include "platform/win/RegistryStore.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winapi {

// Reads one GSettings key as text (strings without quotes, other values in GVariant text form);
// nothing when the schema or key is not installed.
using TDesktopSettingReader =
    std::function<std::optional<std::string>(const std::string& schema, const std::string& key)>;
// Tests install their own reader; an empty function restores GSettings.
void SetDesktopSettingReader(TDesktopSettingReader reader);
bool HasDesktopSettingReader();
std::optional<std::string> ReadDesktopSetting(const std::string& schema, const std::string& key);

// An XDG user folder ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS",
// "TEMPLATES", "PUBLICSHARE") from $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/<usual name>.
std::string GetXdgUserDir(const std::string& name);

// The folders of the Windows names (docs/ARCHITECTURE.md, "The desktop platform on Linux"), from
// the environment with XDG defaults.
std::string GetHomeFolder(); // $HOME
std::string GetConfigHome(); // $XDG_CONFIG_HOME or ~/.config
std::string GetDataHome();   // $XDG_DATA_HOME or ~/.local/share
std::string GetCacheHome();  // $XDG_CACHE_HOME or ~/.cache
std::string GetTempFolder(); // $TMPDIR or /tmp
std::string GetSystemRoot(); // $PLATFORM_SYSTEM_ROOT (empty: the real root)

// The desktop-answered keys: true when path (components from the hive's root) is such a key or one
// of its parents. values receives the key's answered values, subKeys the answered child names.
bool GetDesktopRegistryKey(HKEY hive, const std::vector<std::string>& path, std::vector<TRegValue>* values,
                           std::vector<std::string>* subKeys);

} // namespace winapi
