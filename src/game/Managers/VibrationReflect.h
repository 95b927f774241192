#pragma once
// The vibration effects of "Vibration.ini": one record per effect type, each
// with two envelopes (small and large motor amount over time) and a length.
#include "game/GameUser/VibrationControl.h"
#include "game/Reflection/Reflect.h"

// Ini names of the effect types; a plain enumeration (no flag bits).
extern const EnumReflect VibrationEffectTypeTable[];
extern const int VibrationEffectTypeFlags;

// One effect. Envelopes alternate time and amount: t0, a0, t1, a1, ...
class VibrationEffect : public EntityReflect {
public:
    float* pEnvSmallVibration = nullptr;
    float* pEnvLargeVibration = nullptr;
    float fLength = 0.0f;
    int iType = GIVE_None;
    int envSmallVibrationCount = 0;
    int envLargeVibrationCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// The file's record: the list of effects, stored by value.
class VibrationReflect : public EntityReflect {
public:
    VibrationEffect* pVibrationEffects = nullptr;
    int vibrationEffectsCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// The value of an envelope of `count` floats at `position` seconds: straight
// lines between its points, the first and last segments extended beyond
// them. One point gives its amount everywhere; no point gives 0.
float VibrationEnvelopeValue(const float* envelope, int count, float position);
