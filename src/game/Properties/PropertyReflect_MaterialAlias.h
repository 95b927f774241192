#pragma once
// The records of the material components: one material of the entity's model
// replaced by an override, by messages and animation events, or chosen among
// several overrides by animation events.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_MATERIALALIAS_FIELDS(X) \
    X(STR, pModelMaterialName, _, _, _)         \
    X(STR, pOverrideMaterialName, _, _, _)      \
    X(STR, pEnableAnimEvent, _, _, _)           \
    X(STR, pDisableAnimEvent, _, _, _)          \
    X(INT, iEnabled, 1, _, _, 1)
class PropertyReflect_MaterialAlias : public PropertyReflect {
public:
    PROPERTYREFLECT_MATERIALALIAS_FIELDS(REFLECT_FIELD)
    PropertyReflect_MaterialAlias() { type = PRT_PropertyReflect_MaterialAlias; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// One candidate override of a multi-material alias.
#define MATERIALALIAS_FIELDS(X)            \
    X(STR, pOverrideMaterialName, _, _, _) \
    X(STR, pEnableAnimEvent, _, _, _)      \
    X(STR, pDisableAnimEvent, _, _, _)
REFLECT_RECORD_CLASS(MaterialAlias, MATERIALALIAS_FIELDS)

#define PROPERTYREFLECT_MULTIMATERIALALIAS_FIELDS(X) \
    X(STR, pModelMaterialName, _, _, _)              \
    X(RECORDS, pAliases, _, MaterialAlias, aliasCount)
class PropertyReflect_MultiMaterialAlias : public PropertyReflect {
public:
    PROPERTYREFLECT_MULTIMATERIALALIAS_FIELDS(REFLECT_FIELD)
    PropertyReflect_MultiMaterialAlias() { type = PRT_PropertyReflect_MultiMaterialAlias; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pAliases = nullptr;
        aliasCount = 0;
    }
};
