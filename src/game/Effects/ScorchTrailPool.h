#pragma once
// The manager of the pool of scorch trails, held by the game systems, and
// the trails it lends: marks laid along surfaces that fade out on their own.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class ScorchTrail {
public:
    bool bActive = false;  // cleared once the trail has faded out

    // A mark at the position, facing along the normal, `width` across,
    // gone after `maxAge` seconds.
    void AddNode(const QVVector3& pos, const QVVector3& normal, float width, float maxAge);
};

class ScorchTrailPool : public Singleton<ScorchTrailPool> {
public:
    ScorchTrailPool() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // A free trail, or null when every trail is lent out.
    static ScorchTrail* AllocTrail();
    // Gives the trail back (null does nothing).
    static void FreeTrail(ScorchTrail* trail);
};
