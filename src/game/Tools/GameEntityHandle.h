#pragma once
// Handles through which entities refer to one another across frames: the
// entity pointer paired with the unique id the entity carried when the
// handle was set. A handle is valid only while the entity at that address
// still carries that id, so a reused or recycled entity leaves old handles
// stale instead of silently pointing at something else.
class Actor;
class GameEntity;
class QVProp;
struct QVMessage;

// What a handle asks of the entity or actor it holds: its id and its
// messages, the entity or actor a prop found by id is, and the actors of the
// player slots. The entity classes rank above the handles, so the entity
// module answers these and registers itself (one answerer per program).
class GameEntityHandleTargets {
public:
    static GameEntityHandleTargets* Current() { return pCurrent; }

    virtual unsigned int IdOf(const GameEntity* e) const = 0;  // 0 for null
    virtual unsigned int IdOf(const Actor* a) const = 0;
    virtual void Message(GameEntity* e, QVMessage* msg) const = 0;
    virtual void Message(Actor* a, QVMessage* msg) const = 0;
    virtual GameEntity* EntityOf(QVProp* prop) const = 0;  // null for null
    virtual Actor* ActorOf(QVProp* prop) const = 0;
    // The actor of player slot 0 or 1, or null.
    virtual Actor* PlayerActor(int slot) const = 0;

protected:
    GameEntityHandleTargets() { pCurrent = this; }
    ~GameEntityHandleTargets() {
        if (pCurrent == this) pCurrent = nullptr;
    }
    static inline GameEntityHandleTargets* pCurrent = nullptr;
};

class GameEntityHandleBase {
public:
    unsigned int uUID = 0;  // the id stored when the handle was set; 0 when empty

    virtual bool IsValid() const = 0;
    virtual void Resolve(const char* name) = 0;
    virtual void Message(QVMessage* msg) const = 0;
    virtual void Resolve(int id) = 0;

protected:
    ~GameEntityHandleBase() {}
};

class GameEntityHandle : public GameEntityHandleBase {
public:
    GameEntity* pEntity = nullptr;

    GameEntityHandle() {}
    GameEntityHandle(GameEntity* e) { *this = e; }
    // Re-reads the id from the entity as it is now, so a copy of a stale
    // handle points at the entity's present life.
    GameEntityHandle(const GameEntityHandle& h);
    GameEntityHandle& operator=(GameEntity* e);
    // Copies pointer and stored id: a copy of a stale handle stays stale.
    GameEntityHandle& operator=(const GameEntityHandle& h);
    bool operator==(const GameEntityHandle& h) const { return pEntity == h.pEntity && uUID == h.uUID; }

    bool IsValid() const override;
    // The decimal id in the name, or "Player1" / "Player2" (any case, and
    // whatever follows the digit) for ids 1 and 2; a null name does nothing.
    void Resolve(const char* name) override;
    // The entity's Message; the caller tests IsValid first.
    void Message(QVMessage* msg) const override;
    // The prop with that id in the working chunk or a ready chunk (none: empty).
    void Resolve(int id) override { ResolveID(id); }
    GameEntity* ResolveID(int id);
};

class GameActorHandle : public GameEntityHandleBase {
public:
    Actor* pActor = nullptr;

    GameActorHandle() {}
    GameActorHandle(Actor* a) { *this = a; }
    GameActorHandle(const GameActorHandle& h) = default;
    GameActorHandle& operator=(Actor* a);
    GameActorHandle& operator=(const GameActorHandle& h) = default;
    bool operator==(const GameActorHandle& h) const { return pActor == h.pActor && uUID == h.uUID; }
    // Only the pointers are compared.
    bool operator!=(const GameActorHandle& h) const { return pActor != h.pActor; }

    bool IsValid() const override;
    // Exactly "Player1" or "Player2" (any case) takes the actor of player slot
    // 0 or 1; any other name leaves the handle as it was.
    void Resolve(const char* name) override;
    void Message(QVMessage* msg) const override;
    // As for entity handles; the prop found is not checked to be an actor.
    void Resolve(int id) override;
};

// A fixed array of N elements, all default-constructed (empty handles).
template <class T, int N>
struct StaticArray {
    T items[N];

    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    static constexpr int Size() { return N; }
};
