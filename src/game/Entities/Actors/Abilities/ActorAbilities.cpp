/*
 * Sets up two slide abilities: one asks its owner by message, at construction, which mount set-up
 * to use and later runs it on the arriving actor; the other stores a slide's target, ends and
 * speed.
 */
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/Debug.h"

SlideAttackAbility::SlideAttackAbility(Actor* a_pOwner) {
    m_pOwner = a_pOwner;
    m_hRider = nullptr;
    // The owner's slide-target Property answers with the set-up's name.
    MsgString ask(MSG_GetSlideTargetCallbackName, nullptr);
    if (m_pOwner) m_pOwner->Message(&ask);
    pSetup = ask.pStr ? Actor::FindMountEntry(ask.pStr) : nullptr;
}
void SlideAttackAbility::AttachActor(Actor* a_pActor, int) {
    // Stored before the check, so the rider is recorded even without a set-up, and a null actor
    // replaces the previous one.
    m_hRider = a_pActor;
    if (!pSetup || !a_pActor) return;
    QVVector3 pos = m_pOwner && m_pOwner->pLocalToWorld ? m_pOwner->pLocalToWorld->Translation3() : QVVector3::zero;
    MountSetup_Run(pSetup, a_pActor, m_pOwner, &pos, 0, 0);
}

void SlideAbility::Init(const GameEntityHandle& h, const QVVector3& vOrig, const QVVector3& vEnd, float fSpeed) {
    hSlideTarget = h;
    vOrigSlidePos = vOrig;
    vSlideEnd = vEnd;
    fSlideSpeed = fSpeed;
}

