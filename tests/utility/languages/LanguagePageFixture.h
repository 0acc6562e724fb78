/*
 * Gives the language tests a temporary localization folder to read from. Entry lists are encoded
 * into page bytes and written below Dir, where the directory reader, alone or wrapped in the
 * counting one, finds them again. Dir is set in SetUp, so a derived fixture that overrides SetUp
 * has to call this one before it writes a page.
 */
#pragma once
// A language folder in a temporary directory, with helpers to write pages and a reader that
// counts how often the manager asks for a page.

#include "tests/support/Sandbox.h"
#include "tools/LanguagePageSource.h"
#include "utility/Tarn.Languages.AppLocalizations.h"

#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace languages_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string PageBytes(const Entries& entries) {
    std::vector<Tools::TPageEntry> page;
    // The third field is the source line number; entries built in memory have none, so it is 0.
    for (const auto& [key, value] : entries)
        page.push_back({key, value, 0});
    return Tools::EncodePage(page);
}

// Forwards to a folder reader and counts the pages asked for.
class CountingReader : public Tarn::TLanguageManagerReader {
public:
    explicit CountingReader(const std::string& dir) : FInner(dir) {}
    std::unique_ptr<rtl::TStream> ReadPage(const std::string& PageName,
                                           Tarn::TLanguageISO639 Language) override {
        // Counted before forwarding, so a request that yields no page counts too. The language is
        // not part of the key: "home" asked for in English and in German gives 2.
        ++Requests[PageName];
        return FInner.ReadPage(PageName, Language);
    }
    std::vector<Tarn::TLanguageISO639> GetLanguages() override { return FInner.GetLanguages(); }
    std::map<std::string, int> Requests;

private:
    Tarn::TLanguageManagerDirectoryReader FInner;
};

class LanguageFolder : public testing::Test {
protected:
    void SetUp() override { Dir = Temp / "Localizations"; }

    void WriteRaw(const std::string& relative, const std::string& bytes) {
        const std::string path = Dir + "/" + relative;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(rtl::ForceDirectories(rtl::ExtractFileDir(path)));
        rtl::WriteFileAtomically(path, bytes);
    }
    void WritePage(const std::string& code, const std::string& page, const Entries& entries) {
        WriteRaw(code + "/" + page + ".locbin", PageBytes(entries));
    }
    void WriteRoot(const std::string& code) { WriteRaw(code + ".locbin", ""); }

    // The English and German pages most tests use.
    void WriteSampleLanguages() {
        WriteRoot("en");
        WriteRoot("de");
        WritePage("en", "home",
                  {{"header_mode", "Mode"},
                   {"mode_standard", "Standard"},
                   {"only_en", "English only"},
                   {"empty", ""},
                   {"nested", "[[home@header_mode]]"}});
        // The German page lacks mode_standard, only_en and nested but has "empty" without text, so
        // tests can tell a missing key from an empty one.
        WritePage("de", "home", {{"header_mode", "Modus"}, {"empty", ""}});
        WritePage("en", "a", {{"b@c", "at in key"}});
    }

    testing_support::TempDir Temp;
    std::string Dir;
};

} // namespace languages_test
