#pragma once
// The component that emits an entity's particles (smoke, sparks, debris).
#include "game/Properties/Property.h"

struct QVVector3;

class Property_ParticleSystem : public Property {
public:
    bool bOn = false;  // the effect is live
    // Switch the emitters on (and the update with them) or off.
    void On() { bOn = true; }
    void Off() { bOn = false; }
    // Emits count particles at once, moved by offset when one is given; the
    // name picks the instance to update (null: the component's own).
    void Burst(int count, const char* updateInstanceName, QVVector3* offset);
    // Whether the system stands at a reference point of its entity's model.
    virtual bool IsRefType() const { return false; }
};

// A particle system placed at a reference point of its entity's model.
class Property_ParticleSystemRef : public Property_ParticleSystem {
public:
    bool IsRefType() const override { return true; }
    // Finds the reference point on the entity's model (again, after the model changed).
    void ResolveRefPoint();
    // Scales the system's group matrix by s on each axis.
    void SetGroupScale(const QVVector3& s);
};
