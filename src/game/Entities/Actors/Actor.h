#pragma once
// The game's characters. Only the class and the operations other parts of
// the game call on it exist yet: what entities ask of actors goes through
// the entity neighbours, and the operations below do the least until the
// actor module lands.
#include "game/Entities/GameEntityHandle.h"
#include "game/Entities/LitGameProp.h"

class PlayerInfo;

// The actor template's values that the world's push-out pass reads (the
// actor module's reflected template record).
class ActorTemplateReflect : public GameEntityTemplateReflect {
public:
    float collisionRadius = 0.0f;
    float collisionHeight = 0.0f;
    float pushOutRadius = 0.0f;
    int bDisablePushOut = 0;
};

// Movement-object flags the push-out pass reads and sets.
enum : unsigned int {
    MOF_PushBlocked = 0x80,    // with 0x100: pushes by this actor are dropped
    MOF_PushDamped = 0x100,    // pushes by this actor are damped to a twentieth
    MOF_Pushed = 0x10000,      // a push velocity is pending
    MOF_PushedHard = 0x40000,  // the pending push is a hard one
};

// The part of the actor's movement object that pushes between actors use.
struct MovementObject {
    QVVector3 vPushVelocity;
    unsigned int flags = 0;
    GameActorHandle hActorPushedInTo;
    float fSlowDownTimer = 0.0f;
};

class Actor : public LitGameProp {
public:
    PlayerInfo* pPlayerInfo = nullptr;  // the player's record; null for an actor no player controls
    MovementObject* pMovementObject = nullptr;

    bool IsActor() const override { return true; }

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
