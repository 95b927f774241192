/*
 * Limits how many AI shooters may fire at a target and how often it can be hurt. Shooters ask
 * through FireControlMessage and damage arrives through Hit, which first passes it to the
 * DamageControl cooldown. Hits that get through raise a count that tightens the permission and
 * changes accuracy; Update lets it fall again and starts a new round of requests. Limits are
 * looked up by the current difficulty at each use.
 */
#include "game/GameUser/FireRateController.h"

#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"

REFLECT_RECORD_REFLECTALL(FireControlData, FIRECONTROLDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(DamageControlData, DAMAGECONTROLDATA_FIELDS)

namespace {

// The record of the current difficulty in a template's array. A template that
// gives fewer records than there are difficulties uses its last one; one that
// gives none uses the ini defaults.
template <typename T>
const T* RecordOfDifficulty(const T* records, int count) {
    if (!records || count <= 0) {
        // One default record per type, initialised on first use and shared by every template
        // without records.
        static T defaults;
        static const bool ready = (defaults.Init(), true);
        (void)ready;
        return &defaults;
    }
    int i = (int)gb.gameMode;
    if (i < 0) i = 0;
    // With two records and game mode 3, index 1 is used.
    if (i >= count) i = count - 1;
    return &records[i];
}

}  // namespace

const DamageControlData* DamageControl::Data() const { return RecordOfDifficulty(m_pData, m_dataCount); }

void DamageControl::Update() {
    if (m_timer > 0.0f) m_timer -= gUpdateTimeDelta;
}

bool DamageControl::Hit(float* damage, DamageType type) {
    const DamageControlData* d = Data();
    for (int i = 0; i < d->immunityCount; i++) {
        // An immune hit returns before the timer is touched, so it neither starts nor shortens the
        // cooldown.
        if ((unsigned int)d->pImmunityType[i] == (unsigned int)type) {
            *damage = 0.0f;
            return false;
        }
    }
    if (m_timer > 0.0f) {
        // A blocked hit shortens the wait: 40 damage at a reduction of 0.05 takes off 2 seconds.
        // Even if that ends the cooldown, this hit is still lost. The damage must be read before
        // it is zeroed.
        m_timer -= *damage * d->timerReduction;
        *damage = 0.0f;
    } else {
        m_timer = d->coolDownTime;
    }
    return *damage > 0.0f;
}

void FireRateController::SetData(FireControlData* fire, int fireCount, DamageControlData* damage, int damageCount) {
    // The arrays are referenced, not copied, so they must outlive their use here.
    m_pData = fire;
    m_dataCount = fireCount;
    m_damageControl.m_pData = damage;
    m_damageControl.m_dataCount = damageCount;
}

const FireControlData* FireRateController::Data() const { return RecordOfDifficulty(m_pData, m_dataCount); }

// Leaves the data pointers and the damage cooldown as they are.
void FireRateController::Reset() {
    m_numHits = 0;
    m_totalNumHits = 0;
    m_timeToLastHit = 0.0f;
    m_timeAlive = 0.0f;
    m_modifier = 1.0f;
    m_hitReductionTimer = 0.0f;
    m_numWantingToFire = 0;
    m_numThatCanFire = 0;
}

void FireRateController::Update() {
    const float dt = gUpdateTimeDelta;
    // Requests are counted afresh between one Update and the next.
    m_numWantingToFire = 0;
    m_numThatCanFire = 0;
    m_timeToLastHit += dt;
    m_timeAlive += dt;
    const FireControlData* d = Data();
    if (m_numHits > 0) {
        m_hitReductionTimer += dt;
        if (m_hitReductionTimer >= d->timeBetweenHits) {
            m_numHits--;
            // Restarts from zero without carrying the excess: at 0.5 between hits and 0.2 per
            // frame, a hit is forgotten every third frame.
            m_hitReductionTimer = 0.0f;
        }
    } else {
        m_hitReductionTimer = 0.0f;
    }
    m_damageControl.Update();
}

void FireRateController::FireControlMessage(MsgFireControl* msg) {
    msg->m_bCanFire = true;
    const FireControlData* d = Data();
    // Early requests pass unchecked: with a minimum of 2, the first three are granted, as the
    // count goes 0, 1, 2.
    if (m_numThatCanFire > d->minAIThatCanShoot) {
        if (m_numWantingToFire >= d->maxAIThatCanShoot - (d->minNumberOfHits + 1)) {
            msg->m_bCanFire = false;
        } else if (m_numWantingToFire >= d->maxAIThatCanShoot - m_numHits - m_numWantingToFire) {
            msg->m_bCanFire = false;
        } else if (msg->m_distToTargetSqr < d->minFireDistance * d->minFireDistance) {
            msg->m_bCanFire = false;
            m_numWantingToFire--;  // a near shooter refused here is not counted
        }
    }
    m_numWantingToFire++;
    if (msg->m_bCanFire) m_numThatCanFire++;
    // Four hits at a modifier of 0.1 give 1.4; at or below the minimum the message keeps the value
    // it came with.
    if (m_numHits > d->minNumberOfHits) msg->m_accuracyModifier = 1.0f + (float)m_numHits * d->accuracyModifier;
}

bool FireRateController::Hit(float* damage, DamageType type) {
    // Immune, blocked or zero damage does not count as a hit.
    if (!m_damageControl.Hit(damage, type)) return false;
    const FireControlData* d = Data();
    m_numHits++;
    // The cap bounds how long the count takes to decay; the total below is not capped.
    if (m_numHits > d->maxAIThatCanShoot) m_numHits = d->maxAIThatCanShoot;
    m_totalNumHits++;
    m_timeToLastHit = 0.0f;
    return true;
}
