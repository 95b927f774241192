#pragma once
// The linear ramps of the music manager and the sound fader: a value moves
// toward its target at a rate in units per second and stops there.

// Advances while the rate is not 0; on reaching the target the value is the
// target and the rate 0.
inline void TZSoundRamp_Step(float* value, float target, float* rate, float dt) {
    if (*rate == 0.0f) return;
    *value += *rate * dt;
    if ((*rate > 0.0f && *value >= target) || (*rate < 0.0f && *value <= target)) {
        *value = target;
        *rate = 0.0f;
    }
}
