#pragma once
// The body-effect record of an actor template ("bodyFX"): effect nodes, node
// chains and emitter parameters. The body-effect manager builds its keys; until
// then the record takes the lines of its block and keeps nothing.
#include "game/Reflection/Reflect.h"

class CBFXReflect : public EntityReflect {
public:
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
