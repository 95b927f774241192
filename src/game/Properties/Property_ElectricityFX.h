#pragma once
// The component that crackles electricity over its entity (an electrocuted actor).
#include "game/Properties/Property.h"

class Property_ElectricityFX : public Property {
public:
    // Switches the effect on.
    void On();
};
