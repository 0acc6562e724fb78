/*
 * Checks the array helpers on small vectors: a table of edits with the contents before and after,
 * the indices that must raise, ordering, and walks whose callback changes the array. Most edits
 * work in place on the vector passed in, whereas Subtract and Build return a new one. An index out
 * of range must raise before anything is changed.
 */
#include "utility/Tarn.ArrayHelpers.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Random.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tarn;
using Utils = TArrayUtils<std::string>;
using List = std::vector<std::string>;

TEST(ArrayHelpers, MovingInsertingAndDeleting) {
    struct Case {
        const char* Name;
        std::function<void(List&)> Action;
        List Before, After;
    };
    // Delete takes -1 as nothing to do, as a failed search would give. Move's last argument is the
    // index where the element ends up: moving 0 to 2 in a, b, c, d puts a at index 2. Insert
    // without a value leaves the old element in the opened slot, hence a, a, b.
    const Case cases[] = {
        {"delete -1", [](List& a) { Utils::Delete(-1, a); }, {"x"}, {"x"}},
        {"delete 0", [](List& a) { Utils::Delete(0, a); }, {"x", "y", "z"}, {"y", "z"}},
        {"move 0 to 2", [](List& a) { Utils::Move(a, 0, 2); }, {"a", "b", "c", "d"}, {"b", "c", "a", "d"}},
        {"move 3 to 1", [](List& a) { Utils::Move(a, 3, 1); }, {"a", "b", "c", "d"}, {"a", "d", "b", "c"}},
        {"flip 3", [](List& a) { Utils::Flip(a); }, {"a", "b", "c"}, {"c", "b", "a"}},
        {"flip 2", [](List& a) { Utils::Flip(a); }, {"a", "b"}, {"b", "a"}},
        {"flip 0", [](List& a) { Utils::Flip(a); }, {}, {}},
        {"insert 1", [](List& a) { Utils::Insert(1, "x", a); }, {"a", "b"}, {"a", "x", "b"}},
        {"insert end", [](List& a) { Utils::Insert(2, "x", a); }, {"a", "b"}, {"a", "b", "x"}},
        {"insert keeps", [](List& a) { Utils::Insert(0, a); }, {"a", "b"}, {"a", "a", "b"}},
        {"unique present", [](List& a) { EXPECT_EQ(Utils::AddValueUnique("a", a), -1); }, {"a"}, {"a"}},
        {"unique new", [](List& a) { EXPECT_EQ(Utils::AddValueUnique("b", a), 1); }, {"a"}, {"a", "b"}},
        {"delete all", [](List& a) { Utils::DeleteAllMatchingValues("a", a); }, {"a", "b", "a"}, {"b"}},
        {"subtract",
         [](List& a) {
             // Each listed value removes one occurrence: the first a goes, the second stays, and
             // the absent c is ignored.
             a = Utils::Subtract(a, {"a", "c"});
         },
         {"a", "b", "a"},
         {"b", "a"}},
        {"add to itself", [](List& a) { Utils::AddValues(a, a); }, {"a", "b"}, {"a", "b", "a", "b"}},
        {"switch", [](List& a) { Utils::Switch(a, 0, 2); }, {"a", "b", "c"}, {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        List values = c.Before;
        c.Action(values);
        EXPECT_EQ(values, c.After) << c.Name;
    }
    List values{"a", "b", "c"};
    EXPECT_EQ(Utils::Pop(values), "c");
    EXPECT_EQ(Utils::Shift(values), "a");
    // The search runs from the end, so it finds the b at 2 before the one at 0.
    EXPECT_EQ(Utils::GetIndexDownTo("b", List{"b", "x", "b"}), 2);
}

TEST(ArrayHelpers, IndicesOutsideTheArrayRaise) {
    // For three elements, 3 is already too far for Delete, Move and Switch, but Insert accepts it
    // as an append and first fails at 4.
    const std::function<void(List&)> actions[] = {
        [](List& a) { Utils::Delete(3, a); },
        [](List& a) { Utils::Delete(-2, a); },
        [](List& a) { Utils::Move(a, 0, 3); },
        [](List& a) { Utils::Switch(a, -1, 0); },
        [](List& a) { Utils::Insert(4, a); },
        [](List& a) { Utils::Insert(-1, "x", a); },
        [](List& a) {
            List empty;
            Utils::Pop(empty);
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

TEST(ArrayHelpers, SortingAndShuffling) {
    std::vector<int> numbers{5, 3, 9, 1, 3, 7};
    TArrayUtils<int>::SortGeneric(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 3, 5, 7, 9}));
    // A negative result puts a first, so answering -1 for the larger value sorts in descending
    // order.
    TArrayUtils<int>::Sort(numbers, [](int a, int b) { return a > b ? -1 : (a < b ? 1 : 0); });
    EXPECT_EQ(numbers, (std::vector<int>{9, 7, 5, 3, 3, 1}));
    EXPECT_EQ(TArrayUtils<int>::Build(4, [](int i) { return i * i; }), (std::vector<int>{0, 1, 4, 9}));

    // A shuffle is a permutation drawn from the process-wide random source.
    struct TFirst final : rtl::RandomSource {
        int32_t Next(int32_t) override { return 0; }
        double NextFloat() override { return 0; }
    } first;
    // The source is a local object, so it must be uninstalled before the test ends.
    rtl::SetCurrentRandom(&first);
    std::vector<int> shuffled{1, 2, 3, 4};
    TArrayUtils<int>::Shuffle(shuffled);
    rtl::SetCurrentRandom(nullptr);
    // Swapping from the last place down, with partner 0 each time, gives 4 2 3 1, then 3 2 4 1,
    // then 2 3 4 1.
    EXPECT_EQ(shuffled, (std::vector<int>{2, 3, 4, 1}));
}

TEST(ArrayHelpers, ForEachSurvivesACallbackThatChangesTheArray) {
    List values{"a", "b"};
    List seen;
    // The cast selects the read-only walk. Only the two elements present at the start are visited,
    // not the ones added meanwhile.
    Utils::ForEach(static_cast<const List&>(values), [&](const std::string& item) {
        seen.push_back(item);
        values.push_back(item + "'"); // grows the array under the walk
    });
    EXPECT_EQ(seen, (List{"a", "b"}));

    values = {"a", "b"};
    // The walk must keep to the initial count: each visit adds an element, so following the
    // growing size would never end.
    Utils::ForEach(values, [&](std::string& item) {
        item += "!";
        values.push_back("new"); // reallocates; the element being visited stays valid
    });
    EXPECT_EQ(values, (List{"a!", "b!", "new", "new"}));

    values = {"a", "b"};
    // The first visit leaves one element, so the second has none to go to and must raise instead
    // of reading past the end.
    EXPECT_THROW(Utils::ForEach(values, [&](std::string&) { values.pop_back(); }),
                 rtl::EArgumentOutOfRangeException);
}
