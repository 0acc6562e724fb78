/*
 * Runs tables of desktop settings through ResolveDesktopAppearance and compares the dark flag and
 * accent colour it returns. Each row supplies the portal's answers, a map that stands for the
 * interface settings and a value for GTK_THEME; a lambda hands the map to the resolver as its
 * lookup. The second test adds the published theme name as a fourth argument. GTK_THEME belongs to
 * the whole process, so it has to be set or cleared before the resolver runs.
 */
#include "platform/win/DesktopAppearance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

using winapi::ResolveDesktopAppearance;
using winapi::TDesktopAppearance;

namespace {

using TAccent = std::optional<std::array<double, 3>>;

struct TCase {
    const char* Name;
    // 1 means dark and 2 light, whatever the interface settings say. 0 and the unknown 7 decide
    // nothing, so the next source is asked: 0 together with prefer-dark still gives dark.
    std::optional<uint32_t> PortalScheme;
    // Red, green and blue as fractions from 0 to 1. {1.0, 0.5, 0.0} becomes 0xFF8000, since 0.5 *
    // 255 = 127.5 rounds up to 0x80. One component out of range, such as 1.5, discards the whole
    // triple and the named accent is used instead.
    TAccent PortalAccent;
    std::map<std::string, std::string> Interface; // key -> value of the desktop's interface settings
    // A variant after the colon counts as well as a name: "Adwaita:light" makes the result light
    // even though the gtk-theme setting says Arc-dark.
    const char* GtkTheme;                         // $GTK_THEME, nullptr for unset
    TDesktopAppearance Expected;
};

TEST(DesktopAppearance, ThePortalThenTheInterfaceSettingsThenTheThemeName) {
    // Several rows set a higher source against a contradicting lower one, so that a wrong order of
    // sources shows. Among the theme names "-dark" counts in either case, while "darkish" is a
    // light theme.
    const TCase cases[] = {
        {"nothing at all", std::nullopt, std::nullopt, {}, nullptr, {false, std::nullopt}},
        {"portal dark", 1u, std::nullopt, {{"color-scheme", "prefer-light"}}, nullptr, {true, std::nullopt}},
        {"portal light", 2u, std::nullopt, {{"color-scheme", "prefer-dark"}}, nullptr, {false, std::nullopt}},
        {"portal without preference",
         0u,
         std::nullopt,
         {{"color-scheme", "prefer-dark"}},
         nullptr,
         {true, {}}},
        {"portal's unknown value", 7u, std::nullopt, {}, nullptr, {false, std::nullopt}},
        {"interface dark",
         std::nullopt,
         std::nullopt,
         {{"color-scheme", "prefer-dark"}},
         nullptr,
         {true, {}}},
        {"interface light over a dark theme",
         std::nullopt,
         std::nullopt,
         {{"color-scheme", "prefer-light"}, {"gtk-theme", "Adwaita-dark"}},
         nullptr,
         {false, std::nullopt}},
        {"interface default, dark theme name",
         std::nullopt,
         std::nullopt,
         {{"color-scheme", "default"}, {"gtk-theme", "Adwaita-Dark"}},
         nullptr,
         {true, std::nullopt}},
        {"theme name only", std::nullopt, std::nullopt, {{"gtk-theme", "Arc-dark"}}, nullptr, {true, {}}},
        {"light theme name", std::nullopt, std::nullopt, {{"gtk-theme", "darkish"}}, nullptr, {false, {}}},
        {"environment variant",
         std::nullopt,
         std::nullopt,
         {{"gtk-theme", "Arc-dark"}},
         "Adwaita:light",
         {false, {}}},
        {"environment dark variant", std::nullopt, std::nullopt, {}, "Adwaita:dark", {true, std::nullopt}},
        {"environment dark name", std::nullopt, std::nullopt, {}, "Yaru-dark", {true, std::nullopt}},
        {"portal accent",
         0u,
         TAccent({1.0, 0.5, 0.0}),
         {{"accent-color", "blue"}},
         nullptr,
         {false, 0xFF8000}},
        {"portal accent out of range",
         0u,
         TAccent({1.5, 0.5, 0.0}),
         {{"accent-color", "blue"}},
         nullptr,
         {false, 0x3584e4}},
        {"named accent",
         std::nullopt,
         std::nullopt,
         {{"accent-color", "purple"}},
         nullptr,
         {false, 0x9141ac}},
        {"unknown accent name",
         std::nullopt,
         std::nullopt,
         {{"accent-color", "mauve"}},
         nullptr,
         {false, {}}},
    };
    for (const TCase& c : cases) {
        // Rows without a theme must clear the variable; otherwise the value of an earlier row, or
        // one inherited from the session, would take part in the decision.
        if (c.GtkTheme)
            setenv("GTK_THEME", c.GtkTheme, 1);
        else
            unsetenv("GTK_THEME");
        const TDesktopAppearance appearance =
            ResolveDesktopAppearance(c.PortalScheme, c.PortalAccent, [&](const std::string& key) {
                // A key the row does not list is reported as nullopt, which lets the resolver go
                // on to its next source.
                const auto it = c.Interface.find(key);
                return it == c.Interface.end() ? std::nullopt : std::optional<std::string>(it->second);
            });
        EXPECT_EQ(appearance.Dark, c.Expected.Dark) << c.Name;
        EXPECT_EQ(appearance.Accent, c.Expected.Accent) << c.Name;
    }
    unsetenv("GTK_THEME");
}

// The theme's name a window system publishes (XSETTINGS) comes after the colour schemes and before
// GNOME's theme name.
TEST(DesktopAppearance, APublishedThemeNameDecidesAfterTheColourSchemes) {
    // A theme named in the session's environment would otherwise take part and make the rows
    // depend on where the test runs.
    unsetenv("GTK_THEME");
    struct TPublished {
        const char* Name;
        std::map<std::string, std::string> Interface;
        // A published name decides even when it is a light one: "Greybird" beats the setting
        // Adwaita-dark. With nullopt the gtk-theme setting is asked.
        std::optional<std::string> Published;
        bool Dark;
    };
    const TPublished cases[] = {
        {"published dark", {{"gtk-theme", "Adwaita"}}, "Greybird-dark", true},
        {"published light over a dark GNOME theme", {{"gtk-theme", "Adwaita-dark"}}, "Greybird", false},
        {"colour scheme first", {{"color-scheme", "prefer-light"}}, "Greybird-dark", false},
        {"none published", {{"gtk-theme", "Adwaita-dark"}}, std::nullopt, true},
    };
    for (const TPublished& c : cases) {
        const auto read = [&](const std::string& key) {
            const auto it = c.Interface.find(key);
            return it == c.Interface.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(ResolveDesktopAppearance(std::nullopt, std::nullopt, read, c.Published).Dark, c.Dark)
            << c.Name;
    }
}

} // namespace
