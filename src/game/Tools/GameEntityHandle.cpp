/*
 * Sets, checks and resolves references to entities that may be recycled while a reference is kept.
 * Setting a handle stores the entity, its prop and the prop's id at that moment; validity is then
 * a comparison of the stored id with the present one. Lookups by name end in ResolveID, which
 * assigns through the same path.
 */
#include "game/Tools/GameEntityHandle.h"

#include <cstdlib>

#include "qv/core/QVString.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

HandleTarget* HandleTarget::Of(QVProp* prop) { return dynamic_cast<HandleTarget*>(prop); }

// ---------------------------------------------------------------------------
// What both kinds of handle do with the prop they hold

void GameEntityHandleBase::Hold(QVProp* prop) {
    pProp = prop;
    uUID = prop ? (unsigned int)prop->uniqueID : 0u;
}

bool GameEntityHandleBase::Holds() const { return pProp && uUID == (unsigned int)pProp->uniqueID; }

void GameEntityHandleBase::SendMessage(QVMessage* msg) const { pProp->Message(msg); }

// ---------------------------------------------------------------------------
// Entity handles

GameEntityHandle::GameEntityHandle(const GameEntityHandle& h) : pEntity(h.pEntity) { Hold(h.pProp); }

GameEntityHandle& GameEntityHandle::operator=(HandleTarget* e) {
    pEntity = e ? e->HandleEntity() : nullptr;
    Hold(e ? e->HandleProp() : nullptr);
    return *this;
}

GameEntityHandle& GameEntityHandle::operator=(const GameEntityHandle& h) {
    pEntity = h.pEntity;
    pProp = h.pProp;
    uUID = h.uUID;
    return *this;
}

bool GameEntityHandle::IsValid() const { return pEntity && Holds(); }

// An id that resolves to no entity empties the handle, so its earlier contents are lost, and null
// is returned.
GameEntity* GameEntityHandle::ResolveID(int id) {
    *this = HandleTarget::Of(QVSceneManager::PropResolver_Resolve(id));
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
    // A name that is neither a number nor a player name arrives here as id 0 and is still looked
    // up.
    ResolveID(id);
}

void GameEntityHandle::Message(QVMessage* msg) const { SendMessage(msg); }
