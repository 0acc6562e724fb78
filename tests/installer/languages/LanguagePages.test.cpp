// The installer's and the uninstaller's own language pages: every page of every language has
// exactly the keys of the English page, the archives the programs embed carry all eight
// languages, and the Japanese and Chinese texts draw with real glyphs.

#include "installer/shared/Tarn.Languages.AppLocalizations.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/TextContext.h"
#include "tools/LanguagePageSource.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Tarn;

namespace {

// Keep this list sorted: the archive test sorts the codes it finds and compares the two vectors
// whole. English is in the list too, so its page also goes through the check for empty values.
const std::vector<std::string> Codes = {"de", "en", "es", "fr", "ja", "pt", "ro", "zh"};

// One row per program ties the page sources on disk to the archive built from them, so the tests
// can walk both with the same page names.
struct TProgramPages {
    const char* Name;
    std::string Sources;  // "<code>/<page>.lang" below this folder
    const char* Resource; // the archive as embedded into this test
    std::vector<std::string> Pages;
};

// The table is built on the first call and the same object is returned afterwards, so iterators
// taken from separate calls belong to one vector.
const std::vector<TProgramPages>& Programs() {
    static const std::vector<TProgramPages> programs = {
        {"VarnelSetup",
         INSTALLER_LANGUAGE_SOURCES,
         "localizations",
         {"DIALOGS", "mainui", "pack", "packageui"}},
        {"Uninstall", UNINSTALL_LANGUAGE_SOURCES, "uninstall_localizations", {"DIALOGS", "mainui"}},
    };
    return programs;
}

// The enum value serves directly as the index into the language table.
std::string Code(TLanguageISO639 language) {
    return LanguageCodeToText(ISO639LanguageTable[size_t(language)].LanguageCode);
}

std::vector<Tools::TPageEntry> ReadSource(const std::string& file) {
    return Tools::ParsePageSource(rtl::ReadFileBytes(file), file);
}

// The format specifiers of a text ("%s", "%S", "%%"), in order.
std::vector<std::string> Specifiers(const std::string& text) {
    std::vector<std::string> out;
    // Stepping by two consumes "%%" as one specifier: "5%% of %s" gives "%%" at 1, then the search
    // resumes at 3 and gives "%s" at 7. A step of one would also pick up "% ". A lone percent sign
    // at the end of the text is ignored.
    for (size_t i = text.find('%'); i != std::string::npos && i + 1 < text.size(); i = text.find('%', i + 2))
        out.push_back(text.substr(i, 2));
    return out;
}

TEST(LanguagePages, EveryLanguageHasTheKeysOfTheEnglishPage) {
    for (const TProgramPages& program : Programs())
        for (const std::string& page : program.Pages) {
            const auto english = ReadSource(program.Sources + "/en/" + page + ".lang");
            // Without this stop, an empty English page would match equally empty translations and
            // the test would prove nothing.
            ASSERT_FALSE(english.empty()) << program.Name << " " << page;
            for (const std::string& code : Codes) {
                SCOPED_TRACE(std::string(program.Name) + " " + code + "/" + page);
                const auto translated = ReadSource(program.Sources + "/" + code + "/" + page + ".lang");
                std::vector<std::string> keys, expected;
                for (const auto& entry : translated) {
                    keys.push_back(entry.Key);
                    EXPECT_FALSE(entry.Value.empty()) << entry.Key;
                }
                for (const auto& entry : english)
                    expected.push_back(entry.Key);
                // The comparison covers order and duplicates as well as the set of keys. It has to
                // be an ASSERT, because the loop below indexes both pages with the same i and
                // relies on equal sizes.
                ASSERT_EQ(keys, expected);
                // Specifiers must agree in order too, so a translation that swaps "%s" and "%S"
                // fails even though it holds both.
                for (size_t i = 0; i < english.size(); ++i)
                    EXPECT_EQ(Specifiers(translated[i].Value), Specifiers(english[i].Value))
                        << english[i].Key;
            }
        }
}

TEST(LanguagePages, EnglishTextsStandAsTheProgramsShowThem) {
    struct TCase {
        const char* Program;
        const char* Page;
        const char* Key;
        const char* Text;
    };
    const TCase cases[] = {
        {"VarnelSetup", "mainui", "caption", "%s Installer"},
        {"VarnelSetup", "mainui", "success_title", "The installation was successfull"},
        {"VarnelSetup", "DIALOGS", "direxists_text",
         "The installation path already exists.\r\n\r\nWould you like to create a sub-folder for the app "
         "called "
         "\"%s\"? Otherwise, the directory and all of It's contents will be overriden."},
        {"VarnelSetup", "pack", "t_prevupdate", "Previous installation (UPDATE)"},
        {"VarnelSetup", "packageui", "btn_copied", "Copied!"},
        {"Uninstall", "mainui", "error_title", "The uninstallation process has failed\r\n"},
        {"Uninstall", "DIALOGS", "noversioninstalled_text",
         "There is no version of this software installed."},
    };
    for (const TCase& c : cases) {
        // Building a std::string makes this compare characters instead of pointers. Each case must
        // name a program from Programs(), since the result is dereferenced directly.
        const auto program = std::find_if(Programs().begin(), Programs().end(), [&](const TProgramPages& p) {
            return p.Name == std::string(c.Program);
        });
        const auto entries = ReadSource(program->Sources + "/en/" + c.Page + ".lang");
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const Tools::TPageEntry& e) { return e.Key == c.Key; });
        ASSERT_NE(entry, entries.end()) << c.Key;
        EXPECT_EQ(entry->Value, c.Text);
    }
}

TEST(LanguagePages, EmbeddedArchivesCarryEveryPageOfTheEightLanguages) {
    for (const TProgramPages& program : Programs()) {
        SCOPED_TRACE(program.Name);
        TLanguageManagerResourceReader reader(program.Resource);
        std::vector<std::string> codes;
        for (TLanguageISO639 language : reader.GetLanguages())
            codes.push_back(Code(language));
        // Sorting makes the check independent of the order in which the reader lists its
        // languages. A missing, extra or repeated language still fails it.
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, Codes);
        for (TLanguageISO639 language : reader.GetLanguages())
            for (const std::string& page : program.Pages) {
                std::unique_ptr<rtl::TStream> stream = reader.ReadPage(page, language);
                // This stops the test before the size check would dereference a null stream.
                ASSERT_TRUE(stream) << Code(language) << "/" << page;
                EXPECT_GT(stream->Size(), 0) << Code(language) << "/" << page;
            }
    }
}

TEST(LanguagePages, JapaneseManagerOverTheArchiveGivesJapaneseTexts) {
    struct TCase {
        const char* Resource;
        const char* Page;
        const char* Key;
        const char* Text;
    };
    const TCase cases[] = {
        {"localizations", "mainui", "btn_next", "次へ"},
        {"localizations", "DIALOGS", "error", "エラー"},
        {"localizations", "packageui", "btn_copy", "コピー"},
        {"localizations", "pack", "version", "バージョン"},
        {"uninstall_localizations", "mainui", "caption", "%s アンインストーラー"},
        {"uninstall_localizations", "DIALOGS", "noversioninstalled_text",
         "このソフトウェアはインストールされていません。"},
    };
    for (const TCase& c : cases) {
        // Each case installs a global manager over its own archive and frees it at the end of the
        // pass, so no text can come from the previous case's archive.
        InitLanguageManager(ISO_ja, ISO_en, std::make_unique<TLanguageManagerResourceReader>(c.Resource));
        EXPECT_EQ(LangStr(c.Key, c.Page), c.Text) << c.Resource << " " << c.Page << "@" << c.Key;
        // A missing key yields a visible marker naming page and key, such as
        // "[[mainui@no_such_key]]", so a failed lookup cannot pass for a translated text.
        EXPECT_EQ(LangStr("no_such_key", c.Page), std::string("[[") + c.Page + "@no_such_key]]");
        FreeLanguageManager();
    }
}

// One character drawn large on the platform canvas, black on white.
struct TGlyphPicture {
    vcl::TBitmap Bmp{160, 160, vcl::pf24bit};
    int UnknownGlyphs = 0;
    vcl::TRect Ink;

    explicit TGlyphPicture(const std::string& text) {
        vcl::TCanvas& c = Bmp.Canvas();
        c.Brush().SetColor(vcl::clWhite);
        c.FillRect(vcl::TRect(0, 0, Bmp.Width(), Bmp.Height()));
        // With a clear brush the text is drawn without a background of its own, leaving only the
        // glyph on the white fill.
        c.Brush().SetStyle(vcl::bsClear);
        c.Font().SetName("Segoe UI");
        c.Font().SetHeight(-96);
        c.Font().SetColor(vcl::clBlack);
        c.TextOut(20, 10, text);
        // The canvas does not report missing glyphs, so the same text is laid out again with the
        // same font just to ask Pango for the count. The layout is owned here and released after
        // the query.
        PangoLayout* layout = vcl::CreateTextLayout(c.Font(), text);
        UnknownGlyphs = pango_layout_get_unknown_glyphs_count(layout);
        g_object_unref(layout);
        // The rectangle starts inside out, at 160, 160, -1, -1, so the first dark pixel sets all
        // four sides through min and max. If there is none, Right stays below Left and HasInk() is
        // false.
        Ink = vcl::TRect(Bmp.Width(), Bmp.Height(), -1, -1);
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (Dark(x, y)) {
                    Ink.Left = std::min(Ink.Left, x), Ink.Top = std::min(Ink.Top, y);
                    // Right and Bottom are exclusive: a single dark pixel at x = 30 gives Left 30
                    // and Right 31, a width of 1.
                    Ink.Right = std::max(Ink.Right, x + 1), Ink.Bottom = std::max(Ink.Bottom, y + 1);
                }
    }
    // The drawing is black on white, so the red channel is enough to judge brightness. Smoothed
    // edge pixels in the lighter half do not count as ink.
    bool Dark(int x, int y) const { return vcl::GetRValue(Bmp.Pixel(x, y)) < 128; }
    bool HasInk() const { return Ink.Right > Ink.Left; }
    // The fallback box: a frame whose four sides run the whole width and height of the ink.
    bool LooksLikeBox() const {
        // Counts the dark pixels along the four outermost lines of the ink. Ask HasInk() first:
        // with no ink both sides measure -161, the loops do not run, and 0 >= -1449 makes the
        // result true.
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int x = Ink.Left; x < Ink.Right; ++x)
            top += Dark(x, Ink.Top), bottom += Dark(x, Ink.Bottom - 1);
        for (int y = Ink.Top; y < Ink.Bottom; ++y)
            left += Dark(Ink.Left, y), right += Dark(Ink.Right - 1, y);
        const int w = Ink.Right - Ink.Left, h = Ink.Bottom - Ink.Top;
        // Each side needs at least nine tenths of its length dark, in whole numbers: a width of 50
        // needs 45 pixels, as 45 * 10 >= 50 * 9. The tolerance allows for softened corners.
        return top * 10 >= w * 9 && bottom * 10 >= w * 9 && left * 10 >= h * 9 && right * 10 >= h * 9;
    }
};

TEST(LanguagePages, JapaneseAndChineseDrawWithRealGlyphs) {
    const TGlyphPicture missing("\xCD\xB8"); // U+0378, unassigned: the fallback box
    ASSERT_TRUE(missing.HasInk());
    // This is the control for the loop below: unless the detector fires on a real fallback box,
    // its negative answers there mean nothing.
    ASSERT_TRUE(missing.LooksLikeBox()) << "the box test must recognise the fallback box";
    EXPECT_GT(missing.UnknownGlyphs, 0);
    // Hiragana "no", katakana "a" and the Chinese "wen": none is framed like the box.
    for (const char* text : {"の", "ア", "文"}) {
        const TGlyphPicture glyph(text);
        EXPECT_EQ(glyph.UnknownGlyphs, 0) << text << ": no installed font has it";
        EXPECT_TRUE(glyph.HasInk()) << text;
        // Judges the drawn pixels, independently of Pango's count, which comes from a separate
        // layout and not from what TextOut put on the bitmap.
        EXPECT_FALSE(glyph.LooksLikeBox()) << text;
    }
}

} // namespace
