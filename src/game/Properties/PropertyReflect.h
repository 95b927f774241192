#pragma once
// The records of the game's property components as entity sections list them
// ("*Class = ppProperty" lines); the property system fills the creator table.
#include "game/Reflection/Reflect.h"

class PropertyReflect : public EntityReflect {};

extern const ClassCreatorReflect PropertyReflectClassCreateTable[];
