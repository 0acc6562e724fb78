/*
 * Exercises the JSON values, objects and arrays and the text reader and writer behind them. The
 * value tests build trees with CreateNew, Put and Add and compare keys or ToJSON output; the text
 * tests pass strings to ParseJson and compare the tree written back, or the exact error message.
 * Reading has two paths, a single-pass reader and slower text rules that also take lax forms, and
 * several tests add two strings run together to force the second path. Both must agree on results,
 * on repeated keys and on the nesting limit.
 */
#include "utility/Tarn.JSON.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <random>

using namespace Tarn;

namespace {

// Returns the message of an rtl::Exception, or a marker text that matches no expected message when
// nothing is thrown. Any other exception passes through and fails the calling test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

std::string ParseError(const std::string& text) {
    return ErrorOf([&] { TJValue::ParseJson(text); });
}

// Lists the keys by position, so comparing the result checks the order as well as the names.
std::vector<std::string> Keys(const IJObject& object) {
    std::vector<std::string> keys;
    for (int i = 0; i < object->Count(); ++i)
        keys.push_back(object->GetItemKey(i));
    return keys;
}

using KeyList = std::vector<std::string>;

} // namespace

TEST(JsonValues, KindsAnswerTheirAccessorsAndRefuseOthers) {
    const IJValue integer = TJValue::CreateNew(5);
    EXPECT_TRUE(integer->IsInteger());
    // An integer also answers as a float, but not the other way round: 5.0 below is refused as an
    // integer although it is whole.
    EXPECT_TRUE(integer->IsFloat());
    EXPECT_EQ(integer->AsFloat(), 5.0);

    const IJValue real = TJValue::CreateNew(5.0);
    EXPECT_FALSE(real->IsInteger());
    EXPECT_EQ(ErrorOf([&] { real->AsInteger(); }), "JValue is not of [INTEGER] type.");

    // Each value is paired with the error of the accessor called on it below, so the rows and the
    // calls must stay in the same order.
    const std::pair<IJValue, const char*> refusals[] = {
        {TJValue::CreateNew("x"), "JValue is not of [OBJECT] type."},
        {TJValue::CreateNew(true), "JValue is not of [ARRAY] type."},
        {TJValue::CreateNew(1), "JValue is not of [STRING] type."},
        {TJValue::CreateNew(), "JValue is not of [FLOAT] type."},
        {TJObject::CreateNew(), "JValue is not of [BOOLEAN] type."},
    };
    EXPECT_EQ(ErrorOf([&] { refusals[0].first->AsObject(); }), refusals[0].second);
    EXPECT_EQ(ErrorOf([&] { refusals[1].first->AsArray(); }), refusals[1].second);
    EXPECT_EQ(ErrorOf([&] { refusals[2].first->AsString(); }), refusals[2].second);
    EXPECT_EQ(ErrorOf([&] { refusals[3].first->AsFloat(); }), refusals[3].second);
    EXPECT_EQ(ErrorOf([&] { refusals[4].first->AsBoolean(); }), refusals[4].second);

    EXPECT_TRUE(TJValue::ParseJson("null")->IsNull());
    EXPECT_TRUE(TJValue::CreateNew()->IsNull());
    // Zero, false and the empty string are values of their own and must not be taken for null.
    for (const IJValue& v : {TJValue::CreateNew(0), TJValue::CreateNew(false), TJValue::CreateNew("")})
        EXPECT_FALSE(v->IsNull());
    // Which class stands behind a reference.
    EXPECT_NE(std::dynamic_pointer_cast<TJArray>(TJValue::ParseJson("[]")), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<TJArray>(TJValue::ParseJson("{}")), nullptr);
}

TEST(JsonValues, ContainersStoreCopiesAndGetMemoryReachesTheStoredValue) {
    const IJObject root = TJObject::CreateNew();
    const IJArray list = TJArray::CreateNew();
    list->Add(1);
    // Put stores a copy of the array as it is now, with one element, so the later Add to the
    // original does not show.
    root->Put("list", list);
    list->Add(2); // the caller's array, not the stored one
    EXPECT_EQ(root->ToJSON(), R"({"list":[1]})");

    // GetMemory hands out the stored value itself, so this Add changes the tree; the same call
    // through Get changes only a copy.
    root->GetMemory("list")->AsArray()->Add("x");
    EXPECT_EQ(root->Get("list")->ToJSON(), R"([1,"x"])");
    root->Get("list")->AsArray()->Add(3); // a copy
    EXPECT_EQ(root->ToJSON(), R"({"list":[1,"x"]})");

    // Starts out non-null to show that a failed lookup clears the reference instead of leaving the
    // old value in it.
    IJValue found = TJValue::CreateNew(7);
    EXPECT_FALSE(root->KeyExists("missing", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(root->KeyExists("list", found));
    EXPECT_EQ(found->ToJSON(), R"([1,"x"])");
}

TEST(JsonValues, SortedObjectsKeepTheirOrder) {
    const IJObject object = TJObject::CreateNew();
    for (const char* key : {"b", "a", "c"})
        object->Put(key, 1);
    EXPECT_EQ(object->GetItemKey(0), "b");
    // Sorting reorders the present keys at once and stays in force, so later additions and renames
    // keep the order.
    object->SetSorted(true);
    EXPECT_EQ(Keys(object), (KeyList{"a", "b", "c"}));
    object->Put("d", 4);
    EXPECT_EQ(Keys(object), (KeyList{"a", "b", "c", "d"}));
    // The renamed key moves to its sorted place: from the front, as a, to the end, as e.
    object->Rename("a", "e");
    EXPECT_EQ(Keys(object), (KeyList{"b", "c", "d", "e"}));
    EXPECT_EQ(object->GetKeyIndex("d"), 2);
    // Switching two places by hand breaks the order, so the object stops counting as sorted.
    object->SwitchWith(0, 1);
    EXPECT_EQ(Keys(object), (KeyList{"c", "b", "d", "e"}));
    EXPECT_FALSE(object->GetSorted());

    // Ordinal order of UTF-16 code units: capitals first, U+FF21 after U+1F600's surrogates.
    const IJObject mixed = TJObject::CreateNew();
    for (const char* key : {"a", "B", "\xEF\xBC\xA1", "\xF0\x9F\x98\x80"})
        mixed->Put(key, true);
    mixed->SetSorted(true);
    // U+1F600 begins with the unit D83D, which is below FF21, so it comes first. Comparing UTF-8
    // bytes would give the reverse, since EF is below F0.
    EXPECT_EQ(Keys(mixed), (KeyList{"B", "a", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1"}));
    EXPECT_EQ(mixed->GetKeyIndex("\xEF\xBC\xA1"), 3);
    // A copy keeps the positions but not the sorted state, so keys put into it later are not
    // sorted in.
    const IJObject copy = mixed->Copy()->AsObject();
    EXPECT_FALSE(copy->GetSorted());
    EXPECT_EQ(Keys(copy), Keys(mixed));
}

TEST(JsonValues, MovesRenamesAndTheirErrors) {
    // Builds a fresh object for each move, so that the expected orders do not depend on earlier
    // moves.
    const auto abc = [] {
        const IJObject o = TJObject::CreateNew();
        for (const char* key : {"a", "b", "c"})
            o->Put(key, key);
        return o;
    };
    IJObject o = abc();
    // The target index counts after the key has been taken out: without a, the list is b, c, and
    // index 2 is its end.
    o->MoveBefore(0, 2);
    EXPECT_EQ(Keys(o), (KeyList{"b", "c", "a"}));
    o = abc();
    o->MoveBefore(2, 0);
    EXPECT_EQ(Keys(o), (KeyList{"c", "a", "b"}));

    o = abc();
    o->Rename("x", "x"); // nothing, even though x is absent
    EXPECT_EQ(ErrorOf([&] { o->Rename("x", "y"); }), "There is no key with the name \"x\".");
    EXPECT_EQ(ErrorOf([&] { o->Rename("a", "b"); }), "A key with the name \"b\" already exists.");
    // Both names are missing here; the first one is reported.
    EXPECT_EQ(ErrorOf([&] { o->MoveBefore("q", "z"); }), "There is no key with the name \"q\".");
    EXPECT_EQ(ErrorOf([&] { o->SwitchWith("a", "z"); }), "There is no key with the name \"z\".");
    // With three members the last index is 2, so 3 is already out of range.
    EXPECT_THROW(o->Get(3), rtl::EArgumentOutOfRangeException);
    EXPECT_THROW(o->MoveBefore(0, -1), rtl::EArgumentOutOfRangeException);
    EXPECT_THROW(o->Rename(5, "n"), rtl::EArgumentOutOfRangeException);
    EXPECT_EQ(o->ToJSON(), R"({"a":"a","b":"b","c":"c"})"); // errors change nothing

    const IJArray array = TJArray::CreateNew();
    array->Add(1);
    // Inserting at an index equal to the count appends.
    array->Insert(1, "end");
    array->Insert(0, 0.5);
    EXPECT_EQ(array->ToJSON(), R"([0.5,1,"end"])");
    EXPECT_THROW(array->Insert(4, true), rtl::EArgumentOutOfRangeException);
    EXPECT_THROW(array->Remove(-1), rtl::EArgumentOutOfRangeException);
    // Put replaces an existing element, so index 3 is refused with three elements, although Insert
    // would accept it.
    EXPECT_THROW(array->Put(3, TJValue::CreateNew()), rtl::EArgumentOutOfRangeException);
    EXPECT_EQ(array->Count(), 3);
}

TEST(JsonText, StringsAreEscapedPerUtf16CodeUnit) {
    // The slash is escaped too, and characters from U+20AC on are written as escapes while U+20AB
    // just below stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb/c\td", R"("a\nb\/c\td")"},
        {"\xC3\xA9", "\"\xC3\xA9\""},              // é as it is
        {"\xE2\x82\xAC", R"("\u20AC")"},           // € escaped, upper-case digits
        {"\xE2\x82\xAB", "\"\xE2\x82\xAB\""},      // U+20AB just below
        {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"}, // a surrogate pair as two escapes
        {std::string("\x01\x1F\"\\\b\f\r", 7), R"("\u0001\u001F\"\\\b\f\r")"},
    };
    // Each row is checked both ways: the text gives exactly this JSON, and the JSON gives back the
    // same text.
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(TJValue::CreateNew(text)->ToJSON(), json);
        EXPECT_EQ(TJValue::ParseJson(json)->AsString(), text) << json;
    }
    // Lone surrogates survive a round trip; a key with an escaped quote is written escaped again.
    EXPECT_EQ(TJValue::ParseJson(R"("\uD800x")")->ToJSON(), R"("\uD800x")");
    EXPECT_EQ(TJValue::ParseJson(R"({"a\"b":1})")->AsObject()->GetItemKey(0), "a\"b");
    EXPECT_EQ(TJValue::ParseJson(R"({"a\"b":1})")->ToJSON(), R"({"a\"b":1})");
    // Lower-case hex digits are accepted on reading, though the writer uses upper-case ones.
    EXPECT_EQ(TJValue::ParseJson(R"("\u00e9")")->AsString(), "\xC3\xA9");
}

TEST(JsonText, StringEscapeErrors) {
    // In the first row the last quote is taken as the closing one, which leaves a backslash with
    // nothing after it. The next two differ in that one has too few digits after the u and the
    // other has four characters of which one is no hex digit. Escape letters are case-sensitive,
    // so N is unknown.
    const std::pair<const char*, const char*> cases[] = {
        {R"("ab\")", "Invalid escape sequence in JSON string"},
        {R"("\u12")", "Incomplete \\u escape in JSON string"},
        {R"("\u12G4")", "Invalid \\uXXXX escape in JSON string"},
        {R"("\N")", "Unknown escape sequence: \\N"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(ParseError(text), message) << text;
    // The function expects the enclosing quotes to be part of its input.
    EXPECT_EQ(ErrorOf([] { UnescapeJSONString("abc"); }), "Invalid JSON string literal");
}

TEST(JsonText, FloatsUseFifteenDigitsAndAPointWhateverTheLocale) {
    rtl::TFormatSettings comma;
    comma.DecimalSeparator = ',';
    // The user's separator must not reach JSON, where a comma would separate two elements.
    rtl::SetFormatSettings(comma);
    // Exponents start below 0.0001 and at 1E15. Fifteen digits hide the rounding error of 0.1 +
    // 0.2, and negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},       {0.0001, "0.0001"},
        {0.00001, "1E-5"},  {1e15, "1E15"},
        {2.5e20, "2.5E20"}, {60.0, "60"},
        {-0.0, "0"},        {-1.5e-7, "-1.5E-7"},
        {0.1 + 0.2, "0.3"}, {123456789012345678.0, "1.23456789012346E17"},
    };
    // A mismatch here does not end the test, so the settings are restored below even then; no
    // fixture does it.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TJValue::CreateNew(value)->ToJSON(), text);
    rtl::SetFormatSettings(rtl::TFormatSettings{});
}

TEST(JsonText, ParserResults) {
    // Keywords are read in any case and surplus commas are skipped. A repeated key keeps its first
    // place and takes the last value. Two strings run together become one, from the first quote to
    // the last: in the object row the member a swallows what looks like the member b. A number too
    // small for a double becomes 0.
    const std::pair<const char*, const char*> cases[] = {
        {"  TRUE ", "true"},
        {"Null", "null"},
        {"2147483647", "2147483647"},
        {"-7", "-7"},
        {"1e3", "1000"},
        {"{ }", "{}"},
        {"[ , ]", "[]"},
        {"[1,,2,]", "[1,2]"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {R"({"a":1,,, "b":[true , false],})", R"({"a":1,"b":[true,false]})"},
        {R"("a" "b")", R"("a\" \"b")"},
        {R"({"a":"x" "b":"y"})", R"({"a":"x\" \"b\":\"y"})"},
        {"[+5, 007, .5, 5., 1E+2, -0]", "[5,7,0.5,5,100,0]"},
        {"[1e-400]", "[0]"},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(TJValue::ParseJson(text)->ToJSON(), json) << text;

    // 2147483647 is the largest 32-bit signed integer; one more is kept as a float, which holds it
    // exactly.
    EXPECT_TRUE(TJValue::ParseJson("2147483647")->IsInteger());
    EXPECT_FALSE(TJValue::ParseJson("2147483648")->IsInteger());
    EXPECT_EQ(TJValue::ParseJson("2147483648")->AsFloat(), 2147483648.0);
    EXPECT_FALSE(TJValue::ParseJson("1e3")->IsInteger());
    // The kind can change on a round trip: 1e3 is a float, is written as 1000 and then reads as an
    // integer.
    EXPECT_TRUE(TJValue::ParseJson(TJValue::ParseJson("1e3")->ToJSON())->IsInteger());
}

TEST(JsonText, ParserErrors) {
    // Positions count from the opening brace as 0: in the row with the missing colon the key fills
    // places 1 to 5, a blank is at 6 and the 5 at 7. A number too large for a double is refused,
    // unlike one too small, which reads as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"nul", "Invalid Json format provided."},
        {"", "Invalid Json format provided."},
        {"[1 2]", "Invalid Json format provided."},
        {R"({"a":})", "Invalid Json format provided."},
        {"1e400", "Invalid Json format provided."},
        {"{a:1}", "Expected string key at position 1"},
        {R"({"key" 5})", "Expected \":\" after key at position 7"},
        {R"({ "\u20AC" ,})", "Expected \":\" after key at position 10"},
        {R"({"k)", "Invalid Json format provided."},
        {R"({"k})", "Expected \":\" after key at position 3"},
        {R"({"a":1}"b":2})", "Expected string key at position 6"},
        {R"({"a":1} , "b":2})", "Expected string key at position 6"},
        {R"({"a":1, x})", "Expected string key at position 8"},
        // A "}" that closes nothing: a member's value ends there and the "}" is no key (above); an
        // element runs on to the end of the array and is refused whole.
        {"[1}, 2]", "Invalid Json format provided."},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(ParseError(text), message) << text;
}

TEST(JsonText, NestingIsLimited) {
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
    };
    // The limit itself is still allowed; one level more is refused.
    EXPECT_NO_THROW(TJValue::ParseJson(nested(MaxJsonNesting, '[', ']')));
    EXPECT_EQ(ParseError(nested(MaxJsonNesting + 1, '[', ']')), "Invalid Json format provided.");
    // Far beyond the limit the answer must be the same error, where recursion without a limit
    // could exhaust the stack.
    EXPECT_EQ(ParseError(nested(20000, '[', ']')), "Invalid Json format provided.");
    std::string objects;
    // Objects count towards the nesting as arrays do; the innermost member holds the number 1.
    for (int i = 0; i < MaxJsonNesting + 1; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(MaxJsonNesting + 1, '}');
    EXPECT_EQ(ParseError(objects), "Invalid Json format provided.");

    // The same limit on the rule parser's path (a lax form only it reads), where brackets inside
    // strings do not count.
    const auto around = [](int depth, const std::string& inner) {
        return std::string(static_cast<size_t>(depth), '[') + inner +
               std::string(static_cast<size_t>(depth), ']');
    };
    // The escaped quote does not end the string, so the brace after it is still text. A depth
    // count that missed either rule would go far over the limit.
    const std::string quotedBrackets = "\"" + std::string(2000, '[') + "\\\"{\"";
    EXPECT_EQ(TJValue::ParseJson(around(MaxJsonNesting, R"("a" "b")"))->ToJSON(),
              around(MaxJsonNesting, R"("a\" \"b")"));
    IJValue inner = TJValue::ParseJson(around(MaxJsonNesting - 1, quotedBrackets + " " + quotedBrackets));
    // The text has one array level less than the limit, and the loop, starting at 1, steps into
    // exactly that many.
    for (int level = 1; level < MaxJsonNesting; ++level)
        inner = inner->AsArray()->GetMemory(0);
    // The outermost quotes are gone, the two inner ones and the blank between them have become
    // text, and the escaped quotes are unescaped.
    EXPECT_EQ(inner->AsString(), std::string(2000, '[') + "\"{\" \"" + std::string(2000, '[') + "\"{");
    EXPECT_EQ(ParseError(around(MaxJsonNesting + 1, R"("a" "b")")), "Invalid Json format provided.");
    // The content is invalid at any depth; what counts is that so many levels still end in an
    // ordinary error.
    EXPECT_EQ(ParseError(around(100000, "1 2")), "Invalid Json format provided.");
}

TEST(JsonText, IndentedText) {
    const IJValue value = TJValue::ParseJson(R"({"a":[1,2],"b":{}})");
    // Lines end with a bare carriage return. An empty object writes the indentation of its closing
    // brace without a line break before it, while an empty array stays plain.
    EXPECT_EQ(value->Format(4, 0), "{\r    \"a\": [\r        1,\r        2\r    ],\r    \"b\": {    }\r}");
    EXPECT_EQ(TJArray::CreateNew()->Format(4, 0), "[]");
    EXPECT_EQ(TJObject::CreateNew()->Format(4, 4), "{    }");
    // A simple value has no lines to indent, so both numbers have no effect on it.
    EXPECT_EQ(TJValue::CreateNew(0.5)->Format(4, 8), "0.5");
}

TEST(JsonText, FilesWithAndWithoutByteOrderMark) {
    testing_support::TempDir dir;
    const IJValue value = TJValue::ParseJson(R"({"a":[1,"\u20AC"]})");
    TJValue::SaveToFile(value, dir / "compact.json", 0);
    EXPECT_EQ(rtl::ReadFileBytes(dir / "compact.json"), "\xEF\xBB\xBF{\"a\":[1,\"\\u20AC\"]}");
    TJValue::SaveToFile(value, dir / "pretty.json", PrettyPrint | FlushFileToDisk);
    // The pretty form is the text of Format(4, 0) behind a byte-order mark; the flush flag does
    // not change the bytes.
    EXPECT_EQ(rtl::ReadFileBytes(dir / "pretty.json"), "\xEF\xBB\xBF" + value->Format(4, 0));

    for (const std::string& bytes :
         {std::string("\xEF\xBB\xBF[1,\"\xC3\xA9\"]"), std::string("[1,\"\xC3\xA9\"]")}) {
        rtl::WriteFileAtomically(dir / "in.json", bytes);
        EXPECT_EQ(TJValue::LoadFromFile(dir / "in.json")->ToJSON(), "[1,\"\xC3\xA9\"]");
    }
    // Malformed UTF-8 reads as U+FFFD.
    rtl::WriteFileAtomically(dir / "bad.json", "[\"a\xFF\"]");
    EXPECT_EQ(TJValue::LoadFromFile(dir / "bad.json")->AsArray()->Get(0)->AsString(), "a\xEF\xBF\xBD");

    // The two failures have different types: a file that cannot be opened for reading, and one
    // that cannot be created because its folder is missing.
    EXPECT_THROW(TJValue::LoadFromFile(dir / "missing.json"), rtl::EFOpenError);
    EXPECT_THROW(TJValue::SaveToFile(value, dir / "no/folder.json", 0), rtl::EFCreateError);
}

// The single-pass reader and the text rules give the same tree: a document read on its own and the
// same document inside a text only the rules accept (two strings run together) agree.
TEST(JsonText, FastReadingAgreesWithTheRules) {
    // The rows cover brackets and escaped quotes inside strings, an empty key, keywords in mixed
    // case, deep nesting and surplus commas, which are the places where two readers could drift
    // apart.
    const char* documents[] = {
        R"({"k":1,"ta":0.75,"tw":90,"d":60,"a":"0123456789abcdef0123456789abcdef"})",
        R"([[],{},[{}],{"":[]}, "x\"]\\", "}{", 1.5e-7, -3, TRUE, nUll])",
        R"({"a":{"a":{"a":[1,{"b":"\uD83D\uDE00\u20ac\n"}]}},"a":0})",
        R"([1,,2,,,{"z":[,3,],,"y":4,},])",
    };
    for (const char* document : documents) {
        const std::string alone = TJValue::ParseJson(document)->ToJSON();
        const std::string lax = "[" + std::string(document) + ", \"x\"\"y\"]";
        EXPECT_EQ(TJValue::ParseJson(lax)->AsArray()->Get(0)->ToJSON(), alone) << document;
    }
}

// Random bytes, cut texts and mutations give a value or an error, never a crash or a hang.
TEST(JsonText, AnyInputGivesAValueOrAnError) {
    // A fixed seed keeps the inputs the same from run to run, so a failing text can be found
    // again.
    std::mt19937 random(12345);
    const std::string seed =
        R"({"k":1,"ta":0.75,"list":[1,2,{"x":"\u20AC\"y"},[[],{}]],"s":"a,b}]","n":null,"f":-1.5E-3})";
    // Mostly characters that mean something in JSON, so that edits often give nearly valid text,
    // plus a control character and bytes that can break the UTF-8.
    const std::string alphabet = "{}[]\",:\\ u0123456789.eE+-abcdeftrunl\x01\xC3\xA9\xFF";
    int parsed = 0, refused = 0;
    // Only rtl::Exception counts as a refusal; an exception of any other type leaves the lambda
    // and fails the test.
    const auto attempt = [&](const std::string& text) {
        try {
            const IJValue value = TJValue::ParseJson(text);
            TJValue::ParseJson(value->ToJSON()); // what was read is written and read again
            value->Format(4, 0);
            ++parsed;
        } catch (const rtl::Exception&) {
            ++refused;
        }
    };
    // The bound is inclusive, so the uncut seed is tried too, and the empty text at cut 0.
    for (size_t cut = 0; cut <= seed.size(); ++cut)
        attempt(seed.substr(0, cut));
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The text cannot be empty here: at most four characters are erased from a much longer
            // seed, so the remainder is never taken by zero.
            const size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, 1, c);
                break;
            default:
                text.erase(at, 1);
                break;
            }
        }
        attempt(text);
    }
    for (int round = 0; round < 500; ++round) {
        std::string text(random() % 64, ' ');
        for (char& c : text)
            c = static_cast<char>(random() % 256);
        attempt(text);
    }
    // Both outcomes must occur; otherwise the inputs would be testing only one side of the parser.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

// An object of many members read by the text rules (the lax element after it sends the whole text
// there): a repeated key keeps its first place and takes the later value, as on the single pass.
// Reading it takes moments; a key lookup per member that walks the whole object would take long.
TEST(JsonText, LargeObjectsReadByTheRulesKeepFirstPlaces) {
    // Hides the Keys function above within this test.
    constexpr int Keys = 40000;
    std::string text = "[{";
    for (int i = 0; i < Keys; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Repeats the first key at the very end, as far as possible from its first place.
    text += "\"k0\":-1}, \"x\"\"y\"]";
    ASSERT_EQ(JsonDetail::ParseFast(text), nullptr); // the lax element: only the rules take it
    const IJObject object = TJValue::ParseJson(text)->AsArray()->Get(0)->AsObject();
    // The repeated key adds no member, so 40001 pairs in the text give 40000 members.
    ASSERT_EQ(object->Count(), Keys);
    EXPECT_EQ(object->GetItemKey(0), "k0");
    EXPECT_EQ(object->Get("k0")->AsInteger(), -1);
    EXPECT_EQ(object->GetItemKey(Keys - 1), "k" + std::to_string(Keys - 1));
    // Get by index and the key at the same index must refer to one member: the last is k39999 with
    // the value 39999.
    EXPECT_EQ(object->Get(Keys - 1)->AsInteger(), Keys - 1);
}
