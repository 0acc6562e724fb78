/*
 * Works out whether the desktop is dark and which accent it uses by asking a fixed order of
 * sources in ResolveDesktopAppearance. A monitor gathers the sources once, then its signal
 * handlers update the cached portal answers and call Refresh, which resolves again and reports
 * only a real difference. Each result is also copied to Followed under FollowedLock, so that other
 * threads can read it without touching the monitor's main-thread state. When a desktop setting
 * reader is installed, the monitor makes no connections and the interface settings come through
 * that reader.
 */
#include "platform/win/DesktopAppearance.h"

#include "platform/win/DesktopSettings.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace winapi {

namespace {

const char* const InterfaceSchema = "org.gnome.desktop.interface";
const char* const PortalName = "org.freedesktop.portal.Desktop";
const char* const PortalPath = "/org/freedesktop/portal/desktop";
const char* const PortalSettings = "org.freedesktop.portal.Settings";
const char* const AppearanceNamespace = "org.freedesktop.appearance";
// A portal that is being started answers well within this; one that hangs does not delay start-up.
constexpr int PortalTimeout = 1000;

// The appearance that the running monitor follows, for readers on any thread.
std::mutex FollowedLock;
// Has a value only while a monitor lives; when empty, ReadDesktopAppearance resolves the sources
// itself.
std::optional<TDesktopAppearance> Followed;
TDesktopAppearanceMonitor* RunningMonitor = nullptr;              // main thread only
std::function<std::optional<std::string>()> PublishedThemeSource; // main thread only

std::optional<std::string> PublishedTheme() {
    return PublishedThemeSource ? PublishedThemeSource() : std::nullopt;
}

// The desktop's named accent colours.
std::optional<uint32_t> NamedAccent(const std::string& name) {
    static const std::pair<const char*, uint32_t> accents[] = {
        {"blue", 0x3584e4},   {"teal", 0x2190a4},   {"green", 0x3a944a},
        {"yellow", 0xc88800}, {"orange", 0xed5b00}, {"red", 0xe62d42},
        {"pink", 0xd56199},   {"purple", 0x9141ac}, {"slate", 0x6f8396}};
    for (const auto& [accentName, rgb] : accents)
        if (name == accentName)
            return rgb;
    return std::nullopt;
}

// Ignores ASCII case, so "Adwaita-Dark" matches, while a bare "dark" is shorter than the suffix
// and does not.
bool EndsWithDark(std::string_view name) {
    constexpr std::string_view suffix = "-dark";
    if (name.size() < suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (g_ascii_tolower(tail[i]) != suffix[i])
            return false;
    return true;
}

// $GTK_THEME names a theme and, after a colon, its variant ("Adwaita:dark").
std::optional<bool> EnvironmentThemeDark() {
    const char* theme = std::getenv("GTK_THEME");
    if (!theme || !*theme)
        return std::nullopt;
    const std::string_view text(theme);
    const size_t colon = text.find(':');
    // Once the variable is set it gives a definite answer: "Adwaita:light" yields false, not
    // nothing, so the sources after it are not asked.
    if (colon != std::string_view::npos)
        return g_ascii_strcasecmp(std::string(text.substr(colon + 1)).c_str(), "dark") == 0 ||
               EndsWithDark(text.substr(0, colon));
    return EndsWithDark(text);
}

// A session bus to talk to: its address is set, or the user's runtime folder has its socket. The
// bus is never started on demand (that would print and spawn helpers on a machine without one).
bool SessionBusAvailable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    // Any other kind of file at that path does not count as a bus.
    struct stat status {};
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// A value of the portal's appearance settings (older portals wrap it in a second variant).
GVariant* PortalRead(GDBusConnection* bus, const char* key) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, PortalName, PortalPath, PortalSettings, "Read", g_variant_new("(ss)", AppearanceNamespace, key),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, PortalTimeout, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return nullptr;
    }
    GVariant* value = nullptr;
    // Unpacking "v" hands over a new reference, so the reply can be released at once; the caller
    // of PortalRead releases the returned value.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    while (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    return value;
}

// A missing value or one of another type counts as no answer; the check must come first because
// the typed getter requires an exact type.
std::optional<uint32_t> PortalScheme(GVariant* value) {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        return std::nullopt;
    return g_variant_get_uint32(value);
}

std::optional<std::array<double, 3>> PortalAccent(GVariant* value) {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE("(ddd)")))
        return std::nullopt;
    std::array<double, 3> rgb{};
    g_variant_get(value, "(ddd)", &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
}

std::optional<std::string> OneShotInterfaceSetting(const std::string& key) {
    return ReadDesktopSetting(InterfaceSchema, key);
}

} // namespace

// Scheme and accent are settled separately, so one may come from the portal and the other from the
// interface settings. The order for dark is portal, color-scheme, $GTK_THEME, published theme,
// gtk-theme; a source further down is not read once one has decided.
TDesktopAppearance ResolveDesktopAppearance(
    std::optional<uint32_t> portalScheme, std::optional<std::array<double, 3>> portalAccent,
    const std::function<std::optional<std::string>(const std::string& key)>& readInterface,
    const std::optional<std::string>& publishedTheme) {
    TDesktopAppearance appearance;
    // The first source with a preference decides; "no preference" asks the next one.
    std::optional<bool> dark;
    // A scheme of 0, or any number other than 1 and 2, leaves the choice open just as a missing
    // answer does.
    if (portalScheme == 1u || portalScheme == 2u)
        dark = portalScheme == 1u;
    if (!dark) {
        // Values such as "default" state no preference and fall through to the theme names.
        const auto scheme = readInterface("color-scheme");
        if (scheme && (*scheme == "prefer-dark" || *scheme == "prefer-light"))
            dark = *scheme == "prefer-dark";
    }
    if (!dark)
        dark = EnvironmentThemeDark();
    // A desktop that publishes its theme (XSETTINGS) switches it there, not in GNOME's settings.
    if (!dark && publishedTheme)
        dark = EndsWithDark(*publishedTheme);
    if (!dark) {
        const auto theme = readInterface("gtk-theme");
        // This last source always decides: a missing theme name gives false, which is what makes
        // reading *dark below valid.
        dark = theme && EndsWithDark(*theme);
    }
    appearance.Dark = *dark;

    if (portalAccent) {
        bool inRange = true;
        uint32_t rgb = 0;
        for (const double channel : *portalAccent) {
            inRange = inRange && channel >= 0.0 && channel <= 1.0;
            // Channels are packed red first, eight bits each: {0.2, 0.5, 1.0} becomes 51, 128, 255
            // and so 0x3380FF. After a channel outside 0 to 1 (or NaN) zeros are shifted in,
            // because converting such a number to an unsigned integer may be undefined.
            rgb = (rgb << 8) | static_cast<uint32_t>(inRange ? std::nearbyint(channel * 255.0) : 0);
        }
        if (inRange)
            appearance.Accent = rgb;
    }
    // Also reached when the portal's accent was out of range. A name that NamedAccent does not
    // list leaves the accent empty.
    if (!appearance.Accent)
        if (const auto name = readInterface("accent-color"))
            appearance.Accent = NamedAccent(*name);
    return appearance;
}

// The monitor's connections and cached portal answers. The signal handlers receive a raw pointer
// to this object, so it must keep its address and outlive both subscriptions; Bus, Interface and
// Schema are references it owns and stay null when unavailable.
struct TDesktopAppearanceMonitor::TState {
    TDesktopAppearanceMonitor* Owner = nullptr;
    std::function<void()> OnChange;
    GDBusConnection* Bus = nullptr;
    guint Subscription = 0;
    GSettings* Interface = nullptr;
    GSettingsSchema* Schema = nullptr; // of Interface
    std::optional<uint32_t> PortalScheme;
    std::optional<std::array<double, 3>> PortalAccent;
    TDesktopAppearance Appearance;

    std::optional<std::string> ReadInterface(const std::string& key) const {
        // An installed reader replaces the settings object entirely, including for keys the reader
        // does not know.
        if (HasDesktopSettingReader())
            return OneShotInterfaceSetting(key);
        // GLib aborts the program when asked for a key the schema lacks, and older schemas may not
        // have every key, so the key is looked up first.
        if (!Interface || !g_settings_schema_has_key(Schema, key.c_str()))
            return std::nullopt;
        GVariant* value = g_settings_get_value(Interface, key.c_str());
        std::optional<std::string> text;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            text = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        return text;
    }

    // Uses the portal answers as last cached and makes no portal call; only the interface settings
    // and the published theme are read anew.
    TDesktopAppearance Resolve() const {
        return ResolveDesktopAppearance(
            PortalScheme, PortalAccent, [this](const std::string& key) { return ReadInterface(key); },
            PublishedTheme());
    }
};

namespace {

void InterfaceChanged(GSettings*, const gchar*, gpointer data) {
    static_cast<TDesktopAppearanceMonitor::TState*>(data)->Owner->Refresh();
}

// Takes the new value from the signal itself instead of asking the portal again. A value of an
// unexpected type clears the cached answer, which lets the next source decide.
void PortalSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data) {
    auto* state = static_cast<TDesktopAppearanceMonitor::TState*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
        return;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from parameters and must not be freed, whereas value is a new
    // reference that is released below.
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    while (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    if (g_strcmp0(space, AppearanceNamespace) == 0) {
        if (g_strcmp0(key, "color-scheme") == 0)
            state->PortalScheme = PortalScheme(value);
        else if (g_strcmp0(key, "accent-color") == 0)
            state->PortalAccent = PortalAccent(value);
    }
    g_variant_unref(value);
    state->Owner->Refresh();
}

} // namespace

// Order matters here: connect to the change signals, read the portal, resolve, and only then
// publish the result to other threads. OnChange is not called for this first appearance; the owner
// gets it from Current.
TDesktopAppearanceMonitor::TDesktopAppearanceMonitor(std::function<void()> OnChange)
    : F(std::make_unique<TState>()) {
    F->Owner = this;
    F->OnChange = std::move(OnChange);
    if (!HasDesktopSettingReader()) {
        if (SessionBusAvailable())
            F->Bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (F->Bus) {
            // Subscribed before the first read, so that no change between the two is lost.
            F->Subscription = g_dbus_connection_signal_subscribe(
                F->Bus, PortalName, PortalSettings, "SettingChanged", PortalPath, AppearanceNamespace,
                G_DBUS_SIGNAL_FLAGS_NONE, PortalSettingChanged, F.get(), nullptr);
            // The scheme read doubles as the test for a portal: when it fails the accent is not
            // requested, so start-up does not wait for a second timeout.
            if (GVariant* scheme = PortalRead(F->Bus, "color-scheme")) {
                F->PortalScheme = PortalScheme(scheme);
                g_variant_unref(scheme);
                if (GVariant* accent = PortalRead(F->Bus, "accent-color")) {
                    F->PortalAccent = PortalAccent(accent);
                    g_variant_unref(accent);
                }
            } else {
                // No portal runs: nothing will send its signal.
                g_dbus_connection_signal_unsubscribe(F->Bus, F->Subscription);
                F->Subscription = 0;
            }
        }
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (source)
            F->Schema = g_settings_schema_source_lookup(source, InterfaceSchema, TRUE);
        if (F->Schema) {
            F->Interface = g_settings_new_full(F->Schema, nullptr, nullptr);
            // Connected before the keys are read: the settings object reports changes of read keys.
            g_signal_connect(F->Interface, "changed", G_CALLBACK(InterfaceChanged), F.get());
        }
    }
    F->Appearance = F->Resolve();
    RunningMonitor = this;
    std::lock_guard<std::mutex> guard(FollowedLock);
    Followed = F->Appearance;
}

// Followed is emptied first, so that readers stop getting an appearance nobody updates any more.
// Both signal connections are then removed before F is freed, since their handlers hold a pointer
// to it.
TDesktopAppearanceMonitor::~TDesktopAppearanceMonitor() {
    {
        std::lock_guard<std::mutex> guard(FollowedLock);
        Followed.reset();
    }
    if (RunningMonitor == this)
        RunningMonitor = nullptr;
    if (F->Interface) {
        g_signal_handlers_disconnect_by_data(F->Interface, F.get());
        g_object_unref(F->Interface);
    }
    if (F->Schema)
        g_settings_schema_unref(F->Schema);
    if (F->Subscription)
        g_dbus_connection_signal_unsubscribe(F->Bus, F->Subscription);
    if (F->Bus)
        g_object_unref(F->Bus);
}

TDesktopAppearance TDesktopAppearanceMonitor::Current() const {
    return F->Appearance;
}

// Resolves again and stays silent when nothing differs, so several signals for one desktop change
// lead to a single OnChange. The new state is stored before the callback runs, so Current and
// ReadDesktopAppearance already return it there.
void TDesktopAppearanceMonitor::Refresh() {
    const TDesktopAppearance appearance = F->Resolve();
    if (appearance == F->Appearance)
        return;
    F->Appearance = appearance;
    {
        // The lock is released before OnChange, because a callback that calls
        // ReadDesktopAppearance would otherwise lock the same non-recursive mutex twice.
        std::lock_guard<std::mutex> guard(FollowedLock);
        Followed = appearance;
    }
    if (F->OnChange)
        F->OnChange();
}

TDesktopAppearance ReadDesktopAppearance() {
    if (!HasDesktopSettingReader()) {
        std::lock_guard<std::mutex> guard(FollowedLock);
        if (Followed)
            return *Followed;
    }
    // The portal is not asked on this path, so only the interface settings and theme names count.
    // It calls the published theme source, which belongs to the main thread.
    return ResolveDesktopAppearance(std::nullopt, std::nullopt, OneShotInterfaceSetting, PublishedTheme());
}

// Installing a source does not resolve anything by itself; a running monitor sees it at its next
// Refresh.
void SetPublishedThemeSource(std::function<std::optional<std::string>()> source) {
    PublishedThemeSource = std::move(source);
}

void NotifyDesktopAppearanceChanged() {
    if (RunningMonitor)
        RunningMonitor->Refresh();
}

} // namespace winapi
