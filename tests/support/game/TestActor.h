#pragma once
// A test double of the actor: what its class would say of itself (boss,
// hero) set by the test, and the teleports it is asked for counted (props
// are torn down without their destructors: the record holds no memory).
#include "game/Entities/Actors/Actor.h"

class TestActor : public Actor {
public:
    bool boss = false;
    bool vardan = false;
    int teleports = 0;
    Matrix lastTeleport;

    bool IsBoss() const override { return boss; }
    bool IsVardan() const override { return vardan; }
    void TeleportTransform(const Matrix& m, bool) override {
        teleports++;
        lastTeleport = m;
    }
    using Actor::TeleportTransform;
};
