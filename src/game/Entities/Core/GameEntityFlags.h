/*
 * Defines the bit masks that entity code sets and tests, split into separate sets for separate
 * words: gameEntityFlags, gamePropFlags, gamePropDescFlags, the descriptor's type bits and its
 * search mask. The sets reuse the same bit values, so a constant means something only against its
 * own word: 0x40 is GEFLAG_BoxCollision in one and GPDF_DisableClothUpdate in another. Only the
 * GEFLAG_ set has a named enum type and a reflection table; the rest are plain unsigned constants.
 */
#pragma once
// The game flags of an entity (GEFLAG_), as ini words.
#include "game/Reflection/Reflect.h"

// The unsigned base type is needed because GEFLAG_Moved takes bit 31. All 32 bits are in use, so a
// further flag needs another word.
enum GameEntityFlags : unsigned int {
    GEFLAG_StaticCollision = 0x1,
    GEFLAG_DynamicCollision = 0x2,
    GEFLAG_KinematicCollision = 0x4,
    GEFLAG_StartDisabled = 0x8,
    GEFLAG_DisableShadows = 0x10,
    GEFLAG_SphereCollision = 0x20,
    GEFLAG_BoxCollision = 0x40,
    GEFLAG_Sleeping = 0x80,
    GEFLAG_Player = 0x100,
    GEFLAG_TeamData = 0x200,
    GEFLAG_ValidAttackTarget = 0x400,
    GEFLAG_DisableDraw = 0x800,
    GEFLAG_Behemoth = 0x1000,
    GEFLAG_Mekkan = 0x2000,
    GEFLAG_ValidForceTarget = 0x4000,
    GEFLAG_DisableLines = 0x8000,
    GEFLAG_ApplyLVE = 0x10000,
    GEFLAG_Actor = 0x20000,
    GEFLAG_RespawnWithPlayer = 0x40000,
    GEFLAG_Frozen = 0x80000,
    GEFLAG_AttachedItem = 0x100000,
    GEFLAG_ForcePushedTarget = 0x200000,
    GEFLAG_DynamicLighting = 0x400000,
    GEFLAG_ExplicitVisibility = 0x800000,
    GEFLAG_ConvexHullCollision = 0x1000000,
    GEFLAG_Vexan = 0x2000000,
    GEFLAG_GruntMekkan = 0x4000000,
    GEFLAG_2DTargetTest = 0x8000000,
    GEFLAG_IgnoreTargetDistTest = 0x10000000,
    GEFLAG_DrawAtCameraPos = 0x20000000,
    GEFLAG_NoVisZoneCull = 0x40000000,
    GEFLAG_Moved = 0x80000000,
};

extern const EnumReflect GameEntityFlagsTable[];
extern const int GameEntityFlagsFlags;

// Instance flags (gamePropFlags).
enum : unsigned int {
    GPF_EnabledClear = 0x8,
    GPF_NoLineRead = 0x10000,
    GPF_NoDetach = 0x20000,
    // Not the same bit as GEFLAG_NoVisZoneCull, which is 0x40000000 in gameEntityFlags.
    GPF_NoVisZoneCull = 0x40000,
    GPF_TargetOnlyWhileUnleashed = 0x80000,
    GPF_ExtendTargetedRange = 0x100000,
    GPF_AutoSleep = 0x200000,
    GPF_ReactAfterForce = 0x400000,
    GPF_DynamicPhysicsOnly = 0x800000,
    GPF_IgnoreFog = 0x1000000,
    GPF_Lit = 0x2000000,
};

// Descriptor flags (gamePropDescFlags).
enum : unsigned int {
    GPDF_BladeSlice = 0x2,
    GPDF_JumpProp = 0x4,
    GPDF_Collision8 = 0x8,
    GPDF_IgnoreVisZone = 0x10,
    GPDF_ExtendTargetedRange = 0x20,
    GPDF_DisableClothUpdate = 0x40,
    GPDF_Collision80 = 0x80,
    GPDF_RefPointRadius = 0x100,
};

// Descriptor type bits.
enum : unsigned int {
    GEDT_ShapeMask = 0x7,
    GEDT_Sphere = 0x1,
    GEDT_Box = 0x2,
    // Two bits wide (bits 3 and 4), so it holds a group number from 0 to 3 once shifted down by 3.
    GEDT_DrawGroupMask = 0x18,
    GEDT_Destroyable = 0x40,
    GEDT_Cover = 0x80,
    GEDT_Throwable = 0x400,
    GEDT_Attractive = 0x800,
    GEDT_Directional = 0x1000,
    GEDT_Placed = 0x2000,
    GEDT_OwnMatrix = 0x20000000,
};

// Search-mask bits of game-entity types.
enum : unsigned int {
    GESM_BladeSlice = 0x200,
    GESM_Collision = 0x2000,
    // Tested before a QVProp is cast to GameEntity, so it may be set only for types whose
    // instances really are game entities.
    GESM_GameEntity = 0x20000,
};
