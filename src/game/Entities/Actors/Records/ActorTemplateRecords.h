/*
 * Builds the tuning records from field-list macros, so that one row gives both a member with its
 * default and the key that fills it. A row holds the kind, the name, the default, the enum or
 * record type and the member that counts a list, with _ where the kind has no use for a column.
 * Records made of keys alone go through REFLECT_RECORD_CLASS; those that also keep looked-up
 * pointers or indices are written out as classes, expand their list with REFLECT_FIELD and declare
 * ReflectAll themselves. A record named in another's RECORD or RECORDS row has to be declared
 * first.
 */
#pragma once
// The records nested in the actor template: animation sets, movement and
// look-at tuning, jump targets, combat records and the records of machines
// and vehicles. Each lists its keys once (see ReflectRecord.h); the field
// names are the ini keys.
#include "game/GameUser/FireRateController.h"
#include "game/Reflection/ReflectRecord.h"

// A forward declaration is enough, because the records only hold pointers to animations and never
// look inside one.
struct QVAnim;

// Choices for the type key of StepUpAnimNames. They are plain numbers and not bits, so a set has
// exactly one. The default is SAT_BruteMekkan, so an entry that leaves the key out counts as a set
// for that kind.
enum StepupAnimType : int {
    SAT_BruteMekkan = 0,
    SAT_GruntMekkan = 1,
    SAT_TrispindleMekkan = 2,
};
// The single value is also the default of the type key in DanceAnimSet, so a set without the key
// reads the same as one that names it.
enum DanceType : int {
    DT_JWMekkan = 0,
};
// One bit for each behaviour, so values combine with OR: VCF_Block with VCF_Sprint is 0x1 | 0x10 =
// 0x11. VardanCombatData reads them through a FLAGS row that starts at 0, so no behaviour is
// flagged until the data names it. The bits in use run without a gap from 0x1 to 0x100, so a
// further flag has to take 0x200 or higher; reusing a value would make two names switch together.
enum VardanCombatFlags : unsigned int {
    VCF_None = 0,
    VCF_Block = 0x1,
    VCF_Emote = 0x2,
    VCF_JumpBack = 0x4,
    VCF_Strafe = 0x8,
    VCF_Sprint = 0x10,
    VCF_Lightning = 0x20,
    VCF_JumpDodge = 0x40,
    VCF_Shield = 0x80,
    VCF_Banter = 0x100,
};
// Bits that combine, so TRT_Yaw with TRT_Pitch is 1 | 2 = 3, and code has to test them with a mask
// and not with ==. There is no name for zero: the rotateType row of TurretData starts at TRT_Yaw,
// so a turret record begins with that bit already set.
enum TurretRotateType : unsigned int {
    TRT_Yaw = 1,
    TRT_Pitch = 2,
    TRT_YawNew = 4,
    TRT_PitchNew = 8,
};
// Each enum has a name table and an int of reflection flags, named after the enum with Table and
// Flags added; that is how VardanCombatFlags comes to have VardanCombatFlagsFlags. The arrays are
// declared without a size, so sizeof cannot count their rows here and the end has to be marked
// inside the table, as the null name does in the tables of ActorTemplateReflect.cpp.
extern const EnumReflect StepupAnimTypeTable[];
extern const int StepupAnimTypeFlags;
extern const EnumReflect DanceTypeTable[];
extern const int DanceTypeFlags;
extern const EnumReflect VardanCombatFlagsTable[];
extern const int VardanCombatFlagsFlags;
extern const EnumReflect TurretRotateTypeTable[];
extern const int TurretRotateTypeFlags;
// Kinds of move target (TMT_None -1 to TMT_WallJump180 15) as jump targets name them.
extern const EnumReflect TargetMoveTypeTable[];
// The iType row of ActorJumpTarget starts at 0 and not at TMT_None, which is -1. A jump target
// without that key therefore has a real move type from the start, and a target meant to have none
// must say so.
extern const int TargetMoveTypeFlags;

// ---- animation sets --------------------------------------------------------

#define ATTACKANIMNAMES_FIELDS(X) \
    X(STR, pStart, _, _, _)       \
    X(STR, pIdle, _, _, _)        \
    X(STR, pFire, _, _, _)        \
    X(STR, pEnd, _, _, _)
// The STR rows have _ in the default column, as text has no default to give. The record keeps
// names alone: it has no member for a looked-up QVAnim, so whoever resolves these names has to
// store the result elsewhere, unlike ForceHoldEvent or ShieldData further down, which carry their
// own pointers.
REFLECT_RECORD_CLASS(AttackAnimNames, ATTACKANIMNAMES_FIELDS)

#define SHIMMYFASTANIMNAMES_FIELDS(X) \
    X(STR, pStart, _, _, _)           \
    X(STR, pStop, _, _, _)            \
    X(STR, pLoop, _, _, _)            \
    X(STR, pTurn90, _, _, _)          \
    X(STR, pTurn180, _, _, _)
REFLECT_RECORD_CLASS(ShimmyFastAnimNames, SHIMMYFASTANIMNAMES_FIELDS)

#define STRAFEIDLEANIMNAMES_FIELDS(X)                  \
    X(ENUM, animType, ItemType_None, ItemType, _)      \
    X(STR, pIdle, _, _, _)                             \
    X(STR, pForward, _, _, _)                          \
    X(STR, pLeft, _, _, _)                             \
    X(STR, pRight, _, _, _)                            \
    X(STR, pLeftToForward, _, _, _)                    \
    X(STR, pRightToForward, _, _, _)                   \
    X(STR, pReload, _, _, _)
REFLECT_RECORD_CLASS(StrafeIdleAnimNames, STRAFEIDLEANIMNAMES_FIELDS)

#define STRAFERUNANIMNAMES_FIELDS(X)              \
    X(ENUM, animType, ItemType_None, ItemType, _) \
    X(STR, pForward, _, _, _)                     \
    X(STR, pLeft, _, _, _)                        \
    X(STR, pRight, _, _, _)                       \
    X(STR, pBackLeft, _, _, _)                    \
    X(STR, pBackRight, _, _, _)                   \
    X(STR, pBack, _, _, _)
REFLECT_RECORD_CLASS(StrafeRunAnimNames, STRAFERUNANIMNAMES_FIELDS)

#define SECONDARYANIMNAMES_FIELDS(X)          \
    X(STR, pAnimName_Start, _, _, _)          \
    X(STR, pAnimName_Loop, _, _, _)           \
    X(STR, pAnimName_Fire, _, _, _)           \
    X(STR, pAnimName_End, _, _, _)            \
    X(ENUM, type, ItemType_None, ItemType, _) \
    X(BOOLTYPE, bLocked, 1, _, _)             \
    X(INT, iEnableOverrideNode, 1, _, _)      \
    X(FLOAT, rotSpeed, 0.9f, _, _)
REFLECT_RECORD_CLASS(SecondaryAnimNames, SECONDARYANIMNAMES_FIELDS)

// One list of driver animation names ("pName", one line per name).
#define DRIVERANIMNAMES_FIELDS(X) X(STRLIST, pName, _, _, count)
REFLECT_RECORD_CLASS(DriverAnimNames, DRIVERANIMNAMES_FIELDS)

#define STEPUPANIMNAMES_FIELDS(X)                          \
    X(STR, pForward, _, _, _)                              \
    X(STR, pForwardReact, _, _, _)                         \
    X(STR, pForwardDeath, _, _, _)                         \
    X(STR, pForwardDeathAlt, _, _, _)                      \
    X(STR, pBackward, _, _, _)                             \
    X(STR, pBackwardReact, _, _, _)                        \
    X(STR, pBackwardDeath, _, _, _)                        \
    X(STR, pBackwardDeathAlt, _, _, _)                     \
    X(STR, pDown, _, _, _)                                 \
    X(STR, pDownBig, _, _, _)                              \
    X(ENUM, type, SAT_BruteMekkan, StepupAnimType, _)
REFLECT_RECORD_CLASS(StepUpAnimNames, STEPUPANIMNAMES_FIELDS)

#define STEPUPNAMES_FIELDS(X) X(STRLIST, pAnimName, _, _, count)
REFLECT_RECORD_CLASS(StepUpNames, STEPUPNAMES_FIELDS)

#define DANCEANIMSET_FIELDS(X)                  \
    X(STRLIST, ppAnimName, _, _, animCount)     \
    X(ENUM, type, DT_JWMekkan, DanceType, _)    \
    X(FLOAT, danceTime, 10.0f, _, _)
REFLECT_RECORD_CLASS(DanceAnimSet, DANCEANIMSET_FIELDS)

// Taunt animations of the boss records.
#define TAUNT_FIELDS(X) X(STRLIST, pAnimName, _, _, animCount)
REFLECT_RECORD_CLASS(Taunt, TAUNT_FIELDS)

// ---- movement, jump targets, look-at ---------------------------------------

#define SPRINTPARAMS_FIELDS(X)                   \
    X(FLOAT, fStartBlendPercentage, 0.2f, _, _)  \
    X(FLOAT, fStartDelayBeforeSlowdown, 0.3f, _, _) \
    X(FLOAT, fSprintStopBlendPercentage, 0.2f, _, _) \
    X(FLOAT, fSpeedUpPercentage, 0.1f, _, _)     \
    X(FLOAT, fDelayBeforeSlowdown, 0.3f, _, _)   \
    X(FLOAT, fSlowDownRate, 1.0f, _, _)          \
    X(FLOAT, fPressedBlendMinPercentage, 0.5f, _, _) \
    X(FLOAT, fTargetBlendRate, 0.1f, _, _)       \
    X(FLOAT, fTurnSpeed, 5.0f, _, _)             \
    X(FLOAT, fDamage, 0.0f, _, _)
REFLECT_RECORD_CLASS(SprintParams, SPRINTPARAMS_FIELDS)

// A point on the actor that another actor can jump to.
#define ACTORJUMPTARGET_FIELDS(X)                     \
    X(STR, pAttachRefPtName, _, _, _)                 \
    X(STR, pSetupFunc, _, _, _)                       \
    X(ENUM, iType, 0, TargetMoveType, _)              \
    X(INT, iGroupId, 0, _, _)                         \
    X(BOOLTYPE, bDisableTargetLinkCheck, 0, _, _)     \
    X(BOOLTYPE, bEnableWhenOtherPointsInUse, 0, _, _) \
    X(FLOAT, fMaxHeight, 3.0f, _, _)                  \
    X(FLOAT, fMinHeight, -2.0f, _, _)                 \
    X(FLOAT, fMaxDriverHeight, 1.2f, _, _)            \
    X(FLOAT, fMaxPassengerHeight, 3.0f, _, _)         \
    X(INT, iAttachRefPtIndex, -1, _, _)               \
    X(FLOAT, fTargetSphereRadius, 0.5f, _, _)
REFLECT_RECORD_CLASS(ActorJumpTarget, ACTORJUMPTARGET_FIELDS)

#define ACTIVEPROMPTBUTTON_FIELDS(X) X(ENUM, ePromptButton, CB_CrossOrA, ConsoleButton, _)
REFLECT_RECORD_CLASS(ActivePromptButton, ACTIVEPROMPTBUTTON_FIELDS)

// The prompt shown at the actor's jump targets.
#define JUMPTARGETHUDINFO_FIELDS(X)                                         \
    X(RECORDS, pActivePromptButton, _, ActivePromptButton, promptButtonCount) \
    X(ENUM, eButtonToSpam, CB_None, ConsoleButton, _)                       \
    X(BOOLTYPE, eCentreButton, 0, _, _)                                     \
    X(FLOAT, fMetersAbovePlayer, 1.0f, _, _)
REFLECT_RECORD_CLASS(JumpTargetHudInfo, JUMPTARGETHUDINFO_FIELDS)

// One inverse-kinematics leg chain.
#define IKDATA_FIELDS(X)                  \
    X(NAME, pName, _, _, _)               \
    X(STR, pBone0Name, _, _, _)           \
    X(STR, pBone1Name, _, _, _)           \
    X(STR, pBone2Name, _, _, _)           \
    X(STR, pRotateBoneName, _, _, _)      \
    X(FLOAT, startOffset, 50.0f, _, _)    \
    X(FLOAT, endOffset, -50.0f, _, _)     \
    X(FLOAT, slopeModifier, 0.0f, _, _)   \
    X(FLOAT, startDistance, 40.0f, _, _)  \
    X(FLOAT, endDistance, 20.0f, _, _)
REFLECT_RECORD_CLASS(IKData, IKDATA_FIELDS)

// Bones turned towards a look-at target (head) or an aim (arms).
#define HEADLOOKATDATA_FIELDS(X)              \
    X(STRLIST, pBoneName, _, _, boneCount)    \
    X(FLOAT, yawRate, 0.0f, _, _)             \
    X(FLOAT, pitchRate, 0.0f, _, _)           \
    X(FLOAT, maxYaw, 0.0f, _, _)              \
    X(FLOAT, forgetTime, 0.0f, _, _)          \
    X(FLOAT, minPitch, 0.0f, _, _)            \
    X(INT, bPlayerHeadSmooth, 0, _, _)
REFLECT_RECORD_CLASS(HeadLookAtData, HEADLOOKATDATA_FIELDS)

#define WEAPONLOOKATDATA_FIELDS(X) X(STR, pBoneName, _, _, _)
REFLECT_RECORD_CLASS(WeaponLookAtData, WEAPONLOOKATDATA_FIELDS)

// ---- combat ------------------------------------------------------------------

// One item the actor carries.
#define ACTORATTACHMENT_FIELDS(X)                                \
    X(STR, ModelName, _, _, _)                                   \
    X(STR, pOnFireScript, _, _, _)                               \
    X(ENUM, location, ItemLocation_Slot1, ItemLocation, _)       \
    X(ENUM, link, ItemLocation_None, ItemLocation, _)            \
    X(ENUM, animType, ItemType_Blaster, ItemType, _)             \
    X(BYTE, bActive, 1, _, _)
REFLECT_RECORD_CLASS(ActorAttachment, ACTORATTACHMENT_FIELDS)

#define DEATHANIMATIONOVERRIDE_FIELDS(X)                             \
    X(FLAGS, iDamageTypes, 0x1, DamageTypeBit, _)                    \
    X(STR, pAttackStateName, _, _, _)                                \
    X(STRLIST, pDeathAnimationName, _, _, iDeathAnimationCount)      \
    X(BOOLTYPE, bSwitchAnimated, 0, _, _)                            \
    X(BOOLTYPE, bStandardDeath, 0, _, _)                             \
    X(BOOLTYPE, bSideAttack, 0, _, _)
class DeathAnimationOverride : public EntityReflect {
public:
    // Expands to one member for each row, plus iDeathAnimationCount, which the STRLIST row names
    // as the count of pDeathAnimationName. The mask iDamageTypes starts at 0x1, so an override
    // without that key already matches the lowest damage bit instead of matching nothing.
    // FlinchAnimationOverride starts from the same mask.
    DEATHANIMATIONOVERRIDE_FIELDS(REFLECT_FIELD)
    QVAnim** ppDeathAnimation = nullptr;  // resolved from the names
    // ppDeathAnimation has no row, so a pass over the field list neither reads nor resets it. Its
    // entries are meant to run beside the names, which makes iDeathAnimationCount the bound for
    // both arrays; the pointer itself stays null until the lookup has been done and has to be
    // tested before it is indexed.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// A burst of particles from named particle components of the dying actor.
#define ACTORPARTICLEEVENT_FIELDS(X)                                          \
    X(STRLIST, ParticlePropertyName, _, _, iParticlePropertyNameCount)      \
    X(INT, iTotalParticlesToEmit, 0, _, _)                                  \
    X(VEC3, vOffset, (0.0f, 0.0f, 0.0f), _, _)
// The default of vOffset stands in parentheses because the preprocessor splits arguments at bare
// commas: without them the three numbers would count as three columns and the row would no longer
// fit X. The emit count starts at 0, so an event that names components but no
// iTotalParticlesToEmit asks for no particles.
REFLECT_RECORD_CLASS(ActorParticleEvent, ACTORPARTICLEEVENT_FIELDS)

#define FLINCHANIMATIONOVERRIDE_FIELDS(X)          \
    X(FLAGS, iDamageTypes, 0x1, DamageTypeBit, _)  \
    X(ENUM, iFlinchType, FR_None, FlinchReaction, _)
REFLECT_RECORD_CLASS(FlinchAnimationOverride, FLINCHANIMATIONOVERRIDE_FIELDS)

#define PLAYERATTACKCOMBO_FIELDS(X)                      \
    X(FLOAT, fLevelOne_CoolOffTime, 3.0f, _, _)          \
    X(FLOAT, fLevelTwo_CoolOffTime, 2.0f, _, _)          \
    X(STRLIST, pAttackStateName, _, _, iComboCount)      \
    X(FLOAT, fComboForceAwardBonus, -1.0f, _, _)         \
    X(FLOAT, fComboDamageMultiplier, -1.0f, _, _)
REFLECT_RECORD_CLASS(PlayerAttackCombo, PLAYERATTACKCOMBO_FIELDS)

#define FORCEHOLDEVENT_FIELDS(X)                      \
    X(NAME, pName, _, _, _)                           \
    X(STR, pRefPointName, _, _, _)                    \
    X(INT, iRefPointIndex, -1, _, _)                  \
    X(STR, pStartAnimationName, _, _, _)              \
    X(STR, pHoldAnimationName, _, _, _)               \
    X(STR, pEndAnimationName, _, _, _)                \
    X(STR, pHoldAnimationName_Final, _, _, _)         \
    X(BOOLTYPE, bAvailable, 1, _, _)                  \
    X(INT, iDisableLink, -1, _, _)                    \
    X(INT, iRelianceLink, -1, _, _)                   \
    X(STR, pRequiredAnimationName, _, _, _)           \
    X(BOOLTYPE, bNewPlayerNeeded, 0, _, _)            \
    X(FLOAT, fMaxTime, -1.0f, _, _)                   \
    X(BOOLTYPE, bForceButtonSpamming, 0, _, _)        \
    X(INT, iTotalForceButtonPresses, 4, _, _)         \
    X(FLOAT, fForceButtonTime, 2.0f, _, _)
class ForceHoldEvent : public EntityReflect {
public:
    // The index, the two links and fMaxTime start at -1, which is neither a valid index nor a
    // duration, so a value that was left out can be told from a real 0. Link 0 can thus mean the
    // first event. bAvailable is the one flag that starts set, so an event has to be switched off
    // explicitly in the data.
    FORCEHOLDEVENT_FIELDS(REFLECT_FIELD)
    // Resolved from the names by the force system.
    QVAnim* pStartAnimation = nullptr;
    // Belongs to pHoldAnimationName. The name can be filled while the pointer is still null, since
    // loading the keys and looking up the animation are separate steps, so code that plays it has
    // to test the pointer and not the name.
    QVAnim* pHoldAnimation = nullptr;
    QVAnim* pEndAnimation = nullptr;
    // Belongs to pHoldAnimationName_Final, which is a key of its own: filling the plain hold name
    // does not fill this one.
    QVAnim* pHoldAnimation_Final = nullptr;
    // Belongs to pRequiredAnimationName. An event without that key has nothing to look up, so null
    // here can mean that no animation is required and need not mean that a lookup failed.
    QVAnim* pRequiredAnimation = nullptr;
    // State and not data: no row names it, so an ini line cannot set it. It is stored as an int,
    // with 0 for false.
    int bFinal = 0;  // BoolType
    // Declared by hand because the class has members beyond its rows. The body has to walk the
    // same FORCEHOLDEVENT_FIELDS list that declares the members; a member added outside the list
    // gets no key, and one added as a row gets its key and its default together.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The name and the index of one reference point. Both are rows here, as in ForceHoldEvent and
// ShockWave, so the index has a key and starts at -1 for no point. In HVKData the indices stand
// outside the list and start at 0, so a test for -1 that works on this record tells nothing there.
#define FORCETARGETPOSITIONOVERRIDE_FIELDS(X) \
    X(STR, pRefPointName, _, _, _)            \
    X(INT, iRefPointIndex, -1, _, _)
REFLECT_RECORD_CLASS(ForceTargetPositionOverride, FORCETARGETPOSITIONOVERRIDE_FIELDS)

// A shock wave started by an animation event.
#define SHOCKWAVE_FIELDS(X)                                  \
    X(STR, pAnimEventName, _, _, _)                          \
    X(STR, pRefPointName, _, _, _)                           \
    X(INT, iRefPointIndex, -1, _, _)                         \
    X(FLOAT, fRange, 0.0f, _, _)                             \
    X(FLOAT, fDamageValue, 0.0f, _, _)                       \
    X(ENUM, eFlinchReaction, FR_None, FlinchReaction, _)     \
    X(FLOAT, fMaxHeight, 0.0f, _, _)
REFLECT_RECORD_CLASS(ShockWave, SHOCKWAVE_FIELDS)

#define ATTACKSYSTEMSTATEOVERRIDE_FIELDS(X)                       \
    X(STRLIST, pAttackStateNameList, _, _, iAttackStateNameListCount) \
    X(INT, iSlicePieceIndex, -1, _, _)                            \
    X(STR, pAttackStateOverrideName, _, _, _)
REFLECT_RECORD_CLASS(AttackSystemStateOverride, ATTACKSYSTEMSTATEOVERRIDE_FIELDS)

// An entry without keys: each entry line only adds one entry.
#define WEAPONFIRINGDATA_FIELDS(X)
REFLECT_RECORD_CLASS(WeaponFiringData, WEAPONFIRINGDATA_FIELDS)

#define THROWBLADEDATA_FIELDS(X)                \
    X(FLOAT, Level1_fRadius, 8.0f, _, _)        \
    X(FLOAT, Level2_fRadius, 8.0f, _, _)        \
    X(FLOAT, Level3_fRadius, 8.0f, _, _)        \
    X(FLOAT, fSpeed, 5.0f, _, _)                \
    X(FLOAT, fSpinSpeed, 25.0f, _, _)           \
    X(FLOAT, fComboDamageBonus, 100.0f, _, _)   \
    X(FLOAT, fAnimationSpeed, 1.0f, _, _)
REFLECT_RECORD_CLASS(ThrowBladeData, THROWBLADEDATA_FIELDS)

// The members of the sword-fighting hero kind's melee behaviour.
#define BLOCKDATA_FIELDS(X)              \
    X(FLOAT, maxBlockTime, 3.0f, _, _)   \
    X(FLOAT, healthLost, 40.0f, _, _)
REFLECT_RECORD_CLASS(BlockData, BLOCKDATA_FIELDS)
#define EMOTEDATA_FIELDS(X)                   \
    X(STRLIST, pName, _, _, emoteCount)       \
    X(FLOAT, minTime, 10.0f, _, _)            \
    X(FLOAT, maxTime, 20.0f, _, _)            \
    X(FLOAT, distance, 800.0f, _, _)
REFLECT_RECORD_CLASS(EmoteData, EMOTEDATA_FIELDS)
#define JUMPBACKDATA_FIELDS(X)           \
    X(FLOAT, distance, 400.0f, _, _)     \
    X(INT, enterChance, 10, _, _)        \
    X(FLOAT, reEnterTime, 2.0f, _, _)
REFLECT_RECORD_CLASS(JumpBackData, JUMPBACKDATA_FIELDS)
#define SIDESTEP_FIELDS(X)           \
    X(FLOAT, minTime, 1.0f, _, _)    \
    X(FLOAT, maxTime, 3.0f, _, _)    \
    X(INT, enterChance, 50, _, _)
REFLECT_RECORD_CLASS(SideStep, SIDESTEP_FIELDS)
#define SPRINTDATA_FIELDS(X)               \
    X(FLOAT, coolDownTime, 20.0f, _, _)    \
    X(FLOAT, maxTime, 5.0f, _, _)          \
    X(FLOAT, minDistance, 500.0f, _, _)    \
    X(INT, enterChance, 50, _, _)
REFLECT_RECORD_CLASS(SprintData, SPRINTDATA_FIELDS)
#define LIGHTNINGDATA_FIELDS(X)            \
    X(FLOAT, maxDistance, 700.0f, _, _)    \
    X(INT, enterChance, 40, _, _)
REFLECT_RECORD_CLASS(LightningData, LIGHTNINGDATA_FIELDS)
#define JUMPDODGEDATA_FIELDS(X)            \
    X(FLOAT, distance, 500.0f, _, _)       \
    X(FLOAT, reEnterTime, 1.0f, _, _)      \
    X(INT, enterChance, 40, _, _)
REFLECT_RECORD_CLASS(JumpDodgeData, JUMPDODGEDATA_FIELDS)
#define SHIELDDATA_FIELDS(X)                   \
    X(FLOAT, maxDistance, 500.0f, _, _)        \
    X(INT, enterChance, 40, _, _)              \
    X(FLOAT, fMinTime, -1.0f, _, _)            \
    X(FLOAT, fMaxTime, -1.0f, _, _)            \
    X(BOOLTYPE, bLayerAnimations, 0, _, _)     \
    X(STR, pLayerBoneName, _, _, _)            \
    X(STR, pStartAnimationName, _, _, _)       \
    X(STR, pCycleAnimationName, _, _, _)       \
    X(STR, pEndAnimationName, _, _, _)         \
    X(STR, pShieldName, _, _, _)
class ShieldData : public EntityReflect {
public:
    // fMinTime and fMaxTime start at -1, which is no duration, so a record that leaves them out
    // can be told from one that asks for 0. The other timed parts of VardanCombatData start from
    // usable ranges instead, such as 10 to 20 in EmoteData, so code that picks a time cannot treat
    // them all alike.
    SHIELDDATA_FIELDS(REFLECT_FIELD)
    // Resolved from the three names by the shield's users.
    QVAnim* pStartAnimation = nullptr;
    // Belongs to pCycleAnimationName, the animation between the start and the end one. The three
    // lookups are independent, so one pointer being filled says nothing about the other two.
    QVAnim* pCycleAnimation = nullptr;
    QVAnim* pEndAnimation = nullptr;
    // The rows cover the ten keys; the three animation pointers are outside them and hold whatever
    // the lookup last stored. Loading new names into a record that was already resolved therefore
    // leaves pointers to the old animations until the names are looked up again.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
// The two times are read independently and no row compares them. An entry that gives only minTime
// = 20 keeps maxTime at 15 and so turns the range round; when one value passes the other's
// default, both have to be given. The same holds for the ranges in EmoteData and SideStep.
#define BANTERDATA_FIELDS(X)               \
    X(STR, pBanterPropertyName, _, _, _)   \
    X(FLOAT, minTime, 5.0f, _, _)          \
    X(FLOAT, maxTime, 15.0f, _, _)
// Has to stand before VardanCombatData, whose banter row holds one of these as a member and so
// needs the complete type. The same goes for the eight part records above it.
REFLECT_RECORD_CLASS(BanterData, BANTERDATA_FIELDS)

// The melee behaviour of the sword-fighting hero kind.
#define VARDANCOMBATDATA_FIELDS(X)                     \
    X(FLAGS, flags, 0, VardanCombatFlags, _)           \
    X(RECORD, block, _, BlockData, _)                  \
    X(RECORD, emote, _, EmoteData, _)                  \
    X(RECORD, jumpBack, _, JumpBackData, _)            \
    X(RECORD, sideStep, _, SideStep, _)                \
    X(RECORD, sprint, _, SprintData, _)                \
    X(RECORD, lightning, _, LightningData, _)          \
    X(RECORD, jumpDodge, _, JumpDodgeData, _)          \
    X(RECORD, Shield, _, ShieldData, _)                \
    X(RECORD, banter, _, BanterData, _)                \
    X(BOOLTYPE, bBlockWhenNotInAttack, 0, _, _)
REFLECT_RECORD_CLASS(VardanCombatData, VARDANCOMBATDATA_FIELDS)

// Force meter settings (no template key embeds it).
#define FORCEDATA_FIELDS(X)                          \
    X(INT, iInitialForcePower, 500, _, _)            \
    X(INT, iMaxForce, 1000, _, _)                    \
    X(FLOAT, fForceRegenerationSpeed, 1.5f, _, _)    \
    X(FLOAT, fForceRegenerationPause, 5.0f, _, _)
REFLECT_RECORD_CLASS(ForceData, FORCEDATA_FIELDS)

// ---- machines and vehicles -----------------------------------------------

#define TURRETDATA_FIELDS(X)                                           \
    X(VEC3, lookAtDir, (0.0f, 0.0f, -1.0f), _, _)                      \
    X(STR, pLookNodeName, _, _, _)                                     \
    X(STR, pAttachRefName, _, _, _)                                    \
    X(FLOAT, yOffset, 0.0f, _, _)                                      \
    X(FLOAT, maxYaw, -100.0f, _, _)                                    \
    X(FLOAT, maxPitch, -100.0f, _, _)                                  \
    X(FLOAT, maxRotSpeed, 3.14159f, _, _)                              \
    X(FLAGS, rotateType, TRT_Yaw, TurretRotateType, _)                 \
    X(BOOLTYPE, bDisableIfActorOnJumpTarget, 0, _, _)                  \
    X(BOOLTYPE, bSpinIfMountRiderOnJumpTarget, 0, _, _)                \
    X(BOOLTYPE, bUseLeftStick, 0, _, _)                                \
    X(BOOLTYPE, bUseOldPitchCalculation, 1, _, _)                      \
    X(STRLIST, pDisableAnimationList, _, _, iDisableAnimationListCount) \
    X(INT, numBonesAffected, 1, _, _)                                  \
    X(FLOAT, pitchPivotAxis, 0.0f, _, _)
REFLECT_RECORD_CLASS(TurretData, TURRETDATA_FIELDS)

// Button mashing.
#define SPAMBUTTONDATA_FIELDS(X)                     \
    X(FLOAT, m_initValue, 0.0f, _, _)                \
    X(FLOAT, m_minValue, 0.0f, _, _)                 \
    X(FLOAT, m_maxValue, 0.0f, _, _)                 \
    X(FLOAT, m_clampedMin, 0.0f, _, _)               \
    X(FLOAT, m_clampedMax, 0.0f, _, _)               \
    X(FLOAT, m_incrementPerPress, 0.0f, _, _)        \
    X(FLOAT, m_delayAfterPressBeforeDecay, 0.0f, _, _) \
    X(FLOAT, m_decayRate, 0.0f, _, _)                \
    X(FLOAT, m_paramAtMax, 0.0f, _, _)               \
    X(FLOAT, m_paramAtMin, 0.0f, _, _)               \
    X(INT, m_useSprintButton, 0, _, _)
REFLECT_RECORD_CLASS(SpamButtonData, SPAMBUTTONDATA_FIELDS)

// The hover tank's mounting points and button mashing.
#define HVKDATA_FIELDS(X)                           \
    X(STR, pInsideRefPointName, _, _, _)            \
    X(STR, pJumpFromBoneName, _, _, _)              \
    X(STR, pJumpToRefPointName, _, _, _)            \
    X(RECORD, spamButtonData, _, SpamButtonData, _)
class HVKData : public EntityReflect {
public:
    // The last row nests a SpamButtonData, whose keys are read inside their own block. All rows of
    // that record start at 0, so the range from m_minValue to m_maxValue is empty, and a press
    // adds nothing, until the nested block gives numbers.
    HVKDATA_FIELDS(REFLECT_FIELD)
    // Resolved from the names by their users.
    int iInsideRefPointIndex = 0;
    // Belongs to pJumpFromBoneName and counts bones, while the indices before and after it count
    // reference points, so they cannot stand in for one another. It starts at 0, which is also the
    // first bone, so the value alone does not show whether the name has been looked up.
    int iJumpFromBoneIndex = 0;
    // Belongs to pJumpToRefPointName. The jump runs from a bone to a reference point, so both
    // lookups have to be done before either end is used.
    int iJumpToRefPointIndex = 0;
    // Goes over the three names and the nested record. The three indices have no rows, so no ini
    // key can set them directly and they change only when a user resolves the names.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define TUMBLERUSHDATA_FIELDS(X)                       \
    X(FLOAT, hitDamage, 10.0f, _, _)                   \
    X(FLOAT, superChargeSpeedModifier, 2.0f, _, _)
// Declared ahead of TumbleRush because the pLevel row there names this type.
REFLECT_RECORD_CLASS(TumbleRushData, TUMBLERUSHDATA_FIELDS)

// The rolling-ball form; its scalar keys come before its levels.
#define TUMBLERUSH_FIELDS(X)                                       \
    X(FLOAT, damage, 10.0f, _, _)                                  \
    X(FLOAT, accelModifier, 0.33f, _, _)                           \
    X(FLOAT, deccelModifier, 0.5f, _, _)                           \
    X(FLOAT, rotationDampner, 0.4f, _, _)                          \
    X(FLOAT, bounceFactor, 6.0f, _, _)                             \
    X(FLOAT, timeBetweenHits, 0.25f, _, _)                         \
    X(FLOAT, walkSpeed, 200.0f, _, _)                              \
    X(FLOAT, runMultiplier, 2.0f, _, _)                            \
    X(FLOAT, runAccelMultiplier, 0.45f, _, _)                      \
    X(FLOAT, runTurnMultiplier, 0.2f, _, _)                        \
    X(FLOAT, turnSpeed, 20.0f, _, _)                               \
    X(FLOAT, perToStartdeccelModifierMultiplier, 0.25f, _, _)      \
    X(FLOAT, deccelModifierMultiplier, 0.25f, _, _)                \
    X(STR, pSuperChargeName, _, _, _)                              \
    X(STR, pChargeRefPointName, _, _, _)                           \
    X(FLOAT, superChargeSpeedModifier, 2.0f, _, _)                 \
    X(RECORDS, pLevel, _, TumbleRushData, levelCount)
class TumbleRush : public EntityReflect {
public:
    // The RECORDS row gives the list pLevel and names levelCount as its count, so levelCount
    // bounds a walk over the levels. The other rows are single values shared by all levels. The
    // damage row here and hitDamage in a level both start at 10.0 but are different keys, so
    // changing one does not change the other.
    TUMBLERUSH_FIELDS(REFLECT_FIELD)
    int chargeRefPoint = 0;  // resolved from "pChargeRefPointName"
    // chargeRefPoint lies outside the rows, so reading a new pChargeRefPointName does not update
    // it: the name has to be resolved again afterwards, or the index still points at the former
    // place.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The default turn rate is pi to five decimals, which is half a turn when taken as radians: a gun
// turning at that rate for 5.0 units of time would cover 15.7, or two and a half turns.
// maxRotSpeed in TurretData starts from the same number.
#define SHAMBLINGMACHINEGUNLEVEL_FIELDS(X)   \
    X(FLOAT, turnRate, 3.14159f, _, _)       \
    X(FLOAT, time, 5.0f, _, _)
// ShamblingMachineGun holds nothing but a list of these. A value meant for all levels therefore
// has to be repeated in each entry, since the outer record has no place for a shared one.
REFLECT_RECORD_CLASS(ShamblingMachineGunLevel, SHAMBLINGMACHINEGUNLEVEL_FIELDS)
#define SHAMBLINGMACHINEGUN_FIELDS(X) X(RECORDS, pLevel, _, ShamblingMachineGunLevel, levelCount)
REFLECT_RECORD_CLASS(ShamblingMachineGun, SHAMBLINGMACHINEGUN_FIELDS)

#define SHAMBLINGARTILLERY_FIELDS(X) X(INTLIST, pNumGrenades, 0, _, levelCount)
REFLECT_RECORD_CLASS(ShamblingArtillery, SHAMBLINGARTILLERY_FIELDS)

#define MINELAYINGMACHINE_FIELDS(X)            \
    X(INTLIST, pNumMines, 0, _, levelCount)    \
    X(STR, pRootNodeName, _, _, _)             \
    X(STR, pFireAnimName, _, _, _)
REFLECT_RECORD_CLASS(MineLayingMachine, MINELAYINGMACHINE_FIELDS)

#define CHARGEABLETURRETDATA_FIELDS(X)   \
    X(FLOAT, rotSpeed, 0.0f, _, _)       \
    X(INT, numShots, 0, _, _)
REFLECT_RECORD_CLASS(ChargeableTurretData, CHARGEABLETURRETDATA_FIELDS)
#define CHARGEABLETURRET_FIELDS(X) X(RECORDS, pLevel, _, ChargeableTurretData, levelCount)
REFLECT_RECORD_CLASS(ChargeableTurret, CHARGEABLETURRET_FIELDS)

#define EARTHQUAKEMACHINE_FIELDS(X)              \
    X(INTLIST, pAttackCount, 0, _, levelCount)   \
    X(STR, pName_Start, _, _, _)                 \
    X(STR, pName_Loop, _, _, _)                  \
    X(STR, pName_End, _, _, _)                   \
    X(FLOAT, damage, 0.0f, _, _)                 \
    X(FLOAT, angle, 0.0f, _, _)                  \
    X(FLOAT, minDist, 0.0f, _, _)                \
    X(FLOAT, maxDist, 0.0f, _, _)                \
    X(FLOAT, superDist, 0.0f, _, _)
class EarthQuakeMachine : public EntityReflect {
public:
    // pAttackCount is a list of plain ints with one entry for each level, bounded by levelCount,
    // while the damage, the angle and the distances are single values shared by all levels. Those
    // all start at 0, so minDist and maxDist enclose nothing until the data sets them.
    EARTHQUAKEMACHINE_FIELDS(REFLECT_FIELD)
    // Resolved from the three names.
    QVAnim* pAnim_Start = nullptr;
    // Belongs to pName_Loop, the part between pAnim_Start and pAnim_End. The pointer spells Anim
    // where its key spells Name.
    QVAnim* pAnim_Loop = nullptr;
    QVAnim* pAnim_End = nullptr;
    // The rows cover the keys and the level list; the three pointers are left to the lookup and
    // are null on a fresh record.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// Settings of one level of WhirlWind, all starting at 0. Each entry is a record of its own that
// begins with these defaults, so a rotSpeed given in the first level is not carried into the
// second: there it is 0 unless it is given again.
#define WHIRLWINDDATA_FIELDS(X)           \
    X(FLOAT, time, 0.0f, _, _)            \
    X(FLOAT, rotSpeed, 0.0f, _, _)        \
    X(FLOAT, maxAnimSpeed, 0.0f, _, _)    \
    X(FLOAT, spamRate, 0.0f, _, _)
REFLECT_RECORD_CLASS(WhirlWindData, WHIRLWINDDATA_FIELDS)
#define WHIRLWIND_FIELDS(X)                                \
    X(RECORDS, pLevel, _, WhirlWindData, whirlCount)       \
    X(STR, pName_Attack, _, _, _)
class WhirlWind : public EntityReflect {
public:
    // The count of pLevel is called whirlCount here, but numLevels in HomingBomb and levelCount in
    // the other machines. Code copied from one machine to another has to change the name along
    // with the type.
    WHIRLWIND_FIELDS(REFLECT_FIELD)
    QVAnim* pAnim_Attack = nullptr;  // resolved by its users
    // pAnim_Attack belongs to pName_Attack and has no row, so loading fills the name and leaves
    // the pointer alone.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// Settings of one level of HomingBomb. The damage of the hit and that of the explosion are
// separate keys and both start at 0, so giving one does not imply the other. An explosion needs
// both fExplosionDamage and explosionRadius, and numTargets at 0 means a level without targets.
#define HOMINGBOMBDATA_FIELDS(X)                 \
    X(INT, numTargets, 0, _, _)                  \
    X(FLOAT, fImpactDamage, 0.0f, _, _)          \
    X(FLOAT, fExplosionDamage, 0.0f, _, _)       \
    X(FLOAT, explosionRadius, 0.0f, _, _)
// What may differ between levels belongs in these rows; maxAttackDist, attackSpeed and fBladeSpeed
// belong to HomingBomb and hold for all of its levels.
REFLECT_RECORD_CLASS(HomingBombData, HOMINGBOMBDATA_FIELDS)
#define HOMINGBOMB_FIELDS(X)                              \
    X(RECORDS, pLevel, _, HomingBombData, numLevels)      \
    X(FLOAT, maxAttackDist, 0.0f, _, _)                   \
    X(FLOAT, attackSpeed, 0.0f, _, _)                     \
    X(STR, pRotateBone, _, _, _)                          \
    X(STR, pAnimName_Walk, _, _, _)                       \
    X(STR, pAnimName_Attack_Start, _, _, _)               \
    X(STR, pAnimName_Attack_Idle, _, _, _)                \
    X(STR, pAnimName_Attack, _, _, _)                     \
    X(STR, pAnimName_Attack_End, _, _, _)                 \
    X(FLOAT, fBladeSpeed, -15.0f, _, _)
class HomingBomb : public EntityReflect {
public:
    // fBladeSpeed starts at -15.0, the one default among these rows that is not zero. The minus
    // sign is part of the value, so a replacement that drops it also reverses the speed.
    HOMINGBOMB_FIELDS(REFLECT_FIELD)
    // Resolved from the names by their users.
    int boneIndex = 0;
    // The five pointers follow the five pAnimName_ rows in the same order: walk, attack start,
    // attack idle, attack, attack end. boneIndex above them belongs to pRotateBone instead, and
    // its 0 is also a valid bone.
    QVAnim* pWalk = nullptr;
    QVAnim* pAttackStart = nullptr;
    QVAnim* pAttackIdle = nullptr;
    // Belongs to pAnimName_Attack, the key without a further suffix, and so is easily confused
    // with pAttackStart or pAttackIdle, whose keys begin with the same text.
    QVAnim* pAttack = nullptr;
    QVAnim* pAttackEnd = nullptr;
    // A pass over the rows leaves boneIndex and the five pointers as they are, so the names have
    // to be loaded before their users resolve them.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The high and the low hover height are read independently, and no row keeps them in order. From
// the defaults the span is 2.0 - 0.0 = 2.0; raising only fLowHoverHeight to 3.0 would put it above
// the high one.
#define SABOTAGEMEKKANDATA_FIELDS(X)            \
    X(FLOAT, fHighHoverHeight, 2.0f, _, _)      \
    X(FLOAT, fLowHoverHeight, 0.0f, _, _)
REFLECT_RECORD_CLASS(SabotageMekkanData, SABOTAGEMEKKANDATA_FIELDS)

// One collision sphere of the three-legged robot, at a reference point.
#define TRISPINDLECOLLISIONSPHERE_FIELDS(X) X(STR, pRefName, _, _, _)
class TrispindleCollisionSphere : public EntityReflect {
public:
    // The list has a single row, so the data chooses where a sphere sits and nothing else. Its
    // index and its size come from code, which keeps them out of the ini file.
    TRISPINDLECOLLISIONSPHERE_FIELDS(REFLECT_FIELD)
    int iRefIndex = 0;     // filled by the sphere's users
    // While this is 0 the sphere has no extent, so it has to be filled before the sphere can take
    // part in a collision test.
    float fRadius = 0.0f;  // filled by the sphere's users
    // pRefName is the one member a pass over the rows touches; iRefIndex and fRadius are neither
    // read nor reset by it.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
