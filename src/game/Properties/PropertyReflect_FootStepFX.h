#pragma once
// The records of the footstep effects (the actor templates' footstep record,
// embedded) and of the water splashes (the model points watched for water).
#include "game/Properties/PropertyReflect.h"
#include "game/Reflection/ActorFootStepEffects.h"

#define PROPERTYREFLECT_FOOTSTEPFX_FIELDS(X) X(RECORD, footStepEffects, _, ActorFootStepEffects, _)
class PropertyReflect_FootStepFX : public PropertyReflect {
public:
    PROPERTYREFLECT_FOOTSTEPFX_FIELDS(REFLECT_FIELD)
    PropertyReflect_FootStepFX() { type = PRT_PropertyReflect_FootStepFX; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        footStepEffects.ppFootNodeNames = nullptr;
        footStepEffects.iNodeNameCount = 0;
        footStepEffects.pEffects = nullptr;
        footStepEffects.iEffectCount = 0;
        footStepEffects.pFootNodeIdx = nullptr;
    }
};

#define WATERFXNODE_FIELDS(X)   \
    X(NAME, pName, _, _, _)     \
    X(FLOAT, fScale, 1.0f, _, _, 1.0f)
class WaterFXNode : public EntityReflect {
public:
    // pName (the base's): the point's name.
    WATERFXNODE_FIELDS(REFLECT_FIELD)
    int bRefPt = 0;  // set at Resolve: a reference point ("R_" names), else a skeleton node
    int iIdx = -1;   // the index found
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_WATERFX_FIELDS(X)                  \
    X(RECORDS, pNodes, _, WaterFXNode, iNodeCount)         \
    X(FLOAT, fVelTrigger, 15.0f, _, _, 15.0f)
class PropertyReflect_WaterFX : public PropertyReflect {
public:
    PROPERTYREFLECT_WATERFX_FIELDS(REFLECT_FIELD)
    PropertyReflect_WaterFX() { type = PRT_PropertyReflect_WaterFX; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pNodes = nullptr;
        iNodeCount = 0;
    }
};
