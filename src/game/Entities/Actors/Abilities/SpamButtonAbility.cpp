/*
 * Lets button presses push a value up, lowers it again over time and maps it linearly onto an
 * output range. SetData comes first, then Reset, then one Update per frame. Without data the meter
 * is inert: Update changes nothing, GetCurrent gives 0 and IsFinished stays false.
 */
#include "game/Entities/Actors/Abilities/SpamButtonAbility.h"

#include <algorithm>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/GameUser/GameInput.h"
#include "qv/core/FrameGlobals.h"

void SpamButtonAbility::SetData(Actor* owner, SpamButtonData* data) {
    // The data is borrowed and must outlive the ability; the owner is held by handle, and once
    // that goes invalid presses stop counting while decay goes on.
    m_hOwner = owner;
    m_pSpamParams = data;
}

void SpamButtonAbility::Reset() {
    m_fTimer = 1.0f;
    m_fValue = m_pSpamParams ? m_pSpamParams->m_initValue : 0.0f;
}

void SpamButtonAbility::Update() {
    const SpamButtonData* d = m_pSpamParams;
    if (!d) return;
    Actor* owner = m_hOwner.IsValid() ? m_hOwner.pActor : nullptr;
    IBrain* brain = owner ? owner->pBrain : nullptr;
    if (brain && brain->PopPressed(d->m_useSprintButton ? GIA_Sprint : GIA_Melee)) {
        m_fValue = std::min(d->m_maxValue, m_fValue + d->m_incrementPerPress);
        m_fTimer = d->m_delayAfterPressBeforeDecay;
    }
    // The decay rate is subtracted once per call, not scaled by frame time.
    if (m_fTimer <= 0.0f) m_fValue = std::max(d->m_minValue, m_fValue - d->m_decayRate);
    else m_fTimer -= gUpdateTimeDelta;
}

float SpamButtonAbility::GetCurrent() {
    const SpamButtonData* d = m_pSpamParams;
    if (!d) return 0.0f;
    // The ends are sorted first since std::clamp needs low before high and the data may list them
    // reversed.
    const float v = std::clamp(m_fValue, std::min(d->m_clampedMin, d->m_clampedMax), std::max(d->m_clampedMin, d->m_clampedMax));
    const float range = d->m_clampedMax - d->m_clampedMin;
    // An empty range has no slope: its one point reads as the minimum's output.
    if (range == 0.0f) return d->m_paramAtMin;
    if (v <= d->m_clampedMin && range > 0.0f) return d->m_paramAtMin;
    if (v >= d->m_clampedMax && range > 0.0f) return d->m_paramAtMax;
    // A range of 0 to 10 with outputs 1 to 2 turns 4 into 1.4; reversed to 10 to 0, it gives 1.6.
    return d->m_paramAtMin + (v - d->m_clampedMin) * (d->m_paramAtMax - d->m_paramAtMin) / range;
}

bool SpamButtonAbility::IsFinished() { return m_pSpamParams && m_fValue <= m_pSpamParams->m_minValue; }

void SpamButtonAbility::DebugDraw() {
    // The bar's corners over the owner; the meter draws nothing of them.
    Actor* owner = m_hOwner.IsValid() ? m_hOwner.pActor : nullptr;
    if (!owner || !m_pSpamParams) return;
    const QVVector3 base = owner->GetPosition() + QVVector3(0.0f, 200.0f, 0.0f);
    const float range = m_pSpamParams->m_maxValue - m_pSpamParams->m_minValue;
    const float fill = range > 0.0f ? (m_fValue - m_pSpamParams->m_minValue) / range : 0.0f;
    const QVVector3 corners[2] = {base - QVVector3(50.0f, 0.0f, 0.0f), base + QVVector3(100.0f * fill - 50.0f, 10.0f, 0.0f)};
    (void)corners;
}
