/*
 * Watches the pads for ten direction sequences and, when one is completed, buys its item for
 * player 0 and in some cases flips a modifier bit or a costume. InitCheats pairs each sequence
 * with a callback and must run before UpdateCheats, which advances the sequences side by side,
 * frame by frame. A finished code hands player 0's entity to its callback, which goes through
 * Unlock to reach the player record.
 */
#include "game/GameSystems/Cheats.h"

#include "game/Entities/Core/GameEntity.h"
#include "game/GameInfo/CheatBits.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/Music.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"

namespace {
enum { U = 4, R = 5, D = 6, L = 7 };

// The cast is unchecked, so the entity passed in must really be a GameEntity; UpdateCheats passes
// on what GetPlayerEntity returned.
PlayerInfo* Player(QVProp* entity) {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerByEntity(static_cast<GameEntity*>(entity)) : nullptr;
}

// Marks the item bought and returns the player (null when the entity is no player's).
PlayerInfo* Unlock(QVProp* entity, int category, int item) {
    PlayerInfo* p = Player(entity);
    if (p && !p->HasBought(category, item)) p->BuyItem(category, item);
    return p;
}

void UnlockBladeThrow(QVProp* e) { Unlock(e, BC_Combat, 5); }
void UnlockWeaverUpgrade(QVProp* e) { Unlock(e, BC_Robot, 1); }
void UnlockBigHeadMode(QVProp* e) { ToggleCheat(0x1, Unlock(e, BC_Cheat, 0)); }
void UnlockMiniGunInfiniteAmmo(QVProp* e) { ToggleCheat(0x200, Unlock(e, BC_Cheat, 3)); }
void UnlockUltimateBrandglow(QVProp* e) { ToggleCheat(0x4, Unlock(e, BC_Cheat, 7)); }
// An item already bought is not bought again, but the toggle still runs, so entering the code a
// second time takes the costume off.
void UnlockCostume(QVProp* e, int costume) {
    if (PlayerInfo* p = Unlock(e, BC_Costume, costume)) ToggleCostume(costume, p);
}
void UnlockZR08Helmet(QVProp* e) { UnlockCostume(e, 9); }
void UnlockJarvoHat(QVProp* e) { UnlockCostume(e, 20); }
void UnlockFendrulHead(QVProp* e) { UnlockCostume(e, 22); }
void UnlockHollaxMask(QVProp* e) { UnlockCostume(e, 26); }
void UnlockOrvanDraskHead(QVProp* e) { UnlockCostume(e, 27); }

// Paired with cheatSequence by row: entry 0 belongs to the code that starts up, up, down, down.
// Reordering one table alone would give codes the wrong reward.
void (*const kCallbacks[kCheatCount])(QVProp*) = {
    UnlockBladeThrow,       UnlockWeaverUpgrade, UnlockBigHeadMode, UnlockMiniGunInfiniteAmmo,
    UnlockUltimateBrandglow, UnlockZR08Helmet,   UnlockJarvoHat,    UnlockFendrulHead,
    UnlockHollaxMask,       UnlockOrvanDraskHead,
};
}  // namespace

// Our own codes: no two share their first four controls.
const int cheatSequence[kCheatCount][kCheatSequenceLength] = {
    {U, U, D, D, L, R, L, R, -1, -1}, {D, L, U, R, D, L, U, R, -1, -1}, {L, L, R, R, U, D, U, D, -1, -1},
    {R, D, L, U, R, D, L, U, -1, -1}, {U, R, U, R, D, L, D, L, -1, -1}, {D, D, U, U, R, L, R, L, -1, -1},
    {L, U, R, D, L, U, R, D, -1, -1}, {R, R, L, L, D, U, D, U, -1, -1}, {U, L, D, R, U, L, D, R, -1, -1},
    {D, R, D, R, U, L, U, L, -1, -1},
};

void Cheats::InitCheats() {
    for (int i = 0; i < kCheatCount; i++) {
        Cheat& c = cheats[i];
        c.index = 0;
        c.cheatTimer = 0.0f;
        c.pBcheatToggle = nullptr;
        c.size = 0;
        for (int k = 0; k < kCheatSequenceLength; k++) {
            c.sequence[k] = cheatSequence[i][k];
            // Counts the entries that are not negative, 8 for the first row; this equals the
            // length only because the -1 entries come last.
            if (c.sequence[k] >= 0) c.size++;
        }
        c.pCheatCallBack = kCallbacks[i];
    }
}

void Cheats::UpdateCheats() {
    for (int i = 0; i < kCheatCount; i++) {
        Cheat& c = cheats[i];
        // Clamped at exactly zero, which the timeout test below compares against.
        c.cheatTimer = c.cheatTimer - gUpdateTimeDelta > 0.0f ? c.cheatTimer - gUpdateTimeDelta : 0.0f;
        if (c.size <= 0 || c.index >= c.size) continue;
        // A wrong press does not reset the sequence; only a second without the right control does.
        // Each sequence advances by one control a frame at most.
        if (QVInput_Pressed(c.sequence[c.index], QVIDEV_JoyAll)) {
            if (++c.index >= c.size) {
                PlayerManager* pm = PlayerManager::Get();
                GameEntity* entity = pm && pm->totalPlayers > 0 ? pm->GetPlayerEntity(0) : nullptr;
                if (entity) TZSound_Play(GS_GuiCheatCode, 0, 1.0f, 0.0f);
                if (c.pBcheatToggle) *c.pBcheatToggle = !*c.pBcheatToggle;
                if (entity && c.pCheatCallBack) c.pCheatCallBack(entity);
                // Progress in the other sequences is dropped too, so presses shared with the
                // finished code cannot carry over into another.
                for (Cheat& other : cheats) other.index = 0;
                return;
            }
            c.cheatTimer = 1.0f;
        } else if (c.cheatTimer == 0.0f) {
            c.index = 0;
        }
    }
}

void ToggleCheat(int bits, PlayerInfo*) { CheatBits_Toggle((unsigned int)bits); }

void ToggleCostume(int costume, PlayerInfo* player) {
    if (!player) return;
    // With costume 9 worn, 9 gives -1 (none) and 20 gives 20.
    player->m_costumeIndex = player->m_costumeIndex == costume ? -1 : costume;
    player->UpdateCostumeModel();
}
