/*
 * Drives TRegistry against hive files in a temporary folder, from typed values and paths to
 * rights, desktop-supplied settings, damaged files and competing processes. Many tests open a key
 * of the user's hive through Open and then work on the fixture's one Reg, while separate objects
 * with KEY_READ act as readers. Hives are cached in the process, so a test that wants the file
 * itself read calls RegistryStore::FlushCache first. Some tests go below TRegistry and edit, parse
 * or serialize the hive directly, or fork writers that share the file.
 */
#include "platform/win/Registry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "tests/platform/win/RegistryFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace winapi;

namespace {

class RegistryTest : public RegistryFixture {
protected:
    // Opens (creating) a key of HKCU for writing.
    TRegistry& Open(const std::string& key) {
        // The root comes first because the path is opened below it. The returned reference is the
        // shared Reg, so a second call within a test moves the same object to another key.
        Reg.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(Reg.OpenKey(key, true));
        return Reg;
    }
    TRegistry Reg;
};

TEST_F(RegistryTest, TypedValuesRoundTripWithTheirTypeAndSize) {
    TRegistry& reg = Open("Software\\Test");
    reg.WriteString("Text", "Grüße");
    reg.WriteExpandString("Expand", "%HOME%/x");
    reg.WriteInteger("Int", -5);
    reg.WriteBool("Flag", true);
    reg.WriteFloat("Float", 2.5);
    reg.WriteDateTime("When", 45000.75);
    reg.WriteCurrency("Money", rtl::Currency{123456});
    // The length is given because the data begins with a zero byte, at which a plain literal would
    // end.
    reg.WriteBinaryData("Bytes", std::string("\x00\x01\xFF", 3));
    reg.WriteInt64("Big", -1234567890123LL);
    // In a multi-string an empty entry marks the end of the list, so the last element does not
    // come back and two strings are read.
    reg.WriteMultiString("List", {"a", "b c", ""});
    reg.CloseKey();

    RegistryStore::FlushCache(); // read back from the file
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Test"));
    EXPECT_EQ(reg.ReadString("Text"), "Grüße");
    EXPECT_EQ(reg.ReadExpandString("Expand"), "%HOME%/x");
    EXPECT_EQ(reg.ReadInteger("Int"), -5);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(reg.ReadFloat("Float"), 2.5);
    EXPECT_EQ(reg.ReadDateTime("When"), 45000.75);
    EXPECT_EQ(reg.ReadCurrency("Money"), rtl::Currency{123456});
    EXPECT_EQ(reg.ReadBinaryData("Bytes"), std::string("\x00\x01\xFF", 3));
    EXPECT_EQ(reg.ReadInt64("Big"), -1234567890123LL);
    EXPECT_EQ(reg.ReadMultiString("List"), (std::vector<std::string>{"a", "b c"}));

    struct Case {
        const char* Name;
        TRegDataType Type;
        int Size;
    };
    // Text sizes count UTF-16 units of two bytes with the closing zero: "Grüße" has 5 letters, (5
    // + 1) * 2 = 12, and "%HOME%/x" gives (8 + 1) * 2 = 18. Floats are stored as 8 binary bytes. A
    // 64-bit integer has a size but reports rdUnknown, so only the size of -1 tells a missing
    // value apart.
    for (const Case& c :
         {Case{"Text", TRegDataType::rdString, 12}, Case{"Expand", TRegDataType::rdExpandString, 18},
          Case{"Int", TRegDataType::rdInteger, 4}, Case{"Float", TRegDataType::rdBinary, 8},
          Case{"Bytes", TRegDataType::rdBinary, 3}, Case{"Big", TRegDataType::rdUnknown, 8},
          Case{"Missing", TRegDataType::rdUnknown, -1}}) {
        EXPECT_EQ(reg.GetDataType(c.Name), c.Type) << c.Name;
        EXPECT_EQ(reg.GetDataSize(c.Name), c.Size) << c.Name;
    }
    EXPECT_EQ(reg.GetDataAsString("Int"), "-5");
    // With true the text carries the type in front, followed by two hex digits for each byte.
    EXPECT_EQ(reg.GetDataAsString("Bytes", true), "binary:0001FF");
}

TEST_F(RegistryTest, MissingAndMistypedValuesFollowThePlatformRules) {
    TRegistry& reg = Open("Software\\Test");
    reg.WriteInteger("Int", 7);
    reg.WriteString("Text", "x");
    // Missing strings and binary data read as empty, whereas the rows below show that a missing
    // integer or float raises.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.ReadBinaryData("Missing"), "");
    struct Case {
        std::function<void()> Read;
        const char* Message;
    };
    const Case cases[] = {
        {[&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { reg.ReadFloat("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { reg.ReadString("Int"); }, "Invalid data type for 'Int'"},
        {[&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {[&] { reg.ReadFloat("Int"); }, "Invalid data type for 'Int'"},
    };
    for (const Case& c : cases) {
        // A plain EXPECT_THROW would not compare the message. ADD_FAILURE does not end the test,
        // so the remaining rows still run.
        try {
            c.Read();
            ADD_FAILURE() << "no exception for " << c.Message;
        } catch (const rtl::ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirCase) {
    TRegistry& reg = Open("Software\\MixedCase");
    reg.WriteString("Zeta", "1");
    reg.WriteString("Alpha", "2");
    reg.WriteString("ZETA", "3"); // the same value
    // Values are listed in the order they were created and under the spelling of the first write;
    // writing "ZETA" replaced only the data of "Zeta".
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(reg.ReadString("zeta"), "3");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\mixedcase", false));
    // The path repeats the spelling used to open the key, not the one it was created with.
    EXPECT_EQ(reg.GetCurrentPath(), "SOFTWARE\\mixedcase");
    EXPECT_TRUE(reg.ValueExists("ALPHA"));
    reg.CreateKey("beta");
    reg.CreateKey("Alpha");
    reg.CreateKey("ALPHA");
    // Subkeys are listed sorted, unlike values: beta was created first and comes second. Creating
    // "ALPHA" adds nothing and leaves the name as "Alpha".
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Alpha", "beta"}));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("Software", false));
    EXPECT_EQ(reg.GetKeyNames().size(), 1u + 1u); // MixedCase and the desktop-answered Microsoft
}

// Names that are not UTF-8 follow one rule when set and when the hive is read back: their ASCII
// letters ignore case, every other byte counts as it is.
TEST_F(RegistryTest, NamesThatAreNotUtf8KeepTheirValuesAfterReadingBack) {
    struct Case {
        std::string First, Second;
        bool Same;
    };
    // 0xC3 and 0xE3 differ by 0x20, just as ASCII capitals and small letters do, yet as stray
    // bytes they are different names. The pair C3 84 and C3 A4 is a valid Ä and ä and therefore
    // matches. The second row splits its literals because the letter A would otherwise be read as
    // another digit of the hex escape.
    const Case cases[] = {
        {"A\xFF", "a\xFF", true},
        {"\xFF"
         "A",
         "\xFF"
         "a",
         true},
        {"x\xC3", "x\xE3", false},
        {"\xC3\x84", "\xC3\xA4", true}, // valid UTF-8: the non-ASCII letters ignore case too
    };
    // A number of its own gives each row a separate key, so that the values of one row do not
    // count in the next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        TRegistry& reg = Open("Software\\Bytes" + std::to_string(n++));
        reg.WriteString(c.First, "1");
        reg.WriteString(c.Second, "2");
        reg.WriteString("other", "3");
        // If both names are the same value, the second write replaces the first: two names remain
        // and First reads "2". Otherwise there are three and First keeps "1". Running this before
        // and after the flush compares the rule used when setting with the one used when loading.
        const auto check = [&] {
            EXPECT_EQ(reg.GetValueNames().size(), c.Same ? 2u : 3u);
            EXPECT_EQ(reg.ReadString(c.First), c.Same ? "2" : "1");
            EXPECT_EQ(reg.ReadString(c.Second), "2");
        };
        check();
        RegistryStore::FlushCache();
        check();
        reg.CloseKey();
    }
}

TEST_F(RegistryTest, PathsAreRelativeToTheOpenKeyUnlessTheyStartAtTheRoot) {
    TRegistry& reg = Open("Software\\App");
    EXPECT_TRUE(reg.OpenKey("Sub", true));
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\App\\Sub");
    // The leading backslash starts at the hive's root; without it the path would be looked up
    // below the open Sub.
    EXPECT_TRUE(reg.OpenKey("\\Software\\App", false));
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\App");
    EXPECT_FALSE(reg.OpenKey("Nope", false));
    EXPECT_EQ(reg.GetCurrentPath(), "Software\\App"); // a failed open keeps the open key
    EXPECT_TRUE(reg.KeyExists("Sub"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\App\\Sub"));
    EXPECT_FALSE(reg.KeyExists("\\Sub"));
}

TEST_F(RegistryTest, DeleteKeyRemovesEverythingBelow) {
    // Opening with creation also makes the keys in between, so a single call builds the whole
    // chain that is deleted below.
    TRegistry& reg = Open("Software\\App\\A\\B");
    reg.WriteString("v", "x");
    reg.CloseKey();
    EXPECT_TRUE(reg.DeleteKey("Software\\App"));
    EXPECT_FALSE(reg.KeyExists("Software\\App\\A\\B"));
    EXPECT_FALSE(reg.KeyExists("Software\\App"));
    // Deleting what is already gone is reported as false and does not raise.
    EXPECT_FALSE(reg.DeleteKey("Software\\App"));
    EXPECT_FALSE(reg.DeleteKey("")); // never the hive's root
}

TEST_F(RegistryTest, MoveKeyCopiesTypesAndSubkeysAndRespectsAnExistingTarget) {
    TRegistry& reg = Open("Software\\From\\Child");
    reg.WriteInteger("n", 3);
    // The path has to be absolute here, because Child is still open and a relative one would start
    // there.
    reg.OpenKey("\\Software\\From", false);
    reg.WriteBinaryData("b", "xy");
    reg.CloseKey();
    reg.OpenKey("Software", false);
    // Both names are relative to the open key Software. With false the source stays, so this is a
    // copy.
    reg.MoveKey("From", "To", false);
    EXPECT_TRUE(reg.KeyExists("From"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\To\\Child", false));
    EXPECT_EQ(reg.ReadInteger("n"), 3);
    ASSERT_TRUE(reg.OpenKey("\\Software\\To", false));
    EXPECT_EQ(reg.GetDataType("b"), TRegDataType::rdBinary);

    reg.OpenKey("\\Software", false);
    reg.CreateKey("Other");
    reg.MoveKey("To", "Other", true); // target exists: nothing happens
    EXPECT_TRUE(reg.KeyExists("To"));
    // The target is free this time, so true takes the source away and its subkey is found under
    // the new name.
    reg.MoveKey("From", "Moved", true);
    EXPECT_FALSE(reg.KeyExists("From"));
    EXPECT_TRUE(reg.KeyExists("Moved\\Child"));
}

TEST_F(RegistryTest, MachineHiveChangesNeedAnAdministrator) {
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // OpenKey reports the missing right as false, whereas CreateKey raises; callers have to handle
    // both.
    EXPECT_FALSE(Reg.OpenKey("SOFTWARE\\Vendor", true));
    EXPECT_THROW(Reg.CreateKey("SOFTWARE\\Vendor"), rtl::ERegistryException);

    // The fixture's check reads this member whenever it is asked, so the change also applies to
    // the Reg that already exists.
    Admin = true;
    ASSERT_TRUE(Reg.OpenKey("SOFTWARE\\Vendor", true));
    Reg.WriteString("Path", "/opt/x");
    Reg.CloseKey();

    Admin = false;
    EXPECT_FALSE(Reg.OpenKey("SOFTWARE\\Vendor", false)); // write access asked for
    ASSERT_TRUE(Reg.OpenKeyReadOnly("SOFTWARE\\Vendor"));
    EXPECT_EQ(Reg.ReadString("Path"), "/opt/x");
    // On a key opened for reading alone a write raises, while both deletions return false.
    EXPECT_THROW(Reg.WriteString("Path", "y"), rtl::ERegistryException);
    EXPECT_FALSE(Reg.DeleteValue("Path"));
    EXPECT_FALSE(Reg.DeleteKey("\\SOFTWARE\\Vendor"));

    // The access passed to the constructor is what OpenKey asks for, so the same call that was
    // refused to Reg above succeeds here.
    TRegistry reader(KEY_READ);
    reader.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reader.OpenKey("SOFTWARE\\Vendor", false));
}

TEST_F(RegistryTest, SeveralValuesAreWrittenTogetherOrNotAtAll) {
    TRegistry& reg = Open("Software\\Group");
    reg.WriteString("B", "old");
    reg.WriteRawValues(
        {{"A", REG_SZ, "1"}, {"B", REG_DWORD, std::string("\x02\0\0\0", 4)}, {"C", REG_SZ, "3"}});
    // B was there before the group and keeps its first place, although its type changes from text
    // to a number; A and C follow in the order given. The four bytes are little-endian, hence the
    // 2.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(reg.ReadInteger("B"), 2);
    reg.CloseKey();

    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    Admin = true;
    ASSERT_TRUE(Reg.OpenKey("SOFTWARE\\Vendor", true));
    // The right is withdrawn after the key is open, so that the failure happens inside
    // WriteRawValues and not in OpenKey. Afterwards not even the first of the two values may
    // exist.
    Admin = false;
    EXPECT_THROW(Reg.WriteRawValues({{"A", REG_SZ, "1"}, {"B", REG_SZ, "2"}}), rtl::ERegistryException);
    EXPECT_TRUE(Reg.GetValueNames().empty());
}

TEST_F(RegistryTest, HivesWithoutAStoreCannotBeOpened) {
    Reg.SetRootKey(HKEY_PERFORMANCE_DATA);
    EXPECT_FALSE(Reg.OpenKey("x", true));
    EXPECT_FALSE(Reg.KeyExists("x"));
}

TEST_F(RegistryTest, DesktopAnswersWindowsSettingsTheHiveDoesNotHold) {
    TRegistry reg(KEY_READ);
    // Nothing has been written to this hive and no root was set: the key opens because the desktop
    // answers for it, and the user's hive is the default root.
    ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", false));
    EXPECT_EQ(reg.ReadInteger("AppsUseLightTheme"), 1); // no desktop setting: light
    Desktop["org.gnome.desktop.interface color-scheme"] = "prefer-dark";
    // The desktop is asked again at each read, so the change shows without reopening the key. The
    // value asks for light, which is why prefer-dark gives 0.
    EXPECT_EQ(reg.ReadInteger("AppsUseLightTheme"), 0);

    // The hive's own value wins.
    TRegistry& writer = Open("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
    writer.WriteInteger("AppsUseLightTheme", 1);
    EXPECT_EQ(reg.ReadInteger("AppsUseLightTheme"), 1);
    // The hive's own value and the one the desktop still answers are listed together, and the name
    // held by both appears once.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"AppsUseLightTheme", "SystemUsesLightTheme"}));

    ASSERT_TRUE(reg.OpenKey("\\Control Panel\\Desktop", false));
    EXPECT_EQ(reg.ReadString("WheelScrollLines"), "3");
    EXPECT_FALSE(reg.ValueExists("Wallpaper"));
    // The setting is a URI, so the scheme is removed and %20 decoded before the path is returned.
    // The option "wallpaper" means tiling, which shows as TileWallpaper 1 with WallpaperStyle 0.
    Desktop["org.gnome.desktop.background picture-uri"] = "file:///usr/share/backgrounds/a%20b.png";
    Desktop["org.gnome.desktop.background picture-options"] = "wallpaper";
    EXPECT_EQ(reg.ReadString("Wallpaper"), "/usr/share/backgrounds/a b.png");
    EXPECT_EQ(reg.ReadString("WallpaperStyle"), "0");
    EXPECT_EQ(reg.ReadString("TileWallpaper"), "1");
    const std::string cache = reg.ReadBinaryData("TranscodedImageCache");
    ASSERT_GT(cache.size(), 24u);
    // The path starts at offset 24 in little-endian UTF-16, so each ASCII letter is followed by a
    // zero byte.
    EXPECT_EQ(cache.substr(24, 4), std::string("/\0u\0", 4));

    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\DWM", false));
    EXPECT_FALSE(reg.ValueExists("AccentColor"));
    Desktop["org.gnome.desktop.interface accent-color"] = "blue"; // #3584e4
    // The value holds the channels in reverse below an opaque alpha: red 35, green 84 and blue e4
    // become FF E4 84 35. The cast is needed because ReadInteger returns such a value as a
    // negative number.
    EXPECT_EQ(static_cast<uint32_t>(reg.ReadInteger("AccentColor")), 0xFFE48435u);
}

TEST_F(RegistryTest, ShellFoldersComeFromTheXdgUserFolders) {
    // Only the desktop folder is listed, so Personal below shows the fallback to Documents in the
    // home folder.
    rtl::WriteFileAtomically(Dir / "config/user-dirs.dirs",
                             "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    const std::string home = std::getenv("HOME");
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false));
    EXPECT_EQ(reg.ReadString("Desktop"), home + "/Schreibtisch");
    EXPECT_EQ(reg.ReadString("Personal"), home + "/Documents");
    EXPECT_EQ(reg.ReadString("AppData"), Dir / "config");
    EXPECT_EQ(reg.ReadString("Programs"), std::string(std::getenv("XDG_DATA_HOME")) + "/applications");
    ASSERT_TRUE(
        reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", false));
    // The same folder under "User Shell Folders" is an expandable string, so its type is checked
    // here instead of its text.
    EXPECT_EQ(reg.GetDataType("Desktop"), TRegDataType::rdExpandString);

    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false));
    // Machine-wide folders lie below PLATFORM_SYSTEM_ROOT, which the fixture points at Dir/system.
    EXPECT_EQ(reg.ReadString("Common Programs"), Dir / "system/usr/local/share/applications");
    EXPECT_FALSE(reg.ValueExists("Common Desktop"));
}

TEST_F(RegistryTest, ChangesMadeByAnotherWriterAreSeen) {
    TRegistry& reg = Open("Software\\Shared");
    reg.WriteString("a", "1");
    EXPECT_EQ(reg.ReadString("a"), "1");
    // Another process replaces the file.
    std::string text = rtl::ReadFileBytes(UserHive());
    // In the file a value's type and data are separated by tabs. The replacement has the same five
    // characters, so the file's size does not give the change away.
    const size_t at = text.find("\tSZ\t1");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, "\tSZ\t2");
    rtl::WriteFileAtomically(UserHive(), text);
    // There is no FlushCache before this read: the registry has to notice by itself that the file
    // was replaced.
    EXPECT_EQ(reg.ReadString("a"), "2");
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheFileIsKeptBeforeItIsRewritten) {
    rtl::ForceDirectories(rtl::ExtractFileDir(UserHive()));
    // A K line starts a key and the V lines after it are its values, with name, type and data
    // between tabs. Three lines are unreadable: the one without a known tag, the DWORD that is no
    // number and the BINARY that is not hex. The value before them and the key after them must
    // still load.
    rtl::WriteFileAtomically(UserHive(),
                             "K\tSoftware\\Good\nV\tx\tSZ\tfine\ngarbage line\nV\ty\tDWORD\tnot-a-number\n"
                             "V\tz\tBINARY\tx0\nK\tSoftware\\Next\n");
    TRegistry& reg = Open("Software\\Good");
    EXPECT_EQ(reg.ReadString("x"), "fine");
    EXPECT_FALSE(reg.ValueExists("y"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Next"));
    // This change rewrites the hive, and the lines that could not be read would be lost with it;
    // the old file must therefore exist under the ".damaged" name afterwards.
    reg.WriteString("w", "new");
    EXPECT_TRUE(rtl::FileExists(UserHive() + ".damaged"));
    EXPECT_EQ(reg.ReadString("x"), "fine");
}

TEST(RegistryFormat, EscapedTextSurvivesTheFile) {
    // The tree is built by hand, without TRegistry, and uses characters that matter to the format,
    // such as tabs, line ends and percent signs, in names as well as in data.
    TRegKeyNode root;
    root.SubKeys.push_back(std::make_unique<TRegKeyNode>());
    root.SubKeys[0]->Name = "Key\twith%tab";
    root.SubKeys[0]->Values.push_back(TRegValue{"line\nbreak", REG_SZ, std::string("a\0b%\r\n", 6)});
    // A number of the wrong length must come back byte for byte and must not count as damage.
    root.SubKeys[0]->Values.push_back(TRegValue{"odd", REG_DWORD, "abc"}); // not four bytes
    // Starting at -1 shows that ParseHive really sets the count, since 0 is the expected result.
    int damaged = -1;
    const auto parsed = ParseHive(SerializeHive(root), &damaged);
    EXPECT_EQ(damaged, 0);
    ASSERT_EQ(parsed->SubKeys.size(), 1u);
    EXPECT_EQ(parsed->SubKeys[0]->Name, "Key\twith%tab");
    EXPECT_EQ(parsed->SubKeys[0]->Values[0].Data, std::string("a\0b%\r\n", 6));
    EXPECT_EQ(parsed->SubKeys[0]->Values[1].Data, "abc");
}

// Writes count values "<prefix><i>" into one key, each in its own transaction.
void WriteMany(const std::string& prefix, int count) {
    TRegistry reg;
    reg.OpenKey("Software\\Race", true);
    for (int i = 0; i < count; ++i)
        reg.WriteInteger(prefix + std::to_string(i), i);
}

TEST_F(RegistryTest, TwoProcessesWritingTheSameHiveLoseNothing) {
    constexpr int Count = 1000;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // The child must end here, whether or not a write raises. If it returned, it would
            // continue the test run as a second copy and clean up the folder that it shares with
            // the parent; _exit also skips the exit handlers inherited from it.
            try {
                WriteMany(c == 0 ? "a" : "b", Count);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey("Software\\Race", false));
    // If one process saved a stale copy of the hive, it would drop values of the other and the
    // count would fall below 2000.
    EXPECT_EQ(reg.GetValueNames().size(), 2u * Count);
    EXPECT_EQ(reg.ReadInteger("a999"), 999);
    EXPECT_EQ(reg.ReadInteger("b0"), 0);
}

TEST_F(RegistryTest, AWriterKilledMidSaveLeavesAHiveThatLoads) {
    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A million writes are far more than the child gets to make, so the signal finds it
            // still at work.
            WriteMany("r" + std::to_string(round) + "_", 1000000);
            _exit(0);
        }
        // Kill it once it is well under way, at whatever point of a save it happens to be.
        for (;;) {
            RegistryStore::FlushCache();
            TRegistry reg(KEY_READ);
            // The awaited value is number 50, 147 and 244 in rounds 0, 1 and 2, so the signal
            // falls at a different stage each time.
            if (reg.OpenKey("Software\\Race", false) &&
                reg.ValueExists("r" + std::to_string(round) + "_" + std::to_string(50 + 97 * round)))
                break;
            usleep(1000);
        }
        kill(child, SIGKILL);
        int status = 0;
        // Waiting ensures that the writer is gone before its file is examined.
        waitpid(child, &status, 0);

        int damaged = -1;
        // Parsing the bytes directly gives the count of damaged lines, which must be 0 wherever
        // the save was cut off.
        const auto root = ParseHive(rtl::ReadFileBytes(UserHive()), &damaged);
        EXPECT_EQ(damaged, 0);
        RegistryStore::FlushCache();
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Race", false));
        // Values were written in order, so the ones present are a gap-free run.
        const auto names = reg.GetValueNames();
        // The hive keeps the values of earlier rounds, so only names with this round's prefix
        // count. If 60 are present, the last must be number 59; a gap would leave that name
        // missing.
        int present = 0;
        for (const auto& name : names)
            present += name.rfind("r" + std::to_string(round) + "_", 0) == 0;
        EXPECT_TRUE(reg.ValueExists("r" + std::to_string(round) + "_" + std::to_string(present - 1)));
        reg.WriteString("after", "ok"); // the lock died with the writer
        EXPECT_EQ(reg.ReadString("after"), "ok");
    }
}

} // namespace
