// The attack actions: while an attack state plays, its actions open and close
// the slot weapons' damage windows, fire and reload, stop the actor or start
// its travel, and push with the force, each inside a window of animation
// positions. Also the attacker's own attack flags, the stick direction the
// attack reads, and the block and shield questions others ask.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Animation/Animator.h"
#include "game/Camera/Camera.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/render/QVModel.h"

#include <cmath>
#include "gameplay/TZMath.h"

namespace {

// Compared with the bought combat upgrades. In this file it decides whether a force blast passes a
// search angle to targetting or leaves it at -1.
constexpr int kCombatUpgradeForcePush = 4;
// The combat upgrade that widens the jump attack's shock wave.
constexpr int kCombatUpgradeJumpAttack = 7;

// Drops the height and scales what is left to length one: (3, 5, 4) becomes (0.6, 0, 0.8). A
// vector with no horizontal part gives zero instead of a division by zero, which is why callers
// test MagSquared() before they turn the actor with the result.
QVVector3 Horizontal(QVVector3 v) {
    v.y = 0.0f;
    const float m = v.Magnitude();
    return m > 0.0f ? v * (1.0f / m) : QVVector3::zero;
}

// Keeps the height, unlike Horizontal. A zero vector stays zero, so a shock wave victim standing
// exactly at the centre gets no hit direction.
QVVector3 Unit(const QVVector3& v) {
    const float m = v.Magnitude();
    return m > 0.0f ? v * (1.0f / m) : QVVector3::zero;
}

// Null covers three cases: no targetting object, a stale handle, and a valid handle whose entity
// pointer is null. Callers still have to check pLocalToWorld before they read a position.
GameEntity* AttackTarget(Actor* a) {
    if (!a->pTargetting || !a->pTargetting->targetDataAttack.hCurrentTarget.IsValid()) return nullptr;
    return a->pTargetting->targetDataAttack.hCurrentTarget.pEntity;
}

// A player whose entity is gone or who steers it with the player brain.
bool PlayerDriven(Actor* a) {
    if (!a->pPlayerInfo) return false;
    if (!a->pPlayerInfo->hEntity.IsValid()) return true;
    IBrain* b = static_cast<IBrain*>(a->GetActiveBrain());
    return b && b->IsPlayerBrain();
}

}  // namespace

// Runs once per AttackSystem_Update, before the transitions are tried, so flags raised here, such
// as a hold or a travel, already count for this frame's transitions. It visits the actions in
// order and either runs each one or treats it as closed, by comparing the animation position of
// this frame and the last with the action's window.
void Actor::AttackSystem_ProcessActionsAndEffects() {
    AttackState* s = pCurrentAttackState;
    if (!s || s->iAttackCount <= 0) return;
    // -1 means that no angle is given. With the upgrade bought, the first entry of the global
    // angle table replaces it; an empty or absent table leaves -1. The value is read in the force
    // blast case.
    float blastAngle = -1.0f;
    if (pPlayerInfo && pPlayerInfo->HasBought(BC_Combat, kCombatUpgradeForcePush)) {
        PlayerManager* players = PlayerManager::Get();
        const PlayerGlobals* g = players ? players->m_pPlayerGlobals : nullptr;
        if (g && g->ForcePush_fAngle && g->iForcePushAngleCount > 0) blastAngle = g->ForcePush_fAngle[0];
    }
    // Set once an ApplyDamage action has run in this pass. From then on closed actions later in
    // the list leave the weapon alone; otherwise they would shut the window that was just opened.
    // A closed action earlier in the list may still shut it, and the running one then opens it
    // again.
    bool damageSeen = false;
    const float pos = fAnimationPosition, last = fLastAnimationPosition;
    for (int a = 0; a < s->iAttackCount; a++) {
        ActorAttack* attack = &s->pAttacks[a];
        const ItemLocation location = (ItemLocation)attack->itemLocation;
        for (int k = 0; k < attack->iActionCount; k++) {
            ActorAction* action = &attack->pActions[k];
            // The second half catches windows that the animation jumped over in one step. With a
            // window of 0.30 to 0.35, a last position of 0.2 and a current one of 0.4, neither
            // frame lies inside, yet the action still runs once.
            const bool runs = (action->windowBegin <= pos && pos <= action->windowEnd) ||
                              (pos > action->windowEnd && last < action->windowBegin);
            if (!runs) {
                // Closed actions get their flags processed too, with apply false. The 180 degree
                // turn depends on this call, because it is carried out only for an action that is
                // not running.
                AttackSystem_ProcessAttackActionFlags((int)action->flags, false);
                if (!damageSeen) {
                    SetWeaponDamageEnable(location, false, 1.0f, 0, 0, nullptr);
                    eLastMeleeLocationUsed = ItemLocation_None;
                }
                continue;
            }
            int type = action->type;
            // An active force blast powerup turns a player's push into a blast. Only the local
            // copy of the type changes, so the action data stays a push for the time after the
            // powerup.
            if (type == ActionType_ForcePush && pPlayerInfo) {
                const PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
                if (progress && progress->IsPowerupActive(PUT_ForceBlast)) type = ActionType_ForceBlast;
            }
            switch (type) {
            case ActionType_ApplyDamage:
                AttackSystem_ApplyDamage(attack, action);
                damageSeen = true;
                break;
            case ActionType_ApplyAreaDamage:
                AttackSystem_ApplyDamage(attack, action);
                break;
            case ActionType_FireWeapon:
                FireWeapon(location, pBrain ? pBrain->GetTarget() : nullptr, nullptr);
                break;
            case ActionType_Reload:
                Reload(location, false);
                break;
            case ActionType_StopMovement:
                bStopMovement = true;
                break;
            case ActionType_TravelToTarget:
                // The destination is read again on each frame the window runs, so it follows a
                // moving target. After the window it stays at the last position read.
                if (GameEntity* t = AttackTarget(this); t && t->pLocalToWorld) {
                    vAttackSystem_TravelToTargetPosition = t->pLocalToWorld->Translation3();
                } else {
                    const QVVector3 f = GetFacing();
                    const ActorTemplateReflect* tr = GetTemplateReflect();
                    const float down = tr ? tr->fMoveToTarget_NoTargetDistance : -0.4f;
                    // Without a target the destination is a point far ahead and, with a negative
                    // slope, below. Facing (0, 0, 1) with the fallback -0.4 gives an offset of
                    // 360000 down and 900000 forward. That is far beyond the lock distance, so
                    // floor, wall or a push ends the travel.
                    vAttackSystem_TravelToTargetPosition = GetPosition() + QVVector3(f.x, down, f.z) * 900000.0f;
                    bAttackSystem_TravelToTarget_NoTarget = true;
                }
                bAttackSystem_TravelToTarget = bStopMovement = true;
                // Remembered until the travel ends, when it becomes a forced transition that does
                // not wait for the link position.
                if (action->flags & AttackActionFlags_DisableLinkPos) bAttackSystem_DisableLinkPos = true;
                if (pMovementObject) pMovementObject->flags |= MOVE_NoEdgeTest;
                break;
            case ActionType_TravelToGround: {
                bAttackSystem_TravelToGround = bStopMovement = true;
                if (action->flags & AttackActionFlags_DisableLinkPos) bAttackSystem_DisableLinkPos = true;
                const ActorTemplateReflect* tr = GetTemplateReflect();
                // Running the action puts the speed back to its starting value;
                // AttackSystem_TravelToGround adds the acceleration from there.
                m_AttackSystem_fTravelToGroundSpeed = tr ? tr->fAttackSystem_SuperJumpSpeedToGround : 10.0f;
                if (pMovementObject) pMovementObject->flags |= MOVE_NoEdgeTest;
                break;
            }
            case ActionType_ForcePush:
                AttackSystem_ApplyForce(attack, action, false);
                break;
            case ActionType_ForceBlast:
                // The target is refreshed before the force is applied, so the blast works with
                // this frame's choice and with the upgrade's angle if there is one.
                if (pTargetting) pTargetting->UpdateAttackTarget(this, false, true, blastAngle, false);
                AttackSystem_ApplyForce(attack, action, true);
                if (pPlayerInfo && PlayerDriven(this))
                    if (PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData())
                        progress->StartMultiKillSession(MULTIKILLFEAT_ForceBlast);
                break;
            default:  // None, BlockDuringAttack
                break;
            }
        }
    }
}

// Prepares the attacker's hit data and then opens the damage window of the slot's weapon; the hits
// themselves come later from the attached item. The result is 0 on every path, so it tells the
// caller nothing.
int Actor::AttackSystem_ApplyDamage(ActorAttack* attack, ActorAction* action) {
    // The process-once latch is tested before the flags are handled. An action carrying that flag
    // therefore completes its first run, sets the latch below, and is turned away on later frames
    // until a transition or the end of the attack clears it.
    if (m_AttackSystem_bProcessOnce || !attack || !action) return 0;
    // Negative multipliers are raised to zero, the same value a newly activated transition starts
    // with.
    m_AttackSystem_fCollisionRadiusMultiplier = action->colRadiusMultiplier < 0.0f ? 0.0f : action->colRadiusMultiplier;
    float multiplier = 1.0f;
    // Zero in the data means not set and counts as 1. Area damage does not read the field and
    // keeps 1 whatever the data says.
    if (action->type == ActionType_ApplyDamage && action->damMultiplier != 0.0f) multiplier = action->damMultiplier;
    AttackSystem_ProcessAttackActionFlags((int)action->flags, true);
    const char* stateName = pCurrentAttackState ? pCurrentAttackState->name : nullptr;
    AttackSystem_CheckForCombo(stateName, false);
    m_AttackSystem_vInstantAttackSphere = action->vOffset;
    SetWeaponDamageEnable((ItemLocation)attack->itemLocation, true, multiplier, action->flinchReaction,
                          (int)action->flags, stateName);
    // Zero is stored as -1, the value AttackSystem_PrepareData uses for no slow down.
    m_AttackSystem_fLastHitSlowDownTime = action->hitSlowDownTime == 0.0f ? -1.0f : action->hitSlowDownTime;
    eLastMeleeLocationUsed = (ItemLocation)attack->itemLocation;
    return 0;
}

// Shares the process-once latch with AttackSystem_ApplyDamage, so a once-only damage action also
// blocks force actions that follow it in the same attack state, and the other way round.
void Actor::AttackSystem_ApplyForce(ActorAttack*, ActorAction* action, bool blast) {
    if (m_AttackSystem_bProcessOnce || !action) return;
    AttackSystem_ProcessAttackActionFlags((int)action->flags, true);
    CheckForcePush(true, blast);
}

// Works in two modes. With -1 it looks at the last flags applied to this actor and handles nothing
// but the turn relative to whoever damaged it last. With real action flags it handles pushout, the
// 180 degree turn, the once-only latch and the hold for damage contact.
void Actor::AttackSystem_ProcessAttackActionFlags(int flags, bool apply) {
    const bool last = flags == -1;
    const unsigned int f = last ? (unsigned int)iAttackSystem_LastAttackFlagsApplied : (unsigned int)flags;
    if (last && apply && (f & AttackActionFlags_RotateToAttacker) && m_hLastActorToDamageThisActor.IsValid()) {
        Actor* attacker = m_hLastActorToDamageThisActor.pActor;
        if (attacker && attacker->pLocalToWorld) {
            QVVector3 d = Horizontal(attacker->GetPosition() - GetPosition());
            // A forward reaction faces the attacker; otherwise the direction is reversed and the
            // actor turns its back to it.
            if (!bAttackSystem_ForwardStabReaction) d = d * -1.0f;
            if (d.MagSquared() > 0.0f) SetTargetYaw(d);
        }
    }
    if (last) return;
    if (apply && (f & AttackActionFlags_DisablePushout)) bDisablePushOut = true;
    // m_AttackSystem_bSnap180 limits this to one turn. Without it the actor would flip round again
    // on each frame the action is closed. It is cleared when a transition fires or the attack
    // ends.
    if (!apply && (f & AttackActionFlags_Turn180) && !m_AttackSystem_bSnap180) {
        SetYaw(GetFacing() * -1.0f);
        // Targetting is refreshed after the half turn, so that the search starts from the new
        // facing. If it yields a target the yaw is then set exactly toward it, and the first
        // strike mark keeps the next transition from steering by the stick.
        if (pTargetting) pTargetting->UpdateAttackTarget(this, true, false, -1.0f, false);
        if (GameEntity* t = AttackTarget(this); t && t->pLocalToWorld) {
            const QVVector3 d = Horizontal(t->pLocalToWorld->Translation3() - GetPosition());
            if (d.MagSquared() > 0.0f) SetYaw(d);
            bAttackSystem_FirstStrike = true;
        }
        m_AttackSystem_bSnap180 = true;
    }
    if (apply && (f & AttackActionFlags_ProcessOnce)) m_AttackSystem_bProcessOnce = true;
    // Not tied to apply, so the hold is raised whether or not the action's window is running. It
    // blocks the ordinary transitions and the normal end of the attack until it is cleared.
    if (f & AttackActionFlags_EnableNextTransitionAfterDamageContact) bAttackSystem_HoldCurrentAttackState_NoTime = true;
}

// Turns the stick into a horizontal world direction as the camera sees it. The result has length
// one, or is zero when the stick is idle; how far the stick is pushed is lost, so callers read
// that from the brain.
void Actor::AttackSystem_GetMovementDirection(QVVector3& out, bool previous) {
    // Without a camera the stick is not read at all, and the facing stands in for the direction
    // even when the stick is idle.
    if (!pCamera) {
        out = GetFacing();
        return;
    }
    const Matrix& m = pCamera->GetCameraMatrixTarget().matrix;
    const QVVector3 X = m.XAxis3(), Y = m.YAxis3(), Z = m.ZAxis3();
    // Blends two camera axes so that forward stays usable at any pitch. With the Y axis upright
    // (1) forward is Z alone; with Y lying flat (0), as when looking straight down, Z has no
    // horizontal part and Y is used; at 0.5 each counts half.
    const float u = Y.y;
    const QVVector3 forward = Horizontal(Y * (1.0f - u) + Z * u);
    const QVVector3 right = Horizontal(X);
    float vert = 0.0f, horiz = 0.0f;
    if (pBrain) {
        vert = previous ? pBrain->GetPrevState(GIA_MoveVert) : pBrain->GetState(GIA_MoveVert);
        horiz = previous ? pBrain->GetPrevState(GIA_MoveHoriz) : pBrain->GetState(GIA_MoveHoriz);
    }
    out = Horizontal(forward * vert + right * horiz);
}

bool Actor::AttackSystem_IsActorBlocking() {
    return pCurrentAttackState && pCurrentAttackState->BlockBegin < fAnimationPosition &&
           fAnimationPosition < pCurrentAttackState->BlockEnd;
}

// Asks whether the other actor's shield covers it against this one. Having both shield flags
// covers every side, so no position is needed.
bool Actor::AttackSystem_ShieldActive(Actor* other) {
    if (!other || !other->pCurrentAttackState) return false;
    const unsigned int flags = other->pCurrentAttackState->flags;
    const bool front = flags & AttackStateFlags_ShieldFront, rear = flags & AttackStateFlags_ShieldRear;
    if (front && rear) return true;
    // Negative when the other actor lies on the side this one faces. Standing at the origin and
    // facing (0, 0, 1) with the other at (0, 0, 5) gives -5, which a front shield covers. Zero,
    // exactly sideways, falls to the rear shield.
    const float d = (GetPosition() - other->GetPosition()).Dot(GetFacing());
    if (front) return d < 0.0f;
    if (rear) return d >= 0.0f;
    return false;
}

// Opens or closes the damage window of the slot's weapon.
void Actor::SetWeaponDamageEnable(ItemLocation location, bool enable, float multiplier, int flinch, int attackFlags,
                                  const char* stateName) {
    // The range is checked before the slot array is indexed; ItemLocation_None and other values
    // outside the slots are dropped here, so callers need not filter them.
    if (!pAttachments || location < ItemLocation_Slot1 || location >= ItemLocation_Max) return;
    AttachedItem* item = pAttachments->m_slot[location].pItem;
    if (!item) return;
    // Changed only when the slot holds an item. Other actors read this flag in
    // AttackSystem_CheckForEnemyMeleeAttack to learn that a blow is under way.
    bAttackSystem_Attacking = enable;
    item->SetDamageEnabled(enable, multiplier, flinch, attackFlags, stateName);
}

// Travel toward the attack target (or forward and down without one) until
// within the lock distance or stopped by floor, wall or a push.
void Actor::AttackSystem_TravelToTarget() {
    if (!bAttackSystem_TravelToTarget || !pMovementObject) return;
    GameEntity* target = AttackTarget(this);
    // If the target vanished on the way, the travel counts as arrived. Otherwise
    // CheckStateTransitions would keep refusing ordinary transitions and the actor would be stuck
    // in the state.
    if (!bAttackSystem_TravelToTarget_NoTarget && !target) {
        bAttackSystem_TravelToTargetObtained = true;
        bAttackSystem_DisableLinkPos = bStopMovement = false;
        return;
    }
    // Values for a travel without a target. The template distances are in hundreds of world units,
    // so a lock of 100 means 10000 units and a lock of 1 means 100.
    float lock = 100.0f, speed = 4000.0f;
    if (target) {
        Actor* ta = target->IsActor() ? static_cast<Actor*>(target) : nullptr;
        const ActorTemplateReflect* tt = ta ? ta->GetTemplateReflect() : nullptr;
        const ActorTemplateReflect* own = GetTemplateReflect();
        lock = tt ? tt->fMoveToTarget_LockDistance : 1.0f;
        speed = own ? own->fMoveToTarget_Speed : 2600.0f;
    }
    const QVVector3 to = vAttackSystem_TravelToTargetPosition - GetPosition();
    const float dist = to.Magnitude();
    QVVector3 step = QVVector3::zero;
    bool stepping = false;
    if (dist > 100.0f * lock) {
        // Scales the offset to a length of speed times the time step: 2600 at a step of 0.02 moves
        // 52 units. The division is covered by the distance test above, as long as the lock
        // distance is not negative.
        step = to * (speed * gUpdateTimeDelta / dist);
        stepping = true;
    }
    const unsigned int flags = pMovementObject->flags;
    if (flags & MOVE_PushAdded) stepping = false;
    // Movement goes on only with no floor, wall or push reported by the movement object. Any of
    // them, or being within the lock distance, falls through to the arrival below.
    if (stepping && !(flags & (MOVE_OnFloor | MOVE_AgainstWall))) {
        pMovementObject->Move(step, false);
        return;
    }
    if (bAttackSystem_DisableLinkPos) {
        bAttackSystem_DisableLinkPos = false;
        bAttackSystem_ForceTransitionChange = true;
    }
    // bAttackSystem_TravelToTarget stays set here. AttackSystem_CheckStateTransitions sees both
    // flags, clears them together and lets transitions through again.
    bAttackSystem_TravelToTargetObtained = true;
    bStopMovement = bAttackSystem_TravelToTarget_NoTarget = false;
}

// Straight down, faster every frame, until floor, wall or a push.
void Actor::AttackSystem_TravelToGround() {
    if (!bAttackSystem_TravelToGround || !pMovementObject) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    // The step is taken from the speed before this frame's acceleration, so the first fall step
    // uses the starting speed.
    const QVVector3 step(0.0f, -m_AttackSystem_fTravelToGroundSpeed * gUpdateTimeDelta, 0.0f);
    if (t) {
        m_AttackSystem_fTravelToGroundSpeed += t->fAttackSystem_SuperJumpSpeedAcceleration * gUpdateTimeDelta;
        if (m_AttackSystem_fTravelToGroundSpeed > t->fAttackSystem_SuperJumpMaxSpeed)
            m_AttackSystem_fTravelToGroundSpeed = t->fAttackSystem_SuperJumpMaxSpeed;
    }
    // Unlike the travel to a target, this clears its own travel flag on landing, which is enough
    // to lift the ban on transitions.
    if (pMovementObject->flags & (MOVE_OnFloor | MOVE_AgainstWall | MOVE_PushAdded)) {
        if (bAttackSystem_DisableLinkPos) {
            bAttackSystem_DisableLinkPos = false;
            bAttackSystem_ForceTransitionChange = true;
        }
        bAttackSystem_TravelToTargetObtained = true;
        bStopMovement = bAttackSystem_TravelToGround = false;
        return;
    }
    pMovementObject->Move(step, false);
}

// Pulls a melee attacker toward its target actor between the magnet's two distances.
void Actor::AttackSystem_AttackMagnetUpdate() {
    GameEntity* target = AttackTarget(this);
    const ActorTemplateReflect* t = GetTemplateReflect();
    AttackState* s = pCurrentAttackState;
    // States marked as force attacks and states holding any attack of the force type get no pull,
    // since the magnet serves melee reach.
    if (!target || !target->IsActor() || !s || !t || !pMovementObject || (s->flags & AttackStateFlags_ForceAttack)) return;
    for (int a = 0; a < s->iAttackCount; a++)
        if (s->pAttacks[a].attackType & AttackType_Force) return;
    if (!target->pLocalToWorld) return;
    const QVVector3 to = target->pLocalToWorld->Translation3() - GetPosition();
    const float dist = to.Magnitude();
    // The pull works above the minimum and up to and including the maximum. With 1 and 4 that is
    // more than 100 and at most 400 units. The lower bound also keeps a zero distance away from
    // the division below.
    if (dist <= 100.0f * t->fAttackMagnetMinDist || dist > 100.0f * t->fAttackMagnetMaxDist) return;
    const unsigned int flags = pMovementObject->flags;
    if ((flags & MOVE_PushAdded) || (flags & MOVE_AgainstWall)) return;
    pMovementObject->Move(to * (100.0f * t->fAttackMagnetSpeed * gUpdateTimeDelta / dist), false);
}

// True as soon as one member of a team not allied to ours has this actor as its AI target while
// its damage window is open. Actors without an AI brain are passed over, and an actor without a
// team gets false.
bool Actor::AttackSystem_CheckForEnemyMeleeAttack() {
    Team* own = pTeamData ? pTeamData->pTeam : nullptr;
    TeamManager* teams = TeamManager::Get();
    if (!own || !teams) return false;
    for (int id = 0; id < teams->GetNumTeams(); id++) {
        Team* other = teams->GetTeam(id);
        // An alliance entry of 1 marks a team to skip. Without an alliance table no team is
        // skipped.
        if (!other || (own->pAlliance && own->pAlliance[other->uniqueID] == 1)) continue;
        for (int m = 0; m < other->numActivteMembers && other->pList; m++) {
            GameEntity* e = other->pList[m].pProp;
            Actor* member = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
            if (member && member->pAIBrain && member->pAIBrain->GetTarget() == this && member->bAttackSystem_Attacking)
                return true;
        }
    }
    return false;
}

// Shock waves: each template shock wave whose animation event fires this
// frame damages what its sphere touches.
void Actor::AttackSystem_CheckForAnimationEvents() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !pAnimator) return;
    for (int i = 0; i < t->iTotalShockWaves; i++) {
        const ShockWave& w = t->ShockWaveList[i];
        if (!w.pAnimEventName || !pAnimator->GetEventState(w.pAnimEventName)) continue;
        // Template ranges are in hundreds of units, so 3 gives a radius of 300. The jump attack
        // upgrade replaces this radius with its own and does not add to it.
        float radius = 100.0f * w.fRange;
        if (pPlayerInfo && pPlayerInfo->HasBought(BC_Combat, kCombatUpgradeJumpAttack)) {
            PlayerManager* players = PlayerManager::Get();
            const PlayerGlobals* g = players ? players->m_pPlayerGlobals : nullptr;
            if (g && g->JumpAttack_fRange && g->iJumpAttackRangeCount > 0) radius = 100.0f * g->JumpAttack_fRange[0];
        }
        QVVector3 centre = GetPosition();
        // The wave starts at the model's reference point when AttackSystem_ProcessShockWaveData
        // found one; -1 leaves it at the actor's position.
        if (w.iRefPointIndex != -1 && pModel) {
            Matrix m;
            QVModel_CalculateRefPointWorldMatrix(pModel, w.iRefPointIndex, &m);
            centre = m.Translation3();
        }
        static QVCollisionResult contacts[256];
        QVPhysicsActor* own = OwnPhysicsBody();
        // The actor's own body is switched off for the sphere test so that it does not show up
        // among the contacts. It is switched on again only if it was on before, so a body disabled
        // elsewhere stays disabled.
        const bool wasOn = own && QVPhysicsActor_IsEnabled(own);
        if (wasOn) QVPhysicsActor_Disable(own);
        const int n = QVPhysics_SphereCollide(QVVector4(centre.x, centre.y, centre.z, radius), contacts, 256, own, 2, 0,
                                              nullptr);
        if (wasOn) QVPhysicsActor_Enable(own);
        for (int k = 0; k < n; k++) {
            HandleTarget* h = contacts[k].pInfo ? HandleTarget::Of(contacts[k].pInfo->pProp) : nullptr;
            GameEntity* e = h ? h->HandleEntity() : nullptr;
            if (!e) continue;
            if (!e->pLocalToWorld) continue;
            const QVVector3 p = e->pLocalToWorld->Translation3();
            // Limits the wave to a band above and below its centre: 1.5 lets through height
            // differences under 150 units. Zero means no height limit.
            if (w.fMaxHeight != 0.0f && fabsf(p.y - centre.y) >= 100.0f * w.fMaxHeight) continue;
            MsgDamage msg(DamageType_ShockWave, this, nullptr, this);
            msg.responseType = DR_None;
            msg.eFlinchReaction = w.eFlinchReaction;
            msg.iAttackFlags = AttackActionFlags_HeavyAttack;
            msg.fExplosionForce = -1.0f;
            msg.fForce = 0.0f;
            msg.iMekkanType = -1;
            msg.SetDamageAmount(w.fDamageValue);
            // The blow points from the wave's centre to the victim. The custom direction mark
            // below tells the receiver that this vector was set on purpose.
            msg.m_damageVel = Unit(p - centre);
            msg.m_bCustomHitDirection = true;
            e->Message(&msg);
        }
    }
}

// Turns the reference point names of the template's shock waves into model indices, stored in the
// template entries themselves. It has to run with the model in place before
// AttackSystem_CheckForAnimationEvents can use those points.
void Actor::AttackSystem_ProcessShockWaveData() {
    ActorTemplateReflect* t = const_cast<ActorTemplateReflect*>(GetTemplateReflect());
    if (!t) return;
    for (int i = 0; i < t->iTotalShockWaves; i++) {
        ShockWave& w = t->ShockWaveList[i];
        // Reset first, so that a wave without a name, or an actor without a model, falls back to
        // the actor's position and not to an old index.
        w.iRefPointIndex = -1;
        if (w.pRefPointName && pModel) w.iRefPointIndex = QVModel_GetRefPointIndex(pModel, w.pRefPointName);
    }
}
