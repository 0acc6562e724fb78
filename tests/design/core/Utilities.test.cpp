/*
 * Checks the helpers for paths, wheel scrolling, Windows versions, file kinds, command-line
 * switches and strings. Several of them read process-wide state such as environment variables, the
 * registry, the command line or the current random source. The tests set that state first, and
 * those that replace the command line or the random source put it back at the end.
 */
#include "design/core/Lumo.Files.h"
#include "design/core/Lumo.StringUtils.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Random.h"
#include "platform/win/Registry.h"
#include "tests/platform/win/RegistryFixture.h"

using namespace Lumo;

namespace {

using LumoFiles = RegistryFixture;

TEST_F(LumoFiles, ExpansionAndUserFolders) {
    setenv("APPDATA", "/cfg", 1);
    // A variable that is set is replaced and one that is unknown stays as written; the backslash
    // is not converted in either case.
    EXPECT_EQ(ExpandPath("%APPDATA%\\x"), "/cfg\\x");
    EXPECT_EQ(ExpandPath("%NOPE%\\x"), "%NOPE%\\x");
    EXPECT_EQ(AppDataFolder(), "/cfg/");
    unsetenv("APPDATA");
    // HOME must be set, since a std::string cannot be built from a null pointer.
    const std::string home = std::getenv("HOME");
    // The prefix is matched by case: only the lower-case shell: is expanded.
    EXPECT_EQ(ExpandShellFolders("Shell:Desktop"), "Shell:Desktop");
    EXPECT_EQ(ExpandShellFolders("shell:Desktop"), home + "/Desktop");
    EXPECT_EQ(UserFolderPath(TUserFolder::Profile), home);
    EXPECT_EQ(UserFolderPath(TUserFolder::Downloads), home + "/Downloads");
    EXPECT_EQ(UserFolderPath(TUserFolder::Programs),
              std::string(std::getenv("XDG_DATA_HOME")) + "/applications");
    EXPECT_EQ(UserFolderPath(TUserFolder::NetHood), ""); // no such folder here
    // A missing file gives -1 here, whereas DetectFileKind throws for one.
    EXPECT_EQ(FileSizeOf(Dir / "none"), -1);
}

using LumoWheel = RegistryFixture;

TEST_F(LumoWheel, StepsFollowTheWheelSetting) {
    EXPECT_EQ(WheelScrollLines(), 3);
    EXPECT_EQ(WheelScrollAmount(120, 500), -75);
    // Just the sign of the wheel movement counts: -240 scrolls by the same 75 as a movement of
    // 120, the other way.
    EXPECT_EQ(WheelScrollAmount(-240, 500), 75);
    EXPECT_EQ(WheelScrollAmount(0, 500), 0);
    winapi::TRegistry reg;
    // Opens the key without creating it, so the fixture must already have provided it.
    ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", false));
    // A setting of -1 means a whole page, so the step becomes the page size of 500. Text that is
    // no number falls back to 3 lines.
    reg.WriteString("WheelScrollLines", "-1");
    EXPECT_EQ(WheelScrollAmount(120, 500), -500);
    reg.WriteString("WheelScrollLines", "many");
    EXPECT_EQ(WheelScrollLines(), 3);
}

TEST(LumoVersion, BuildTest) {
    // Relies on the version reported by default, so a test that sets another one has to reset it.
    EXPECT_FLOAT_EQ(GetWindowsVersion(), 10.0f);
    EXPECT_TRUE(WindowsBuildAtLeast(18985));
    EXPECT_FALSE(WindowsBuildAtLeast(30000));
}

TEST(LumoFileKind, LeadingBytesDecide) {
    testing_support::TempDir dir;
    struct Case {
        std::string Bytes;
        TFileKind Kind;
    };
    // Strings with embedded zeros get an explicit length, as they would otherwise end at the first
    // zero. The ustar literal is split so that the digits after \0 are not read as part of the
    // escape. A lone B is too short for the bitmap signature and stays unknown.
    const Case cases[] = {{std::string("PK\x03\x04rest", 8), TFileKind::Zip},
                          {"B", TFileKind::Unknown},
                          {"", TFileKind::Unknown},
                          {"BMxx", TFileKind::Bitmap},
                          {"\x89PNG\r\n\x1A\n", TFileKind::Png},
                          {"#EXTM3U\n", TFileKind::M3u},
                          {"MZ", TFileKind::Executable},
                          {std::string("ustar\0"
                                       "00",
                                       8),
                           TFileKind::Tar},
                          {"%PDF-1.7", TFileKind::Pdf},
                          {"GIFxx", TFileKind::Gif},
                          {std::string("\0\0\x01\0\x01\0", 6), TFileKind::Unknown}, // no icon kind here
                          {"plain text", TFileKind::Unknown}};
    for (const Case& c : cases) {
        rtl::WriteFileAtomically(dir / "f", c.Bytes);
        EXPECT_EQ(DetectFileKind(dir / "f"), c.Kind) << c.Bytes;
    }
    EXPECT_THROW(DetectFileKind(dir / "missing"), rtl::EFOpenError);
}

TEST(LumoSwitches, SlashIntroducesSwitchNamesButNeverRewritesPaths) {
    // Positions count from 1, so -Silent is number 4. Names are folded to lower case for the
    // search, while GetParameter returns the text as it was typed.
    rtl::SetCommandLine({"/Override-Single-Instance", "-", "/", "-Silent", "/home/user/file", "-x", "/tmp"});
    EXPECT_EQ(FindParameter("override-single-instance"), 1);
    EXPECT_EQ(FindParameter("silent"), 4);
    EXPECT_EQ(FindParameter("Silent"), -1); // callers pass lower case
    EXPECT_EQ(FindParameter(""), -1);       // a lone dash or slash is no switch
    EXPECT_EQ(FindParameter("home/user/file"), -1);
    EXPECT_EQ(GetParameter(5), "/home/user/file");
    EXPECT_EQ(GetParameter(1), "/Override-Single-Instance");
    EXPECT_EQ(GetParameter(7), "/tmp"); // a folder right under the root is no switch name to rewrite
    EXPECT_TRUE(HasParameter("x"));
    rtl::SetCommandLine(std::vector<std::string>{});
}

// Hands out a fixed sequence and counts how often it was asked.
class SequenceRandom final : public rtl::RandomSource {
public:
    // Counts up from 0 and wraps at the range, so the expected texts can be worked out by hand.
    int32_t Next(int32_t range) override { return Calls++ % range; }
    double NextFloat() override { return 0; }
    int Calls = 0;
};

TEST(LumoStrings, RandomTextDrawsFromOneGenerator) {
    SequenceRandom source;
    rtl::SetCurrentRandom(&source);
    // Draws 0 to 4 pick from three letters by remainder: a, b, c, a, b. The counter then stands at
    // 5, so the next call takes places 5 to 7 of the upper-case letters, F, G and H, although
    // digits were listed first.
    EXPECT_EQ(RandomString(5, "abc"), "abcab");
    EXPECT_EQ(source.Calls, 5);
    EXPECT_EQ(RandomFromClasses(3, {TCharClass::Digits, TCharClass::Uppercase}), "FGH"); // upper case first
    // An empty alphabet has to be caught before drawing: a range of 0 would make the source above
    // divide by zero.
    EXPECT_EQ(RandomString(3, ""), "");
    // The source is a local object, so it is unregistered before it goes away; the texts below
    // then come from the real generator.
    rtl::SetCurrentRandom(nullptr);
    // The real generator is seeded once: texts drawn one after the other differ.
    EXPECT_NE(RandomFromClasses(24, {TCharClass::Lowercase}), RandomFromClasses(24, {TCharClass::Lowercase}));
}

TEST(LumoStrings, SplittingAndRanges) {
    struct Case {
        std::string Text;
        std::vector<std::string> Delimiters;
        std::vector<std::string> Parts;
    };
    // Adjacent and trailing delimiters produce empty parts, and an empty text gives one empty
    // part. At the same position the delimiter listed first wins, not the longest: "<" before "<>"
    // leaves ">b".
    const Case cases[] = {{"a b  c", {" "}, {"a", "b", "", "c"}},
                          {"x,y;z", {";", ","}, {"x", "y", "z"}},
                          {"", {","}, {""}},
                          {"a,", {","}, {"a", ""}},
                          {"a<>b", {"<", "<>"}, {"a", ">b"}}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitAtDelimiters(c.Text, c.Delimiters), c.Parts) << c.Text;
    // Positions start at 1 and both ends belong to the range; the extra true leaves both ends out.
    // A start of 0 is taken as 1.
    EXPECT_EQ(CopyRange("abcdef", 2, 4), "bcd");
    EXPECT_EQ(CopyRange("abcdef", 2, 4, true), "c");
    EXPECT_EQ(CopyRange("abcdef", 0, 3), "abc");
    EXPECT_EQ(DeleteRange("abcdef", 2, 4), "aef");
    // Positions count characters, not bytes: the two UTF-8 bytes of ä go together.
    EXPECT_EQ(DeleteRange("äbc", 1, 1), "bc");
    EXPECT_EQ(RemoveCharacters("{a-b}", {U'{', U'}', U'-'}), "ab");
    // The two emoji differ in just their last UTF-8 byte, so removing byte by byte would damage
    // the one that has to stay.
    EXPECT_EQ(RemoveCharacters("a\U0001F600b\U0001F601ä", {U'\U0001F600', U'ä'}), "ab\U0001F601");
}

} // namespace
