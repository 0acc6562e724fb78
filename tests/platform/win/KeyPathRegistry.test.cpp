/*
 * Exercises a registry wrapper whose calls take a whole key path, in which the first component may
 * select the hive through a lookup function. The fixture passes a lookup that knows a single name,
 * and RegistryFixture supplies the empty hives. Within a test later steps build on the keys left
 * by earlier ones, so their order matters.
 */
#include "platform/win/KeyPathRegistry.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/win/RegistryFixture.h"

using namespace winapi;

namespace {

// A hive naming of the test's own: "MINE" is the current user's hive.
bool Mine(const std::string& component, HKEY& hive) {
    // Any other name leaves hive untouched and returns false, and the whole path is then taken
    // below the default hive.
    if (component != "MINE")
        return false;
    hive = HKEY_CURRENT_USER;
    return true;
}

class KeyPathRegistryTest : public RegistryFixture {
protected:
    TKeyPathRegistry Core{&Mine};
};

TEST_F(KeyPathRegistryTest, TheLookupNamesTheHiveAndOtherPathsUseTheDefault) {
    ASSERT_TRUE(Core.CreateKey("MINE\\Software\\Core"));
    ASSERT_TRUE(Core.WriteStringValue("MINE\\Software\\Core", "Name", "first"));
    EXPECT_EQ(Core.GetStringValue("Software\\Core", "Name"), "first");
    // A leading "Computer" is accepted in front of the hive's name and leads to the same key.
    EXPECT_EQ(Core.GetStringValue("Computer\\MINE\\Software\\Core", "Name"), "first");
    EXPECT_FALSE(Core.KeyExists("HKEY_CURRENT_USER\\Software\\Core")) << "not a name of this lookup";
    Core.SetAutomaticHive(false);
    EXPECT_FALSE(Core.KeyExists("MINE\\Software\\Core")) << "without automatic hives MINE is a key";
    EXPECT_TRUE(Core.KeyExists("Software\\Core"));
}

TEST_F(KeyPathRegistryTest, FailuresRaiseForTheCallerToHandle) {
    EXPECT_THROW(Core.GetIntValue("MINE\\Software\\Nope", "x"), rtl::ERegistryException);
    Core.SetDefaultHive(HKEY_LOCAL_MACHINE); // not an administrator
    EXPECT_THROW(Core.CreateKey("SOFTWARE\\Vendor"), rtl::ERegistryException);
    EXPECT_THROW(Core.WriteIntValue("SOFTWARE", "x", 1), rtl::ERegistryException);
    // The next operation starts afresh.
    EXPECT_TRUE(Core.CreateKey("MINE\\Software\\Fine"));
}

TEST_F(KeyPathRegistryTest, KeyActionsWorkOnTheLastComponentAndNeverAtTheRoot) {
    ASSERT_TRUE(Core.CreateKey("MINE\\Software\\Keys\\Foo"));
    ASSERT_TRUE(Core.WriteIntValue("MINE\\Software\\Keys\\Foo", "N", 7));
    // Foo itself is taken, so the copy gets a number after the last component.
    EXPECT_EQ(Core.CloneKey("MINE\\Software\\Keys\\Foo"), "Foo(2)");
    EXPECT_EQ(Core.GetIntValue("MINE\\Software\\Keys\\Foo(2)", "N"), 7);
    EXPECT_TRUE(Core.RenameKey("MINE\\Software\\Keys\\Foo(2)", "Bar"));
    // The target is a whole path, not a new name. Without a hive name it goes to the default hive,
    // which is also the one MINE stands for.
    EXPECT_TRUE(Core.MoveKey("MINE\\Software\\Keys\\Bar", "Software\\Moved", true));
    EXPECT_EQ(Core.GetIntValue("MINE\\Software\\Moved", "N"), 7);
    EXPECT_FALSE(Core.KeyExists("MINE\\Software\\Keys\\Bar"));
    // A key cannot be moved into its own subtree, even when the source is to be kept.
    EXPECT_THROW(Core.MoveKey("MINE\\Software\\Keys\\Foo", "Software\\Keys\\Foo\\Inner", false),
                 rtl::ERegistryException);
    // The missing middle component must stop the call; the existing key Software merely shares the
    // name of the last one and has to survive.
    EXPECT_FALSE(Core.DeleteKey("MINE\\Missing\\Software"));
    EXPECT_TRUE(Core.KeyExists("MINE\\Software"));
    // The clone was renamed to Bar and then moved away, so its source is all that remains.
    EXPECT_EQ(Core.GetKeyNames("MINE\\Software\\Keys"), std::vector<std::string>{"Foo"});
}

} // namespace
