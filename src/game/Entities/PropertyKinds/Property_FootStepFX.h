#pragma once
// Effects where an animated entity meets the ground or water: footstep
// effects under a foot on each footfall event, chosen by the surface's
// material; and splashes where watched model points enter, leave or move fast
// through a water volume.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_FootStepFX.h"
#include "qv/math/QVVector3.h"

class WaterVolume;

class Property_FootStepFX : public Property {
public:
    // This entity's node index per foot name (the record is shared by the type).
    int* m_pFootNodeIdx = nullptr;
    int m_iFootCount = 0;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    ActorFootStepEffects* Effects() const { return &static_cast<PropertyReflect_FootStepFX*>(pReflect)->footStepEffects; }
};

struct WaterFXNodeInstance {
    QVVector3 vCurrPos;
    QVVector3 vLastPos;
    bool bInWater;
    WaterVolume* pCurrWaterVol;  // the volume last found
    float fEmitDelay;            // seconds before the point may splash again
};

class Property_WaterFX : public Property {
public:
    WaterFXNodeInstance* pNodes = nullptr;

    bool CreateReflect() override;
    void Init() override { pNodes = nullptr; }
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void UpdateCurrentNodePositions();
    PropertyReflect_WaterFX* Record() const { return static_cast<PropertyReflect_WaterFX*>(pReflect); }
};
