// The game entity's side of collision data and the collision object: what
// the physics layer, which sits below the entity classes, asks of entities,
// actors and the player slots (CollisionEntity).
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameUser/PlayerManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"

// The collision data carries the zone mask on to the attached props; an entity without any has
// nothing to update.
void GameEntity::UpdateZoneMask() {
    if (pCollisionData) pCollisionData->UpdateZoneMask();
}

namespace {
// Checks player slots 0 and 1. A null entity or a missing manager gives false, so callers can pass
// GetDriver() unchecked.
bool IsPlayerEntity(const GameEntity* e) {
    PlayerManager* pm = PlayerManager::Get();
    return e && pm && (pm->GetPlayerEntity(0) == e || pm->GetPlayerEntity(1) == e);
}
}  // namespace

// The pointers refer to the type's own data, so they are valid only as long as the descriptor.
// Without a descriptor the result is all zero.
GameEntityCollisionSettings GameEntity::CollisionSettings() {
    GameEntityCollisionSettings s = {};
    GameEntityDescriptor* d = Desc();
    if (!d) return s;
    s.colObjDesc = &d->colObjDesc;
    s.attachments = d->pPropAttachments;
    s.physics = &d->physicsDescriptor;
    s.objectType = d->collisionObjectType;
    s.testFlag0 = (d->gamePropDescFlags & GPDF_Collision80) != 0;
    s.noVisZoneCull = (gamePropFlags & GPF_NoVisZoneCull) != 0;
    s.autoSleep = (gamePropFlags & GPF_AutoSleep) != 0;
    s.allowMeshCollision = d->bAllowMeshCollision;
    return s;
}

void GameEntity::FollowParentCell(CollisionEntity* parent) {
    // An unchecked cast: the parent must be a non-null game entity.
    GameEntity* p = static_cast<GameEntity*>(parent);
    if (p->CustomData()) SetCurrentCell(p->CustomData()->pCell);
}

// An entity driven by a player counts as well as the player's own.
bool GameEntity::IsPlayerControlled() { return IsPlayerEntity(this) || IsPlayerEntity(GetDriver()); }

void GameEntity::DynamicQuadPushout(QVVector3& delta) {
    // Guards the cast below, since other entities have no movement object.
    if (!IsActor()) return;
    if (MovementObject* mo = static_cast<Actor*>(this)->pMovementObject) mo->DynamicCollisionQuadPushout(delta);
}
