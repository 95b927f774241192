/*
 * Points a handle at an actor given by object, player slot name or id. The actor pointer and the
 * prop held by the base class are set together, because IsValid needs both.
 */
#include "game/GameUser/GameActorHandle.h"

#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/core/QVString.h"
#include "qv/scene/QVSceneManager.h"

GameActorHandle& GameActorHandle::operator=(HandleTarget* a) {
    pActor = a ? a->HandleActor() : nullptr;
    Hold(a ? a->HandleProp() : nullptr);
    return *this;
}

bool GameActorHandle::IsValid() const { return pActor && Holds(); }

void GameActorHandle::Resolve(const char* name) {
    if (!name) return;
    int slot;
    if (QVString_CaseCompare(name, "Player1") == 0) slot = 0;
    else if (QVString_CaseCompare(name, "Player2") == 0) slot = 1;
    else return;
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* info = players ? players->GetPlayerBySlot(slot) : nullptr;
    // The slot's actor with the id it has now.
    pActor = info ? info->hEntity.pActor : nullptr;
    // An empty slot clears the actor and passes null to Hold, whereas an unknown name has already
    // returned with the handle untouched.
    Hold(pActor ? info->hEntity.pProp : nullptr);
}

void GameActorHandle::Message(QVMessage* msg) const { SendMessage(msg); }

void GameActorHandle::Resolve(int id) { *this = HandleTarget::Of(QVSceneManager::PropResolver_Resolve(id)); }
