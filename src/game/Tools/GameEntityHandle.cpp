#include "game/Tools/GameEntityHandle.h"

#include <cstdlib>

#include "qv/core/QVString.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// Every handle that holds something was set in a program with entities,
// whose entity module answers.
const GameEntityHandleTargets& Targets() { return *GameEntityHandleTargets::Current(); }

// Without an entity module no prop is an entity and no slot has an actor.
GameEntity* EntityOf(QVProp* prop) {
    const GameEntityHandleTargets* t = GameEntityHandleTargets::Current();
    return prop && t ? t->EntityOf(prop) : nullptr;
}
Actor* ActorOf(QVProp* prop) {
    const GameEntityHandleTargets* t = GameEntityHandleTargets::Current();
    return prop && t ? t->ActorOf(prop) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entity handles

GameEntityHandle::GameEntityHandle(const GameEntityHandle& h) : pEntity(h.pEntity) {
    uUID = pEntity ? Targets().IdOf(pEntity) : 0u;
}

GameEntityHandle& GameEntityHandle::operator=(GameEntity* e) {
    pEntity = e;
    uUID = e ? Targets().IdOf(e) : 0u;
    return *this;
}

GameEntityHandle& GameEntityHandle::operator=(const GameEntityHandle& h) {
    pEntity = h.pEntity;
    uUID = h.uUID;
    return *this;
}

bool GameEntityHandle::IsValid() const { return pEntity && uUID == Targets().IdOf(pEntity); }

GameEntity* GameEntityHandle::ResolveID(int id) {
    pEntity = EntityOf(QVSceneManager::PropResolver_Resolve(id));
    uUID = pEntity ? Targets().IdOf(pEntity) : 0u;
    return pEntity;
}

void GameEntityHandle::Resolve(const char* name) {
    if (!name) return;
    int id = atoi(name);
    if (id == 0) {
        // The first difference from "Player" is the digit that follows it.
        const int diff = QVString_CaseCompare(name, "Player");
        if (diff == '1') id = 1;
        else if (diff == '2') id = 2;
    }
    ResolveID(id);
}

void GameEntityHandle::Message(QVMessage* msg) const { Targets().Message(pEntity, msg); }

// ---------------------------------------------------------------------------
// Actor handles

GameActorHandle& GameActorHandle::operator=(Actor* a) {
    pActor = a;
    uUID = a ? Targets().IdOf(a) : 0u;
    return *this;
}

bool GameActorHandle::IsValid() const { return pActor && uUID == Targets().IdOf(pActor); }

void GameActorHandle::Resolve(const char* name) {
    if (!name) return;
    int slot;
    if (QVString_CaseCompare(name, "Player1") == 0) slot = 0;
    else if (QVString_CaseCompare(name, "Player2") == 0) slot = 1;
    else return;
    const GameEntityHandleTargets* t = GameEntityHandleTargets::Current();
    *this = t ? t->PlayerActor(slot) : nullptr;
}

void GameActorHandle::Message(QVMessage* msg) const { Targets().Message(pActor, msg); }

void GameActorHandle::Resolve(int id) {
    pActor = ActorOf(QVSceneManager::PropResolver_Resolve(id));
    uUID = pActor ? Targets().IdOf(pActor) : 0u;
}
