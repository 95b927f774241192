/*
 * Flips cheat bits in the global mask, emptying the exclusive group before one of its bits is set.
 */
#include "game/GameInfo/CheatBits.h"

#include "game/GameInfo/GlobalData.h"

void CheatBits_Toggle(unsigned int bits) {
    const unsigned int kExclusiveGroup = 0x78;
    // One bit already set is enough to clear all those passed: mask 0x8 with 0x18 gives 0.
    if (gb.m_cheatMask & bits) {
        gb.m_cheatMask &= ~bits;
        return;
    }
    if (bits & kExclusiveGroup) gb.m_cheatMask &= ~kExclusiveGroup;
    gb.m_cheatMask |= bits;
}
