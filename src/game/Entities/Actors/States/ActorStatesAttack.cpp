// The melee attack actor state: the attack machine picks and chains the
// attack states while the actor stays here. Entry turns the actor toward what
// it attacks and marks its target; the update runs the attack's movers and
// warns the target; exit closes the damage window and starts the cool-down.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/core/QVString.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

namespace {

// The handle is tested before its pointer is read, so callers get an entity or null and need only
// the one null check. An actor without targeting data counts as having no target.
GameEntity* AttackTarget(Actor* a) {
    if (!a->pTargetting || !a->pTargetting->targetDataAttack.hCurrentTarget.IsValid()) return nullptr;
    return a->pTargetting->targetDataAttack.hCurrentTarget.pEntity;
}

// Same contract as AttackTarget, but for the target a forced attack imposes. State_Attack_Enter
// reads it only when the current attack state carries the force flag.
GameEntity* ForceTarget(Actor* a) {
    if (!a->pTargetting || !a->pTargetting->targetDataAttack.hCurrentForceTarget.IsValid()) return nullptr;
    return a->pTargetting->targetDataAttack.hCurrentForceTarget.pEntity;
}

// Sets the wanted yaw toward the entity, horizontally.
void FaceToward(Actor* a, GameEntity* e) {
    // An entity without a world matrix has no position to face, so the wanted yaw stays as it was.
    if (!e || !e->pLocalToWorld) return;
    QVVector3 d = e->pLocalToWorld->Translation3() - a->GetPosition();
    d.y = 0.0f;
    const float m = d.Magnitude();
    // A target straight above or below leaves a zero horizontal length. Skipping it avoids a
    // division by zero and keeps the old yaw.
    if (m > 0.0f) a->SetTargetYaw(d * (1.0f / m));
}

// The result may be null, so callers test it before use. It is asked for separately from pBrain,
// and the two are not interchangeable here.
IBrain* Active(Actor* a) { return static_cast<IBrain*>(a->GetActiveBrain()); }

// The three reference points of the three-legged robot's legs, and the turn
// that brings each one to the front.
const char* const kLegRefPoints[3] = {"R_Leg01Attack", "R_Leg02Attack", "R_Leg03Attack"};
// Radians, in the same order as kLegRefPoints: 240, 120 and 360 degrees. The third is a full turn,
// so choosing that leg leaves the heading unchanged.
const float kLegTurn[3] = {4.1887903f, 2.0943952f, 6.2831855f};
constexpr float kLegSearchDistSq = 100000000.0f;  // a leg farther than 10,000 units is never chosen
// A zero-based index, so the template needs at least four turrets before this one may be touched.
constexpr int kLegTurret = 3;                      // the turret that turns against the body

// The three-legged robot turns the leg nearest its target to the front,
// keeping its gun turret where it aimed.
void TurnLegToTarget(Actor* a, GameEntity* target) {
    // The ability is used without a check, so the caller must already know that it exists;
    // State_Attack_Enter tests it first.
    TrispindleMekkanAbility* robot = a->pTrispindleMekkanAbility;
    const QVVector3 at = target->IsActor() ? static_cast<Actor*>(target)->GetPosition()
                         : target->pLocalToWorld ? target->pLocalToWorld->Translation3()
                                                 : QVVector3::zero;
    int best = -1;
    float bestDistSq = kLegSearchDistSq;
    // Without a model the loop never runs and best stays -1. The yaws are then still recorded
    // below, but the robot is not turned.
    for (int leg = 0; leg < 3 && a->pModel; leg++) {
        const int index = QVModel_GetRefPointIndex(a->pModel, kLegRefPoints[leg]);
        if (index < 0) continue;
        Matrix m;
        QVModel_CalculateRefPointWorldMatrix(a->pModel, index, &m);
        const float d = (m.Translation3() - at).MagSquared();
        // The comparison is strict, so of two equally near legs the earlier one wins, and a leg
        // exactly at the limit is not chosen.
        if (d < bestDistSq) {
            bestDistSq = d;
            best = leg;
        }
    }
    // The heading is saved before any turn and even when no leg is found, because
    // State_Attack_Exit sets the yaw back to m_fOriginalYaw. Saving it after the turn would make
    // the robot keep the turned heading.
    const float yaw = TZMath_NormaliseAngle(TZMath_GetYaw(a->GetFacing()));
    robot->m_fOriginalYaw = yaw;
    robot->m_fLastAttackYaw = yaw;
    if (best < 0) return;
    const float turned = yaw + kLegTurn[best];
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    // This must come before SetYaw, since it needs the body's old yaw. With fYaw and yaw both 1.0
    // and the second leg chosen, turned is about 3.09 and the turret gets about -2.09, which
    // cancels the body's turn.
    if (a->pTurretAbility && t && t->numTurrets > kLegTurret)
        a->pTurretAbility[kLegTurret].RotateInstantly(a->fYaw - turned);
    a->SetYaw(turned);
    robot->m_fLastAttackYaw = turned;
}

// The ability in the actor's own template, whatever it rides.
bool OwnTemplateHas(const Actor* a, unsigned int ability) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && (t->defaultAbilities & ability);
}

// A player record with no valid entity handle counts as player driven. Otherwise the brain in
// control must be a player's, so an actor whose active brain is an AI's gives false.
bool PlayerDriven(Actor* a) {
    if (!a->pPlayerInfo) return false;
    if (!a->pPlayerInfo->hEntity.IsValid()) return true;
    IBrain* b = Active(a);
    return b && b->IsPlayerBrain();
}

}  // namespace

// The heading is settled first, then jump and mount ties are dropped, and only then is the target
// marked. Much of what is set here is undone in State_Attack_Exit, so a change to one usually
// needs a matching change in the other.
void Actor::State_Attack_Enter() {
    const float stick = pBrain ? pBrain->GetMoveMagnitude() : 0.0f;
    // A forced attack looks only at the force target and ignores the ordinary one. If it has none,
    // it falls back to the stick like an unforced attack.
    const bool force = pCurrentAttackState && (pCurrentAttackState->flags & AttackStateFlags_ForceAttack);
    if (!force) {
        if (GameEntity* t = AttackTarget(this)) {
            FaceToward(this, t);
            // The first-strike flag is raised only for an unforced attack with a target. A forced
            // attack that has a target leaves the flag as it was.
            bAttackSystem_FirstStrike = true;
        } else if (stick > 0.0f) {
            QVVector3 dir;
            AttackSystem_GetMovementDirection(dir, false);
            // The three-legged robot takes no yaw from the stick here; its heading is dealt with
            // by TurnLegToTarget further down.
            if (!pTrispindleMekkanAbility) SetTargetYaw(dir);
            bAttackSystem_FirstStrike = false;
        }
    } else if (GameEntity* f = ForceTarget(this)) {
        FaceToward(this, f);
    } else if (stick > 0.0f) {
        QVVector3 dir;
        AttackSystem_GetMovementDirection(dir, false);
        SetTargetYaw(dir);
        bAttackSystem_FirstStrike = false;
    }
    // An attack begun out of a spline jump gives up the place claimed at the landing target. If
    // that target has gone, null is passed with the group number.
    if (pJumpAbility && pJumpAbility->pSplineJump) {
        const ActorSplineJump* jump = pJumpAbility->pSplineJump;
        ReleaseJumpTarget(jump->hTarget.IsValid() ? jump->hTarget.pEntity : nullptr, jump->iJumpTargetGroup, true);
    }
    bLaunch = false;
    // The mount is reached through this actor's own handle, so its riders must be removed before
    // the handle is cleared below.
    if (m_mount.hActor.IsValid() && m_mount.hActor.pActor->pMountableAbility)
        MountableAbility_RemoveRiders(m_mount.hActor.pActor);
    m_mount.hActor = nullptr;
    if (pSM && pSM->iLastState == ACTORSTATE_Disabled) m_iRotateTypeOverride = 0;
    if (pTrispindleMekkanAbility) {
        m_iRotateTypeOverride = 0;
        if (GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr) TurnLegToTarget(this, target);
    }
    if (IBrain* brain = Active(this))
        if (GameEntity* target = brain->GetTarget()) {
            // The target is remembered because the brain may have chosen another by the time the
            // state ends, and the exit code works from this handle.
            m_AttackSystem_hLastTargetAttacked = target;
            if (target->IsActor()) static_cast<Actor*>(target)->m_AttackSystem_bBeingAttacked = true;
        }
    if (OwnTemplateHas(this, AA_SabotageMekkan) && pSabotageMekkanAbility) pSabotageMekkanAbility->ActorStateAttackEnter();
    // The flag is set with the first line spoken, so later attacks by the same actor stay silent.
    if (HasAbility2(AA2_HarrierMekkan, false) && !bHarrierAttackBanterPlayed) {
        PlayBanter("FirstAttack");
        bHarrierAttackBanterPlayed = true;
    }
    // Push-out stays off for the whole attack when it follows a slide; State_Attack_Exit turns it
    // on again.
    if (pSM && pSM->iLastState == ACTORSTATE_Slide) bDisablePushOut = true;
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
}

void Actor::State_Attack_Update() {
    if (pTrispindleMekkanAbility) pTrispindleMekkanAbility->IdleFireUpdate();
    AttackSystem_CheckForAnimationEvents();
    AttackSystem_TravelToTarget();
    AttackSystem_TravelToGround();
    AttackSystem_AttackMagnetUpdate();
    // Actors with either ability still turn the head to the target but send it no attack intent.
    SetHeadLookAtTarget(!(HasAbility(AA_SabotageMekkan, false) || HasAbility2(AA2_EarthQuake, false)));
    // Written afresh on every update, so the value cannot run down while the attack lasts.
    m_attacked = 2.0f;
    if (OwnTemplateHas(this, AA_SabotageMekkan) && pSabotageMekkanAbility) pSabotageMekkanAbility->ActorStateAttackUpdate();
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && (t->defaultAbilities2 & AA2_EarthQuake) && pEarthQuakeAbility) pEarthQuakeAbility->Update();
    // Jump lock breaks off the attack only on the floor. The early return keeps the check below
    // from asking for a second state change in the same update.
    if (pBrain && pBrain->Held(GIA_JumpLock) && pMovementObject && (pMovementObject->flags & MOVE_OnFloor)) {
        SetState_JumpLockIdle(false);
        return;
    }
    // A null attack state means nothing is left to chain to, so the actor goes back to its
    // ordinary movement states.
    if (!pCurrentAttackState) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_Attack_Exit() {
    if (pPlayerInfo && PlayerDriven(this))
        if (PlayerProgressData* p = pPlayerInfo->GetPlayerProgressData()) p->EndMultiKillSession();
    // The state can be left in the middle of a swing, so the last melee location is switched off
    // here instead of relying on the animation to reach its end.
    if (eLastMeleeLocationUsed != ItemLocation_None)
        SetWeaponDamageEnable(eLastMeleeLocationUsed, false, 1.0f, 0, 0, nullptr);
    if (pPlayerInfo)
        if (PlayerProgressData* p = pPlayerInfo->GetPlayerProgressData()) p->m_weaponFiredCount[0]++;
    if (bAttackSystem_TravelToTarget || bAttackSystem_TravelToGround) {
        bAttackSystem_TravelToTarget = bAttackSystem_TravelToGround = false;
        bAttackSystem_DisableLinkPos = bAttackSystem_TravelToTargetObtained = bAttackSystem_TravelToTarget_NoTarget = false;
    }
    bStopMovement = false;
    if (pMovementObject) pMovementObject->flags &= ~MOVE_NoEdgeTest;
    bDisablePushOut = false;
    bAttackSystem_ConditionsMet = false;
    iAttackSystem_CurrentTransitionMet = -1;
    if (pTrispindleMekkanAbility && HasAbility2(AA2_TrispindleMekkan, false))
        SetYaw(pTrispindleMekkanAbility->m_fOriginalYaw);
    if (OwnTemplateHas(this, AA_SabotageMekkan) && pSabotageMekkanAbility) pSabotageMekkanAbility->ActorStateAttackExit();
    if (m_AttackSystem_hLastTargetAttacked.IsValid() && pNextActorTransition && pNextActorTransition->pTargetState &&
        pNextActorTransition->pTargetState->actorState == ACTORSTATE_Attack) {
        m_AttackSystem_hLastTargetAttacked.pActor->m_AttackSystem_bBeingAttacked = false;
        m_AttackSystem_hLastTargetAttacked = nullptr;
    }
    const ActorTemplateReflect* t = GetTemplateReflect();
    // A bound of -1 in either field means no new cool-down is drawn, and
    // m_AttackSystem_fCoolDownTime keeps its earlier value.
    if (t && t->AttackSystem_fMinCoolDownTime != -1.0f && t->AttackSystem_fMaxCoolDownTime != -1.0f)
        m_AttackSystem_fCoolDownTime =
            QVRand_Float(&gViewSeed, t->AttackSystem_fMinCoolDownTime, t->AttackSystem_fMaxCoolDownTime);
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, true);
}

// The attack target comes first and the active brain's target is the fallback. The attack,
// side-step and disabled updates all call this, so with sendIntent set the target is messaged on
// every update.
void Actor::SetHeadLookAtTarget(bool sendIntent) {
    GameEntity* target = AttackTarget(this);
    if (!target) {
        IBrain* brain = Active(this);
        target = brain ? brain->GetTarget() : nullptr;
    }
    // With no target the function leaves before the look-at is touched, so the head keeps the
    // target it had.
    if (!target) return;
    // Once the head is cut off, the look-at target is cleared and no intent is sent.
    if (SliceSystem_HeadRemoved()) {
        target = nullptr;
    } else if (sendIntent) {
        MsgAttackIntent intent(this, false);
        target->Message(&intent);
    }
    if (pHeadLookAtAbility) pHeadLookAtAbility->SetTarget(target);
}

// CheckRequestedState works on a copy of the current state number. If the copy comes back changed,
// that state is entered and 1 returned; if it is the same, nothing happens and the result is 0.
int Actor::CheckForRangedAttackTransition() {
    if (!pSM) return 0;
    int s = pSM->iState;
    CheckRequestedState(&s);
    if (s == pSM->iState) return 0;
    SetState(s, false, false);
    return 1;
}

namespace {
// It also guarantees a current attack state, which the callers pass on to NameIs without checking
// again.
bool InAttack(Actor* a) { return a->pSM && a->pSM->iState == ACTORSTATE_Attack && a->pCurrentAttackState; }
bool NameIs(const AttackState* s, const char* name) { return s->name && QVString_CaseCompare(s->name, name) == 0; }
}  // namespace

int Actor::HarrierMekkanAttacking() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!InAttack(this) || !t || t->eGameActorType != GAT_HarrierMekkan) return 0;
    // The position must lie strictly between the bounds: 0.45 counts as attacking, while 0.3 and
    // 0.6 do not.
    return fAnimationPosition > 0.3f && fAnimationPosition < 0.6f;
}

int Actor::TrispindleMekkanAttacking() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!InAttack(this) || !t || t->eGameActorType != GAT_Trispindle) return 0;
    const float p = fAnimationPosition;
    // The window depends on the attack: at position 0.55 an InnerStomp counts and a
    // SuperStompStart does not, while at 0.75 it is the other way round. Attacks not named here
    // never count.
    if (NameIs(pCurrentAttackState, "SuperStompStart")) return p > 0.7f && p < 0.8f;
    if (NameIs(pCurrentAttackState, "InnerStomp") || NameIs(pCurrentAttackState, "LeftAttack"))
        return p > 0.5f && p < 0.6f;
    return 0;
}
