/*
 * Runs a held lightning cast as a chain of start, loop and end animations. Enter begins the start
 * animation, StateUpdate moves along the chain and strikes while the loop plays, and its true
 * result tells the caller that the cast is over. Update keeps the two timers that both depend on:
 * the time left to strike and the recharge. Each striking frame picks up to two targets, damages
 * those in range and renews the bolts that have burnt out.
 */
#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Reflection/ForcePowersData.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kBlend = 0.1f;
constexpr int kLightningAttackFlags = 0x8000;

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

const QVAnim* CurrentAnim(const Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.pQVAnim : nullptr;
}

void Play(Actor* a, QVAnim* anim, float blend) {
    if (anim && a->pAnimator) a->pAnimator->PlayAnim(anim, blend, 1.0f, 1.0f, 0.0f);
}

// Straight ahead of the caster: its model's facing, or its own without a model.
QVVector3 Ahead(Actor* a) {
    // Forward is the negative Z axis, so the fallback without a matrix is the same direction an
    // unrotated body would face.
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? -m->ZAxis3() : QVVector3(0.0f, 0.0f, -1.0f);
}

}  // namespace

// The record pointer is never null after this, which lets the other methods read it unchecked.
// Animations that are not found stay null, and a missing ref point is -1.
MorrakLightningPower::MorrakLightningPower(Actor* actor) : m_pOwner(actor) {
    // A template without a lightning block uses the record's defaults.
    static const MorrakLightning defaults;
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    m_pData = t && t->forcePowers.pLightning && t->forcePowers.iLightningCount > 0 ? &t->forcePowers.pLightning[0]
                                                                                    : &defaults;
    QVAnimScript* script = actor && actor->pAnimator ? actor->pAnimator->pAnimScr : nullptr;
    auto find = [&](const char* name) { return script && name ? QVAnimDataSet_FindAnim(script, name) : nullptr; };
    pStartAnim = find(m_pData->pAnimName_Start);
    pLoopAnim = find(m_pData->pAnimName_Loop);
    pEndAnim = find(m_pData->pAnimName_End);
    m_refPoint = actor && actor->pModel && m_pData->pRefPointName
                     ? QVModel_GetRefPointIndex(actor->pModel, m_pData->pRefPointName)
                     : -1;
}

// The recharge is held at its full value while the strike time runs, so it starts counting only
// afterwards. With a maxTime of 3 and a rechargeTime of 5, the next cast is ready about five
// seconds after the strike time ends.
void MorrakLightningPower::Update() {
    if (m_activeTime > 0.0f) {
        m_rechargeTime = m_pData->rechargeTime;
        m_activeTime -= gUpdateTimeDelta;
    } else {
        m_rechargeTime -= gUpdateTimeDelta;
    }
}

void MorrakLightningPower::Enter() {
    // While recharging, no start animation is played, so StateUpdate ends the state once the
    // animation already playing has finished.
    if (m_rechargeTime <= 0.0f && pStartAnim) Play(m_pOwner, pStartAnim, kBlend);
    m_pTree[0] = m_pTree[1] = nullptr;
}

bool MorrakLightningPower::StateUpdate() {
    Actor* a = m_pOwner;
    if (!a) return true;
    const QVAnim* current = CurrentAnim(a);
    if (a->pAnimator && a->pAnimator->IsFinished()) {
        if (current && current == pStartAnim && pLoopAnim) {
            Play(a, pLoopAnim, 0.0f);
            // The strike time starts with the loop, not with Enter, so the start animation uses
            // none of it.
            m_activeTime = m_pData->maxTime;
        } else if (current && current == pStartAnim && pEndAnim) {
            // Without a loop the cast has nothing to hold: it ends.
            Play(a, pEndAnim, kBlend);
        } else if (current && current == pLoopAnim) {
            // A loop that finishes with strike time left stays current and goes on striking.
            if (m_activeTime <= 0.0f && pEndAnim) Play(a, pEndAnim, kBlend);
        } else {
            // The end animation, or one that is not part of the cast, has finished: the bolts are
            // forgotten and the state is done.
            m_pTree[0] = m_pTree[1] = nullptr;
            return true;
        }
    }
    // The animation is read again because the step above may have just changed it. Damage and
    // bolts happen only during the loop.
    if (!pLoopAnim || CurrentAnim(a) != pLoopAnim) return false;

    IBrain* brain = a->pBrain;
    GameEntity* brainTarget = brain ? brain->GetTarget() : nullptr;
    if (brainTarget) {
        MsgAttackIntent intent(a, false);
        brainTarget->Message(&intent);
    }
    if (a->pModel && m_refPoint >= 0)
        QVModel_CalculateRefPointWorldPosition(a->pModel, m_refPoint, &m_start[0]);
    else
        m_start[0] = a->GetPos();

    TargetDataAttack* attack = a->pTargetting ? &a->pTargetting->targetDataAttack : nullptr;
    // A valid forced target comes before the one the brain has chosen.
    GameEntity* target = attack && attack->hCurrentForceTarget.IsValid() ? attack->hCurrentForceTarget.pEntity : brainTarget;
    if (gb.bBossFight && target) {
        Actor* t = AsActor(target);
        // In a boss fight, a target that is not an actor with an active player brain is replaced
        // by the entity that World::Find(1) returns.
        if (!t || !t->IsPlayerBrainActive()) target = World::Find(1);
    }
    const int forceTargets = attack ? std::clamp(attack->iTotalForceTargets, 0, 16) : 0;
    // A second bolt appears only when the force target list has entries.
    const int bolts = forceTargets > 0 ? 2 : 1;
    const float reach = m_pData->maxDistance;
    for (int i = 0; i < bolts; i++) {
        // Both bolts leave from the same point.
        m_start[i] = m_start[0];
        const QVVector3 toTarget = target ? target->GetPos() - a->GetPos() : QVVector3::zero;
        // Squared lengths are compared to avoid a square root. The range is measured from the
        // caster's position, not from the point the bolt leaves.
        if (target && toTarget.Dot(toTarget) < reach * reach) {
            MsgDamage zap(DamageType_Electricity, a, nullptr, a);
            zap.iAttackFlags = kLightningAttackFlags;
            zap.bAlwaysTakeDamage = true;
            // The record's damage is per second: 60 at 30 frames per second deals 2 each frame.
            zap.fDamageValue = m_pData->damage * gUpdateTimeDelta;
            target->Message(&zap);
            Actor* hit = AsActor(target);
            m_end[i] = hit ? hit->GetChestPos() : target->GetPos();
        } else {
            // With no target in reach, the bolt still shows, running straight ahead to full range.
            m_end[i] = m_start[i] + Ahead(a) * reach;
        }
        if (!m_pTree[i] || m_pTree[i]->fLifeTime <= 0.0f) {
            // A bolt lives 0.2 to 0.5 seconds but no longer than the strike time left: with 0.1
            // seconds to go it gets 0.1.
            const float life = std::min(QVRand_Float(&gViewSeed, 0.2f, 0.5f), m_activeTime);
            m_pTree[i] = ElectricityFX::SpawnTree(m_start[i], m_end[i], &m_start[i], &m_end[i], m_pData->colour, m_pData->widthScale, life, nullptr);
        }
        // The next bolt strikes the next listed force target (the same one when the list is short).
        if (attack && i < forceTargets)
            target = attack->hForceTargetList[i].IsValid() ? attack->hForceTargetList[i].pEntity : nullptr;
    }
    // Ends the loop as soon as the time is up, even in the middle of a cycle.
    if (m_activeTime <= 0.0f && pEndAnim) Play(a, pEndAnim, kBlend);
    return false;
}

void MorrakLightningPower_Enter(MorrakLightningPower* a) {
    if (a) a->Enter();
}
// A missing power reports that it is done, so the calling state does not wait for it.
bool MorrakLightningPower_StateUpdate(MorrakLightningPower* a) { return !a || a->StateUpdate(); }
void MorrakLightningPower_Update(MorrakLightningPower* a) {
    if (a) a->Update();
}
