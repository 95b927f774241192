#pragma once
// The records of the jet flame (a flickering flame quad out of a reference
// point) and of the trail (a ribbon laid behind two points of the model).
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_JETFLAME_FIELDS(X) \
    X(STR, pMaterialName, _, _, _)         \
    X(STR, pRefPointName, _, _, _)         \
    X(BYTE, bInitEnabled, 0, _, _)
class PropertyReflect_JetFlame : public PropertyReflect {
public:
    PROPERTYREFLECT_JETFLAME_FIELDS(REFLECT_FIELD)
    PropertyReflect_JetFlame() { type = PRT_PropertyReflect_JetFlame; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

extern const EnumReflect TrailDrawTypeTable[];
extern const int TrailDrawTypeFlags;

#define PROPERTYREFLECT_TRAIL_FIELDS(X)                                    \
    X(VEC4, vColor, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f) \
    X(ENUM, drawType, 0, TrailDrawType, _)                                 \
    X(STR, pStartNodeName, _, _, _)                                        \
    X(STR, pEndNodeName, _, _, _)                                          \
    X(STR, pMaterialName, _, _, _)                                         \
    X(FLOAT, fNodeAge, 0.5f, _, _, 0.5f)
class PropertyReflect_Trail : public PropertyReflect {
public:
    PROPERTYREFLECT_TRAIL_FIELDS(REFLECT_FIELD)
    int bRefPt = 0;  // set at Resolve: the names are reference points
    int iStartNodeIdx = -1;
    int iEndNodeIdx = -1;
    PropertyReflect_Trail() { type = PRT_PropertyReflect_Trail; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
