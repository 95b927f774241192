#pragma once
// The component that emits an entity's particles (smoke, sparks, debris).
#include "game/Properties/Property.h"

struct QVVector3;

class Property_ParticleSystem : public Property {
public:
    // Emits count particles at once, moved by offset when one is given; the
    // name picks the instance to update (null: the component's own).
    void Burst(int count, const char* updateInstanceName, QVVector3* offset);
};
