#pragma once
// The broadcast categories under which entities register, as ini words.
#include "game/Reflection/Reflect.h"

enum MsgListType : unsigned int {
    MLT_ForceTargets = 0x1,
    MLT_BladeTargets = 0x2,
    MLT_MoveTargets = 0x4,
    MLT_SlideTargets = 0x8,
    MLT_Actors = 0x10,
    MLT_InteractTargets = 0x20,
    MLT_SlicePropTargets = 0x40,
    MLT_SlideEnemyTargets = 0x80,
    MLT_Explosion = 0x100,
    MLT_ActorForceTargets = 0x200,
    MLT_LightningBall = 0x400,
};

extern const EnumReflect MsgListTypeTable[];
extern const int MsgListTypeFlags;
