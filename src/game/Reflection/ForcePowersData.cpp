#include "game/Reflection/ForcePowersData.h"

#include "qv/core/Debug.h"

int ForcePowersData::ReflectAll(QVIniLine*, ReflectMethod) {
    PLACEHOLDER();
    return 0;
}
