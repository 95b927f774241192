/*
 * Keeps an actor tied to the platform entity it stands on and tells that entity when the tie
 * begins or ends. UpdateAttachments reads the actor's floor contact and ends in Attach or Detach.
 * hPlatform carries the current platform from one call to the next, and the MOVE_OnPlatform flag
 * follows it when the actor has a movement object.
 */
#include "game/Entities/Actors/Player_Platform.h"

#include "game/Entities/Actors/Actor.h"
#include "game/Messages/GameMessages.h"

void Player_Platform::Attach(GameEntity* platform, Actor* actor) {
    // Staying on the same platform sends no second attach message.
    if (hPlatform.IsValid() && hPlatform.pEntity == platform) return;
    Detach(actor);
    hPlatform = platform;
    if (!hPlatform.IsValid()) return;
    if (actor && actor->pMovementObject) actor->pMovementObject->flags |= MOVE_OnPlatform;
    MsgEntity attach(MSG_Attach, actor);
    hPlatform.pEntity->Message(&attach);
}

void Player_Platform::Detach(Actor* actor) {
    if (!hPlatform.IsValid()) return;
    if (actor && actor->pMovementObject) actor->pMovementObject->flags &= ~MOVE_OnPlatform;
    MsgEntity detach(MSG_Detach, actor);
    hPlatform.pEntity->Message(&detach);
    // Cleared last, because the detach message is sent through this handle.
    hPlatform = nullptr;
}

void Player_Platform::UpdateAttachments(Actor* actor) {
    MovementObject* mo = actor ? actor->pMovementObject : nullptr;
    if (!mo) return;
    // A jump lets go at once, even while the floor contact still names the platform.
    if (mo->flags & (MOVE_JumpStarted | MOVE_Rising)) {
        Detach(actor);
        return;
    }
    QVCollisionResult* floor = mo->GetFloorContactAlways();
    QVProp* prop = floor && floor->bCollide && floor->pInfo ? floor->pInfo->pProp : nullptr;
    if (prop && (mo->flags & MOVE_OnFloor)) {
        MsgIsType ask;
        ask.eType = MSG_IsTypePlatform;
        ask.pSender = nullptr;
        // Starts null, so a prop that leaves the question unanswered counts as no platform.
        ask.m_pEntity = nullptr;
        prop->Message(&ask);
        if (ask.m_pEntity) {
            Attach(ask.m_pEntity, actor);
            return;
        }
    }
    Detach(actor);
}
