// How messages reach an actor: the chunk's activation and deactivation, then
// one handler per actor message. Nearly every message goes on to the entity
// layer afterwards, so that the entity and its properties see it too; the
// few that end here are answered queries and requests only the actor serves.
#include <cmath>

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/GameUser/FireRateController.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"

namespace {

// Records whose layout comes with their owners' work are passed through by
// address: each derives from QVMessage alone, so the record starts at it.
template <class T>
T* As(QVMessage* m) {
    return reinterpret_cast<T*>(m);
}

// Purchase category of the robots' dances in the shop.
const int kDanceCategory = 4;
// Turret target mode of a turret switched off by MSG_DisableTurret.
const int kTurretOff = 4;

}  // namespace

// Dispatches one message. In the switch, break sends the message on to LitGameProp::Message at the
// end, while return keeps it from the entity layer. A new case has to choose between the two on
// purpose, since handlers write their answers into the message before it travels on.
void Actor::Message(QVMessage* pMsg) {
    if (!pMsg) return;
    CollisionData* cd = pCollisionData;
    // Joining and leaving the update are handled ahead of everything else and return, so neither
    // the spawn point nor the entity layer gets them from here.
    if (pMsg->eType == QVMSG_JoinedUpdate) {
        // An actor with no health left keeps its collision info as it was, so a dead one is not
        // switched back on by rejoining.
        if (m_health > 0.0f) colInfo.bEnabled = true;
        // Collision data that is attached and not fixed is left alone, both here and on leaving.
        if (cd && (!cd->IsAttached() || cd->IsFixed())) cd->ActivateAllCollisions();
        return;
    }
    if (pMsg->eType == QVMSG_LeftUpdate) {
        if (cd && (!cd->IsAttached() || cd->IsFixed())) cd->DeactivateIsland();
        // Cleared whatever the health is; only the joining side tests it.
        colInfo.bEnabled = false;
        return;
    }

    // The spawn point is told before the switch, so it also sees the messages whose cases return
    // early.
    if (pSpawnPoint) pSpawnPoint->PropertyMessage(pMsg);

    switch (pMsg->eType) {
        case MSG_Wakeup:
            fWakeupTime = 0.2f;
            return;
        case MSG_CutsceneStart:
            MessageHandler_CutsceneStart();
            break;
        case MSG_CutsceneStop:
            MessageHandler_CutsceneStop();
            break;
        case MSG_CutsceneUpdate:
            MessageHandler_CutsceneUpdate();
            return;
        case MSG_EnableInput:
        case MSG_DisableInput:
            // Two message types share the case and the type itself gives the new setting. Without
            // a player brain nothing changes, but the message still goes on.
            if (pPlayerBrain) pPlayerBrain->EnableController(pMsg->eType == MSG_EnableInput);
            break;
        case MSG_LineMove:
            MessageHandler_LineMove();
            break;
        case MSG_EnableHeroTarget:
            MessageHandler_EnableHeroTarget();
            break;
        case MSG_DisableHeroTarget:
            MessageHandler_DisableHeroTarget();
            break;
        case MSG_EnablePlayingMinigame:
        case MSG_DisablePlayingMinigame:
            bPlayingMinigame = pMsg->eType == MSG_EnablePlayingMinigame;
            break;
        case MSG_Launch:
            iActorFlags |= 0x20;  // pending launch
            break;
        case MSG_Spawn:
            MessageHandler_Spawn();
            break;
        case MSG_DeregisterPlayer:
            DeregisterPlayer();
            break;
        case MSG_RegisterPlayer:
            RegisterPlayer();
            break;
        case MSG_EnableTurret:
            MessageHandler_EnableTurret();
            break;
        case MSG_DisableTurret:
            MessageHandler_DisableTurret();
            break;
        case MSG_CustomAttack:
            if (pAIBrain) pAIBrain->DoCustomAttack();
            break;
        case MSG_AttentionOutline:
            actorFX.bPayAttention = true;
            break;
        case MSG_ToyStabFX:
            MessageHandler_ToyStabFX();
            break;
        case MSG_ActorJumpGrappleEnter:
            MessageHandler_ActorJumpGrappleEnter(static_cast<MsgActorJumpGrappleEnter*>(pMsg));
            return;
        case MSG_FindMoveTargetJumpLock:
            MessageHandler_FindMoveTargetJumpLock(As<MsgFindMoveTargetJumpLock>(pMsg));
            break;
        case MSG_JumpTargetReserve:
            MessageHandler_JumpTargetReserve(As<MsgJumpTargetReserve>(pMsg));
            break;
        case MSG_Damage:
            MessageHandler_Damage(static_cast<MsgDamage*>(pMsg));
            break;
        case MSG_GetCameraTargetInfo:
            MessageHandler_GetCameraTargetInfo(static_cast<MsgGetCameraTargetInfo*>(pMsg));
            break;
        case MSG_MountActor:
            MessageHandler_MountActor(As<MsgMountActor>(pMsg));
            break;
        case MSG_GetRiderSpeed:
            MessageHandler_GetRiderSpeed(As<MsgGetRiderSpeed>(pMsg));
            break;
        case MSG_MoveAttachedRider:
            MessageHandler_MoveAttachedRider(As<MsgMoveAttachedRider>(pMsg));
            break;
        case MSG_JumpPointMoveAttached:
            MessageHandler_JumpPointMoveAttached(static_cast<MsgJumpPointMoveAttached*>(pMsg));
            break;
        case MSG_PlatformTransform:
            MessageHandler_PlatformTransform(static_cast<MsgPlatformTransform*>(pMsg));
            break;
        case MSG_PlayAnimation:
            MessageHandler_PlayAnimation(static_cast<MsgPlayAnimation*>(pMsg));
            break;
        case MSG_CollectWeapon:
            MessageHandler_CollectWeapon(static_cast<MsgCollectWeapon*>(pMsg));
            break;
        case MSG_CollectArtefact:
            MessageHandler_CollectArtefact(static_cast<MsgCollectArtefact*>(pMsg));
            break;
        case MSG_CollectPowerUp:
            MessageHandler_CollectPowerUp(static_cast<MsgCollectPowerUp*>(pMsg));
            break;
        case MSG_GetSafePoint:
            MessageHandler_GetSafePoint(static_cast<MsgGetSafePoint*>(pMsg));
            break;
        case MSG_ReSpawn:
            MessageHandler_ReSpawn(static_cast<MsgReSpawn*>(pMsg));
            break;
        case MSG_FireControl:
            MessageHandler_FireControl(static_cast<MsgFireControl*>(pMsg));
            break;
        case MSG_MyWeaponHit:
            MessageHandler_MyWeaponHit(static_cast<MsgMyWeaponHit*>(pMsg));
            break;
        case MSG_GetElectricityTarget:
            // Hands out the address of a member of this actor, so the pointer is good only as long
            // as the actor exists.
            static_cast<MsgGetElectricityTarget*>(pMsg)->pTarget = &actorFX.electricityTarget;
            break;
        case MSG_AttackIntent:
            MessageHandler_AttackIntent(static_cast<MsgAttackIntent*>(pMsg));
            break;
        case MSG_WeaponNodeOverride:
            MessageHandler_WeaponNodeOverride(static_cast<MsgWeaponNodeOverride*>(pMsg));
            break;
        case MSG_FireWeapon:
            MessageHandler_FireWeapon(static_cast<MsgFireWeapon*>(pMsg));
            break;
        case MSG_Teleport: {
            MsgTeleport* t = static_cast<MsgTeleport*>(pMsg);
            // The entity's handler is called by hand so that it has run before the yaw is taken
            // from the Z axis of the target matrix. The message still goes on through the break.
            GameEntity::MessageHandler_Teleport(t);
            SetYaw(t->m_localToWorld.ZAxis3());
            break;
        }
        case MSG_RegionKill:
            MessageHandler_RegionKill(static_cast<MsgRegionKill*>(pMsg));
            return;
        case MSG_AreYouAttackable:
            MessageHandler_AreYouAttackable(static_cast<MsgAreYouAttackable*>(pMsg));
            return;
        case MSG_Event:
            MessageHandler_Event(static_cast<MsgString*>(pMsg));
            break;
        case MSG_GetSwingPos:
            MessageHandler_GetSwingPos(static_cast<MsgVector*>(pMsg));
            break;
        case MSG_GetAttackPos:
            MessageHandler_GetAttackPos(static_cast<MsgVector*>(pMsg));
            return;
        // A speed of 0.2 gives 0.04 against 0.01 and counts as moved; a speed of 0.05 gives 0.0025
        // and does not. Comparing squares spares the square root.
        case MSG_HasMoved:
            // Squared as the velocity is, in floats: exactly 0.1 a second has not moved.
            static_cast<MsgHasMoved*>(pMsg)->m_bMoved = vVelocity.MagSquared() > 0.1f * 0.1f;
            break;
        case MSG_ChangeTargetedPriority:
            SetTargetedPriority(static_cast<MsgChangeTargetedPriority*>(pMsg)->m_priority);
            break;
        case MSG_TargetMode: {
            // The override target is an actor handle; any other entity clears it.
            GameEntity* target = static_cast<MsgTargetMode*>(pMsg)->m_pTarget;
            m_hOverrideTarget = target && target->IsActor() ? static_cast<Actor*>(target) : nullptr;
            break;
        }
        case MSG_EveryBodyDanceNow:
            MessageHandler_EveryBodyDanceNow(static_cast<MsgInt*>(pMsg));
            break;
        case MSG_GameEntityMounted:
            MessageHandler_GameEntityMounted(As<MsgGameEntityMounted>(pMsg));
            break;
        default:
            break;
    }
    LitGameProp::Message(pMsg);
}

// Both kinds of region end in the death state; they differ in the health left and in flag 0x400.
// Health, flag and damage type are set before SetState, so they are in place when the state
// starts. HudCreditSlot later reads the damage type for its environment rule.
void Actor::MessageHandler_RegionKill(MsgRegionKill* msg) {
    if (!msg->m_bKill) {
        // A respawn region: the actor comes back at once, at full health.
        m_health = GetMaxHealth();
        iActorFlags |= 0x400;
    } else {
        m_health = 0.0f;
    }
    lastDamageType = DamageType_Region;
    SetState(ACTORSTATE_Death, false, false);
}

void Actor::MessageHandler_GetCameraTargetInfo(MsgGetCameraTargetInfo* msg) {
    // Without a state machine, or with a negative state, no state flags are tested and the actor
    // counts as neither jumping nor swinging.
    const bool inState = pSM && pSM->iState >= 0;
    msg->m_bIsJumping = inState && TestStateFlagsAny(ASF_Jumping | ASF_InAir);
    msg->m_bIsPlayerBrain = IsPlayerBrainActive();
    msg->m_bIsDead = IsDead(false);
    if (inState && TestStateFlags(ASF_Swinging)) {
        // The swing position is asked of the actor itself by a nested call of Message, which takes
        // the same path as a query from outside. The value starts at zero, and that is the answer
        // if no handler writes one.
        MsgVector swing(MSG_GetSwingPos, QVVector3::zero);
        Message(&swing);
        msg->m_vPos = swing.vValue;
    } else {
        // Without a matrix the camera is given the origin.
        msg->m_vPos = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
    }
}

void Actor::MessageHandler_ActorJumpGrappleEnter(MsgActorJumpGrappleEnter* msg) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->pChargeableToy) return;
    // Half a turn is added so that the actor faces against the given yaw: 0 becomes pi. The sum is
    // not wrapped, so pi becomes two pi.
    fTargetYaw = static_cast<float>(M_PI) + msg->fYaw;
    if (pSM && pSM->iState == ACTORSTATE_MountedDriverStart) m_iRotateTypeOverride = 4;
}

void Actor::MessageHandler_FireControl(MsgFireControl* msg) {
    // Actors without a player, or whose player has no fire rate controller, skip this; Message
    // still passes the request to the entity layer.
    if (pPlayerInfo && pPlayerInfo->m_gameData.pFireRateController)
        pPlayerInfo->m_gameData.pFireRateController->FireControlMessage(msg);
}

void Actor::MessageHandler_EnableTurret() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!pTurretAbility || !t) return;
    // Only turrets that are switched off change, to mode 0. One that is in any other mode keeps
    // it.
    for (int i = 0; i < t->numTurrets; i++)
        if (pTurretAbility[i].m_targetMode == kTurretOff) pTurretAbility[i].m_targetMode = 0;
    OSReport("Actor: the turrets of %s %d target again\n", QVProp_TypeName(this), uniqueID);
}

void Actor::MessageHandler_DisableTurret() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!pTurretAbility || !t) return;
    // The mode a turret had is overwritten and not kept, which is why enabling brings it back in
    // mode 0.
    for (int i = 0; i < t->numTurrets; i++) pTurretAbility[i].m_targetMode = kTurretOff;
    OSReport("Actor: the turrets of %s %d stop targeting\n", QVProp_TypeName(this), uniqueID);
}

// Warns the actor that an attack is coming. Auto-block, shield and AI brain are served
// independently, so an actor may react with several of them or with none.
void Actor::MessageHandler_AttackIntent(MsgAttackIntent* msg) {
    GameEntity* attacker = msg->m_pAttacker;
    if (!attacker) return;
    if (pAutoBlockAbility) {
        m_attacked = 2.0f;
        // The head turns only on an actor that has auto-block as well, and not while it has a
        // driver.
        if (pHeadLookAtAbility && !GetDriver()) pHeadLookAtAbility->SetTarget(attacker);
    }
    if (pShieldAbility) ShieldAbility_SetAttacker(pShieldAbility, attacker);
    if (pAIBrain) pAIBrain->SetCurrentAttacker(attacker, msg->m_bAreaEffect);
}

// Makes a robot dance for the player whose slot the message carries. Each condition that fails
// ends the handler quietly with the actor unchanged, and Message forwards the request all the
// same.
void Actor::MessageHandler_EveryBodyDanceNow(MsgInt* msg) {
    if (!pDanceAbility) return;
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* player = players ? players->GetPlayerBySlot(msg->iValue) : nullptr;
    if (!player) return;
    if (TestStateFlagsAny(ASF_InAir | ASF_OnWall)) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const int set = t ? PlayerInfo::MekkanToDance((GameActorType)t->eGameActorType) : -1;
    // The robot's type selects the dance, and the player must have bought that one: dance 3 is
    // looked up as item 3 of category 4. A negative value means there is no dance for the type.
    if (set < 0 || !player->HasBought(kDanceCategory, set)) return;
    // Dead robots and robots with a driver do not dance.
    if (m_health <= 0.0f || GetDriver()) return;
    // A second request during a dance changes neither the mode nor the state.
    if (pSM->iState == ACTORSTATE_Dance || pSM->iState == ACTORSTATE_StrafeHover) return;
    // Stored before SetState, so the dance starts with the mode already known.
    pDanceAbility->m_discoMode = msg->iValue;
    SetState(ACTORSTATE_Dance, false, false);
}

// ---------------------------------------------------------------------------
// Handlers that come with the actor kinds, spawning, rails, jump targets,
// swings, combat and effects.


