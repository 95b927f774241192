#include "game/Reflection/ActorFootStepEffects.h"

#include "qv/core/Debug.h"

int ActorFootStepEffects::ReflectAll(QVIniLine*, ReflectMethod) {
    PLACEHOLDER();
    return 0;
}
