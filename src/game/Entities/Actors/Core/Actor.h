#pragma once
// The game's characters: every hero, trooper, robot, creature, vehicle and
// boss is an Actor, a lit entity that owns a state machine over the shared
// state table, a movement body, a target finder, its brains, its held items
// and one object per ability its template grants. The actor holds only
// per-instance state; what a type can be is read from its template.
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Actors/Core/ActorFX.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Combat/ActorForce.h"
#include "game/Entities/Actors/Core/ActorRecords.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Combat/ComboManager.h"
#include "game/Entities/Core/LitGameProp.h"
#include "game/GameUser/GameActorHandle.h"
// GameActorType, the actor template types, is the save data's enumeration.
#include "game/Entities/Actors/Core/ActorPlayerAnswers.h"
#include "game/Entities/Actors/Core/ActorHudAnswers.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Entities/Actors/Movement/MovementObject.h"

class Actor2DPlaneConstraint; class ActorDescriptor; class ActorJumpTargets; class ActorSplineJump;
class ActorTargetting; class TargetDataAttack; class TargetDataAutoMove; class TargetDataMove; class AIBrain; class AttachmentManager;
class Camera; class HudObject; class InteractProp; class LineList; class MountSetup; class PlayerAttackCombo;
class PlayerBrain; class PlayerInfo; class Player_Platform; class Reticle; class Script; class SoundEmitterBase;
class SpawnPointObject; class Spawner; class TZUniformSpline; struct ViewInfo; struct AnimatorLayer; struct QVAnim;
struct QVAnimSequencer; class QVSound;
// Messages the actor answers or sends.
struct MsgFindMoveTargetJumpLock; struct MsgJumpPointMoveAttached; struct MsgPlatformTransform;
struct MsgActorJumpGrappleEnter; struct MsgAttackIntent; struct MsgCollectArtefact; struct MsgCollectPowerUp;
struct MsgCollectWeapon; struct MsgDamage; struct MsgFireControl; struct MsgGameEntityMounted;
struct MsgGetCameraTargetInfo; struct MsgGetRiderSpeed; struct MsgGetSafePoint; struct MsgInt;
struct MsgJumpTargetReserve; struct MsgGetRiderAttachment; struct MsgMountActor; struct MsgMoveAttachedRider;
struct MsgMyWeaponHit; struct MsgPlayAnimation; struct MsgRegionKill; struct MsgReSpawn; struct MsgString;
struct MsgVector; struct MsgAreYouAttackable; struct MsgWeaponNodeOverride; struct MsgFireWeapon;
class FireRateController; class FightStage; class ForceHoldEvent; class AttachedItem; class QVAnimScript;
struct QVPhysicsActor; class Property; class Matrix; struct MsgCameraShake;

// Ability objects (their classes come with the abilities).
class SmoothTransitionsAbility; class JumpAbility; class LedgeAbility; class SwingAbility; class VaultAbility;
class SprintAbility; class LeanAbility; class SlideAbility; class BipedAbility; class VehicleAbility;
class SabotageMekkanAbility; class FlinchAbility; class MountableAbility; class StrafeAbility; class HoverAbility;
class RailAbility; class StabFlinchAbility; class RangedAttackAbility; class BastionMekkanAbility;
class AutoBlockAbility; class ShieldAbility; class BigHeadAbility; class SecondaryAbility; class SpawnAbility;
class TurretAbility; class SlideAttackAbility; class HVKAbility; class IKAbility; class WeaponLookAtAbility;
class HeadLookAtAbility; class WallWalkAbility; class CloakingAbility; class DanceAbility;
class TrispindleMekkanAbility; class EarthQuakeAbility; class WeaponFiringAbility; class ForcePushPower;
class MorrakLightningPower; class ForceThrowPower;

// What the state requests read of animation records that come later: the
// descriptor's crouch-start and swing animations.
QVAnim* ActorDescriptor_CrouchStartAnim(const Actor* a);
QVAnim* ActorDescriptor_SwingAnim(const Actor* a);

enum ActorType {
    AT_Actor = 0,
    AT_Vardan = 1,
    AT_Vehicle = 2,
};

enum NetStateType {
    NST_Enter = 0,
    NST_Normal = 1,
    NST_Exit = 2,
};

// The kinds of animation a rider plays with its mount (ADF_K7Ride, ADF_K7RideL
// and ADF_K7RideR are other names for the first three).
enum ActorDriverFlags {
    ADF_None = -1,
    ADF_Idle = 0,
    ADF_Walk = 1,
    ADF_Run = 2,
    ADF_Jump = 3,
    ADF_MineLay = 4,
    ADF_Weaver = 5,
    ADF_SuperCharge = 6,
    ADF_MiteStart = 7,
    ADF_MiteLoop = 8,
    ADF_MiteEnd = 9,
    ADF_ChamRun = 10,
    ADF_ChamStart = 11,
    ADF_ChamIdle = 12,
    ADF_PravikRide = 13,
    ADF_SabotageIdle = 14,
    ADF_Max = 15,
};

// The ordinary jumps SetStateJump starts.
enum ActorJumpType {
    AJT_Normal = 0,        // along the stick, or to a given point
    AJT_BoostTarget = 1,   // to the move target's position
    AJT_Boost = 2,         // launched from a boost prop or a mount
    AJT_Sprint = 3,        // out of a sprint
    AJT_Ledge = 4,         // from a ledge: only the spline jump is set up; the caller sets the state
    AJT_Facing = 5,        // along the stick with the full spline length
    AJT_Rail = 6,          // off a rail, along the facing
    AJT_DoubleJump = 7,    // the second jump in the air
    AJT_2mEdge = 8,        // up to a 2-metre edge
    AJT_WallTo2mEdge = 9,  // only turns the actor (the wall-to-edge jump sets itself up)
    AJT_Plane2D = 10,      // as AJT_Normal, detached from its line first
    AJT_JumpBack = 11,     // backwards, keeping the yaw
};
// The side-step animations the side-step state plays.
enum SideStepAnim { SSA_Left = 0, SSA_Right = 1, SSA_Back = 2 };

// The force meter of a non-player actor (a player's lives in its PlayerInfo).
class ForcePower : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    float m_currentForcePower = 0.0f;
    float m_lastAdjustmentTimer = 0.0f;

    void InitForcePower();
    void Update();
    // Changes the meter by the amount (clamped to 0 and the maximum); with
    // pauseRegeneration the regeneration waits again.
    void AdjustForceLevel(float amount, bool pauseRegeneration);
};

// The last position where a player stood safely.
class SafePoint : public QVHeapObject {
public:
    QVVector3 vLastSafePoint;
    float fSafePointTimer = 0.0f;
    float m_lastUpdate = 0.0f;
    float m_updateTimer = 0.0f;

    void SetSafePoint(const QVVector3& pos);
};

class Actor : public LitGameProp, public ActorPlayerAnswers, public ActorForceState, public ActorMountOrders,
              public ActorHudAnswers {
public:
    typedef ActorStateMachine<Actor, ActorStateData> StateMachine;

    int selfDestructCounter = -1;
    QVVector3 m_netFaceDirection, m_netMoveDirection;
    bool m_jetpackOn = false;
    int m_weaponToToggle = 0, m_slicedPiece = 0, m_slicedDamageType = 0;
    bool m_slicedDestroyed = false;
    int m_NetActiveRiderPlayerID = 0, m_NetRiderType = 0, m_NetRiderRefPointIndex = 0;
    float m_NetRiderTweenTime = 0.0f;
    bool m_netControllerSet = false, m_netActorEnabled = false;
    QVSound *m_pJetpackBlastSound = nullptr, *m_pJetpackLPSound = nullptr, *m_pJetpackReleaseSound = nullptr;
    QVSound* m_pSliceSound = nullptr;
    QVSound* m_pBladeImpactSound = nullptr;
    QVSound *m_pEngineSound = nullptr, *m_pEngineIdleSound = nullptr, *m_pEngineRevSound = nullptr,
            *m_pEngineSlowDownSound = nullptr, *m_pEngineTurnSound = nullptr, *m_pMoveSound = nullptr;
    QVSound *m_ForcePush1Sound = nullptr, *m_ForcePush1WeakSound = nullptr, *m_ForcePush2Sound = nullptr;
    QVSound* m_ForceChargeLPSound = nullptr;
    bool m_bPlayingForceChargeLPSound = false;
    QVSound *m_ForcePushReleaseSound = nullptr, *m_PowerupDamageX2Sound = nullptr, *m_PowerupInvincibleSound = nullptr,
            *m_RespawnSound = nullptr, *m_DeathSound = nullptr, *m_SabotageMekkanSpinSound = nullptr;
    QVSound* m_pLightningBallSound = nullptr;
    QVSound* pCurrentPowerupSound = nullptr;
    int currentPowerupType = -1;  // PowerUpType of the running power-up; -1 (PUT_None) for none
    SoundEmitterBase* m_engineSoundEmitter = nullptr;
    bool m_engineRevReady = false;
    ActorFX actorFX;
    float m_sprintSpeedMultiplier = 1.0f;
    Script* m_pDeathScript = nullptr;
    GameActorHandle m_SliceSystem_hLastActorToTriggerASliceEvent;
    ActorType eActorType = AT_Actor;
    int m_shotCounter = 0;
    MountData m_mount;
    // Read each frame by the actor's own brain (who hurt it last, the heavy
    // attack's delay) and by those that attack it (a message first passes the
    // spawn point; the blocking test reads the attack state): kept beside the
    // lines below.
    GameActorHandle m_hLastActorToDamageThisActor;
    SpawnPointObject* pSpawnPoint = nullptr;
    AttackState* pCurrentAttackState = nullptr;
    float m_AttackSystem_fHeavyAttackDelayTime = -1.0f;
    int requestedState = -1;  // set by the brain each frame
    // Asked of every actor and its target each frame (the held item, the shield, the driver): on one cache line.
    AttachmentManager* pAttachments = nullptr;
    ItemLocation activeItem = ItemLocation_None;
    unsigned int m_stateFlagsOn = 0;  // row flags (low word) on for this actor alone; cleared on each state entry
    MountableAbility* pMountableAbility = nullptr;
    StateMachine* pSM = nullptr;  // the actor's own machine below from LoadDone to Deinit (a test may lend another)
    StateMachine m_stateMachine;  // on the line of the pointer to it: every AI frame asks for the state
    // Read with the state (the state's flags less these): on its line.
    unsigned long long m_stateFlagsOff = 0;  // row flags off for this actor alone; cleared on each state entry
    MovementObject* pMovementObject = nullptr;
    // Read by every frame's move, turn and state step: beside the machine and the brain (few cache lines a frame).
    Actor2DPlaneConstraint* m_p2DPlaneConstraint = nullptr;
    int m_iMoveTypeOverride = -1, m_iRotateTypeOverride = -1;
    IBrain* pBrain = nullptr;  // the active brain, one of the two below
    AIBrain* pAIBrain = nullptr;
    PlayerInfo* pPlayerInfo = nullptr;  // the player's record; null for an actor no player controls
    float fYaw = 0.0f, fTargetYaw = 0.0f;  // the AI's attacks turn their actor each frame
    float fBlendWeight = 1.0f;
    float fRoll = 0.0f;
    // Read by the actor's own frame, not by its AI: on the line of the pitch
    // that frame smooths.
    JumpAbility* pJumpAbility = nullptr;
    ActorTargetting* pTargetting = nullptr;
    RailAbility* pRailAbility = nullptr;  // asked by every frame's state and rail look-up
    PlayerBrain* pPlayerBrain = nullptr;
    Camera* pCamera = nullptr;
    float fPitch = 0.0f;
    float fTargetRoll = 0.0f, fBounceOffset = 0.0f;
    float pushTimer = 0.0f;
    float m_aTimer = 0.0f;
    float m_ignoreDamageTimer = 0.0f;
    QVVector3 m_vStartFacing;
    float fTurnSpeedOverride = 0.0f;
    float fWakeupTime = 0.0f;
    float m_fGroundHeight = 0.0f;
    QVVector3 vVelocity;
    QVVector3 m_vLastPos;
    QVVector3 m_vIceSlideVelocity;
    unsigned long long iActorFlags = 0;
    bool bDisablePushOut = false, bEnablePushOut = false, bLaunch = false, m_bJumpedFromPlayer = false;
    float fCrouchAmount = 0.0f, fAIActionReadyScale = 0.0f;
    SlopeSlide m_slopeSlide;
    GameActorHandle m_hOverrideTarget;
    GameEntityHandle m_hForcePushTarget;
    QVVector3 hitDirection;
    float m_health = 0.0f;
    float m_healthRegenTimer = 0.0f;
    unsigned int lastDamageType = 0;
    float m_lastDamageAmount = 0.0f, m_attacked = 0.0f;
    unsigned int eLastFlinchReaction = 0;
    float m_damagePercent = 0.0f;
    bool m_bRearAttack = false;
    float m_fCurrentFlinchTime = -1.0f, m_fCurrentFlinchTimeWindow = -1.0f, m_fFlinchTimer = -1.0f;
    int m_eFlinchType = 0;
    bool m_bDisableDraw = false;
    bool bHarrierAttackBanterPlayed = false, m_bDisableLVE = false, m_temp = false;
    GameEntityHandle spawner;
    SafePoint* m_pSafePoint = nullptr;
    bool m_isSpawned = false;
    int m_currentAnimSet = 0;
    float m_fInvincibleTimer = 0.0f;
    QVVector3 vFrustumTargetPos;
    QVVector3 vEdgeNormal;
    int moveButtonCounter = 0;
    Player_Platform* pPlatform = nullptr;
    ActorJumpTargets* pJumpTargets = nullptr;
    float m_JumpLock_fTargetSphereRadiusOverride = -1.0f;
    QVAnim* m_pEmoteAnim = nullptr;
    int trailSubObjectIndex = 0;
    int m_sideStepAnim = -1;
    int m_netPreviousState = 0, m_netCurrentState = 0;
    int secodaryActiveItemAnimSet = -1;
    NetStateType m_netCurrentStateType = NST_Enter;
    ItemLocation m_NetActiveItem = ItemLocation_None;
    int activeItemAnimSet = -1;
    unsigned int m_attackFlags = 0;
    bool bLockRotationMovement = false;
    char* m_psLastCollisionPropertyDamaged = nullptr;
    ActorTransition* pNextActorTransition = nullptr;
    AnimEnvelopeData* pCurrentEnvelope = nullptr;
    ItemLocation eLastMeleeLocationUsed = ItemLocation_None;
    // The attack machine's run state; AttackSystem_PrepareData gives the start values.
    QVVector3 vAttackSystem_MoveDirection, vAttackSystem_TravelToTargetPosition;  // the stick's, the travel's
    int iAttackSystem_LastAttackFlagsApplied = 0;  // the attack flags of the last damage taken
    // The latched transition (-1 none) and the transitions activated since the attack began.
    int iAttackSystem_CurrentTransitionMet = -1, iAttackSystem_CurrentTransition = 0;
    // The machine runs only while active; the latch waits for its transition's link position.
    bool m_AttackSystem_bActive = false, bAttackSystem_ConditionsMet = false;
    bool bAttackSystem_HoldCurrentAttackState = false, bAttackSystem_Attacking = false;  // the hold; damage enabled
    bool bAttackSystem_HoldCurrentAttackState_NoTime = false;  // blocks transitions and the end
    bool bAttackSystem_FirstStrike = false, bAttackSystem_TravelToTargetObtained = false;
    bool bAttackSystem_DisableLinkPos = false, bAttackSystem_ForceTransitionChange = false;
    bool bAttackSystem_TravelToTarget_NoTarget = false, bAttackSystem_StopAttackingStatus = false;  // abort request
    bool bAttackSystem_TravelToTarget = false, bAttackSystem_ForwardStabReaction = false;
    bool bAttackSystem_SingleEnemyObtained = false, bAttackSystem_ReadyToStun = false;
    GameActorHandle hAttackSystem_SingleEnemyHandle;
    PlayerAttackCombo* m_AttackSystem_pCurrentAttackCombo = nullptr;
    int m_AttackSystem_iCurrentComboAttack = 0;  // the combo's count of hits, -1 without one
    bool m_AttackSystem_bComboActive = false;
    float m_AttackSystem_fCurrentComboTime = 0.0f, m_AttackSystem_fTotalComboTime = 0.0f;  // remaining; last refill
    float m_AttackSystem_fCollisionRadiusMultiplier = 0.0f;
    // This actor's remaining hit stop, and the hit stop of the running damage action.
    float m_AttackSystem_fHitSlowDownTime = -1.0f, m_AttackSystem_fLastHitSlowDownTime = -1.0f;
    QVVector4 m_AttackSystem_vInstantAttackSphere;
    bool m_AttackSystem_bHoldAttackState = false;  // a timed hold runs, for m_AttackSystem_fHoldTime
    float m_AttackSystem_fHoldTime = 0.0f;
    bool m_AttackSystem_bAlreadyHeldAttackState = false, m_AttackSystem_bStartNextTransition = false;
    bool bAttackSystem_TravelToGround = false, m_AttackSystem_bSnap180 = false, m_AttackSystem_bProcessOnce = false;
    float m_AttackSystem_fTravelToGroundSpeed = 0.0f;
    const char* m_AttackSystem_pDelayAttackStateName = nullptr;  // target name blocked by a delay
    float m_AttackSystem_fAttackStateDelay = -1.0f, m_AttackSystem_fCoolDownTime = -1.0f;
    GameActorHandle m_AttackSystem_hLastTargetAttacked;
    bool m_AttackSystem_bBeingAttacked = false;
    float m_fForceRadiusOverride = -1.0f;
    bool bStopMovement = false;
    bool bHeroMomentTarget = false;
    bool bPlayingMinigame = false;
    float fAnimationPosition = 0.0f, fLastAnimationPosition = 0.0f;
    ForcePower* m_pForcePower = nullptr;
    GameEntityHandle m_hLastEntityToDamageThisActor, m_hEntityStunnedBy;
    // Death selection.
    void* pSwitchAnimatedDeathReflect = nullptr;
    GameEntity* pSwitchAnimatedDeathEntity = nullptr;
    int iTotalDeathCapabilities = 0;
    bool bSwitchAnimatedDeathActive = false;
    bool bDeathCapabilities[4] = {};
    int iDeathTypeRandomWeights[4] = {};
    void* pDeathAnimationOverride = nullptr;
    float fDeathDelay = 0.0f;
    bool m_bSwitchAnimatedDeathOverride = false;
    const char* m_pSwitchAnimatedDeathOverrideName = nullptr;
    int m_iLastSwitchAnimationPlayed = -1;
    bool *pSlicedPieceStatusList = nullptr, *pFragStatusList = nullptr;
    bool m_SliceableSystem_ReactionAnimationPlayed = false, m_bForceShatter = false;
    int m_iSlicePieceActorTemplateID = -1, m_SliceableSystem_iLastPieceSliced = -1;
    bool m_bLockShatter = false;
    float fCurrentSpinMagnitude = 0.0f, fOldYaw = 0.0f;
    float m_fPressTimer = 0.0f;  // a ridden robot's time since the rider's last shake
    bool m_bBoss = false;
    int m_bDisabledState_iAnimationIndex = 0;
    bool m_bRailsActivated = false;
    QVVector3 vHeadLookAtPosition;
    Actor* pTempDriver = nullptr;
    float m_fStunTime = 0.0f, m_fStunAnimationSpeed = 0.0f;
    bool m_bVardanCombat_ShieldActive = false, m_bSuperQuake = false;
    AttackerQueue m_AttackerQueue;
    QVAnim* m_pToyFireAnim = nullptr;
    AnimatorLayer* m_pToyLayer = nullptr;
    int iCurrentInteractAnimation = 0;
    InteractProp* m_pInteractProp = nullptr;
    float m_netHealth = 0.0f;
    int m_netLastDamageType = 0, m_netAttackFlags = 0, m_netFlinchReaction = 0, m_netAttackStateName = 0;
    int m_numFlinches = 0;
    QVVector3 vThrownDirection;
    QVVector3 vInteractPos;
    GameInputAction fireButton = GIA_FirePrimary;
    float fThrown_Speed = 0.0f, fThrown_Gravity = 0.0f;
    bool bThrown_HitFloor = false, bThrown_DeathAnimationStarted = false, bThrown_ForceThrown = false;
    bool m_bHitByWeaponProjectile = false, m_bRailPositionUpdateDisabled = false;
    // The moves already reported for a player's character (bits of ReportFirstMove).
    unsigned long long m_iMovesReported = 0;
    float fEmoteDuration = 0.0f;
    // One object per ability the template grants; null when not granted.
    SmoothTransitionsAbility* pSmoothTransitionsAbility = nullptr;
    LedgeAbility* pLedgeAbility = nullptr;
    SwingAbility* pSwingAbility = nullptr;
    VaultAbility* pVaultAbility = nullptr;
    SprintAbility* pSprintAbility = nullptr;
    LeanAbility* pLeanAbility = nullptr;
    SlideAbility* pSlideAbility = nullptr;
    BipedAbility* pBipedAbility = nullptr;
    VehicleAbility* pVehicleAbility = nullptr;
    SabotageMekkanAbility* pSabotageMekkanAbility = nullptr;
    FlinchAbility* pFlinchAbility = nullptr;
    long long m_netCurrentStateFlags = 0;
    StrafeAbility* pStrafeAbility = nullptr;
    HoverAbility* pHoverAbility = nullptr;
    StabFlinchAbility* pStabFlinchAbility = nullptr;
    RangedAttackAbility* pRangedAttackAbility = nullptr;
    BastionMekkanAbility* pBastionMekkanAbility = nullptr;
    AutoBlockAbility* pAutoBlockAbility = nullptr;
    ShieldAbility* pShieldAbility = nullptr;
    BigHeadAbility* pBigHeadAbility = nullptr;
    SecondaryAbility* pSecondaryAbility = nullptr;
    SpawnAbility* pSpawnAbility = nullptr;
    TurretAbility* pTurretAbility = nullptr;  // "numTurrets" of them
    SlideAttackAbility* pSlideAttackAbility = nullptr;
    HVKAbility* pHVKAbility = nullptr;
    IKAbility* pIKAbility = nullptr;
    WeaponLookAtAbility* pWeaponLookAtAbility = nullptr;
    HeadLookAtAbility* pHeadLookAtAbility = nullptr;
    HeadLookAtAbility* pArmOverride = nullptr;  // "armOverrideCount" of them
    WallWalkAbility* pWallWalkAbility = nullptr;
    CloakingAbility* pCloakingAbility = nullptr;
    DanceAbility* pDanceAbility = nullptr;
    TrispindleMekkanAbility* pTrispindleMekkanAbility = nullptr;
    EarthQuakeAbility* pEarthQuakeAbility = nullptr;
    WeaponFiringAbility* pWeaponFiringAbility = nullptr;
    ForcePushPower* pForcePushPower = nullptr;
    MorrakLightningPower* pMorrakLightningPower = nullptr;
    ForceThrowPower* pForceThrowPower = nullptr;
    SoundEmitterBase* pForceChargeLPSoundEmitter = nullptr;
    bool m_bLargeForceBlast = false;
    ViewInfo* pView = nullptr;
    int viewNum = 0;
    Reticle* m_reticle = nullptr;
    bool bWasBladeDeath = false;
    ComboManager comboManager;

    // The one table of states, shared by every actor's machine.
    static StateMachine::State actorStates[ACTORSTATE_MaxStates];

    ~Actor() override {}

    // Creation and teardown: Init, the instance lines, LoadDone (everything
    // the template grants, ending in the idle state), Resolve once the chunk
    // has loaded; Deinit releases what LoadDone made.
    void Init() override;
    void LoadDone() override;
    void Resolve() override;
    void Deinit() override;
    void Enable() override;
    void Disable() override;
    // Leaves the current state without entering another.
    virtual void Unresolve();
    // Takes a spawned actor out of play, to be spawned again or recycled: a
    // dead one goes back to its spawner for good unless a_bRecycle.
    void Despawn(bool a_bRecycle);
    // The body (unless m_bDisableDraw), the costume and the ability's parts,
    // after the effects; nothing of them while the respawn flare starts or
    // the death effect runs.
    void Draw() override;
    // The spawner the actor came from, while its handle is valid; else null.
    Spawner* GetSpawner() const;
    // An actor from a spawner drops the instance's team name.
    void ClearSpawnerTeamName();
    // Switches the model's own node matrices on or off (aiming writes them).
    void EnableCustomMatrices(bool enable);
    // The ability objects of the template's words, and their release.
    void CreateAbilities();
    void DeleteAbilities();
    void CreateSynchedBlends();
    void DestroySynchedBlends();
    // The event names registered with every actor's animation script (null-terminated).
    static const char* pAnimScriptEventNames[];
    // The model nodes of the chest-and-feet bones.
    static const char* const ActorNodeStr[3];

    // Overrides of the entity.
    bool IsActor() const override { return true; }
    void FarUpdate() override {}
    GameEntity* GetDriver() const override;
    QVVector3 GetVelocity() const override { return vVelocity; }
    // In the force-controlled or force-pushed state.
    bool IsBeingForceControlled() const override;
    // The template's collision radius scaled by its "losModifier".
    float GetLOSRadius() const override;
    void* GetAIBrain() const override { return pAIBrain; }
    void* GetActiveBrain() const override { return pBrain; }
    float GetHealth() const override { return m_health; }
    // The current state rides a rail; the actor stands on a live platform; its
    // movement body touches the floor.
    bool IsOnARail() const override;
    bool IsOnAPlatform() const override;
    // The live platform the actor stands on (its platform link's), or null.
    GameEntity* GetPlatform() const override;
    bool IsOnTheFloor() const override;

    // Own virtual operations, in slot order (StopUpdate and RegisterShadows do nothing).
    virtual void StopUpdate() {}
    virtual void RegisterShadows() {}
    // The instance record is an ActorReflect.
    bool CreateReflect() override;
    virtual bool IsVardan() const;
    virtual void SetAvoidCrouching(bool on);
    virtual void SetAvoidStanding(bool on);
    virtual void ClearStandCrouchFlags();
    // Puts the actor at the matrix.
    virtual void TeleportTransform(const Matrix& m, bool resetMovement);
    using GameEntity::TeleportTransform;
    virtual bool IsBoss() const;
    virtual bool IsNyxa() const { return false; }
    virtual bool IsOnAWall() const;
    virtual void SetDisablePushout(bool on);
    // In the jet-pack hover state.
    virtual bool IsHovering() const;
    virtual void SetStartPos(const QVVector3& pos);
    virtual void FXDraw();
    virtual void DrawHolographicFootstepFX();
    virtual void FXReset();
    virtual void AlterHealth(float amount, int flags);
    virtual void ActivateSpeedPowerUp(float multiplier);
    // Tries the state's transitions in order; 1 when one fired.
    virtual int AttackSystem_CheckStateTransitions(AttackState* state);
    virtual void AIEmote(const char* name, GameEntity* target, float duration);
    // Plays the named animation in the emote state, at once where the state allows emotes, else once it does.
    void SetStateEmote(const char* name, GameEntity* target, float duration);
    // Chooses the side-step and, for a type (or mount) that can side-step, enters its state.
    void SideStep(SideStepAnim anim);
    virtual void SetState(int iActorState, bool bReenterState = false, bool bSwitchDirection = false);
    virtual void UpdateNetworkStateMachine();
    virtual void State_Attack_Enter();
    virtual void State_Attack_Exit();
    virtual void State_Attack_Update();
    virtual void State_RailAttack_Enter();
    virtual void State_RailAttack_Exit();
    virtual void State_RailAttack_Update();
    virtual void State_Flinch_Enter();
    virtual void State_Flinch_Exit();
    virtual void State_Flinch_Update();
    virtual void State_Death_Enter();
    virtual void State_Death_Exit();
    virtual void State_Death_Update();
    virtual void State_Emote_Enter() {}
    virtual void State_Emote_Exit() {}
    virtual void State_Emote_Update();
    virtual void State_JumpKill_Enter();
    virtual void State_JumpKill_Exit();
    virtual void State_JumpKill_Update();
    virtual void State_ThrowBlade_Enter();
    virtual void State_ThrowBlade_Exit();
    virtual void State_ThrowBlade_Update();
    virtual void State_Override_Enter() {}
    virtual void State_Override_Exit() {}
    virtual void State_Override_Update() {}
    virtual void State_ForceBlast_Enter(), State_ForceBlast_Exit(), State_ForceBlast_Update();
    // Places the actor for a new life at the matrix: null when placed, else
    // the entity whose collision blocks the point (nothing else is done then).
    virtual GameEntity* Spawn(const Matrix& spawnLocation, bool bSnapToGround, bool bDisableCollisionTest,
                              bool a_addObstruction);
    // Takes over the other actor's placement, facing, colour and state.
    virtual void CopyActor(Actor* a_pActor);
    // The model's centre; zero when it gives none.
    virtual QVVector3 GetVolumeCenterPos();
    virtual void SetFightStage(FightStage* stage);

    // The handlers of the plain states (most of them come with later work).
#define ACTOR_STATE_HANDLERS(N) \
    void State_##N##_Enter();   \
    void State_##N##_Exit();    \
    void State_##N##_Update();
#define ACTOR_STATE_VIRTUAL_NONE(N)
    ACTOR_STATE_LIST(ACTOR_STATE_HANDLERS, ACTOR_STATE_VIRTUAL_NONE)
#undef ACTOR_STATE_HANDLERS
#undef ACTOR_STATE_VIRTUAL_NONE

    // Template and abilities.
    // The type's descriptor when it is an actor type's, else null.
    ActorDescriptor* Descriptor() const;
    // The descriptor's template record; null without a descriptor.
    virtual const ActorTemplateReflect* GetTemplateReflect() const;
    // Any bit of the ability in the template's word; while riding (and not told
    // to ignore the mount) the mount's template answers.
    bool HasAbility(ActorAbilities ability, bool bIgnoreMount = false) const;
    bool HasAbility2(ActorAbilities2 ability, bool bIgnoreMount = false) const;
    bool HasAbility3(ActorAbilities3 ability, bool bIgnoreMount = false) const;
    // The actor this one rides (its mount handle is valid), or null.
    Actor* GetMount() const;
    bool IsDead(bool bIgnoreMount = false) const;
    float GetMaxHealth() const;
    void KillMe(bool a_bInstantRespawn, bool a_bInstantDead, bool a_bIgnoreMount);
    // True while in the driver state of a mount.
    bool IsDriver() const;

    // State machine accessors.
    const ActorStateData* GetStateData() const { return &actorStates[pSM->iState].stateData; }
    // The row's flags less the bits this actor's state has switched off for itself (a fire state's firing bit).
    unsigned long long GetStateFlags() const {
        return (actorStates[pSM->iState].stateData.iFlags | m_stateFlagsOn) & ~m_stateFlagsOff;
    }
    virtual bool TestStateFlags(unsigned long long mask) const { return (GetStateFlags() & mask) == mask; }
    bool TestStateFlagsAny(unsigned long long mask) const { return (GetStateFlags() & mask) != 0; }
    unsigned long long GetPrevStateFlags() const { return actorStates[pSM->iLastState].stateData.iFlags; }
    bool TestPrevStateFlags(unsigned long long mask) const { return (GetPrevStateFlags() & mask) == mask; }
    unsigned long long GetNextStateFlags() const { return actorStates[pSM->iNextState].stateData.iFlags; }
    // Applies the entered state's data (called by the machine on every entry).
    void OnStateEnter();
    // Picks the concrete fire, strafe or shield state from the requested state.
    void CheckRequestedState(int* pActorState);
    // A brain asks for a state by its generic name; a rider's request goes to its mount.
    void RequestedState(int iActorState);

    // Small queries and setters.
    // The collision object's position (the world matrix's without one).
    QVVector3 GetPosition() const;
    // World position of the template's chest bone; zero without an animation or bone.
    QVVector3 GetChestPos();
    // Hands the jump-lock target query to the actor's jump targets.
    void FindMoveTarget(MsgFindMoveTargetJumpLock* msg);
    void SetYaw(float a);
    void SetYaw(const QVVector3& d);
    void SetTargetYaw(float a);
    void SetTargetYaw(const QVVector3& facing);
    void SetPitch(float a) { fPitch = a; }
    void SetPitch(const QVVector3& d);
    QVVector3 IceSlideUpdateVelocity(const QVVector3& v) {
        m_vIceSlideVelocity = v;
        return v;
    }

    // Services of neighbouring work.
    // Player and AI control (ActorPlayer.cpp). An actor placed as a player
    // becomes a registered player when enabled: it takes a player slot, the
    // unique id slot + 1 and a HUD, and is driven by its player brain while
    // the slot is marked player-controlled, else by its AI brain.
    virtual void RegisterPlayer();
    // Gives the slot back, with the unique id 0, and hands the actor to its AI brain.
    void DeregisterPlayer();
    // Hands the actor to the human of player slot `playerNum`.
    void SetActivePlayer(int playerNum);
    // An actor placed as a player becomes a target of the player camera.
    void SetPlayerCameraTarget();
    // Hands a goal list to the AI brain (see ActorPlayer.cpp for when) and
    // enables the active brain.
    void SetGoals(char* a_pList, const char* pStartGoal);
    // Replication of the player's state over a network: nothing to do.
    void CheckNetworkFlags() {}
    // A mount's driver brain: the rider's brain drives the mount while it rides.
    void AddDriverBrain(IBrain* a_pBrain);
    void RemoveDriverBrain(IBrain* a_pBrain);
    // The death script named by the template, compiled on the game script system.
    void CreateDeathScript();
    void DestroyDeathScript();
    virtual void FXInit();
    virtual void FXDeinit();
    void DisableSubObjects();
    void InitNetworkVariables();
    void DeinitNetworkVariables() {}
    void AttackSystem_PrepareData();
    void AttackSystem_ProcessShockWaveData();
    // The force system (ActorForce.cpp): set-up, pushes of other actors, hold
    // events and this actor's own push path.
    void ForceSystem_Init(), ForceSystem_PrepareData(), ForceSystem_ProcessForceHoldEvents();
    void ForceSystem_ResetForceHoldEvents();
    void ForceSystem_ForcePushActor(Actor* target, bool primary, bool fromAttack, bool powered);
    bool ForceSystem_CheckForceHoldEvents(bool update);  // whether a hold event is active
    void ForceSystem_CreateSpline(QVVector3& start, QVVector3& direction, QVVector3* end);
    void ForceSystem_ForcePushPropTargets(bool fromAttack);
    // Flung from the thrower's reference point (the mount set-up "ThrowActor").
    void Throw(Actor* thrower, QVVector3* pos, int refPoint, unsigned int flags);
    // The mount set-ups (MountSetups.cpp): start onto a mount (mode 0 jump, 1 attach at once), the jump-lock
    // start, and each kind's transition while driving (MountTransitions.cpp) and its driver enter and exit.
    void DriverSetup(Actor* m, QVVector3* p, int ref, unsigned int mode), JumpToDriverSetup(Actor* m, QVVector3* p, int ref);
    void GLYDSetup(Actor*, QVVector3*, int, unsigned int), GLYDTakeoverSetup(Actor*, QVVector3*, int, unsigned int);
    void HVKSetup(Actor*, QVVector3*, int, unsigned int), DriverSetup_JumpLock(Actor* mount, QVVector3* p);
    bool JWMekkanTransition(), GlydTransition(), HarrierTransition(), TumbleRushTransition();
    void JWEnter(), JWExit(), TumbleRushEnter(), RWLKEnter(), RWLKExit(), GLYDEnter(), GLYDExit(), HarrierEnter(), HarrierExit();
    // Jumps onto the three-legged robot from the position (its launch off a held robot).
    void TrispindleJump(Actor* robot, const QVVector3& from);
    void ObtainDeathCapabilities();
    bool ActivateWeapon(int location);
    void JetPackSoundOff();
    // Leaves whatever the actor is attached to (a mount, a rail, a platform).
    void Detach(bool all);
    // Enters the actor in the scene manager's id table under a new unique id.
    void SetUniqueID(int id);
    // The active slot's item, or null.
    AttachedItem* GetActiveItem();
    // The first shield item the actor carries, or null.
    AttachedItem* GetShield();
    // True inside an attack's block window.
    bool AttackSystem_IsActorBlocking();
    // Ends the force hold event the actor is in.
    void ForceSystem_ReleaseForceEvent(bool b);
    // The front animation of the first piece cut off; null when none is or it has none.
    QVAnim* SliceSystem_AnyPieceSlicedOff();
    // All slice pieces come back.
    void SliceSystem_Reset();
    // True when the actor's current brain is its player brain.
    bool IsPlayerBrainActive() const;
    void CameraRemovePlayerTarget();
    void CameraAddPlayerTarget();
    void AttackSystem_SetState(AttackState* state);
    void AttackSystem_ProcessAttackActionFlags(int flags, bool on);
    bool SlicedSystem_IsPieceRemoved(int piece);
    // Chooses the fitting idle, walk, run, jump, attack or fall state; nonzero
    // when a state was set.
    int SetState_IdleWalkRunJumpAttackFall();
    // Hands the actor to its AI brain (an AI partner for a player character).
    void SetAIPlayer() override;
    // Build and free the table of mounts.
    static void CreateMountTable();
    static void DestroyMountTable();
    // Appends the entity to the force-prop targets; null and a full list are ignored.
    void ForceSystem_AddForcePropTarget(GameEntity* e);
    void EnableCheatMove();
    void DisableCheatMove();
    // Activates (or deactivates) the weapons at the item locations whose item type is in the mask.
    void CutsceneEnableWeapon(int itemMask, bool enable, int flags);
    // Scales the damage of an AI-controlled actor's weapons.
    void ModifyWeaponDamage(float factor);
    // Whether the actor may push others / may be pushed.
    virtual bool CanPush() const;
    virtual bool IsPushable() const;
    // Adds to the movement object's push velocity and marks the push (hard or not).
    void AddPushVelocity(const QVVector3& v, bool hard);

    // Ground movement (ActorStatesGround*.cpp): the checks through which most
    // states leave, each 1 when it changed state. A fall, a jump press, the
    // jump-lock hold or a deflected stick.
    int CheckForFallJumpRunTransition();
    // A jump press, the jump-lock hold, a requested flee, alert or fall-back,
    // or a walk-run start when the stick passes fSwitchToRunMag.
    int CheckRunWalkJumpTransition(float fSwitchToRunMag);
    // False while held to a 2D plane with the stick off the plane's direction.
    bool CanMove();
    // Walk-run with that blend when the actor may move, else idle; 1 for walk-run.
    int SetState_WalkRun(float fBlend);
    // A boost pad underfoot launches the actor into a boost jump.
    int CheckBoostStateTransition();
    // Moves fBlendWeight toward the goal by rate per second, then hands it to the sequencer.
    void UpdateBlendWeight(QVAnimSequencer* seq, float goal, float rate);

    // Wall, edge and vault targets ahead into the records given (either may be null; ActorWallTargets.cpp);
    // true when usable, though a false result may have written the spring-back or a vault's position.
    bool GetWallTargets(TargetDataMove* pJumpTarget, TargetDataAutoMove* pAutoTarget);
    // Room to stand on the edge: a sphere of radius 40, 20 along the normal and 80 above, touches nothing.
    bool Is2mEdgeValid(const QVVector3& vTargetPos, const QVVector3& vTargetNormal);
    // A wall-top flip-up when the stick pushes into a wall that ends just above; 1 when it started.
    int CheckForWallFlipUpTransition();
    // Jump targets (ActorJumpTargets.cpp): reserve (detached first) and release another actor's point;
    // one of ours reserved; the driver point's attachment; a point's side position (quadrant 2 facing
    // vSrcPos, 0 mirrored; written only through a given pointer); the mount table's entry (or null).
    void ReserveJumpTarget(GameEntity* pJumpTarget, int iTargetGroupId);
    void ReleaseJumpTarget(GameEntity* pOldJumpTarget, int iRefPntIndex, bool bReturnToIdleState);
    bool ActorOnJumpTarget();
    void FindVehicleAttachPoint(MsgGetRiderAttachment* a_pMsg);
    QVVector3 GetSideTargetPos(const QVVector3& vSrcPos, int iAttachRefPtIndex, int* piQuadrant);
    static MountSetup* FindMountEntry(const char* name);
    // Target actions (ActorTargetActions.cpp): presses meet the targets found (a_onRail: a rail
    // state calls; bQueuedJump: an earlier jump press; bJumpFromActor: onto actors allowed); true
    // when a state started. The frustum check is true for an actor its player does not steer.
    virtual bool UpdateTargetActions(bool a_onRail, bool bQueuedJump, bool bJumpFromActor);
    bool FrustumTargetCheck(const char* name, const QVVector3& a_targetPos, float a_fTargetRadius);
    bool IsPlayerTargetPosInFrustum(const QVVector3& a_vTargetPos);  // inside the camera's clamp planes
    // The jumps the target actions start (their set-ups come with the jumps); a vault's state is
    // ACTORSTATE_Vault or ACTORSTATE_VaultUp; the jump-lock set-ups prepare the double jump.
    void SetStateJumpToWall(const QVVector3& pos, const QVVector3& n), SetStateJumpToRail(const QVVector3& pos);
    void SetStateJumpFromWallToEdge(const QVVector3& pos, const QVVector3& normal);
    void SetStateJumpToSwing(GameEntity* pSwing, const QVVector3& vPos, const QVVector3& vNormal, int iSwingState);
    void SetStateJumpToJumpPoint(GameEntity* point, const QVVector3& pos, int uid, bool soft);
    void SetStateVault(int a_iActorState, const QVVector3& a_vEdgePos, const QVVector3& normal);
    void SetStateJumpToActor(TargetDataMove& td), SetState_JumpLockJumpToTarget(TargetDataMove& td);
    bool IsCloaked() const override; bool CheckMountHealth(Actor* mount, int group), SetDanceMode(); int GetStepupAnimSet();  // on mounts
    void JumpDismountToNextActor(GameEntity* t, int group, bool allied), JumpDismountActor(GameEntity*, int, bool), DismountActor(GameEntity*, int, bool);
    void SetToyMode(Actor* mount, int group), PlayFlinchDownAnimation(), StartRidingMount(Actor*, int), SetMountData(MountSetup*), PlayerJumpSideReactAnim(float);
    void SetState_JumpLockJumpToJumpPoint(GameEntity* point, const QVVector3& pos, int uid, bool soft);
    // Services of the movement states from neighbouring work.
    int CheckForSlopeSlideTransition(bool b);
    int CheckForEdgeGrabFallTransition(bool b);
    int CheckForRangedAttackTransition();
    // Strafing: leaving an idle or run (hover, crouching fire, roll; nonzero on a change), and the soft lock.
    int CheckStrafeRunTransitions(); void CalculateSoftLock(const QVVector3& aim, GameEntity** out, QVVector3* from);
    // The melee attack state (ActorStatesAttack.cpp): the head looks at the
    // target, which is warned first with sendIntent; the robots' dangerous windows.
    void SetHeadLookAtTarget(bool sendIntent);
    int HarrierMekkanAttacking();
    int TrispindleMekkanAttacking();
    int PlayerOnRails();
    // Whether the players ride the lines of the actor's rail property (each flag), and the line's id.
    bool PlayerOnRails(bool& bPlayer1OnRails, bool& bPlayer2OnRails, int* pRailID);
    void SetState_JumpLockIdle(bool bMoving);
    void SyncDriverAnims(ActorDriverFlags flags, float blend, float start);
    void UpdateWeapons(bool a, bool b, bool c, bool d);
    // The trails of a hovering robot's legs.
    void EnableSabotageMekkanTrails(bool on);
    void SetTargetLock(), UpdateTargetLock(), StrafeAimWeapon(const QVVector3& dir, float* yawDiff, bool clamp);

    // Riding platforms and moving jump points, and the 2D plane (Player_Platform.cpp,
    // Actor2DPlaneConstraint.cpp).
    void MessageHandler_PlatformTransform(MsgPlatformTransform* msg);
    void MessageHandler_JumpPointMoveAttached(MsgJumpPointMoveAttached* msg);
    // True when the actor has a 2D-plane constraint holding a plane line.
    bool IsAttachedTo2DPlane() const;

    // The frame update (ActorUpdate.cpp): brain, targets, the state machine
    // with the movement around it, the transform, then abilities, items,
    // weapons and effects, in a fixed order.
    void Update() override;
    // Brain update and the respawn-region kill.
    virtual void PreUpdate();
    void UpdateBrain();
    void ForcePushSoundsUpdate();
    // The pre-animation move, the state handler, the turn and the move.
    void UpdateActorStateAndMove();
    // The world matrix from the yaw, pitch, roll and the body's position.
    void UpdateTransform();
    // Moves (ActorUpdateMove.cpp): the state's move and rotate rules.
    void Move_PreASMUpdate();
    virtual void Rotate_PostASMUpdate();
    virtual void Move_PostASMUpdate();
    // Falls when the body left the floor and the state has run long enough.
    bool ChangeToFallStateIfInAir(float fMinTimeInState);
    // Moves the actor's matrix; with bUpdateAttachments its held items follow at once.
    void MoveTransform(const Matrix& m, bool bUpdateAttachments);
    using GameEntity::MoveTransform;

    // Services of the frame (ActorServices.cpp).
    // The "DisableAttachment" event's parameter: items of 18 characters, the
    // last of each the slot's digit (1 to 6).
    void DisableAttachmentEvent(const char* pParameter);
    QVVector3 GetAimFacing();
    Matrix GetNodeWorldMatrix(int node);
    void PlayBanter(const char* name);
    void PlayBanter(Property* p);
    // Says a chatter phrase of the template (0 to 6); other kinds are ignored.
    void PlayChatter(int a_phraseType);
    void JetPackSoundOn();
    void LockTarget(int bit);
    void UnlockTarget(int bit);
    bool IsTargetLocked(int bit);
    bool CheckForSliceDeath();
    QVAnim* ChooseSliceDeathAnim();
    const char* CheckForACollisionProperty(QVPhysicsActor* pPhysicsActor);
    AnimatorLayer* CreateAnimationLayer(const char* name);
    QVAnimScript* GetAnimActor();
    // The ranged (gun) target record of the actor's targetting: the candidate
    // and the locked target; null for an actor without targetting.
    TargetDataAttack* GetRangedTargetData();
    // Readers of animation event parameters. "ShakeCamera": the shake's name
    // (up to its first blank, at most 127 characters, into name) and up to
    // three numbers after it, each 1 when not given; "ShortSmall" without a
    // parameter.
    static void ReadShakeCameraParameter(const char* pParameter, char (&name)[128], float* duration,
                                         float* magnitudeScale, float* rotationScale);
    // "Toggle": the item types to toggle between for one parameter ("Primary"
    // the projectile weapons, "Secondary" the secondary ones), else 0.
    static unsigned int ReadToggleParameter(const char* pParameter);
    // "DisableAttachment": a bit per slot 0 to 5 that the parameter names.
    static unsigned int ReadDisableAttachmentParameter(const char* pParameter);

    // Services of the update from neighbouring work.
    void UpdateHeadLookAt();
    void RegenerateHealth();
    void UpdatePowerUps();
    virtual void UpdateEmote();  // a boss with taunts of its own keeps them
    void CheckAnimEvents();
    void UpdateTestForKillIfOutsideFrustumPlanes();
    // Spawning (ActorSpawn.cpp).
    // Readies a spawner-made actor: spawned brain flags, the spawner's record
    // flag, and the unique id when no other prop holds it.
    void InitSpawn(int uid);
    void SpawnAttachedActors(int n);
    void SendStandingOnMessage();
    void UpdateRiders();
    // The attack machine's frame: 1 when it started a jump out of the attack.
    int AttackSystem_Update();
    void SliceSystem_Update() {}
    bool SliceSystem_HeadRemoved();
    void ForceSystem_Update();
    void ForceSystem_PushCompleted(bool bWallContact, Actor* pPushedInto);
    void ForceSystem_UpdateSplineMovement(bool bOnFloor);
    void EventWeaponFire();
    void UpdateWeapons();
    void FXUpdate();
    void UpdateReticle();
    // Lines and rails: a move bent along an edge line, attaching, sliding on, leaving, the rider slot, a swing bar's line.
    QVVector3 LineEdgeRedirectMove(const QVVector3& move);
    bool CheckLineAttachTransition(float), CheckJumpPointAttachTransition(float), RailCheckJumpTransition(), DropToSwing(), SwingPropLineAttach();
    void RailMove(), RailLerp(), RailAttachLine(LineList* line), RailDetachLine(), TurnBladeOn();
    // The actor driving this one when it is a mount, or null.
    Actor* GetMountDriver();
    void TeleportToPlayer(int playerIndex);

    // Messages (ActorMessage.cpp): one handler per actor message, then
    // nearly every message goes on to the entity layer.
    void Message(QVMessage* pMsg) override;
    void MessageHandler_RegionKill(MsgRegionKill* msg);
    void MessageHandler_GetCameraTargetInfo(MsgGetCameraTargetInfo* msg);
    void MessageHandler_ActorJumpGrappleEnter(MsgActorJumpGrappleEnter* msg);
    void MessageHandler_FireControl(MsgFireControl* msg);
    void MessageHandler_EnableTurret();
    void MessageHandler_DisableTurret();
    void MessageHandler_AttackIntent(MsgAttackIntent* msg);
    void MessageHandler_EveryBodyDanceNow(MsgInt* msg);
    // Animation requests, the hero target, collection, weapon hits, events and
    // the attack queries (ActorMessageHandlers.cpp).
    void MessageHandler_PlayAnimation(MsgPlayAnimation* msg);
    void MessageHandler_EnableHeroTarget();
    void MessageHandler_DisableHeroTarget();
    void MessageHandler_CollectWeapon(MsgCollectWeapon* msg);
    void MessageHandler_CollectArtefact(MsgCollectArtefact* msg);
    void MessageHandler_CollectPowerUp(MsgCollectPowerUp* msg);
    void MessageHandler_MyWeaponHit(MsgMyWeaponHit* msg);
    void MessageHandler_Event(MsgString* msg);
    void MessageHandler_AreYouAttackable(MsgAreYouAttackable* msg);
    void MessageHandler_GetAttackPos(MsgVector* msg);
    // Handlers of the actor kinds, spawning, rails, jump targets, swings, combat and effects.
    void MessageHandler_CutsceneStart();
    void MessageHandler_CutsceneStop();
    void MessageHandler_CutsceneUpdate();
    void MessageHandler_LineMove();
    void MessageHandler_Spawn();
    void MessageHandler_ToyStabFX();
    void MessageHandler_FindMoveTargetJumpLock(MsgFindMoveTargetJumpLock* msg);
    void MessageHandler_JumpTargetReserve(MsgJumpTargetReserve* msg);
    // The damage pipeline of every character (ActorDamage.cpp): power-ups,
    // mounts and drivers, blocks and shields, team rules, the force pool, the
    // flinch windows, who hit whom, the health change and the state that follows.
    void MessageHandler_Damage(MsgDamage* msg);
    // True when the message is to be dropped; may answer it, rewrite its
    // amount and flinch reaction, and reflect the shot.
    bool IgnoreDamageMessage(MsgDamage* msg);
    // Applies the damage and chooses the next state.
    void UpdateFlinchReaction(bool noFlinch, MsgDamage* msg, float damage, bool friendly);
    // False only when it has put the actor into the stab flinch.
    bool CheckForFlinch(MsgDamage* msg, float damage, bool noFlinch, bool friendly);
    // Flinch, stun readiness or death.
    void SetDamagedState(MsgDamage* msg);
    // Services of the damage pipeline: the slice system's cut, the killing hit's
    // death animation, the kill credit of a robot, the death's break-up and particle bursts.
    int SliceSystem_SlicePieceOff(int piece, int damageType, bool b, const char* stateName, QVVector3* direction,
                                   bool rear, GameEntity* sender);
    void CheckForDeathAnimationOverride(MsgDamage* msg);
    // Starts the death animation (none for a hit flagged to be ignored); the type 0 is the animated death.
    int SelectDeathType(bool& ragdoll, int* type);
    void CreditKill(MsgDamage* msg);
    bool SliceSystem_ProcessSliceAndFragPieces(bool b, int damageType, bool b2); void ProcessParticleEventList();
    void MessageHandler_MountActor(MsgMountActor* msg);
    void MessageHandler_GetRiderSpeed(MsgGetRiderSpeed* msg);
    void MessageHandler_MoveAttachedRider(MsgMoveAttachedRider* msg);
    void MessageHandler_GetSafePoint(MsgGetSafePoint* msg);
    void MessageHandler_ReSpawn(MsgReSpawn* msg);
    void MessageHandler_WeaponNodeOverride(MsgWeaponNodeOverride* msg);
    void MessageHandler_FireWeapon(MsgFireWeapon* msg);
    void MessageHandler_GetSwingPos(MsgVector* msg);
    void MessageHandler_GameEntityMounted(MsgGameEntityMounted* msg);
    void SetTargetedPriority(unsigned int priority);
    // Jumps (ActorStatesJump.cpp). Starts a jump of the type: the type's jump spline is fitted to the
    // point (or laid along the stick or facing when null; pNormal is the target normal of a jump to an
    // edge), the actor is turned to it and the jump state entered.
    virtual void SetStateJump(ActorJumpType type, QVVector3* pTargetPos, QVVector3* pNormal);
    // A basic jumper jumps within 20° of its facing as asked; further off it
    // jumps 70° to that side.
    void ClampJumpDirection(QVVector3* a_pDir);
    // The stick's steering of a normal jump in flight (toward a_pTarget when given).
    void NormalJumpSplineScaleAndRotate(GameEntity* a_pTarget);
    // A jump press while the animation's "DoubleJump" event fires starts the double jump.
    bool CheckForDoubleJumpTransition();
    // The camera keeps the point in view when the next state enters (actor flag 0x10).
    void SetFrustumTargetPos(const QVVector3& pos);
    // Wall and edge jumps (ActorStatesWall.cpp). Down from an edge or a robot:
    // a target action, a jump along the stick or a jump back.
    void SetStateJumpFrom2mEdge();
    // Off a wall backwards (turning round when the stick pulls away or a
    // spring-back target waits); the result of the request.
    int SetStateJumpFromWallBack(bool unused);
    // Marks the wall where the sliding sword cuts it; the hero's own draws it.
    virtual void ApplyWallSlideDecal(QVCollisionResult) {}
    // The jump-lock targets of the double jump; true when a jump started.
    bool UpdateJumpLockTargetActions(bool bForce);
    // Falling and landing (ActorStatesFall.cpp): a jump that ends on the
    // ground attaches to a line, starts a slope slide or lands.
    void SetState_Land();
    void AttackSystem_SetActive(bool bActive);
    // Ledges (ActorStatesLedge.cpp): the grab checks and a hanging actor's exits, 1 when the state changed;
    // a shimmy step along the ledge (ActorStatesShimmy.cpp): 0 moved (or may), 1 blocked, 2 a corner state.
    int CheckForLedgeGrabTransition();
    int CheckForLedgeDropTransition(bool bAllowShimmy);
    int ShimmyMove(int dir, bool bTest, float);
    bool ShimmyIsNearTurn90(bool bCheckRoom, int node);  // an outer corner 70 ahead of the node (-1: shimmy hand)

    // The attack machine (ActorAttackSystem.cpp). True when t may fire; latches bAttackSystem_ConditionsMet.
    bool AttackSystem_CheckConditions(ActorTransition* t, const float& animPos, int index, float rnd);
    // Makes the transition's target the current attack state; 1.
    int AttackSystem_ActivateTransition(ActorTransition* t);
    // The attack actions (ActorAttackActions.cpp): the current state's actions for this frame, a damage
    // window, a force push or blast, the stick direction relative to the camera.
    void AttackSystem_ProcessActionsAndEffects();
    int AttackSystem_ApplyDamage(ActorAttack* attack, ActorAction* action);
    void AttackSystem_ApplyForce(ActorAttack* attack, ActorAction* action, bool blast);
    void AttackSystem_GetMovementDirection(QVVector3& out, bool previous);
    // True when an enemy's AI brain targets this actor while its weapon damage is enabled.
    bool AttackSystem_CheckForEnemyMeleeAttack();
    // The Attack state's movers: travel to the target and to the ground, the
    // magnet toward the target, and the template's shock waves on animation events.
    void AttackSystem_TravelToTarget();
    void AttackSystem_TravelToGround();
    void AttackSystem_AttackMagnetUpdate();
    void AttackSystem_CheckForAnimationEvents();
    bool AttackSystem_ShieldActive(Actor* other);  // other's attack state shields it against this actor
    // Combos (ActorCombos.cpp): the start; a hit made with a state of the combo (true when it counted;
    // the level-two multiplier and force bonus, -1 for none); a counted special action (true while a
    // combo runs); the timer; the end; a drop of the count by n (the combo ends at 0).
    void AttackSystem_CheckForCombo(const char* stateName, bool any);
    bool AttackSystem_ComboAttackMade(const char* stateName, float* damageMultiplier, float* forceBonus);
    bool AttackSystem_ComboActionAchieved(float* forceBonus);
    void AttackSystem_ComboUpdate(), AttackSystem_ComboReset(), AttackSystem_ReduceCombo(int n);
    // The weapon handling of the slots (ActorWeapons.cpp). By type: the first enabled slot of a
    // type sharing a bit with a_type and the class (a secondary gun needs ammunition); by slot: it,
    // when it is of the class and enabled.
    void SetPrimaryWeapon(ItemType a_type), SetPrimaryWeapon(ItemLocation a_location);
    void SetSecondaryWeapon(ItemType a_type), SetSecondaryWeapon(ItemLocation a_location);
    void SetMeleeWeapon(ItemType a_type);
    // Switches the item of the first slot of both masks on or off (a gun only with ammunition).
    void ToggleWeaponActive(ItemType a_type, ItemType a_mask);
    ItemType GetActiveItemType(), GetItemType(ItemLocation location);  // ItemType_None for none
    AttachedItem* GetItem(ItemLocation location);          // a valid slot of an actor with slots
    ItemLocation GetLinkedItem(ItemLocation location);     // the same
    bool IsItemPrimary(ItemLocation location);             // a type, not a secondary one
    bool WeaponInPlayerSlot(ItemLocation location, ItemType eType, bool& bIsEnabled);
    bool HasASecondary();  // a mine to lay, or a secondary gun with ammunition, not firing
    bool NeedToReload(ItemLocation location);
    void FireWeapon(ItemLocation location, GameEntity* pTarget, GameEntity* a_pOverride);
    void Reload(ItemLocation location, bool immediate);
    void SetOverrideWeaponRate(), ClearOverrideWeaponRate();
    // The active item and the rest of its ring never strike the prop / ignore the difficulty.
    void SetWeaponIgnore(GameEntity* a_pProp), SetWeaponIgnoreTeams(bool a_bIgnore);
    void SetWeaponDamageEnable(ItemLocation location, bool enable, float multiplier, int flinch, int attackFlags,
                               const char* stateName);
    void TurnBladeOff(bool bLevelOff);
    void ActivateShield(bool a_bActive), ActivateAutoBlock(bool a_bEnable);
    // The sword hero's force push from an attack (powered: a blast); true when it pushed.
    virtual bool CheckForcePush(bool fromAttack, bool powered);
    virtual float GetSabotageAttackCoolDownTime() const { return 0.0f; }  // the sword hero's; 0 for others
    bool SliceSystem_CheckForIdleDisable();  // the cut-off pieces forbid the idle states
};

// The actor's parts that the script commands reach through it, until they land.
// The player's force power: adds the amount to the force level (ForcePower::AdjustForceLevel).
void ForcePower_AdjustForceLevel(Actor* player, float amount, bool flag);
// The mount's mountable ability drops its riders (MountableAbility::RemoveRiders).
void MountableAbility_RemoveRiders(Actor* mount);
