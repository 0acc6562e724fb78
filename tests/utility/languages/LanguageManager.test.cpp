/*
 * Checks the binary page format, the managers that look texts up in pages, the parsing of
 * "[[page@key]]" references and the folder reader underneath. A lookup asks the reader for a page,
 * decodes it, keeps it for later lookups and answers from it; a text that is not found comes back
 * as its own reference or, from some methods, as an empty string. The parsing methods build on
 * these lookups. The format tests work on streams in memory, and the others write their pages into
 * the fixture's folder first.
 */
#include "tests/utility/languages/LanguagePageFixture.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "tests/support/ParamName.h"

#include <algorithm>

using namespace Tarn;
using namespace languages_test;

namespace {

// The key "L_OK" with the value "Ok".
const std::string OkEntry("\x04\x00\x00\x00L\x00_\x00O\x00K\x00\x02\x00\x00\x00O\x00k\x00", 20);

TEST(PageFormat, ReadsTheDocumentedEntry) {
    rtl::TMemoryStream stream(OkEntry);
    stream.SetPosition(7); // reading always starts at the beginning
    // Starts with an old entry to show that reading replaces the contents of the page instead of
    // adding to them.
    TLanguageManager::TPage page{{"stale", "entry"}};
    TLanguageManager::ReadPageStream(stream, page);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].ID, "L_OK");
    EXPECT_EQ(page[0].Value, "Ok");
}

TEST(PageFormat, CompilerWritesTheDocumentedBytes) {
    EXPECT_EQ(PageBytes({{"L_OK", "Ok"}}), OkEntry);
}

TEST(PageFormat, KeepsNonAsciiAndSurrogatePairs) {
    // The emoji takes two UTF-16 units, so lengths have to count units, not characters. The entry
    // with an empty key is given last but sorts first, and is a valid entry.
    rtl::TMemoryStream stream(PageBytes({{"k", "Grüße 😀\r\nzweite Zeile"}, {"", ""}}));
    TLanguageManager::TPage page;
    TLanguageManager::ReadPageStream(stream, page);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].ID, ""); // sorted by key
    EXPECT_EQ(page[1].Value, "Grüße 😀\r\nzweite Zeile");
}

TEST(PageFormat, EveryTruncationInsideAnEntryRaisesReadError) {
    const std::string whole = PageBytes({{"first", "one"}, {"second", "two"}});
    // A 4-byte length and 2 bytes per unit for "first", then the same for "one": 4 + 10 + 4 + 6 =
    // 24. The second entry takes 4 + 12 + 4 + 6 = 26, so the page has 50 bytes and the loop tries
    // lengths 1 to 49 except 24.
    const size_t firstEntryEnd = 4 + 2 * 5 + 4 + 2 * 3;
    for (size_t length = 1; length < whole.size(); ++length) {
        if (length == firstEntryEnd)
            continue; // a whole entry: a valid, shorter page
        rtl::TMemoryStream stream(whole.substr(0, length));
        TLanguageManager::TPage page;
        EXPECT_THROW(TLanguageManager::ReadPageStream(stream, page), rtl::EReadError) << "length " << length;
    }
}

TEST(PageFormat, HugeCountsRaiseBeforeAnythingIsAllocated) {
    // The first input claims a huge key and the second a huge value after a good key; doubling
    // either length to get bytes exceeds a signed 32-bit integer. The third claims 3 units, which
    // need 6 bytes, but 5 follow. Its literal is split because the letters "abcde" would otherwise
    // be read as part of the last hex escape. The explicit sizes keep the zero bytes in the
    // strings.
    for (const std::string& bytes :
         {std::string("\xFF\xFF\xFF\xFF", 4) + "ab", std::string("\x01\x00\x00\x00k\x00\xFF\xFF\xFF\x7F", 10),
          std::string("\x03\x00\x00\x00"
                      "abcde",
                      9)}) {
        rtl::TMemoryStream stream(bytes);
        TLanguageManager::TPage page;
        EXPECT_THROW(TLanguageManager::ReadPageStream(stream, page), rtl::EReadError);
    }
}

class LanguageManagerTest : public LanguageFolder {
protected:
    // A manager over the sample folder; Reader counts the page requests.
    std::unique_ptr<TLanguageManager> MakeManager(TLanguageISO639 language) {
        WriteSampleLanguages();
        auto manager = std::make_unique<TLanguageManager>(language);
        auto reader = std::make_unique<CountingReader>(Dir);
        // Taken before the move, since the manager owns the reader afterwards. The pointer is
        // valid just as long as the returned manager keeps that reader.
        Reader = reader.get();
        manager->SetReader(std::move(reader));
        return manager;
    }
    CountingReader* Reader = nullptr;
};

TEST_F(LanguageManagerTest, LooksUpTextsAndFormatsMissingOnesAsReferences) {
    auto manager = MakeManager(ISO_en);
    // Str and S return the reference for a missing text, whereas SN returns an empty string.
    EXPECT_EQ(manager->Str("header_mode", "home"), "Mode");
    EXPECT_EQ(manager->S("missing", "home"), "[[home@missing]]");
    EXPECT_EQ(manager->SN("missing", "home"), "");
    EXPECT_EQ(manager->Str("header_mode", "HOME"), "[[HOME@header_mode]]"); // page names are exact
}

TEST_F(LanguageManagerTest, EmptyValueIsATextNotAReference) {
    auto manager = MakeManager(ISO_en);
    // Starts as "x" so that the empty result proves the variable was written. The return value is
    // what separates an empty text from a missing one.
    std::string value = "x";
    EXPECT_TRUE(manager->TryStringN("empty", "home", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(manager->Str("empty", "home"), "");
    EXPECT_FALSE(manager->TryStringN("missing", "home", value));
    EXPECT_EQ(manager->Str("missing", "home"), "[[home@missing]]");
}

TEST_F(LanguageManagerTest, EachPageIsReadOnceAndAMissingPageIsRememberedAsEmpty) {
    auto manager = MakeManager(ISO_en);
    manager->Str("header_mode", "home");
    manager->Str("mode_standard", "home");
    EXPECT_EQ(manager->Str("x", "nopage"), "[[nopage@x]]");
    EXPECT_EQ(manager->Str("y", "nopage"), "[[nopage@y]]");
    // Two lookups on each page but one request: the result is kept even when the reader has no
    // such page, so repeated misses do not go back to disk.
    EXPECT_EQ(Reader->Requests["home"], 1);
    EXPECT_EQ(Reader->Requests["nopage"], 1);
}

TEST_F(LanguageManagerTest, DamagedPageRaisesAndIsReadAgainOnTheNextLookup) {
    auto manager = MakeManager(ISO_en);
    // The whole entry has 4 + 2 + 4 + 2 = 12 bytes; cutting it at 9 ends inside the length of the
    // value.
    WriteRaw("en/broken.locbin", PageBytes({{"k", "v"}}).substr(0, 9));
    EXPECT_THROW(manager->Str("k", "broken"), rtl::EReadError);
    EXPECT_THROW(manager->Str("k", "broken"), rtl::EReadError);
    // Unlike a missing page, a failed read must not be remembered; otherwise the second lookup
    // would not raise and the repaired file below would not be noticed.
    EXPECT_EQ(Reader->Requests["broken"], 2);
    WritePage("en", "broken", {{"k", "mended"}});
    EXPECT_EQ(manager->Str("k", "broken"), "mended");
}

TEST_F(LanguageManagerTest, WithoutReaderTheFirstLookupRaises) {
    TLanguageManager manager(ISO_en);
    try {
        manager.Str("k", "home");
        FAIL() << "expected an error";
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.Message(), "There is no language reader assigned.");
    }
}

TEST_F(LanguageManagerTest, FallbackChain) {
    WriteSampleLanguages();
    TLanguageManagerWithFallback manager(ISO_de, ISO_en);
    // One reader serves both languages. A lookup tries German, then English, and formats the
    // reference after both have failed.
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    EXPECT_EQ(manager.GetLanguage(), ISO_de);
    EXPECT_EQ(manager.GetFallbackLanguage(), ISO_en);
    EXPECT_EQ(manager.Str("header_mode", "home"), "Modus");    // primary
    EXPECT_EQ(manager.Str("empty", "home"), "");               // an empty primary text counts
    EXPECT_EQ(manager.Str("only_en", "home"), "English only"); // fallback
    EXPECT_EQ(manager.StringN("only_en", "home"), "English only");
    EXPECT_EQ(manager.Str("b@c", "a"), "at in key");               // page missing in German only
    EXPECT_EQ(manager.Str("nowhere", "home"), "[[home@nowhere]]"); // missing in both
    // StringN follows the same chain but ends with an empty string instead of the reference.
    EXPECT_EQ(manager.StringN("nowhere", "home"), "");
}

// Replaced means that the text had the form of a whole reference, not that it changed: a missing
// key gives true with the same text.
struct ParseCase {
    const char* Text;
    bool Replaced;
    const char* Expected;
};

// Readable, stable test names and messages: the text instead of the case's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

class ParseStrInplaceTest : public LanguageManagerTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(ParseStrInplaceTest, ReplacesOnlyAWholeReference) {
    auto manager = MakeManager(ISO_en);
    std::string text = GetParam().Text;
    EXPECT_EQ(manager->ParseStrInplace(text), GetParam().Replaced);
    EXPECT_EQ(text, GetParam().Expected);
    // The copying variant has to agree with the in-place one for the same input.
    EXPECT_EQ(manager->ParseStr(GetParam().Text), GetParam().Expected);
}

// "[[a@b@c]]" means page "a" and key "b@c". "[[@]]" counts as a reference with both parts empty,
// finds nothing and is formatted back to itself, while "[[home]]" has no "@" and is not a
// reference. One extra character before or after the brackets, even a space, also prevents
// replacement.
INSTANTIATE_TEST_SUITE_P(Table, ParseStrInplaceTest,
                         testing::Values(ParseCase{"[[home@mode_standard]]", true, "Standard"},
                                         ParseCase{"[[a@b@c]]", true, "at in key"}, // split at the first "@"
                                         ParseCase{"[[home@missing]]", true, "[[home@missing]]"},
                                         ParseCase{"x[[home@header_mode]]", false, "x[[home@header_mode]]"},
                                         ParseCase{"[[home@header_mode]] ", false, "[[home@header_mode]] "},
                                         ParseCase{"[[home]]", false, "[[home]]"}, ParseCase{"", false, ""},
                                         ParseCase{"[[]]", false, "[[]]"}, ParseCase{"[[@]]", true, "[[@]]"},
                                         ParseCase{"[[@]", false, "[[@]"}),
                         testing_support::ParamName());

struct ParseAllCase {
    const char* Text;
    const char* Expected;
};

void PrintTo(const ParseAllCase& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

// Covers references embedded in longer text, which the whole-reference parsing above leaves alone.
class ParseStrAllTest : public LanguageManagerTest, public testing::WithParamInterface<ParseAllCase> {};

TEST_P(ParseStrAllTest, ReplacesEveryReferenceAndLeavesTheTextAround) {
    auto manager = MakeManager(ISO_en);
    EXPECT_EQ(manager->ParseStrAll(GetParam().Text), GetParam().Expected);
}

// In the first case "[[home@header_mode]]" becomes "Mode" and the scan goes on to "[[none@x]]",
// which has no page and stays. A bracket pair without "@" is copied as it is and does not stop
// later replacements; an opening without its closing brackets is left as plain text.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseStrAllTest,
    testing::Values(ParseAllCase{"A [[home@header_mode]] B [[none@x]]", "A Mode B [[none@x]]"},
                    ParseAllCase{"[[home@header_mode]][[home@mode_standard]]", "ModeStandard"},
                    // closing brackets before the reference do not end it
                    ParseAllCase{"a]] [[home@header_mode]]", "a]] Mode"},
                    ParseAllCase{"]][[home@header_mode]]!", "]]Mode!"},
                    // a replacement is not searched again
                    ParseAllCase{"<[[home@nested]]>", "<[[home@header_mode]]>"},
                    ParseAllCase{"x [[home]] y [[home@header_mode]]", "x [[home]] y Mode"},
                    ParseAllCase{"[[home@empty]]|[[home@header_mode]]", "|Mode"},
                    ParseAllCase{"open [[home@header_mode", "open [[home@header_mode"},
                    ParseAllCase{"no references", "no references"}, ParseAllCase{"", ""}),
    testing_support::ParamName());

TEST_F(LanguageFolder, GetLanguagesNeedsTheRootFile) {
    WriteRoot("de");
    WritePage("de", "home", {{"k", "v"}});
    WritePage("en", "home", {{"k", "v"}}); // a folder without a root file
    // English has a page but no root file, so it is not reported until WriteRoot adds one below.
    EXPECT_EQ(TLanguageManagerDirectoryReader(Dir).GetLanguages(), std::vector<TLanguageISO639>{ISO_de});

    WriteRoot("en");
    WriteRoot("de-AT"); // same code as "de": reported once
    WriteRoot("zz");    // unknown code
    WriteRoot("x");     // too short for a code
    WriteRaw("notes.txt", "");
    auto languages = TLanguageManagerDirectoryReader(Dir).GetLanguages();
    // Sorted so that the comparison does not depend on the order in which the reader lists the
    // folder.
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<TLanguageISO639>{ISO_de, ISO_en}));
}

TEST_F(LanguageFolder, ReadsTheRootFileAsPageStar) {
    // The root file lies beside the language folder, as "en.locbin", not inside "en"; the page
    // name "*" selects it.
    WriteRaw("en.locbin", PageBytes({{"k", "root"}}));
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    EXPECT_EQ(manager.Str("k", "*"), "root");
}

TEST_F(LanguageFolder, PageNamesNeverLeaveTheLanguageFolder) {
    WriteSampleLanguages();
    // This file really exists one level above "en", so a null result for "../secret" shows that
    // the name was refused, not just that no file was found.
    WriteRaw("secret.locbin", PageBytes({{"k", "outside"}}));
    TLanguageManagerDirectoryReader reader(Dir);
    for (const char* name : {"../secret", "..", ".", "sub/page", "..\\secret", ""})
        EXPECT_EQ(reader.ReadPage(name, ISO_en), nullptr) << name;
    // A plain name still works on the same reader, so the nulls above are not caused by a broken
    // setup.
    EXPECT_NE(reader.ReadPage("home", ISO_en), nullptr);
    // A number cast to a language the reader does not know yields null instead of an exception.
    EXPECT_EQ(reader.ReadPage("home", static_cast<TLanguageISO639>(250)), nullptr);
}

TEST_F(LanguageFolder, ReaderFolderGetsATrailingDelimiter) {
    // The folder must exist first, because the reader's constructor raises for a missing one.
    rtl::ForceDirectories(Dir);
    EXPECT_EQ(TLanguageManagerDirectoryReader(Dir).Dir(), Dir + "/");
    EXPECT_EQ(TLanguageManagerDirectoryReader(Dir + "/").Dir(), Dir + "/");
}

TEST_F(LanguageFolder, MissingFolderRaisesWithThePathBesideTheProgram) {
    try {
        // A relative name is resolved to a full path, hence the "/" right after the line break in
        // the message. The path is shown with its trailing delimiter already added.
        TLanguageManagerDirectoryReader reader("NoSuchLocalizations");
        FAIL() << "expected an error";
    } catch (const rtl::Exception& error) {
        EXPECT_TRUE(error.Message().starts_with("Language directory does not exist.\r/")) << error.Message();
        EXPECT_TRUE(error.Message().ends_with("/NoSuchLocalizations/")) << error.Message();
    }
}

} // namespace
