// Mounts and drivers from the actor's side: the driver brain a mount takes
// over while ridden, the rider's way out of a driver state, the stomp on a
// robot, the dismount, and the small orders the AI gives its actor.
#include "game/Entities/Actors/Mounts/ActorMountOrders.h"

#include "qv/core/Debug.h"

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

namespace {

// Bit of a mount's movement flags: a player drives it, so it dies when it
// leaves the camera's view.
constexpr unsigned int kKillOutsideFrustum = 0x400;
// How a stomped robot dies: a stomp from a mount's top without step-up animations.
constexpr unsigned short kStompDeath = 5;

// This cast holds only because ActorMountOrders exists as a base of Actor; an object of the class
// on its own would be read as an Actor it is not.
Actor* Self(ActorMountOrders* o) { return static_cast<Actor*>(o); }
// Null and entities that are no actors both come back as null, so callers need a single check.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// The driver of the mount, when it is an actor with a player.
Actor* PlayerDriver(Actor* mount) {
    // The driver comes from the mount's rider link, not from its brain, so a rider must be
    // registered on the mount before a player counts as driving it.
    Actor* driver = mount->GetMountDriver();
    return driver && driver->pPlayerInfo ? driver : nullptr;
}

// An AI brain forgets its target: a brain that changes hands starts afresh.
void ClearTarget(IBrain* brain) {
    // A player's brain is left as it is. The dynamic cast also passes over a brain that is neither
    // a player's nor an AIBrain.
    if (brain && !brain->IsPlayerBrain())
        if (AIBrain* ai = dynamic_cast<AIBrain*>(brain)) ai->SetTarget(nullptr);
}

// The names of step-up set `set` in the template's list; a set without an entry has none.
int StepUpNameCount(const Actor* a, int set) {
    // An unset or out-of-range set counts as having no names: with iStepupDataCount 2, sets 0 and
    // 1 give their counts, while -1 and 2 give 0.
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    if (!t || !t->pStepupData || set < 0 || set >= t->iStepupDataCount) return 0;
    return t->pStepupData[set].count;
}

// Null is accepted, so the result of AsActor can be passed straight in.
bool HasStepUpAnims(const Actor* a) {
    const ActorDescriptor* d = a ? a->Descriptor() : nullptr;
    return d && d->m_pStepUpAnims;
}

}  // namespace

// The driver brain.

void Actor::AddDriverBrain(IBrain* a_pBrain) {
    // A null brain leaves the present one in charge, yet the frustum flag below is still brought
    // up to date.
    if (a_pBrain) {
        if (pBrain) {
            // The outgoing brain is alerted and loses its target while pBrain still points to it.
            // It is not deleted, since RemoveDriverBrain may hand control back to it.
            pBrain->Alert(true);
            ClearTarget(pBrain);
        }
        pBrain = a_pBrain;
        // The incoming AI brain drops its target as well, because what it was after on foot should
        // not steer the mount.
        ClearTarget(pBrain);
    }
    // This depends on the driver link and not on a_pBrain, so the flag is set only if the player's
    // rider is already on the mount.
    if (PlayerDriver(this) && pMovementObject) pMovementObject->flags |= kKillOutsideFrustum;
}

void Actor::RemoveDriverBrain(IBrain* a_pBrain) {
    if (a_pBrain != pBrain) return;  // another brain drives: not this one's to remove
    // The flag is cleared only while the link still leads to a player's driver, so the brain has
    // to be removed before the rider is.
    if (PlayerDriver(this) && pMovementObject) pMovementObject->flags &= ~kKillOutsideFrustum;
    // Control falls back to the mount's own brain: the player's when it has both a player and a
    // player brain, otherwise the AI's, which may be null.
    pBrain = pPlayerInfo && pPlayerBrain ? static_cast<IBrain*>(pPlayerBrain) : static_cast<IBrain*>(pAIBrain);
}

// A mount carries its riders each frame.
void Actor::UpdateRiders() {
    if (pMountableAbility) pMountableAbility->MoveAttachedRiders(pModel);
}

// Teams.

bool ActorMountOrders::IsAlliedWith(GameActorHandle& hActor) {
    Actor* self = Self(this);
    Actor* other = hActor.IsValid() ? hActor.pActor : nullptr;
    // An actor without a team is nobody's ally, so StartRidingMount treats such a mount like a
    // hostile one when it decides on the prompt.
    if (!other || !self->pTeamData || !self->pTeamData->pTeam || !other->pTeamData || !other->pTeamData->pTeam)
        return false;
    return self->pTeamData->pTeam->IsAlliedWith(other->pTeamData->pTeam);
}

// Riding.

bool ActorMountOrders::ExitDriverMountState(GameEntity* mount) {
    Actor* self = Self(this);
    // A null mount or one that is no actor has no step-up animations either, so the rider may
    // leave it.
    if (!HasStepUpAnims(AsActor(mount))) return true;
    return !(self->m_mount.stepupAnimSet == 1 || self->HasAbility(AA_BastionMekkan));
}

bool ActorMountOrders::AttemptToDamageTarget(GameEntity* a_pEntity) {
    Actor* self = Self(this);
    IBrain* brain = self->pBrain;
    // The press is only peeked at here, so a call that returns false leaves it for other code to
    // use.
    if (!brain || !brain->PeekPressed(GIA_Melee)) return false;
    MountData& mount = self->m_mount;
    const int set = mount.stepupAnimSet;
    // Set 0 is the stomp from the mount's top: the rider gets off and enters the kill state
    // without any damage message being sent from here. The other sets strike the target directly
    // below.
    if (set == 0) {
        brain->PopPressed(GIA_Melee);
        // The riders are taken off before hActor is cleared, while the link to the mount still
        // stands.
        if (Actor* m = self->GetMount(); m && m->pMountableAbility) MountableAbility_RemoveRiders(m);
        mount.hActor = nullptr;
        // The death type is stored before the state change, so the kill state can read it from its
        // first moment.
        mount.deathType = kStompDeath;
        self->SetState(ACTORSTATE_JumpKill);
        return true;
    }
    Actor* target = AsActor(a_pEntity);
    // The names are counted in the rider's own template, while the animations are required of the
    // target. Both must be there, because a kill uses name index 3 or 4 only from the rider's
    // richer sets.
    const int names = StepUpNameCount(self, set);
    if (!HasStepUpAnims(target) || names < 3) return false;
    brain->PopPressed(GIA_Melee);
    mount.deathType = 3;
    // With three names the type stays 3. With four or more a roll decides: 2 gives type 4, 7 keeps
    // type 3.
    if (names >= 4 && QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 10) < 5) mount.deathType = 4;
    MsgDamage hit(DamageType_Blade, self, nullptr, self);
    // The robot is told the same number the rider keeps in deathType, so the two sides of the kill
    // agree.
    hit.responseType = mount.deathType;
    hit.fExplosionForce = -1.0f;
    hit.iMekkanType = -1;
    hit.SetDamageAmount(100000.0f);
    target->Message(&hit);
    self->SetState(ACTORSTATE_JumpKill);
    return true;
}

bool ActorMountOrders::JumpReact(GameEntity* a_pEntity) {
    Actor* self = Self(this);
    IBrain* brain = self->pBrain;
    if (!brain || !brain->PeekPressed(GIA_Jump)) return false;
    // The press is spent from here on, even when no reaction is found below and the method returns
    // false.
    brain->PopPressed(GIA_Jump);
    Actor* robot = AsActor(a_pEntity);
    // A robot without step-up animations, or a rider whose set has fewer than two names, has no
    // reaction to play, so the rider simply jumps down.
    if (!HasStepUpAnims(robot) || StepUpNameCount(self, self->m_mount.stepupAnimSet) < 2) {
        self->SetStateJumpFrom2mEdge();
        return true;
    }
    // The robot answers the step it is taking with its reaction.
    const StepUpAnims& s = *robot->Descriptor()->m_pStepUpAnims;
    // The reaction is chosen by comparing animation pointers, so it is found only while the robot
    // is playing its forward or backward step itself.
    const QVAnim* playing = GroundCurrentAnim(robot);
    QVAnim* reaction = nullptr;
    if (playing && playing == s.pForward && s.pForwardReact) reaction = s.pForwardReact;
    else if (playing && playing == s.pBackward && s.pBackwardReact) reaction = s.pBackwardReact;
    if (!reaction) return false;
    GroundPlay(robot, reaction, 1.0f, 0.1f);
    self->SetState(ACTORSTATE_JumpReaction);
    if (self->pJumpAbility) {
        // The rider's link is set before the robot is told, so the two sides already match when
        // its MessageHandler_MountActor adds the rider.
        self->m_mount.hActor = robot;
        MsgMountActor mount(self, self->pJumpAbility->pSplineJump->iJumpTargetGroup, 0.0f, false);
        robot->Message(&mount);
    }
    return true;
}

void ActorMountOrders::Dismount(QVVector3* pTargetPos, bool bJumpButtonPressed) {
    Actor* self = Self(this);
    const Actor* mount = self->GetMount();
    const ActorTemplateReflect* mt = mount ? mount->GetTemplateReflect() : nullptr;
    // Without a mount or its template there is no boost, and the choice below falls to the rider's
    // legs and stick.
    const bool boost = bJumpButtonPressed && mt && mt->bEnableBoostJump;
    // The rider's own legs decide, not the mount's.
    const bool canJump = self->HasAbility(AA_Jump, true);
    // The order of the cases matters: a rider that cannot jump falls even when a boost was asked
    // for. One that can jump drops on the spot with no brain or a stick at 0.005, and makes a
    // normal jump at 0.5.
    if (canJump && boost) self->SetStateJump(AJT_Boost, pTargetPos, nullptr);
    else if (!canJump) self->SetState(ACTORSTATE_Fall);
    else if (!self->pBrain || self->pBrain->GetMoveMagnitude() < 0.01f) self->SetState(ACTORSTATE_FallFromActorLand);
    else self->SetStateJump(AJT_Normal, pTargetPos, nullptr);
}

// The AI's orders.

bool ActorMountOrders::AIInteract(GameEntity* pTarget) {
    Actor* self = Self(this);
    if (!self->pTargetting) return false;
    GameEntityHandle& locked = self->pTargetting->targetDataInteract.hLockedTarget;
    // The lock is set before any check, so it stays on pTarget even when the order fails, and a
    // null pTarget clears it.
    locked = pTarget;
    World* world = World::Get();
    // Only entities listed among the interact targets are asked; the others are refused without a
    // message.
    if (!pTarget || !world || !world->BroadcastListExists(pTarget, MLT_InteractTargets)) return false;
    MsgInteracting ask;
    ask.eType = MSG_Interacting;
    ask.pSender = self;
    ask.m_pSender = self;
    // The answer starts out as a refusal, so a target that does not reply to the message counts as
    // unwilling.
    ask.m_bSuccessful = false;
    ask.m_targetPos = QVVector3::zero;
    ask.m_bStopInteracting = false;
    if (!locked.IsValid()) return false;
    locked.Message(&ask);
    if (!ask.m_bSuccessful) return false;
    // The position the target answered with is stored before the state is entered, so the state
    // can use it at once.
    self->vInteractPos = ask.m_targetPos;
    self->SetState(ACTORSTATE_Interact);
    return true;
}

bool ActorMountOrders::AIUseForce(GameEntity* pTarget) {
    Actor* self = Self(this);
    const ActorTemplateReflect* t = self->GetTemplateReflect();
    if (!t || !(t->forcePowers.ability & FP_ForcePush) || !pTarget) return false;
    // Read once before any push, so the pushes below cannot change which branch is taken.
    const bool holding = self->m_ForceSystem_bForceHoldEventActive;
    if (Actor* target = AsActor(pTarget)) {
        self->ForceSystem_ForcePushActor(target, true, false, false);
        if (!holding && self->pTargetting) {
            TargetDataAttack& attack = self->pTargetting->targetDataAttack;
            // The loop is bounded by 16 as well as by the count, so a larger count cannot run past
            // the entries it may read. Stale handles and entities that are no actors are skipped.
            for (int i = 0; i < attack.iTotalForceTargets && i < 16; i++)
                if (Actor* other = attack.hForceTargetList[i].IsValid() ? AsActor(attack.hForceTargetList[i].pEntity) : nullptr)
                    self->ForceSystem_ForcePushActor(other, false, false, false);
        }
        return true;
    }
    // A running force hold blocks the push on things that are no actors, whereas a single actor is
    // still pushed above.
    if (holding) return false;
    const ForcePowersData& powers = t->forcePowers;
    MsgForceApplied push(self);
    // The damage is that of the first push entry, or 0 when the template has none.
    push.fForceDamage = powers.pForcePush && powers.iForcePushCount > 0 ? powers.pForcePush[0].fForceDamage : 0.0f;
    pTarget->Message(&push);
    // The target answers through the message's own flags, so they are read after sending. An actor
    // already in the push state does not enter it again.
    if (push.bCanForcePush && push.bSetForcePushState && self->pSM && self->pSM->iState != ACTORSTATE_ForcePush) {
        self->m_hForcePushTarget = pTarget;
        self->SetState(ACTORSTATE_ForcePush);
    }
    self->ForceSystem_ForcePushPropTargets(false);
    return true;
}

bool ActorMountOrders::AIMount(GameEntity* mount) {
    Actor* self = Self(this);
    Actor* m = AsActor(mount);
    if (!m || m->GetDriver()) return false;
    const ActorTemplateReflect* mt = m->GetTemplateReflect();
    int point = -1;
    // The loop stops at the first driver point, and a missing template or list leaves point at -1.
    for (int i = 0; mt && mt->pJumpTarget && i < mt->iJumpTargetCount && point < 0; i++)
        if (mt->pJumpTarget[i].iType == TMT_DriverTarget) point = i;
    // Without a driver point there is nowhere to jump to.
    if (point < 0) return false;
    TargetDataMove target;
    target.hCurrentTarget = mount;
    target.iType = TMT_DriverTarget;
    target.iTargetRefPointIndex = mt->pJumpTarget[point].iAttachRefPtIndex;
    // The same index serves the template's points and their placed instances. With no instance for
    // it, set-up and position keep the defaults of TargetDataMove.
    if (m->pJumpTargets && point < m->pJumpTargets->iInstanceCount) {
        const ActorJumpTargetData& at = m->pJumpTargets->pInstances[point];
        target.pSetup = at.pSetup;
        target.vTargetPos = at.mAttachMatrix.Translation3();
    }
    target.vTargetNormal = m->GetFacing();
    self->SetStateJumpToActor(target);
    return true;
}

void ActorMountOrders::AIDismount() { Dismount(nullptr, false); }

bool ActorMountOrders::AICanUseLightning() {
    const MorrakLightningPower* power = Self(this)->pMorrakLightningPower;
    // A recharge time of exactly 0 counts as ready; an actor without the power is never ready.
    return power && power->m_rechargeTime <= 0.0f;
}

void ActorMountOrders::AIVault(const QVVector3& edge, const QVVector3& normal, bool bUp) {
    Self(this)->SetStateVault(bUp ? ACTORSTATE_VaultUp : ACTORSTATE_Vault, edge, normal);
}

void ActorMountOrders::AIJump(QVVector3* target) {
    Actor* self = Self(this);
    // A rider's jump is carried out by its mount, so the state change lands on the mount and the
    // rider stays on.
    Actor* jumper = self->GetMount() ? self->GetMount() : self;
    jumper->SetStateJump(AJT_Normal, target, nullptr);
}

void ActorMountOrders::SetStrafeHover(bool on) {
    // The sense is reversed: strafing on means turning toward the move direction is off. Actors
    // without a hover ability ignore the order.
    if (HoverAbility* hover = Self(this)->pHoverAbility) hover->bRotateToMoveDirection = !on;
}
