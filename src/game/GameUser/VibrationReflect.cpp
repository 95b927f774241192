#include "game/GameUser/VibrationReflect.h"

const EnumReflect VibrationEffectTypeTable[] = {
    {"GIVE_None", (unsigned int)GIVE_None},
    {"GIVE_Buzz", GIVE_Buzz},
    {"GIVE_Rumble", GIVE_Rumble},
    {"GIVE_Strike", GIVE_Strike},
    {"GIVE_Max", GIVE_Max},
    {nullptr, 0},
};
const int VibrationEffectTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(VibrationEffect, VIBRATIONEFFECT_FIELDS)
REFLECT_RECORD_REFLECTALL(VibrationReflect, VIBRATIONREFLECT_FIELDS)

float VibrationEnvelopeValue(const float* envelope, int count, float position) {
    const int points = envelope ? count / 2 : 0;
    if (points <= 0) return 0.0f;
    if (points == 1) return envelope[1];
    int i = points - 1;
    for (int k = 1; k <= points - 2; k++) {
        if (envelope[2 * k] > position) {
            i = k;
            break;
        }
    }
    const float t0 = envelope[2 * (i - 1)], a0 = envelope[2 * (i - 1) + 1];
    const float t1 = envelope[2 * i], a1 = envelope[2 * i + 1];
    // Two points at one time make a step: the later amount holds from there
    // (a division by zero would make the motor's amount NaN for good).
    if (t1 == t0) return a1;
    return a0 + (a1 - a0) * (position - t0) / (t1 - t0);
}
