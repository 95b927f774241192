/*
 * Refers to entities and actors by a pointer paired with the unique id read when the handle was
 * set. IsValid compares that id with the one the object carries now, so a changed id makes the
 * handle stale. The Resolve methods fill a handle from an id, a number in text or a player name.
 */
#include "game/Tools/GameEntityHandle.h"

#include <cstdlib>

#include "game/Entities/Actors/Actor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/core/QVString.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// Null maps to 0, so an empty handle stores 0.
unsigned int IdOf(const QVProp* p) { return p ? (unsigned int)p->uniqueID : 0u; }

}  // namespace

// ---------------------------------------------------------------------------
// Entity handles

GameEntityHandle::GameEntityHandle(const GameEntityHandle& h) : pEntity(h.pEntity) { uUID = IdOf(pEntity); }

GameEntityHandle& GameEntityHandle::operator=(GameEntity* e) {
    pEntity = e;
    uUID = IdOf(e);
    return *this;
}

GameEntityHandle& GameEntityHandle::operator=(const GameEntityHandle& h) {
    pEntity = h.pEntity;
    // Copies the stored id instead of reading it afresh, so a stale handle stays stale in the
    // copy.
    uUID = h.uUID;
    return *this;
}

// If 12 was stored and AssignUID has since given the entity 15, the result is false.
bool GameEntityHandle::IsValid() const { return pEntity && uUID == IdOf(pEntity); }

GameEntity* GameEntityHandle::ResolveID(int id) {
    // The cast is unchecked, so the id must belong to a game entity.
    pEntity = static_cast<GameEntity*>(QVSceneManager::PropResolver_Resolve(id));
    uUID = IdOf(pEntity);
    return pEntity;
}

void GameEntityHandle::Resolve(const char* name) {
    if (!name) return;
    // Text that is not a number gives 0, which leads to the player name test.
    int id = atoi(name);
    if (id == 0) {
        // The first difference from "Player" is the digit that follows it.
        const int diff = QVString_CaseCompare(name, "Player");
        if (diff == '1') id = 1;
        else if (diff == '2') id = 2;
    }
    ResolveID(id);
}

// Does not test the pointer; the handle must hold an entity.
void GameEntityHandle::Message(QVMessage* msg) const { pEntity->Message(msg); }

// ---------------------------------------------------------------------------
// Actor handles

GameActorHandle& GameActorHandle::operator=(Actor* a) {
    pActor = a;
    uUID = IdOf(a);
    return *this;
}

bool GameActorHandle::IsValid() const { return pActor && uUID == IdOf(pActor); }

void GameActorHandle::Resolve(const char* name) {
    // A null or unknown name leaves the handle as it was, whereas a known name without a player
    // empties it.
    if (!name) return;
    int slot;
    if (QVString_CaseCompare(name, "Player1") == 0) slot = 0;
    else if (QVString_CaseCompare(name, "Player2") == 0) slot = 1;
    else return;
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* info = players ? players->GetPlayerBySlot(slot) : nullptr;
    *this = info ? info->hEntity.pActor : nullptr;
}

void GameActorHandle::Message(QVMessage* msg) const { pActor->Message(msg); }

void GameActorHandle::Resolve(int id) {
    // As with entity handles, the id must be that of an actor.
    pActor = static_cast<Actor*>(QVSceneManager::PropResolver_Resolve(id));
    uUID = IdOf(pActor);
}
