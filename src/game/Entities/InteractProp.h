#pragma once
// A prop an actor can use (a lever, a console): it answers the interact
// query and MsgInteracting with where the actor must stand.
#include "game/Entities/GameEntity.h"

class InteractProp : public GameEntity {
public:
    bool m_enablePrompt = false;  // a player pointing at it sees the button prompt
    int m_ignoreActorType = -1;   // the ActorType that may not use it
};
