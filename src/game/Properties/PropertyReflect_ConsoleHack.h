#pragma once
// The record of the console hack: the rings of the hack display (each four
// coloured segments), the red strips, the start target, the reward, and how
// many repeats must be won in how long with the remote.
#include "game/Properties/PropertyReflect.h"

// The colour of one quadrant of a hack ring.
enum SegmentColour : int {
    SC_Black = 0,
    SC_Red = 1,
    SC_Green = 2,
    SC_Blue = 3,
    SC_MaxSegments = 4,
};
extern const EnumReflect SegmentColourTable[];
extern const int SegmentColourFlags;

#define SEGMENT_FIELDS(X) X(ENUM, colour, SC_Green, SegmentColour, _)
REFLECT_RECORD_CLASS(Segment, SEGMENT_FIELDS)

#define RING_FIELDS(X)                                \
    X(RECORDS, pSegment, _, Segment, iSegmentCount)   \
    X(INT, iRingNum, 0, _, _)
REFLECT_RECORD_CLASS(Ring, RING_FIELDS)

#define PROPERTYREFLECT_CONSOLEHACK_FIELDS(X)                                  \
    X(INT, iForceReward, 100, _, _, 100)                                       \
    X(VEC4, vStartCharge, (1.0f, 0.0f, 0.0f, 1.0f), _, _, 1.0f, 0.0f, 0.0f, 1.0f) \
    X(RECORDS, pRings, _, Ring, iRingCount)                                    \
    X(VEC3, vRedStrip1, (0.0f, 0.0f, 0.0f), _, _)                              \
    X(VEC3, vRedStrip2, (0.0f, 0.0f, 0.0f), _, _)                              \
    X(INT, iNumRepeatsWii, 3, _, _, 3)                                         \
    X(FLOAT, fTimeLimitWii, 20.0f, _, _, 20.0f)
class PropertyReflect_ConsoleHack : public PropertyReflect {
public:
    PROPERTYREFLECT_CONSOLEHACK_FIELDS(REFLECT_FIELD)
    PropertyReflect_ConsoleHack() { type = PRT_PropertyReflect_ConsoleHack; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pRings = nullptr;
        iRingCount = 0;
    }
    // Whether the record can be played: a first ring of four segments.
    bool IsPlayable() const { return iRingCount > 0 && pRings && pRings[0].iSegmentCount == 4; }
};
