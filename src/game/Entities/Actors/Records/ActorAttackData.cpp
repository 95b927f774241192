/*
 * Turns the enum names used in attack data files into numbers and reads such a file into a tree of
 * records. Every table here ends with a null name and is paired with a flags constant that is
 * either zero or REFLECT_ACCUMULATE. The reflect macros join the field lists of the header to the
 * record classes, and ActorAttackData_Read drives the work: it finds the section, prepares a
 * definition, hands it the lines one after another and closes it. Animations, sounds and target
 * states remain names at this stage and are looked up later by ActorDescriptor.
 */
#include "game/Entities/Actors/Records/ActorAttackData.h"

#include "game/Entities/Actors/Core/ActorStates.h"

// The actor states data files may name.
const EnumReflect ActorStatesTable[] = {
    {"ACTORSTATE_Attack", ACTORSTATE_Attack},
    {"ACTORSTATE_SpecialSlideAttack", ACTORSTATE_SpecialSlideAttack},
    {"ACTORSTATE_Interact", ACTORSTATE_Interact},
    {"ACTORSTATE_RailAttack", ACTORSTATE_RailAttack},
    {"ACTORSTATE_ThrowBlade", ACTORSTATE_ThrowBlade},
    {"ACTORSTATE_Sliced", ACTORSTATE_Sliced},
    {"ACTORSTATE_MountedDriver", ACTORSTATE_MountedDriver},
    {"ACTORSTATE_IdleFire", ACTORSTATE_IdleFire},
    {"ACTORSTATE_Disabled", ACTORSTATE_Disabled},
    {"ACTORSTATE_ForceControlled", ACTORSTATE_ForceControlled},
    {"ACTORSTATE_QKChargeAttack", ACTORSTATE_QKChargeAttack},
    {"ACTORSTATE_QKSpinAttack", ACTORSTATE_QKSpinAttack},
    {"ACTORSTATE_QKChargeAttackEnd", ACTORSTATE_QKChargeAttackEnd},
    {"ACTORSTATE_SabotageSwarmTarget", ACTORSTATE_SabotageSwarmTarget},
    {"ACTORSTATE_Flinch", ACTORSTATE_Flinch},
    {nullptr, 0},
};
// Zero goes with tables whose entries exclude one another: a field takes one of the listed states,
// not a mixture of them.
const int ActorStatesFlags = 0;

// Zero stands for AFSMMAI_All in this pair, so a cleared value means every kind and not none.
const EnumReflect AFSMAIAttackTypeTable[] = {
    {"AFSMMAI_All", AFSMMAI_All},
    {"AFSMMAI_None", AFSMMAI_None},
    {nullptr, 0},
};
const int AFSMAIAttackTypeFlags = 0;

// The values are the bits 1, 2, 4 and 8, so a field can hold several at once. A state with
// ShieldFront and ShieldRear holds 1 + 2 = 3.
const EnumReflect AttackStateFlagsTable[] = {
    {"AttackStateFlags_None", AttackStateFlags_None},
    {"AttackStateFlags_ShieldFront", AttackStateFlags_ShieldFront},
    {"AttackStateFlags_ShieldRear", AttackStateFlags_ShieldRear},
    {"AttackStateFlags_ForceAttack", AttackStateFlags_ForceAttack},
    {"AttackStateFlags_ForcePushUpgrade", AttackStateFlags_ForcePushUpgrade},
    {nullptr, 0},
};
// The doubled word is deliberate: the enum is called AttackStateFlags and the constant adds the
// usual "Flags" ending to that name.
const int AttackStateFlagsFlags = REFLECT_ACCUMULATE;

// Every enumerator of ConditionType has a row here. A new condition needs both the enumerator and
// a row, or data files cannot name it. The rows are found by name, so their order need not follow
// the numbers: TargetBehind is 21 but sits beside 6 and 7.
const EnumReflect ConditionTypeTable[] = {
    {"ConditionType_None", ConditionType_None},
    {"ConditionType_ButtonPressed", ConditionType_ButtonPressed},
    {"ConditionType_ButtonHeld", ConditionType_ButtonHeld},
    {"ConditionType_ButtonReleased", ConditionType_ButtonReleased},
    {"ConditionType_ButtonPressedHeld", ConditionType_ButtonPressedHeld},
    {"ConditionType_ButtonStateHeld", ConditionType_ButtonStateHeld},
    {"ConditionType_ButtonNotHeld", ConditionType_ButtonNotHeld},
    {"ConditionType_TargetBehind", ConditionType_TargetBehind},
    {"ConditionType_TargetHasLowHealth", ConditionType_TargetHasLowHealth},
    {"ConditionType_LeftFootForward", ConditionType_LeftFootForward},
    {"ConditionType_RightFootForward", ConditionType_RightFootForward},
    {"ConditionType_TargetIsBlocking", ConditionType_TargetIsBlocking},
    {"ConditionType_TargetIsProne", ConditionType_TargetIsProne},
    {"ConditionType_ItemType", ConditionType_ItemType},
    {"ConditionType_EnemiesAllAround", ConditionType_EnemiesAllAround},
    {"ConditionType_Reload", ConditionType_Reload},
    {"ConditionType_SlideTargetAvailable", ConditionType_SlideTargetAvailable},
    {"ConditionType_NoJoystickMovement", ConditionType_NoJoystickMovement},
    {"ConditionType_EnemyAttacking", ConditionType_EnemyAttacking},
    {"ConditionType_MovementDirectionBehind", ConditionType_MovementDirectionBehind},
    {"ConditionType_EnemyBehind", ConditionType_EnemyBehind},
    {"ConditionType_InteractPropPresent", ConditionType_InteractPropPresent},
    {"ConditionType_SpecialSlideTarget", ConditionType_SpecialSlideTarget},
    {"ConditionType_NOT_SpecialSlideTarget", ConditionType_NOT_SpecialSlideTarget},
    {"ConditionType_HeightCheck", ConditionType_HeightCheck},
    {"ConditionType_Random", ConditionType_Random},
    {"ConditionType_Distance", ConditionType_Distance},
    {"ConditionType_HoldTime", ConditionType_HoldTime},
    {"ConditionType_ForceActorPropTarget", ConditionType_ForceActorPropTarget},
    {"ConditionType_AutoBlocking", ConditionType_AutoBlocking},
    {"ConditionType_Running", ConditionType_Running},
    {"ConditionType_ComboLevelTwoActive", ConditionType_ComboLevelTwoActive},
    {"ConditionType_AttackDelay", ConditionType_AttackDelay},
    {"ConditionType_TargetNotBeingAttacked", ConditionType_TargetNotBeingAttacked},
    {"ConditionType_HeavyAttackDelay", ConditionType_HeavyAttackDelay},
    {"ConditionType_DisabledState_StageOne", ConditionType_DisabledState_StageOne},
    {"ConditionType_DisabledState_StageTwo", ConditionType_DisabledState_StageTwo},
    {"ConditionType_BossTarget", ConditionType_BossTarget},
    {"ConditionType_OnTrispindleGun", ConditionType_OnTrispindleGun},
    {"ConditionType_SabotageTargetAttackable", ConditionType_SabotageTargetAttackable},
    {nullptr, 0},
};
const int ConditionTypeFlags = 0;

// These inputs are given as plain numbers, not enumerators, and the rows are not in numeric order.
// GIT_None is minus one cast to unsigned, which is 0xFFFFFFFF with 32-bit integers and reads as -1
// again once it is put into an int. The number 3, GIT_PrimaryAttack, is also the default input of
// a transition condition in the header.
const EnumReflect InputTypeTable[] = {
    {"GIT_None", (unsigned int)-1},
    {"GIT_PrimaryAttack", 3},
    {"GIT_Jump", 4},
    {"GIT_Sprint", 8},
    {"GIT_Interact", 9},
    {"GIT_Force", 7},
    {"GIT_JumpLock", 20},
    {"GIT_LeftX", 15},
    {"GIT_LeftY", 16},
    {nullptr, 0},
};
const int InputTypeFlags = 0;

// Apart from None and All the values are single bits. Melee and Jump together give 0x1 + 0x10 =
// 0x11, while AttackType_All covers every listed kind by itself.
const EnumReflect AttackTypeTable[] = {
    {"AttackType_None", AttackType_None},
    {"AttackType_Melee", AttackType_Melee},
    {"AttackType_Shoot", AttackType_Shoot},
    {"AttackType_ShootSecondary", AttackType_ShootSecondary},
    {"AttackType_Lightning", AttackType_Lightning},
    {"AttackType_Jump", AttackType_Jump},
    {"AttackType_Force", AttackType_Force},
    {"AttackType_Charge", AttackType_Charge},
    {"AttackType_Chameleon", AttackType_Chameleon},
    {"AttackType_Graple", AttackType_Graple},
    {"AttackType_ForceBlast", AttackType_ForceBlast},
    {"AttackType_ForceThrow", AttackType_ForceThrow},
    {"AttackType_SwarmTarget", AttackType_SwarmTarget},
    {"AttackType_All", AttackType_All},
    {nullptr, 0},
};
// Goes with the FLAGS field attackType of ActorAttack, which may combine several kinds of attack.
const int AttackTypeFlags = REFLECT_ACCUMULATE;

// An action has one type. Two things that should happen in the same window are written as two
// actions of the attack, not as one action with a joined type.
const EnumReflect ActionTypeTable[] = {
    {"ActionType_None", ActionType_None},
    {"ActionType_ApplyDamage", ActionType_ApplyDamage},
    {"ActionType_ApplyAreaDamage", ActionType_ApplyAreaDamage},
    {"ActionType_BlockDuringAttack", ActionType_BlockDuringAttack},
    {"ActionType_FireWeapon", ActionType_FireWeapon},
    {"ActionType_Reload", ActionType_Reload},
    {"ActionType_StopMovement", ActionType_StopMovement},
    {"ActionType_TravelToTarget", ActionType_TravelToTarget},
    {"ActionType_TravelToGround", ActionType_TravelToGround},
    {"ActionType_ForcePush", ActionType_ForcePush},
    {"ActionType_ForceBlast", ActionType_ForceBlast},
    {nullptr, 0},
};
const int ActionTypeFlags = 0;

// Bits from 0x1 to 0x8000, one for each name except None. StunTarget with HeavyAttack gives 0x200
// + 0x8000 = 0x8200.
const EnumReflect AttackActionFlagsTable[] = {
    {"AttackActionFlags_None", AttackActionFlags_None},
    {"AttackActionFlags_AnimatedDeath", AttackActionFlags_AnimatedDeath},
    {"AttackActionFlags_SwitchAnimatedDeath", AttackActionFlags_SwitchAnimatedDeath},
    {"AttackActionFlags_RagdollFromAttack", AttackActionFlags_RagdollFromAttack},
    {"AttackActionFlags_RagdollFromWorld", AttackActionFlags_RagdollFromWorld},
    {"AttackActionFlags_RotateToAttacker", AttackActionFlags_RotateToAttacker},
    {"AttackActionFlags_SingleEnemyOnly", AttackActionFlags_SingleEnemyOnly},
    {"AttackActionFlags_DisablePushout", AttackActionFlags_DisablePushout},
    {"AttackActionFlags_DisableLinkPos", AttackActionFlags_DisableLinkPos},
    {"AttackActionFlags_Ignore", AttackActionFlags_Ignore},
    {"AttackActionFlags_StunTarget", AttackActionFlags_StunTarget},
    {"AttackActionFlags_Turn180", AttackActionFlags_Turn180},
    {"AttackActionFlags_ProcessOnce", AttackActionFlags_ProcessOnce},
    {"AttackActionFlags_EnableNextTransitionAfterDamageContact", AttackActionFlags_EnableNextTransitionAfterDamageContact},
    {"AttackActionFlags_IgnoreForceShield", AttackActionFlags_IgnoreForceShield},
    {"AttackActionFlags_FlinchesThroughForceShield", AttackActionFlags_FlinchesThroughForceShield},
    {"AttackActionFlags_HeavyAttack", AttackActionFlags_HeavyAttack},
    {nullptr, 0},
};
const int AttackActionFlagsFlags = REFLECT_ACCUMULATE;

// The names in the data begin with "EffectType_", although the enum and the table are called
// ActorEffectType.
const EnumReflect ActorEffectTypeTable[] = {
    {"EffectType_None", EffectType_None},
    {"EffectType_CameraShakeByType", EffectType_CameraShakeByType},
    {"EffectType_ControllerVibrate", EffectType_ControllerVibrate},
    {"EffectType_EffectProperty", EffectType_EffectProperty},
    {nullptr, 0},
};
const int ActorEffectTypeFlags = 0;

// Sizes rise with the number from 0 to 4. Zero is the smallest shake and does not mean that there
// is none.
const EnumReflect CameraShakeTypeTable[] = {
    {"CameraShakeType_ExtraSmall", CameraShakeType_ExtraSmall},
    {"CameraShakeType_Small", CameraShakeType_Small},
    {"CameraShakeType_Medium", CameraShakeType_Medium},
    {"CameraShakeType_Large", CameraShakeType_Large},
    {"CameraShakeType_ExtraLarge", CameraShakeType_ExtraLarge},
    {nullptr, 0},
};
const int CameraShakeTypeFlags = 0;

// The same field lists declare the members in the header, so a key added to a list reaches both
// places. Members written outside the lists, such as pTargetState and pActionSound, are not
// covered here and have to be filled by other code.
REFLECT_RECORD_REFLECTALL(ActorTransitionCondition, ACTORTRANSITIONCONDITION_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorTransition, ACTORTRANSITION_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorAction, ACTORACTION_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorEffect, ACTOREFFECT_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorAttack, ACTORATTACK_FIELDS)
REFLECT_RECORD_REFLECTALL(AttackState, ATTACKSTATE_FIELDS)
REFLECT_RECORD_REFLECTALL(AttackFSM, ATTACKFSM_FIELDS)
REFLECT_RECORD_REFLECTALL(EnvelopeData, ENVELOPEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(AnimEnvelopeData, ANIMENVELOPEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(AnimEnvelopes, ANIMENVELOPES_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorAttackDataDefinition, ACTORATTACKDATADEFINITION_FIELDS)

ActorAttackDataDefinition* ActorAttackData_Read(QVIni* ini) {
    // A null ini is treated like a file without the section: both give null, and nothing has been
    // allocated yet.
    QVIniLine* section = ini ? ini->GotoLine("ActorAttackDataDefinition", nullptr) : nullptr;
    if (!section) return nullptr;
    // From here on the definition belongs to the function, and the caller takes it over with the
    // return value.
    ActorAttackDataDefinition* def = QV_NEW ActorAttackDataDefinition;
    if (!def) return nullptr;
    // A local object, so it stays in force through Init, all the LoadLine calls and LoadDone, and
    // ends when the function returns.
    ReflectOwnerScope owner("ActorAttackDataDefinition");
    // Must come before the first line is loaded, so that preparing the record cannot undo values
    // that were read.
    def->Init();
    // Starts on the line after the section header and stops at the next header or at the end of
    // the file. A section of a header and three lines, followed by another section, gives three
    // LoadLine calls. Whatever LoadLine returns is ignored, so a line that no field takes does not
    // end the loop.
    for (QVIniLine* l = ini->GetNextLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) def->LoadLine(l);
    def->LoadDone();
    return def;
}
