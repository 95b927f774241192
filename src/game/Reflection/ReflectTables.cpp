/*
 * Pairs enumerator names with their numbers so that reflected records can hold enumerations as
 * text. Each table ends in a row with a null name: the header declares the arrays without a size,
 * so that row is what marks the end for a reader. The flag word beside a table tells whether its
 * names stand alone or combine. Including the header also gives these const objects external
 * linkage, which namespace-scope constants lack by default in C++.
 */
#include "game/Reflection/ReflectTables.h"

const EnumReflect BoolTypeTable[] = {
    {"False", 0},
    {"True", 1},
    {nullptr, 0},
};
const int BoolTypeFlags = 0;

// The last three names are unions of the single bits. AnyMelee, 0x1061, is Physical,
// UlovBrennBlade, VenaHossBlade and Blade; AnyProjectile, 0x81E, is Lightning, BlasterRifle,
// Rifle, Blaster and Pistol; AnySecondary, 0x4780, is ChargeLaser, Mine, MiniGun, Rocket and
// Grenade. LaserBeam, 0x2000, belongs to none of them. A new kind joins a union only if the
// header's constant is changed too.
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
// The values are bits, yet the word is 0, so the names count as a plain enumeration and a union is
// written by its own name.
const int ItemTypeFlags = 0;

// None is -1, and a negative constant may not narrow to unsigned inside braces, hence its cast to
// 0xFFFFFFFF. Slot1 and RightHand are both 0, and Slot2 and LeftHand both 1, so a number alone
// does not tell which of the two names was written.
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
    {"DamageType_None", DamageType_None},
    {"DamageType_Blade", DamageType_Blade},
    {"DamageType_Blaster", DamageType_Blaster},
    {"DamageType_Region", DamageType_Region},
    {"DamageType_WorldCollision", DamageType_WorldCollision},
    {"DamageType_ForcePower", DamageType_ForcePower},
    {"DamageType_Explosion", DamageType_Explosion},
    {"DamageType_EMP", DamageType_EMP},
    {"DamageType_RocketExplosion", DamageType_RocketExplosion},
    {"DamageType_Mount", DamageType_Mount},
    {"DamageType_Electricity", DamageType_Electricity},
    {"DamageType_ShockWave", DamageType_ShockWave},
    {"DamageType_Physical", DamageType_Physical},
    {"DamageType_VarkosBeam", DamageType_VarkosBeam},
    {"DamageType_ForcePushedActor", DamageType_ForcePushedActor},
    {nullptr, 0},
};
const int DamageTypeFlags = 0;

// None is bit 0, so its value is 1 and not an empty set. All is bit 15, 0x8000, a bit of its own
// and not the union of the others, so code testing a set has to look for it separately.
const EnumReflect DamageTypeBitTable[] = {
    {"DamageTypeBit_None", DamageTypeBit_None},
    {"DamageTypeBit_Blade", DamageTypeBit_Blade},
    {"DamageTypeBit_Blaster", DamageTypeBit_Blaster},
    {"DamageTypeBit_Region", DamageTypeBit_Region},
    {"DamageTypeBit_WorldCollision", DamageTypeBit_WorldCollision},
    {"DamageTypeBit_ForcePower", DamageTypeBit_ForcePower},
    {"DamageTypeBit_Explosion", DamageTypeBit_Explosion},
    {"DamageTypeBit_EMP", DamageTypeBit_EMP},
    {"DamageTypeBit_RocketExplosion", DamageTypeBit_RocketExplosion},
    {"DamageTypeBit_Mount", DamageTypeBit_Mount},
    {"DamageTypeBit_Electricity", DamageTypeBit_Electricity},
    {"DamageTypeBit_ShockWave", DamageTypeBit_ShockWave},
    {"DamageTypeBit_Physical", DamageTypeBit_Physical},
    {"DamageTypeBit_VarkosBeam", DamageTypeBit_VarkosBeam},
    {"DamageTypeBit_ForcePushedActor", DamageTypeBit_ForcePushedActor},
    {"DamageTypeBit_All", DamageTypeBit_All},
    {nullptr, 0},
};
// Names combine into one mask: Blade (0x2) with Explosion (0x40) gives 0x42.
const int DamageTypeBitFlags = REFLECT_ACCUMULATE;

// Rows need not follow numeric order: CB_NumConsoleButtons, 7, stands before the Wiimote entries 4
// to 6. It is the count of the buttons 0 to 6, not a button.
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
