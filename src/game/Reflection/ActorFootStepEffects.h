#pragma once
// The footstep-effects record of actor templates ("footStepEffects") and of the
// footstep property: foot node names and effect maps by surface. The footstep
// property builds its keys; until then the record takes the lines of its block
// and keeps nothing.
#include "game/Reflection/Reflect.h"

class ActorFootStepEffects : public EntityReflect {
public:
    int* pFootNodeIdx = nullptr;  // one model node index per foot name
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
