/*
 * Checks how Collection::SetCollected sets and clears an item's bit, and what a change leaves in
 * the dirtyFlags and autosaveType of the GameData the collection points at.
 */
#include "game/GameInfo/GameData.h"

#include <gtest/gtest.h>

namespace {

TEST(GameData, CollectingMarksTheKindDirtyAndAsksForAnAutosaveOnlyWithBit16) {
    struct Case {
        unsigned int gdoType;
        unsigned int dirty, autosave;
    } const cases[] = {
        {0x2, 0x2, 0},              // kind 2, no autosave
        {0x10003, 0x3, 0x3},        // kind 3 asking for an autosave
        {0x1fffc, 0x0, 0x0},        // only the low two bits are the kind
    };
    for (const Case& c : cases) {
        GameData store;
        store.dirtyFlags = 0x4;  // other bits stay
        unsigned int bits[2] = {0, 0};
        Collection col;
        col.gdoType = c.gdoType;
        col.pGameData = &store;
        col.pBitArray = bits;
        col.numItems = 40;
        // Item 33 falls in the second 32-bit word, since 33 = 32 + 1, so bit 1 of bits[1] is set
        // and reads 0x2.
        col.SetCollected(33, true);
        EXPECT_EQ(bits[1], 0x2u);
        EXPECT_EQ(store.dirtyFlags, 0x4u | c.dirty) << std::hex << c.gdoType;
        EXPECT_EQ(store.autosaveType, c.autosave) << std::hex << c.gdoType;
        col.SetCollected(33, false);
        EXPECT_EQ(bits[1], 0u);
    }
}

TEST(GameData, AnItemOutsideTheCollectionChangesNothing) {
    GameData store;
    unsigned int bits[1] = {0};
    Collection col;
    col.gdoType = 0x10001;
    col.pGameData = &store;
    col.pBitArray = bits;
    col.numItems = 8;
    // Here -1 is below the range, 8 equals numItems and is one past the last item, and 32 would
    // need a second word that bits does not have.
    for (int item : {-1, 8, 32}) col.SetCollected(item, true);
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(store.dirtyFlags, 0u);
    EXPECT_EQ(store.autosaveType, 0u);
}

}  // namespace
