#pragma once
// What the script language needs of the game entity, its handles, its
// property components and the game messages, whose own modules are being
// written beside it. Each declaration here stands in for the real one and
// goes when that module lands (the placeholder bodies start with
// PLACEHOLDER()).
#include "game/Script/HashTable.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"

class GameEntity;
class Actor;
struct QVCollisionResult;

// --- src/game/Entities: the game's base entity and the actor.
class GameEntity : public QVProp {
public:
    bool m_bPlayersWarped = false;
};

class Actor : public GameEntity {};

// --- src/game/Properties (reached through GameEntity::FindProperty).
class PropertyReflect {
public:
    const char* pName = nullptr;
};

class Property {
public:
    PropertyReflect* pReflect = nullptr;
    virtual ~Property() {}
    virtual void Message(QVMessage* msg) {}
};

// --- src/game/Messages: the message-name table and the records the game
// commands build.
struct GameMessageStringLookup : public HashTableEntry {
    int eType = 0;
    const char* pDescription = nullptr;
};
// The row of that name (ignoring case), or null.
GameMessageStringLookup* GameMessages_FindRow(const char* name);

enum GameMessageType {
    MSG_ChangeDirection = 21,
    MSG_Warp = 49,
    MSG_Invulnerable = 59,
    MSG_Vulnerable = 60,
    MSG_Damage = 91,
    MSG_PlatformMove = 102,
    MSG_PlatformRotate = 103,
    MSG_PlayAnimation = 108,
    MSG_BladeOn = 120,
    MSG_CameraRoll = 121,
    MSG_CameraCutsceneFade = 122,
    MSG_CameraShake = 123,
    MSG_ObjectRotate = 129,
    MSG_RotateBone = 130,
    MSG_WeaponNodeOverride = 132,
    MSG_FireWeapon = 133,
    MSG_Teleport = 134,
    MSG_RegionKill = 136,
    MSG_GateOpened = 144,
    MSG_SetLinearVelocity = 156,
    MSG_SetAngularVelocity = 157,
    MSG_Burst = 160,
    MSG_ChangeTargetedPriority = 164,
    MSG_TargetMode = 165,
    MSG_EnableBlade = 170,
};

enum DamageType {
    DamageType_None = 0,
    DamageType_Blade = 1,
};

struct MsgDamage : public QVMessage {
    QVVector3 vReflectVel;
    QVVector3 m_damageVel;
    QVCollisionResult* m_pContact = nullptr;
    GameEntity* pDamageSender = nullptr;  // the record's own sender field
    GameEntity* pOwner = nullptr;
    GameEntity* pMineOwner = nullptr;
    unsigned int type = 0;
    unsigned int responseType = 0;
    unsigned int eFlinchReaction = 0;
    unsigned int iTeamFlags = 0;
    QVVector3 vDamageDirection;
    int iAttackFlags = 0;
    float fExplosionForce = 0.0f;
    const char* pAttackStateName = nullptr;
    int eNetAttackStateName = 0;
    float fForce = 0.0f;
    bool bInvulnerabilityOverride = false;
    bool bRearAttack = false;
    bool bDATDamage = false;
    bool bPlayerDamage = false;
    bool bAlwaysTakeDamage = false;
    bool bIsMelee = false;
    int iMekkanType = 0;
    bool m_bCustomHitDirection = false;
    float fDamageValue = 0.0f;

    MsgDamage(unsigned int damageType, GameEntity* sender, QVCollisionResult* contact, GameEntity* owner);
    // The amount, doubled when a player sender has double damage.
    void SetDamageAmount(float amount);
};

struct MsgInt : public QVMessage {
    int iValue;
};
struct MsgEntity : public QVMessage {
    GameEntity* pEntity;
};
struct MsgVector : public QVMessage {
    QVVector3 vValue;
};
struct MsgPlayAnimation : public QVMessage {
    bool bRestart;
    const char* pAnim;
    float time;
};
struct MsgObjectRotate : public QVMessage {
    float m_rotateAmount;
    float m_rotateSpeed;
};
struct MsgRotateBone : public QVMessage {
    QVVector3 m_vPYR;
};
struct MsgBladeOn : public QVMessage {
    bool m_bladeOn;
    bool m_fast;
};
struct MsgEnableBlade : public QVMessage {
    bool m_enable;
};
struct MsgWeaponNodeOverride : public QVMessage {
    const char* m_pRefPointName;
    int m_itemlocation;
};
struct MsgFireWeapon : public QVMessage {
    const char* m_pName;
    QVVector3* m_pTargetPos;
    int m_itemlocation;
};
struct MsgPlatformMove : public QVMessage {
    int iTargetNodeId;
    const char* pTargetNodeName;
    bool bMoveForward;
    bool bInstant;
};
enum MsgPlatformRotateType { MPRT_Yaw = 0, MPRT_Pitch = 1, MPRT_Roll = 2 };
struct MsgPlatformRotate : public QVMessage {
    int eType;
    float fRotateRate;
    float fRotateMax;
};
struct MsgCameraShake : public QVMessage {
    const char* m_pName;
    float m_duration;
    float m_magnitudeScale;
    float m_rotationScale;
};
struct MsgCameraRoll : public QVMessage {
    float m_fRoll;
    float m_fRate;
};
struct MsgCameraCutsceneFade : public QVMessage {
    float m_fFadeTime;
};
struct MsgRegionKill : public QVMessage {
    bool m_bKill;
};
struct MsgChangeTargetedPriority : public QVMessage {
    unsigned int m_priority;
};
struct MsgTargetMode : public QVMessage {
    GameEntity* m_pTarget;
};
struct alignas(16) MsgTeleport : public QVMessage {
    alignas(16) Matrix m_localToWorld;
};

// --- src/game/Entities: entity handles. An actor named by text (a decimal
// unique id, as the handles resolve names), or null.
Actor* GameActorHandle_ResolveActor(const char* name);

// --- src/game/Entities and src/game/Properties: operations on entities and
// actors the game commands use (the real ones are members of those classes).
bool GameEntity_IsPlayerBrainActive(GameEntity* entity);        // Actor::IsPlayerBrainActive
Actor* GameEntity_AsActor(GameEntity* entity);                  // GameEntity::IsActor
Property* GameEntity_FindProperty(GameEntity* entity, const char* name);  // GameEntity::FindProperty
struct Team;
Team* GameEntity_GetTeam(GameEntity* entity);                   // TeamData::pTeam
bool Actor_HasPlayer(Actor* actor);                             // Actor::pPlayerInfo
void Actor_AdjustForceLevel(Actor* actor, float amount, bool flag);  // ForcePower::AdjustForceLevel
void Actor_AlterHealth(Actor* actor, float amount, int flag);
void Actor_CutsceneEnableWeapon(Actor* actor, int itemMask, bool on, int flag);
void Actor_EnableCheatMove(Actor* actor, bool on);              // EnableCheatMove / DisableCheatMove
void Actor_EnableJetPack(Actor* actor, bool on);                // HoverAbility::EnableJetPack / DisableJetPack
void Actor_AttachActorToVehicle(Actor* vehicle, Actor* rider);  // SpawnAbility::AttachActorToVehicle
void Actor_ModifyWeaponDamage(Actor* actor, float factor);
void Actor_CollectUnlockable(Actor* actor, int id);             // PlayerCollectiveData::CollectUnlockable
Actor* Actor_GetMount(Actor* actor);
void Actor_TeleportMount(Actor* mount, const QVVector3& pos);   // MovementObject::Teleport(pos, 511), SetPos
float Property_RotateAmount(Property* rotate);                  // Property_Rotate::m_rotateAmount
void GateEntity_EnableForce(GameEntity* gate, bool on);         // GateEntity::EnableForce / DisableForce
void PlatformEntity_SetSpeed(GameEntity* platform, float speed);  // fMoveSpeed and m_fSpeed
void TrapProp_EnableTrap(GameEntity* trap, float on, float off, float warning);
void TrapProp_StartTrap(GameEntity* trap, float on, float off, float warning);
bool RespawnRegion_IsWithinEnabledOrDisabled(GameEntity* region, const QVVector3& pos);
