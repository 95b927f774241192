/*
 * Maps the ini words of the broadcast categories to their enum values; the row with a null name
 * ends the table.
 */
#include "game/Messages/MsgListType.h"

const EnumReflect MsgListTypeTable[] = {
    {"MLT_ForceTargets", MLT_ForceTargets},
    {"MLT_BladeTargets", MLT_BladeTargets},
    {"MLT_MoveTargets", MLT_MoveTargets},
    {"MLT_SlideTargets", MLT_SlideTargets},
    {"MLT_Actors", MLT_Actors},
    {"MLT_InteractTargets", MLT_InteractTargets},
    {"MLT_SlicePropTargets", MLT_SlicePropTargets},
    {"MLT_SlideEnemyTargets", MLT_SlideEnemyTargets},
    {"MLT_Explosion", MLT_Explosion},
    {"MLT_ActorForceTargets", MLT_ActorForceTargets},
    {"MLT_LightningBall", MLT_LightningBall},
    {nullptr, 0},
};
// Each category is a separate bit, so 0x1 and 0x4 combine to 0x5.
const int MsgListTypeFlags = REFLECT_ACCUMULATE;
