// The pages the build compiles from resources/Localizations load back with every key and text.

#include "tools/LanguagePageSource.h"
#include "utility/Tarn.Languages.AppLocalizations.h"

#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace Tarn;

namespace {

const std::string Sources = QUELLORA_LOCALIZATION_SOURCES;
const std::string Compiled = QUELLORA_LOCALIZATIONS_DIR;

// The pages and keys the program's windows use.
const std::map<std::string, std::set<std::string>> ExpectedKeys = {
    {"mainui",
     {"greeting", "welcomemain", "version", "button_home", "button_settings", "button_assets",
      "button_help"}},
    {"home",
     {"description", "header_mode", "mode_standard", "mode_sequence", "header_controls", "disclaimer",
      "disclaimer_text", "header_configure", "cfg_description", "cfg_row_timer", "cfg_row_action",
      "cfg_row_duration", "actions_noactions", "col_type", "col_action", "col_duration",
      "click_to_select_asset", "click_to_select_kind", "pick_auto"}},
    {"assets", {"search",         "editor_title",
                "header_info",    "header_config",
                "kind_image",     "kind_audio",
                "list_noitems",   "info_filename",
                "info_size",      "info_kind",
                "edit_volume",    "edit_opacity",
                "edit_size",      "edit_position",
                "edit_anchor",    "top_left",
                "top_right",      "bottom_left",
                "bottom_right",   "center",
                "audio_playback", "prompt_supporter_club"}},
    {"settings",
     {"header_general", "theme", "header_language", "header_advanced", "appdata", "theme_auto", "theme_light",
      "theme_dark"}},
    {"help",
     {"version", "header_support", "support_officialsite", "header_feedback", "feedback_description",
      "feedback_send"}},
    {"POPUPS", {"t_alarm", "t_timer", "t_interval", "t_random"}},
    {"DIALOGS",
     {"L_YES",
      "L_NO",
      "L_OK",
      "L_CANCEL",
      "L_ABORT",
      "L_RETRY",
      "L_IGNORE",
      "L_ALL",
      "L_YESTOALL",
      "L_NOTOALL",
      "L_HELP",
      "L_CLOSE",
      "g_areyousure",
      "disclaimer",
      "update_title",
      "update_text",
      "langchanged_title",
      "langchanged_text",
      "noactions_title",
      "noactions_text",
      "standarddeleteactions_text"}},
    {"eula", {"caption", "title", "btn_disagree", "btn_agree"}},
};

std::vector<Tools::TPageEntry> Source(const std::string& code, const std::string& page) {
    const std::string path = Sources + "/" + code + "/" + page + ".lang";
    return Tools::ParsePageSource(rtl::ReadFileBytes(path), path);
}

class ShippedPagesTest : public testing::TestWithParam<const char*> {};

TEST_P(ShippedPagesTest, EveryKeyLoadsBackWithItsText) {
    const std::string code = GetParam();
    const TLanguageISO639 language = CodeToLanguage(TextToLanguageCode(code));
    TLanguageManager manager(language);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));

    std::set<std::string> pages;
    for (const std::string& file : rtl::TDirectory::GetFiles(Sources + "/" + code, "*.lang"))
        pages.insert(rtl::ChangeFileExt(rtl::ExtractFileName(file), ""));
    std::set<std::string> expectedPages;
    for (const auto& [page, keys] : ExpectedKeys)
        expectedPages.insert(page);
    EXPECT_EQ(pages, expectedPages);

    for (const auto& [page, keys] : ExpectedKeys) {
        std::set<std::string> sourceKeys;
        for (const Tools::TPageEntry& entry : Source(code, page)) {
            sourceKeys.insert(entry.Key);
            std::string value;
            EXPECT_TRUE(manager.TryStringN(entry.Key, page, value))
                << code << "/" << page << "@" << entry.Key;
            EXPECT_EQ(value, entry.Value) << code << "/" << page << "@" << entry.Key;
            EXPECT_FALSE(value.empty()) << code << "/" << page << "@" << entry.Key;
        }
        EXPECT_EQ(sourceKeys, keys) << code << "/" << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedPagesTest, testing::Values("en", "de"));

TEST(ShippedPages, BothLanguagesAreAvailable) {
    auto languages = TLanguageManagerDirectoryReader(Compiled).GetLanguages();
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<TLanguageISO639>{ISO_de, ISO_en}));
}

TEST(ShippedPages, EnglishTextsTheWindowsQuote) {
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));
    EXPECT_EQ(manager.ParseStr("[[home@mode_standard]]"), "Standard");
    EXPECT_EQ(manager.ParseStr("[[eula@caption]]"), "End-User License Agreement");
    EXPECT_EQ(manager.ParseStrAll("A [[home@header_mode]] B [[none@x]]"), "A Mode B [[none@x]]");
    EXPECT_EQ(manager.Str("L_YESTOALL", "DIALOGS"), "Yes to All");
    EXPECT_EQ(manager.Str("welcomemain", "mainui"), "Welcome back to Quellora");
    EXPECT_EQ(manager.Str("click_to_select_asset", "home"), "Click to select an asset...");
    // The site's address is on a line of its own.
    EXPECT_NE(manager.Str("update_text", "DIALOGS").find("?\nhttps://"), std::string::npos);
}

} // namespace
