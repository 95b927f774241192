#pragma once
// What the player records read of the actor a player controls. The actor
// class sits in a folder above this one, so the actor module answers these
// (PlayerActorQueries, which it registers: one answerer per program); the
// player records hold the actor only by pointer and handle and call the
// functions below, which ask the answerer and answer the least (null, false,
// nothing changed) without one. The ones the actor cannot answer yet wait
// here as placeholders.
class Actor;
class GameEntity;
class GameInput;
class PlayerInfo;

class PlayerActorQueries {
public:
    static PlayerActorQueries* Current() { return pCurrent; }

    virtual GameEntity* Entity(Actor* actor) = 0;
    virtual Actor* FromEntity(GameEntity* entity) = 0;
    virtual bool IsPlayerBrainActive(const Actor* actor) = 0;
    virtual const char* TemplateName(const Actor* actor) = 0;
    virtual PlayerInfo* PlayerInfoOf(const Actor* actor) = 0;
    virtual bool HasStrafe(const Actor* actor) = 0;
    virtual bool LockInput(Actor* actor, bool lock) = 0;
    virtual const void* FindAttackState(const Actor* actor, const char* name) = 0;
    virtual const void* CurrentAttackState(const Actor* actor) = 0;
    virtual bool IsAttacking(const Actor* actor) = 0;
    virtual bool IsComboActive(const Actor* actor) = 0;
    virtual bool RidesMount(const Actor* actor) = 0;
    virtual GameInput* ActiveInput(const Actor* actor) = 0;

protected:
    PlayerActorQueries() { pCurrent = this; }
    ~PlayerActorQueries() {
        if (pCurrent == this) pCurrent = nullptr;
    }
    static inline PlayerActorQueries* pCurrent = nullptr;
};

// The actor as an entity, and an entity as an actor (null when it is none).
GameEntity* PlayerActor_Entity(Actor* actor);
Actor* PlayerActor_FromEntity(GameEntity* entity);
// The actor's active brain is its player brain. An actor has an AI brain
// and, when a player may control it, a player brain: any active brain other
// than the AI brain is the player's.
bool PlayerActor_IsPlayerBrainActive(const Actor* actor);
// The actor's template name, or null.
const char* PlayerActor_TemplateName(const Actor* actor);
// The player record the actor belongs to, or null.
PlayerInfo* PlayerActor_PlayerInfo(const Actor* actor);
// The actor drives a robot vehicle (Actor::IsDATing).
bool PlayerActor_IsDATing(const Actor* actor);
// The actor, or the mount it rides, has the strafe ability (AA_Strafe).
bool PlayerActor_HasStrafe(const Actor* actor);
// Locks the player brain's input (clearing what it holds) or frees it;
// false when nothing changed.
bool PlayerActor_LockInput(Actor* actor, bool lock);
// The attack state of that name in the actor's attack data
// (AttackSystem_FindState), the state it is attacking with now, and whether
// its state machine is in the attack state.
const void* PlayerActor_FindAttackState(const Actor* actor, const char* name);
const void* PlayerActor_CurrentAttackState(const Actor* actor);
bool PlayerActor_IsAttacking(const Actor* actor);
// A melee combo of the actor is running (its combo manager's isComboActivated).
bool PlayerActor_IsComboActive(const Actor* actor);
// The actor rides a mount.
bool PlayerActor_RidesMount(const Actor* actor);
// The action mapper of the actor's active brain: its player brain's while
// that is active, else null.
GameInput* PlayerActor_ActiveInput(const Actor* actor);
