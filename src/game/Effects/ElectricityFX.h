#pragma once
// The manager of electricity effects, held by the game systems.
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;

class ElectricityFXTargetManager;

// One drawn bolt of lightning; it lives for fLifeTime seconds.
struct ElectricityFXTree {
    float fLifeTime = 0.0f;
};

class ElectricityFX {
public:
    // Spawns a bolt between the two points (followed while it lives) in the
    // colour, width and life given, along the target's surface when a target
    // manager is given; null when none could be made.
    static ElectricityFXTree* SpawnTree(QVVector3* start, QVVector3* end, const QVVector4& colour, float width,
                                        float life, ElectricityFXTargetManager* target) {
        (void)start, (void)end, (void)colour, (void)width, (void)life, (void)target;
        PLACEHOLDER();
        return nullptr;
    }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};

// The points an actor offers to electricity effects that strike it (each
// actor's effect record holds one; its work comes with the effects).
class ElectricityFXTargetManager {
public:
    // Places `count` target points on the model.
    void Init(QVModel*, int) { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    // Follows the model's target points each frame.
    void Update() { PLACEHOLDER(); }
};
