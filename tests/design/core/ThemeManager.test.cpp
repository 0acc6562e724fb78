/*
 * Runs the theme manager against a simulated desktop and registry and checks when it re-themes,
 * which colours it derives and how it shows exceptions. A test first writes the settings it wants,
 * then starts the manager, then changes the desktop, the timers or the clock and reads the result
 * from the manager and from the form's update count. The fixture installs process-wide services
 * and removes them again afterwards. The last two tests do without the fixture: they switch the
 * reported Windows version, which they must reset, and check the binding of the dark mode
 * functions.
 */
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.UXTheme.h"
#include "design/core/Lumo.Utilities.h"
#include "design/core/Lumo.Windows.DarkmodeApi.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/VirtualClock.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win/DesktopAppearance.h"
#include "platform/win/Registry.h"
#include "platform/win/Version.h"
#include "tests/platform/vcl/framework/Framework.h"
#include "tests/platform/win/RegistryFixture.h"

#include <string>
#include <vector>

using namespace Lumo;

namespace {

const char* const PersonalizeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const char* const DwmKey = "Software\\Microsoft\\Windows\\DWM";

// A form that records how it was re-themed. A call that includes the children adds 1 and one that
// leaves them out adds 100, so an expected count of 1, 2 or 3 proves both the number of updates
// and that the children were included.
class ThemedForm : public vcl::TForm, public IFXComponent {
public:
    using TForm::TForm;
    void UpdateTheme(bool UpdateChildren) override { Updates += UpdateChildren ? 1 : 100; }
    int Updates = 0;
};

// A headless application over a fresh registry and a desktop whose settings the test chooses, with
// manual timers and a virtual clock; the theme manager is made by each test after it chose the
// registry's values.
class ThemeManagerTest : public RegistryFixture {
protected:
    // The services go in before the application and the form are created, so that both start on
    // the offscreen backend, the manual timers and the virtual clock. SetBackend takes over
    // ownership of the backend; the raw pointer is taken before the move so that tests can still
    // read what the backend recorded.
    void SetUp() override {
        RegistryFixture::SetUp();
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        rtl::SetCurrentClock(&Clock);
        App = vcl::Make<vcl::TApplication>();
        Form = vcl::Create<ThemedForm>(App.get());
    }
    // The manager goes first because it has hooked the application's OnException, which its
    // shutdown clears, so the application must still exist. The clock and the timers are members
    // of the fixture, so the global pointers to them are cleared before the members are destroyed.
    void TearDown() override {
        FinalizeThemeManager();
        App.reset();
        rtl::SetCurrentClock(nullptr);
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }
    // A failed ASSERT_TRUE in a helper leaves only the helper, not the calling test, so a test
    // would go on without the value but is still reported as failed.
    void WriteDword(const char* key, const char* name, int32_t value) {
        winapi::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteInteger(name, value);
    }
    // The desktop's colour scheme changes, and says so.
    void SetColorScheme(const char* scheme) {
        Desktop["org.gnome.desktop.interface color-scheme"] = scheme;
        winapi::NotifyDesktopAppearanceChanged();
    }
    // The reference points at the global manager and is valid until FinalizeThemeManager runs, at
    // the latest in TearDown. Settings meant to be in force at start-up must be written before
    // this call.
    FXThemeManager& Start() {
        InitializeThemeManager();
        return *GlobalThemeManager;
    }

    rtl::ManualTimerService Timers;
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    rtl::VirtualClock Clock{45000.5};
    vcl::TOwned<vcl::TApplication> App;
    ThemedForm* Form = nullptr;
};

TEST_F(ThemeManagerTest, FollowsTheDesktopWhenItChangesUnlessForced) {
    FXThemeManager& theme = Start();
    EXPECT_FALSE(theme.GetDarkTheme());
    EXPECT_EQ(theme.SystemColor.GetBackGround(), 0xF3F3F3);
    EXPECT_EQ(theme.GetThemePrimaryColor(), 0xFFFFFF);
    EXPECT_EQ(Timers.Count(), 0u); // nothing polls

    // The notification takes effect within the call: no timer is advanced before the new state is
    // checked.
    SetColorScheme("prefer-dark");
    EXPECT_TRUE(theme.GetDarkTheme());
    EXPECT_EQ(Form->Updates, 1);
    EXPECT_EQ(theme.SystemColor.GetBackGround(), 0x202020);
    EXPECT_EQ(theme.SystemColor.GetBackGroundInterior(), 0x2B2B2B);
    EXPECT_EQ(theme.GetThemePrimaryColor(), 0);
    winapi::NotifyDesktopAppearanceChanged(); // no change, no re-theming
    EXPECT_EQ(Form->Updates, 1);

    // Forcing a mode that differs from the theme in force re-themes at once, which brings the
    // count to 2.
    theme.SetDarkThemeMode(FXDarkSetting::ForceLight);
    EXPECT_FALSE(theme.GetDarkTheme());
    EXPECT_EQ(Form->Updates, 2);
    // The scheme goes to light and back so that two real changes are announced. Advancing the
    // timers afterwards shows that no delayed read slips past the forced mode either.
    SetColorScheme("default");
    SetColorScheme("prefer-dark"); // the desktop says dark again, but light is forced
    Timers.Advance(1000);
    EXPECT_FALSE(theme.GetDarkTheme());
    EXPECT_EQ(Form->Updates, 2);

    theme.SetDarkThemeMode(FXDarkSetting::Auto); // no read at once: it follows 100 ms later
    EXPECT_FALSE(theme.GetDarkTheme());
    // 99 ms and then 1 ms more pin the delay to exactly 100 ms.
    Timers.Advance(99);
    EXPECT_FALSE(theme.GetDarkTheme());
    Timers.Advance(1);
    EXPECT_TRUE(theme.GetDarkTheme());
    EXPECT_EQ(Form->Updates, 3);
    EXPECT_EQ(Timers.Count(), 0u); // and then rests again
}

TEST_F(ThemeManagerTest, FollowsTheDesktopAccentWhileAutomatic) {
    FXThemeManager& theme = Start();
    // With no accent set, the default (0, 120, 215) is lightened by 50 per channel, and blue stops
    // at 255 instead of reaching 265.
    EXPECT_EQ(theme.GetAccentColor(), vcl::RGB(50, 170, 255));
    Desktop["org.gnome.desktop.interface accent-color"] = "green"; // #3a944a
    winapi::NotifyDesktopAppearanceChanged();
    // The channels become 108, 198 and 124; none of them reaches the limit of 255.
    EXPECT_EQ(theme.GetAccentColor(), vcl::RGB(0x3a + 50, 0x94 + 50, 0x4a + 50));
    EXPECT_EQ(Form->Updates, 1);

    // Choosing an accent counts as the second update. The announcement of red that follows adds
    // none, so the total stays at 2.
    theme.SetAccentColor(0x804020);
    Desktop["org.gnome.desktop.interface accent-color"] = "red";
    winapi::NotifyDesktopAppearanceChanged(); // a chosen accent stays
    EXPECT_EQ(theme.GetAccentColor(), 0x804020);
    EXPECT_EQ(Form->Updates, 2);
}

TEST_F(ThemeManagerTest, SettingTheThemeInForceDoesNothing) {
    WriteDword(PersonalizeKey, "AppsUseLightTheme", 0);
    FXThemeManager& theme = Start();
    ASSERT_TRUE(theme.GetDarkTheme());
    // The theme started dark from the registry, so neither forcing dark nor setting dark changes
    // anything and the form is left alone.
    theme.SetDarkThemeMode(FXDarkSetting::ForceDark);
    theme.SetDarkTheme(true);
    EXPECT_EQ(Form->Updates, 0);
    // A direct change still re-themes the form, although the mode was forced dark just before.
    theme.SetDarkTheme(false);
    EXPECT_EQ(Form->Updates, 1);
}

// Calls SystemUsesDarkTheme directly, without starting a manager. A number such as 2 is a usable
// setting and gives dark; a missing key or a text value gives light, unless the desktop itself
// prefers dark.
TEST_F(ThemeManagerTest, AMissingOrDamagedSettingGivesTheLightDefault) {
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        bool Dark;
    };
    const Case cases[] = {
        {"no key", [] {}, false},
        {"value 2", [&] { WriteDword(PersonalizeKey, "AppsUseLightTheme", 2); }, true},
        {"text value",
         [&] {
             winapi::TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(PersonalizeKey, true));
             reg.WriteString("AppsUseLightTheme", "zero");
         },
         false},
        {"desktop prefers dark", [&] { Desktop["org.gnome.desktop.interface color-scheme"] = "prefer-dark"; },
         true},
    };
    for (const Case& c : cases) {
        winapi::TRegistry reg;
        // The cases share one registry and one desktop, so what the previous case wrote has to go
        // before the next one is prepared.
        reg.DeleteKey(PersonalizeKey);
        Desktop.clear();
        c.Prepare();
        EXPECT_EQ(SystemUsesDarkTheme(), c.Dark) << c.Name;
    }
}

TEST_F(ThemeManagerTest, AccentFromTheRegistryLightenedOrChosen) {
    FXThemeManager& theme = Start();
    EXPECT_TRUE(theme.GetAutoAccentColor());
    EXPECT_EQ(theme.GetAccentColor(), vcl::RGB(50, 170, 255)); // the default, lightened
    EXPECT_EQ(SystemAccentColor(false), vcl::RGB(0, 120, 215));

    // 0xFF112233 loses its top byte, and adding 50 (0x32) turns 0x11, 0x22 and 0x33 into 0x43,
    // 0x54 and 0x65. In the last row 0xF0 + 0x32 would be 0x122, so the channels stop at 0xFF.
    const std::pair<int32_t, TColor> stored[] = {
        {int32_t(0xFF112233u), 0x435465}, // the alpha byte goes; each channel + 50
        {int32_t(0x80112233u), 0x435465}, // another alpha never makes a system colour
        {0x00F0F0F0, 0xFFFFFF},
    };
    for (const auto& [value, accent] : stored) {
        WriteDword(DwmKey, "AccentColor", value);
        // The registry write is not announced, so switching the automatic accent on again is what
        // makes the manager read the new value.
        theme.SetAutoAccentColor(true);
        EXPECT_EQ(theme.GetAccentColor(), accent) << value;
    }
    // The last row of the table left the accent at white; the three palettes must all carry the
    // same one.
    EXPECT_EQ(theme.SystemColor.GetAccent(), 0xFFFFFF);
    EXPECT_EQ(theme.SystemColorSet.GetAccent(), 0xFFFFFF);
    EXPECT_EQ(theme.SystemGrayControl.GetAccent(), 0xFFFFFF);

    // The loop above may have updated the form too, so the next check counts from here.
    const int before = Form->Updates;
    theme.SetAccentColor(0x804020);
    EXPECT_FALSE(theme.GetAutoAccentColor());
    EXPECT_EQ(Form->Updates, before + 1);
    EXPECT_EQ(theme.SystemAccentInteractStates.GetNone(), 0x804020);
    // Hover adds 25 (0x19) to the channels, 0x80 to 0x99, 0x40 to 0x59 and 0x20 to 0x39; press
    // subtracts the same 25, giving 0x67, 0x27 and 0x07.
    EXPECT_EQ(theme.SystemAccentInteractStates.GetHover(), 0x995939);
    EXPECT_EQ(theme.SystemAccentInteractStates.GetPress(), 0x672707);
    theme.UpdateSettings(); // later updates keep the chosen accent
    EXPECT_EQ(theme.GetAccentColor(), 0x804020);
}

TEST_F(ThemeManagerTest, FontsPalettesAndColoursByKind) {
    WriteDword(PersonalizeKey, "AppsUseLightTheme", 0);
    FXThemeManager& theme = Start();
    EXPECT_EQ(theme.GetIconFont(), "Segoe Fluent Icons");
    EXPECT_EQ(theme.GetFormFont(), "Segoe UI");
    EXPECT_EQ(theme.GetFormFontHeight(), 22);
    EXPECT_EQ(theme.GetLargeFontHeight(), -20);
    // A form font set by hand does not survive an update of the settings, unlike a chosen accent.
    theme.SetFormFont("Calibri");
    theme.UpdateSettings();
    EXPECT_EQ(theme.GetFormFont(), "Segoe UI");
    EXPECT_TRUE(theme.GetHandleApplicationExceptions());
    EXPECT_TRUE(theme.GetExceptionDisplayHalt());
    EXPECT_FALSE(theme.GetDesigning());

    // LoadColorSet picks the overload by the type of the target and fills the caller's own palette
    // from the theme, including the accent in force.
    FXColorSet own;
    theme.LoadColorSet(own);
    EXPECT_EQ(own.GetBackGround(), 0x202020);
    EXPECT_EQ(own.GetAccent(), theme.GetAccentColor());
    FXColorSets ownSets;
    theme.LoadColorSet(ownSets);
    EXPECT_EQ(ownSets.GetDarkBackGround(), 0x202020);

    const FXCompleteColorSets complete;
    const FXColorSets plain(true);
    EXPECT_EQ(GetThemeColor(complete, FXColorKind::BackGroundInterior), 0x2B2B2B);
    // A palette without an interior colour answers 0 for that kind; it does not fall back to its
    // background, which is 0x2B2B2B here.
    EXPECT_EQ(GetThemeColor(plain, FXColorKind::BackGroundInterior), 0);
    EXPECT_EQ(GetThemeColor(plain, FXColorKind::BackGround), 0x2B2B2B);
    EXPECT_EQ(GetThemeColor(plain, FXColorKind::ForeGround), 0xFFFFFF);
    EXPECT_EQ(GetThemeColor(theme.SystemColor, FXColorKind::BackGroundInterior), 0x2B2B2B);
    EXPECT_EQ(GetThemeColor(own, FXColorKind::BackGroundInterior), 0);
}

// Start-up itself counts as an update, so the first call is held back. At 999 ms the call is still
// too early, at 1000 ms it goes through, and the one right after it is held back again. The
// virtual clock decides this, not the timers.
TEST_F(ThemeManagerTest, MeasuredUpdatesAtMostOncePerSecond) {
    FXThemeManager& theme = Start();
    theme.MeasuredUpdateSettings();
    EXPECT_EQ(Form->Updates, 0);
    Clock.Advance(999);
    theme.MeasuredUpdateSettings();
    EXPECT_EQ(Form->Updates, 0);
    Clock.Advance(1);
    theme.MeasuredUpdateSettings();
    EXPECT_EQ(Form->Updates, 1);
    theme.MeasuredUpdateSettings();
    EXPECT_EQ(Form->Updates, 1);
}

// Thrown by the halt handler in the test below, so that a halt unwinds back into the test instead
// of ending the process.
struct HaltCalled {
    int Code;
};

TEST_F(ThemeManagerTest, EscapedExceptionsGoToTheErrorDialog) {
    FXThemeManager& theme = Start();
    struct Shown {
        std::string Title, Text, Buttons;
    };
    std::vector<Shown> shown;
    // The answer is the index of the button the fake dialog reports as pressed: 0 for Close, 1 for
    // Copy and 2 for Halt.
    int answer = 0, questions = 0;
    bool confirm = false;
    // The first callback shows the error and returns the pressed button, the second asks for
    // confirmation. Both capture locals of this test by reference, so they must not be called once
    // the test body has ended.
    theme.SetErrorDialogs({[&](const std::string& title, const std::string& text,
                               const std::vector<FXErrorDialogButton>& buttons) {
                               std::string names; // "*" marks the highlighted button, "+" one with a glyph
                               for (const FXErrorDialogButton& b : buttons)
                                   names +=
                                       b.Caption + (b.Highlighted ? "*" : "") + (b.Glyph ? "+" : "") + " ";
                               shown.push_back({title, text, names});
                               return answer;
                           },
                           [&](const std::string& title, const std::string&) {
                               ++questions;
                               EXPECT_EQ(title, "Are you sure?");
                               return confirm;
                           }});
    // Builds a chain of two exceptions. The dialog text lists the outer message first and the
    // inner one on the next line.
    try {
        try {
            throw rtl::Exception("inner");
        } catch (...) {
            std::throw_with_nested(rtl::Exception("outer"));
        }
    } catch (...) {
        App->HandleException(std::current_exception());
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, "Application error");
    EXPECT_EQ(shown[0].Text, "outer\ninner");
    EXPECT_EQ(shown[0].Buttons, "Close* Copy+ Halt+ ");
    EXPECT_EQ(Backend->Beeps, std::vector<uint32_t>{vcl::MB_ICONHAND});

    const auto boom = std::make_exception_ptr(rtl::Exception("boom"));
    answer = 1; // Copy
    theme.ShowException(boom);
    EXPECT_EQ(vcl::Clipboard().AsText(), "boom");
    // Without the Halt button, index 2 matches no button on offer, so the answer has no effect and
    // no question is asked.
    theme.SetExceptionDisplayHalt(false);
    answer = 2;
    theme.ShowException(boom);
    EXPECT_EQ(shown.back().Buttons, "Close* Copy+ ");
    EXPECT_EQ(questions, 0);
    theme.SetExceptionDisplayHalt(true);
    theme.ShowException(boom); // Halt, then No
    EXPECT_EQ(questions, 1);
    confirm = true;
    // With the question now confirmed the halt handler runs, and its exception passes through
    // ShowException up to the test. The handler is process-wide and is removed right afterwards.
    rtl::SetHaltHandler([](int code) { throw HaltCalled{code}; });
    EXPECT_THROW(theme.ShowException(boom), HaltCalled);
    rtl::SetHaltHandler(nullptr);

    // A failing dialog falls back to the standard display with both messages.
    theme.SetErrorDialogs({[](auto&&...) -> int { throw rtl::Exception("no window"); }, nullptr});
    testing::internal::CaptureStderr();
    App->HandleException(boom);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not display error.\rno window\n");

    // Without the handler the standard display shows the exception itself.
    const size_t before = shown.size();
    theme.SetErrorDialogs({[&](auto&&...) {
                               shown.push_back({});
                               return 0;
                           },
                           nullptr});
    // The dialog set above would add an entry to shown. With handling switched off the count stays
    // as it was and the message goes to standard error.
    theme.SetHandleApplicationExceptions(false);
    testing::internal::CaptureStderr();
    App->HandleException(boom);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "boom\n");
    EXPECT_EQ(shown.size(), before);
}

// Calls the start-up and shutdown functions itself to compare the state before and after. TearDown
// finalizes a second time, so FinalizeThemeManager must accept that no manager exists.
TEST_F(ThemeManagerTest, StartUpAndShutdown) {
    EXPECT_EQ(GlobalThemeManager, nullptr);
    InitializeThemeManager();
    ASSERT_NE(GlobalThemeManager, nullptr);
    EXPECT_TRUE(App->OnException != nullptr);
    EXPECT_EQ(Timers.Count(), 0u);
    FinalizeThemeManager();
    EXPECT_EQ(GlobalThemeManager, nullptr);
    EXPECT_FALSE(App->OnException != nullptr);
    EXPECT_EQ(Timers.Count(), 0u);
}

TEST(LumoDarkmodeApi, BindsOnlyOnNewEnoughWindows10) {
    struct Case {
        winapi::TOSVersionInfo Version;
        bool Binds;
    };
    const Case cases[] = {
        {{10, 0, 22000}, true},  {{10, 0, 17763}, true},  {{10, 0, 17134}, false},
        {{10, 1, 22000}, false}, {{11, 0, 22000}, false}, // only a 10.0 version binds
    };
    // The version has to be set before the functions are bound, and the binding is undone in every
    // round so that the next version is judged afresh.
    for (const Case& c : cases) {
        winapi::SetOSVersion(c.Version);
        InitializeDarkmodeApi();
        EXPECT_EQ(DarkModeSupported(), c.Binds)
            << c.Version.Major << "." << c.Version.Minor << "." << c.Version.Build;
        EXPECT_EQ(AllowWindowDark(nullptr, true), c.Binds);
        EXPECT_TRUE(SetSystemBackdrop(nullptr, int(FXFormBackdropType::Mica))); // needs no binding
        FinalizeDarkmodeApi();
        EXPECT_FALSE(DarkModeSupported());
    }
    winapi::ResetOSVersion();
}

TEST(LumoDarkmodeApi, TheApplicationOptsInThroughEitherRoleOfTheEntryPoint) {
    for (uint32_t build : {17763u, 22631u}) { // before and from build 18362
        winapi::SetOSVersion({10, 0, build});
        InitializeDarkmodeApi();
        // Starts from a known state, because the permission is kept outside the binding and may be
        // left over from before.
        AllowAppDark(false);
        EXPECT_FALSE(winapi::AppDarkModeAllowed()) << build;
        AllowAppDark(true);
        EXPECT_TRUE(winapi::AppDarkModeAllowed()) << build;
        AllowAppDark(false);
        FinalizeDarkmodeApi();

        // InitializeUXTheme opts the application in by itself, with no call of AllowAppDark.
        InitializeUXTheme();
        EXPECT_TRUE(winapi::AppDarkModeAllowed()) << build;
        FinalizeUXTheme();
        // The permission is withdrawn through a fresh binding, so that neither the next build nor
        // the check for version 10.1 below sees a leftover true.
        InitializeDarkmodeApi();
        AllowAppDark(false);
        FinalizeDarkmodeApi();
    }
    winapi::SetOSVersion({10, 1, 22631}); // not a 10.0 version: no opt-in
    InitializeUXTheme();
    EXPECT_FALSE(winapi::AppDarkModeAllowed());
    FinalizeUXTheme();
    winapi::ResetOSVersion();
}

} // namespace
