#include "game/Reflection/CBFXReflect.h"

#include "qv/core/Debug.h"

int CBFXReflect::ReflectAll(QVIniLine*, ReflectMethod) {
    PLACEHOLDER();
    return 0;
}
