#pragma once
// The manager of shaped trail effects, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVMaterial;
struct QVModel;

// One ribbon drawn behind a moving point.
class ShapedTrailFX {
public:
    void SetActive(bool on) {
        (void)on;
        PLACEHOLDER();
    }
    void Enable() { PLACEHOLDER(); }
    // The point the ribbon follows (read each update).
    void SetFollowPos(const QVVector3* pos) {
        (void)pos;
        PLACEHOLDER();
    }
    // Adds the followed point to the ribbon and ages its points.
    void UpdateTrail() { PLACEHOLDER(); }
};

class ShapedTrailFXManager : public Singleton<ShapedTrailFXManager> {
public:
    ShapedTrailFXManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // A free ribbon of `steps` points, `scale` wide, whose points live `nodeAge`
    // seconds, on the model's reference point (none: -1) or free; null when
    // none is free.
    ShapedTrailFX* AllocTrail(QVModel* model, QVMaterial* material, int refPoint, int steps, const QVVector4& colour,
                              float scale, bool additive, float nodeAge) {
        (void)model, (void)material, (void)refPoint, (void)steps, (void)colour, (void)scale, (void)additive,
            (void)nodeAge;
        PLACEHOLDER();
        return nullptr;
    }
    // Gives a ribbon back; null is allowed.
    void FreeTrail(ShapedTrailFX* trail) {
        (void)trail;
        PLACEHOLDER();
    }
};
