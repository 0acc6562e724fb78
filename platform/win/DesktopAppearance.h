#pragma once
// The desktop's colour scheme and accent colour, followed through change notifications: the
// appearance portal's settings where a portal runs, else the desktop's interface settings
// (color-scheme, accent-color), else whether the GTK theme's name ends in "-dark". A monitor keeps
// one settings object and one signal subscription for its life, so an idle program makes no bus
// calls. Without a session bus or the settings schema the appearance is light, without warnings.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace winapi {

struct TDesktopAppearance {
    bool Dark = false;
    std::optional<uint32_t> Accent; // 0xRRGGBB; nothing when the desktop has none
    bool operator==(const TDesktopAppearance&) const = default;
};

// Follows the desktop from construction to destruction, on the main thread's main loop. OnChange
// runs there after the appearance changed. One monitor at a time per process.
class TDesktopAppearanceMonitor {
public:
    explicit TDesktopAppearanceMonitor(std::function<void()> OnChange);
    ~TDesktopAppearanceMonitor();
    TDesktopAppearanceMonitor(const TDesktopAppearanceMonitor&) = delete;
    TDesktopAppearanceMonitor& operator=(const TDesktopAppearanceMonitor&) = delete;

    TDesktopAppearance Current() const;
    // Reads the followed sources again and calls OnChange when the appearance differs.
    void Refresh();

    struct TState;

private:
    std::unique_ptr<TState> F;
};

// The appearance the running monitor follows (no bus call); without one, read once from the
// desktop's settings. With a test reader of desktop settings installed, always read through it.
TDesktopAppearance ReadDesktopAppearance();

// The followed sources changed (the window system's published theme name), or, with a test reader
// installed (the monitor then connects to nothing and reads through the reader), the desktop's
// change signal.
void NotifyDesktopAppearanceChanged();

// The appearance from the desktop's interface settings read through read(schema, key), the GTK
// theme's name in $GTK_THEME and the theme's name the window system publishes (publishedTheme),
// after the portal's colour scheme (0 no preference, 1 dark, 2 light) and accent (red, green, blue
// from 0 to 1; outside that range: none) when a portal answered.
TDesktopAppearance ResolveDesktopAppearance(
    std::optional<uint32_t> portalScheme, std::optional<std::array<double, 3>> portalAccent,
    const std::function<std::optional<std::string>(const std::string& key)>& readInterface,
    const std::optional<std::string>& publishedTheme = std::nullopt);

// Where the window system's published theme name comes from (nullptr: nowhere). Its changes are
// told through NotifyDesktopAppearanceChanged.
void SetPublishedThemeSource(std::function<std::optional<std::string>()> source);

} // namespace winapi
