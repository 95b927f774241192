#pragma once
// The vibration effects of "Vibration.ini": one record per effect type, each
// with two envelopes (small and large motor amount over time) and a length.
#include "game/Reflection/ReflectRecord.h"

// The effect types gameplay asks for.
enum VibrationEffectType : int {
    GIVE_None = -1,
    GIVE_Buzz = 0,
    GIVE_Rumble = 1,
    GIVE_Strike = 2,
    GIVE_Max = 3,
};

// Ini names of the effect types; a plain enumeration (no flag bits).
extern const EnumReflect VibrationEffectTypeTable[];
extern const int VibrationEffectTypeFlags;

// One effect. Envelopes alternate time and amount: t0, a0, t1, a1, ...
#define VIBRATIONEFFECT_FIELDS(X)                                           \
    X(FLOATLIST, pEnvSmallVibration, 0.0f, _, envSmallVibrationCount)       \
    X(FLOATLIST, pEnvLargeVibration, 0.0f, _, envLargeVibrationCount)       \
    X(FLOAT, fLength, 0.0f, _, _)                                           \
    X(ENUM, iType, GIVE_None, VibrationEffectType, _, GIVE_None)
REFLECT_RECORD_CLASS(VibrationEffect, VIBRATIONEFFECT_FIELDS)

// The file's record: the list of effects, stored by value.
#define VIBRATIONREFLECT_FIELDS(X) X(RECORDS, pVibrationEffects, _, VibrationEffect, vibrationEffectsCount)
REFLECT_RECORD_CLASS(VibrationReflect, VIBRATIONREFLECT_FIELDS)

// The value of an envelope of `count` floats at `position` seconds: straight
// lines between its points, the first and last segments extended beyond
// them. One point gives its amount everywhere; no point gives 0.
float VibrationEnvelopeValue(const float* envelope, int count, float position);
