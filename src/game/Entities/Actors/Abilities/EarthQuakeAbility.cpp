/*
 * Each shot starts from a flag on the owner's animator or a direct call, then works out direction
 * and reach and broadcasts a search message that actors fill in with their best and forced
 * targets. The code reads the answers straight after the broadcast and sends one reused damage
 * message to each target, changing only the flinch. The wave effect comes last, so the damage is
 * already dealt if there is no effects manager.
 */
#include "game/Entities/Actors/Abilities/EarthQuakeAbility.h"

#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"

namespace {
constexpr float kDegToRad = 0.0174533f;
// The cone starts this far behind the body; its first kSkip units are not searched.
constexpr float kBehind = 1100.0f, kSkip = 1200.0f;
constexpr int kEventForward = 30, kEventBackward = 31;

// The target is turned away from the owner: it is knocked forward.
unsigned int Flinch(const Actor* owner, GameEntity* target) {
    // Actors give their own position, other entities the translation of their matrix, and an
    // entity without a matrix counts as standing at the origin.
    const QVVector3 at = target->IsActor() ? static_cast<Actor*>(target)->GetPosition()
                         : target->pLocalToWorld ? target->pLocalToWorld->Translation3()
                                                 : QVVector3::zero;
    QVVector3 to = at - owner->GetPosition();
    // Height is dropped so that a slope or a tall target does not change the choice between
    // forward and back.
    to.y = 0.0f;
    to.Normalise();
    return target->GetFacing().Dot(to) > 0.0f ? FR_LargeForward : FR_LargeBack;
}
}  // namespace

void EarthQuakeAbility::Update() {
    Animator* a = m_pOwner ? m_pOwner->pAnimator : nullptr;
    if (!a) return;
    if (a->GetEventState(kEventForward)) Fire(1.0f, false, false);
    else if (a->GetEventState(kEventBackward)) Fire(1.0f, false, true);
}

void EarthQuakeAbility::Fire(float power, bool large, bool backward) {
    Actor* owner = m_pOwner;
    const ActorTemplateReflect* t = owner ? owner->GetTemplateReflect() : nullptr;
    if (!t) return;
    EarthQuakeMachine defaults;
    // An actor whose template has no quake record still fires, with the record type's default
    // values.
    const EarthQuakeMachine& q = t->iEarthQuakeToyCount > 0 ? t->pEarthQuakeToy[0] : defaults;

    const QVVector3 dir = backward ? -owner->GetFacing() : owner->GetFacing();
    // With minDist 400 and maxDist 800, a power of 0.5 reaches 600. A super quake ignores power.
    const float reach = m_bSuperQuake ? q.superDist : q.minDist + power * (q.maxDist - q.minDist);
    Actor* driver = owner->GetMountDriver();
    // On a ridden machine the driver is named as the attacker, while position and direction still
    // come from the machine.
    Actor* attacker = driver ? driver : owner;

    MsgFindAttackTarget find = {};
    find.eType = MSG_FindAttackTarget;
    find.pSender = attacker;
    find.vPos = owner->GetPosition() - dir * kBehind;
    find.vDir = dir;
    find.fArcAngle = q.angle * kDegToRad;
    // Distances count from the point 1100 behind the body, so a reach of 600 searches from 1200 to
    // 1800, which is 100 to 700 units ahead of the body.
    find.fMaxDist = reach + kSkip;
    find.fMinDist = kSkip;
    find.fBestWeight = 10000000.0f;
    find.bForceTarget = false;
    if (World* w = World::Get()) w->BroadcastMessage(&find, MLT_Actors);

    MsgDamage hit(DamageType_Explosion, attacker, nullptr, attacker);
    hit.iAttackFlags = 0xc000;
    hit.bDATDamage = driver != nullptr;
    hit.SetDamageAmount(q.damage);
    if (find.pBestTarget) {
        hit.eFlinchReaction = Flinch(owner, find.pBestTarget);
        find.pBestTarget->Message(&hit);
    }
    // The count is also held to the list's capacity, so a larger total cannot read past the array.
    for (int i = 0; i < find.iTotalForceTargets && i < MSGFINDATTACKTARGET_MAX_FORCE_TARGETS; i++)
        if (GameEntity* e = find.pForceTargetList[i]) {
            hit.eFlinchReaction = Flinch(owner, e);
            e->Message(&hit);
        }

    VISFXManager* fx = VISFXManager::Get();
    if (!fx || !owner->pLocalToWorld) return;
    EffectData data;
    data.mLTW = *owner->pLocalToWorld;
    if (backward) {
        const QVVector3 pos = data.mLTW.Translation3();
        Matrix turned;
        turned.RotateYaw(&data.mLTW, 3.14159f);
        data.mLTW = turned;
        // The position is put back after the half turn, so the wave starts at the body whatever
        // the rotation did to the translation.
        data.mLTW.SetTranslation(pos);
    }
    fx->DoEffect(fx->ResolveEffectID(large ? "DistortWaveLarge" : "DistortWave"), data);
}
