#pragma once
// The rider's side of mounts and the small orders the AI gives an actor:
// whether a driver may leave its mount, the stomp on a robot stood on, the
// dismount, and the orders to interact, push with the force, mount,
// dismount, vault, throw lightning and strafe. A base of Actor whose operations act
// on the actor it is part of.
#include "qv/math/QVVector3.h"

class GameEntity;
class GameActorHandle;

class ActorMountOrders {
public:
    // Both actors are in teams and the own team counts the other's as an ally.
    bool IsAlliedWith(GameActorHandle& hActor);
    // False (the rider stays) on a mount with step-up animations while the
    // rider uses step-up set 1 or is a rolling robot; true otherwise.
    bool ExitDriverMountState(GameEntity* mount);
    // The stomp on the robot the actor stands on, on a melee press; true when
    // it struck.
    bool AttemptToDamageTarget(GameEntity* a_pEntity);
    // The jump press on the robot stood on: a jump down, or the robot's step-up
    // reaction with the rider springing off; true when it acted.
    bool JumpReact(GameEntity* a_pEntity);
    // Off the mount: a boost jump, a fall, a drop on the spot or a jump.
    void Dismount(QVVector3* pTargetPos, bool bJumpButtonPressed);
    bool AIInteract(GameEntity* pTarget);
    bool AIUseForce(GameEntity* pTarget);
    // Jumps onto the mount's driver point; false when it has a driver or no such point.
    bool AIMount(GameEntity* mount);
    void AIDismount();
    bool AICanUseLightning();
    void AIVault(const QVVector3& edge, const QVVector3& normal, bool bUp);
    // An ordinary jump toward target (null: along the stick), by the mount when riding one.
    void AIJump(QVVector3* target);
    // An actor with a ranged attack ability starts a firing animation on its
    // upper body and fires while it goes on moving.
    void StartWeaponFiring();
    // Ends that firing animation; nothing when none runs.
    void StopWeaponFiring();
    // A hovering actor strafes (does not turn to its move direction) while on.
    void SetStrafeHover(bool on);

protected:
    ~ActorMountOrders() = default;
};
