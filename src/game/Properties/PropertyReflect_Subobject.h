#pragma once
// The records of the sub-object components: a sub-object of the entity's
// model switched by an animation event or the trap and warning messages, one
// shown or hidden by messages, and a bone looked up by name.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_SUBOBJECTENABLE_FIELDS(X)     \
    X(BOOLTYPE, bEnableOnEvent, 1, _, _, 1)           \
    X(BOOLTYPE, bTriggerOnce, 0, _, _)                \
    X(STR, pEventName, _, _, _)                       \
    X(STR, pSubobjectName, _, _, _)                   \
    X(BOOLTYPE, bUseOldSystem, 1, _, _, 1)            \
    X(BOOLTYPE, bStartEnabled, 1, _, _, 1)            \
    X(BOOLTYPE, bDisableOnStart, 0, _, _)
class PropertyReflect_SubobjectEnable : public PropertyReflect {
public:
    PROPERTYREFLECT_SUBOBJECTENABLE_FIELDS(REFLECT_FIELD)
    PropertyReflect_SubobjectEnable() { type = PRT_PropertyReflect_SubobjectEnable; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_SUBOBJECTVISIBILITY_FIELDS(X) \
    X(STR, pSubobjName, _, _, _)                      \
    X(BOOLTYPE, bVisible, 0, _, _)                    \
    X(BOOLTYPE, bFunctionOnOff, 0, _, _)
class PropertyReflect_SubobjectVisibility : public PropertyReflect {
public:
    PROPERTYREFLECT_SUBOBJECTVISIBILITY_FIELDS(REFLECT_FIELD)
    int iSubobjIdx = -1;  // resolved by the component's Init

    PropertyReflect_SubobjectVisibility() { type = PRT_PropertyReflect_SubobjectVisibility; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_SUBOBJECTCAMFACE_FIELDS(X) \
    X(STR, pBoneName, _, _, _)                     \
    X(BOOLTYPE, bConstrainToYAxis, 0, _, _)
class PropertyReflect_SubobjectCamFace : public PropertyReflect {
public:
    PROPERTYREFLECT_SUBOBJECTCAMFACE_FIELDS(REFLECT_FIELD)
    int iBoneIndex = -1;  // resolved by the component's Init

    PropertyReflect_SubobjectCamFace() { type = PRT_PropertyReflect_SubobjectCamFace; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
