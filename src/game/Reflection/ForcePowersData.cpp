#include "game/Reflection/ForcePowersData.h"

#include "qv/core/Debug.h"

int ForcePowersData::ReflectAll(QVIniLine*, ReflectMethod) {
    PLACEHOLDER();
    return 0;
}

REFLECT_RECORD_REFLECTALL(ForceBlast, FORCEBLAST_FIELDS)
REFLECT_RECORD_REFLECTALL(ForceThrow, FORCETHROW_FIELDS)
REFLECT_RECORD_REFLECTALL(ForcePush, FORCEPUSH_FIELDS)
REFLECT_RECORD_REFLECTALL(LightningBall, LIGHTNINGBALL_FIELDS)
