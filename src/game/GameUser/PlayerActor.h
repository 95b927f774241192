#pragma once
// The actor a player controls, as the player records see it. The actor class
// ranks above the records and derives from this; the records keep it beside
// their actor handle (PlayerInfo::SetEntity, the remote's owner) and ask it
// directly.
class ForcePower;
class GameInput;
class HandleTarget;
struct GameLightHint;
struct QVModel;
class QVVector3;

class PlayerActor {
public:
    // The actor as the records' handles hold it.
    virtual HandleTarget* PlayerHandleTarget() = 0;
    // The actor's active brain is its player brain. An actor has an AI brain
    // and, when a player may control it, a player brain: any active brain
    // other than the AI brain is the player's.
    virtual bool ActiveBrainIsPlayers() const = 0;
    // The actor's template name, or null.
    virtual const char* TemplateName() const = 0;
    // The actor drives a robot vehicle.
    virtual bool IsDATing() const = 0;
    // The actor, or the mount it rides, has the strafe ability (AA_Strafe).
    virtual bool HasStrafe() const = 0;
    // Locks the player brain's input (clearing what it holds) or frees it;
    // false when nothing changed.
    virtual bool LockPlayerInput(bool lock) = 0;
    // The attack state of that name in the actor's attack data
    // (AttackSystem_FindState), the state it is attacking with now, and
    // whether its state machine is in the attack state.
    virtual const void* FindAttackState(const char* name) const = 0;
    virtual const void* CurrentAttackState() const = 0;
    virtual bool IsAttacking() const = 0;
    // A melee combo of the actor is running (its combo manager's isComboActivated).
    virtual bool IsComboActive() const = 0;
    // The actor rides a mount, and that mount hovers on its jet pack (the
    // hover ability, AA2_Hover, with the jet pack enabled).
    virtual bool RidesMount() const = 0;
    virtual bool MountHoversOnJetPack() const = 0;
    // The action mapper of the actor's active brain: its player brain's while
    // that is active, else null.
    virtual GameInput* ActiveInput() const = 0;
    // The player's force meter, for an actor that has none of its own: a new
    // meter owned by this actor and filled to its starting level (null when
    // there is no memory for it); filled to that level again; deleted.
    virtual ForcePower* CreateForcePower() = 0;
    virtual void InitForcePower(ForcePower* meter) = 0;
    virtual void DestroyForcePower(ForcePower* meter) = 0;
    // The search mask of the actor's type (0 without a type).
    virtual unsigned int SearchMask() const = 0;
    // The actor's body model, or null; and another model (the player's
    // costume) drawn lit by the level's lights at `at`, in the actor's cell.
    virtual QVModel* BodyModel() const = 0;
    virtual void DrawLitModel(QVModel* model, const QVVector3& at, GameLightHint* hint) = 0;
    // Hands the actor to its AI brain (a player dropping out).
    virtual void SetAIPlayer() = 0;

protected:
    ~PlayerActor() = default;
};
