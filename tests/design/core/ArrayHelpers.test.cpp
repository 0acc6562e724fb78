/*
 * Exercises the TArrayUtils helpers, mostly on lists of strings: editing by index, sorting,
 * walking and shuffling. Tables pair an action with the list it starts from, and a loop runs each
 * action on a fresh copy, so the cases don't depend on each other. Shuffles run against a counting
 * random source that a scope object installs and removes, which makes their result and number of
 * draws predictable.
 */
#include "design/core/Lumo.ArrayHelpers.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Lumo;

namespace {

using Utils = TArrayUtils<std::string>;
using List = std::vector<std::string>;

// Draws 0 every time and counts the draws.
struct TCountingRandom final : rtl::RandomSource {
    int Draws = 0;
    int32_t Next(int32_t) override {
        ++Draws;
        return 0;
    }
    double NextFloat() override { return 0; }
};

// Installs a source for one block. The destructor sets null instead of the previous source, so
// scopes must not be nested, and the source has to be declared before the scope to outlive it.
struct RandomScope {
    explicit RandomScope(rtl::RandomSource& source) { rtl::SetCurrentRandom(&source); }
    ~RandomScope() { rtl::SetCurrentRandom(nullptr); }
};

TEST(LumoArrayHelpers, ListOperations) {
    struct Case {
        const char* Name;
        std::function<void(List&)> Action;
        List Before, After;
    };
    // Delete treats -1 as nothing to do and clamps an index past the end to the last element, so
    // index 5 in a list of three removes "c". Insert accepts an index equal to the length and
    // appends.
    const Case cases[] = {
        {"delete -1", [](List& a) { Utils::Delete(-1, a); }, {"a", "b", "c"}, {"a", "b", "c"}},
        {"delete 0", [](List& a) { Utils::Delete(0, a); }, {"a", "b", "c"}, {"b", "c"}},
        {"delete past the end", [](List& a) { Utils::Delete(5, a); }, {"a", "b", "c"}, {"a", "b"}},
        {"insert 1", [](List& a) { Utils::Insert(1, "x", a); }, {"a", "b", "c"}, {"a", "x", "b", "c"}},
        {"insert at the end",
         [](List& a) { Utils::Insert(3, "x", a); },
         {"a", "b", "c"},
         {"a", "b", "c", "x"}},
        {"move 0 to 2", [](List& a) { Utils::Move(a, 0, 2); }, {"a", "b", "c"}, {"b", "c", "a"}},
        {"move 2 to 0", [](List& a) { Utils::Move(a, 2, 0); }, {"a", "b", "c"}, {"c", "a", "b"}},
        {"flip 4", [](List& a) { Utils::Flip(a); }, {"a", "b", "c", "d"}, {"d", "c", "b", "a"}},
        {"flip 1", [](List& a) { Utils::Flip(a); }, {"a"}, {"a"}},
        {"unique present",
         [](List& a) { EXPECT_EQ(Utils::AddValueUnique("b", a), -1); },
         {"a", "b"},
         {"a", "b"}},
        {"delete value", [](List& a) { Utils::DeleteValue("b", a); }, {"b", "a", "b"}, {"a", "b"}},
        {"sort generic, ordinal", [](List& a) { Utils::SortGeneric(a); }, {"b", "a", "C"}, {"C", "a", "b"}},
        {"quick sort of a range",
         [](List& a) {
             // Both bounds are inclusive: 1 to 3 sorts "c", "b", "a" and leaves "z" and "y" in
             // place.
             Utils::DoQuickSort(
                 a, [](auto& x, auto& y) { return x.compare(y) < 0 ? -1
                                                  : x == y         ? 0
                                                                   : 1; }, 1, 3);
         },
         {"z", "c", "b", "a", "y"},
         {"z", "a", "b", "c", "y"}},
    };
    for (const Case& c : cases) {
        List values = c.Before;
        c.Action(values);
        EXPECT_EQ(values, c.After) << c.Name;
    }

    std::vector<int> numbers{3, 1, 2};
    TArrayUtils<int>::Sort(numbers, [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); });
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    List values{"a", "b", "c"};
    EXPECT_EQ(Utils::Shift(values), "a");
    EXPECT_EQ(Utils::Pop(values), "c");
    EXPECT_EQ(values, List{"b"});
}

TEST(LumoArrayHelpers, IndicesOutsideTheArrayRaise) {
    const std::function<void(List&)> actions[] = {
        [](List& a) { Utils::Delete(-2, a); },
        [](List& a) { Utils::Move(a, 0, 3); },
        [](List& a) { Utils::Switch(a, -1, 0); },
        [](List& a) { Utils::Insert(4, "x", a); },
        [](List& a) {
            // The upper bound is an index, not a length, so 3 is already outside a list of three.
            Utils::DoQuickSort(
                a, [](auto&, auto&) { return 0; }, 0, 3);
        },
        [](List& a) { Utils::DoFisherYatesShuffle(a, 1, 3); },
        [](List& a) {
            // Delete clamps only when there is an element left to remove; on an empty list it
            // raises.
            List empty;
            Utils::Delete(0, empty);
        },
        [](List& a) {
            List empty;
            Utils::Shift(empty);
        },
    };
    for (const auto& action : actions) {
        List values{"a", "b", "c"};
        EXPECT_THROW(action(values), rtl::EArgumentOutOfRangeException);
        EXPECT_EQ(values, (List{"a", "b", "c"})); // untouched
    }
}

TEST(LumoArrayHelpers, ForEachWalksTheArrayAsItWasWhenTheCallBegan) {
    List values{"a", "b"};
    List seen;
    // The walk keeps to the two elements present at the start, although the list holds four when
    // it ends.
    Utils::ForEach(static_cast<const List&>(values), [&](const std::string& item) {
        seen.push_back(item);
        values.push_back(item + "'"); // grows the array under the walk
    });
    EXPECT_EQ(seen, (List{"a", "b"}));

    values = {"a", "b"};
    Utils::ForEach(values, [&](std::string& item) {
        item += "!";
        values.push_back("new"); // reallocates; the item stays valid
    });
    EXPECT_EQ(values, (List{"a!", "b!", "new", "new"}));

    // The first call removes "b", so the second step finds index 1 outside a list of one and
    // raises.
    values = {"a", "b"};
    EXPECT_THROW(Utils::ForEach(values, [&](std::string&) { values.pop_back(); }),
                 rtl::EArgumentOutOfRangeException);
}

TEST(LumoArrayHelpers, ShufflingDrawsOnlyForTwoOrMoreElements) {
    TCountingRandom random;
    RandomScope scope(random);
    List one{"a"};
    Utils::Shuffle(one);
    EXPECT_EQ(one, List{"a"});
    EXPECT_EQ(random.Draws, 0);

    List four{"a", "b", "c", "d"};
    // Three swaps run from the last index down: d b c a, then c b d a, then b c d a. Index 0 needs
    // no draw of its own.
    Utils::Shuffle(four); // each step swaps with the first element
    EXPECT_EQ(four, (List{"b", "c", "d", "a"}));
    EXPECT_EQ(random.Draws, 3);

    List range{"a", "b", "c", "d"};
    // A draw of 0 now means index 1, the lower bound: a d c b, then a c d b.
    Utils::DoFisherYatesShuffle(range, 1, 3); // the first element stays out of it
    EXPECT_EQ(range, (List{"a", "c", "d", "b"}));
}

} // namespace
