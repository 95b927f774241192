#pragma once
// The records of the game's property components as entity sections list them
// ("*Class = ppProperty" lines); the property system fills the creator table.
#include "game/Reflection/Reflect.h"

// The kinds of property records (the record's eType).
enum PropertyReflectType : int {
    PRT_PropertyReflect_None = 0,
    PRT_PropertyReflect_Force = 25,
};

class PropertyReflect : public EntityReflect {
public:
    int eType = PRT_PropertyReflect_None;
    unsigned int entityStateMask = ~0u;  // the entity states in which the component is enabled
    // Messages the component leaves to others.
    int* pIgnoreMessages = nullptr;
    int iIgnoreMessagesCount = 0;

    // Empties the ignore list.
    void Reset() {
        pIgnoreMessages = nullptr;
        iIgnoreMessagesCount = 0;
    }
};

extern const ClassCreatorReflect PropertyReflectClassCreateTable[];
