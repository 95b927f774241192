#pragma once
// The force tuning record of an actor template ("forcePowers"): which force powers the
// actor has, its force meter and the tuning of each power. The force system
// builds its keys; until then the record takes the lines of its block and
// keeps nothing.
#include "game/Reflection/Reflect.h"

class ForcePowersData : public EntityReflect {
public:
    // The force meter's settings (keys of the same names, with the force system).
    int iInitialForcePower = 500;
    int iMaxForce = 1000;
    float fForceRegenerationSpeed = 1.5f;
    float fForceRegenerationPause = 5.0f;
    // The force target searches: half-angles in degrees, radii in metres.
    float fForceAngle = 35.0f;
    float fForceRadius = 10.0f;
    float fForceBlastAngle = 35.0f;
    float fForceBlastRadius = 10.0f;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
