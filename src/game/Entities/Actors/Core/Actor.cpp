/*
 * Answers basic questions about an actor (its abilities, death, health limit, position, footing)
 * and makes small changes to its yaw, flags, id and push velocity. Facts about the type come from
 * the template reached through pDescriptor, and facts about the moment come from the state row
 * that pSM->iState selects, so a missing pointer gives a plain default such as false, null or
 * zero. While an actor rides, its ability and death questions go to the mount unless the caller
 * asks to ignore it, and a kill aimed at a driver lands on the mount.
 */
#include "game/Entities/Actors/Core/Actor.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "gameplay/TZMath.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Template and abilities.

const ActorTemplateReflect* Actor::GetTemplateReflect() const {
    // Only a type read as an actor type has an actor template.
    return pDescriptor ? ActorTemplateReflect::Of(Desc()->pReflect) : nullptr;
}

ActorDescriptor* Actor::Descriptor() const { return pDescriptor ? Desc()->AsActorDescriptor() : nullptr; }

// The handle is tested on every call, so a mount whose handle is no longer valid reads as no mount
// and the rider answers for itself again.
Actor* Actor::GetMount() const { return m_mount.hActor.IsValid() ? m_mount.hActor.pActor : nullptr; }

namespace {
// The template that answers ability questions: the mount's while riding.
const ActorTemplateReflect* AbilityTemplate(const Actor* a, bool bIgnoreMount) {
    // The mount's answer is final: if the mount has no actor template the result is null, and the
    // rider's own template is not tried.
    if (!bIgnoreMount)
        if (Actor* mount = a->GetMount()) return mount->GetTemplateReflect();
    return a->GetTemplateReflect();
}
}  // namespace

bool Actor::HasAbility(ActorAbilities ability, bool bIgnoreMount) const {
    const ActorTemplateReflect* t = AbilityTemplate(this, bIgnoreMount);
    // One shared bit is enough. With a word of 0x2, a query for 0x3 is true, so a combined mask
    // asks for either ability, not both.
    return t && (t->defaultAbilities & ability) != 0;
}
bool Actor::HasAbility2(ActorAbilities2 ability, bool bIgnoreMount) const {
    const ActorTemplateReflect* t = AbilityTemplate(this, bIgnoreMount);
    return t && (t->defaultAbilities2 & ability) != 0;
}
bool Actor::HasAbility3(ActorAbilities3 ability, bool bIgnoreMount) const {
    const ActorTemplateReflect* t = AbilityTemplate(this, bIgnoreMount);
    return t && (t->defaultAbilities3 & ability) != 0;
}

bool Actor::IsDead(bool bIgnoreMount) const {
    // Passing true stops the question at the first mount, which then answers from its own state
    // even if it rides something itself.
    if (!bIgnoreMount)
        if (Actor* mount = GetMount()) return mount->IsDead(true);
    // TestStateFlagsAny indexes the state table with iState, so a null machine and the state -1
    // must be ruled out first; both count as not dead.
    return pSM && pSM->iState != -1 && TestStateFlagsAny(ASF_Dead);
}

float Actor::GetMaxHealth() const {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t) return 0.0f;
    // The hard limit applies only when the game is in hard mode and the actor has a player record;
    // an actor without one keeps maxHealth in hard mode too.
    return gb.gameMode == TGM_Hard && pPlayerInfo ? t->hardMaxHealth : t->maxHealth;
}

bool Actor::IsDriver() const { return pSM && pSM->iState == ACTORSTATE_Driver && m_mount.hActor.IsValid(); }

void Actor::KillMe(bool a_bInstantRespawn, bool a_bInstantDead, bool a_bIgnoreMount) {
    if (!a_bIgnoreMount && IsDriver())
        if (Actor* mount = GetMount()) {
            // The rider's own health and flags are left as they are here. Passing false lets a
            // mount that is itself a driver hand the kill on in turn.
            mount->KillMe(a_bInstantRespawn, a_bInstantDead, false);
            return;
        }
    // Health, respawn flags and damage type are written before the state request, so they are in
    // place for whatever SetState runs.
    m_health = 0.0f;
    if (a_bInstantRespawn) iActorFlags |= 0x400;
    if (a_bInstantDead) iActorFlags |= 0x40000;
    lastDamageType = DamageType_Region;
    // An actor already in ACTORSTATE_Dead is not sent through ACTORSTATE_Death again, though its
    // health and flags above have still been updated.
    if (!pSM || pSM->iState != ACTORSTATE_Dead) SetState(ACTORSTATE_Death, false, false);
}


// Small queries and setters.

QVVector3 Actor::GetPosition() const {
    // The collision object's position; the world matrix stands for it while
    // the actor has none.
    if (pCollisionData && pCollisionData->pColObj) return pCollisionData->pColObj->pos;
    return pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
}

QVVector3 Actor::GetChestPos() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    // Zero stands for no chest position, so a caller must not take it for a real point. The index
    // -1 means the template has no such bone and must not reach the matrix calculation.
    if (!t || !pAnimator || !pModel || !QVModel_GetAnimation(pModel) || t->chestBoneIndex == -1) return QVVector3::zero;
    Matrix m;
    QVModel_CalculateNodeWorldMatrix(pModel, t->chestBoneIndex, &m);
    return m.Translation3();
}

void Actor::FindMoveTarget(MsgFindMoveTargetJumpLock* msg) {
    if (pJumpTargets) pJumpTargets->FindMoveTarget(this, msg);
}

void Actor::SetUniqueID(int id) {
    // The entry is removed while uniqueID still holds the old id and added once it holds the new
    // one; changing the id first would make the removal run with the wrong id.
    QVSceneManager::PropResolver_Remove(this);
    uniqueID = id;
    QVSceneManager::PropResolver_Add(this, pDescriptor ? pDescriptor->pName : nullptr);
}

bool Actor::IsBeingForceControlled() const {
    return pSM && (pSM->iState == ACTORSTATE_ForceControlled || pSM->iState == ACTORSTATE_ForcePushed);
}

float Actor::GetLOSRadius() const {
    const ActorTemplateReflect* t = GetTemplateReflect();
    // For example, a collision radius of 40 with a losModifier of 0.5 gives 20. Without a template
    // the entity's own radius is used.
    return t ? t->collisionRadius * t->losModifier : GameEntity::GetLOSRadius();
}


// Setting both angles leaves no turn pending, so the actor faces the new way at once. SetTargetYaw
// changes only the goal and leaves fYaw alone.
void Actor::SetYaw(float a) { fYaw = fTargetYaw = TZMath_NormaliseAngle(a); }
void Actor::SetYaw(const QVVector3& d) { fYaw = fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(d)); }
void Actor::SetTargetYaw(float a) { fTargetYaw = TZMath_NormaliseAngle(a); }
void Actor::SetTargetYaw(const QVVector3& d) { fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(d)); }
void Actor::SetFrustumTargetPos(const QVVector3& pos) {
    vFrustumTargetPos = pos;
    iActorFlags |= 0x10;
}
// The angle is normalised here, while the overload that takes a float stores its value as given.
void Actor::SetPitch(const QVVector3& d) { fPitch = TZMath_NormaliseAngle(TZMath_GetPitch(d)); }

void Actor::SetAvoidCrouching(bool on) {
    if (on) iActorFlags |= 0x1000;
    else iActorFlags &= ~0x1000ull;
}
void Actor::SetAvoidStanding(bool on) {
    if (on) iActorFlags |= 0x2000;
    else iActorFlags &= ~0x2000ull;
}
// 0x3000 is 0x1000 and 0x2000 together, the two bits set by SetAvoidCrouching and
// SetAvoidStanding.
void Actor::ClearStandCrouchFlags() { iActorFlags &= ~0x3000ull; }

bool Actor::IsPlayerBrainActive() const {
    // Two null pointers would compare equal, so both are tested before the comparison.
    return pBrain && pPlayerBrain && pBrain == static_cast<IBrain*>(pPlayerBrain) && pBrain->IsPlayerBrain();
}

// Small queries every actor kind answers (the kinds that need more override them).

void Actor::SetDisablePushout(bool on) { bDisablePushOut = on; }
bool Actor::IsHovering() const { return pSM && pSM->iState == ACTORSTATE_StrafeHover; }
// A negative state has no row in the table, so it is excluded before the flags are read.
bool Actor::IsOnARail() const { return pSM && pSM->iState >= 0 && TestStateFlagsAny(ASF_OnRail); }
bool Actor::IsOnAPlatform() const { return pPlatform && pPlatform->hPlatform.IsValid(); }
GameEntity* Actor::GetPlatform() const { return IsOnAPlatform() ? pPlatform->hPlatform.pEntity : nullptr; }
bool Actor::IsOnTheFloor() const { return pMovementObject && (pMovementObject->flags & MOVE_OnFloor); }
// The boss kinds answer true and keep the fight stage that made them.
bool Actor::IsBoss() const { return false; }
void Actor::SetFightStage(FightStage*) {}
void Actor::ActivateSpeedPowerUp(float) {}

// Empty in the actor: the boss kinds keep a start position, and the network
// mirror has nothing to follow on one console.

void Actor::SetStartPos(const QVVector3&) {}
void Actor::UpdateNetworkStateMachine() {}

// Only the hero pushes with the force (Vardan); any other actor pushes nothing.
bool Actor::CheckForcePush(bool, bool) { return false; }

// Pushes add up, but the hard mark follows the latest call: a hard push of 5 and then a soft one
// of 3 along the same axis leave 8 more velocity with MOF_PushedHard cleared.
void Actor::AddPushVelocity(const QVVector3& v, bool hard) {
    MovementObject* mo = pMovementObject;
    if (!mo) return;
    mo->vPushVelocity += v;
    mo->flags |= MOF_Pushed;
    if (hard) mo->flags |= MOF_PushedHard;
    else mo->flags &= ~MOF_PushedHard;
}

// Services of the frame update.

void SafePoint::SetSafePoint(const QVVector3& pos) {
    if (fSafePointTimer > 0.0f) return;
    vLastSafePoint = pos;
    fSafePointTimer = 0.0f;
    m_lastUpdate = m_updateTimer;
}

// Null covers a missing actor, a type without an actor descriptor and an unset animation alike, so
// callers need only one test.
QVAnim* ActorDescriptor_CrouchStartAnim(const Actor* a) {
    ActorDescriptor* d = a ? a->Descriptor() : nullptr;
    return d ? d->anims.pCrouchStart : nullptr;
}
QVAnim* ActorDescriptor_SwingAnim(const Actor* a) {
    ActorDescriptor* d = a ? a->Descriptor() : nullptr;
    return d ? d->anims.pSwing : nullptr;
}
