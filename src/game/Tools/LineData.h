#pragma once
// The authored records of lines: a line prop's "lineData" block (its type,
// its nodes and its settings) and the line settings of a model's rail lines.
#include "game/Reflection/ReflectRecord.h"

// Bit values: a line's type, and in query masks the types accepted (-1 any;
// another mask accepts a line only when all bits of its type are in it).
enum LineType {
    LT_WalkLine = 0x1,
    LT_WalkSpline = 0x2,
    LT_PlatformLinePath = 0x4,
    LT_PlatformSplinePath = 0x8,
    LT_Edge = 0x10,
    LT_PlaneLine = 0x20,
};

enum LineNodeType {
    LNT_LineNode_Line = 0,
    LNT_LineNode_Platform = 1,
    LNT_LineNode_PlaneLine = 2,
    LNT_MAX = 3,
};

enum PlatformNodeFlags {
    PNF_StopAtWaypoint = 1,  // a path iterator stops at this node
};

extern const EnumReflect LineTypeTable[];
extern const int LineTypeFlags;
extern const EnumReflect LineNodeTypeTable[];
extern const int LineNodeTypeFlags;
extern const EnumReflect PlatformNodeFlagsTable[];
extern const int PlatformNodeFlagsFlags;

// The keys every node class shares.
#define LINENODE_FIELDS(X)                                       \
    X(ENUM, type, LNT_LineNode_Line, LineNodeType, _)             \
    X(VEC3, vPos, (QVVector3::zero), _, _)                        \
    X(NAME, pName, _, _, _)
REFLECT_RECORD_CLASS(LineNode, LINENODE_FIELDS)

// A node of a walk line or spline.
class LineNode_Line : public LineNode {
public:
    float fRoll = 0.0f;  // not read from ini
};

// A node of a 2D-plane line.
class LineNode_PlaneLine : public LineNode {};

// A node of a platform path: how long a path iterator waits there and
// whether it stops.
#define LINENODE_PLATFORM_FIELDS(X)                              \
    X(FLOAT, fWaitTime, 0, _, _)                                  \
    X(FLAGS, iFlags, 0, PlatformNodeFlags, _)
REFLECT_RECORD_CLASS_BASE(LineNode_Platform, LINENODE_PLATFORM_FIELDS, LineNode)

extern const ClassCreatorReflect LineNodeClassCreateTable[];

// Settings of one line: its id (-1 matches every model line), a height
// offset and hard edges at its ends.
#define LINEPROPERTYDATA_FIELDS(X)                               \
    X(INT, iLineId, 0, _, _)                                      \
    X(FLOAT, fYoffset, 0, _, _)                                   \
    X(BOOLTYPE, bHasHardEdgeAtStart, 0, _, _)                     \
    X(BOOLTYPE, bHasHardEdgeAtEnd, 0, _, _)
REFLECT_RECORD_CLASS(LinePropertyData, LINEPROPERTYDATA_FIELDS)

// An authored line: its type, its nodes in order and its settings.
#define LINEDATA_FIELDS(X)                                       \
    X(ENUM, iLineType, 0, LineType, _)                            \
    X(RECORDPTRS, ppLineNode, _, LineNode, iLineNodeCount)        \
    X(RECORD, propertyData, _, LinePropertyData, _)
REFLECT_RECORD_CLASS(LineData, LINEDATA_FIELDS)

// Whether a record's "iLineType" is one a line can have: one of the types, or
// 0 (no type given). Any other number names nothing of the enumeration.
bool LineData_IsLineType(int type);

// The settings of a model's lines, one entry per line described.
#define LINEPROPERTIES_FIELDS(X) \
    X(RECORDS, pLinePropertyData, _, LinePropertyData, iLinePropertyDataCount)
REFLECT_RECORD_CLASS(LineProperties, LINEPROPERTIES_FIELDS)
