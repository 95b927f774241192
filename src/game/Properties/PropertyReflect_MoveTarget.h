/*
 * Declares four independent records, one for each kind of movement target, all derived directly
 * from PropertyReflect. A field list gives each record its keys and starting values, and the
 * constructor stamps the type that tells the records apart. All four have a reference point name
 * and a target radius of 50 by default, but each list spells them out itself, so a change to one
 * does not reach the others.
 */
#pragma once
// The records of the movement-target components: jump points, boost points,
// slide targets and swing targets, which actors find by their searches and
// jump, slide or swing to.
#include "game/Properties/PropertyReflect.h"

// The vector's default is wrapped in parentheses so that the preprocessor takes (0, 0, 0) as one
// argument; without them its commas would shift the arguments that follow.
#define PROPERTYREFLECT_JUMPPOINT_FIELDS(X)            \
    X(STR, pDynamicAttachRefPointName, _, _, _)        \
    X(VEC3, vStaticAttachPoint, (0, 0, 0), _, _)       \
    X(BOOLTYPE, isPropStatic, 1, _, _)                 \
    X(BOOLTYPE, isSoftLock, 0, _, _)                   \
    X(FLOAT, fTargetRadius, 50.0f, _, _)               \
    X(FLOAT, fDirectionScale, 1000.0f, _, _)           \
    X(BOOLTYPE, bIsInitiallyActive, 1, _, _)
class PropertyReflect_JumpPoint : public PropertyReflect {
public:
    PROPERTYREFLECT_JUMPPOINT_FIELDS(REFLECT_FIELD)
    PropertyReflect_JumpPoint() { type = PRT_PropertyReflect_JumpPoint; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// This is the one target here without bIsInitiallyActive, so its record carries no starting state.
#define PROPERTYREFLECT_BOOST_FIELDS(X)        \
    X(STR, pRefPointAttachName, _, _, _)       \
    X(FLOAT, fTargetRadius, 50.0f, _, _)
class PropertyReflect_Boost : public PropertyReflect {
public:
    PROPERTYREFLECT_BOOST_FIELDS(REFLECT_FIELD)
    PropertyReflect_Boost() { type = PRT_PropertyReflect_Boost; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The speed and the distance past the target are separate keys, so changing fSlideSpeed leaves the
// 200 default of fDistanceToSlidePastTarget as it is.
#define PROPERTYREFLECT_SLIDETARGET_FIELDS(X)          \
    X(STR, pSetupFunc, _, _, _)                        \
    X(STR, pSlideTargetRefPointName, _, _, _)          \
    X(FLOAT, fSlideSpeed, 1000.0f, _, _)               \
    X(FLOAT, fDistanceToSlidePastTarget, 200.0f, _, _) \
    X(FLOAT, fTargetRadius, 50.0f, _, _)               \
    X(BOOLTYPE, bIsInitiallyActive, 1, _, _)
class PropertyReflect_SlideTarget : public PropertyReflect {
public:
    PROPERTYREFLECT_SLIDETARGET_FIELDS(REFLECT_FIELD)
    PropertyReflect_SlideTarget() { type = PRT_PropertyReflect_SlideTarget; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The two event names are strings in spite of their b prefix. They are apart from
// bIsInitiallyActive, which gives the starting state.
#define PROPERTYREFLECT_SWINGTARGET_FIELDS(X)          \
    X(STR, pSwingTargetRefPointName, _, _, _)          \
    X(FLOAT, fTargetRadius, 50.0f, _, _)               \
    X(BOOLTYPE, bIsInitiallyActive, 1, _, _)           \
    X(STR, bEnableOnAnimationEventName, _, _, _)       \
    X(STR, bDisableOnAnimationEventName, _, _, _)
class PropertyReflect_SwingTarget : public PropertyReflect {
public:
    PROPERTYREFLECT_SWINGTARGET_FIELDS(REFLECT_FIELD)
    PropertyReflect_SwingTarget() { type = PRT_PropertyReflect_SwingTarget; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
