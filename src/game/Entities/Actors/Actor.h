#pragma once
// The game's characters. Only the class and the operations other parts of
// the game call on it exist yet: what entities ask of actors goes through
// the entity neighbours, and the operations below do the least until the
// actor module lands.
#include "game/Entities/LitGameProp.h"

class PlayerInfo;

class Actor : public LitGameProp {
public:
    PlayerInfo* pPlayerInfo = nullptr;  // the player's record; null for an actor no player controls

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
