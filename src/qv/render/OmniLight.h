#pragma once
// Omni (point) lights: a pool of 64 coloured spheres of light, searched for
// the lights nearest the camera around a position, and a software evaluation
// of one light at a point.
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

#define OMNILIGHT_POOL_SIZE 64

class OmniLight {
public:
    QVVector4 color;
    QVVector3 position;
    float radius;
    float radiusSq;
    float invRadius;
    float invRadiusSq;
    bool enabled;  // takes part in searches

    static int totalEnabled;

    void SetRadius(float r) {
        radius = r;
        radiusSq = r * r;
        invRadius = 1.0f / r;
        invRadiusSq = 1.0f / (r * r);
    }
    void Enable(bool on) {
        if (on == enabled) return;
        enabled = on;
        totalEnabled += on ? 1 : -1;
    }
    // The light's contribution at a point with a normal (either side lit);
    // alpha 1.
    QVVector4 CalculateColor(const QVVector3& point, const QVVector3& normal) const;
};

// Set: the searches find nothing.
extern bool bSuspendAll_OmniLights;

void OmniLight_InitModule();
void OmniLight_DeinitModule();
// A cleared light from the pool; null when all 64 are in use.
OmniLight* OmniLight_Create();
// Disables the light and gives it back to the pool.
void OmniLight_Destroy(OmniLight* light);
// Sets the suspension; returns the previous setting.
bool OmniLight_SuspendAll(bool on);
// Of the enabled lights whose sphere overlaps the query sphere, the one
// nearest the camera; null when none.
OmniLight* OmniLight_FindNearest(const QVVector3& p, float r);
// The same filter: up to `max` lights (at most 64) nearest the camera, nearest
// first, into out; returns how many.
int OmniLight_FindNearestGroup(const QVVector3& p, float r, OmniLight** out, int max);
