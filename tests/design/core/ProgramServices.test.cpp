/*
 * Checks what starting and stopping the program services sets up and takes down: the global theme
 * manager, the application's exception handler, the dark mode bindings and the language manager.
 * The fixture supplies an offscreen backend, a hand-driven timer service and an application, which
 * must exist before the services start. Each test stops the services itself, before the fixture
 * frees the application.
 */
#include "design/core/Lumo.ProgramServices.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Windows.DarkmodeApi.h"
#include "platform/rtl/Exception.h"
#include "platform/win/Version.h"
#include "tests/platform/vcl/framework/Framework.h"
#include "tests/platform/win/RegistryFixture.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

using namespace Lumo;

namespace {

// A headless program over a fresh registry and a desktop the test chooses.
class ProgramServicesTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
    }
    void TearDown() override {
        // The application goes first, while the timer service and backend it was created under are
        // still in place.
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }

    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
};

TEST_F(ProgramServicesTest, StartUpMakesTheThemeManagerAndShutdownFreesEverything) {
    // The desktop preference is set before the start because the theme manager is expected to be
    // dark straight away.
    Desktop["org.gnome.desktop.interface color-scheme"] = "prefer-dark";
    StartProgramServices();
    ASSERT_NE(GlobalThemeManager, nullptr);
    EXPECT_TRUE(GlobalThemeManager->GetDarkTheme());
    EXPECT_TRUE(GlobalThemeManager->GetHandleApplicationExceptions());
    EXPECT_TRUE(App->OnException != nullptr);
    EXPECT_EQ(Timers.Count(), 0u); // an idle program has nothing to wake it

    // The start does not make this manager, yet the stop below must free it.
    Tarn::CreateLanguageManager(Tarn::ISO_en, Tarn::ISO_en); // as the main window makes it
    StopProgramServices();
    EXPECT_EQ(GlobalThemeManager, nullptr);
    EXPECT_FALSE(App->OnException != nullptr);
    EXPECT_EQ(Tarn::GlobalLanguageManager(), nullptr);
}

TEST_F(ProgramServicesTest, AProgramWithoutWindowsWritesEscapedExceptionsToStandardError) {
    StartProgramServices(false);
    testing::internal::CaptureStderr();
    App->HandleException(std::make_exception_ptr(rtl::Exception("The package is damaged.")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The package is damaged.\n");
    EXPECT_EQ(vcl::Screen->FormCount(), 0); // no dialog was made
    StopProgramServices();
}

TEST_F(ProgramServicesTest, TheDarkModeBindingsStartAndStopWithTheServices) {
    // The version is set before the start, since that is when support is decided. The override is
    // global, so it is reset at the end.
    winapi::SetOSVersion({10, 0, 22631});
    StartProgramServices();
    EXPECT_TRUE(DarkModeSupported());
    StopProgramServices();
    EXPECT_FALSE(DarkModeSupported());
    winapi::ResetOSVersion();
}

} // namespace
