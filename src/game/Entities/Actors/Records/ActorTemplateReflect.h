#pragma once
// The per-type record of an actor: every setting an actor type's ini section
// (and the sections it inherits through "alias" lines) can give. The type's
// descriptor creates it, offers it every line it does not take itself, most
// basic section first, and finishes it; the actors of the type read it.
#include <typeinfo>

#include "game/AI/AIData.h"
#include "game/Entities/Actors/Records/ActorTemplateKeys.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Reflection/ActorFootStepEffects.h"
#include "game/Reflection/CBFXReflect.h"
#include "game/Reflection/ForcePowersData.h"

// The three ability sets ("defaultAbilities", "defaultAbilities2", "defaultAbilities3").
enum ActorAbilities : unsigned int {
    AA_None = 0,
    AA_SmoothTransitions = 1,
    AA_Jump = 2,
    AA_Ledge = 4,
    AA_Swing = 8,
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
    AA2_Hover = 1,
    AA2_Roll = 2,
    AA2_WallJump = 4,
    AA2_WallWalk = 8,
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
    AA3_NoUpperBodyAnim = 2,
    AA3_ForcePower = 4,
    AA3_IgnoreForcePush = 0x10000000,
    AA3_SimpleIdleFire = 0x20000000,
    AA3_Respawnable = 0x40000000,
    AA3_Stomp = 0x80000000,
};

// GameActorType, the kinds of actor, is the save data's enumeration (it
// indexes the per-type counters of the progress record).
enum eActorDeathCapability : unsigned int {
    eActorDeathCapability_Animated = 1,
    eActorDeathCapability_SwitchAnimated = 2,
    eActorDeathCapability_RagdollFromAttack = 4,
    eActorDeathCapability_RagdollFromWorld = 8,
};
enum MekkanType : int {
    MekkanType_None = 0,
    MekkanType_Sabotage = 1,
    MekkanType_PravikGuard = 2,
};
enum EnemyType : int {
    EnemyType_Normal = 0,
    EnemyType_Massive = 1,
};

extern const EnumReflect ActorAbilitiesTable[];
extern const int ActorAbilitiesFlags;
extern const EnumReflect ActorAbilities2Table[];
extern const int ActorAbilities2Flags;
extern const EnumReflect ActorAbilities3Table[];
extern const int ActorAbilities3Flags;
extern const EnumReflect GameActorTypeTable[];
extern const int GameActorTypeFlags;
extern const EnumReflect eActorDeathCapabilityTable[];
extern const int eActorDeathCapabilityFlags;
extern const EnumReflect MekkanTypeTable[];
extern const int MekkanTypeFlags;
extern const EnumReflect EnemyTypeTable[];
extern const int EnemyTypeFlags;

// What the HUD shows of the actor (the "hudData" block).
struct HudData {
    int eType;                    // 0 for "HT_Vardan", 1 for "HT_Vexan"
    char* pAvatarName;            // private buffer: "HUD_" and the given name after its fifth character
    const char* pDisplayName;     // into the ini
    const char* pJumpTargetName;  // into the ini
    int iDrawAtFeet;
    float fInitialFlashSpeed;
    float fForceStartFlash;
    float fForceSwitchAvatar;
};

// One kind of chatter the actor says (the "Phrases" block).
struct ChatterDescriptor {
    const char* pMask;       // "mask": format text of the chatter name, into the ini
    const char* pActorCode;  // "actorCode", into the ini
    int count;
    bool playRandom;
    int baseIndex;
    float pauseTime;         // "TimeBetweenPhrases"
    float playChance;        // percent; no key
};

// The phrase kinds, in the order of `phrases`.
enum ActorPhrase {
    AP_Idle,
    AP_Alert,
    AP_Attack,
    AP_LoseArm,
    AP_Falling,
    AP_LoseLeg,
    AP_Pulled,
    AP_Count,
};
// Their block names: "IdlePhrase" ... "PulledPhrase".
extern const char* const ActorPhraseNames[AP_Count];

class ActorParticleEvent;

class ActorTemplateReflect : public GameEntityTemplateReflect {
public:
    ACTOR_TEMPLATE_KEYS(REFLECT_FIELD)
    ACTOR_TEMPLATE_ANIM_KEYS(REFLECT_FIELD)
    HudData hudData{};
    ChatterDescriptor phrases[AP_Count]{};
    // Particle events: no key fills them; Init empties the list.
    ActorParticleEvent* ParticleEvent = nullptr;
    int iTotalParticleEvents = 0;
    // Resolved by their users from "subObjectCount", "pLiftAnimName", "pRefNodeName" and "pChestBone".
    const char** pSubObject = nullptr;  // subObjectCount names
    Animation* pLiftAnim = nullptr;
    int iRefNodeIndex = 0;
    int chestBoneIndex = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    void Init() override;
    // The keys, then "defaultAbilitiesClear", the "hudData" and "Phrases" blocks.
    int LoadLine(QVIniLine* line) override;
    void Deinit() override;

    // The defaults of the phrase descriptors, set when the record is created.
    void SetPhraseDefaults();

    // A type's record taken as an actor template: null for null and for a
    // record of no actor type. Most actor types' records are this class
    // itself, known by their type alone; a derived record is cast.
    static const ActorTemplateReflect* Of(const EntityTemplateReflect* r) {
        if (!r) return nullptr;
        if (typeid(*r) == typeid(ActorTemplateReflect)) return static_cast<const ActorTemplateReflect*>(r);
        return dynamic_cast<const ActorTemplateReflect*>(r);
    }

private:
    void LoadHudData(QVIniLine* line);
    void LoadPhrases(QVIniLine* line);
};
