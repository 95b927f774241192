/*
 * Steps through the record's keys in a loop, using two timers: m_timer counts down the current
 * key's duration, and m_tweenTimer counts up from its start to drive the blend. Update advances by
 * at most one key per call, computes m_value and may write it to the model's colour. Init and
 * MSG_On both restart the cycle through Reset.
 */
#include "game/Entities/PropertyKinds/Property_VectorSequencer.h"

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_Sound.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

bool Property_VectorSequencer::CreateReflect() { return MakeReflect<PropertyReflect_VectorSequencer>(); }

void Property_VectorSequencer::Init() {
    const PropertyReflect_VectorSequencer* r = Record();
    m_bEnabled = r->bEnabled > 0;
    Reset();
    m_ppSounds = nullptr;
    ResourceTracker* tracker = GameEntity::GetResourceTracker();
    // Leaves the table null, which Update takes to mean that no key has a sound.
    if (r->dataCount <= 0 || !pEntity || !tracker) return;
    m_ppSounds = (QVSound**)QV_ALLOC(sizeof(QVSound*) * (size_t)r->dataCount);
    for (int i = 0; i < r->dataCount; i++) {
        m_ppSounds[i] = nullptr;
        if (r->pData[i].pSoundName) tracker->CreateSound(&m_ppSounds[i], r->pData[i].pSoundName);
    }
}

void Property_VectorSequencer::Deinit() {
    // The tracker frees the sounds themselves.
    if (m_ppSounds) QVH_FREE(m_ppSounds, __FILE__, __LINE__);
    m_ppSounds = nullptr;
}

float Property_VectorSequencer::GetTime(int i) {
    const VectorData& k = Record()->pData[i];
    // With time 2 and maxTime 5 the result lies between 2 and 5; with maxTime 0 it is exactly 2.
    return k.maxTime > k.time ? QVRand_Float(&gViewSeed, k.time, k.maxTime) : k.time;
}

void Property_VectorSequencer::Reset() {
    m_tweenTimer = 0.0f;
    m_currentSequence = 0;
    m_timer = Record()->dataCount > 0 ? GetTime(0) : 0.0f;
}

void Property_VectorSequencer::Message(QVMessage* msg) {
    if (msg->eType == MSG_On) {
        m_bEnabled = true;
        // MSG_On restarts from key 0 even while running. MSG_Off leaves m_value and the colour as
        // last set.
        Reset();
    } else if (msg->eType == MSG_Off) {
        m_bEnabled = false;
    }
    Property::Message(msg);
}

void Property_VectorSequencer::Update() {
    const PropertyReflect_VectorSequencer* r = Record();
    // A sequencer without keys has nothing to step through.
    if (!m_bEnabled || r->dataCount <= 0) return;
    m_timer -= gUpdateTimeDelta;
    if (m_timer <= 0.0f) {
        m_tweenTimer = 0.0f;
        // With a single key the index comes back to 0, so the same key starts again and its sound
        // plays again.
        m_currentSequence = (m_currentSequence + 1) % r->dataCount;
        m_timer = GetTime(m_currentSequence);
        if (QVSound* s = m_ppSounds ? m_ppSounds[m_currentSequence] : nullptr) {
            QVVector3 p = Property_EntityPosition(pEntity);
            s->Play(&p);
        }
    }
    m_tweenTimer += gUpdateTimeDelta;
    const VectorData& cur = r->pData[m_currentSequence];
    // Also guards the division: a tweenTime of 0 is never greater than the timer, so the key's
    // value applies at once.
    if (m_tweenTimer < cur.tweenTime) {
        const float t = m_tweenTimer / cur.tweenTime;
        // Key 0 blends from the last key, also right after Reset. With a tweenTime of 2 and 0.5
        // elapsed, t is 0.25: three quarters of the previous key and one quarter of this one.
        const int prev = m_currentSequence == 0 ? r->dataCount - 1 : m_currentSequence - 1;
        m_value = r->pData[prev].vector * (1.0f - t) + cur.vector * t;
    } else {
        m_value = cur.vector;
    }
    if (r->vectorID == SCV_ModelColor && pEntity && pEntity->pModel) QVModel_SetColor(pEntity->pModel, m_value);
}
