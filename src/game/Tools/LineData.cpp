/*
 * Supplies the name tables and reflection records through which authored lines are read, together
 * with the check on a line's type number. The enum tables and the node creator table pair a text
 * name with a value or a creating function, and a null name closes each of them.
 */
#include "game/Tools/LineData.h"

const EnumReflect LineTypeTable[] = {
    {"LT_WalkLine", LT_WalkLine},
    {"LT_WalkSpline", LT_WalkSpline},
    {"LT_PlatformLinePath", LT_PlatformLinePath},
    {"LT_PlatformSplinePath", LT_PlatformSplinePath},
    {"LT_Edge", LT_Edge},
    {"LT_PlaneLine", LT_PlaneLine},
    {nullptr, 0},
};
const int LineTypeFlags = 0;

bool LineData_IsLineType(int type) {
    // Zero has to be accepted ahead of the scan: the only row holding it is the closing one, where
    // the loop stops.
    if (type == 0) return true;
    // Whole values are compared, so a mix such as 0x3 is refused although both of its bits are
    // types.
    for (const EnumReflect* e = LineTypeTable; e->pName; e++)
        if ((int)e->value == type) return true;
    return false;
}

const EnumReflect LineNodeTypeTable[] = {
    {"LNT_LineNode_Line", LNT_LineNode_Line},
    {"LNT_LineNode_Platform", LNT_LineNode_Platform},
    {"LNT_LineNode_PlaneLine", LNT_LineNode_PlaneLine},
    {"LNT_MAX", LNT_MAX},
    {nullptr, 0},
};
const int LineNodeTypeFlags = 0;

const EnumReflect PlatformNodeFlagsTable[] = {
    {"PNF_StopAtWaypoint", PNF_StopAtWaypoint},
    {nullptr, 0},
};
const int PlatformNodeFlagsFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL(LineNode, LINENODE_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(LineNode_Platform, LINENODE_PLATFORM_FIELDS, LineNode)
REFLECT_RECORD_REFLECTALL(LinePropertyData, LINEPROPERTYDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(LineData, LINEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(LineProperties, LINEPROPERTIES_FIELDS)

namespace {
template <class T>
EntityReflect* CreateNode() {
    return QV_NEW T;
}
}  // namespace

const ClassCreatorReflect LineNodeClassCreateTable[] = {
    {"LineNode_Line", CreateNode<LineNode_Line>},
    {"LineNode_PlaneLine", CreateNode<LineNode_PlaneLine>},
    {"LineNode_Platform", CreateNode<LineNode_Platform>},
    {nullptr, nullptr},
};
