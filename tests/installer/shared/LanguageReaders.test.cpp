/*
 * Checks how language pages are found and read from zip archives, embedded resources and folders,
 * and how the user's language follows from the environment. The zip tests write an archive to a
 * temporary folder or a stream, open it through the reader's ZipFile and then ask for languages
 * and pages, directly or through a manager that takes over the reader. The resource test compares
 * two readers byte for byte. The locale tests change process-wide variables, so their fixture
 * saves and restores them around each test.
 */
#include "installer/shared/Tarn.Languages.AppLocalizations.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/ZipFile.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ZipBuilder.h"
#include "tools/LanguagePageSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Tarn;
using testing_support::TempDir;
using testing_support::TZipEntrySpec;

namespace {

// Gives a whole encoded page, needed wherever a manager has to decode it; tests that compare raw
// bytes can use plain text instead.
std::string PageBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<Tools::TPageEntry> page;
    for (const auto& [key, value] : entries)
        page.push_back({key, value, 0});
    return Tools::EncodePage(page);
}

class ZipLanguages : public testing::Test {
protected:
    void Open(const std::vector<TZipEntrySpec>& entries) {
        testing_support::WriteZip(Archive, entries);
        Reader.ZipFile().Open(Archive);
    }
    // The page's bytes, or nothing when the reader has no such page.
    std::optional<std::string> Page(const std::string& name, TLanguageISO639 language) {
        std::unique_ptr<rtl::TStream> stream = Reader.ReadPage(name, language);
        // A null stream becomes nullopt while a zero-length page becomes an empty string, so the
        // cases can tell a missing page from an empty one.
        if (!stream)
            return std::nullopt;
        return stream->ReadRest();
    }

    TempDir Temp;
    const std::string Archive = Temp / "localizations.zip";
    TLanguageManagerZipReader Reader;
};

TEST_F(ZipLanguages, ListsTheLanguagesOfRootEntriesOnceInArchiveOrder) {
    EXPECT_TRUE(Reader.GetLanguages().empty()) << "no archive opened yet";
    Open({{"en.locbin", ""},
          {"de.locbin", ""},
          {"de-AT.locbin", ""},
          {"de/mainui.locbin", "page"},
          {"fr/mainui.locbin", "page"}, // pages without a root entry
          testing_support::FolderEntry("es/"),
          {"EN.locbin", ""}, // codes are lower case
          {"x.locbin", ""},
          {"readme.txt", "no language"},
          {"ja.locbin", ""}});
    // en comes before de because the archive has it first, and de-AT.locbin adds no second de. The
    // fr page and the es folder do not make a language without a root entry.
    EXPECT_EQ(Reader.GetLanguages(), (std::vector<TLanguageISO639>{ISO_en, ISO_de, ISO_ja}));
}

TEST_F(ZipLanguages, PagesAreExactEntries) {
    const std::string german = PageBytes({{"title", "Willkommen"}});
    Open({{"de.locbin", "root"},
          {"en.locbin", ""},
          {"de/mainui.locbin", german},
          {"fr/mainui.locbin", "fr"},
          {"de\\setup.locbin", "other separator"},
          {"de/sub/deep.locbin", "deep"}});
    struct TCase {
        const char* Page;
        TLanguageISO639 Language;
        std::optional<std::string> Bytes;
    };
    // "*" names the root entry, so "*" with ISO_de reads de.locbin, while "mainui" reads
    // de/mainui.locbin. Names match by exact case and with forward slashes, so the entry written
    // with a backslash is not found as "setup". French has a readable page although it has no root
    // entry, and the cast value 250 gives no page instead of an exception.
    const TCase cases[] = {
        {"mainui", ISO_de, german},
        {"MAINUI", ISO_de, std::nullopt},
        {"mainui", ISO_en, std::nullopt},
        {"mainui", ISO_fr, "fr"},
        {"*", ISO_en, ""},
        {"*", ISO_de, "root"},
        {"*", ISO_fr, std::nullopt},
        {"setup", ISO_de, std::nullopt},
        {"sub/deep", ISO_de, "deep"},
        {"", ISO_de, std::nullopt},
        {"mainui", static_cast<TLanguageISO639>(250), std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Page) + " " + std::to_string(c.Language));
        EXPECT_EQ(Page(c.Page, c.Language), c.Bytes);
    }
}

TEST_F(ZipLanguages, ServesTheLanguageManagerFromAFileOrAStream) {
    testing_support::WriteZip(Archive,
                              {{"en.locbin", ""},
                               {"de.locbin", ""},
                               {"en/mainui.locbin", PageBytes({{"title", "Welcome"}, {"quit", "Quit"}})},
                               {"de/mainui.locbin", PageBytes({{"title", "Willkommen"}})}});
    auto fromFile = std::make_unique<TLanguageManagerZipReader>();
    fromFile->ZipFile().Open(Archive);
    rtl::TMemoryStream bytes(rtl::ReadFileBytes(Archive));
    auto fromStream = std::make_unique<TLanguageManagerZipReader>();
    fromStream->ZipFile().Open(bytes);

    // The loop goes over pointers because a unique_ptr cannot be copied into an initializer list;
    // each reader is moved into its own manager.
    for (auto* reader : {&fromFile, &fromStream}) {
        TLanguageManagerWithFallback manager(ISO_de, ISO_en);
        manager.SetReader(std::move(*reader));
        // title comes from the German page, quit is missing there and falls back to the English
        // one, and a page found in neither language gives a marker built from page and key.
        EXPECT_EQ(manager.Str("title", "mainui"), "Willkommen");
        EXPECT_EQ(manager.Str("quit", "mainui"), "Quit");
        EXPECT_EQ(manager.Str("title", "DIALOGS"), "[[DIALOGS@title]]");
        EXPECT_EQ(manager.GetReader()->GetLanguages(), (std::vector<TLanguageISO639>{ISO_en, ISO_de}));
    }
}

TEST_F(ZipLanguages, DamagedArchivesAndPagesRaiseInsteadOfCrashing) {
    // The text starts like a zip local header but has no directory of entries. After the failed
    // Open the reader has no languages and returns null pages.
    rtl::WriteFileAtomically(Archive, "PK\x03\x04 not an archive");
    EXPECT_THROW(Reader.ZipFile().Open(Archive), rtl::EZipException);
    EXPECT_TRUE(Reader.GetLanguages().empty());
    EXPECT_EQ(Reader.ReadPage("*", ISO_en), nullptr);

    // A page whose compressed data is damaged (right after the 30-byte local header and its name).
    const std::string name = "en/mainui.locbin";
    testing_support::WriteZip(
        Archive, {{name, PageBytes({{"text", std::string(20000, 'a') + std::string(20000, 'b')}})},
                  {"en.locbin", ""},
                  {"en/short.locbin", std::string("\x05\x00\x00\x00", 4)}});
    std::string bytes = rtl::ReadFileBytes(Archive);
    // The name has 16 characters, so bytes 46 to 85 change. The directory at the end of the zip
    // stays intact, which is why Open below succeeds and the damage appears when the page is read.
    for (size_t i = 30 + name.size(); i < 30 + name.size() + 40; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    rtl::TMemoryStream stream(bytes);
    auto reader = std::make_unique<TLanguageManagerZipReader>();
    reader->ZipFile().Open(stream);
    EXPECT_THROW(reader->ReadPage("mainui", ISO_en), rtl::EZipException);

    TLanguageManager manager(ISO_en);
    manager.SetReader(std::move(reader));
    EXPECT_THROW(manager.Str("text", "mainui"), rtl::EZipException);
    EXPECT_THROW(manager.Str("text", "mainui"), rtl::EZipException) << "a failed page is read again";
    // This entry unpacks without error, so the failure comes from decoding the page and has a
    // different exception type.
    EXPECT_THROW(manager.Str("text", "short"), rtl::EReadError) << "a page cut inside an entry";
    EXPECT_EQ(manager.GetReader()->GetLanguages(), std::vector<TLanguageISO639>{ISO_en});
}

// The test program embeds Quellora's compiled pages as "localizations", packed as the installer
// packs its own, and a licence text as "notanarchive".
TEST(ResourceLanguages, ReadsTheEmbeddedArchiveLikeTheFolderItWasPackedFrom) {
    TLanguageManagerResourceReader reader("localizations");
    TLanguageManagerDirectoryReader folder(QUELLORA_LOCALIZATIONS_DIR);
    std::vector<TLanguageISO639> fromArchive = reader.GetLanguages(), fromFolder = folder.GetLanguages();
    std::sort(fromArchive.begin(), fromArchive.end());
    std::sort(fromFolder.begin(), fromFolder.end());
    EXPECT_EQ(fromArchive, fromFolder);
    ASSERT_NE(std::find(fromArchive.begin(), fromArchive.end(), ISO_de), fromArchive.end());
    for (const char* page : {"*", "mainui", "DIALOGS"}) {
        SCOPED_TRACE(page);
        auto zipped = reader.ReadPage(page, ISO_de);
        auto file = folder.ReadPage(page, ISO_de);
        ASSERT_NE(zipped, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(zipped->ReadRest(), file->ReadRest());
    }
    EXPECT_EQ(reader.ReadPage("dialogs", ISO_de), nullptr);

    // The first two names fail at the resource lookup, which is case-sensitive; the third resource
    // exists and fails when opened as a zip.
    EXPECT_THROW(TLanguageManagerResourceReader("missing"), rtl::EResNotFound);
    EXPECT_THROW(TLanguageManagerResourceReader("Localizations"), rtl::EResNotFound);
    EXPECT_THROW(TLanguageManagerResourceReader("notanarchive"), rtl::EZipException);
}

// Sets the locale variables for one test and puts the old values back.
class UserLanguage : public testing::Test {
protected:
    // A variable that was unset gets no entry in Saved, which is how TearDown knows to remove it
    // rather than set it to an empty string.
    void SetUp() override {
        for (const char* name : Names)
            if (const char* value = std::getenv(name))
                Saved[name] = value;
    }
    void TearDown() override {
        for (const char* name : Names) {
            const auto saved = Saved.find(name);
            if (saved == Saved.end())
                unsetenv(name);
            else
                setenv(name, saved->second.c_str(), 1);
        }
    }
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    // Every variable a test changes must be listed here, or its value would leak into later tests.
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> Saved;
};

TEST_F(UserLanguage, ComesFromTheLocaleOfMessages) {
    // 93 characters that begin with a valid language, yet the result must be ISO_xx. The string
    // has to outlive cases, which keeps a pointer into it.
    const std::string tooLong = "de_" + std::string(90, 'X');
    struct TCase {
        const char* All;
        const char* Messages;
        const char* Lang;
        TLanguageISO639 Expected;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty value is passed over, so
    // two empty ones leave pt_BR to decide. A set but unusable value still ends the search: POSIX
    // in LC_ALL gives ISO_xx although LANG says de_DE.
    const TCase cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", ISO_de},
        {nullptr, nullptr, "de-DE", ISO_de},
        {nullptr, nullptr, "EN_us", ISO_en},
        {nullptr, nullptr, "ja", ISO_ja},
        {"fr_FR.UTF-8", "ja_JP", "de_DE", ISO_fr},
        {nullptr, "ja_JP.UTF-8@cjk", "en_US", ISO_ja},
        {"", "", "pt_BR", ISO_pt},
        {nullptr, nullptr, nullptr, ISO_xx},
        {nullptr, nullptr, "C", ISO_xx},
        {nullptr, nullptr, "C.UTF-8", ISO_xx},
        {"POSIX", nullptr, "de_DE", ISO_xx},
        {nullptr, nullptr, "zz_ZZ", ISO_xx},
        {nullptr, nullptr, "d", ISO_xx},
        {nullptr, nullptr, tooLong.c_str(), ISO_xx},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.All ? c.All : "-") + " " + (c.Messages ? c.Messages : "-") + " " +
                     (c.Lang ? c.Lang : "-"));
        Set("LC_ALL", c.All);
        Set("LC_MESSAGES", c.Messages);
        Set("LANG", c.Lang);
        EXPECT_EQ(GetUserLanguage(), c.Expected);
    }
}

} // namespace
