/*
 * Checks a store of named slots that hold small values or object references. A slot is created by
 * Put or by a Get without default, and from then on it accepts only the type it was created with.
 * Delete frees the slot but keeps its place in the array, where a later name of another type may
 * take it over.
 */
#include "utility/Tarn.VariableStorage.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

using namespace Tarn;

namespace {

// Stands in for the bitmaps the application caches: the manager stores references only.
struct Picture {
    int Width = 0;
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty store.
class SharedDataManagerTest : public testing::Test {
protected:
    TSharedDataManager Slots;
    Picture First{10}, Second{20};
};

TEST_F(SharedDataManagerTest, GetWithDefaultCreatesNothing) {
    // The default makes this a pure read: an absent name yields the default and no slot.
    EXPECT_EQ(Slots.Get<Picture*>("a", &First), &First);
    EXPECT_FALSE(Slots.Exists("a"));
    EXPECT_EQ(Slots.SlotCount(), 0u);
}

TEST_F(SharedDataManagerTest, PlainGetMakesAZeroSlot) {
    // Without a default, reading an absent name creates its slot, here holding a null pointer.
    EXPECT_EQ(Slots.Get<Picture*>("a"), nullptr);
    EXPECT_TRUE(Slots.Exists("a"));
    EXPECT_EQ(Slots.Get<int64_t>("n"), 0);
}

TEST_F(SharedDataManagerTest, PutReplacesInPlaceAndLeavesObjectsAlone) {
    Slots.Put<Picture*>("a", &First);
    Slots.Put<Picture*>("a", &Second);
    EXPECT_EQ(Slots.Get<Picture*>("a"), &Second);
    EXPECT_EQ(Slots.SlotCount(), 1u);
    EXPECT_EQ(First.Width, 10); // the earlier object is untouched
}

TEST_F(SharedDataManagerTest, IdentifiersAreCaseSensitive) {
    Slots.Put<Picture*>("Id", &First);
    Slots.Put<Picture*>("id", &Second);
    EXPECT_EQ(Slots.Get<Picture*>("Id"), &First);
    EXPECT_EQ(Slots.Get<Picture*>("id"), &Second);
    EXPECT_FALSE(Slots.Exists("ID"));
}

TEST_F(SharedDataManagerTest, FreedSlotsAreReusedAndTheArrayNeverShrinks) {
    Slots.Put<Picture*>("a", &First);
    Slots.Put<Picture*>("b", &Second);
    Slots.Delete("a");
    EXPECT_FALSE(Slots.Exists("a"));
    // SlotCount counts places and not names in use, so the freed one is still included.
    EXPECT_EQ(Slots.SlotCount(), 2u);
    Slots.Put<int32_t>("c", 7); // reuses the first slot, now for another type
    EXPECT_EQ(Slots.SlotCount(), 2u);
    EXPECT_EQ(Slots.Get<int32_t>("c"), 7);
    EXPECT_EQ(Slots.Get<Picture*>("b"), &Second);
}

TEST_F(SharedDataManagerTest, DeletingAnAbsentSlotDoesNothing) {
    Slots.Put<Picture*>("a", &First);
    Slots.Delete("missing");
    Slots.Delete("");
    EXPECT_EQ(Slots.Get<Picture*>("a"), &First);
}

TEST_F(SharedDataManagerTest, EmptyIdentifierIsRefused) {
    Slots.Delete("a"); // leaves no free slot with an empty name behind
    EXPECT_THROW(Slots.Put<Picture*>("", &First), rtl::EArgumentException);
    EXPECT_THROW(Slots.Get<Picture*>(""), rtl::EArgumentException);
    // Given a default, the empty name counts as absent and does not raise.
    EXPECT_EQ(Slots.Get<Picture*>("", &Second), &Second);
    EXPECT_FALSE(Slots.Exists(""));
    // A free slot is never found under the empty name either.
    Slots.Put<Picture*>("a", &First);
    Slots.Delete("a");
    EXPECT_FALSE(Slots.Exists(""));
    EXPECT_THROW(Slots.Get<Picture*>(""), rtl::EArgumentException);
}

TEST_F(SharedDataManagerTest, ReadingOrWritingAsAnotherTypeRaises) {
    Slots.Put<Picture*>("a", &First);
    EXPECT_THROW(Slots.Get<int64_t>("a"), rtl::EInvalidCast);
    // The default stands in only for an absent slot, not for one of another type.
    EXPECT_THROW(Slots.Get<int64_t>("a", 5), rtl::EInvalidCast);
    EXPECT_THROW(Slots.Put<int32_t>("a", 1), rtl::EInvalidCast);
    // The refused Put has left the old value in place.
    EXPECT_EQ(Slots.Get<Picture*>("a"), &First);
}

} // namespace
