#pragma once
// The engine's one shock wave: up to four expanding rings around a centre
// that lift the ground (grass, rigid model chunks) they pass over.
#include "qv/math/QVVector3.h"

struct QVShockWaveData {
    float radius[4];     // middle radius of each ring
    float width[4];
    float frequency[4];  // radians per unit of distance into the ring
    float amplitude[4];
    QVVector3 centre;
    bool bEnabled;
    float outerRadius;
    float outerMargin;
};
extern QVShockWaveData gShockWaveData;

void QVShockWave_Disable();
// A sphere at p of radius r is reached by the wave.
bool QVShockWave_IsWithin(const QVVector3& p, float r);
// The wave's lift at p (0 when disabled).
float QVShockWave_Height(const QVVector3& p);
// The lift of the rings at distance d from the centre, with a sine function.
float QVShockWave_RingHeight(float d, float (*sine)(float));
