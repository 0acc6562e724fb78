/*
 * Checks how JSON is written, parsed and searched. Objects are built with AddPair or parsed from
 * text, written back with ToJSON in their member order, and read through paths such as
 * "list[1].y". Failure has two forms throughout: a quiet one that gives null or false, and a
 * raising one for callers that want an exception.
 */
#include "platform/rtl/JsonObject.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(JsonObject, ToJSONKeepsMemberOrderAndEscapesOutsidePrintableASCII) {
    TJSONObject object;
    object.AddPair("mode", "getversion").AddPair("app", "Quellora").AddPair("client-version", "1.2.3.4");
    EXPECT_EQ(object.Count(), 3);
    EXPECT_EQ(object.ToJSON(), R"({"mode":"getversion","app":"Quellora","client-version":"1.2.3.4"})");

    const std::pair<const char*, const char*> cases[] = {
        {"plain ~ text", R"("plain ~ text")"},
        {"quote \" back \\ slash /", R"("quote \" back \\ slash /")"},
        {"tab\tline\ncr\r", R"("tab\u0009line\u000Acr\u000D")"},
        {"\x7f", "\"\x7f\""}, // 127 itself stays
        {"é", R"("\u00E9")"},
        {"€", R"("\u20AC")"},
        {"😀", R"("\uD83D\uDE00")"}, // one escape per UTF-16 unit
    };
    for (const auto& [value, json] : cases) {
        TJSONObject one;
        one.AddPair("k", value);
        EXPECT_EQ(one.ToJSON(), std::string("{\"k\":") + json + "}") << value;
    }
    TJSONObject named;
    named.AddPair("naïve", "x");
    EXPECT_EQ(named.ToJSON(), R"({"na\u00EFve":"x"})");
}

TEST(JsonObject, ParseGivesObjectsAsObjectsAndOtherValuesRefuseTheCast) {
    const auto object = TJSONValue::ParseJSONValue(R"({"version":"1.0.0.0","updateurl":"https://x/y"})");
    ASSERT_TRUE(object);
    ASSERT_TRUE(AsJSONObject(object));
    EXPECT_EQ(AsJSONObject(object)->Count(), 2);
    // Reading members back writes them in the order of the text.
    EXPECT_EQ(object->ToJSON(), R"({"version":"1.0.0.0","updateurl":"https://x/y"})");

    // These are valid JSON, so parsing succeeds and only the cast to an object raises.
    for (const char* text : {"[1,2]", "\"text\"", "42", "true", "null"}) {
        const auto value = TJSONValue::ParseJSONValue(text);
        ASSERT_TRUE(value) << text;
        EXPECT_THROW(AsJSONObject(value), EInvalidCast) << text;
    }
    // A null pointer passes through the cast as null, so the quiet result of a failed parse can be
    // cast before it is tested.
    EXPECT_EQ(AsJSONObject(nullptr), nullptr);
}

TEST(JsonObject, TextThatIsNotJSONGivesNothingOrTheJSONError) {
    // The fourth text is a complete object followed by a stray brace: anything left after the
    // value makes the whole text invalid. The same texts give null by default and raise when the
    // second argument is true.
    for (const char* text : {"", "version=1.0", "{\"a\":", "{\"a\":1}}", "<html></html>", "\xff\xfe{}"}) {
        EXPECT_EQ(TJSONValue::ParseJSONValue(text), nullptr) << text;
        EXPECT_THROW(TJSONValue::ParseJSONValue(text, true), EJSONException) << text;
    }
    // Deep nesting is refused instead of exhausting the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(TJSONValue::ParseJSONValue(deep), nullptr);
    // Ordinary nesting must still work: 100 levels are accepted and 100,000 refused, so the limit
    // lies somewhere between.
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_NE(TJSONValue::ParseJSONValue(fine), nullptr);
}

TEST(JsonObject, GetValueFollowsPaths) {
    const auto value = TJSONValue::ParseJSONValue(
        R"({"version":"2.0","n":12.5,"b":false,"nil":null,"o":{"inner":"deep","a.b":"dotted"},"list":["x",{"y":"z"}]})");
    ASSERT_TRUE(value);
    // A dot steps into a member and [n] into a list, counting from 0. A quoted name in brackets is
    // taken whole, which is the way to reach "a.b", as o.a.b would look for a member "a". Numbers
    // and booleans are given as their text.
    const std::pair<const char*, const char*> found[] = {
        {"version", "2.0"},     {"n", "12.5"},    {"b", "false"},     {"o.inner", "deep"},
        {"o['a.b']", "dotted"}, {"list[0]", "x"}, {"list[1].y", "z"}, {"o[\"inner\"]", "deep"},
    };
    for (const auto& [path, text] : found) {
        EXPECT_EQ(value->GetValue<std::string>(path), text) << path;
        std::string out;
        EXPECT_TRUE(value->TryGetValue(path, out)) << path;
    }
    for (const char* path :
         {"missing", "o.missing", "list[2]", "version.x", "o..inner", ".o", "o.", "list[", "list[a]"}) {
        // The list mixes absent members, an index past the end (the list has two items), a step
        // into a plain string and malformed paths. They all count as not found, and the caller's
        // variable must keep its value.
        std::string out = "unchanged";
        EXPECT_FALSE(value->TryGetValue(path, out)) << path;
        EXPECT_EQ(out, "unchanged");
        try {
            value->GetValue<std::string>(path);
            ADD_FAILURE() << path;
        } catch (const EJSONException& e) {
            EXPECT_EQ(e.Message(), std::string("Value '") + path + "' not found");
        }
    }
    // These members exist but have no plain text to give: a null, an object and a list are refused
    // as strings.
    for (const char* path : {"nil", "o", "list"}) {
        std::string out;
        EXPECT_FALSE(value->TryGetValue(path, out)) << path;
        EXPECT_THROW(value->GetValue<std::string>(path), EJSONException) << path;
    }
}
