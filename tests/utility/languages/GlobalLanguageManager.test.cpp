/*
 * Checks the global language manager and the helper functions that work through it: which kind of
 * manager a language pair produces, what lookups and parsing return, and which errors appear when
 * a manager or reader is absent. Creating a manager leaves it without a reader, while initialising
 * also hands it one. Since the tests share the one global manager, the fixture frees it after each
 * of them.
 */
#include "tests/utility/languages/LanguagePageFixture.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include "platform/rtl/Exception.h"
#include "tests/support/ParamName.h"

using namespace Tarn;
using namespace languages_test;

namespace {

class GlobalLanguageManagerTest : public LanguageFolder {
protected:
    void TearDown() override { FreeLanguageManager(); }
};

// WithFallback is the expected outcome, not an input: it tells whether the created manager should
// be the fallback kind.
struct CreateCase {
    TLanguageISO639 Language;
    TLanguageISO639 Fallback;
    bool WithFallback;
};

// Readable, stable test names and messages: the languages instead of the case's bytes.
void PrintTo(const CreateCase& c, std::ostream* os) {
    *os << "language " << int(c.Language) << (c.WithFallback ? " fallback " : " no fallback ")
        << int(c.Fallback);
}

class CreateLanguageManagerTest : public GlobalLanguageManagerTest,
                                  public testing::WithParamInterface<CreateCase> {};

TEST_P(CreateLanguageManagerTest, ChoosesTheManagerKind) {
    CreateLanguageManager(GetParam().Language, GetParam().Fallback);
    TLanguageManagerClass* manager = GlobalLanguageManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetLanguage(), GetParam().Language);
    // The cast gives null for a plain manager, so the comparison checks both directions.
    EXPECT_EQ(dynamic_cast<TLanguageManagerWithFallback*>(manager) != nullptr, GetParam().WithFallback);
    EXPECT_EQ(manager->GetReader(), nullptr);
}

// A fallback equal to the language, as in en/en, gives a plain manager, and so does ISO_xx; de/en
// gives one with a fallback.
INSTANTIATE_TEST_SUITE_P(Table, CreateLanguageManagerTest,
                         testing::Values(CreateCase{ISO_en, ISO_en, false}, CreateCase{ISO_de, ISO_en, true},
                                         CreateCase{ISO_de, ISO_xx, false}),
                         testing_support::ParamName());

TEST_F(GlobalLanguageManagerTest, HelpersWorkThroughTheInitialisedManager) {
    WriteSampleLanguages();
    // German is primary: "header_mode" is found there, "only_en" comes from English, and "nowhere"
    // is in neither, so its reference is returned.
    InitLanguageManager(ISO_de, ISO_en, std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    EXPECT_EQ(LangStr("header_mode", "home"), "Modus");
    EXPECT_EQ(LangStr("only_en", "home"), "English only");
    EXPECT_EQ(LangStr("nowhere", "home"), "[[home@nowhere]]");
    EXPECT_EQ(LangParse("A [[home@header_mode]] B [[none@x]]"), "A Modus B [[none@x]]");
}

TEST_F(GlobalLanguageManagerTest, CreatingAgainReplacesTheManager) {
    WriteSampleLanguages();
    InitLanguageManager(ISO_de, ISO_en, std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    // The reader went away with the replaced manager, so the new one exists but raises on its
    // first lookup.
    CreateLanguageManager(ISO_en, ISO_en);
    EXPECT_EQ(GlobalLanguageManager()->GetLanguage(), ISO_en);
    try {
        LangStr("header_mode", "home");
        FAIL() << "expected an error";
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.Message(), "There is no language reader assigned.");
    }
}

TEST_F(GlobalLanguageManagerTest, HelpersRaiseAClearErrorWithoutAManager) {
    // Freeing has to be harmless when there is no manager, and leaves the global pointer null.
    FreeLanguageManager();
    EXPECT_EQ(GlobalLanguageManager(), nullptr);
    EXPECT_THROW(LangStr("k", "home"), rtl::Exception);
    EXPECT_THROW(LangParse("[[home@k]]"), rtl::Exception);
    // Needs no failure branch for a missing exception, because the same call was already shown to
    // throw above.
    try {
        LangStr("k", "home");
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.Message(), "There is no global language manager.");
    }
}

} // namespace
