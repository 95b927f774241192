#pragma once
// The physics world's broad phase: boxes on the horizontal plane (x and z),
// kept in two lists of extents sorted in descending order and swept every
// frame; overlapping boxes hold persistent pairs. Extent values carry two
// flags in the two lowest bits of the float: bit 0 a maximum, bit 1 a value
// locked against refreshing.

struct QVPhysics_BroadPhaseSPAABB;

struct QVPhysics_BroadPhaseSPPair {
    QVPhysics_BroadPhaseSPPair* m_next;
    QVPhysics_BroadPhaseSPAABB* m_otherEntity;
};

struct QVPhysics_BroadPhaseSPAABB {
    QVPhysics_BroadPhaseSPPair* m_firstSPAABBPair;
    float m_minExtents[2];  // x, z
    float m_maxExtents[2];
    short m_type;      // 1 sleeping actor, 2 awake actor, 4 separated geom; -1 unset
    short m_typeMask;  // kinds this box is interested in
    void* m_userData;
    bool m_active;
    bool m_tag;

    void Initialise(void* userData);
    void Enable();
    void Disable();
    void SetTypeMasks(short type, short mask);
    void Update(float minX, float maxX, float minZ, float maxZ);
    void LockExtents();
};

// A box of the module's pool for separated geoms.
struct SPAABBLinkable {
    QVPhysics_BroadPhaseSPAABB box;
    SPAABBLinkable* pNext;
};

struct SPAABBExtent {
    QVPhysics_BroadPhaseSPAABB* m_owner;
    float m_value;
};

class QVPhysics_BroadPhaseSPManager {
public:
    typedef void (*PairCallback)(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b);
    typedef void (*OverlapCallback)(QVPhysics_BroadPhaseSPAABB* box, void* user1, void* user2);

    struct InternalData {
        int m_extentListSize;
        int m_extentCountArray[2];
        SPAABBExtent* m_extentListArray[2];
        int m_pairCount;
        QVPhysics_BroadPhaseSPPair* m_pairArray;
        int m_usedPairCount;
        QVPhysics_BroadPhaseSPPair* m_unusedPairList;
        int m_batchEnableCount;
        QVPhysics_BroadPhaseSPAABB** m_batchEnableArray;
        int m_SPAABBCount;
        QVPhysics_BroadPhaseSPAABB** m_SPAABBArray;
    };
    static InternalData s;

    static void Startup(int pairs, int boxes);
    static void Shutdown();
    static void Update();
    static void Test(PairCallback callback);
    static void GetOverlaps(float minX, float maxX, float minZ, float maxZ, OverlapCallback callback, void* user1,
                            void* user2);

    static int FindInsertionPoint(float v, int axis);
    static void InsertSpaabbExtents(QVPhysics_BroadPhaseSPAABB* box);
    static void ReleaseSpaabbExtents(QVPhysics_BroadPhaseSPAABB* box);
    static void SortExtents();
    static void UpdateOverlapStatus(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b);
    static bool CheckOverlap(const QVPhysics_BroadPhaseSPAABB* a, const QVPhysics_BroadPhaseSPAABB* b);
    static void UpdateTypeChange(QVPhysics_BroadPhaseSPAABB* box);
    static QVPhysics_BroadPhaseSPPair* GetFreePair();
    static QVPhysics_BroadPhaseSPPair* FindPair(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b);
    static void CreatePair(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b);
    static void ReleasePair(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b);
};

// The flag bits of an extent value.
float SPExtent_Encode(float v, bool isMax);
bool SPExtent_IsMax(float v);
bool SPExtent_IsLocked(float v);
float SPExtent_Lock(float v);
