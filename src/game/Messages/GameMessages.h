#pragma once
#include "qv/core/QVHeap.h"
// Game messages: the ids of the game's messages, the table that names the ids
// level data and scripts may use, the damage message, the target queries
// whose receivers answer by writing into the record, and the small records
// the script commands build. A sender fills a record on its own stack and
// hands it to a receiver's Message; receivers never keep it.
#include "game/Reflection/ReflectTables.h"
#include "game/Tools/HashTable.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/scene/QVMessage.h"

class Actor;
class ElectricityFXTargetManager;
class GameEntity;
class LineList;
class MeleeWeapon;
class MountSetup;
struct QVCollisionResult;

enum GameMessageType : int {
    MSG_None = 0,
    MSG_Enable = 1,
    MSG_Disable = 2,
    MSG_On = 3,
    MSG_Off = 4,
    MSG_TrapOn = 5,
    MSG_TrapOff = 6,
    MSG_RailOn = 7,
    MSG_RailOff = 8,
    MSG_JumpPointOn = 9,
    MSG_JumpPointOff = 10,
    MSG_EnableChallenge = 11,
    MSG_DisableChallenge = 12,
    MSG_EndChallenge = 13,
    MSG_Wakeup = 14,
    MSG_SlideTargetOn = 15,
    MSG_SlideTargetOff = 16,
    MSG_CutsceneStart = 17,
    MSG_CutsceneStop = 18,
    MSG_CutsceneUpdate = 19,
    MSG_GateSuccessfullyOpened = 20,
    MSG_ChangeDirection = 21,
    MSG_ResetCloth = 22,
    MSG_ProgressCheckpointOn = 23,
    MSG_ProgressCheckpointOff = 24,
    MSG_WarningOn = 25,
    MSG_WarningOff = 26,
    MSG_Trigger = 27,
    MSG_Apply = 28,
    MSG_Open = 29,
    MSG_Close = 30,
    MSG_EnableInput = 31,
    MSG_DisableInput = 32,
    MSG_LineMove = 33,
    MSG_EnableHeroTarget = 34,
    MSG_DisableHeroTarget = 35,
    MSG_EnablePlayingMinigame = 36,
    MSG_DisablePlayingMinigame = 37,
    MSG_EnableMaterialAlias = 38,
    MSG_DisableMaterialAlias = 39,
    MSG_StandingOnMe = 40,
    MSG_Launch = 41,
    MSG_Fire = 42,
    MSG_Destroy = 43,
    MSG_DestroyAll = 44,
    MSG_Spawn = 45,
    MSG_Reset = 46,
    MSG_DeregisterPlayer = 47,
    MSG_RegisterPlayer = 48,
    MSG_Warp = 49,
    MSG_EnableTurret = 50,
    MSG_DisableTurret = 51,
    MSG_Restart = 52,
    MSG_CameraFade = 53,
    MSG_BurstEmitter = 54,
    MSG_SpawnFrag = 55,
    MSG_EnableTrap = 56,
    MSG_Next = 57,
    MSG_CustomAttack = 58,
    MSG_Invulnerable = 59,
    MSG_Vulnerable = 60,
    MSG_AttentionOutline = 61,
    MSG_ToyStabFX = 62,
    MSG_HoldOn = 63,
    MSG_EffectPropOn = 64,
    MSG_EffectPropOff = 65,
    MSG_Play = 66,
    MSG_StartEngineSound = 67,
    MSG_StopEngineSound = 68,
    MSG_ForcePushEnable = 69,
    MSG_ForcePushDisable = 70,
    MSG_LockOpen = 71,
    MSG_IsType = 72,
    MSG_IsTypePlatform = 73,
    MSG_IsTypeBoost = 74,
    MSG_IsTypeSpawnPoint = 75,
    MSG_IsTypeJumpPoint = 76,
    MSG_IsTypeInteract = 77,
    MSG_IsTypeCollectable = 78,
    MSG_ActorJumpGrappleEnter = 79,
    MSG_FindAttackTarget = 80,
    MSG_FindMoveTarget = 81,
    MSG_FindMoveTargetJumpLock = 82,
    MSG_FindBestAIJumpPoint = 83,
    MSG_FindClosestValidJumpPoint = 84,
    MSG_GetMoveTargetData = 85,
    MSG_FindSlideTarget = 86,
    MSG_FindSwingTarget = 87,
    MSG_FindForceTarget = 88,
    MSG_FindInteractTarget = 89,
    MSG_JumpTargetReserve = 90,
    MSG_Damage = 91,
    MSG_FindSlicePropTarget = 92,
    MSG_GetAttachPointOnRail = 93,
    MSG_GetCameraTargetInfo = 94,
    MSG_SetJetpackThrust = 95,
    MSG_GetJumpPoint = 96,
    MSG_ActorOnRail = 97,
    MSG_MountActor = 98,
    MSG_GetRiderSpeed = 99,
    MSG_MoveAttachedRider = 100,
    MSG_GetRiderAttachment = 101,
    MSG_PlatformMove = 102,
    MSG_PlatformRotate = 103,
    MSG_JumpPointAttach = 104,
    MSG_JumpPointDetach = 105,
    MSG_JumpPointMoveAttached = 106,
    MSG_PlatformTransform = 107,
    MSG_PlayAnimation = 108,
    MSG_UpdateAttach = 109,
    MSG_GetLineList = 110,
    MSG_ForceApplied = 111,
    MSG_ForceThrow = 112,
    MSG_MinePlaced = 113,
    MSG_Interacting = 114,
    MSG_CollectWeapon = 115,
    MSG_CollectArtefact = 116,
    MSG_CollectPowerUp = 117,
    MSG_GetSafePoint = 118,
    MSG_ReSpawn = 119,
    MSG_BladeOn = 120,
    MSG_CameraRoll = 121,
    MSG_CameraCutsceneFade = 122,
    MSG_CameraShake = 123,
    MSG_CameraShakeByType = 124,
    MSG_FireControl = 125,
    MSG_MyWeaponHit = 126,
    MSG_GetElectricityTarget = 127,
    MSG_AttackIntent = 128,
    MSG_ObjectRotate = 129,
    MSG_RotateBone = 130,
    MSG_CanForceSelect = 131,
    MSG_WeaponNodeOverride = 132,
    MSG_FireWeapon = 133,
    MSG_Teleport = 134,
    MSG_CameraSetManual = 135,
    MSG_RegionKill = 136,
    MSG_ProgressCheckPointRespawn = 137,
    MSG_ProgressCheckPointCutsceneWarp = 138,
    MSG_LightningBallTarget = 139,
    MSG_OrvanThrowTarget = 140,
    MSG_AreYouAttackable = 141,
    MSG_Attach = 142,
    MSG_Detach = 143,
    MSG_GateOpened = 144,
    MSG_Hit = 145,
    MSG_PlayAnim = 146,
    MSG_Event = 147,
    MSG_SetTeamAlliance = 148,
    MSG_SetTeamEnemy = 149,
    MSG_GetSlideTargetCallbackName = 150,
    MSG_GetPos = 151,
    MSG_SetPos = 152,
    MSG_GetCameraTargetPos = 153,
    MSG_GetSwingPos = 154,
    MSG_GetSlidePos = 155,
    MSG_SetLinearVelocity = 156,
    MSG_SetAngularVelocity = 157,
    MSG_GetAttackPos = 158,
    MSG_EntityPropertyStateChange = 159,
    MSG_Burst = 160,
    MSG_HasMoved = 161,
    MSG_GetRefPointIndex = 162,
    MSG_IsCameraTargetJumping = 163,
    MSG_ChangeTargetedPriority = 164,
    MSG_TargetMode = 165,
    MSG_IsSwingEnabled = 166,
    MSG_IsActive = 167,
    MSG_EveryBodyDanceNow = 168,
    MSG_GameEntityMounted = 169,
    MSG_EnableBlade = 170,
    MSG_CameraDebugData = 171,
    MSG_CollisionObjectCollide = 172,
    MSG_ODEJointBreak = 173,
    MSG_ODEActivated = 174,
    MSG_ODEDeactivated = 175,
    MSG_ODEChildJointBreak = 176,
    MSG_ODECollision = 177,
    MSG_FunctionOff = 178,
    MSG_FunctionOn = 179,
    MSG_AllowDynamicPhysicsOnly = 180,
    MSG_EnableReactToCollisionsOnlyAfterForceAffected = 181,
    MSG_DisableReactToCollisionsOnlyAfterForceAffected = 182,
    MSG_CreditsEnd = 183,
    MSG_Last = 184,
    MSG_IsCQVParticleSystem = 185,
    MSG_ObjectiveIndicatorOn = 186,
    MSG_ObjectiveIndicatorOff = 187,
    MSG_Max = 188,
};
// The last id of the original run; three later additions follow it.
static_assert(MSG_Max == 188, "one past the highest game id");

// One row of the message-name table.
class GameMessageStringLookup : public HashTableEntry {
public:
    GameMessageType eType;
    const char* pDescription;

    constexpr GameMessageStringLookup(const char* name, GameMessageType type, const char* description)
        : HashTableEntry(name), eType(type), pDescription(description) {}
};

#define GAME_STRING_TABLE_SIZE 76
// Named ids 1 to 71, 178, 179, 186, 187, then an end row (null name, MSG_Max).
extern GameMessageStringLookup GameStringTable[GAME_STRING_TABLE_SIZE];

// The game module that holds the message-name hash table (256 buckets).
// Made on the current heap by the game's manager set.
class GameMessageStrings : public QVHeapObject {
public:
    HashTable* pMessageStringHashTable;

    GameMessageStrings();
    ~GameMessageStrings();

    // The module's one instance while the game's managers exist (null otherwise).
    static GameMessageStrings* pInstance;
};

// The id named `name` (ignoring case), or MSG_None.
int GameMessages_ResolveMessage(const char* name);
// The row named `name`, or null.
GameMessageStringLookup* GameMessages_FindMessage(const char* name);


// The interact query (answered by GameEntity within 200 units).
struct MsgFindInteractTarget : QVMessage {
    GameEntity* pSender;
    QVVector3 vPos;
    QVVector3 vDir;
    float fArcAngle;
    float fMaxDist;
    float fBestWeight;
    GameEntity* pBestTarget;
};

struct MsgAreYouAttackable : QVMessage {
    unsigned int uAttackTypes;
    MsgAreYouAttackable();
};

// Asks a line prop for its line (MSG_GetLineList); null when it has none.
struct MsgGetLineList : QVMessage {
    LineList* pLineList;
};

// The position query answered by every entity (MSG_GetCameraTargetPos).
struct MsgGetPos : QVMessage {
    QVVector3 vPos;
};

// ---- records built by the script commands (no sender) -------------------

struct MsgPlayAnimation : QVMessage {
    bool bRestart;
    const char* pAnim;
    float time;
    MsgPlayAnimation(const char* anim, float time, bool restart);
};

struct MsgObjectRotate : QVMessage {
    float m_rotateAmount;  // radians
    float m_rotateSpeed;
    MsgObjectRotate(float amount, float speed);
};

struct MsgRotateBone : QVMessage {
    QVVector3 m_vPYR;  // pitch, yaw, roll in radians; w 0
    explicit MsgRotateBone(const QVVector3& pyr);
};

struct MsgBladeOn : QVMessage {
    bool m_bladeOn;
    bool m_fast;
    MsgBladeOn(bool on, bool fast);
};

struct MsgEnableBlade : QVMessage {
    bool m_enable;
    explicit MsgEnableBlade(bool enable);
};

struct MsgWeaponNodeOverride : QVMessage {
    const char* m_pRefPointName;
    int m_itemlocation;  // -1: the active weapon
    MsgWeaponNodeOverride(const char* refPoint, int location);
};

struct MsgFireWeapon : QVMessage {
    const char* m_pName;
    QVVector3* m_pTargetPos;
    int m_itemlocation;
    MsgFireWeapon(const char* name, QVVector3* targetPos, int location);
};

struct MsgPlatformMove : QVMessage {
    int iTargetNodeId;
    const char* pTargetNodeName;
    bool bMoveForward;
    bool bInstant;
    MsgPlatformMove(int nodeId, const char* nodeName, bool forward, bool instant);
};

enum MsgPlatformRotateType : int {
    MPRT_Yaw = 0,
    MPRT_Pitch = 1,
    MPRT_Roll = 2,
};

// The rotation kind shadows the base's id field name, as the record is laid out.
struct MsgPlatformRotate : QVMessage {
    MsgPlatformRotateType eType;
    float fRotateRate;
    float fRotateMax;
    MsgPlatformRotate(MsgPlatformRotateType type, float rate, float max);
};

struct MsgVector : QVMessage {
    QVVector3 vValue;
    MsgVector(int id, const QVVector3& value);
};

struct MsgEntity : QVMessage {
    GameEntity* pEntity;
    MsgEntity(int id, GameEntity* entity);
};

struct MsgCameraShake : QVMessage {
    const char* m_pName;
    float m_duration;
    float m_magnitudeScale;
    float m_rotationScale;
    MsgCameraShake(const char* name, float duration, float magnitudeScale, float rotationScale);
};

struct MsgCameraRoll : QVMessage {
    float m_fRoll;  // radians
    float m_fRate;  // radians per second
    MsgCameraRoll(float roll, float rate);
};

struct MsgCameraCutsceneFade : QVMessage {
    float m_fFadeTime;
    explicit MsgCameraCutsceneFade(float time);
};

// The camera's question to each of its targets (MSG_GetCameraTargetInfo);
// only actors answer it, so other entities leave everything zero.
struct MsgGetCameraTargetInfo : QVMessage {
    QVVector3 m_vPos;
    bool m_bIsJumping;
    bool m_bIsPlayerBrain;
    bool m_bIsDead;
    MsgGetCameraTargetInfo();
};

// Camera data for the manual camera state (MSG_CameraSetManual).
struct MsgCameraSetManual : QVMessage {
    Matrix m_matrix;
    float m_fFov;
    float m_fNearPlane;
    float m_fFarPlane;
    MsgCameraSetManual(const Matrix& m, float fov, float nearPlane, float farPlane);
};

struct MsgRegionKill : QVMessage {
    bool m_bKill;
    explicit MsgRegionKill(bool kill);
};

struct MsgChangeTargetedPriority : QVMessage {
    unsigned int m_priority;
    explicit MsgChangeTargetedPriority(unsigned int priority);
};

struct MsgTargetMode : QVMessage {
    GameEntity* m_pTarget;
    explicit MsgTargetMode(GameEntity* target);
};

struct alignas(16) MsgTeleport : QVMessage {
    alignas(16) Matrix m_localToWorld;
    explicit MsgTeleport(const Matrix& m);
};

struct MsgInt : QVMessage {
    int iValue;
    MsgInt(int id, int value);
};

struct MsgString : QVMessage {
    const char* pStr;
    MsgString(int id, const char* s);
};

// A message carrying one unsigned value (MSG_EntityPropertyStateChange: the
// entity's new state).
struct MsgU32 : QVMessage {
    unsigned int uValue;
    MsgU32(int id, unsigned int value) : QVMessage{id, nullptr}, uValue(value) {}
};

// A moving platform to each rider (MSG_PlatformTransform): its whole motion
// this frame and the part of it that turns about the vertical.
struct MsgPlatformTransform : QVMessage {
    Matrix* pmTransformXYZ;
    Matrix* pmTransformXZ;
};

// A moving jump point to the actor hanging on it (MSG_JumpPointMoveAttached):
// the point's new transform.
struct MsgJumpPointMoveAttached : QVMessage {
    Matrix mTransform;
};

// Reserves or frees the jump target on a ref point of the receiver
// (MSG_JumpTargetReserve); freeing may return the receiver to its idle states.
struct MsgJumpTargetReserve : QVMessage {
    int iRefPtId;
    bool bReserve;
    bool bReturnToIdle;
    MsgJumpTargetReserve(int refPtId, bool reserve, bool returnToIdle)
        : QVMessage{MSG_JumpTargetReserve, nullptr}, iRefPtId(refPtId), bReserve(reserve), bReturnToIdle(returnToIdle) {}
};

// Where a rider attaches to the receiver: its driver point's mount entry and ref point.
struct MsgGetRiderAttachment : QVMessage {
    MountSetup* m_pSetup;
    int iTargetRefPointIndex;
};

// An actor's interact press on an interactive prop (MSG_Interacting): the
// prop answers whether the actor may use it and where it must stand.
struct MsgInteracting : QVMessage {
    GameEntity* m_pSender;
    bool m_bSuccessful;      // answer
    QVVector3 m_targetPos;   // answer
    bool m_bStopInteracting;
};

// Asks whether the receiver is of a kind (MSG_IsTypePlatform, ...): a
// receiver of that kind fills in itself.
struct MsgIsType : QVMessage {
    GameEntity* m_pEntity;
    MsgIsType() = default;
    explicit MsgIsType(GameMessageType type) : QVMessage{type, nullptr}, m_pEntity(nullptr) {}
};

// Asks a jump point where its point `m_uid` is and whether it can be used
// (MSG_GetJumpPoint); the point writes the answers.
struct MsgGetJumpPoint : QVMessage {
    QVVector3 m_vTargetPos;     // answer: the landing position
    int m_uid;                  // which point of the prop
    bool m_bIsDynamicTarget;    // answer: the point moves
    bool m_bIsActive;           // answer: usable (a point that does not answer is not)
    explicit MsgGetJumpPoint(int uid)
        : QVMessage{MSG_GetJumpPoint, nullptr}, m_vTargetPos(QVVector3::zero), m_uid(uid), m_bIsDynamicTarget(false),
          m_bIsActive(false) {}
};

// An actor settles on (MSG_JumpPointAttach) or leaves (MSG_JumpPointDetach)
// the point `uid` of a jump point.
struct MsgJumpPointAttach : QVMessage {
    int uid;
    Actor* pActor;
    MsgJumpPointAttach(Actor* actor, int id) : QVMessage{MSG_JumpPointAttach, nullptr}, uid(id), pActor(actor) {}
};
// Asks a carrier's swing target for the grip point and normal nearest vTestPos.
struct MsgGetMoveTargetData : QVMessage {
    Actor* pSender;
    float fClosestDistanceSq;
    QVVector3 vTestPos, vTargetPos, vTargetNormal;
    MsgGetMoveTargetData(Actor* actor, const QVVector3& testPos)
        : QVMessage{MSG_GetMoveTargetData, nullptr},
          pSender(actor),
          fClosestDistanceSq(3.4028235e38f),
          vTestPos(testPos),
          vTargetPos(QVVector3::zero),
          vTargetNormal(QVVector3::zero) {}
};
struct MsgJumpPointDetach : QVMessage {
    int uid;
    Actor* pActor;
    MsgJumpPointDetach(Actor* actor, int id) : QVMessage{MSG_JumpPointDetach, nullptr}, uid(id), pActor(actor) {}
};

// ---- records the actor answers or acts on ---------------------------------

// A grapple jump onto the receiver starts (MSG_ActorJumpGrappleEnter); the
// sender field shadows the base's, as the record is laid out.
struct MsgActorJumpGrappleEnter : QVMessage {
    float fYaw;
    GameEntity* pSender;
    MsgActorJumpGrappleEnter() : MsgActorJumpGrappleEnter(nullptr, 0.0f) {}
    MsgActorJumpGrappleEnter(GameEntity* sender, float yaw);
};

// A rider asks the receiver to carry it (MSG_MountActor): attached at the
// reference point, tweened in; with m_bTakingControl the rider drives it.
struct MsgMountActor : QVMessage {
    Actor* pRider;
    int iAttachRefPtIndex;
    float tweenTime;
    bool m_bTakingControl;
    MsgMountActor(Actor* rider, int refPoint, float tween, bool takingControl);
};

// A rider sends itself to be placed at the matrix (MSG_MoveAttachedRider).
struct alignas(16) MsgMoveAttachedRider : QVMessage {
    alignas(16) Matrix mMat;
    MsgMoveAttachedRider();
};

// A mount asks its rider how to move (MSG_GetRiderSpeed); the rider answers
// in the fields.
struct MsgGetRiderSpeed : QVMessage {
    QVVector3 vMoveDir;
    float fSpeed = 0.0f;
    bool bFire = false;
    bool bSprint = false;
    MsgGetRiderSpeed() : QVMessage{MSG_GetRiderSpeed, nullptr} {}
};

// Told to every actor when one is mounted by a rider taking control of it
// (MSG_GameEntityMounted).
struct MsgGameEntityMounted : QVMessage {
    GameEntity* m_pMountedEntity;
    explicit MsgGameEntityMounted(GameEntity* mounted)
        : QVMessage{MSG_GameEntityMounted, nullptr}, m_pMountedEntity(mounted) {}
};

// Fire control for the player's weapons (MSG_FireControl).
struct MsgFireControl : QVMessage {
    bool m_bCanFire;
    float m_accuracyModifier;
    float m_distToTargetSqr;
};

// An attacker announces an attack on the receiver (MSG_AttackIntent).
struct MsgAttackIntent : QVMessage {
    GameEntity* m_pAttacker;
    bool m_bAreaEffect;  // the coming attack hits an area (a blast, a throw), not one body
    MsgAttackIntent(GameEntity* attacker, bool areaEffect);
};

// A force prop is flung by the sender at the target (MSG_ForceThrow).
struct MsgForceThrow : QVMessage {
    GameEntity* m_pSender;  // the thrower
    GameEntity* m_pTarget;  // whom the prop flies at
    MsgForceThrow(GameEntity* sender, GameEntity* target);
};

// Whether the receiver moved (MSG_HasMoved); answered in m_bMoved.
struct MsgHasMoved : QVMessage {
    bool m_bMoved;
};

// The receiver's electricity target manager (MSG_GetElectricityTarget).
// Asks a force target whether it may show as selected; it answers in bCanIBe.
struct MsgCanForceSelect : QVMessage {
    bool bCanIBe;
    MsgCanForceSelect();
};

struct MsgGetElectricityTarget : QVMessage {
    ElectricityFXTargetManager* pTarget;
};

struct MsgSetJetpackThrust : QVMessage {
    float m_fThrust;
    explicit MsgSetJetpackThrust(float thrust);
};

// Bring the actor back at a point (MSG_ReSpawn); a zero face direction keeps its facing.
struct MsgReSpawn : QVMessage {
    QVVector3 vSpawnPos;
    QVVector3 vFaceDir;
    bool bAddObstructionObject;
    bool bTeleport;
};

// The last safe point of a player (MSG_GetSafePoint); left as sent when it has none.
struct MsgGetSafePoint : QVMessage {
    QVVector3 vPoint;
};

// A weapon picked up (MSG_CollectWeapon): the attached item and where it goes.
struct MsgCollectWeapon : QVMessage {
    GameEntity* m_pEntity;
    int m_location;  // ItemLocation
    int m_type;      // ItemType
    float m_time;
};

struct MsgCollectArtefact : QVMessage {
    int m_artefactID;
    int m_unlockableID;  // UnlockableID; -1 for none
};

struct MsgCollectPowerUp : QVMessage {
    int m_powerUpType;  // PowerUpType
    int m_size;         // 1 to 3
    float m_time;       // seconds
    float m_multiplier;
};

// The receiver's own melee weapon hit something (MSG_MyWeaponHit).
struct MsgMyWeaponHit : QVMessage {
    QVVector3 vHitPos;
    QVVector3 vNormal;
    QVVector3 vHitDir;
    MeleeWeapon* pWeapon;
    GameEntity* pHitEntity;
};

// The state of a thing the force moves: an actor being pushed, or a force prop.
enum ForcePropStatus : int {
    ForcePropStatus_Ready = 0,
    ForcePropStatus_Lifting = 1,
    ForcePropStatus_Pulled = 2,
    ForcePropStatus_Held = 3,
    ForcePropStatus_Thrown = 4,
};

// The force touches the receiver (MSG_ForceApplied); the receiver answers in
// the two reply flags.
struct MsgForceApplied : QVMessage {
    GameEntity* pSender;       // the actor using the force
    float fForceDamage;        // the sender's push damage
    bool bCanForcePush;        // reply: the receiver accepts being pushed
    bool bSetForcePushState;   // reply: the sender should enter (or stay in) its push state
    bool bFromAttackSystem;    // the push comes from an attack action
    explicit MsgForceApplied(GameEntity* sender);
};
