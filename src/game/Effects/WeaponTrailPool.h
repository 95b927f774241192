#pragma once
// The manager of the pool of weapon trails, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVMaterial;

// How a trail's ribbon is drawn.
enum TrailDrawType : int {
    TDT_Flat = 0,
    TDT_Blade = 1,
};

// One ribbon trail of the pool: nodes laid two points at a time, each living
// its age; a released trail fades out and goes back to the pool.
class WeaponTrail {
public:
    float fFadeTimer = 0.0f;
    float fMaxFadeTime = 0.0f;
    unsigned int bFading : 1 = 0;

    // Starts an empty trail drawn with the material, kind and colour.
    void Reset(QVMaterial* material, int drawType, const QVVector4& colour) {
        (void)material, (void)drawType, (void)colour;
        PLACEHOLDER();
    }
    // Lays one node between the two points, living `age` seconds.
    void AddNode(const QVVector3& a, const QVVector3& b, float age) {
        (void)a, (void)b, (void)age;
        PLACEHOLDER();
    }
    // Lets the trail fade out over t seconds.
    void SetFadeout(float t);
};

class WeaponTrailPool : public Singleton<WeaponTrailPool> {
public:
    WeaponTrailPool() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // A free trail of the pool, or null when all are in use.
    static WeaponTrail* AllocTrail() {
        PLACEHOLDER();
        return nullptr;
    }
    // Takes the trail back at once.
    static void FreeTrail(WeaponTrail* trail) {
        (void)trail;
        PLACEHOLDER();
    }
};
