/*
 * Passes changes in saved objects up to their store: dirty kinds accumulate as bits, while an
 * autosave request replaces the one before. Objects without a store skip both.
 */
#include "game/GameInfo/GameData.h"

namespace {
constexpr unsigned int kKindMask = 0x3;
constexpr unsigned int kAutosaveCollection = 1u << 16;
}  // namespace

void GameDataObject::MakeDirty() {
    if (pGameData) pGameData->dirtyFlags |= gdoType & kKindMask;
}

void Collection::ActivateAutosave() {
    if (pGameData) pGameData->autosaveType = gdoType & kKindMask;
}

void Collection::SetCollected(int item, bool collected) {
    if (!pBitArray || item < 0 || item >= numItems) return;
    // Item 37 is bit 5 of word 1.
    const unsigned int bit = 1u << (item & 31);
    if (collected) pBitArray[item >> 5] |= bit;
    else pBitArray[item >> 5] &= ~bit;
    MakeDirty();
    if (gdoType & kAutosaveCollection) ActivateAutosave();
}
