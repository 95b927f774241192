#pragma once
// A test double of the actor: what its class would say of itself (boss,
// hero) set by the test, and the teleports it is asked for counted (props
// are torn down without their destructors: the record holds no memory).
#include "game/Entities/Actors/Core/Actor.h"

class TestActor : public Actor {
public:
    bool boss = false;
    bool vardan = false;
    int teleports = 0;
    Matrix lastTeleport;
    int handedToAI = 0;  // SetAIPlayer calls

    // The actor's two brains as its queries see them: the AI brain and, while
    // a player controls it, a player brain that is the active one.
    bool playerControlled = false;

    bool IsBoss() const override { return boss; }
    void* GetAIBrain() const override { return (void*)&aiBrainTag; }
    void* GetActiveBrain() const override { return playerControlled ? (void*)&playerBrainTag : (void*)&aiBrainTag; }
    bool IsVardan() const override { return vardan; }
    void TeleportTransform(const Matrix& m, bool) override {
        teleports++;
        lastTeleport = m;
    }
    using Actor::TeleportTransform;
    void SetAIPlayer() override {
        handedToAI++;
        playerControlled = false;
    }

private:
    static inline const char aiBrainTag = 0, playerBrainTag = 0;
};

// Makes a test actor stand alone: at its own matrix, of its own type, steered
// by its own brain, with none of the records an actor's Init would read or
// clear (no model, team data, properties, instance record or entity flags).
inline void TestActor_StandAlone(Actor* a, Matrix* m, QVPropDescriptor* type, IBrain* brain) {
    a->pLocalToWorld = m;
    a->pModel = nullptr;
    a->pDescriptor = type;
    a->pTeamData = nullptr;
    a->pProperties = nullptr;
    a->pReflect = nullptr;
    a->gameEntityFlags = 0;
    a->pBrain = brain;
}
