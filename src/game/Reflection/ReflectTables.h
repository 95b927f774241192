#pragma once
// Enumeration tables shared by the records of actor data (the actor template,
// the attack data file, the placed-actor record). Each enumeration has its
// name table (`<Enum>Table`) and one flag word (`<Enum>Flags`): 0 for a plain
// enumeration, REFLECT_ACCUMULATE for a flag set.
#include "game/Reflection/Reflect.h"

// Item kinds as bits, with three combined names.
enum ItemType : unsigned int {
    ItemType_None = 0,
    ItemType_Blade = 0x1,
    ItemType_Pistol = 0x2,
    ItemType_Blaster = 0x4,
    ItemType_Rifle = 0x8,
    ItemType_BlasterRifle = 0x10,
    ItemType_VenaHossBlade = 0x20,
    ItemType_UlovBrennBlade = 0x40,
    ItemType_Grenade = 0x80,
    ItemType_Rocket = 0x100,
    ItemType_MiniGun = 0x200,
    ItemType_Mine = 0x400,
    ItemType_Lightning = 0x800,
    ItemType_Physical = 0x1000,
    ItemType_LaserBeam = 0x2000,
    ItemType_ChargeLaser = 0x4000,
    ItemType_AnyMelee = 0x1061,
    ItemType_AnyProjectile = 0x81E,
    ItemType_AnySecondary = 0x4780,
};

// The reticle an item shows (its name table is the attached items').
enum AttachItemReticle : int {
    AIR_Normal = 0,
    AIR_Grenade = 1,
    AIR_Rocket = 2,
    AIR_Minigun = 3,
    AIR_Vehicle = 4,
    AIR_Max = 5,
};

// Item slots of an actor; the right and left hands are slots 1 and 2.
enum ItemLocation : int {
    ItemLocation_None = -1,
    ItemLocation_Slot1 = 0,
    ItemLocation_RightHand = 0,
    ItemLocation_Slot2 = 1,
    ItemLocation_LeftHand = 1,
    ItemLocation_Slot3 = 2,
    ItemLocation_Slot4 = 3,
    ItemLocation_Slot5 = 4,
    ItemLocation_Slot6 = 5,
    ItemLocation_Slot7 = 6,
    ItemLocation_Slot8 = 7,
    ItemLocation_Max = 8,
};

// The kind of a hit. Explosion, WorldCollision, ShockWave and RocketExplosion
// are the area kinds. All and Max are code-only values (no ini name).
enum DamageType : unsigned int {
    DamageType_None = 0,
    DamageType_Blade = 1,
    DamageType_Blaster = 2,
    DamageType_Region = 3,
    DamageType_WorldCollision = 4,
    DamageType_ForcePower = 5,
    DamageType_Explosion = 6,
    DamageType_EMP = 7,
    DamageType_RocketExplosion = 8,
    DamageType_Mount = 9,
    DamageType_Electricity = 10,
    DamageType_ShockWave = 11,
    DamageType_Physical = 12,
    DamageType_VarkosBeam = 13,
    DamageType_ForcePushedActor = 14,
    DamageType_All = 15,
    DamageType_Max = 16,
};

// The set form of DamageType: the bit of a kind is 1 shifted by its value.
enum DamageTypeBit : unsigned int {
    DamageTypeBit_None = 1u << DamageType_None,
    DamageTypeBit_Blade = 1u << DamageType_Blade,
    DamageTypeBit_Blaster = 1u << DamageType_Blaster,
    DamageTypeBit_Region = 1u << DamageType_Region,
    DamageTypeBit_WorldCollision = 1u << DamageType_WorldCollision,
    DamageTypeBit_ForcePower = 1u << DamageType_ForcePower,
    DamageTypeBit_Explosion = 1u << DamageType_Explosion,
    DamageTypeBit_EMP = 1u << DamageType_EMP,
    DamageTypeBit_RocketExplosion = 1u << DamageType_RocketExplosion,
    DamageTypeBit_Mount = 1u << DamageType_Mount,
    DamageTypeBit_Electricity = 1u << DamageType_Electricity,
    DamageTypeBit_ShockWave = 1u << DamageType_ShockWave,
    DamageTypeBit_Physical = 1u << DamageType_Physical,
    DamageTypeBit_VarkosBeam = 1u << DamageType_VarkosBeam,
    DamageTypeBit_ForcePushedActor = 1u << DamageType_ForcePushedActor,
    DamageTypeBit_All = 1u << DamageType_All,
};

enum FlinchReaction : int {
    FR_None = 0,
    FR_Forward = 1,
    FR_Back = 2,
    FR_Left = 3,
    FR_Right = 4,
    FR_Down = 5,
    FR_ForwardStab = 6,
    FR_BackwardStab = 7,
    FR_BastionMekkan = 8,
    FR_LargeBack = 9,
    FR_LargeForward = 10,
    FR_WallCollision = 11,
    FR_ForcePushEnd = 12,
    FR_Blaster1 = 13,
    FR_Blaster2 = 14,
    FR_KnockdownForward = 15,
    FR_KnockdownBackward = 16,
    FR_Shock = 17,
};

enum ConsoleButton : int {
    CB_None = -1,
    CB_CrossOrA = 0,
    CB_SquareOrX = 1,
    CB_TriangleOrY = 2,
    CB_CircleOrB = 3,
    CB_WiimoteLeftRight = 4,
    CB_WiimoteUpDown = 5,
    CB_WiimoteNunchukUpDown = 6,
    CB_NumConsoleButtons = 7,
};

// "False" 0, "True" 1: the reading of the records' BoolType fields.
extern const EnumReflect BoolTypeTable[];
extern const int BoolTypeFlags;
extern const EnumReflect ItemTypeTable[];
extern const int ItemTypeFlags;
extern const EnumReflect ItemLocationTable[];
extern const int ItemLocationFlags;
extern const EnumReflect FlinchReactionTable[];
extern const int FlinchReactionFlags;
// The damage kinds, and one bit per kind (1 shifted by the kind) for sets of them.
extern const EnumReflect DamageTypeTable[];
extern const int DamageTypeFlags;
extern const EnumReflect DamageTypeBitTable[];
extern const int DamageTypeBitFlags;
extern const EnumReflect ConsoleButtonTable[];
extern const int ConsoleButtonFlags;
