#pragma once
// STAND-IN until the movement body of the collision work lands: the part of
// MovementObject that actors, pushes and jumps use. Replace this file by the
// movement body's own header (and drop it from Actor.h).
#include "game/Tools/GameEntityHandle.h"
#include "qv/math/QVVector3.h"

class Actor;

// Movement-object flags the push-out pass reads and sets.
enum : unsigned int {
    MOF_PushBlocked = 0x80,    // with 0x100: pushes by this actor are dropped
    MOF_PushDamped = 0x100,    // pushes by this actor are damped to a twentieth
    MOF_Pushed = 0x10000,      // a push velocity is pending
    MOF_PushedHard = 0x40000,  // the pending push is a hard one
};

struct MovementObject {
    QVVector3 vPushVelocity;
    unsigned int flags = 0;
    GameActorHandle hActorPushedInTo;
    float fSlowDownTimer = 0.0f;

    // Binds the body to the actor with the template's radius and height (metres).
    void Init(Actor* actor, float radius, float height);
    // Moves the movement body and its collision to the position at once,
    // clearing the given movement flags.
    void Teleport(const QVVector3& pos, int flags);
    // A jump starts: the body leaves the ground.
    void Jump();
    // Places the body at pos; false when the place lies inside a dynamic collision quad.
    bool JumpMove(const QVVector3& pos);
    // A collision move by delta.
    int Move(const QVVector3& delta, bool flag);
    bool IsInsideCollision(int a, int b);
};
