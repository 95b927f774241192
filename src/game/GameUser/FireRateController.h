#pragma once
// Each player's fire-rate controller: how many AI shooters may fire at the
// player each frame, how much worse they aim while the player is being hit,
// and (through its damage control) a short cool-down after each hit with
// immunity to chosen damage types. Its tuning records, one per difficulty,
// come from the player actor's template.
#include "game/Reflection/ReflectRecord.h"
#include "qv/core/QVHeap.h"

enum DamageType : unsigned int;
struct MsgFireControl;

#define FIRECONTROLDATA_FIELDS(X)             \
    X(FLOAT, minFireDistance, 750.0f, _, _)   \
    X(FLOAT, accuracyModifier, 0.35f, _, _)   \
    X(FLOAT, timeBetweenHits, 1.5f, _, _)     \
    X(INT, maxAIThatCanShoot, 10, _, _)       \
    X(INT, minAIThatCanShoot, 2, _, _)        \
    X(INT, minNumberOfHits, 2, _, _)
REFLECT_RECORD_CLASS(FireControlData, FIRECONTROLDATA_FIELDS)

#define DAMAGECONTROLDATA_FIELDS(X)                              \
    X(FLOAT, coolDownTime, 0.25f, _, _)                          \
    X(FLOAT, timerReduction, 0.01f, _, _)                        \
    X(ENUMLIST, pImmunityType, 0, DamageType, immunityCount)
REFLECT_RECORD_CLASS(DamageControlData, DAMAGECONTROLDATA_FIELDS)

// The damage cool-down of a player.
struct DamageControl {
    float m_timer = 0.0f;  // cool-down left, seconds
    DamageControlData* m_pData = nullptr;  // the template's records, one per difficulty
    int m_dataCount = 0;

    // The record of the current difficulty (the last record when the template
    // gives fewer, the ini defaults when it gives none); never null.
    const DamageControlData* Data() const;
    void Update();
    // Absorbs or passes one hit; true when damage is left in *damage.
    bool Hit(float* damage, DamageType type);
};

class FireRateController : public QVHeapObject {
public:
    DamageControl m_damageControl;
    int m_numHits = 0;       // recent hits (decaying)
    int m_totalNumHits = 0;  // hits since the last reset
    float m_timeToLastHit = 0.0f;
    float m_timeAlive = 0.0f;
    float m_modifier = 1.0f;
    float m_hitReductionTimer = 0.0f;
    int m_numWantingToFire = 0;  // requests this frame
    int m_numThatCanFire = 0;    // requests granted this frame
    FireControlData* m_pData = nullptr;  // the template's records, one per difficulty
    int m_dataCount = 0;

    FireRateController() { Reset(); }
    // Points both controls at an actor template's records.
    void SetData(FireControlData* fire, int fireCount, DamageControlData* damage, int damageCount);
    // The record of the current difficulty (the last record when the template
    // gives fewer, the ini defaults when it gives none); never null.
    const FireControlData* Data() const;
    void Reset();
    void Update();
    // An AI shooter's request to fire at the player, answered in the message.
    void FireControlMessage(MsgFireControl* msg);
    // A hit on the player: false when it was absorbed; counted otherwise.
    bool Hit(float* damage, DamageType type);
};
