// The game entity's side of collision data and the collision object: what
// the physics layer, which sits below the entity classes, asks of entities,
// actors and the player slots (CollisionEntities).
#include "game/Entities/Actors/Actor.h"
#include "game/Entities/GameEntity.h"
#include "game/GameUser/PlayerManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"

void GameEntity::UpdateZoneMask() {
    if (pCollisionData) pCollisionData->UpdateZoneMask();
}

namespace {
// The type test is what makes the static cast valid. Any other prop gives null, so callers must
// check the result.
GameEntity* Entity(QVProp* prop) {
    return CollisionData::IsGameEntityProp(prop) ? static_cast<GameEntity*>(prop) : nullptr;
}
// The test of e matters: an empty player slot returns null, and a null entity would otherwise
// match it.
bool IsPlayerEntity(const GameEntity* e) {
    PlayerManager* pm = PlayerManager::Get();
    return e && pm && (pm->GetPlayerEntity(0) == e || pm->GetPlayerEntity(1) == e);
}

// Answers the physics layer's questions about props. Each method narrows the prop through Entity
// first and does nothing, or returns an empty answer, when it is no game entity.
class EntityCollision : public CollisionEntities {
public:
    GameEntityCollisionSettings CollisionSettings(TZProp* prop) override {
        // Zeroed first, so a prop without a descriptor yields null pointers and false flags.
        GameEntityCollisionSettings s = {};
        GameEntity* e = Entity(prop);
        GameEntityDescriptor* d = e ? e->Desc() : nullptr;
        if (!d) return s;
        // These point into the descriptor rather than copying it, so the result must not outlive
        // it.
        s.colObjDesc = &d->colObjDesc;
        s.attachments = d->pPropAttachments;
        s.physics = &d->physicsDescriptor;
        s.objectType = d->collisionObjectType;
        s.testFlag0 = (d->gamePropDescFlags & GPDF_Collision80) != 0;
        s.noVisZoneCull = (e->gamePropFlags & GPF_NoVisZoneCull) != 0;
        s.autoSleep = (e->gamePropFlags & GPF_AutoSleep) != 0;
        s.allowMeshCollision = d->bAllowMeshCollision;
        return s;
    }

    CollisionData* CollisionDataOf(QVProp* prop) override {
        GameEntity* e = Entity(prop);
        return e ? e->pCollisionData : nullptr;
    }

    void PhysicsActivation(TZProp* prop) override {
        if (GameEntity* e = Entity(prop)) e->PhysicsActivation();
    }

    void FollowParentCell(TZProp* child, TZProp* parent) override {
        GameEntity* c = Entity(child);
        GameEntity* p = Entity(parent);
        // The parent's cell is copied even when it is null. Without custom data on the parent the
        // child keeps its cell.
        if (c && p && p->CustomData()) c->SetCurrentCell(p->CustomData()->pCell);
    }

    bool IsPlayerControlled(QVProp* prop) override {
        GameEntity* e = Entity(prop);
        // An entity driven by a player counts too; with no driver the second test is simply false.
        return e && (IsPlayerEntity(e) || IsPlayerEntity(e->GetDriver()));
    }

    void DynamicQuadPushout(QVProp* prop, QVVector3& delta) override {
        GameEntity* e = Entity(prop);
        if (!e || !e->IsActor()) return;
        // IsActor above makes the cast valid. The push-out receives delta by reference and can
        // change it for the caller.
        if (MovementObject* mo = static_cast<Actor*>(e)->pMovementObject) mo->DynamicCollisionQuadPushout(delta);
    }
};
EntityCollision gEntityCollision;

}  // namespace
