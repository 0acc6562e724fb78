/*
 * Answers single desktop settings, from GSettings or an installed reader, and a small set of
 * registry keys whose values are computed from those settings, the environment and the user's
 * folders. A registry query walks the AnsweredKeys table: a full path match runs that row's fill
 * function, a shorter one lists the next path component as a subkey. Values are computed anew at
 * each query. The theme and accent values go through ReadDesktopAppearance, which can come back
 * here to read settings, so ReaderLock must not be held while a setting is read.
 */
#include "platform/win/DesktopSettings.h"

#include "platform/win/DesktopAppearance.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Utf16.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace winapi {

namespace {

std::mutex ReaderLock;
TDesktopSettingReader CustomReader;

// The settings object of a schema, made at its first read and kept: each new one subscribes to its
// changes over the session bus (dconf) and each one let go unsubscribes again, where a kept one
// answers every later read from the settings database at once. Nullptr for a schema not installed.
GSettings* SchemaSettings(const std::string& schemaId) {
    static std::mutex lock;
    static std::map<std::string, GSettings*> made;
    std::lock_guard<std::mutex> guard(lock);
    if (const auto found = made.find(schemaId); found != made.end())
        return found->second;
    GSettings* settings = nullptr;
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default())
        if (GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId.c_str(), TRUE)) {
            settings = g_settings_new_full(schema, nullptr, nullptr);
            // The settings object keeps its own reference to the schema, so the one from the
            // lookup can go.
            g_settings_schema_unref(schema);
        }
    // A schema that was not found is remembered as nullptr too, so the search is not repeated and
    // a schema installed later is not noticed by this process.
    made.emplace(schemaId, settings);
    return settings;
}

std::optional<std::string> ReadGSetting(const std::string& schemaId, const std::string& key) {
    GSettings* settings = SchemaSettings(schemaId);
    if (!settings)
        return std::nullopt;
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    // Reading a key that the schema lacks makes GLib abort the program, so an unknown key must be
    // turned into an empty result here.
    const bool known = schema && g_settings_schema_has_key(schema, key.c_str());
    if (schema)
        g_settings_schema_unref(schema);
    if (!known)
        return std::nullopt;
    std::optional<std::string> result;
    GVariant* value = g_settings_get_value(settings, key.c_str());
    // Strings are returned bare, because printing them would add quotes; other types are returned
    // in GVariant text form, such as true or 24.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        result = g_variant_get_string(value, nullptr);
    } else {
        gchar* text = g_variant_print(value, FALSE);
        result = text;
        g_free(text);
    }
    g_variant_unref(value);
    return result;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
    std::string value = Env(name);
    return value.empty() ? fallback : value;
}

TRegValue Text(const std::string& name, const std::string& text, TRegValueType type = REG_SZ) {
    return TRegValue{name, type, text};
}

// Stores the value as four bytes, lowest first, whatever the machine's byte order: 1 becomes 01 00
// 00 00.
TRegValue Dword(const std::string& name, uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return TRegValue{name, REG_DWORD, data};
}

bool PrefersDark() {
    return ReadDesktopAppearance().Dark;
}

void PersonalizeValues(std::vector<TRegValue>& values) {
    // The values ask for light, the opposite of the dark flag: a dark desktop gives 0.
    const uint32_t light = PrefersDark() ? 0 : 1;
    values.push_back(Dword("AppsUseLightTheme", light));
    values.push_back(Dword("SystemUsesLightTheme", light));
}

void DwmValues(std::vector<TRegValue>& values) {
    // The accent as $AABBGGRR with an opaque alpha byte.
    const auto accent = ReadDesktopAppearance().Accent;
    // Without an accent the key still exists but has no AccentColor value.
    if (!accent)
        return;
    // Red and blue change places: accent 0x3584e4 splits into 35, 84, e4 and is stored as
    // 0xFFE48435.
    const uint32_t r = (*accent >> 16) & 0xFF, g = (*accent >> 8) & 0xFF, b = *accent & 0xFF;
    values.push_back(Dword("AccentColor", 0xFF000000u | (b << 16) | (g << 8) | r));
}

// Describes the wallpaper in registry terms. Without a picture only WheelScrollLines is added, so
// a reader must expect the wallpaper values to be absent.
void DesktopValues(std::vector<TRegValue>& values) {
    values.push_back(Text("WheelScrollLines", "3"));
    const std::string schema = "org.gnome.desktop.background";
    std::optional<std::string> uri;
    // The dark picture is tried only on a dark desktop; when it is missing or empty the ordinary
    // picture takes its place.
    if (PrefersDark())
        uri = ReadDesktopSetting(schema, "picture-uri-dark");
    if (!uri || uri->empty())
        uri = ReadDesktopSetting(schema, "picture-uri");
    if (!uri || uri->empty())
        return;
    std::string path = *uri;
    // Decodes a file URI into a path, including its percent escapes. The conversion returns null
    // for anything else, and the setting's text is then used unchanged.
    if (gchar* file = g_filename_from_uri(uri->c_str(), nullptr, nullptr)) {
        path = file;
        g_free(file);
    }
    const std::string options = ReadDesktopSetting(schema, "picture-options").value_or("zoom");
    // These defaults cover "zoom" and any option not named below; only "wallpaper" turns tiling
    // on.
    std::string style = "10", tile = "0";
    if (options == "wallpaper")
        style = "0", tile = "1";
    else if (options == "centered" || options == "none")
        style = "0";
    else if (options == "scaled")
        style = "6";
    else if (options == "stretched")
        style = "2";
    else if (options == "spanned")
        style = "22";
    values.push_back(Text("Wallpaper", path));
    values.push_back(Text("WallpaperStyle", style));
    values.push_back(Text("TileWallpaper", tile));
    // The transcoded-wallpaper record: a 24-byte header, then the source path in UTF-16LE.
    std::string cache(24, '\0');
    // Each UTF-16 unit is written low byte first, and two zero bytes end the string: the path "/a"
    // makes a record of 24 + 4 + 2 = 30 bytes.
    for (char16_t unit : rtl::Utf8ToUtf16(path)) {
        cache.push_back(static_cast<char>(unit & 0xFF));
        cache.push_back(static_cast<char>(unit >> 8));
    }
    cache.append(2, '\0');
    values.push_back(TRegValue{"TranscodedImageCache", REG_BINARY, cache});
}

// Both value types get the same, already expanded paths; only the type tag differs between the two
// keys that use this.
void UserFolderValues(std::vector<TRegValue>& values, TRegValueType type) {
    const std::string config = GetConfigHome(), data = GetDataHome();
    values.push_back(Text("AppData", config, type));
    values.push_back(Text("Local AppData", data, type));
    values.push_back(Text("Cache", GetCacheHome(), type));
    values.push_back(Text("Desktop", GetXdgUserDir("DESKTOP"), type));
    values.push_back(Text("Personal", GetXdgUserDir("DOCUMENTS"), type));
    values.push_back(Text("My Pictures", GetXdgUserDir("PICTURES"), type));
    values.push_back(Text("My Music", GetXdgUserDir("MUSIC"), type));
    values.push_back(Text("My Video", GetXdgUserDir("VIDEOS"), type));
    values.push_back(Text("{374DE290-123F-4565-9164-39C4925E467B}", GetXdgUserDir("DOWNLOAD"), type));
    values.push_back(Text("Templates", GetXdgUserDir("TEMPLATES"), type));
    values.push_back(Text("Fonts", data + "/fonts", type));
    values.push_back(Text("Programs", data + "/applications", type));
    values.push_back(Text("Start Menu", data + "/applications", type));
    values.push_back(Text("Startup", config + "/autostart", type));
}

// The system root is put in front of each absolute path, so an empty root leaves the plain system
// folders.
void CommonFolderValues(std::vector<TRegValue>& values, TRegValueType type) {
    // There is no desktop folder shared by all users, so "Common Desktop" has no value.
    const std::string root = GetSystemRoot();
    values.push_back(Text("Common AppData", root + "/var/lib", type));
    values.push_back(Text("Common Programs", root + "/usr/local/share/applications", type));
    values.push_back(Text("Common Start Menu", root + "/usr/local/share/applications", type));
}

// One row of the table: Fill appends the key's values and runs only when a query names the full
// Path.
struct TAnsweredKey {
    HKEY Hive;
    std::vector<std::string> Path;
    void (*Fill)(std::vector<TRegValue>&);
};

// Built once, at the first query. A key added here also becomes visible in the subkey lists of its
// parents, since those are derived from the paths.
const std::vector<TAnsweredKey>& AnsweredKeys() {
    static const std::vector<std::string> explorer = {"Software", "Microsoft", "Windows", "CurrentVersion",
                                                      "Explorer"};
    auto under = [](std::vector<std::string> base, const char* last) {
        base.push_back(last);
        return base;
    };
    static const std::vector<TAnsweredKey> keys = {
        {HKEY_CURRENT_USER,
         {"Software", "Microsoft", "Windows", "CurrentVersion", "Themes", "Personalize"},
         PersonalizeValues},
        {HKEY_CURRENT_USER, {"Software", "Microsoft", "Windows", "DWM"}, DwmValues},
        {HKEY_CURRENT_USER, {"Control Panel", "Desktop"}, DesktopValues},
        {HKEY_CURRENT_USER, under(explorer, "Shell Folders"), [](auto& v) { UserFolderValues(v, REG_SZ); }},
        {HKEY_CURRENT_USER, under(explorer, "User Shell Folders"),
         [](auto& v) { UserFolderValues(v, REG_EXPAND_SZ); }},
        {HKEY_LOCAL_MACHINE, under(explorer, "Shell Folders"),
         [](auto& v) { CommonFolderValues(v, REG_SZ); }},
        {HKEY_LOCAL_MACHINE, under(explorer, "User Shell Folders"),
         [](auto& v) { CommonFolderValues(v, REG_EXPAND_SZ); }},
    };
    return keys;
}

} // namespace

// An empty reader brings back reading from GSettings.
void SetDesktopSettingReader(TDesktopSettingReader reader) {
    std::lock_guard<std::mutex> guard(ReaderLock);
    CustomReader = std::move(reader);
}

bool HasDesktopSettingReader() {
    std::lock_guard<std::mutex> guard(ReaderLock);
    return static_cast<bool>(CustomReader);
}

std::optional<std::string> ReadDesktopSetting(const std::string& schema, const std::string& key) {
    TDesktopSettingReader reader;
    {
        std::lock_guard<std::mutex> guard(ReaderLock);
        // The reader is copied under the lock and called outside it, so it may itself call
        // functions that take ReaderLock, and a replacement made meanwhile does not destroy the
        // one running.
        reader = CustomReader;
    }
    return reader ? reader(schema, key) : ReadGSetting(schema, key);
}

std::string GetHomeFolder() {
    return Env("HOME");
}

std::string GetConfigHome() {
    return EnvOr("XDG_CONFIG_HOME", GetHomeFolder() + "/.config");
}

std::string GetDataHome() {
    return EnvOr("XDG_DATA_HOME", GetHomeFolder() + "/.local/share");
}

std::string GetCacheHome() {
    return EnvOr("XDG_CACHE_HOME", GetHomeFolder() + "/.cache");
}

std::string GetTempFolder() {
    return rtl::ExcludeTrailingPathDelimiter(EnvOr("TMPDIR", "/tmp"));
}

std::string GetSystemRoot() {
    return rtl::ExcludeTrailingPathDelimiter(Env("PLATFORM_SYSTEM_ROOT"));
}

// Looks the folder up in the user's own file first, then in the default names, and returns the
// home folder for a name neither knows. The folder is not created or checked for existence.
std::string GetXdgUserDir(const std::string& name) {
    const std::string home = GetHomeFolder();
    // user-dirs.dirs holds shell assignments such as XDG_DESKTOP_DIR="$HOME/Desktop".
    std::ifstream file(GetConfigHome() + "/user-dirs.dirs");
    const std::string prefix = "XDG_" + name + "_DIR=";
    std::string line;
    while (std::getline(file, line)) {
        // The assignment must start the line, so commented-out and indented lines are skipped.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with a home of /home/user, "$HOME/Desktop" becomes
        // /home/user/Desktop. Other values must be absolute; a relative one is ignored and the
        // search goes on with the next line.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue;
        return rtl::ExcludeTrailingPathDelimiter(value);
    }
    static const std::pair<const char*, const char*> defaults[] = {
        {"DESKTOP", "Desktop"},     {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"},
        {"MUSIC", "Music"},         {"PICTURES", "Pictures"},   {"VIDEOS", "Videos"},
        {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"}};
    for (const auto& [key, folder] : defaults)
        if (name == key)
            return home + "/" + folder;
    return home;
}

// True when path is an answered key or a parent of one, even if no values were added. Either
// output may be null, and results are appended to what the vectors already hold. For the current
// user, {"Software", "Microsoft"} matches several rows but lists "Windows" once; an empty path
// lists "Software" and "Control Panel".
bool GetDesktopRegistryKey(HKEY hive, const std::vector<std::string>& path, std::vector<TRegValue>* values,
                           std::vector<std::string>* subKeys) {
    bool found = false;
    for (const TAnsweredKey& key : AnsweredKeys()) {
        // A path longer than the row cannot be that key or a parent of it, and the check also
        // keeps the comparison below within key.Path.
        if (key.Hive != hive || path.size() > key.Path.size())
            continue;
        bool prefix = true;
        for (size_t i = 0; i < path.size() && prefix; ++i)
            prefix = SameRegName(path[i], key.Path[i]);
        if (!prefix)
            continue;
        found = true;
        if (path.size() == key.Path.size()) {
            if (values)
                key.Fill(*values);
        } else if (subKeys) {
            const std::string& child = key.Path[path.size()];
            bool known = false;
            // Rows share parents, so a child is added only if no equal registry name is in the
            // list yet, including names the caller put there.
            for (const std::string& name : *subKeys)
                known = known || SameRegName(name, child);
            if (!known)
                subKeys->push_back(child);
        }
    }
    return found;
}

} // namespace winapi
