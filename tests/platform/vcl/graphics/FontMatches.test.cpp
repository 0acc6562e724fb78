/*
 * Checks that a fontconfig match saved by one TFontMatches is read back by another, and that the
 * file counts for nothing once its text is damaged or something the match depended on has changed.
 * The fixture builds a private font configuration in a temporary folder and makes one match with
 * it, so tests can alter fonts and settings freely. Tests of stored files save first and then
 * construct a new TFontMatches on the same path, because reading the file is what decides. The
 * last test goes through the process-wide store instead, which has to be switched on before the
 * font is asked for.
 */
#include "platform/vcl/graphics/FontMatches.h"

#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/IconGlyphs.h"

#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace vcl;

namespace {

// The pattern's text without what the file leaves out.
std::string PatternText(const FcPattern* pattern) {
    // Works on a copy, since deleting elements would change the caller's pattern.
    FcPattern* copy = FcPatternDuplicate(pattern);
    FcPatternDel(copy, FC_CHARSET);
    FcPatternDel(copy, FC_LANG);
    FcChar8* text = FcNameUnparse(copy);
    FcPatternDestroy(copy);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    FcStrFree(text);
    return result;
}

// Moves a file's or folder's modification time a minute on, as an edit would.
void Touch(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    // A whole minute is added so that the change shows even if the edit falls within the same
    // clock tick as the save.
    const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 60, info.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A font configuration of its own: one font folder with one font, and a match made with it.
class FontMatchesFixture : public ::testing::Test {
protected:
    // The font has to be in its folder and the configuration written before fontconfig loads them.
    void SetUp() override {
        rtl::ForceDirectories(FontFolder());
        rtl::CopyFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", FontFile(), false);
        ASSERT_TRUE(rtl::FileExists(FontFile()));
        WriteConfiguration("");
        Config = FcConfigCreate();
        ASSERT_TRUE(
            FcConfigParseAndLoad(Config, reinterpret_cast<const FcChar8*>(ConfigFile().c_str()), FcTrue));
        ASSERT_TRUE(FcConfigBuildFonts(Config));
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:pixelsize=12"));
        // FcFontMatch expects a pattern that has been through both substitutions, the
        // configuration's first and then the defaults.
        FcConfigSubstitute(Config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        Match = FcFontMatch(Config, pattern, &result);
        FcPatternDestroy(pattern);
        ASSERT_NE(Match, nullptr);
    }
    // Also runs when an assertion in SetUp failed, so either pointer may still be null.
    void TearDown() override {
        if (Match)
            FcPatternDestroy(Match);
        if (Config)
            FcConfigDestroy(Config);
    }

    std::string FontFolder() const { return Dir / "fonts"; }
    std::string FontFile() const { return Dir / "fonts/DejaVuSans.ttf"; }
    std::string ConfigFile() const { return Dir / "fonts.conf"; }
    std::string MatchesFile() const { return Dir / "cache/font matches"; }

    // The extra text goes inside the root element, so the file stays valid while its content
    // changes. The cache folder lies in the temporary folder too, apart from the user's own font
    // cache.
    void WriteConfiguration(const std::string& extra) {
        rtl::WriteFileAtomically(ConfigFile(), "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + FontFolder() +
                                                   "</dir>\n<cachedir>" + Dir.Path() + "/fc</cachedir>\n" +
                                                   extra + "</fontconfig>\n");
    }

    // A file with the fixture's match saved under Key.
    void SaveMatch() {
        TFontMatches matches(MatchesFile());
        matches.Add(Key, Match, Config);
        ASSERT_TRUE(matches.Unsaved());
        ASSERT_TRUE(matches.Save());
        ASSERT_FALSE(matches.Unsaved());
    }

    testing_support::TempDir Dir;
    FcConfig* Config = nullptr;
    FcPattern* Match = nullptr;
    // The size is in Pango units, 1024 to one, so this stands for 12.
    const TFontMatchKey Key{"DejaVu Sans", 400, 12 * 1024};
};

TEST_F(FontMatchesFixture, ASavedMatchIsFoundAgainWhole) {
    SaveMatch();
    const TFontMatches again(MatchesFile());
    ASSERT_FALSE(again.Empty());
    FcPattern* found = again.Find(Key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PatternText(found), PatternText(Match));
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(found, FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(reinterpret_cast<const char*>(file), FontFile());
    // cairo draws from it without the configuration.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(found);
    EXPECT_EQ(cairo_font_face_status(face), CAIRO_STATUS_SUCCESS);
    cairo_font_face_destroy(face);
    FcPatternDestroy(found);

    // Each key differs from the saved one in a single field, so every field must take part in the
    // lookup.
    for (const TFontMatchKey& other :
         {TFontMatchKey{"DejaVu Sans", 700, 12 * 1024}, TFontMatchKey{"DejaVu Sans", 400, 0},
          TFontMatchKey{"Other", 400, 12 * 1024}})
        EXPECT_EQ(again.Find(other), nullptr) << other.Family << ' ' << other.Weight << ' ' << other.Size;
}

// Whatever fontconfig's choice depends on changed since the file was written: it is not taken.
TEST_F(FontMatchesFixture, NoMatchIsTakenOnceWhatItDependsOnChanged) {
    const std::string userConfig = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fontconfig/fonts.conf";
    // Copied, because setenv may replace the storage getenv points to; nullopt keeps an unset
    // variable apart from an empty one.
    const std::optional<std::string> language =
        std::getenv("LANG") ? std::optional<std::string>(std::getenv("LANG")) : std::nullopt;
    const struct {
        const char* Change;
        std::function<void()> Make;
    } cases[] = {
        {"a font added to the font folder",
         [&] {
             rtl::CopyFile(FontFile(), FontFolder() + "/Copy.ttf", false);
             Touch(FontFolder());
         }},
        {"the matched font file replaced", [&] { Touch(FontFile()); }},
        {"the configuration edited",
         [&] {
             WriteConfiguration("<!-- edited -->\n");
             Touch(ConfigFile());
         }},
        {"a user configuration made",
         [&] {
             rtl::ForceDirectories(rtl::ExtractFileDir(userConfig));
             rtl::WriteFileAtomically(userConfig, "<fontconfig/>\n");
         }},
        {"another language", [&] { setenv("LANG", "ja_JP.UTF-8", 1); }},
    };
    // Each round saves again, so the file records the state the earlier rounds left, such as the
    // added font, and is first seen to be usable. Only then does an empty result speak for this
    // round's change.
    for (const auto& change : cases) {
        SCOPED_TRACE(change.Change);
        SaveMatch();
        ASSERT_FALSE(TFontMatches(MatchesFile()).Empty());
        change.Make();
        EXPECT_TRUE(TFontMatches(MatchesFile()).Empty());
        // Undone for the next case.
        rtl::DeleteFile(userConfig);
        if (language)
            setenv("LANG", language->c_str(), 1);
        else
            unsetenv("LANG");
    }
}

TEST_F(FontMatchesFixture, DamagedOrMissingFilesGiveNoMatches) {
    SaveMatch();
    std::string saved;
    ASSERT_TRUE(rtl::TryReadFileBytes(MatchesFile(), saved));
    // The first line with its newline. lastMatch is the final match line, also with its newline,
    // so cutting off its length leaves everything before it intact.
    const std::string form = saved.substr(0, saved.find('\n') + 1);
    const std::string lastMatch = saved.substr(saved.rfind("\nmatch ") + 1);
    // One wrong line discards the whole file, not just that line, even when the others are in
    // order. Dependencies have to come before the matches.
    const struct {
        const char* Damage;
        std::string Text;
    } cases[] = {
        {"empty", ""},
        {"not such a file", "[General]\nTheme=2\n"},
        {"another form", "font matches 2" + saved.substr(form.size() - 1)},
        {"a match cut short", saved.substr(0, saved.size() - lastMatch.size()) + "match DejaVu Sans\t400\n"},
        {"a size that is no number",
         saved.substr(0, saved.size() - lastMatch.size()) + "match DejaVu Sans\t400\tbig\tDejaVu Sans\n"},
        {"a line it does not know", form + "colour red\n" + saved.substr(form.size())},
        {"a dependency after the matches", saved + "env LANG=C\n"},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.Damage);
        rtl::WriteFileAtomically(MatchesFile(), damage.Text);
        EXPECT_TRUE(TFontMatches(MatchesFile()).Empty());
    }
    rtl::DeleteFile(MatchesFile());
    EXPECT_TRUE(TFontMatches(MatchesFile()).Empty());
}

TEST_F(FontMatchesFixture, KeysTheFileCannotHoldAreNotRemembered) {
    TFontMatches matches(MatchesFile());
    // Tab separates fields and newline ends a line in the file, so a family name holding either
    // could not be read back. An empty family and a negative weight are refused as well.
    for (const TFontMatchKey& key : {TFontMatchKey{"", 400, 0}, TFontMatchKey{"Two\tParts", 400, 0},
                                     TFontMatchKey{"Two\nLines", 400, 0}, TFontMatchKey{"Sans", -1, 0}})
        matches.Add(key, Match, Config);
    EXPECT_FALSE(matches.Unsaved());
    matches.Add(Key, nullptr, Config);
    matches.Add(Key, Match, nullptr);
    EXPECT_FALSE(matches.Unsaved());
}

TEST_F(FontMatchesFixture, AFileThatCannotBeWrittenIsReportedNotRaised) {
    // A plain file takes the folder's name, so the folder cannot be made. Save then answers false
    // and the match stays marked as unsaved.
    rtl::WriteFileAtomically(Dir / "cache", "a file where the folder would be");
    TFontMatches matches(MatchesFile());
    matches.Add(Key, Match, Config);
    EXPECT_FALSE(matches.Save());
    EXPECT_TRUE(matches.Unsaved());
}

// A process with remembered fonts draws with them as they are, without asking fontconfig.
TEST_F(FontMatchesFixture, TheProcessDrawsWithTheRememberedFont) {
    TFont font;
    font.SetName("Segoe UI");
    // A size no other test asks for: the process keeps the fixture's font for it, and the font
    // file goes with the fixture (the plain-line test draws every size from 6 to 40 pixels).
    font.SetHeight(-97);
    PangoFontDescription* description = font.CreateDescription();
    // The key comes from the description the font itself makes, so that it equals the key looked
    // up when drawing, whatever family name that holds.
    const TFontMatchKey key{pango_font_description_get_family(description),
                            pango_font_description_get_weight(description),
                            pango_font_description_get_size(description)};
    pango_font_description_free(description);
    // The fixture's font file, which the system's configuration does not know.
    TFontMatches matches(MatchesFile());
    matches.Add(key, Match, Config);
    ASSERT_TRUE(matches.Save());
    KeepFontMatchesIn(MatchesFile());
    EXPECT_TRUE(FontMatchesRemembered());
    const TDirectFont direct = DirectFont(font, true);
    // Ended before the checks: a failing ASSERT returns at once and would leave the process using
    // a file in the fixture's temporary folder.
    KeepFontMatchesIn("");
    EXPECT_FALSE(FontMatchesRemembered());
    ASSERT_NE(direct.Family, nullptr);
    // The path is the fixture's copy, which proves that the remembered match was used and not one
    // from the system's fonts.
    EXPECT_EQ(direct.Family->File, FontFile());
    EXPECT_TRUE(direct.Family->Plain);
    EXPECT_NE(direct.Scaled, nullptr);
}

} // namespace
