/*
 * Pins the language table to its enumeration and checks the conversions built on it: text to a
 * two-character code, a code to a language, and a list of codes to a list of languages. ISO_xx,
 * row 0, is also the answer for a code that is not found, so a failed lookup shows in the result
 * and not as an exception.
 */
#include "utility/Tarn.Languages.h"

#include <gtest/gtest.h>

#include <set>

using namespace Tarn;

TEST(Languages, TableRowsFollowTheEnumeration) {
    EXPECT_EQ(ISO639LanguageTable.size(), 187u);
    EXPECT_EQ(ISO_xx, 0);
    EXPECT_EQ(ISO_de, 25);
    EXPECT_EQ(ISO_en, 178);
    EXPECT_EQ(ISO_yo, 186);
    EXPECT_EQ(LanguageCodeToText(ISO639LanguageTable[ISO_en].LanguageCode), "en");
    EXPECT_EQ(ISO639LanguageTable[ISO_xx].EnglishName, "No Language");
    EXPECT_EQ(ISO639LanguageTable[ISO_de].NativeName, "Deutsch");
    EXPECT_EQ(ISO639LanguageTable[ISO_ja].NativeName, "日本語");
    EXPECT_EQ(ISO639LanguageTable[ISO_nb].EnglishName, "Norwegian Bokmål");
    EXPECT_EQ(ISO639LanguageTable[ISO_yo].EnglishName, "Yruba");
    EXPECT_EQ(ISO639LanguageTable[ISO_aa].NativeName, "");

    // Codes shared by two rows would collapse in the set and leave fewer than 187 entries.
    std::set<std::string> codes;
    size_t natives = 0;
    for (size_t row = 0; row < ISO639LanguageTable.size(); ++row) {
        const auto& info = ISO639LanguageTable[row];
        codes.insert(LanguageCodeToText(info.LanguageCode));
        natives += info.NativeName.empty() ? 0 : 1;
        // Every code finds its own row.
        EXPECT_EQ(CodeToLanguage(info.LanguageCode), static_cast<TLanguageISO639>(row));
    }
    EXPECT_EQ(codes.size(), 187u);
    EXPECT_EQ(natives, 79u);
}

TEST(Languages, CodeLookupIsExact) {
    // Case is not folded, so "EN" is as unknown as "qq". Both give ISO_xx, as "xx" does.
    const std::pair<ISO639_LanguageCode, TLanguageISO639> cases[] = {
        {{u'e', u'n'}, ISO_en}, {{u'd', u'e'}, ISO_de}, {{u'E', u'N'}, ISO_xx},  {{u'q', u'q'}, ISO_xx},
        {{u'x', u'x'}, ISO_xx}, {{u'c', u'n'}, ISO_cn}, {{u'e', u'\0'}, ISO_xx},
    };
    for (const auto& [code, language] : cases)
        EXPECT_EQ(CodeToLanguage(code), language) << LanguageCodeToText(code);
}

TEST(Languages, TextToCodeTakesTheFirstTwoCharacters) {
    EXPECT_EQ(TextToLanguageCode("en-US"), (ISO639_LanguageCode{u'e', u'n'}));
    EXPECT_EQ(TextToLanguageCode("DE"), (ISO639_LanguageCode{u'D', u'E'}));
    // Characters are counted after decoding: "é" takes two bytes in UTF-8 but fills one place, so
    // "1" is still the second.
    EXPECT_EQ(TextToLanguageCode("é1"), (ISO639_LanguageCode{u'é', u'1'}));
    // A short text is padded with a null character, which LanguageCodeToText leaves out again.
    EXPECT_EQ(TextToLanguageCode("e"), (ISO639_LanguageCode{u'e', u'\0'}));
    EXPECT_EQ(TextToLanguageCode(""), (ISO639_LanguageCode{u'\0', u'\0'}));
    EXPECT_EQ(CodeToLanguage(TextToLanguageCode("e")), ISO_xx);
    EXPECT_EQ(LanguageCodeToText(TextToLanguageCode("e")), "e");
}

TEST(Languages, CodesToLanguagesDropsUnknownCodes) {
    // Order and repeats survive: of de, xx, zz, en, de only xx and zz are dropped.
    const ISO639_LanguageCode codes[] = {
        {u'd', u'e'}, {u'x', u'x'}, {u'z', u'z'}, {u'e', u'n'}, {u'd', u'e'}};
    EXPECT_EQ(CodesToLanguages(codes), (std::vector<TLanguageISO639>{ISO_de, ISO_en, ISO_de}));
    EXPECT_TRUE(CodesToLanguages({}).empty());
}
