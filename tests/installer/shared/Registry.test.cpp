/*
 * Exercises the registry wrapper: how hive names and paths resolve, how failures are reported, and
 * how keys and values are created, moved, cloned and deleted. The first test calls static lookups
 * without any registry content. The others run on RegistryFixture, whose Admin flag decides
 * whether keys can be made under the machine hive.
 */
#include "installer/shared/Tarn.Registry.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/win/RegistryFixture.h"

using namespace Tarn;
using winapi::HKEY_CURRENT_USER;
using winapi::HKEY_LOCAL_MACHINE;

namespace {

using TarnRegistryTest = RegistryFixture;

TEST(TarnHiveNames, LookupIsExactAndNamesAreCanonical) {
    struct Case {
        const char* Text;
        winapi::HKEY Fallback;
        winapi::HKEY Expected;
    };
    // The fallback differs from the expected hive wherever a name should match, so a lookup that
    // merely returned it would be caught. Lower-case hkcu matches nothing and yields the fallback.
    for (const Case& c : {Case{"hkcu", HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE},
                          Case{"HKCU", HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER},
                          Case{"HKEY_MACHINE", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE},
                          Case{"HKEY_DD", HKEY_CURRENT_USER, winapi::HKEY_DYN_DATA},
                          Case{"HKEY_LOCAL_MACHINE", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE},
                          Case{"", HKEY_CURRENT_USER, HKEY_CURRENT_USER}}) {
        EXPECT_EQ(TWinRegistry::StringToHive(c.Text, c.Fallback), c.Expected) << c.Text;
    }
    EXPECT_EQ(TWinRegistry::HiveToString(winapi::HKEY_CURRENT_CONFIG), "HKEY_CURRENT_CONFIG");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_CURRENT_USER), "HKEY_CURRENT_USER");
    EXPECT_EQ(TWinRegistry::HiveToString(0x12345), "Unknown");
}

TEST_F(TarnRegistryTest, ShortFormsInAnyCaseNameTheSameKey) {
    Admin = true;
    const std::string app = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quellora";
    TWinRegistry reg;
    ASSERT_TRUE(reg.CreateKey("HKEY_LOCAL_MACHINE\\" + app));
    ASSERT_TRUE(reg.WriteStringValue("HKLM\\" + app, "DisplayVersion", "1.2.0.0"));
    // Paths are looser than StringToHive: lower-case hklm, a leading Computer and a value name in
    // another case are accepted.
    EXPECT_EQ(reg.GetStringValue("hklm\\" + app, "DisplayVersion"), "1.2.0.0");
    EXPECT_EQ(reg.GetStringValue("Computer\\HKEY_LOCAL_MACHINE\\" + app, "displayversion"), "1.2.0.0");
    EXPECT_FALSE(reg.KeyExists("HKEY_CURRENT_USER\\" + app));
}

TEST_F(TarnRegistryTest, FailuresAreSilentUnlessAsked) {
    TWinRegistry reg;
    EXPECT_EQ(reg.GetStringValue("HKCU\\Software\\Nope", "x"), "");
    EXPECT_EQ(reg.GetIntValue("HKCU\\Software\\Nope", "x"), 0);
    EXPECT_FALSE(reg.CreateKey("HKLM\\SOFTWARE\\Vendor")); // not an administrator
    // While errors are silenced, a missing value reads as an empty string or 0, just as a stored
    // one could; from here on the same calls throw.
    reg.SetSilenceErrors(false);
    EXPECT_THROW(reg.GetIntValue("HKCU\\Software\\Nope", "x"), rtl::ERegistryException);
    EXPECT_THROW(reg.CreateKey("HKLM\\SOFTWARE\\Vendor"), rtl::ERegistryException);
    // The next operation starts afresh.
    EXPECT_TRUE(reg.CreateKey("HKCU\\Software\\Fine"));
}

TEST_F(TarnRegistryTest, MissingParentsNeverActAtTheRoot) {
    TWinRegistry reg;
    ASSERT_TRUE(reg.CreateKey("HKCU\\Software\\Keep"));
    // HKCU\Missing does not exist. If that were ignored and the delete ran from the hive's root,
    // it would hit HKCU\Software, which is why the path ends in that name.
    EXPECT_FALSE(reg.DeleteKey("HKCU\\Missing\\Software"));
    EXPECT_TRUE(reg.KeyExists("HKCU\\Software\\Keep"));
    EXPECT_FALSE(reg.MoveKey("HKCU\\Missing\\Software", "Elsewhere", true));
    EXPECT_TRUE(reg.KeyExists("HKCU\\Software"));
    EXPECT_FALSE(reg.KeyExists("HKCU\\Elsewhere"));
}

TEST_F(TarnRegistryTest, QuickRegWritesAndReadsBack) {
    const std::string key = "HKCU\\Software\\Quick";
    ASSERT_TRUE(TQuickReg::CreateKey(key));
    EXPECT_TRUE(TQuickReg::WriteValue(key, "Flag", true));
    EXPECT_EQ(TQuickReg::GetIntValue(key, "Flag"), 1);
    EXPECT_TRUE(TQuickReg::GetBoolValue(key, "Flag"));
    EXPECT_TRUE(TQuickReg::WriteValue(key, "Name", "Quellora"));
    EXPECT_EQ(TQuickReg::GetStringValue(key, "Name"), "Quellora");
    // Writing a value does not create its key.
    EXPECT_FALSE(TQuickReg::WriteValue("HKCU\\Software\\NoSuchKey", "Name", "x"));
    EXPECT_TRUE(TQuickReg::ValueExists(key, "Name"));
    EXPECT_TRUE(TQuickReg::DeleteValue(key, "Name"));
    // The second argument is a bare name, and the key stays under the same parent.
    EXPECT_TRUE(TQuickReg::RenameKey(key, "Quick2"));
    EXPECT_TRUE(TQuickReg::KeyExists("HKCU\\Software\\Quick2"));
    EXPECT_TRUE(TQuickReg::DeleteKey("HKCU\\Software\\Quick2"));

    TWinRegistry reg;
    ASSERT_TRUE(reg.CreateKey("HKCU\\Software\\C\\Foo(2)"));
    ASSERT_TRUE(reg.CreateKey("HKCU\\Software\\C\\Foo"));
    // Foo(2) is taken, so the clone gets the next number; CloneKey returns the bare name, not the
    // path.
    EXPECT_EQ(reg.CloneKey("HKCU\\Software\\C\\Foo"), "Foo(3)");
    EXPECT_EQ(reg.GetKeyNames("HKCU\\Software\\C"), (std::vector<std::string>{"Foo", "Foo(2)", "Foo(3)"}));
}

} // namespace
