/*
 * Checks the parser that turns key=value lines into page entries, and that a page without entries
 * encodes to no bytes. Valid source is compared entry by entry; faulty source comes from a table
 * and must raise an error whose whole text matches, beginning with the file name the caller passed
 * and a line number counted from 1.
 */
#include "tests/support/ParamName.h"
#include "tools/LanguagePageSource.h"

#include <gtest/gtest.h>

using namespace Tools;

namespace {

TEST(PageSource, ParsesEntriesCommentsAndEscapes) {
    // The byte order mark has to be skipped before the first line is judged, or that line would
    // not begin with # and would fail for want of a separator.
    const auto entries = ParsePageSource("\xEF\xBB\xBF# comment\r\n"
                                         "\n"
                                         "   # indented comment\n"
                                         "title=Hello, World\r\n"
                                         "multi=one\\ntwo\\r\\tthree \\\\ end\n"
                                         "empty=\n"
                                         "equals=a=b\n"
                                         "spaced_value=  kept  \n"
                                         "last=no newline",
                                         "page.lang");
    // ASSERT stops here on a wrong count, because the checks below index into the vector.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].Key, "title");
    EXPECT_EQ(entries[0].Value, "Hello, World");
    EXPECT_EQ(entries[0].Line, 4);
    EXPECT_EQ(entries[1].Value, "one\ntwo\r\tthree \\ end");
    EXPECT_EQ(entries[2].Value, "");
    EXPECT_EQ(entries[3].Key, "equals");
    // Only the first equals sign separates, so a value may contain more of them.
    EXPECT_EQ(entries[3].Value, "a=b");
    EXPECT_EQ(entries[4].Key, "spaced_value");
    EXPECT_EQ(entries[4].Value, "  kept  ");
    EXPECT_EQ(entries[5].Value, "no newline");
}

TEST(PageSource, EmptySourceGivesAnEmptyPage) {
    EXPECT_TRUE(ParsePageSource("# only a comment\n", "root.lang").empty());
    EXPECT_EQ(EncodePage({}), "");
}

struct ErrorCase {
    const char* Source;
    const char* Message;
};

// Readable, stable test names and messages: the expected error (one line) instead of the bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.Message;
}

class PageSourceErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(PageSourceErrorTest, NamesFileAndLine) {
    try {
        ParsePageSource(GetParam().Source, "home.lang");
        // Without this a source that parses without error would pass the test unnoticed.
        FAIL() << "expected an error";
    } catch (const EPageSourceError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageSourceErrorTest,
    testing::Values(ErrorCase{"a=1\nno separator\n", "home.lang:2: expected key=value"},
                    ErrorCase{"=value\n", "home.lang:1: the key is empty"},
                    ErrorCase{"key =value\n", "home.lang:1: the key begins or ends with a blank"},
                    ErrorCase{"a=1\nb=2\na=3\n", "home.lang:3: the key \"a\" appears twice"},
                    ErrorCase{"a=bad \\q escape\n", "home.lang:1: unknown escape \\q"},
                    ErrorCase{"a=ends with \\\n",
                              "home.lang:1: a backslash ends the line; write \\\\ for a backslash"},
                    ErrorCase{"a=\xC3\x28\n", "home.lang:1: the line is not valid UTF-8"}),
    testing_support::ParamName());

} // namespace
