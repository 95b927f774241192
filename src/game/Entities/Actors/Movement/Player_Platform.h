#pragma once
// Links an actor to the moving platform it stands on: attached when it lands
// on one, detached when it jumps or stands on anything else. The platform
// then carries its riders by messages.
#include "game/Tools/GameEntityHandle.h"

class Actor;
class GameEntity;

class Player_Platform {
public:
    GameEntityHandle hPlatform;

    Player_Platform() {}
    void Attach(GameEntity* platform, Actor* actor);
    void Detach(Actor* actor);
    // Per frame, from the actor's transform update.
    void UpdateAttachments(Actor* actor);
};
