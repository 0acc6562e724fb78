/*
 * Keeps the program's one window backend and passes on news of monitor and theme changes.
 * CurrentBackend creates the backend on first use, while the other queries look at what is
 * installed and never start one. Installing a backend counts as both kinds of change, since its
 * answers may differ.
 */
#include "platform/vcl/backend/WindowBackend.h"

#include "platform/vcl/backend/Gtk.h"
#include "platform/vcl/backend/Offscreen.h"

#include <cstdlib>

namespace vcl::backend {

namespace {
std::unique_ptr<TWindowBackend> Installed;
std::function<void()> ThemeNameChanged;
unsigned MonitorChanges = 0;
} // namespace

void MonitorsChanged() {
    ++MonitorChanges;
}

unsigned MonitorsGeneration() {
    // Callers compare this count with one they kept to learn whether monitor data is stale.
    return MonitorChanges;
}

std::optional<std::string> PublishedDesktopThemeName() {
    return Installed ? Installed->DesktopThemeName() : std::nullopt;
}

void SetDesktopThemeNameChanged(std::function<void()> changed) {
    ThemeNameChanged = std::move(changed);
}

void DesktopThemeNameChanged() {
    if (ThemeNameChanged)
        ThemeNameChanged();
}

TWindowBackend& CurrentBackend() {
    if (!Installed) {
        const char* offscreen = std::getenv("QUELLORA_OFFSCREEN");
        if (!(offscreen && *offscreen))
            Installed = CreateGtkBackend();
        // Also reached when CreateGtkBackend returns null, as it does without a display.
        if (!Installed)
            Installed = std::make_unique<TOffscreenBackend>();
        MonitorsChanged();
        DesktopThemeNameChanged();
    }
    return *Installed;
}

void SetBackend(std::unique_ptr<TWindowBackend> backend) {
    Installed = std::move(backend);
    MonitorsChanged();
    DesktopThemeNameChanged();
}

bool HasBackend() {
    return Installed != nullptr;
}

TOffscreenBackend* OffscreenBackend() {
    return dynamic_cast<TOffscreenBackend*>(Installed.get());
}

} // namespace vcl::backend
