// The pages the build compiles from resources/Localizations load back with every key and text.

#include "tools/LanguagePageSource.h"
#include "utility/Tarn.Languages.AppLocalizations.h"

#include "platform/rtl/Files.h"
#include "tests/support/ParamName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace Tarn;

namespace {

// Both paths are macros the build has to define: Sources holds the .lang texts, Compiled the pages
// made from them. The tests below compare one with the other.
const std::string Sources = QUELLORA_LOCALIZATION_SOURCES;
const std::string Compiled = QUELLORA_LOCALIZATIONS_DIR;

// The pages and keys the program's windows use.
const std::map<std::string, std::set<std::string>> ExpectedKeys = {
    {"mainui",
     {"greeting", "welcomemain", "version", "button_home", "button_settings", "button_assets", "button_help",
      "decimal_separator"}},
    {"home",
     {"description",
      "header_mode",
      "mode_standard",
      "mode_sequence",
      "header_controls",
      "disclaimer",
      "disclaimer_text",
      "header_configure",
      "cfg_description",
      "cfg_row_timer",
      "cfg_row_action",
      "cfg_row_duration",
      "actions_noactions",
      "col_type",
      "col_action",
      "col_duration",
      "click_to_select_asset",
      "click_to_select_kind",
      "pick_auto",
      "hint_start",
      "hint_pause",
      "hint_resume",
      "hint_stop",
      "hint_add",
      "hint_delete"}},
    {"assets", {"search",          "editor_title",
                "header_info",     "header_config",
                "kind_image",      "kind_audio",
                "list_noitems",    "info_filename",
                "info_size",       "info_kind",
                "edit_volume",     "edit_opacity",
                "edit_size",       "edit_position",
                "edit_anchor",     "top_left",
                "top_right",       "bottom_left",
                "bottom_right",    "center",
                "audio_playback",  "prompt_supporter_club",
                "hint_search",     "hint_filter",
                "hint_save",       "hint_reset",
                "hint_reset_size", "hint_reset_position"}},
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
      "standarddeleteactions_text",
      "actionsbad_title",
      "actionsbad_text",
      "actionscopied_title",
      "actionscopied_text",
      "savefailed_title",
      "savefailed_text",
      "assetsavefailed_title",
      "assetsavefailed_text",
      "reason_nofolder",
      "reason_readonly",
      "reason_full",
      "reason_denied",
      "reason_unknown",
      "recovered_title",
      "recovered_text"}},
    {"eula", {"caption", "title", "btn_disagree", "btn_agree"}},
};

// Parses a page straight from its .lang source, so the expected texts have passed through neither
// the encoder nor the manager. The full path goes to the parser as the file name, so a syntax
// error says which page is at fault.
std::vector<Tools::TPageEntry> Source(const std::string& code, const std::string& page) {
    const std::string path = Sources + "/" + code + "/" + page + ".lang";
    return Tools::ParsePageSource(rtl::ReadFileBytes(path), path);
}

// The parameter is a language code. It serves both as the folder name under Sources and as the
// text from which the language is looked up.
class ShippedPagesTest : public testing::TestWithParam<const char*> {};

TEST_P(ShippedPagesTest, EveryKeyLoadsBackWithItsText) {
    const std::string code = GetParam();
    // "en" becomes the pair e, n and then ISO_en. A code missing from the table would give ISO_xx
    // here, and the lookups below would run for that language.
    const TLanguageISO639 language = CodeToLanguage(TextToLanguageCode(code));
    TLanguageManager manager(language);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));

    std::set<std::string> pages;
    // The page name is the file name without folder and extension, so en/home.lang gives "home".
    for (const std::string& file : rtl::TDirectory::GetFiles(Sources + "/" + code, "*.lang"))
        pages.insert(rtl::ChangeFileExt(rtl::ExtractFileName(file), ""));
    std::set<std::string> expectedPages;
    for (const auto& [page, keys] : ExpectedKeys)
        expectedPages.insert(page);
    // Comparing whole sets catches both directions: a page that is missing from the folder, and a
    // new page that nobody added to ExpectedKeys.
    EXPECT_EQ(pages, expectedPages);

    // Every text in the source is looked up through the manager, and the keys met on the way are
    // collected. A new key therefore has to be added to ExpectedKeys and to the source pages of
    // each language tested.
    for (const auto& [page, keys] : ExpectedKeys) {
        std::set<std::string> sourceKeys;
        for (const Tools::TPageEntry& entry : Source(code, page)) {
            sourceKeys.insert(entry.Key);
            // Declared inside the loop, so that the text of the previous key cannot pass for this
            // one when a lookup fails.
            std::string value;
            EXPECT_TRUE(manager.TryStringN(entry.Key, page, value))
                << code << "/" << page << "@" << entry.Key;
            EXPECT_EQ(value, entry.Value) << code << "/" << page << "@" << entry.Key;
            // Needed beside the comparison above, which would also hold if source and compiled
            // page were both empty. Shipped pages may not contain blank texts.
            EXPECT_FALSE(value.empty()) << code << "/" << page << "@" << entry.Key;
        }
        // Checked after the loop, once all keys of the page are collected. It fails for a key the
        // source lacks as well as for one that is not listed.
        EXPECT_EQ(sourceKeys, keys) << code << "/" << page;
    }
}

// The whole test runs once for each code given here; a further language is covered only when its
// code is added.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedPagesTest, testing::Values("en", "de"),
                         testing_support::ParamName());

TEST(ShippedPages, BothLanguagesAreAvailable) {
    auto languages = TLanguageManagerDirectoryReader(Compiled).GetLanguages();
    // Sorting makes the check independent of the order in which the reader finds the languages.
    // ISO_de is 25 and ISO_en 178, so German comes first.
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<TLanguageISO639>{ISO_de, ISO_en}));
}

TEST(ShippedPages, EnglishTextsTheWindowsQuote) {
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));
    EXPECT_EQ(manager.ParseStr("[[home@mode_standard]]"), "Standard");
    EXPECT_EQ(manager.ParseStr("[[eula@caption]]"), "End-User License Agreement");
    // A reference that can be resolved is replaced, while one to an unknown page stays in the text
    // as written, brackets included.
    EXPECT_EQ(manager.ParseStrAll("A [[home@header_mode]] B [[none@x]]"), "A Mode B [[none@x]]");
    // Str takes the key first and the page second, the reverse of the order in a [[page@key]]
    // reference.
    EXPECT_EQ(manager.Str("L_YESTOALL", "DIALOGS"), "Yes to All");
    EXPECT_EQ(manager.Str("welcomemain", "mainui"), "Welcome back to Quellora");
    EXPECT_EQ(manager.Str("click_to_select_asset", "home"), "Click to select an asset...");
    // The site's address is on a line of its own.
    EXPECT_NE(manager.Str("update_text", "DIALOGS").find("?\nhttps://"), std::string::npos);
}

// One expected text with the place it is stored. Page comes before Key here, so calls to Str have
// to swap the two.
struct QuotedText {
    const char* Page;
    const char* Key;
    const char* Text;
};

// Every English text the windows and dialogs quote, word for word (typing slips included).
const QuotedText EnglishTexts[] = {
    {"mainui", "welcomemain", "Welcome back to Quellora"},
    {"home", "header_mode", "Mode"},
    {"home", "mode_standard", "Standard"},
    {"home", "click_to_select_kind", "Click to select kind..."},
    {"home", "click_to_select_asset", "Click to select an asset..."},
    {"home", "pick_auto", "Auto"},
    {"assets", "kind_image", "Image"},
    {"assets", "kind_audio", "Audio"},
    {"POPUPS", "t_alarm", "Alarm"},
    {"POPUPS", "t_timer", "Timer"},
    {"POPUPS", "t_interval", "Interval"},
    {"POPUPS", "t_random", "Random"},
    {"DIALOGS", "L_YES", "Yes"},
    {"DIALOGS", "L_NO", "No"},
    {"DIALOGS", "L_OK", "Ok"},
    {"DIALOGS", "L_CANCEL", "Cancel"},
    {"DIALOGS", "L_ABORT", "Abort"},
    {"DIALOGS", "L_RETRY", "Retry"},
    {"DIALOGS", "L_IGNORE", "Ignore"},
    {"DIALOGS", "L_ALL", "All"},
    {"DIALOGS", "L_YESTOALL", "Yes to All"},
    {"DIALOGS", "L_NOTOALL", "No to All"},
    {"DIALOGS", "L_HELP", "Help"},
    {"DIALOGS", "L_CLOSE", "Close"},
    {"DIALOGS", "g_areyousure", "Are you sure?"},
    {"DIALOGS", "update_title", "Update check"},
    {"DIALOGS", "langchanged_title", "Language changed"},
    {"DIALOGS", "langchanged_text",
     "The language of the application has changed. In order to load the new language to display an "
     "application restart is required. Please close the app and re-open it to show the changes."},
    {"DIALOGS", "noactions_title", "No actions"},
    {"DIALOGS", "noactions_text",
     "There are no actions, there is nothing to run. Please add a few than proceed."},
    {"DIALOGS", "standarddeleteactions_text",
     "You have multiple actions. If you switch to the standard mode all but the first of your actions will "
     "be "
     "deleted. This actions is irreversable. Switch anyways?"},
    {"eula", "caption", "End-User License Agreement"},
    {"eula", "btn_agree", "Agree"},
    {"eula", "btn_disagree", "Disagree"},
};

// Complements the comparison with the source, which cannot notice a wording changed in source and
// compiled page alike. Here the literals are the reference, so a deliberate change to one of these
// English texts must be made in EnglishTexts as well.
TEST(ShippedPages, EnglishTextsAreWordForWord) {
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));
    for (const QuotedText& quoted : EnglishTexts)
        EXPECT_EQ(manager.Str(quoted.Key, quoted.Page), quoted.Text) << quoted.Page << "@" << quoted.Key;
}

TEST(ShippedPages, GermanPagesAreTranslated) {
    // German texts of their own, not English copies; the same words may stay (Standard, Audio).
    TLanguageManager english(ISO_en), german(ISO_de);
    // Each manager owns its reader through a unique_ptr, so the two cannot share one and each gets
    // its own over the same folder.
    english.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));
    german.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Compiled));
    size_t same = 0, total = 0;
    for (const auto& [page, keys] : ExpectedKeys)
        for (const std::string& key : keys) {
            ++total;
            // The comparison adds 1 for equal texts and 0 otherwise.
            same += german.Str(key, page) == english.Str(key, page);
        }
    // Fewer than one text in five may be equal. With the 119 keys listed above, 23 equal texts
    // pass (115 < 119) and 24 fail (120). Multiplying avoids the rounding of an integer division,
    // which would already refuse 23.
    EXPECT_LT(same * 5, total) << same << " of " << total << " German texts are the English ones";
    // Short words may be the same in both languages, so only texts of more than 12 characters must
    // differ: "Are you sure?" has 13 and is checked, "Update check" has exactly 12 and is not.
    for (const QuotedText& quoted : EnglishTexts)
        if (std::string(quoted.Text).size() > 12) {
            EXPECT_NE(german.Str(quoted.Key, quoted.Page), quoted.Text) << quoted.Page << "@" << quoted.Key;
        }
}

} // namespace
