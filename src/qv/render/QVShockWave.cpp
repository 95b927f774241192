/*
 * Evaluates the one global shock wave: a reach test for objects, and a height that takes the
 * distance from the centre and sums the rings' sine waves at it.
 */
#include "qv/render/QVShockWave.h"

#include <cmath>

#include "qv/math/QVTrig.h"

QVShockWaveData gShockWaveData = {};

void QVShockWave_Disable() { gShockWaveData.bEnabled = false; }

bool QVShockWave_IsWithin(const QVVector3& p, float r) {
    if (!gShockWaveData.bEnabled) return false;
    float reach = gShockWaveData.outerRadius + gShockWaveData.outerMargin + r;
    return (p - gShockWaveData.centre).MagSquared() < reach * reach;
}

float QVShockWave_RingHeight(float d, float (*sine)(float)) {
    float h = 0.0f;
    for (int i = 0; i < 4; i++) {
        float w = gShockWaveData.width[i];
        // t is the distance in from the ring's inner edge: radius 10 and width 4 put d = 9 at t =
        // 1. The clamped ends add nothing.
        float t = d - (gShockWaveData.radius[i] - 0.5f * w);
        if (t < 0.0f) t = 0.0f;
        if (t > w) t = w;
        if (t > 0.0f && t < w) h += gShockWaveData.amplitude[i] * sine(t * gShockWaveData.frequency[i]);
    }
    return h;
}

float QVShockWave_Height(const QVVector3& p) {
    if (!gShockWaveData.bEnabled) return 0.0f;
    float d = std::sqrt((p - gShockWaveData.centre).MagSquared());
    return QVShockWave_RingHeight(d, _table_sinf);
}
