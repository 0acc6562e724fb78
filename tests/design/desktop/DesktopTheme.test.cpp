// The theme manager against a desktop of its own: a private session bus (dbus-daemon) whose dconf
// service keeps the settings in the sandboxed configuration folder, and a stand-in settings portal.
// The theme follows a change of the desktop's colour scheme made with the gsettings tool and the
// portal's scheme and accent before it, an idle program makes no bus call, and a process without
// any desktop session starts light and silent. Skipped when dbus-daemon, the
// gsettings tool or the dconf settings backend is missing. On a private X server, the theme follows
// the theme name an XSETTINGS manager (xsettingsd) publishes, as Xfce and other desktops do.

#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.ProgramServices.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>

// After the test framework: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using namespace Lumo;

namespace {

// Runs a shell command with the test's environment; its standard output without the last newline.
std::string Output(const std::string& command, int* status = nullptr) {
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out))
            text += buffer;
        const int result = pclose(out);
        if (status)
            *status = result;
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The private bus for the whole test process, started before any test touches GLib's bus or
// settings (both are set up once per process).
class PrivateDesktop : public testing::Environment {
public:
    void SetUp() override {
        if (std::getenv("QUELLORA_NO_DESKTOP"))
            return; // a child started to look at a process without a desktop
        const std::string started =
            Output("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null");
        std::istringstream lines(started);
        std::string address, pid;
        std::getline(lines, address);
        std::getline(lines, pid);
        if (address.empty() || pid.empty()) {
            Why = "dbus-daemon cannot start a session bus";
            return;
        }
        Daemon = std::stoi(pid);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        setenv("GSETTINGS_BACKEND", "dconf", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        int status = -1;
        Output("gsettings set org.gnome.desktop.interface color-scheme prefer-light 2>&1", &status);
        if (status != 0 ||
            Output("gsettings get org.gnome.desktop.interface color-scheme 2>&1") != "'prefer-light'")
            Why = "the gsettings tool or the dconf settings backend is missing";
    }
    void TearDown() override {
        if (!Daemon)
            return;
        // GLib ends a process whose session bus goes away; this one goes first.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        kill(Daemon, SIGTERM);
    }

    static inline std::string Why;
    static inline pid_t Daemon = 0;
};

const auto* const Desktop = testing::AddGlobalTestEnvironment(new PrivateDesktop);

// A stand-in for the desktop's settings portal on the private bus, answering from a thread of its
// own so that the program's reads at start-up get their answer. Values are given as the portal
// sends them (older portals wrap each value in a second variant, which this one does).
class TFakePortal {
public:
    ~TFakePortal() {
        if (FLoop)
            g_main_loop_quit(FLoop);
        if (FThread.joinable())
            FThread.join();
    }

    // Owns the portal's name with these values; false when it cannot.
    bool Start(std::map<std::string, GVariant*> values) {
        for (auto& [key, value] : values)
            FValues[key] = g_variant_ref_sink(value);
        FThread = std::thread([this] { Serve(); });
        std::unique_lock<std::mutex> lock(FLock);
        FChanged.wait(lock, [this] { return FState != 0; });
        return FState == 1;
    }

    // Changes a value and sends the portal's signal.
    void Set(const std::string& key, GVariant* value) {
        g_variant_ref_sink(value);
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FValues.count(key))
                g_variant_unref(FValues[key]);
            FValues[key] = g_variant_ref(value);
        }
        g_dbus_connection_emit_signal(
            FBus, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
            "SettingChanged", g_variant_new("(ssv)", "org.freedesktop.appearance", key.c_str(), value),
            nullptr);
        g_variant_unref(value);
    }

private:
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<TFakePortal*>(data);
        const gchar* space = nullptr;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(&s&s)", &space, &key);
        std::lock_guard<std::mutex> guard(self->FLock);
        const auto it = self->FValues.find(key);
        if (g_strcmp0(method, "Read") != 0 || g_strcmp0(space, "org.freedesktop.appearance") != 0 ||
            it == self->FValues.end()) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                       "Requested setting not found");
            return;
        }
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(v)", g_variant_new_variant(it->second)));
    }

    void Serve() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        static const char* const xml =
            "<node><interface name='org.freedesktop.portal.Settings'>"
            "<method name='Read'><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='v' direction='out'/></method>"
            "<signal name='SettingChanged'><arg type='s'/><arg type='s'/>"
            "<arg type='v'/></signal></interface></node>";
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable table{Call, nullptr, nullptr, {}};
        int state = 2;
        guint object = 0;
        FBus = g_dbus_connection_new_for_address_sync(
            std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (FBus) {
            object = g_dbus_connection_register_object(FBus, "/org/freedesktop/portal/desktop",
                                                       node->interfaces[0], &table, this, nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply) {
                guint32 answer = 0;
                g_variant_get(reply, "(u)", &answer);
                state = answer == 1 ? 1 : 2; // the primary owner
                g_variant_unref(reply);
            }
        }
        if (state == 1)
            FLoop = g_main_loop_new(context, FALSE);
        {
            std::lock_guard<std::mutex> guard(FLock);
            FState = state;
        }
        FChanged.notify_all();
        if (FLoop) {
            g_main_loop_run(FLoop);
            g_main_loop_unref(FLoop);
        }
        if (object)
            g_dbus_connection_unregister_object(FBus, object);
        if (FBus) {
            g_dbus_connection_close_sync(FBus, nullptr, nullptr);
            g_object_unref(FBus);
        }
        g_dbus_node_info_unref(node);
        for (auto& [key, value] : FValues)
            g_variant_unref(value);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FChanged;
    int FState = 0; // 1 serving, 2 failed
    std::map<std::string, GVariant*> FValues;
    GDBusConnection* FBus = nullptr;
    GMainLoop* FLoop = nullptr;
};

// Counts the changes of the desktop's interface settings this process is told of. The theme's
// monitor is told in the same turn of the main loop: once this one has seen a change, the monitor
// has had it too.
class TInterfaceWatch {
public:
    TInterfaceWatch() : FSettings(g_settings_new("org.gnome.desktop.interface")) {
        g_signal_connect(FSettings, "changed", G_CALLBACK(+[](GSettings*, const gchar*, gpointer data) {
                             ++*static_cast<int*>(data);
                         }),
                         &FChanges);
        // A settings object reports changes of keys that were read.
        g_variant_unref(g_settings_get_value(FSettings, "color-scheme"));
        g_variant_unref(g_settings_get_value(FSettings, "gtk-theme"));
    }
    ~TInterfaceWatch() {
        g_signal_handlers_disconnect_by_data(FSettings, &FChanges);
        g_object_unref(FSettings);
    }
    TInterfaceWatch(const TInterfaceWatch&) = delete;
    TInterfaceWatch& operator=(const TInterfaceWatch&) = delete;

    // Runs the main loop until a change after the count given has arrived, and once more.
    bool WaitForChangeAfter(int changes) {
        const bool arrived = rtl::MainLoop::RunUntil([&] { return FChanges > changes; }, 10000);
        rtl::MainLoop::ProcessMessages();
        return arrived;
    }
    int Changes() const { return FChanges; }

private:
    GSettings* FSettings;
    int FChanges = 0;
};

// Returns once the session bus has answered a call of ours: every call sent before it on the
// process's connection has been answered by then.
bool BusRoundTrip() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

class ThemedForm : public vcl::TForm, public IFXComponent {
public:
    using TForm::TForm;
    void UpdateTheme(bool) override { ++Updates; }
    int Updates = 0;
};

// A headless program with its services started, on the real main loop and timers.
class DesktopTheme : public testing::Test {
protected:
    void SetUp() override {
        if (!PrivateDesktop::Why.empty())
            GTEST_SKIP() << PrivateDesktop::Why;
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
    }
    void TearDown() override {
        if (App) {
            StopProgramServices();
            App.reset();
        }
        vcl::backend::SetBackend(nullptr);
    }
    void Start() {
        App = vcl::Make<vcl::TApplication>();
        Form = vcl::Create<ThemedForm>(App.get());
        StartProgramServices();
    }
    static int SetColorScheme(const std::string& scheme) {
        int status = -1;
        Output("gsettings set org.gnome.desktop.interface color-scheme " + scheme + " 2>&1", &status);
        return status;
    }

    vcl::TOwned<vcl::TApplication> App;
    ThemedForm* Form = nullptr;
};

TEST_F(DesktopTheme, FollowsTheDesktopsColourScheme) {
    ASSERT_EQ(SetColorScheme("default"), 0);
    Start();
    EXPECT_FALSE(GlobalThemeManager->GetDarkTheme());

    ASSERT_EQ(SetColorScheme("prefer-dark"), 0);
    EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return GlobalThemeManager->GetDarkTheme(); }, 10000))
        << "the theme did not follow the desktop";
    EXPECT_EQ(Form->Updates, 1);

    ASSERT_EQ(SetColorScheme("prefer-light"), 0);
    EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return !GlobalThemeManager->GetDarkTheme(); }, 10000));
    EXPECT_EQ(Form->Updates, 2);

    // Forced, the theme stays whatever the desktop says.
    GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
    TInterfaceWatch watch;
    ASSERT_EQ(SetColorScheme("prefer-dark"), 0);
    ASSERT_TRUE(watch.WaitForChangeAfter(0)) << "the change did not reach the program";
    EXPECT_FALSE(GlobalThemeManager->GetDarkTheme());
    EXPECT_EQ(Form->Updates, 2);
}

TEST_F(DesktopTheme, FollowsADarkGtkThemeNameWithoutAColourScheme) {
    ASSERT_EQ(SetColorScheme("default"), 0);
    ASSERT_EQ(Output("gsettings set org.gnome.desktop.interface gtk-theme Adwaita; echo $?"), "0");
    Start();
    EXPECT_FALSE(GlobalThemeManager->GetDarkTheme());
    ASSERT_EQ(Output("gsettings set org.gnome.desktop.interface gtk-theme Adwaita-dark; echo $?"), "0");
    EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return GlobalThemeManager->GetDarkTheme(); }, 10000))
        << "the theme did not follow the GTK theme's name";
    ASSERT_EQ(Output("gsettings set org.gnome.desktop.interface gtk-theme Adwaita; echo $?"), "0");
    EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return !GlobalThemeManager->GetDarkTheme(); }, 10000));
}

TEST_F(DesktopTheme, ThePortalComesFirstAndIsFollowed) {
    ASSERT_EQ(SetColorScheme("prefer-light"), 0);
    TFakePortal portal;
    ASSERT_TRUE(portal.Start({{"color-scheme", g_variant_new_uint32(1)},
                              {"accent-color", g_variant_new("(ddd)", 0.2, 0.4, 0.6)}}));
    Start();
    EXPECT_TRUE(GlobalThemeManager->GetDarkTheme());
    EXPECT_EQ(GlobalThemeManager->GetAccentColor(), vcl::RGB(51 + 50, 102 + 50, 153 + 50)); // lightened

    portal.Set("color-scheme", g_variant_new_uint32(2));
    EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return !GlobalThemeManager->GetDarkTheme(); }, 10000));
    portal.Set("accent-color", g_variant_new("(ddd)", 1.0, 0.0, 0.0));
    EXPECT_TRUE(rtl::MainLoop::RunUntil(
        [] { return GlobalThemeManager->GetAccentColor() == vcl::RGB(255, 50, 50); }, 10000));
    const int updates = Form->Updates;

    // The desktop's own setting counts only while the portal has no preference.
    TInterfaceWatch watch;
    ASSERT_EQ(SetColorScheme("prefer-dark"), 0);
    ASSERT_TRUE(watch.WaitForChangeAfter(0)) << "the change did not reach the program";
    EXPECT_FALSE(GlobalThemeManager->GetDarkTheme());
    EXPECT_EQ(Form->Updates, updates);
    portal.Set("color-scheme", g_variant_new_uint32(0));
    EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return GlobalThemeManager->GetDarkTheme(); }, 10000));
}

TEST_F(DesktopTheme, AnIdleProgramMakesNoBusCall) {
    Start();
    ASSERT_TRUE(BusRoundTrip()) << "the start-up's calls were not answered";

    // Every message on the bus from now on, once the monitor watches.
    testing_support::TempDir dir;
    const std::string log = dir / "bus.log";
    const std::string monitor = Output("dbus-monitor --session >" + log + " 2>/dev/null & echo $!");
    ASSERT_FALSE(monitor.empty());
    const bool watching = rtl::MainLoop::RunUntil(
        [&] { return ReadFile(log).find("member=NameLost") != std::string::npos; }, 5000);
    const auto methodCalls = [&] {
        std::istringstream lines(ReadFile(log));
        int calls = 0;
        for (std::string line; std::getline(lines, line);)
            calls += line.rfind("method call", 0) == 0;
        return calls;
    };
    if (watching) {
        const int before = methodCalls();
        rtl::MainLoop::RunUntil([] { return false; }, 1000);
        EXPECT_EQ(methodCalls() - before, 0) << ReadFile(log);

        // The watch sees a settings object made and dropped, as every read once did.
        GSettings* settings = g_settings_new("org.gnome.desktop.background");
        g_object_unref(settings);
        rtl::MainLoop::RunUntil([&] { return methodCalls() > before; }, 10000);
        EXPECT_GT(methodCalls() - before, 0) << "the bus watch sees nothing";
    }
    Output("kill " + monitor);
    if (!watching)
        GTEST_SKIP() << "dbus-monitor cannot watch the bus";
}

// An XSETTINGS manager on a private X server, publishing a theme name from its configuration file.
class TXSettings {
public:
    ~TXSettings() {
        if (!FPid.empty())
            Output("kill " + FPid);
    }
    bool Start(Display* display, const std::string& theme) {
        Publish(theme);
        FPid = Output("xsettingsd -c " + FConfig + " >/dev/null 2>&1 & echo $!");
        const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
        return rtl::MainLoop::RunUntil([&] { return XGetSelectionOwner(display, selection) != None; }, 10000);
    }
    // Changes the published name (the manager reads its file again on SIGHUP).
    void Change(const std::string& theme) {
        Publish(theme);
        Output("kill -HUP " + FPid);
    }

private:
    void Publish(const std::string& theme) {
        std::ofstream(FConfig) << "Net/ThemeName \"" << theme << "\"\n";
    }
    testing_support::TempDir FDir;
    std::string FConfig = FDir / "xsettingsd.conf";
    std::string FPid;
};

TEST(DesktopThemeOnX, FollowsTheThemeNameTheDesktopPublishes) {
    if (Output("command -v xsettingsd").empty())
        GTEST_SKIP() << "xsettingsd is not installed";
    testing_support::TXServer x;
    std::string why;
    if (!x.Start(640, 480, why))
        GTEST_SKIP() << why;
    {
        TXSettings settings;
        ASSERT_TRUE(settings.Start(x.Connection(), "Greybird")) << "xsettingsd did not start";
        ASSERT_TRUE(x.UseGtk());
        {
            auto app = vcl::Make<vcl::TApplication>();
            StartProgramServices();
            EXPECT_FALSE(GlobalThemeManager->GetDarkTheme());
            settings.Change("Greybird-dark");
            EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return GlobalThemeManager->GetDarkTheme(); }, 10000))
                << "the theme did not follow the published name";
            settings.Change("Greybird");
            EXPECT_TRUE(rtl::MainLoop::RunUntil([] { return !GlobalThemeManager->GetDarkTheme(); }, 10000));
            StopProgramServices();
        }
        vcl::backend::SetBackend(nullptr);
    }
    x.Stop();
}

// Started in a child process without a session bus (and, in one case, without the settings
// schema); skipped in a normal run.
TEST(DesktopThemeWithoutDesktop, DISABLED_StartsLight) {
    vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
    {
        auto app = vcl::Make<vcl::TApplication>();
        StartProgramServices();
        EXPECT_FALSE(GlobalThemeManager->GetDarkTheme());
        EXPECT_EQ(GlobalThemeManager->GetAccentColor(), vcl::RGB(50, 170, 255));
        rtl::MainLoop::RunUntil([] { return false; }, 200);
        StopProgramServices();
    }
    vcl::backend::SetBackend(nullptr);
}

TEST(DesktopThemeWithoutDesktop, StartsLightWithoutAWordOnStandardError) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "empty");
    struct TCase {
        const char* Name;
        std::string Environment;
    };
    const TCase cases[] = {
        {"no bus", ""},
        {"no bus, no schema",
         "GSETTINGS_SCHEMA_DIR=" + (dir / "empty") + " XDG_DATA_DIRS=" + (dir / "empty")},
    };
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string leakOptions = std::string(lsan ? lsan : "") + ":print_suppressions=0";
    for (const TCase& c : cases) {
        const std::string errors = dir / "stderr";
        int status = -1;
        Output(
            "env -u DBUS_SESSION_BUS_ADDRESS QUELLORA_NO_DESKTOP=1 LSAN_OPTIONS='" + leakOptions + "' " +
                c.Environment + " /proc/" + std::to_string(getpid()) +
                "/exe --gtest_also_run_disabled_tests --gtest_filter=DesktopThemeWithoutDesktop.DISABLED_* "
                ">/dev/null 2>" +
                errors,
            &status);
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_EQ(ReadFile(errors), "") << c.Name;
    }
}

} // namespace
