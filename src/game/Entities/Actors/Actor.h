#pragma once
// The game's characters. Only the class and the operations other parts of
// the game call on it exist yet: the operations below do the least until the
// actor module lands.
#include "game/Tools/GameEntityHandle.h"
#include "game/Entities/LitGameProp.h"
#include "game/Entities/Actors/MovementObject.h"

class PlayerInfo;

// Actor template types the entities test.
enum GameActorType {
    GAT_Trispindle = 13,
};

// The actor template's values that the world's push-out pass and the target
// queries read (the actor module's reflected template record).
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
    unsigned int defaultAbilities = 0;  // the ability bits of the template
};

// Movement-object flags the push-out pass reads and sets.
enum : unsigned int {
    MOF_PushBlocked = 0x80,    // with 0x100: pushes by this actor are dropped
    MOF_PushDamped = 0x100,    // pushes by this actor are damped to a twentieth
    MOF_Pushed = 0x10000,      // a push velocity is pending
    MOF_PushedHard = 0x40000,  // the pending push is a hard one
};

// Actor states the target queries compare with.
enum ActorStates {
    ACTORSTATE_Death = 116,
    ACTORSTATE_Dead = 117,
};
struct ActorStateData;
// The part of the actor's state machine that the target queries read: its
// first field, the current state.
template <class Owner, class Data>
class ActorStateMachine {
public:
    int currentState = -1;
};

// The most force-prop targets an actor collects between two pushes.
constexpr int kMaxForcePropTargets = 16;

class Actor : public LitGameProp {
public:
    PlayerInfo* pPlayerInfo = nullptr;  // the player's record; null for an actor no player controls
    MovementObject* pMovementObject = nullptr;
    ActorStateMachine<Actor, ActorStateData>* pSM = nullptr;
    // Entities handed over by force-target searches, pushed at the next powered push.
    GameEntityHandle m_ForcePropTargetList[kMaxForcePropTargets];
    int m_ForcePropTargetCount = 0;

    bool IsActor() const override { return true; }
    // The boss and hero classes say so.
    virtual bool IsBoss() const;
    virtual bool IsVardan() const;
    // Puts the actor at the matrix.
    virtual void TeleportTransform(const Matrix& m, bool resetMovement);
    using GameEntity::TeleportTransform;
    // Sets the wanted yaw from a direction.
    void SetTargetYaw(const QVVector3& facing);
    // Chooses the fitting idle, walk, run, jump, attack or fall state.
    void SetState_IdleWalkRunJumpAttackFall();
    // Hands the actor to computer control (partner brain), with its camera and reticle.
    void SetAIPlayer();
    // Build and free the table of mounts.
    static void CreateMountTable();
    static void DestroyMountTable();
    // Appends the entity to the force-prop targets; null and a full list are ignored.
    void ForceSystem_AddForcePropTarget(GameEntity* e);

    // True when the actor's current brain is its player brain.
    bool IsPlayerBrainActive() const;
    // The actor this one rides, or null.
    Actor* GetMount() const;
    void EnableCheatMove();
    void DisableCheatMove();
    void AlterHealth(float amount, int flags);
    // Activates (or deactivates) the weapons at the item locations whose item type is in the mask.
    void CutsceneEnableWeapon(int itemMask, bool enable, int flags);
    // Scales the damage of an AI-controlled actor's weapons.
    void ModifyWeaponDamage(float factor);

    // The descriptor's template record; null without a descriptor.
    virtual const ActorTemplateReflect* GetTemplateReflect() const;
    // Whether the actor may push others / may be pushed, and whether its current state has these flags.
    virtual bool CanPush() const;
    virtual bool IsPushable() const;
    virtual bool TestStateFlags(unsigned int stateFlags) const;
    // Adds to the movement object's push velocity and marks the push (hard or not).
    void AddPushVelocity(const QVVector3& v, bool hard);
};

// The actor's parts that the script commands reach through it, until they land.
// The player's force power: adds the amount to the force level (ForcePower::AdjustForceLevel).
void ForcePower_AdjustForceLevel(Actor* player, float amount, bool flag);
// The actor's hover ability, when it has one (HoverAbility::EnableJetPack / DisableJetPack).
void HoverAbility_EnableJetPack(Actor* actor, bool on);
// The vehicle's spawn ability, when it has one, mounts the rider (SpawnAbility::AttachActorToVehicle).
void SpawnAbility_AttachActorToVehicle(Actor* vehicle, Actor* rider, int flags);
// Moves the actor's movement body and collision to the position at once, clearing
// the given movement flags (MovementObject::Teleport).
void MovementObject_Teleport(Actor* actor, const QVVector3& pos, int flags);
