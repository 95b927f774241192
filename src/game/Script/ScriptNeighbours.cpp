/*
 * Supplies the entity, actor and message functions that script commands link against. Each body
 * calls PLACEHOLDER() first and keeps no state between calls. Lookups answer null, tests answer
 * false and the rotation amount is 0, so a caller has to cope with those results. The action
 * functions leave their arguments untouched. Only MsgDamage stores what it is given: the
 * constructor fills in the type, the entities and the contact, and SetDamageAmount adds the amount
 * as a separate step.
 */
#include "game/Script/ScriptNeighbours.h"

#include "qv/core/Debug.h"

GameMessageStringLookup* GameMessages_FindRow(const char*) {
    PLACEHOLDER();
    return nullptr;
}

MsgDamage::MsgDamage(unsigned int damageType, GameEntity* sender, QVCollisionResult* contact, GameEntity* owner) {
    PLACEHOLDER();
    eType = MSG_Damage;
    pSender = sender;
    type = damageType;
    pDamageSender = sender;
    m_pContact = contact;
    // Without an owner the sender counts as the owner, so pOwner is null only when both arguments
    // are null.
    pOwner = owner ? owner : sender;
}
void MsgDamage::SetDamageAmount(float amount) {
    PLACEHOLDER();
    fDamageValue = amount;
}

Actor* GameActorHandle_ResolveActor(const char*) {
    PLACEHOLDER();
    return nullptr;
}
bool GameEntity_IsPlayerBrainActive(GameEntity*) {
    PLACEHOLDER();
    return false;
}
Actor* GameEntity_AsActor(GameEntity*) {
    PLACEHOLDER();
    return nullptr;
}
Property* GameEntity_FindProperty(GameEntity*, const char*) {
    PLACEHOLDER();
    return nullptr;
}
Team* GameEntity_GetTeam(GameEntity*) {
    PLACEHOLDER();
    return nullptr;
}
bool Actor_HasPlayer(Actor*) {
    PLACEHOLDER();
    return false;
}
void Actor_AdjustForceLevel(Actor*, float, bool) { PLACEHOLDER(); }
void Actor_AlterHealth(Actor*, float, int) { PLACEHOLDER(); }
void Actor_CutsceneEnableWeapon(Actor*, int, bool, int) { PLACEHOLDER(); }
void Actor_EnableCheatMove(Actor*, bool) { PLACEHOLDER(); }
void Actor_EnableJetPack(Actor*, bool) { PLACEHOLDER(); }
void Actor_AttachActorToVehicle(Actor*, Actor*) { PLACEHOLDER(); }
void Actor_ModifyWeaponDamage(Actor*, float) { PLACEHOLDER(); }
void Actor_CollectUnlockable(Actor*, int) { PLACEHOLDER(); }
Actor* Actor_GetMount(Actor*) {
    PLACEHOLDER();
    return nullptr;
}
void Actor_TeleportMount(Actor*, const QVVector3&) { PLACEHOLDER(); }
float Property_RotateAmount(Property*) {
    PLACEHOLDER();
    return 0.0f;
}
void GateEntity_EnableForce(GameEntity*, bool) { PLACEHOLDER(); }
void PlatformEntity_SetSpeed(GameEntity*, float) { PLACEHOLDER(); }
void TrapProp_EnableTrap(GameEntity*, float, float, float) { PLACEHOLDER(); }
void TrapProp_StartTrap(GameEntity*, float, float, float) { PLACEHOLDER(); }
bool RespawnRegion_IsWithinEnabledOrDisabled(GameEntity*, const QVVector3&) {
    PLACEHOLDER();
    return false;
}
