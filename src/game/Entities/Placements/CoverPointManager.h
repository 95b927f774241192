#pragma once
// Cover points: places in a level where the AI takes cover, each with what
// it is good for, which side and which actor kinds may use it, and the way it
// faces the enemy. Points come from cover point entities and from cover
// regions; the manager lists them all (named points by name). A point is
// held through short-lived frame-stamped locks that a nearer requester may
// take over; a CoverPointHandle renews its holder's lock each frame.
#include "game/Entities/Core/GameEntity.h"
#include "game/Tools/Singleton.h"
#include "qv/core/DLList.h"
#include "qv/core/KeyHashTable.h"

class CoverRegion;

// What a cover point lets the AI that holds it do ("coverFlags").
enum CoverTypeFlags : unsigned int {
    CT_Shoot = 0x1,
    CT_Grenade = 0x2,
    CT_Turret = 0x4,
    CT_Mine = 0x8,
    CT_NoCrouch = 0x10,
    CT_NoStand = 0x20,
    CT_NoFireControl = 0x40,
    CT_InOpen = 0x80,
};
constexpr unsigned int kCoverTypeFlagsAll = 0xFF;

// Which side may use a point ("eTeamType").
enum CoverTeamType : int {
    CTT_Any = 0,
    CTT_Player = 1,
    CTT_Enemy = 2,
};

// Which actor kinds may use a point ("actorTypes"): bit n stands for the
// actor template's eGameActorType n; none set means every kind.
enum CoverActorTypeFlags : unsigned int {
    CAT_MiteMekkan = 0x2,
    CAT_WeaverMekkan = 0x4,
    CAT_Glyd = 0x8,
    CAT_BastionMekkan = 0x10,
    CAT_ChameleonMekkan = 0x20,
    CAT_SabotageMekkan = 0x40,
    CAT_PravikGuardMekkan = 0x80,
    CAT_HarrierMekkan = 0x100,
    CAT_HVKMekkan = 0x200,
    CAT_RWLK = 0x400,
    CAT_BruteMekkan = 0x800,
    CAT_GruntMekkan = 0x1000,
    CAT_Trispindle = 0x2000,
    CAT_Vardan = 0x4000,
    CAT_Vexan = 0x8000,
};
constexpr unsigned int kCoverActorTypeFlagsAll = 0xFFFE;

extern const EnumReflect CoverTypeFlagsTable[];
extern const int CoverTypeFlagsFlags;
extern const EnumReflect CoverTeamTypeTable[];
extern const int CoverTeamTypeFlags;
extern const EnumReflect CoverActorTypeFlagsTable[];
extern const int CoverActorTypeFlagsFlags;

// The record of one cover point: the instance record of a cover point entity
// and an entry of a cover region's point list. mWorld's translation row is
// the point's position; its negated third row the way it faces the enemy.
#define COVERPOINTREFLECT_FIELDS(X)                                 \
    X(NAME, pName, _, _, _)                                         \
    X(FLAGS, coverFlags, CT_Shoot, CoverTypeFlags, _)               \
    X(ENUM, eTeamType, CTT_Any, CoverTeamType, _)                   \
    X(FLAGS, actorTypes, 0, CoverActorTypeFlags, _)                 \
    X(BOOLTYPE, bEnabled, 1, _, _)                                  \
    X(MATRIX, mWorld, (Matrix::identity), _, _, Matrix::identity)
REFLECT_RECORD_CLASS_BASE(CoverPointReflect, COVERPOINTREFLECT_FIELDS, GameEntityReflect)

class CoverPoint : public DLListNode, public QVHeapObject {
public:
    CoverPointReflect* m_pReflect;             // not owned
    CoverRegion* m_pOwningRegion = nullptr;    // the region it belongs to, when recorded
    int m_iLockFrame = -100;                   // frame counter at the last lock
    const void* m_pLockingObject = nullptr;    // who locked it last
    float m_fLockingObjectDistSquared = -1.0f; // that locker's squared distance
    bool m_bEnabled = true;

    explicit CoverPoint(CoverPointReflect* reflect = nullptr);
    virtual ~CoverPoint() {}
    // Takes the record and resets from it.
    void SetReflect(CoverPointReflect* reflect);
    // Enabled as the record says (nothing without a record).
    void Reset();
    QVVector3 GetPos() const;
    // The way the point faces the enemy.
    QVVector3 GetDirection() const;
    // The record's coverFlags (0 without a record).
    unsigned int GetCoverFlags() const;
    const char* GetName() const { return m_pReflect ? m_pReflect->pName : nullptr; }
    // Stamps the lock with this frame, the locker and its squared distance.
    void Lock(const void* who, float distSquared);
    // True when `who` may not use the point: disabled, its region disabled,
    // or locked by another in this frame or the last one, unless `who` is
    // strictly nearer (both distances positive).
    bool GetLocked(const void* who, float distSquared) const;
    // MSG_On enables, MSG_Off disables, MSG_Reset resets; others are ignored.
    virtual void Message(QVMessage* msg);

    // Whether a record is fit to make a point of: known flags, team type and
    // actor kinds. The reason goes to `why`, or to the debug output when no
    // buffer is given.
    static bool Check(const CoverPointReflect* r, char* why = nullptr, int whySize = 0);
};

// Every cover point of the level: named points in a table by name (found
// without regard to case), unnamed ones in a list.
class CoverPointManager : public Singleton<CoverPointManager> {
public:
    KeyHashTable<CoverPoint> m_pCoverPointHash;
    DLList m_pCoverPointList;

    CoverPointManager() { pInstance = this; }
    void Init();
    // Frees the table; the points stay their owners'.
    void Deinit();
    void Add(CoverPoint* point);
    // Takes this very point out (another point of the same name stays).
    void Remove(CoverPoint* point);
    CoverPoint* Find(const char* name) const;
    // Points need nothing each frame.
    void Update() {}
    void Draw() {}
};

// A holder's claim on one cover point, renewed once a frame.
class CoverPointHandle {
public:
    GameEntity* m_pOwner;
    CoverPoint* m_pCoverPoint = nullptr;

    explicit CoverPointHandle(GameEntity* owner = nullptr) : m_pOwner(owner) {}
    // Holds the point (null: none) and locks it with the owner's squared distance.
    void Lock(CoverPoint* point);
    // Measures the owner's distance again: a point now locked for the owner
    // (taken by a nearer requester, disabled, its region disabled) is
    // dropped, otherwise the lock is renewed. Whether a point is held.
    bool Update();
    void Release() { m_pCoverPoint = nullptr; }
    CoverPoint* Get() const { return m_pCoverPoint; }

private:
    float OwnerDistSquared() const;
};
