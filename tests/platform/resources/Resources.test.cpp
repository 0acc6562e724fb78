/*
 * Reads data embedded in the test program in two ways: FindResource gives a view of the bytes by
 * name, and TResourceStream wraps them as a read-only stream. A missing name gives false from the
 * first and an exception from the second.
 */
#include "platform/resources/Resources.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

using namespace rtl;

// The test program embeds "hello" (tests/platform/resources/data/hello.txt) and "empty".

TEST(Resources, FoundByExactName) {
    std::string_view bytes;
    ASSERT_TRUE(FindResource("hello", bytes));
    EXPECT_EQ(bytes, "Hello, resources.\n");
    EXPECT_FALSE(FindResource("Hello", bytes));
    EXPECT_FALSE(FindResource("hell", bytes));
    EXPECT_EQ(ResourceNames(), (std::vector<std::string>{"hello", "empty"}));
}

TEST(Resources, StreamReadsSeeksAndSaves) {
    TResourceStream stream("hello");
    EXPECT_EQ(stream.Size(), 18);
    char first[5] = {};
    stream.ReadBuffer(first, 5);
    EXPECT_EQ(std::string(first, 5), "Hello");
    // Ten bytes before the end of 18 is offset 8, the "e" after the "r" of "resources".
    stream.Seek(-10, TSeekOrigin::soEnd);
    EXPECT_EQ(stream.ReadRest(), "esources.\n");
    EXPECT_EQ(stream.Read(first, 5), 0);
    EXPECT_THROW(stream.WriteString("x"), EStreamError);

    testing_support::TempDir dir;
    // The position is at the end by now, yet the saved file must hold all 18 bytes: saving doesn't
    // start from the current position.
    stream.SaveToFile(dir / "hello.txt");
    EXPECT_EQ(ReadFileBytes(dir / "hello.txt"), "Hello, resources.\n");
    EXPECT_THROW(stream.SaveToFile(dir / "missing/folder/x"), EStreamError);
}

TEST(Resources, EmptyAndMissing) {
    TResourceStream empty("empty");
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.ReadRest(), "");
    try {
        TResourceStream missing("program");
        FAIL() << "a missing resource must raise";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource program not found");
    }
}
