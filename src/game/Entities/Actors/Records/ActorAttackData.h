/*
 * Declares each record of the attack data as one list of fields, which macros expand into class
 * members here and into reading code in the source file. The records nest: a definition holds
 * machines, a machine holds states, and a state holds transitions with conditions as well as
 * attacks with actions and effects. Reading fills the listed fields with names and numbers. The
 * pointers outside the lists, such as pAnim and pTargetState, are null until ActorDescriptor
 * resolves them, so reading has to come before resolving and resolving before use.
 */
#pragma once
// The attack data file of an actor type: its section "ActorAttackDataDefinition"
// holds a machine of attack states (each with its animation, the transitions
// out of it and the attacks whose actions and effects run inside windows of
// its animation) and named speed envelopes for animations. The file is
// released after reading: every string the records keep is a private copy.
#include "game/Reflection/ReflectRecord.h"

class Animation;
// The records hold nothing more than a pointer to it, so the full type is not needed here.
struct QVAnim;
class QVSound;

// Zero is All, which is also the default of aiAttackType: a state that says nothing is open to
// every kind. Restricting it takes an explicit AFSMMAI_None.
enum AFSMAIAttackType : int {
    AFSMMAI_All = 0,
    AFSMMAI_None = 1,
};
// Independent bits. Test them with a mask and not with equality, since a state may hold 1 + 4 = 5.
enum AttackStateFlags : unsigned int {
    AttackStateFlags_None = 0,
    AttackStateFlags_ShieldFront = 1,
    AttackStateFlags_ShieldRear = 2,
    AttackStateFlags_ForceAttack = 4,
    AttackStateFlags_ForcePushUpgrade = 8,
};
// One test per condition record. A transition that needs several tests lists several records in
// pConditions. The numbers are written out, so reordering the lines changes nothing.
enum ConditionType : int {
    ConditionType_None = 0,
    ConditionType_ButtonPressed = 1,
    ConditionType_ButtonHeld = 2,
    ConditionType_ButtonReleased = 3,
    ConditionType_ButtonPressedHeld = 4,
    ConditionType_ButtonStateHeld = 5,
    ConditionType_ButtonNotHeld = 6,
    // Out of numeric order: its value 21 belongs between EnemyBehind and InteractPropPresent.
    ConditionType_TargetBehind = 21,
    ConditionType_TargetHasLowHealth = 7,
    ConditionType_LeftFootForward = 8,
    ConditionType_RightFootForward = 9,
    ConditionType_TargetIsBlocking = 10,
    ConditionType_TargetIsProne = 11,
    ConditionType_ItemType = 12,
    ConditionType_EnemiesAllAround = 13,
    ConditionType_Reload = 14,
    ConditionType_SlideTargetAvailable = 15,
    ConditionType_NoJoystickMovement = 16,
    ConditionType_EnemyAttacking = 17,
    // The value 18 has no name, so the numbers step from 17 to 19.
    ConditionType_MovementDirectionBehind = 19,
    ConditionType_EnemyBehind = 20,
    ConditionType_InteractPropPresent = 22,
    ConditionType_SpecialSlideTarget = 23,
    ConditionType_NOT_SpecialSlideTarget = 24,
    ConditionType_HeightCheck = 25,
    ConditionType_Random = 26,
    ConditionType_Distance = 27,
    ConditionType_HoldTime = 28,
    ConditionType_ForceActorPropTarget = 29,
    ConditionType_AutoBlocking = 30,
    ConditionType_Running = 31,
    ConditionType_ComboLevelTwoActive = 32,
    ConditionType_AttackDelay = 33,
    ConditionType_TargetNotBeingAttacked = 34,
    ConditionType_HeavyAttackDelay = 35,
    ConditionType_DisabledState_StageOne = 36,
    ConditionType_DisabledState_StageTwo = 37,
    ConditionType_BossTarget = 38,
    ConditionType_OnTrispindleGun = 39,
    ConditionType_SabotageTargetAttackable = 40,
};
// Bits 0 to 11, which can be joined in the attackType field.
enum AttackType : unsigned int {
    AttackType_None = 0,
    AttackType_Melee = 0x1,
    AttackType_Shoot = 0x2,
    AttackType_ShootSecondary = 0x4,
    AttackType_Lightning = 0x8,
    AttackType_Jump = 0x10,
    AttackType_Force = 0x20,
    AttackType_Charge = 0x40,
    AttackType_Chameleon = 0x80,
    AttackType_Graple = 0x100,
    AttackType_ForceBlast = 0x200,
    AttackType_ForceThrow = 0x400,
    AttackType_SwarmTarget = 0x800,
    // Sets the low 31 bits, including those from 0x1000 upward that have no name yet, so a kind
    // added there is covered too. The top bit stays clear, which keeps the value positive in a
    // signed int.
    AttackType_All = 0x7FFFFFFF,
};
// Consecutive numbers, not bits. Joining two of them would give another type: 1 | 2 is 3,
// BlockDuringAttack.
enum ActionType : int {
    ActionType_None = 0,
    ActionType_ApplyDamage = 1,
    ActionType_ApplyAreaDamage = 2,
    ActionType_BlockDuringAttack = 3,
    ActionType_FireWeapon = 4,
    ActionType_Reload = 5,
    ActionType_StopMovement = 6,
    ActionType_TravelToTarget = 7,
    ActionType_TravelToGround = 8,
    ActionType_ForcePush = 9,
    ActionType_ForceBlast = 10,
};
// One bit per rule, so an action can carry any combination of them in its flags field.
enum AttackActionFlags : unsigned int {
    AttackActionFlags_None = 0,
    AttackActionFlags_AnimatedDeath = 0x1,
    AttackActionFlags_SwitchAnimatedDeath = 0x2,
    AttackActionFlags_RagdollFromAttack = 0x4,
    AttackActionFlags_RagdollFromWorld = 0x8,
    AttackActionFlags_RotateToAttacker = 0x10,
    AttackActionFlags_SingleEnemyOnly = 0x20,
    AttackActionFlags_DisablePushout = 0x40,
    AttackActionFlags_DisableLinkPos = 0x80,
    AttackActionFlags_Ignore = 0x100,
    AttackActionFlags_StunTarget = 0x200,
    AttackActionFlags_Turn180 = 0x400,
    AttackActionFlags_ProcessOnce = 0x800,
    AttackActionFlags_EnableNextTransitionAfterDamageContact = 0x1000,
    AttackActionFlags_IgnoreForceShield = 0x2000,
    AttackActionFlags_FlinchesThroughForceShield = 0x4000,
    AttackActionFlags_HeavyAttack = 0x8000,
};
// Field lists refer to this enum as ActorEffectType, while the enumerators and the names in the
// data begin with "EffectType_".
enum ActorEffectType : int {
    EffectType_None = 0,
    EffectType_CameraShakeByType = 1,
    EffectType_ControllerVibrate = 2,
    EffectType_EffectProperty = 3,
};
// Ordered by size, with 0 as the smallest. An effect that names no size gets Small, which is 1.
enum CameraShakeType : int {
    CameraShakeType_ExtraSmall = 0,
    CameraShakeType_Small = 1,
    CameraShakeType_Medium = 2,
    CameraShakeType_Large = 3,
    CameraShakeType_ExtraLarge = 4,
};

// Actor states that data files name (values of the state table); other states
// are given by number.
extern const EnumReflect ActorStatesTable[];
// Tables come in pairs built on the word that field lists use: ActorStates there goes with
// ActorStatesTable and ActorStatesFlags here. A new enum field needs both under the same word.
extern const int ActorStatesFlags;
// The game's input numbers an attack condition can watch (GIT_None -1 ... GIT_JumpLock 20).
extern const EnumReflect InputTypeTable[];
extern const int InputTypeFlags;
extern const EnumReflect AFSMAIAttackTypeTable[];
extern const int AFSMAIAttackTypeFlags;
extern const EnumReflect AttackStateFlagsTable[];
// The flags constant of the enum AttackStateFlags, hence the doubled ending.
extern const int AttackStateFlagsFlags;
extern const EnumReflect ConditionTypeTable[];
extern const int ConditionTypeFlags;
extern const EnumReflect AttackTypeTable[];
extern const int AttackTypeFlags;
extern const EnumReflect ActionTypeTable[];
extern const int ActionTypeFlags;
extern const EnumReflect AttackActionFlagsTable[];
extern const int AttackActionFlagsFlags;
extern const EnumReflect ActorEffectTypeTable[];
extern const int ActorEffectTypeFlags;
extern const EnumReflect CameraShakeTypeTable[];
extern const int CameraShakeTypeFlags;

// The columns are the kind of field, the member name, the default, the word that names the enum
// table, and the count member of an array. An underscore marks a column that the kind does not
// use. A condition that gives no window gets 0 to 1, and one that gives no input gets number 3,
// GIT_PrimaryAttack.
#define ACTORTRANSITIONCONDITION_FIELDS(X)                           \
    X(ENUM, type, ConditionType_None, ConditionType, _)              \
    X(ENUM, inputType, 3, InputType, _)                              \
    X(FLOAT, windowBegin, 0.0f, _, _)                                \
    X(FLOAT, windowEnd, 1.0f, _, _)                                  \
    X(FLOAT, fMinValue, 0.0f, _, _)                                  \
    X(FLOAT, fMaxValue, 1.0f, _, _)                                  \
    X(ENUM, itemLocation, ItemLocation_Slot1, ItemLocation, _)       \
    X(ENUM, itemType, ItemType_None, ItemType, _)
// Every member comes from the list, so the macro can write the whole class. Records with extra
// pointers, such as ActorTransition, spell their class out instead.
REFLECT_RECORD_CLASS(ActorTransitionCondition, ACTORTRANSITIONCONDITION_FIELDS)

struct AttackState;

// The RECORDS row yields two members: the array pConditions and its length
// iTransitionConditionCount.
#define ACTORTRANSITION_FIELDS(X)                                                      \
    X(STR, TargetName, _, _, _)                                                        \
    X(FLOAT, fTween, 0.0f, _, _)                                                       \
    X(FLOAT, linkPos, 0.0f, _, _)                                                      \
    X(FLOAT, targetLinkPos, 0.0f, _, _)                                                \
    X(RECORDS, pConditions, _, ActorTransitionCondition, iTransitionConditionCount)
// A transition whose TargetName matches no state is taken out when ActorDescriptor resolves the
// machine, so those that remain there have a target.
class ActorTransition : public EntityReflect {
public:
    ACTORTRANSITION_FIELDS(REFLECT_FIELD)
    AttackState* pTargetState = nullptr;  // the state named by "TargetName", once resolved
    // Its body comes from the reflect macro in the source file, which uses the same field list.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// Both window ends default to 0, so an action has to give its window to get one of any length. The
// four numbers of vOffset stand in parentheses because the commas between them would otherwise
// split them into separate macro arguments.
#define ACTORACTION_FIELDS(X)                                        \
    X(ENUM, type, ActionType_None, ActionType, _)                    \
    X(FLOAT, windowBegin, 0.0f, _, _)                                \
    X(FLOAT, windowEnd, 0.0f, _, _)                                  \
    X(FLAGS, flags, 0, AttackActionFlags, _)                         \
    X(VEC4, vOffset, (0.0f, 0.0f, 0.0f, 0.0f), _, _)                 \
    X(ENUM, flinchReaction, FR_None, FlinchReaction, _)              \
    X(FLOAT, damMultiplier, 0.0f, _, _)                              \
    X(FLOAT, colRadiusMultiplier, 1.0f, _, _)                        \
    X(FLOAT, areaEffectRadius, 0.0f, _, _)                           \
    X(FLOAT, knockbackSpeed, 1500.0f, _, _)                          \
    X(FLOAT, knockbackSpeedTargetEffectMult, 1.0f, _, _)             \
    X(FLOAT, hitSlowDownTime, -1.0f, _, _)                           \
    X(STR, pActionSoundName, _, _, _)
// The sound is made for each action separately, even when two share a name, and ActorDescriptor
// must destroy it before the record goes.
class ActorAction : public EntityReflect {
public:
    ACTORACTION_FIELDS(REFLECT_FIELD)
    QVSound* pActionSound = nullptr;  // made from "pActionSoundName" when the type resolves
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The field time can be read from the file, but resolving overwrites it with the window's length
// in seconds whenever the state has an animation. A value from the file lasts just in states
// without one.
#define ACTOREFFECT_FIELDS(X)                                             \
    X(ENUM, type, EffectType_None, ActorEffectType, _)                    \
    X(FLOAT, windowBegin, 0.0f, _, _)                                     \
    X(FLOAT, windowEnd, 0.0f, _, _)                                       \
    X(ENUM, cameraShakeType, CameraShakeType_Small, CameraShakeType, _)   \
    X(FLOAT, translation, 200.0f, _, _)                                   \
    X(FLOAT, rotation, 2.0f, _, _)                                        \
    X(FLOAT, duration, 1.0f, _, _)                                        \
    X(INT, bScale, 0, _, _)                                               \
    X(INT, bTriggerOnlyIfHit, 0, _, _)                                    \
    X(FLOAT, time, 0.0f, _, _)                                            \
    X(INT, trailID, 0, _, _)                                              \
    X(FLOAT, fUser0, 0.0f, _, _)                                          \
    X(FLOAT, fUser1, 0.0f, _, _)                                          \
    X(FLOAT, fUser2, 0.0f, _, _)
REFLECT_RECORD_CLASS(ActorEffect, ACTOREFFECT_FIELDS)

#define ACTORATTACK_FIELDS(X)                                     \
    X(FLAGS, attackType, 0, AttackType, _)                        \
    X(INT, unstoppable, 0, _, _)                                  \
    X(ENUM, itemLocation, ItemLocation_Slot1, ItemLocation, _)    \
    X(RECORDS, pActions, _, ActorAction, iActionCount)            \
    X(RECORDS, pEffects, _, ActorEffect, iEffectCount)
REFLECT_RECORD_CLASS(ActorAttack, ACTORATTACK_FIELDS)

#define ATTACKSTATE_FIELDS(X)                                        \
    X(STR, name, _, _, _)                                            \
    X(STR, anim, _, _, _)                                            \
    X(ENUM, actorState, -1, ActorStates, _)                          \
    X(ENUM, aiAttackType, AFSMMAI_All, AFSMAIAttackType, _)          \
    X(FLAGS, flags, 0, AttackStateFlags, _)                          \
    X(FLOAT, globalLinkPos, 0.0f, _, _)                              \
    X(STR, globalStateLeft, _, _, _)                                 \
    X(STR, globalStateRight, _, _, _)                                \
    X(FLOAT, turnSpeed, 720.0f, _, _)                                \
    X(FLOAT, animSpeed, 1.0f, _, _)                                  \
    X(FLOAT, BlockBegin, 0.0f, _, _)                                 \
    X(FLOAT, BlockEnd, 0.0f, _, _)                                   \
    X(FLOAT, fAdditionalTargetRange, -1.0f, _, _)                    \
    X(RECORDS, pTransitions, _, ActorTransition, iTransitionCount)   \
    X(RECORDS, pAttacks, _, ActorAttack, iAttackCount)
struct AttackState : public EntityReflect {
    // The name is what transitions and the two global keys are matched against, ignoring case. If
    // two states share a name, the first one is found. The strings stay after resolving, next to
    // the pointers made from them.
    ATTACKSTATE_FIELDS(REFLECT_FIELD)
    // Filled when the type resolves: the states named by the two global keys, the animation named by "anim".
    AttackState* pGlobalLeft = nullptr;
    // Null when the key is absent or names no state. Unlike a transition without a target, this
    // does not remove anything, so test it before use.
    AttackState* pGlobalRight = nullptr;
    // Null in a resolved machine means that the state's animation is "None". States whose
    // animation could not be found are dropped.
    QVAnim* pAnim = nullptr;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// One attack machine.
#define ATTACKFSM_FIELDS(X) X(RECORDS, pStates, _, AttackState, iStateCount)
// The definition can hold several machines, but ActorDescriptor resolves and searches just the
// first, so in the others the extra pointers stay null.
REFLECT_RECORD_CLASS(AttackFSM, ATTACKFSM_FIELDS)

// An envelope: one value per "pEnvelopePair" line, in line order.
#define ENVELOPEDATA_FIELDS(X) X(FLOATLIST, pEnvelopePair, 0.0f, _, iEnvelopePairCount)
REFLECT_RECORD_CLASS(EnvelopeData, ENVELOPEDATA_FIELDS)

#define ANIMENVELOPEDATA_FIELDS(X)               \
    X(NAME, pName, _, _, _)                      \
    X(FLOAT, fSpeedMultiplier, 1.0f, _, _)       \
    X(RECORD, envelope, _, EnvelopeData, _)
REFLECT_RECORD_CLASS(AnimEnvelopeData, ANIMENVELOPEDATA_FIELDS)

#define ANIMENVELOPES_FIELDS(X) X(RECORDS, pAnimEnvelope, _, AnimEnvelopeData, iAnimEnvelopeCount)
REFLECT_RECORD_CLASS(AnimEnvelopes, ANIMENVELOPES_FIELDS)

// No key fills it.
class GlobalInfo : public EntityReflect {
public:
    // Reports no line as taken, whatever it is given.
    int ReflectAll(QVIniLine*, ReflectMethod) override { return 0; }
};

// The whole file. Its ReflectAll never reports a line as taken.
#define ACTORATTACKDATADEFINITION_FIELDS(X)                        \
    X(RECORDS, pAttackFSM, _, AttackFSM, iAttackCount)             \
    X(RECORDS, pAnimEnvelope, _, AnimEnvelopes, iAnimEnvelopeCount)
class ActorAttackDataDefinition : public EntityReflect {
public:
    // Kept out of the field list, so reading the section does not fill it or its count.
    GlobalInfo* pGlobalInfo = nullptr;
    int iGlobalInfoCount = 0;
    // The iAttackCount made here counts the machines in pAttackFSM. The member of the same name in
    // AttackState counts that state's attacks.
    ACTORATTACKDATADEFINITION_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// Reads the section "ActorAttackDataDefinition" of an open compiled ini into
// a new definition (Init, every line of the section, LoadDone); null when the
// file has no such section. The caller releases it with Deinit and delete.
ActorAttackDataDefinition* ActorAttackData_Read(QVIni* ini);
