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

// The side of a game entity that handles hold. The entity classes rank above
// the handles and derive from this, so a handle set from an entity reads the
// entity's prop, and its typed pointers, through it.
class HandleTarget {
public:
    // The entity a prop is; null for null and for props that are no entity.
    static HandleTarget* Of(QVProp* prop);

    virtual QVProp* HandleProp() = 0;
    virtual GameEntity* HandleEntity() = 0;
    // The entity taken as an actor (not checked to be one).
    virtual Actor* HandleActor() = 0;

protected:
    ~HandleTarget() = default;
};

class GameEntityHandleBase {
public:
    unsigned int uUID = 0;  // the id stored when the handle was set; 0 when empty
    // The held entity as the prop it is: its id and its messages are read
    // here, so a handle whose memory went to another prop still reads an id.
    QVProp* pProp = nullptr;

    virtual bool IsValid() const = 0;
    virtual void Resolve(const char* name) = 0;
    virtual void Message(QVMessage* msg) const = 0;
    virtual void Resolve(int id) = 0;

protected:
    ~GameEntityHandleBase() {}
    // Holds the prop, with the id it has now (0 for none).
    void Hold(QVProp* prop);
    // True when a prop is held and still has the stored id.
    bool Holds() const;
    void SendMessage(QVMessage* msg) const;
};

class GameEntityHandle : public GameEntityHandleBase {
public:
    GameEntity* pEntity = nullptr;

    GameEntityHandle() {}
    GameEntityHandle(HandleTarget* e) { *this = e; }
    // Re-reads the id from the entity as it is now, so a copy of a stale
    // handle points at the entity's present life.
    GameEntityHandle(const GameEntityHandle& h);
    GameEntityHandle& operator=(HandleTarget* e);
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

// A fixed array of N elements, all default-constructed (empty handles).
template <class T, int N>
struct StaticArray {
    T items[N];

    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    static constexpr int Size() { return N; }
};
