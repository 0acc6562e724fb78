/*
 * Pins down how TSettingsManager reads and writes an ini file, by setting raw file text or calling
 * Put and then comparing Get results, section lists or the exact bytes on disk. The manager and
 * the helper functions share nothing but the path, so a test can change the file behind the
 * manager and expect the next read to see it. The decimal separator is process-wide state: a test
 * may change it freely because the fixture puts it back afterwards. Damaged text must read without
 * errors, while names that would corrupt the file must be refused on writing.
 */
#include "utility/Tarn.IniSettings.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <random>

using namespace Tarn;

namespace {

// Stored as its ordinal, so Dark is written as 2.
enum class TTheme : unsigned char { Auto, Light, Dark };

// The member order matters: Path is built from Dir and Settings from Path. No file exists until a
// test writes one.
struct IniSettings : testing::Test {
    testing_support::TempDir Dir;
    std::string Path = Dir / "settings.ini";
    TSettingsManager Settings{Path};

    void SetFile(const std::string& text) { rtl::WriteFileAtomically(Path, text); }
    std::string File() { return rtl::ReadFileBytes(Path); }
    // The float test ends with a comma as separator, which would otherwise leak into later tests
    // in the same process.
    void TearDown() override { rtl::SetFormatSettings(rtl::TFormatSettings{}); }
};

rtl::TFormatSettings WithSeparator(char separator) {
    rtl::TFormatSettings settings;
    settings.DecimalSeparator = separator;
    return settings;
}

} // namespace

// The highest ordinal accepted when reading a TTheme; it must follow the enum when a value is
// added. The specialisation has to stand before the first Get or Put of TTheme that uses it.
template <> inline constexpr int Tarn::EnumHigh<TTheme> = 2;

TEST_F(IniSettings, ReadsFollowTheStoredText) {
    SetFile("[App]\nEmpty=\nTrue=1\nTwo=2\nByte=256\nHex=0x1F\nWord=abc\nTheme=2\nBadTheme=7\n"
            "Name = \"quoted\" \n[Header only]\n");
    EXPECT_EQ(Settings.Get<int32_t>("Empty", "App", -1), 0); // present but empty: 0, not the default
    EXPECT_EQ(Settings.Get<int32_t>("Missing", "App", -1), -1);
    // Hexadecimal text is understood: 0x1F is 16 + 15 = 31.
    EXPECT_EQ(Settings.Get<int32_t>("Hex", "App", -1), 31);
    // Text that is no number gives 0, not the default; the default is for absent names.
    EXPECT_EQ(Settings.Get<int32_t>("Word", "App", -1), 0);
    EXPECT_TRUE(Settings.Get<bool>("True", "App", false));
    // 256 is 0x100, whose low byte is 0, so it reads as false below, while 2 reads as true.
    EXPECT_TRUE(Settings.Get<bool>("Two", "App", false));
    EXPECT_FALSE(Settings.Get<bool>("Byte", "App", true)); // only the lowest byte counts
    EXPECT_EQ(Settings.Get<TTheme>("Theme", "App", TTheme::Auto), TTheme::Dark);
    // 7 lies above EnumHigh, so the default is returned instead of an invalid enum value.
    EXPECT_EQ(Settings.Get<TTheme>("BadTheme", "App", TTheme::Light), TTheme::Light);
    // Name and section match without regard to case, and the blanks and the enclosing quotes are
    // dropped.
    EXPECT_EQ(Settings.Get<std::string>("name", "APP", ""), "quoted");
    EXPECT_EQ(Settings.Get<std::string>("Theme", "Other", "none"), "none");
    // An int64_t cannot be read from a stored value; the error comes only when the value is
    // present.
    EXPECT_THROW(Settings.Get<int64_t>("Theme", "App", 0), rtl::Exception);
    EXPECT_EQ(Settings.Get<int64_t>("Missing", "App", 5), 5); // absent: the default, no error

    // A header without values does not count as an existing section, yet GetSections lists it.
    EXPECT_FALSE(Settings.SectionExists("Header only"));
    EXPECT_TRUE(Settings.SectionExists("app"));
    EXPECT_EQ(Settings.GetSections(), (std::vector<std::string>{"App", "Header only"}));
    for (const char* name : {"Empty", "empty", "Theme", "Missing"})
        EXPECT_EQ(Settings.Exists(name, "App"), Settings.ValueExists(name, "App")) << name;
    EXPECT_FALSE(Settings.Exists("Empty", "Header only"));
}

TEST_F(IniSettings, WritesReachTheFileAtOnceAndOtherManagersSeeThem) {
    TSettingsManager other(Path);
    Settings.Put<bool>("Licensed", "App", true);
    Settings.Put<uint32_t>("Big", "App", 4294967295u);
    Settings.Put<TTheme>("Theme", "App", TTheme::Dark);
    Settings.Put<std::string>("Language", "App", "de");
    // Unsigned values are stored as signed 32-bit numbers: 4294967295 is written as -1 and
    // converted back on reading.
    EXPECT_EQ(File(), "[App]\nLicensed=1\nBig=-1\nTheme=2\nLanguage=de\n");
    EXPECT_EQ(other.Get<uint32_t>("Big", "App", 0), 4294967295u);
    EXPECT_EQ(other.Get<std::string>("language", "app", ""), "de");

    Settings.Put<std::string>("language", "APP", "en"); // same value, other case
    EXPECT_EQ(other.Get<std::string>("Language", "App", ""), "en");
    // Each line break becomes a blank; written raw, the last part would start a new section.
    other.Put<std::string>("Line", "App", "one\ntwo\r[Injected]");
    EXPECT_EQ(Settings.GetSections(), (std::vector<std::string>{"App"}));

    Settings.DeleteValue("Theme", "App");
    EXPECT_FALSE(other.Exists("Theme", "App"));
    // The overwritten value keeps its first spelling, Language, and its place.
    EXPECT_EQ(other.GetValues("App"),
              (std::vector<std::string>{"Licensed=1", "Big=-1", "Language=en", "Line=one two [Injected]"}));
    Settings.DeleteSection("App");
    EXPECT_TRUE(other.GetSections().empty());
}

TEST_F(IniSettings, FloatsUseTheUsersSeparatorAndReadEither) {
    rtl::SetFormatSettings(WithSeparator(','));
    Settings.Put<float>("Opacity", "Asset", 0.6f);
    // 0.6f widened to double and written with 15 digits shows the float's rounding; narrowing it
    // again gives exactly 0.6f.
    EXPECT_EQ(File(), "[Asset]\nOpacity=0,600000023841858\n");
    EXPECT_EQ(Settings.Get<float>("Opacity", "Asset", 0), 0.6f);
    rtl::SetFormatSettings(WithSeparator('.'));
    EXPECT_EQ(Settings.Get<float>("Opacity", "Asset", 0), 0.6f); // a changed number format
    Settings.Put<double>("Volume", "Asset", 0.25);
    rtl::SetFormatSettings(WithSeparator(','));
    EXPECT_EQ(Settings.Get<double>("Volume", "Asset", 0), 0.25);
}

TEST_F(IniSettings, MissingFilesReadEmptyAndFailedWritesSaySo) {
    TSettingsManager missing(Dir / "no/folder/settings.ini");
    EXPECT_FALSE(missing.Exists("A", "B"));
    EXPECT_EQ(missing.Get<int32_t>("A", "B", 7), 7);
    EXPECT_TRUE(missing.GetSections().empty());
    try {
        missing.Put<int32_t>("A", "B", 1);
        FAIL() << "no error";
    } catch (const rtl::EIniFileException& e) {
        // The slash binds tighter than the plus, so the path is joined before the text is put in
        // front.
        EXPECT_EQ(e.Message(), "Unable to write to " + Dir / "no/folder/settings.ini");
    }
    EXPECT_FALSE(rtl::FileExists(Dir / "no/folder/settings.ini"));
}

// Cut or damaged files (random bytes, stray brackets, byte-order marks) read as values or defaults,
// never an error, and a write afterwards reads back.
TEST_F(IniSettings, AnyFileReadsAsValuesOrDefaults) {
    const std::string seed = "\xEF\xBB\xBF[App]\r\nTheme=2\nLast ran=46000,5\n[Asset]\nOpacity=0.6\n"
                             "Name=\"x\"\n;c=1\n[]\n=v\n[Open\nk==\n";
    std::vector<std::string> files;
    // Cutting at each length also splits the byte-order mark, the line ends and the headers.
    for (size_t cut = 0; cut < seed.size(); ++cut)
        files.push_back(seed.substr(0, cut));
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const std::string alphabet("[]=;\"\r\n\xFF"
                               "\0"
                               "aA0x1,.",
                               16);
    // The fixed seed gives the same byte strings on each run, so a failure can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        std::string bytes(random() % 120, ' ');
        for (char& c : bytes)
            c = alphabet[random() % alphabet.size()];
        files.push_back(bytes);
    }
    for (const std::string& bytes : files) {
        SetFile(bytes);
        EXPECT_NO_THROW({
            for (const std::string& section : Settings.GetSections()) {
                Settings.GetValues(section);
                Settings.SectionExists(section);
            }
            Settings.Get<int32_t>("Theme", "App", -1);
            Settings.Get<float>("Opacity", "Asset", 1);
            Settings.Get<TTheme>("k", "Open", TTheme::Light);
            Settings.Get<std::string>("", "", "");
        }) << bytes;
        // The write must work on top of the damaged text, whether or not it still has an App
        // section.
        Settings.Put<int32_t>("Theme", "App", 1);
        EXPECT_EQ(Settings.Get<int32_t>("Theme", "App", -1), 1) << bytes;
    }
}

TEST_F(IniSettings, NamesThatWouldBreakTheFileAreRefused) {
    Settings.Put<std::string>("Kept", "App", "1");
    const std::string before = File();
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"[Injected]", "App"}, {"a=b", "App"},      {"two\nlines", "App"}, {"cr\rname", "App"},
        {";comment", "App"},   {"#comment", "App"}, {"Name", "Ap]p"},      {"Name", "A\npp"},
    };
    for (const auto& [name, section] : refused) {
        EXPECT_THROW(Settings.Put<std::string>(name, section, "v"), rtl::EIniFileException)
            << name << section;
        // A refusal must come before anything is written, so the bytes stay the same.
        EXPECT_EQ(File(), before) << name << section;
    }
    try {
        Settings.Put<int32_t>("a=b", "App", 1);
        FAIL() << "no error";
    } catch (const rtl::EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Invalid value name \"a=b\"");
    }
    // A bracket inside a name does not start the line, and an opening bracket in a section name
    // does not end the header.
    Settings.Put<std::string>("With [brackets]", "[Sec 1", "ok"); // harmless where they stand
    EXPECT_EQ(Settings.Get<std::string>("With [brackets]", "[Sec 1", ""), "ok");
}

TEST_F(IniSettings, ByteOrderMarkIsKeptOnWrite) {
    SetFile("\xEF\xBB\xBF[App]\nA=1\n");
    // The new value joins the existing section, so the mark was not read as part of the header.
    Settings.Put<int32_t>("B", "App", 2);
    EXPECT_EQ(File(), "\xEF\xBB\xBF[App]\nA=1\nB=2\n");
    Settings.DeleteValue("A", "App");
    EXPECT_EQ(File(), "\xEF\xBB\xBF[App]\nB=2\n");
    EXPECT_EQ(Settings.Get<int32_t>("B", "App", 0), 2);
}
