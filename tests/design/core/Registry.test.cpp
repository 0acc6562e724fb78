/*
 * Runs the registry wrapper against the fixture's registry, through an FXRegistry object and
 * through the static FXQuickReg calls. Paths carry their hive as a first part or fall back to a
 * default hive. Failures show up in two ways, as a neutral return value and sometimes as a
 * message, so the fixture collects messages in a list and the tests check both. The list grows
 * through a test, and comparing it whole also proves that the earlier calls were silent.
 */
#include "design/core/Lumo.Registry.h"
#include "tests/platform/win/RegistryFixture.h"

using namespace Lumo;

namespace {

class FXRegistryTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        SetRegistryMessageHandler([this](const std::string& text) { Messages.push_back(text); });
    }
    void TearDown() override {
        // The handler captures the fixture, so it is removed before the fixture object dies.
        SetRegistryMessageHandler(nullptr);
        RegistryFixture::TearDown();
    }
    std::vector<std::string> Messages;
    FXRegistry Reg;
};

const char* const ReadError = "Windows Registry Error: Cannot read from the Windows Registry";
const char* const AccessDenied = "Windows Registry Error: Access Denied";

TEST_F(FXRegistryTest, HiveNamesAreExactAndComputerPrefixIsDropped) {
    // Without this flag, writes to the machine hive are refused, as a later test shows.
    Admin = true;
    // Writing a value does not create its key, so the same write succeeds only after CreateKey.
    EXPECT_FALSE(Reg.WriteStringValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes", "v", "x")); // key missing
    Messages.clear();
    ASSERT_TRUE(Reg.CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes"));
    ASSERT_TRUE(Reg.WriteStringValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes", "v", "x"));
    EXPECT_EQ(Reg.GetStringValue("Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes", "v"), "x");
    // Lower case and short forms name keys under the default hive.
    ASSERT_TRUE(Reg.CreateKey("hkey_local_machine\\SOFTWARE"));
    ASSERT_TRUE(Reg.CreateKey("HKLM\\SOFTWARE"));
    // The unrecognised hive name became an ordinary key, so the full path has it below the current
    // user's hive.
    EXPECT_TRUE(Reg.KeyExists("HKEY_CURRENT_USER\\hkey_local_machine\\SOFTWARE"));
    EXPECT_TRUE(Reg.KeyExists("HKLM\\SOFTWARE"));
    EXPECT_TRUE(Reg.KeyExists("HKEY_CURRENT_USER\\HKLM"));
    // From here on the chosen hive applies and the path is taken literally, so a hive name at its
    // front is looked up as a subkey.
    Reg.SetManualHive(winapi::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(Reg.KeyExists("SOFTWARE\\Classes"));
    EXPECT_FALSE(Reg.KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes")); // no hive taken from the path
}

TEST_F(FXRegistryTest, MissingValuesGiveNeutralResultsAndTheDocumentedMessages) {
    // A missing string reads as empty without a message, while a missing integer gives 0 and
    // reports a read error.
    EXPECT_EQ(Reg.GetStringValue("HKEY_CURRENT_USER\\Software\\Nope", "x"), "");
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Reg.GetIntValue("HKEY_CURRENT_USER\\Software\\Nope", "x"), 0);
    EXPECT_EQ(Messages, std::vector<std::string>{ReadError});
    EXPECT_FALSE(Reg.WriteIntValue("HKEY_CURRENT_USER\\Software\\Nope", "x", 1));
    EXPECT_EQ(Messages.back(), AccessDenied);
    // Failures caused by a missing key do not leave an error code behind, so callers have to rely
    // on the result or the message.
    EXPECT_EQ(Reg.GetLastError(), TRegistryError::reNone);
}

TEST_F(FXRegistryTest, ValuesOfEveryKindRoundTrip) {
    const std::string key = "HKEY_CURRENT_USER\\Software\\Lumo";
    ASSERT_TRUE(Reg.CreateKey(key));
    // The type of the argument picks the kind of value stored; the reads below use the matching
    // getter.
    EXPECT_TRUE(Reg.WriteValue(key, "b", true));
    EXPECT_TRUE(Reg.WriteValue(key, "i", -1));
    EXPECT_TRUE(Reg.WriteValue(key, "s", "text"));
    EXPECT_TRUE(Reg.WriteValue(key, "f", 1.25));
    EXPECT_TRUE(Reg.WriteCurrency(key, "c", rtl::Currency::FromDouble(2.5)));
    EXPECT_TRUE(Reg.WriteDateTimeValue(key, "d", 45000.5));
    EXPECT_EQ(Reg.GetIntValue(key, "b"), 1); // True is the double word 1
    EXPECT_TRUE(Reg.GetBooleanValue(key, "b"));
    EXPECT_EQ(Reg.GetStringValue(key, "s"), "text");
    EXPECT_EQ(Reg.GetFloatValue(key, "f"), 1.25);
    // Currency is held as a whole number of ten-thousandths, so 2.5 becomes 25000.
    EXPECT_EQ(Reg.GetCurrencyValue(key, "c").Scaled, 25000);
    EXPECT_EQ(Reg.GetDateTimeValue(key, "d"), 45000.5);
    EXPECT_EQ(Reg.GetValueAsString(key, "i"), "-1");
    EXPECT_EQ(Reg.GetValueAsString(key, "s"), "text");
    // Floats are stored as binary data, which has no text form here, so the result is empty
    // although the value exists.
    EXPECT_EQ(Reg.GetValueAsString(key, "f"), "");
    EXPECT_EQ(Reg.GetValueType(key, "f"), TRegDataType::rdBinary);
    // Names come back in the order they were written, not sorted.
    EXPECT_EQ(Reg.GetValueNames(key), (std::vector<std::string>{"b", "i", "s", "f", "c", "d"}));
    EXPECT_TRUE(Reg.DeleteValue(key, "s"));
    EXPECT_FALSE(Reg.GetValueExists(key, "s"));
    EXPECT_TRUE(Messages.empty());

    winapi::TRegistry raw;
    ASSERT_TRUE(raw.OpenKey("Software\\Lumo", false));
    // The -1 written above has all 32 bits set, which reads as 4294967295 when taken as unsigned.
    EXPECT_EQ(RegistryReadCardinal(raw, "i"), 4294967295u);
}

TEST_F(FXRegistryTest, CloneRenameMoveAndCopy) {
    const std::string base = "HKEY_CURRENT_USER\\Software\\Keys\\";
    ASSERT_TRUE(Reg.CreateKey(base + "Foo\\Sub"));
    ASSERT_TRUE(Reg.WriteIntValue(base + "Foo\\Sub", "n", 5));
    ASSERT_TRUE(Reg.CreateKey(base + "Foo(2)"));
    // The copy takes the first free number from 2 up. Foo(2) was created above, so this one
    // becomes Foo(3), with its subkeys and values.
    EXPECT_EQ(Reg.CloneKey(base + "Foo"), "Foo(3)");
    EXPECT_EQ(Reg.GetIntValue(base + "Foo(3)\\Sub", "n"), 5);
    EXPECT_EQ(Reg.CloneKey(base + "Missing"), "");

    // True here does not prove that a rename took place; a caller who needs to know must check the
    // keys.
    EXPECT_TRUE(Reg.RenameKey(base + "Foo(3)", "Foo(2)")); // target exists: nothing changes
    EXPECT_TRUE(Reg.KeyExists(base + "Foo(3)"));
    EXPECT_FALSE(Reg.RenameKey(base + "Missing", "Other"));
    EXPECT_TRUE(Reg.RenameKey(base + "Foo(3)", "Bar"));
    EXPECT_FALSE(Reg.KeyExists(base + "Foo(3)"));

    // The target is a path from the hive root, unlike RenameKey, which takes a bare name and stays
    // under the same parent.
    EXPECT_TRUE(Reg.CopyKey(base + "Bar", "Software\\Copied"));
    EXPECT_EQ(Reg.GetIntValue("HKEY_CURRENT_USER\\Software\\Copied\\Sub", "n"), 5);
    EXPECT_TRUE(Reg.KeyExists(base + "Bar"));
    EXPECT_TRUE(Reg.MoveKey(base + "Bar", "Software\\Moved", true));
    EXPECT_FALSE(Reg.KeyExists(base + "Bar"));
    EXPECT_FALSE(Reg.MoveKey(base + "Foo", "Software\\Keys\\Foo\\Inner", false)); // into itself
    // Only the move into itself reported anything; cloning or renaming the missing key failed
    // silently.
    EXPECT_EQ(Messages, std::vector<std::string>{AccessDenied});
}

TEST_F(FXRegistryTest, KeyActionsNeverFallBackToTheHiveRoot) {
    ASSERT_TRUE(Reg.CreateKey("HKEY_CURRENT_USER\\Software\\Keep"));
    // The parent is missing, but a key with the same last name exists at the root. Acting on the
    // last name alone would delete the whole Software key.
    EXPECT_FALSE(Reg.DeleteKey("HKEY_CURRENT_USER\\Missing\\Software"));
    EXPECT_TRUE(Reg.KeyExists("HKEY_CURRENT_USER\\Software\\Keep"));
    EXPECT_FALSE(Reg.KeyExists("HKEY_CURRENT_USER\\Missing\\Software"));
    EXPECT_EQ(Reg.CloneKey("HKEY_CURRENT_USER\\Missing\\Software"), "");
    // A clone made at the root by mistake would have had this name.
    EXPECT_FALSE(Reg.KeyExists("HKEY_CURRENT_USER\\Software(2)"));
    EXPECT_FALSE(Reg.RenameKey("HKEY_CURRENT_USER\\Missing\\Software", "Gone"));
    EXPECT_TRUE(Reg.KeyExists("HKEY_CURRENT_USER\\Software"));
    // Creating below a missing parent creates the whole path, not a key at the root.
    EXPECT_TRUE(Reg.CreateKey("HKEY_CURRENT_USER\\New\\Deeper\\Leaf"));
    EXPECT_TRUE(Reg.KeyExists("HKEY_CURRENT_USER\\New\\Deeper\\Leaf"));
    EXPECT_FALSE(Reg.KeyExists("HKEY_CURRENT_USER\\Leaf"));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FXRegistryTest, MachineHiveWritesAreRefusedWithAMessage) {
    EXPECT_FALSE(Reg.CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor"));
    EXPECT_EQ(Messages, std::vector<std::string>{AccessDenied});
    // Reading the machine hive needs no administrator rights. This shell folder resolves to a
    // directory under the fixture's own root.
    EXPECT_EQ(FXQuickReg::GetStringValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                                         "Explorer\\Shell Folders",
                                         "Common Programs"),
              Dir / "system/usr/local/share/applications");
}

TEST_F(FXRegistryTest, QuickRegUsesTheCreationDefaults) {
    EXPECT_TRUE(FXQuickReg::CreateKey("HKEY_CURRENT_USER\\Software\\Quick"));
    EXPECT_TRUE(FXQuickReg::KeyExists("HKEY_CURRENT_USER\\Software\\Quick"));
    EXPECT_TRUE(FXQuickReg::KeyExists("Software\\Quick")); // default hive
    EXPECT_TRUE(FXQuickReg::RenameKey("Software\\Quick", "Quick2"));
    // A missing value gives false both for the existence test and for the delete.
    EXPECT_FALSE(FXQuickReg::GetValueExists("Software\\Quick2", "v"));
    EXPECT_FALSE(FXQuickReg::DeleteValue("Software\\Quick2", "v"));
    EXPECT_TRUE(FXQuickReg::DeleteKey("Software\\Quick2"));
    EXPECT_FALSE(FXQuickReg::KeyExists("Software\\Quick2"));
}

} // namespace
