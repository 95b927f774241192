#pragma once
// The trail: lays a ribbon behind two points of the model with a trail
// borrowed from the weapon-trail pool; MSG_On starts it, MSG_Off lets it fade.
#include "game/Effects/WeaponTrailPool.h"
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_JetFlame.h"

struct QVMaterial;

class Property_Trail : public Property {
public:
    bool bOn = false;
    WeaponTrailHandle hTrail;  // the pool trail in use (stale once the pool took it back)
    QVMaterial* pMaterial = nullptr;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void On();
    void Off();
    void AddNode();
    PropertyReflect_Trail* Record() const { return static_cast<PropertyReflect_Trail*>(pReflect); }
};
