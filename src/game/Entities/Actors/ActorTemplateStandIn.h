#pragma once
// STAND-IN until the reflected actor template lands: the ability words and
// the few template values the actor reads so far. Replace this file by the
// template record's own header (and drop it from Actor.h).
#include "game/Entities/GameEntityDescriptor.h"

enum ActorAbilities : unsigned int {
    AA_None = 0,
    AA_SmoothTransitions = 0x1,
    AA_Jump = 0x2,
    AA_Ledge = 0x4,
    AA_Swing = 0x8,
    AA_Vault = 0x10,
    AA_Sprint = 0x20,
    AA_Slide = 0x40,
    AA_Biped = 0x80,
    AA_Vehicle = 0x100,
    AA_Flinch = 0x200,
    AA_Mountable = 0x400,
    AA_Strafe = 0x800,
    AA_Rail = 0x1000,
    AA_StabFlinch = 0x2000,
    AA_SabotageMekkan = 0x4000,
    AA_Turret = 0x8000,
    AA_Sliceable = 0x10000,
    AA_RangedAttack = 0x20000,
    AA_BastionMekkan = 0x40000,
    AA_AutoBlock = 0x80000,
    AA_Secondary = 0x100000,
    AA_Spawn = 0x200000,
    AA_SlideAttack = 0x400000,
    AA_SpamButton = 0x800000,
    AA_HackConsole = 0x1000000,
    AA_HVK = 0x2000000,
    AA_BasicJump = 0x4000000,
    AA_IK = 0x8000000,
    AA_Thrown = 0x10000000,
    AA_Stun = 0x20000000,
    AA_ForcePushPull = 0x40000000,
    AA_BigHead = 0x80000000,
};

enum ActorAbilities2 : unsigned int {
    AA2_None = 0,
    AA2_Hover = 0x1,
    AA2_Roll = 0x2,
    AA2_WallJump = 0x4,
    AA2_WallWalk = 0x8,
    AA2_HeadLookAt = 0x10,
    AA2_Cloaking = 0x20,
    AA2_SideStep = 0x40,
    AA2_HarrierMekkan = 0x80,
    AA2_ArmAiming = 0x100,
    AA2_TargetOnWall = 0x200,
    AA2_Shield = 0x400,
    AA2_MoveAndFire = 0x800,
    AA2_JumpLaunch = 0x1000,
    AA2_ResistForcePush = 0x2000,
    AA2_Crouch = 0x4000,
    AA2_Lean = 0x8000,
    AA2_AttackJump = 0x10000,
    AA2_Dance = 0x20000,
    AA2_ThrowBlade = 0x40000,
    AA2_ForceHold = 0x80000,
    AA2_UseChestAndFeetBones = 0x100000,
    AA2_HasOptionalJetpack = 0x200000,
    AA2_Use2DNavigationTests = 0x400000,
    AA2_TrispindleMekkan = 0x800000,
    AA2_Reticle = 0x1000000,
    AA2_Flee = 0x2000000,
    AA2_CausesPanicWhenMounted = 0x4000000,
    AA2_Shimmy = 0x8000000,
    AA2_Dash = 0x10000000,
    AA2_FallBack = 0x20000000,
    AA2_EarthQuake = 0x40000000,
    AA2_Alert = 0x80000000,
};

enum ActorAbilities3 : unsigned int {
    AA3_None = 0,
    AA3_NoUpperBodyAnim = 0x2,
    AA3_ForcePower = 0x4,
    AA3_IgnoreForcePush = 0x10000000,
    AA3_SimpleIdleFire = 0x20000000,
    AA3_Respawnable = 0x40000000,
    AA3_Stomp = 0x80000000,
};

// Actor template types the entities test.
enum GameActorType {
    GAT_Trispindle = 13,
};

// The template values read so far, named by their ini keys.
class ActorTemplateReflect : public GameEntityTemplateReflect {
public:
    int eGameActorType = -1;
    // The aim reference points: the first one's index in the model is where
    // force powers aim at the actor.
    int iAimRefPointCount = 0;
    int* pAimRefPoints = nullptr;
    float collisionRadius = 0.0f;
    float collisionHeight = 0.0f;
    float pushOutRadius = 0.0f;
    int bDisablePushOut = 0;
    unsigned int defaultAbilities = AA_Biped;
    unsigned int defaultAbilities2 = 0;
    unsigned int defaultAbilities3 = 0;
    float maxHealth = 1.0f;
    float hardMaxHealth = 1.0f;
    float fAI_MaxMeleeAttackDistance = 0.0f;
};

class Actor;
class SabotageMekkanAbility;
struct QVAnim;
// What the state requests read of abilities and animation records that come
// later: the sabotage robot's swarm goal, the descriptor's crouch-start and
// swing animations.
bool SabotageMekkanAbility_SwarmGoalActive(const SabotageMekkanAbility* a);
QVAnim* ActorDescriptor_CrouchStartAnim(const Actor* a);
QVAnim* ActorDescriptor_SwingAnim(const Actor* a);
