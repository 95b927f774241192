// Sprinting and dashing. The player keeps a sprint up by tapping the sprint
// button: each tap pushes the goal of the run/sprint blend toward the sprint
// (0) and the goal drifts back toward the run (1) once the taps stop. Speed
// comes from the animations through the state's move type; these handlers
// steer the blend, the turn rate and the transitions, and apply the sprint's
// ram damage. The dash is a one-shot burst of scripted and AI actors.
#include <algorithm>
#include <cstring>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/GameUser/VibrationManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// How far ahead of the actor the ram sphere sits, and how many hits it takes.
constexpr float kRamReach = 60.0f;
constexpr int kRamContacts = 10;
// A dash goes on while the harrier robot it aims at is this close and still slicing.
constexpr float kDashChaseRange = 250.0f;

// The goal moves by the frame time over the rate, up to the cap; a rate of 0
// (or less) reaches the cap at once rather than dividing by it.
float Drift(float goal, float rate, float cap) {
    return rate > 0.0f ? std::min(cap, goal + gUpdateTimeDelta / rate) : cap;
}

// The harrier robot slicing at the dasher keeps the dash going.
bool DashTargetStillSlicing(GameEntity* enemy) {
    if (!enemy || !enemy->IsActor()) return false;
    Actor* a = static_cast<Actor*>(enemy);
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    if (!t || t->eGameActorType != GAT_HarrierMekkan) return false;
    const QVAnim* anim = GroundCurrentAnim(a);
    const char* name = anim ? anim->pName : nullptr;
    return name && (!strcmp(name, "Force_Right2nd_Slice") || !strcmp(name, "Force_Left2nd_Slice"));
}

GameEntity* NearestEnemy(Actor* a) {
    TeamManager* teams = TeamManager::Get();
    if (!teams || !a->pTeamData || a->pTeamData->teamID < 0) return nullptr;
    return teams->GetNearestEnemyTarget((unsigned int)a->pTeamData->teamID, a->GetPosition());
}

}  // namespace

const SprintParams& ActorSprintParams(const Actor* a) {
    static SprintParams defaults = [] {
        SprintParams p;
        p.Init();
        p.LoadDone();
        return p;
    }();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->pSprintParams && t->iSprintParamsCount > 0 ? t->pSprintParams[0] : defaults;
}

bool SprintAbility::ShouldSlowDown() {
    m_fSprintDelayTimer -= gUpdateTimeDelta;
    return m_fSprintDelayTimer < 0.0f;
}

void SprintAbility::ResolveCollisions(float damage) {
    Actor* owner = m_pOwner;
    if (!owner) return;
    Actor* driver = owner->GetMountDriver();
    const Matrix* m = owner->pModel ? QVModel_GetWorldMatrix(owner->pModel) : owner->pLocalToWorld;
    const QVVector3 facing = m ? -m->ZAxis3() : QVVector3::zero;
    const QVVector3 pos = m ? m->Translation3() : QVVector3::zero;
    const ActorTemplateReflect* t = owner->GetTemplateReflect();
    const float height = t ? t->collisionHeight : 80.0f, radius = t ? t->collisionRadius : 50.0f;
    const QVVector3 centre = pos + facing * kRamReach + QVVector3(0.0f, height, 0.0f);

    // The sprinter's own body (its collision's physics actor) stays out of the test.
    QVPhysicsActor* own = owner->OwnPhysicsBody();
    const bool wasOn = own && QVPhysicsActor_IsEnabled(own);
    QVPhysicsActor_Info* info = wasOn ? QVPhysicsActor_GetInfo(own) : nullptr;
    TZProp* ownProp = info ? info->pProp : nullptr;
    if (wasOn) {
        QVPhysicsActor_Disable(own);
        if (ownProp) ownProp->colInfo.bEnabled = false;
    }
    QVCollisionResult results[kRamContacts];
    for (QVCollisionResult& r : results) r.Init();
    const int n = QVPhysics_SphereCollide(centre, radius, results, kRamContacts, (QVCollisionMode)3, 0, own, false,
                                          false, nullptr);
    if (wasOn) {
        QVPhysicsActor_Enable(own);
        if (ownProp) ownProp->colInfo.bEnabled = true;
    }

    MsgDamage msg(DamageType_Mount, driver, nullptr, driver);
    msg.vReflectVel = msg.m_damageVel = msg.vDamageDirection = QVVector3::zero;
    msg.pMineOwner = nullptr;
    msg.responseType = 0;
    msg.eFlinchReaction = 0;
    msg.iTeamFlags = 0;
    msg.iAttackFlags = 0;
    msg.fExplosionForce = -1.0f;
    msg.fForce = 0.0f;
    msg.bInvulnerabilityOverride = msg.bRearAttack = msg.bDATDamage = msg.bPlayerDamage = false;
    msg.bAlwaysTakeDamage = msg.bIsMelee = msg.m_bCustomHitDirection = false;
    msg.iMekkanType = -1;
    msg.SetDamageAmount(damage);
    for (int i = 0; i < n; i++) {
        CollisionData* cd = CollisionData::Get(results[i]);
        TZProp* prop = cd ? cd->GetEntity() : nullptr;
        GameEntity* e = prop ? static_cast<GameEntity*>(prop) : nullptr;
        if (!e || e == driver || m_damageFilter.HasEntityBeenHit(e)) continue;
        msg.m_pContact = &results[i];
        e->Message(&msg);
        m_damageFilter.AddEntity(e);
    }
}

// SprintStart: the start animation of the state's row, then the sprint.

void Actor::State_SprintStart_Enter() {
    QVAnim* anim = StateRowAnim(this);
    if (!(iActorFlags & 0x1ull)) GroundPlay(this, anim, 1.0f, 0.05f);
    else if (anim && pAnimator) pAnimator->PlayAnim(anim, 0.05f, m_sprintSpeedMultiplier, 0.5f, 0.0f);
}
void Actor::State_SprintStart_Exit() {}
void Actor::State_SprintStart_Update() {
    if (CheckForSlopeSlideTransition(false) || UpdateTargetActions(false, false, false) ||
        ChangeToFallStateIfInAir(0.2f) || CheckForEdgeGrabFallTransition(false))
        return;
    if (StateRowAnimDone(this)) SetState(ACTORSTATE_Sprint);
}

// Sprint.

void Actor::State_Sprint_Enter() {
    const SprintParams& sp = ActorSprintParams(this);
    fBlendWeight = 1.0f;
    SprintAbility* s = pSprintAbility;
    if (!s) return;
    s->m_targetBlendRate = sp.fStartBlendPercentage;
    s->m_fSprintDelayTimer = sp.fStartDelayBeforeSlowdown;
    // The run cycle keeps its phase across the switch to the sprint blend.
    QVAnimSequencer* seq = s->m_pRunSprintSequencer;
    if (seq && pAnimator && pAnimator->pAnimScr) {
        const float p = pAnimator->pAnimScr->currAnim.relPos;
        pAnimator->pCurrentSequencer = seq;
        pAnimator->pAnimScr->SetMixedAnims(seq->pAnim[0], seq->pAnim[1], 1.0f - seq->fBlendWeight,
                                           m_sprintSpeedMultiplier);
        if (p > 0.0f) pAnimator->pAnimScr->JumpToPos(p, -1);
    }
    fTurnSpeedOverride = sp.fTurnSpeed;
}
void Actor::State_Sprint_Exit() {
    if (pAnimator) pAnimator->SetSpeedMultiplier(1.0f);
}
void Actor::State_Sprint_Update() {
    if (pAnimator && pPlayerInfo) {
        const PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
        if (progress && progress->IsPowerupActive(PUT_Speed)) pAnimator->SetSpeedMultiplier(m_sprintSpeedMultiplier);
    }
    if (CheckForSlopeSlideTransition(false) || UpdateTargetActions(false, false, false) ||
        ChangeToFallStateIfInAir(0.2f) || CheckForEdgeGrabFallTransition(false))
        return;
    if (pBrain && pBrain->Held(GIA_JumpLock)) SetState_JumpLockIdle(true);  // the update goes on

    const SprintParams& sp = ActorSprintParams(this);
    const float m = GroundMoveMagnitude(this);
    const bool blocked = pMovementObject && pMovementObject->fSlowDownTimer > 0.0f && sp.fDamage <= 0.0f;
    if (m < 0.01f || blocked) {
        SetState(fBlendWeight < sp.fSprintStopBlendPercentage && !blocked ? ACTORSTATE_SprintStop
                                                                           : ACTORSTATE_WalkRunStop);
        return;
    }
    if (GroundJumpPressed(this)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return;
    }
    SprintAbility* s = pSprintAbility;
    if (!s) return;
    if (pBrain && pBrain->PopPressed(GIA_Sprint)) {
        s->m_targetBlendRate = std::max(0.0f, s->m_targetBlendRate - sp.fSpeedUpPercentage);
        s->m_fSprintDelayTimer = sp.fDelayBeforeSlowdown;
    }
    // Holding the button never lets the sprint fall back past a 0.6 blend.
    if (pBrain && pBrain->Held(GIA_Sprint)) {
        if (fBlendWeight < sp.fPressedBlendMinPercentage && s->ShouldSlowDown())
            s->m_targetBlendRate = Drift(s->m_targetBlendRate, sp.fSlowDownRate, 0.6f);
    } else if (s->ShouldSlowDown()) {
        s->m_targetBlendRate = Drift(s->m_targetBlendRate, sp.fSlowDownRate, 1.0f);
    }
    if (pAnimator && pPlayerInfo && IsPlayerBrainActive() &&
        (pAnimator->GetEventState("StepLeft") || pAnimator->GetEventState("StepRight")))
        if (VibrationManager* vibration = VibrationManager::Get())
            vibration->VibrationPlay(pPlayerInfo->index, GIVE_Rumble, 0.25f, 4.0f);
    // A rate of 0 takes the blend to its goal at once.
    if (sp.fTargetBlendRate > 0.0f) {
        UpdateBlendWeight(s->m_pRunSprintSequencer, s->m_targetBlendRate, 1.0f / sp.fTargetBlendRate);
    } else {
        fBlendWeight = s->m_targetBlendRate;
        UpdateBlendWeight(s->m_pRunSprintSequencer, s->m_targetBlendRate, 0.0f);
    }
    if (fBlendWeight == 1.0f) {
        SetState_WalkRun(0.0f);
        return;
    }
    if (HasAbility(AA_Strafe, false)) {
        if (CheckStrafeRunTransitions()) return;
        if (pBrain && (pBrain->Held(GIA_FirePrimary) || pBrain->Held(GIA_FireSecondary))) {
            SetState(fBlendWeight < sp.fSprintStopBlendPercentage ? ACTORSTATE_SprintStop : ACTORSTATE_StrafeIdle);
            return;
        }
    } else if (CheckForRangedAttackTransition()) {
        return;
    }
    if (fBlendWeight < 0.5f && sp.fDamage != 0.0f) s->ResolveCollisions(sp.fDamage);
}

// SprintStop.

void Actor::State_SprintStop_Enter() { GroundPlay(this, GroundAnims(this).pSprintStop, 1.0f, 0.1f); }
void Actor::State_SprintStop_Exit() {}
void Actor::State_SprintStop_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    if (GroundJumpPressed(this)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return;
    }
    if (CheckForEdgeGrabFallTransition(false)) return;
    if (GroundAnimDone(this, GroundAnims(this).pSprintStop)) SetState_IdleWalkRunJumpAttackFall();
}

// Dash.

void Actor::State_Dash_Enter() {
    SetYaw(GroundMoveDirection(this));
    GroundPlay(this, GroundAnims(this).pDash, 1.0f, 0.0f);
}
void Actor::State_Dash_Exit() {}
void Actor::State_Dash_Update() {
    if (pAnimator && pAnimator->GetEventState("FallExit") && ChangeToFallStateIfInAir(0.2f)) return;
    if (pAnimator && pAnimator->GetEventState("SetTargetYaw"))
        if (GameEntity* enemy = NearestEnemy(this))
            if (enemy->pLocalToWorld) SetTargetYaw(enemy->pLocalToWorld->Translation3() - GetPosition());
    QVAnim* dash = GroundAnims(this).pDash;
    if (!GroundAnimDone(this, dash)) return;
    GameEntity* enemy = NearestEnemy(this);
    if (DashTargetStillSlicing(enemy)) {
        const QVVector3 to = enemy->pLocalToWorld ? enemy->pLocalToWorld->Translation3() - GetPosition()
                                                  : QVVector3::zero;
        if (to.MagSquared() < kDashChaseRange * kDashChaseRange) {
            GroundPlay(this, dash, 1.0f, 0.0f);
        } else if (pAnimator && pAnimator->pAnimScr) {
            QVAnimScript* script = pAnimator->pAnimScr;
            script->Animate(script->pModel ? QVModel_GetAnimation(script->pModel) : nullptr, -1, pAnimator->pLVE);
        }
        return;
    }
    if (pBrain && pBrain->Held(GIA_JumpLock)) {
        SetState_JumpLockIdle(false);
        return;
    }
    SetState_IdleWalkRunJumpAttackFall();
}
