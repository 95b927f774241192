#pragma once
// Entities with the players' world around them: a player manager, the
// cameras, the prop resolver and a world information record whose slot 0 is
// the human's. Actors made through Make leave their player slots before the
// fixture goes.
#include <vector>

#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/EntityFixture.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/scene/QVSceneManager.h"

class ActorPlayersFixture : public EntityTest {
protected:
    // Loads the types, then sets up the players' world.
    void SetUpWith(const char* types) {
        EntityTest::SetUp();
        Load(types);
        QVSceneManager::PropResolver_Init();
        cameras.Init();
        world.bIsPlayerControlled[0] = true;
        world.bIsPlayerControlled[1] = false;
        oldWorld = WorldInfo::pInstance;
        WorldInfo::pInstance = &world;
        players.Init();
    }
    void TearDown() override {
        // The slots go with the players' fixture: leave them first.
        for (Actor* a : actors) a->DeregisterPlayer();
        WorldInfo::pInstance = oldWorld;
        cameras.Deinit();
        QVSceneManager::PropResolver_Deinit();
        EntityTest::TearDown();
    }
    // A placed actor of the type, kept for the teardown.
    Actor* Make(const char* type, const char* instance) {
        Actor* a = Entity<Actor>(Descriptor<ActorDescriptor, Actor>(type), instance);
        // The AI brain takes its goal queue when the actor resolves; without
        // one it cannot be enabled.
        if (a->pAIBrain) a->pAIBrain->Resolve();
        actors.push_back(a);
        return a;
    }

    PlayerManager players;
    CameraManager cameras;
    WorldInfo world{};
    WorldInfo* oldWorld = nullptr;
    std::vector<Actor*> actors;
};
