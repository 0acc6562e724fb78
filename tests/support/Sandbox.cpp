#include "tests/support/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

std::string MakeTempDir(const char* base) {
    std::string pattern = std::string(base) + "/quellora-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder under " + std::string(base));
    return pattern;
}

std::string TheSandboxRoot;

} // namespace

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    FPath = MakeTempDir(tmp && *tmp ? tmp : "/tmp");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

void EnterSandbox() {
    const char* tmp = std::getenv("TMPDIR");
    TheSandboxRoot = MakeTempDir(tmp && *tmp ? tmp : "/tmp");
    const std::string& root = TheSandboxRoot;
    for (const char* dir : {"/home", "/home/.config", "/home/.local/share", "/home/.local/state",
                            "/home/.cache", "/home/Desktop", "/run", "/tmp", "/system"})
        std::filesystem::create_directories(root + dir);
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/home/.local/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("PLATFORM_SYSTEM_ROOT", (root + "/system").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS"); // the real session's bus; tests start their own
    unsetenv("GTK_THEME");
    // Settings in memory: no dconf (the user's settings, and a writer thread of its own).
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#if defined(__SANITIZE_THREAD__)
    // No input method under ThreadSanitizer (a test of the input method sets its own): GTK's
    // built-in one loads its compose table on a GLib worker thread, whose results the main loop
    // frees after GLib's futex-based locks, which ThreadSanitizer cannot see, handed them over.
    setenv("GTK_IM_MODULE", "gtk-im-context-none", 0);
#endif
}

const std::string& SandboxRoot() {
    return TheSandboxRoot;
}

} // namespace testing_support
