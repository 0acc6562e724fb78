// Registration of a program under an application user-model identifier: start-menu link, class key
// and generated icon, per user and for all users.

#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"
#include "installer/shared/Tarn.WindowsRT.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/graphics/Icon.h"
#include "tests/platform/win/RegistryFixture.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>

using namespace Tarn;

namespace {

// Registers a test program with a TAppRegistration object, reads back what it left on disk and in
// the registry, then unregisters and checks what is gone. SetUp gives Reg a complete identity; a
// test changes single settings before it calls RegisterApp. The helpers Link, Key and
// GeneratedIcon name the places to look. Writing the all-users key succeeds only while Admin is
// true, so tests set that flag before the global call. The last test has no fixture and uses the
// process-wide registration between its initialize and finalize calls.
const std::string Id = "Brightvane.Quellora";

class AppRegistrationTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        Program = Dir / "Quellora.exe";
        // The temporary stream closes at the end of this statement, so the file exists before its
        // permissions are set.
        std::ofstream(Program) << "#!/bin/sh\n";
        std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
        // The desktop's icon of the program: a blue picture named by a desktop entry.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        // The drawing context goes before the picture is written, the surface only after, since
        // the PNG is made from it.
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, 0, 0, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (Dir / "blue.png").c_str());
        cairo_surface_destroy(s);
        // This is also the folder of Link(true). The entry's own file name, quellora-icon, keeps
        // it apart from the link Quellora.desktop that the tests create and delete.
        const std::string entries =
            std::string(std::getenv("PLATFORM_SYSTEM_ROOT")) + "/usr/local/share/applications";
        std::filesystem::create_directories(entries);
        std::ofstream(entries + "/quellora-icon.desktop")
            << "[Desktop Entry]\nType=Application\nName=Quellora\nExec=" << Program
            << "\nIcon=" << (Dir / "blue.png") << "\n";

        Reg.SetAppUserModelID(Id);
        Reg.SetAppName("Quellora");
        Reg.SetAppExecutable(Program);
    }
    // remove_all takes a plain file as well as a folder, which matters after the failure test,
    // where "applications" is a file. With the error code passed, a failed removal does not throw.
    void TearDown() override {
        std::error_code ignored;
        for (const char* folder : {"/applications", "/Microsoft"})
            std::filesystem::remove_all(DataHome() + folder, ignored);
        RegistryFixture::TearDown();
    }

    // The variable must be set, because a std::string cannot be built from a null pointer.
    static std::string DataHome() { return std::getenv("XDG_DATA_HOME"); }
    // The name is the expected file name without its extension, after invalid characters have been
    // replaced, so it can differ from the name given to Reg.
    static std::string Link(bool global, const std::string& name = "Quellora") {
        const std::string folder =
            global ? std::string(std::getenv("PLATFORM_SYSTEM_ROOT")) + "/usr/local/share/applications"
                   : DataHome() + "/applications";
        return folder + "/" + name + ".desktop";
    }
    // Built from the constant Id and not from Reg, so it does not follow a test that sets another
    // identifier.
    static std::string Key(bool global) {
        return std::string(global ? "HKLM" : "HKCU") + "\\Software\\Classes\\AppUserModelId\\" + Id;
    }
    // There is one path for both scopes: even an all-users registration is expected to put its
    // icon below the user's data folder.
    static std::string GeneratedIcon() {
        return DataHome() + "/Microsoft/Windows/Notifications/ActionCenter/" + Id + ".ico";
    }

    std::string Program;
    TAppRegistration Reg;
};

// Both scopes run in one test, so the second pass also relies on the first having cleaned up:
// Registered(!global) must be false there.
TEST_F(AppRegistrationTest, RegistersAndUnregistersPerUserAndForAllUsers) {
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global ? "all users" : "per user");
        // In the per-user pass this is false, which shows that registering for oneself needs no
        // administrator.
        Admin = global;
        Reg.RegisterApp(global);

        const std::string link = rtl::ReadFileBytes(Link(global));
        // The line break belongs to the searched text, so a value with anything appended to it
        // does not match.
        EXPECT_NE(link.find("X-AppUserModelID=" + Id + "\n"), std::string::npos) << link;
        EXPECT_NE(link.find("Exec=" + Program + "\n"), std::string::npos) << link;
        EXPECT_NE(link.find("Path=" + Dir.Path() + "\n"), std::string::npos) << link;
        EXPECT_NE(link.find("Icon=" + GeneratedIcon() + "\n"), std::string::npos) << link;
        // The validator is optional: where the command is not found, this check is skipped.
        if (system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
            EXPECT_EQ(system(("desktop-file-validate '" + Link(global) + "' >/dev/null 2>&1").c_str()), 0);
        }

        // The generated icon is the program's icon as the desktop shows it.
        vcl::TIcon icon;
        icon.LoadFromFile(GeneratedIcon());
        ASSERT_FALSE(icon.Empty());
        // With four bytes a pixel and blue first, byte 4 is the blue part of the second pixel in
        // the second row.
        EXPECT_EQ(icon.Image().ScanLine(1)[4], 255); // blue
        EXPECT_EQ(TQuickReg::GetStringValue(Key(global), "DisplayName"), "Quellora");
        EXPECT_EQ(TQuickReg::GetStringValue(Key(global), "IconUri"), GeneratedIcon());
        EXPECT_FALSE(TQuickReg::ValueExists(Key(global), "ShowInSettings"));
        EXPECT_TRUE(Reg.Registered(global));
        EXPECT_FALSE(Reg.Registered(!global));
        EXPECT_TRUE(Reg.RegisteredAny());

        Reg.UnRegisterApp(global);
        EXPECT_FALSE(rtl::FileExists(Link(global)));
        EXPECT_FALSE(TQuickReg::KeyExists(Key(global)));
        // Only the identifier's own key goes; the parent, which other programs share, has to stay.
        EXPECT_TRUE(TQuickReg::KeyExists(global ? "HKLM\\Software\\Classes\\AppUserModelId"
                                                : "HKCU\\Software\\Classes\\AppUserModelId"));
        EXPECT_FALSE(rtl::FileExists(GeneratedIcon()));
        EXPECT_FALSE(Reg.RegisteredAny());
    }
}

TEST_F(AppRegistrationTest, UnRegisterAllClearsEveryScopeAndDoesNothingWhenNothingIsRegistered) {
    Reg.UnRegisterAll(); // nothing registered: no error, nothing made
    // These checks must come before the first RegisterApp, since unregistering leaves the parent
    // keys behind.
    EXPECT_FALSE(std::filesystem::exists(DataHome() + "/applications"));
    EXPECT_FALSE(TQuickReg::KeyExists("HKCU\\Software\\Classes"));

    Admin = true;
    Reg.RegisterApp(false);
    Reg.RegisterApp(true);
    // A link alone (the key gone) still counts as something to remove.
    ASSERT_TRUE(TQuickReg::DeleteKey(Key(true)));
    // Registered wants the key, not just the link, so UnRegisterAll cannot go by its answer alone
    // if the leftover link is to be removed.
    EXPECT_FALSE(Reg.Registered(true));
    Reg.UnRegisterAll();
    for (const bool global : {false, true}) {
        EXPECT_FALSE(rtl::FileExists(Link(global)));
        EXPECT_FALSE(TQuickReg::KeyExists(Key(global)));
    }
}

TEST_F(AppRegistrationTest, ShowInSettingsIsWrittenOnlyWhenSet) {
    Reg.SetRegistrationOptions({Registry});
    struct Case {
        TWinBoolean Value;
        bool Written;
        int Expected;
    };
    for (const Case& c : {Case{WinTrue, true, 1}, Case{WinFalse, true, 0}, Case{WinDefault, false, 0}}) {
        // Without this the 0 written for WinFalse would still be there in the WinDefault pass, and
        // ValueExists would find it.
        TQuickReg::DeleteKey(Key(false));
        Reg.SetAppShowInSettings(c.Value);
        Reg.RegisterApp(false);
        EXPECT_EQ(TQuickReg::ValueExists(Key(false), "ShowInSettings"), c.Written);
        // A missing value reads as 0, the same as WinFalse, so only the ValueExists check above
        // tells the two apart.
        EXPECT_EQ(TQuickReg::GetIntValue(Key(false), "ShowInSettings"), c.Expected);
    }
    EXPECT_FALSE(rtl::FileExists(Link(false))); // the start menu was not asked for
    EXPECT_TRUE(IsSet(WinFalse));
    EXPECT_FALSE(IsSet(WinDefault));
    // The second argument counts only for WinDefault: it yields true here, while WinFalse stays
    // false on the next line.
    EXPECT_TRUE(ToBoolean(WinDefault, true));
    EXPECT_FALSE(ToBoolean(WinFalse, true));
}

TEST_F(AppRegistrationTest, IconLocationWithAnIndexGoesIntoTheLinkButNotIntoIconUri) {
    // The text is split at the comma: the file goes into Icon and the 2 into X-IconIndex.
    Reg.SetAppIconPath(Program + ",2");
    Reg.RegisterApp(false);
    const std::string link = rtl::ReadFileBytes(Link(false));
    EXPECT_NE(link.find("Icon=" + Program + "\nX-IconIndex=2\n"), std::string::npos) << link;
    EXPECT_FALSE(TQuickReg::ValueExists(Key(false), "IconUri")); // "file,2" is no file
    EXPECT_FALSE(rtl::FileExists(GeneratedIcon()));

    // An icon file of its own is used as it is; no icon wanted means none at all.
    Reg.SetAppIconPath(Dir / "blue.png");
    Reg.RegisterApp(false);
    EXPECT_EQ(TQuickReg::GetStringValue(Key(false), "IconUri"), Dir / "blue.png");
    Reg.SetAppIconPath("");
    // Without this an empty path leads to the generated icon, as in the first test.
    Reg.SetWantsAppIconPath(false);
    EXPECT_EQ(Reg.GetAppIconPath(), "");
    Reg.RegisterApp(false);
    // The previous registration wrote IconUri under the same key, so registering again must also
    // remove values that no longer apply.
    EXPECT_FALSE(TQuickReg::ValueExists(Key(false), "IconUri"));
    EXPECT_EQ(rtl::ReadFileBytes(Link(false)).find("Icon="), std::string::npos);
}

TEST_F(AppRegistrationTest, LinkNamesAreValidFileNames) {
    Reg.SetRegistrationOptions({StartMenu});
    // Each invalid character becomes one underscore and dots stay, so "Up/../Out" turns into a
    // single file name and cannot lead out of the folder.
    for (const auto& [name, file] : {std::pair<std::string, std::string>{"A:B*C?", "A_B_C_"},
                                     {"Up/../Out", "Up_.._Out"},
                                     {"", "Quellora.exe"}}) { // no name: the program file's name
        Reg.SetAppName(name);
        Reg.RegisterApp(false);
        EXPECT_TRUE(rtl::FileExists(Link(false, file))) << name;
        Reg.UnRegisterApp(false);
        EXPECT_FALSE(rtl::FileExists(Link(false, file))) << name;
    }
}

TEST_F(AppRegistrationTest, FailuresRaiseTheFixedMessages) {
    auto message = [](auto&& action) {
        try {
            action();
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return std::string("<none>");
    };
    Reg.SetAppUserModelID("");
    EXPECT_EQ(message([&] { Reg.RegisterApp(false); }), "App User Model ID is empty.");
    EXPECT_EQ(message([&] { Reg.UnRegisterApp(false); }), "App User Model ID is empty.");
    Reg.UnRegisterAll(); // nothing of an empty identifier exists

    Reg.SetAppUserModelID(Id);
    Reg.SetRegistrationOptions({Registry});
    EXPECT_EQ(message([&] { Reg.RegisterApp(true); }), "Could not create registry class."); // no admin
    Admin = true;
    Reg.RegisterApp(true);
    // Admin was on just long enough to create the key; now the deletion has to fail and leave the
    // key in place.
    Admin = false;
    EXPECT_EQ(message([&] { Reg.UnRegisterApp(true); }), "Could not delete registry class.");
    EXPECT_TRUE(TQuickReg::KeyExists(Key(true)));

    // A start-menu folder that cannot take the link.
    Reg.SetRegistrationOptions({StartMenu});
    // The parent folder must exist first, because opening a stream does not create folders.
    std::filesystem::create_directories(DataHome());
    std::ofstream(DataHome() + "/applications") << "a file, not a folder";
    EXPECT_EQ(message([&] { Reg.RegisterApp(false); }), "Failed to register application in start menu.");
}

TEST_F(AppRegistrationTest, BackslashesInTheIdentifierStayInsideItsOwnKey) {
    // The identifier is a single backslash. Appended unchanged to the parent path it would name no
    // key of its own, and unregistering could take the neighbour "Other" with it.
    Reg.SetAppUserModelID("\\");
    Reg.SetRegistrationOptions({Registry});
    TQuickReg::CreateKey("HKCU\\Software\\Classes\\AppUserModelId\\Other");
    Reg.RegisterApp(false);
    Reg.UnRegisterApp(false);
    EXPECT_TRUE(TQuickReg::KeyExists("HKCU\\Software\\Classes\\AppUserModelId\\Other"));
}

TEST(CurrentAppRegistration, DescribesTheRunningProcess) {
    EXPECT_EQ(AppRegistration(), nullptr);
    InitializeAppRegistration();
    TCurrentAppRegistration* current = AppRegistration();
    ASSERT_NE(current, nullptr);
    // With no identifier set for the process, the getters below fall back to the program's file
    // name.
    SetProcessAppUserModelID("");
    EXPECT_EQ(current->GetAppExecutable(), rtl::ParamStr(0));
    EXPECT_EQ(current->GetAppUserModelID(), rtl::ExtractFileName(rtl::ParamStr(0)));
    EXPECT_EQ(current->GetAppName(), rtl::ExtractFileName(rtl::ParamStr(0)));
    current->SetAppUserModelID(Id);
    EXPECT_EQ(GetProcessAppUserModelID(), Id);
    current->SetAppExecutable("/elsewhere/Other.exe"); // the running program stays the program
    EXPECT_EQ(current->GetAppExecutable(), GetRunningProgramFile());
    // The identifier belongs to the whole process, so it is cleared again for tests that run
    // later.
    SetProcessAppUserModelID("");
    FinalizeAppRegistration();
    EXPECT_EQ(AppRegistration(), nullptr);
}

} // namespace
