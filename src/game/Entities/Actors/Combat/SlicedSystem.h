#pragma once
// Body parts an actor can lose: the slicing file an actor type names
// ("pActorSliceableDataFileName", section "ActorSliceableDataDefinition")
// lists the pieces that a hit may cut off, each with the meshes it hides,
// the stump meshes it shows, its reaction animations and the conditions of
// the cut. The records belong to the type; the per-piece status (attached or
// cut) belongs to each actor.
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Reflection/ReflectRecord.h"

class Actor;
class GameEntity;
class QVIni;
class QVVector3;
struct QVAnim;

// A piece's three animations, found in the type's animation set.
struct SlicePieceAnims {
    QVAnim* pActorAnim = nullptr;          // played when cut from the front
    QVAnim* pActorAnimBack = nullptr;      // played when cut from behind
    QVAnim* pActorAnimReaction = nullptr;  // the reaction afterwards
};

// One piece that can be cut off ("SlicePiece" or "SlicePieces" blocks, in
// order: the piece index is the position in that list). Only the first two
// entries of each name list are used.
#define SLICEPIECE_FIELDS(X)                                                              \
    X(STRLIST, pSubObjectName, _, _, iSubObjectNameCount)                                 \
    X(STRLIST, pSubObjectNameEnable, _, _, iSubObjectNameCountEnable)                     \
    X(STRLIST, pRefNodeName, _, _, iRefNodeNameCount)                                     \
    X(STRLIST, pFragName, _, _, iFragNameCount)                                           \
    X(FLOAT, fLifeTime, 10.0f, _, _, 10.0f)                                               \
    X(ENUM, ActorState, -1, ActorStates, _, -1)                                           \
    X(STR, pActorAnimName, _, _, _)                                                       \
    X(STR, pActorAnimNameBack, _, _, _)                                                   \
    X(STR, pActorAnimNameReaction, _, _, _)                                               \
    X(FLAGS, iDamageTypes, DamageTypeBit_Blade, DamageTypeBit, _, DamageTypeBit_Blade)    \
    X(STR, pAttackStateName, _, _, _)                                                     \
    X(INT, iRandomWeighting, 50, _, _, 50)                                                \
    X(INT, iRandomWeightingDeath, -1, _, _, -1)                                           \
    X(VEC3, vVelocity, (0.0f, 0.0f, 0.0f), _, _)                                          \
    X(BOOLTYPE, bUseDamageDirectionForForce, 0, _, _)                                     \
    X(FLOAT, fForce, 0.0f, _, _)                                                          \
    X(BYTE, bUseRayTest, 0, _, _)                                                         \
    X(ENUM, ActorStateRequired, -1, ActorStates, _, -1)                                   \
    X(BOOLTYPE, bUseForActorDeath, 1, _, _, 1)                                            \
    X(ENUM, eDisableItemLocation, -1, ItemLocation, _, -1)                                \
    X(STR, pEventName, _, _, _)                                                           \
    X(STR, pForceEventName, _, _, _)                                                      \
    X(INT, iDisableLink, -1, _, _, -1)                                                    \
    X(STR, pCollisionSound, _, _, _)                                                      \
    X(FLOAT, minCollisionSpeed, 1.0f, _, _, 1.0f)                                         \
    X(INT, iDisableAnimationIndex, -1, _, _, -1)                                          \
    X(STRLIST, pCollisionPropertyList, _, _, iCollisionPropertyCount)                     \
    X(BOOLTYPE, bDisableCollisionOnEvent, 0, _, _)                                        \
    X(BOOLTYPE, bNetworked, 0, _, _)                                                      \
    X(BOOLTYPE, bDisableIdleState, 0, _, _)                                               \
    X(FLOAT, fHealthPercentageToRemovePiece, -1.0f, _, _, -1.0f)                          \
    X(BOOLTYPE, bRearAttackOnly, 0, _, _)                                                 \
    X(BOOLTYPE, bHeadRemoved, 0, _, _)                                                    \
    X(BOOLTYPE, bResistForcePush, 1, _, _, 1)                                             \
    X(BOOLTYPE, bVardanShieldActive, 0, _, _)                                             \
    X(INT, iVardanShield_LinkCondition, -1, _, _, -1)                                     \
    X(INT, iRailID, -1, _, _, -1)
class SlicePiece : public EntityReflect {
public:
    SLICEPIECE_FIELDS(REFLECT_FIELD)
    // Filled when an actor of the type loads: mesh, stump mesh and ref point
    // indices on the type's model (-1 for none).
    int iSubObjectIndex[2] = {-1, -1};
    int iSubObjectIndexEnable[2] = {-1, -1};
    int iRefNodeIndex[2] = {-1, -1};
    int iSlicePieceID[2] = {-1, -1};
    SlicePieceAnims Anims;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// A fragment record ("FraggedPiece" or "FraggedPieces"): loaded and counted.
#define FRAGGEDPIECE_FIELDS(X)                                                           \
    X(FLOAT, fHealthToFragFrom, -1.0f, _, _, -1.0f)                                      \
    X(STR, pSubObjectName, _, _, _)                                                      \
    X(INT, iSubObjectIndex, -1, _, _, -1)                                                \
    X(STR, pRefNodeName, _, _, _)                                                        \
    X(STR, pFragName, _, _, _)                                                           \
    X(INT, iRefNodeIndex, -1, _, _, -1)                                                  \
    X(FLOAT, fFragForce, -1.0f, _, _, -1.0f)                                             \
    X(VEC3, vFragDirection, (0.0f, 0.0f, 0.0f), _, _)                                    \
    X(FLOAT, fLifeTime, 6.0f, _, _, 6.0f)                                                \
    X(FLAGS, iDamageTypes, DamageTypeBit_Blade, DamageTypeBit, _, DamageTypeBit_Blade)   \
    X(BOOLTYPE, bDisableSliceEventCheck, 0, _, _)                                        \
    X(BOOLTYPE, bDisableSliceEventObject, 0, _, _)                                       \
    X(STR, pCollisionSound, _, _, _)                                                     \
    X(FLOAT, minCollisionSpeed, 1.0f, _, _, 1.0f)                                        \
    X(BOOLTYPE, bNetworked, 0, _, _)
class FraggedPiece : public EntityReflect {
public:
    FRAGGEDPIECE_FIELDS(REFLECT_FIELD)
    int iSlicePieceID = -1;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The file's one record. An actor dies once iDestroyActorWhenTotalPiecesRemoved
// pieces are gone (-1: never).
#define ACTORSLICEABLEDATADEFINITION_FIELDS(X)                              \
    X(INT, bShatterSlicePiecesOnDeath, 0, _, _)                             \
    X(FLOAT, fSliceForce, -1.0f, _, _, -1.0f)                               \
    X(INT, iRandomForce_Min, 100, _, _, 100)                                \
    X(INT, iRandomForce_Max, 300, _, _, 300)                                \
    X(RECORDS, SlicePieces, _, SlicePiece, iSlicePieceCount)                \
    X(RECORDS, FraggedPieces, _, FraggedPiece, iFragPieceCount)             \
    X(STRLIST, pSubObjectName, _, _, iSubObjectNameCount)                   \
    X(INT, iDestroyActorWhenTotalPiecesRemoved, -1, _, _, -1)               \
    X(STR, pSliceSound, _, _, _)
REFLECT_RECORD_CLASS(ActorSliceableDataDefinition, ACTORSLICEABLEDATADEFINITION_FIELDS)

// Reads the section "ActorSliceableDataDefinition" of an open slicing file;
// null when the file has none.
ActorSliceableDataDefinition* SliceableData_Read(QVIni* ini);
// Opens and reads the slicing file of that disc name. Null, with one line of
// report, for a name that is absolute or climbs out with "..", a file that is
// missing or damaged, or one without the section.
ActorSliceableDataDefinition* SliceableData_Load(const char* fileName);

// The actor's own part of its type's slicing data, as it loads: every piece
// attached, nothing cut last, and the pieces' mesh and ref point indices
// found on the actor's model.
void SliceSystem_ResolveActor(Actor* actor);
// The type's slicing data of an actor, or null.
ActorSliceableDataDefinition* SliceSystem_Data(const Actor* actor);
// Cuts piece i off at once: hides its meshes, shows its stumps (not on the
// killing blow), plays its animation, requests its state and disables its
// item slot, fires its event; then marks it missing.
void SliceSystem_RemovePiece(Actor* actor, int piece, bool death, QVVector3* direction, GameEntity* source);
// Pieces now missing.
int SliceSystem_GetTotalPiecesRemoved(const Actor* actor);
// One line of the debug output for a blow that cut `cut` pieces off (the
// damage handler's report, beside the blow's own line): the piece cut last,
// by its first mesh, and how many more went with it. Nothing for none.
void SliceSystem_ReportCut(const Actor* actor, int cut);
// The reaction animation of the piece cut last, or null.
QVAnim* SliceSystem_CheckForReactionAnimation(const Actor* actor);
// Sliced actors always resist a force push.
bool SliceSystem_ResistForcePush();
