// The one name-keyed table of the gameplay layer, as the component class
// registry and the sound database both use it (both headers in one program).
#include "gameplay/TZStringHashTable.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "gameplay/TZProperty.h"
#include "gameplay/TZSoundGlobalData.h"

namespace {

struct Keyed {
    int value;
    const char* pName;
};

TEST(TZStringHashTableTest, KeysAtAnOffsetCollideIntoTheNextSlotUntilTheTableIsFull) {
    Keyed* slots[3] = {};
    TZStringHashTable<Keyed> table;
    table.hashTableSize = 3;
    table.stringOffset = offsetof(Keyed, pName);
    table.pTable = slots;
    // "a" and "A" hash alike: the second goes to the slot after the first.
    Keyed a{1, "a"}, upper{2, "A"}, b{3, "b"}, c{4, "c"};
    EXPECT_EQ(TZStringHashTable<Keyed>::StringHash("Abc", 3), TZStringHashTable<Keyed>::StringHash("aBC", 3));
    EXPECT_TRUE(table.AddEntry(&a));
    EXPECT_TRUE(table.AddEntry(&upper));
    EXPECT_TRUE(table.AddEntry(&b));
    EXPECT_FALSE(table.AddEntry(&c));
    EXPECT_EQ(table.FindEntry("A"), &a);  // the first of equal names
    EXPECT_EQ(table.FindEntry("B"), &b);
    EXPECT_EQ(table.FindEntry("c"), nullptr);  // a full table is searched once round
    EXPECT_EQ(table.FindEntry(nullptr), nullptr);
    TZStringHashTable<Keyed> none;
    EXPECT_FALSE(none.AddEntry(&a));
    EXPECT_EQ(none.FindEntry("a"), nullptr);
}

TEST(TZStringHashTableTest, ClassRegistryAndSoundEventsShareTheTable) {
    TZPropertyClassInfo* slots[4] = {};
    TZPropertyClassRegistry registry(4, slots);
    TZPropertyClassInfo one("One", nullptr, nullptr), two("Two", nullptr, nullptr);
    EXPECT_TRUE(registry.Add(&one));
    EXPECT_TRUE(registry.Add(&two));
    EXPECT_EQ(registry.classInfoTable.FindEntry("TWO"), &two);
    EXPECT_EQ(registry.Find("one"), &one);

    TZSoundEvent* events[8] = {};
    TZStringHashTable<TZSoundEvent> sounds;
    sounds.hashTableSize = 8;
    sounds.stringOffset = offsetof(TZSoundEvent, pName);
    sounds.pTable = events;
    TZSoundEvent e = {};
    e.pName = (char*)"Door_Open";
    EXPECT_TRUE(sounds.AddEntry(&e));
    EXPECT_EQ(sounds.FindEntry("door_open"), &e);
}

}  // namespace
