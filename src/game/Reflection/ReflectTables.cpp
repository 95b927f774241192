#include "game/Reflection/ReflectTables.h"

const EnumReflect BoolTypeTable[] = {
    {"False", 0},
    {"True", 1},
    {nullptr, 0},
};
const int BoolTypeFlags = 0;

const EnumReflect ItemTypeTable[] = {
    {"ItemType_None", ItemType_None},
    {"ItemType_Blade", ItemType_Blade},
    {"ItemType_Pistol", ItemType_Pistol},
    {"ItemType_Blaster", ItemType_Blaster},
    {"ItemType_Rifle", ItemType_Rifle},
    {"ItemType_BlasterRifle", ItemType_BlasterRifle},
    {"ItemType_VenaHossBlade", ItemType_VenaHossBlade},
    {"ItemType_UlovBrennBlade", ItemType_UlovBrennBlade},
    {"ItemType_Grenade", ItemType_Grenade},
    {"ItemType_Rocket", ItemType_Rocket},
    {"ItemType_MiniGun", ItemType_MiniGun},
    {"ItemType_Mine", ItemType_Mine},
    {"ItemType_Lightning", ItemType_Lightning},
    {"ItemType_Physical", ItemType_Physical},
    {"ItemType_LaserBeam", ItemType_LaserBeam},
    {"ItemType_ChargeLaser", ItemType_ChargeLaser},
    {"ItemType_AnyMelee", ItemType_AnyMelee},
    {"ItemType_AnyProjectile", ItemType_AnyProjectile},
    {"ItemType_AnySecondary", ItemType_AnySecondary},
    {nullptr, 0},
};
const int ItemTypeFlags = 0;

const EnumReflect ItemLocationTable[] = {
    {"ItemLocation_None", (unsigned int)ItemLocation_None},
    {"ItemLocation_Slot1", ItemLocation_Slot1},
    {"ItemLocation_RightHand", ItemLocation_RightHand},
    {"ItemLocation_Slot2", ItemLocation_Slot2},
    {"ItemLocation_LeftHand", ItemLocation_LeftHand},
    {"ItemLocation_Slot3", ItemLocation_Slot3},
    {"ItemLocation_Slot4", ItemLocation_Slot4},
    {"ItemLocation_Slot5", ItemLocation_Slot5},
    {"ItemLocation_Slot6", ItemLocation_Slot6},
    {"ItemLocation_Slot7", ItemLocation_Slot7},
    {"ItemLocation_Slot8", ItemLocation_Slot8},
    {nullptr, 0},
};
const int ItemLocationFlags = 0;

const EnumReflect FlinchReactionTable[] = {
    {"FR_None", FR_None},
    {"FR_Forward", FR_Forward},
    {"FR_Back", FR_Back},
    {"FR_Left", FR_Left},
    {"FR_Right", FR_Right},
    {"FR_Down", FR_Down},
    {"FR_ForwardStab", FR_ForwardStab},
    {"FR_BackwardStab", FR_BackwardStab},
    {"FR_BastionMekkan", FR_BastionMekkan},
    {"FR_LargeBack", FR_LargeBack},
    {"FR_LargeForward", FR_LargeForward},
    {"FR_WallCollision", FR_WallCollision},
    {"FR_ForcePushEnd", FR_ForcePushEnd},
    {"FR_Blaster1", FR_Blaster1},
    {"FR_Blaster2", FR_Blaster2},
    {"FR_KnockdownForward", FR_KnockdownForward},
    {"FR_KnockdownBackward", FR_KnockdownBackward},
    {"FR_Shock", FR_Shock},
    {nullptr, 0},
};
const int FlinchReactionFlags = 0;

const EnumReflect DamageTypeTable[] = {
    {"DamageType_None", 0},
    {"DamageType_Blade", 1},
    {"DamageType_Blaster", 2},
    {"DamageType_Region", 3},
    {"DamageType_WorldCollision", 4},
    {"DamageType_ForcePower", 5},
    {"DamageType_Explosion", 6},
    {"DamageType_EMP", 7},
    {"DamageType_RocketExplosion", 8},
    {"DamageType_Mount", 9},
    {"DamageType_Electricity", 10},
    {"DamageType_ShockWave", 11},
    {"DamageType_Physical", 12},
    {"DamageType_VarkosBeam", 13},
    {"DamageType_ForcePushedActor", 14},
    {nullptr, 0},
};
const int DamageTypeFlags = 0;

const EnumReflect DamageTypeBitTable[] = {
    {"DamageTypeBit_None", 0x1},
    {"DamageTypeBit_Blade", 0x2},
    {"DamageTypeBit_Blaster", 0x4},
    {"DamageTypeBit_Region", 0x8},
    {"DamageTypeBit_WorldCollision", 0x10},
    {"DamageTypeBit_ForcePower", 0x20},
    {"DamageTypeBit_Explosion", 0x40},
    {"DamageTypeBit_EMP", 0x80},
    {"DamageTypeBit_RocketExplosion", 0x100},
    {"DamageTypeBit_Mount", 0x200},
    {"DamageTypeBit_Electricity", 0x400},
    {"DamageTypeBit_ShockWave", 0x800},
    {"DamageTypeBit_Physical", 0x1000},
    {"DamageTypeBit_VarkosBeam", 0x2000},
    {"DamageTypeBit_ForcePushedActor", 0x4000},
    {"DamageTypeBit_All", 0x8000},
    {nullptr, 0},
};
const int DamageTypeBitFlags = REFLECT_ACCUMULATE;

const EnumReflect ConsoleButtonTable[] = {
    {"CB_None", (unsigned int)CB_None},
    {"CB_CrossOrA", CB_CrossOrA},
    {"CB_SquareOrX", CB_SquareOrX},
    {"CB_TriangleOrY", CB_TriangleOrY},
    {"CB_CircleOrB", CB_CircleOrB},
    {"CB_NumConsoleButtons", CB_NumConsoleButtons},
    {"CB_WiimoteLeftRight", CB_WiimoteLeftRight},
    {"CB_WiimoteUpDown", CB_WiimoteUpDown},
    {"CB_WiimoteNunchukUpDown", CB_WiimoteNunchukUpDown},
    {nullptr, 0},
};
const int ConsoleButtonFlags = 0;
