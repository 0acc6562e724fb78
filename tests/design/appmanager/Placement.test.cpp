// Window placement in "windows.ini": round trips across scale factors, maximised windows, windows
// from a monitor that has gone, and damaged values.

#include "tests/design/appmanager/AppManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lumo;

namespace {

// Works as a round trip: SaveFormData stores a form in the "Placed" section, or a test writes that
// section by hand, and LoadFormData applies it to a newly made form whose bounds and state are
// then compared. The two sides share only the ini file in the sandboxed package folder and the
// monitors set on the backend, so each test starts with nothing saved.
class PlacementTest : public AppManagerFixture {
protected:
    void SetUp() override {
        AppManagerFixture::SetUp();
        AppManagerData->SetAppIdentifier("probeapp");
        AppManagerData->Initialize();
    }
    // The name doubles as the ini section, which is how a new form finds what an earlier one
    // saved. The tests free one form before making the next, so two of the same name never share
    // the owner.
    vcl::TForm* NewForm(const vcl::TRect& bounds) {
        auto* form = vcl::Create<vcl::TForm>(App.get());
        form->SetName("Placed");
        form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        return form;
    }
    // A new ini object on each call, so a check reads what is in the file at that moment.
    rtl::TIniFile Windows() const { return rtl::TIniFile(AppManagerData->FolderPackage() + "windows.ini"); }
};

TEST_F(PlacementTest, BoundsFollowTheScaleFactor) {
    struct TCase {
        int ScaleM, ScaleD; // the restoring form's scale factor
        vcl::TRect Expected;
    };
    // The form is saved at scale 1, so each row multiplies position and size alike: at 3/2, left
    // 100 becomes 150 and width 640 becomes 960, giving right 1110.
    const TCase cases[] = {
        {1, 1, {100, 80, 740, 560}},
        {3, 2, {150, 120, 1110, 840}},
        // 0.5 of 101 is 50.5: ties go to the even neighbour.
        {1, 2, {50, 40, 370, 280}},
    };
    vcl::TForm* saved = NewForm({100, 80, 740, 560});
    AppManagerData->SaveFormData(saved);
    vcl::Free(saved);
    EXPECT_DOUBLE_EQ(Windows().ReadFloat("Placed", "Scale", 0), 1.0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ScaleM);
        vcl::TForm* form = NewForm({0, 0, 300, 200});
        // Starts from centring so that the later check for poDesigned proves that loading switched
        // it; a form left centred could lose its restored place when shown.
        form->SetPosition(vcl::poScreenCenter);
        form->ChangeScale(c.ScaleM, c.ScaleD);
        AppManagerData->LoadFormData(form);
        EXPECT_EQ(form->BoundsRect(), c.Expected);
        EXPECT_EQ(form->WindowState(), vcl::wsNormal);
        EXPECT_EQ(form->Position(), vcl::poDesigned);
        vcl::Free(form);
    }
    // Ties to even: 101 x 0.5 = 50.5 -> 50, 103 x 0.5 = 51.5 -> 52.
    Windows().WriteInteger("Placed", "Left", 101);
    Windows().WriteInteger("Placed", "Top", 103);
    vcl::TForm* form = NewForm({0, 0, 300, 200});
    form->ChangeScale(1, 2);
    AppManagerData->LoadFormData(form);
    EXPECT_EQ(form->Left(), 50);
    EXPECT_EQ(form->Top(), 52);
    // A null form must be tolerated by both calls; returning without a crash is the whole check.
    AppManagerData->LoadFormData(nullptr);
    AppManagerData->SaveFormData(nullptr);
}

TEST_F(PlacementTest, AMaximisedWindowComesBackMaximisedWithItsNormalBounds) {
    vcl::TForm* saved = NewForm({200, 150, 1000, 750});
    saved->SetWindowState(vcl::wsMaximized);
    AppManagerData->SaveFormData(saved);
    vcl::Free(saved);
    // State holds 0 for normal, 1 for minimised and 2 for maximised.
    EXPECT_EQ(Windows().ReadInteger("Placed", "State", 0), 2);
    EXPECT_TRUE(Windows().ReadBool("Placed", "Restore data", false));
    // The normal bounds are stored, not the maximised ones, which would give left 0 and width
    // 1920.
    EXPECT_EQ(Windows().ReadInteger("Placed", "Left", 0), 200);
    EXPECT_EQ(Windows().ReadInteger("Placed", "Width", 0), 800);

    vcl::TForm* form = NewForm({10, 10, 300, 200});
    AppManagerData->LoadFormData(form);
    EXPECT_EQ(form->WindowState(), vcl::wsMaximized);
    // Maximising fills the work area, hence height 1040 and not the monitor's 1080.
    EXPECT_EQ(form->BoundsRect(), vcl::TRect(0, 0, 1920, 1040));
    EXPECT_EQ(form->RestoredBounds(), vcl::TRect(200, 150, 1000, 750));
    form->SetWindowState(vcl::wsNormal);
    EXPECT_EQ(form->BoundsRect(), vcl::TRect(200, 150, 1000, 750));
    vcl::Free(form);

    // A minimised window comes back normal.
    Windows().WriteInteger("Placed", "State", 1);
    // Only the state was rewritten, so the normal bounds saved above still apply.
    vcl::TForm* minimised = NewForm({10, 10, 300, 200});
    AppManagerData->LoadFormData(minimised);
    EXPECT_EQ(minimised->WindowState(), vcl::wsNormal);
    EXPECT_EQ(minimised->BoundsRect(), vcl::TRect(200, 150, 1000, 750));
}

TEST_F(PlacementTest, AWindowFromAMonitorThatIsGoneComesBackInsideThePrimaryWorkArea) {
    struct TCase {
        vcl::TRect Saved;
        vcl::TRect Restored;
    };
    // The size is kept and the window is only shifted. In the first row the width is 800, so the
    // right edge lands on 1920 and left becomes 1120; in the fourth, 1920 - 2500 gives left -580.
    const TCase cases[] = {
        {{2500, 300, 3300, 900}, {1120, 300, 1920, 900}}, // on the right monitor
        {{-900, -50, -100, 550}, {0, 0, 800, 600}},       // left of and above the screen
        {{100, 900, 900, 1500}, {100, 440, 900, 1040}},   // below the work area
        {{-50, 10, 2450, 410}, {-580, 10, 1920, 410}},    // wider than the work area: right edges meet
        {{300, 200, 1100, 800}, {300, 200, 1100, 800}},   // inside: unchanged
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Saved.Left << "," << c.Saved.Top);
        // The backend's list reaches the forms only through UpdateMonitors, so the two calls go
        // together, here and when the side monitors are removed below.
        Backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                              {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, false},
                              {{-1920, -1080, 0, 0}, {-1920, -1080, 0, 0}, false}});
        vcl::Screen->UpdateMonitors();
        vcl::TForm* saved = NewForm(c.Saved);
        // Makes sure the starting bounds were not already adjusted, which would leave the restore
        // with nothing to correct.
        ASSERT_EQ(saved->BoundsRect(), c.Saved);
        AppManagerData->SaveFormData(saved);
        vcl::Free(saved);

        Backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
        vcl::Screen->UpdateMonitors();
        vcl::TForm* form = NewForm({10, 10, 300, 200});
        AppManagerData->LoadFormData(form);
        EXPECT_EQ(form->BoundsRect(), c.Restored);
        vcl::Free(form);
    }
}

// A first start has nothing saved: the window keeps its own placement rule (centred), not 0, 0.
TEST_F(PlacementTest, AWindowNeverSavedKeepsItsOwnPlacement) {
    vcl::TForm* form = NewForm({0, 0, 300, 200});
    form->SetPosition(vcl::poScreenCenter);
    AppManagerData->LoadFormData(form);
    // With saved data this would have become poDesigned.
    EXPECT_EQ(form->Position(), vcl::poScreenCenter);
    EXPECT_EQ(form->BoundsRect(), vcl::TRect(0, 0, 300, 200));
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
}

TEST_F(PlacementTest, DamagedValuesFallBackToTheFormsOwn) {
    struct TCase {
        std::string Scale;
        std::string Width;
        vcl::TRect Expected;
    };
    // Each value falls back by itself. An unusable scale leaves the numbers unscaled, so 100 + 400
    // gives right 500; a bad width takes the form's 300 and gives 400, while the saved height of
    // 300 still yields bottom 380.
    const TCase cases[] = {
        {"0", "400", {100, 80, 500, 380}},
        {"-2", "400", {100, 80, 500, 380}},
        {"nan", "400", {100, 80, 500, 380}},
        {"inf", "400", {100, 80, 500, 380}},
        {"abc", "400", {100, 80, 500, 380}},
        {"1", "-40", {100, 80, 400, 380}},  // a width below 1: the form's own
        {"1", "wide", {100, 80, 400, 380}}, // no number: the form's own
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Scale + " " + c.Width);
        rtl::TIniFile ini = Windows();
        // Clears the previous row's values. "Restore data" is not written here, so the bounds must
        // load without it.
        ini.EraseSection("Placed");
        ini.WriteInteger("Placed", "State", 0);
        ini.WriteInteger("Placed", "Left", 100);
        ini.WriteInteger("Placed", "Top", 80);
        ini.WriteString("Placed", "Width", c.Width);
        ini.WriteInteger("Placed", "Height", 300);
        ini.WriteString("Placed", "Scale", c.Scale);
        vcl::TForm* form = NewForm({0, 0, 300, 200});
        AppManagerData->LoadFormData(form);
        EXPECT_EQ(form->BoundsRect(), c.Expected);
        vcl::Free(form);
    }
    // An unknown state changes nothing.
    rtl::TIniFile ini = Windows();
    // The width is made valid again, leaving the state as the only bad value; had the section been
    // applied, the bounds would be 100, 80, 500, 380.
    ini.WriteInteger("Placed", "State", 7);
    ini.WriteString("Placed", "Width", "400");
    vcl::TForm* form = NewForm({5, 6, 305, 206});
    AppManagerData->LoadFormData(form);
    EXPECT_EQ(form->BoundsRect(), vcl::TRect(5, 6, 305, 206));
}

TEST_F(PlacementTest, SavingWritesAWholeFileEachTime) {
    vcl::TForm* form = NewForm({100, 80, 740, 560});
    AppManagerData->SaveFormData(form);
    // No temporary file is left beside it.
    int files = 0;
    // Folders are not counted, so the one file expected is "windows.ini" itself.
    for (const auto& entry : std::filesystem::directory_iterator(AppManagerData->FolderPackage()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

} // namespace
