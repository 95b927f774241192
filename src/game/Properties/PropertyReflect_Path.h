#pragma once
// The records of the components that work on lines: rails (the lines drawn
// into an entity's model, switched as a whole or by groups) and the
// follow-path component (its entity moved along a line prop's path).
#include "game/Properties/PathIterator.h"
#include "game/Properties/PropertyReflect.h"
#include "game/Tools/LineData.h"

// A group of model lines (numbers from 1) and the state they take whenever
// the rails are switched on.
#define LINEGROUP_FIELDS(X)                        \
    X(INTLIST, pLineNumber, 0, _, lineCount)       \
    X(BOOLTYPE, bEnabled, 1, _, _)
REFLECT_RECORD_CLASS(LineGroup, LINEGROUP_FIELDS)

#define PROPERTYREFLECT_RAIL_FIELDS(X)                     \
    X(RECORD, properties, _, LineProperties, _)            \
    X(RECORDS, pGroup, _, LineGroup, lineGroupCounter)     \
    X(BOOLTYPE, bIsInitiallyActive, 1, _, _)               \
    X(STR, bEnableOnAnimationEventName, _, _, _)           \
    X(STR, bDisableOnAnimationEventName, _, _, _)          \
    X(STR, pMoveUpSound, _, _, _)                          \
    X(STR, pMoveDownSound, _, _, _)
class PropertyReflect_Rail : public PropertyReflect {
public:
    PROPERTYREFLECT_RAIL_FIELDS(REFLECT_FIELD)
    PropertyReflect_Rail() { type = PRT_PropertyReflect_Rail; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override;
};

// How the follow-path component turns its entity (the platform's turning
// modes, of which it uses PRT_MoveDir).
enum PlatformRotateType {
    PRT_None = 0,     // turn by the rates
    PRT_MoveDir = 1,  // face the path direction
    PRT_Max = 2,
};
extern const EnumReflect PlatformRotateTypeTable[];
extern const int PlatformRotateTypeFlags;

#define PROPERTYREFLECT_FOLLOWPATH_FIELDS(X)                             \
    X(STR, pPathName, _, _, _)                                           \
    X(ENUM, eMoveType, PMT_PingPong, PlatformMoveType, _)                \
    X(ENUM, eRotateType, PRT_None, PlatformRotateType, _)                \
    X(FLOAT, fMoveSpeed, 10.0f, _, _)                                    \
    X(FLOAT, fStartTime, 0.0f, _, _)                                     \
    X(FLOAT, fDistanceToStartSlowingDown, 0.0f, _, _)                    \
    X(FLOAT, fRollMaxSpeed, 1.5f, _, _)                                  \
    X(FLOAT, fRollRate, 0.0f, _, _)                                      \
    X(BYTE, bMoveBackwards, 0, _, _)                                     \
    X(BYTE, bStopInitially, 0, _, _)                                     \
    X(RECORDS, pNodeEvents, _, PlatformNodeEvent, iNodeEventCount)
class PropertyReflect_FollowPath : public PropertyReflect {
public:
    PROPERTYREFLECT_FOLLOWPATH_FIELDS(REFLECT_FIELD)
    unsigned char bUseLVE = 0;  // no key sets it
    PropertyReflect_FollowPath() { type = PRT_PropertyReflect_FollowPath; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override;
};
