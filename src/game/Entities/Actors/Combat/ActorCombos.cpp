// Combos: an attacker's run of hits with the attack states of one combo
// record of its template. Each counted hit refills a cool-off timer; from the
// fourth hit on the record's level-two time, force bonus and damage
// multiplier apply. A player's combo points mirror the count for the HUD.
#include <strings.h>

#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/OS.h"
#include "qv/scene/QVProp.h"

namespace {

// A count of 3 still gets level-one time; 4 and above get level two, both in the records and in
// the player globals' lists.
constexpr int kLevelTwoCount = 4;
constexpr int kCombatUpgradeCombo = 0;

// Matches without regard to case and skips null entries, so a record may have gaps in its name
// list. A null record or name matches nothing.
bool ComboListsState(const PlayerAttackCombo* combo, const char* stateName) {
    if (!combo || !stateName) return false;
    for (int i = 0; i < combo->iComboCount; i++)
        if (combo->pAttackStateName[i] && strcasecmp(combo->pAttackStateName[i], stateName) == 0) return true;
    return false;
}

// The player globals' extra cool-off for the player's upgrade level and the
// count's level; -1 without the upgrade (or without an entry for its level).
float UpgradeExtraTime(PlayerInfo* player, int count) {
    // Bought gives level 1, which indexes the second entry of the chosen list, so a list needs at
    // least two entries to add time.
    const int level = player && player->HasBought(BC_Combat, kCombatUpgradeCombo) ? 1 : 0;
    if (level < 1) return -1.0f;
    PlayerManager* players = PlayerManager::Get();
    const PlayerGlobals* g = players ? players->m_pPlayerGlobals : nullptr;
    if (!g) return -1.0f;
    const bool two = count >= kLevelTwoCount;
    const float* list = two ? g->fLevelTwo_CoolOffTime : g->fLevelOne_CoolOffTime;
    const int n = two ? g->iLevelTwoCount : g->iLevelOneCount;
    return list && level < n ? list[level] : -1.0f;
}

}  // namespace

// Starts a combo but counts nothing; the hit itself is counted by AttackSystem_ComboAttackMade or
// AttackSystem_ComboActionAchieved. With any set, the name is ignored and the template's first
// record is taken.
void Actor::AttackSystem_CheckForCombo(const char* stateName, bool any) {
    // A running combo keeps its record until AttackSystem_ComboReset, even if another record also
    // lists the state.
    if (m_AttackSystem_bComboActive) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    bool found = false;
    if (any) {
        if (t && t->iComboListCount > 0) m_AttackSystem_pCurrentAttackCombo = &t->pComboList[0];
        found = true;
    } else if (t) {
        // The last record in template order that lists the state wins.
        for (int i = 0; i < t->iComboListCount; i++)
            if (ComboListsState(&t->pComboList[i], stateName)) {
                m_AttackSystem_pCurrentAttackCombo = &t->pComboList[i];
                found = true;
            }
    }
    if (!found) return;
    m_AttackSystem_bComboActive = true;
    m_AttackSystem_iCurrentComboAttack = 0;
    m_AttackSystem_fCurrentComboTime = 0.0f;
}

// Returns true only when the hit was counted. Both outputs are set to -1 first, meaning no bonus,
// and MessageHandler_Damage tests for that value before it awards force points.
bool Actor::AttackSystem_ComboAttackMade(const char* stateName, float* damageMultiplier, float* forceBonus) {
    *damageMultiplier = *forceBonus = -1.0f;
    const PlayerAttackCombo* combo = m_AttackSystem_pCurrentAttackCombo;
    if (!m_AttackSystem_bComboActive || !combo || m_AttackSystem_iCurrentComboAttack == -1) return false;
    // A state outside the current record neither counts nor ends the combo; the timer simply keeps
    // its value.
    if (!ComboListsState(combo, stateName)) return false;
    const int count = ++m_AttackSystem_iCurrentComboAttack;
    if (pPlayerInfo) pPlayerInfo->m_gameData.comboPoints = count;
    const float extra = UpgradeExtraTime(pPlayerInfo, count);
    if (count < kLevelTwoCount) {
        m_AttackSystem_fCurrentComboTime = combo->fLevelOne_CoolOffTime;
    } else {
        m_AttackSystem_fCurrentComboTime = combo->fLevelTwo_CoolOffTime;
        // The record marks "no bonus" with 1, the output with -1, so a record value of 1 leaves
        // the output untouched.
        if (combo->fComboForceAwardBonus != 1.0f) *forceBonus = combo->fComboForceAwardBonus;
        if (combo->fComboDamageMultiplier != -1.0f) *damageMultiplier = combo->fComboDamageMultiplier;
    }
    if (extra != -1.0f) m_AttackSystem_fCurrentComboTime += extra;
    // Keeps the full length of this window, while the current time is run down by
    // AttackSystem_ComboUpdate.
    m_AttackSystem_fTotalComboTime = m_AttackSystem_fCurrentComboTime;
    OSReport("Actor: the combo of %s %d counts %d (%s, %g s to the next)\n", QVProp_TypeName(this), LogID(), count,
             stateName, m_AttackSystem_fCurrentComboTime);
    return true;
}

// Counts an action that has no attack state name, starting a combo if none is running. It reports
// a force bonus but no damage multiplier.
bool Actor::AttackSystem_ComboActionAchieved(float* forceBonus) {
    AttackSystem_CheckForCombo(nullptr, true);
    *forceBonus = -1.0f;
    const PlayerAttackCombo* combo = m_AttackSystem_pCurrentAttackCombo;
    // A template without combo records starts a combo with no record: it counts nothing.
    if (!m_AttackSystem_bComboActive || !combo) return m_AttackSystem_bComboActive;
    int count = m_AttackSystem_iCurrentComboAttack + 1;
    if (PlayerManager* players = PlayerManager::Get()) {
        const int cap = players->GetMaxComboPoints();
        // At the cap the count stands still, yet the timer below is still refilled. With a cap of
        // 10, a count of 10 goes to 11 and back to 10.
        if (count > cap) count = cap;
    }
    m_AttackSystem_iCurrentComboAttack = count;
    if (pPlayerInfo) pPlayerInfo->m_gameData.comboPoints = count + 1;
    if (count < kLevelTwoCount) {
        m_AttackSystem_fCurrentComboTime = combo->fLevelOne_CoolOffTime;
    } else {
        m_AttackSystem_fCurrentComboTime = combo->fLevelTwo_CoolOffTime;
        if (combo->fComboForceAwardBonus != 1.0f) *forceBonus = combo->fComboForceAwardBonus;
    }
    const float extra = UpgradeExtraTime(pPlayerInfo, count);
    if (extra != -1.0f) m_AttackSystem_fCurrentComboTime += extra;
    m_AttackSystem_fTotalComboTime = m_AttackSystem_fCurrentComboTime;
    return true;
}

void Actor::AttackSystem_ComboUpdate() {
    if (!m_AttackSystem_bComboActive) return;
    // The swing states hold the timer (the sprint states are let through).
    if (pSM && pSM->iState >= 0) {
        const int state = pSM->iState;
        const bool sprinting = state >= ACTORSTATE_SprintStart && state <= ACTORSTATE_SprintStop;
        if (TestStateFlagsAny(ASF_Swinging) && !sprinting) return;
    }
    CameraManager* cameras = CameraManager::Get();
    if (cameras && cameras->IsFeatureCamPlaying()) return;
    if (IsDATing() || !m_AttackSystem_pCurrentAttackCombo || m_AttackSystem_iCurrentComboAttack < 0) return;
    // Expiry is tested before the time is subtracted, so the reset comes one update after the
    // timer drops below zero: 0.01 s left with a 0.03 s step gives -0.02, and the next running
    // update resets.
    if (m_AttackSystem_fCurrentComboTime < 0.0f) AttackSystem_ComboReset();
    else m_AttackSystem_fCurrentComboTime -= gUpdateTimeDelta;
}

void Actor::AttackSystem_ComboReset() {
    if (!m_AttackSystem_bComboActive) return;
    m_AttackSystem_bComboActive = false;
    // A count of -1 means no combo, as opposed to 0 for one started without hits; the counting and
    // update methods both test for it.
    m_AttackSystem_iCurrentComboAttack = -1;
    m_AttackSystem_pCurrentAttackCombo = nullptr;
    m_AttackSystem_fCurrentComboTime = -1.0f;
    if (pPlayerInfo) pPlayerInfo->m_gameData.comboPoints = 0;
}

// MessageHandler_Damage takes 2 from a player who is hit, and a hit turned by auto-block takes 1.
// The cool-off timer is not refilled.
void Actor::AttackSystem_ReduceCombo(int n) {
    if (!m_AttackSystem_bComboActive) return;
    if (m_AttackSystem_iCurrentComboAttack > 0) {
        const int count = m_AttackSystem_iCurrentComboAttack - n;
        m_AttackSystem_iCurrentComboAttack = count > 0 ? count : 0;
    }
    // Falling to zero ends the combo, as does a call while the count is still 0. With n = 2, a
    // count of 5 becomes 3 and goes on, while a count of 1 is clamped to 0 and resets.
    if (m_AttackSystem_iCurrentComboAttack == 0) {
        AttackSystem_ComboReset();
        return;
    }
    if (pPlayerInfo) pPlayerInfo->m_gameData.comboPoints = m_AttackSystem_iCurrentComboAttack + 1;
}
