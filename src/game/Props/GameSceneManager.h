#pragma once
// Portal and sector visibility. A level is cut into sectors (convex volumes
// bounded by planes) joined by portals (thin boxes around rectangles). Each
// loaded chunk hands over its sectors and portals; once per drawn frame the
// manager finds the container of the camera and walks through the portals
// still in view, narrowing a screen rectangle at each, marking the
// containers reached and their entities visible.
#include "game/Props/EntityContainer.h"
#include "game/Tools/Singleton.h"
#include "qv/core/KeyHashTable.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector4.h"

// A chunk's sectors and portals as its file describes them; owned by the
// chunk, which keeps them alive until RemoveSceneDescriptor.
struct QVPortalSystemSectorDescriptor {
    char* pName;
    char* pParentName;
    QVVector4* pPlanes;
    int planeCount;
    int maxPortalCount;
};
struct QVPortalSystemPortalDescriptor {
    Matrix orientation;  // rows: half-size axes X, Y, Z and the centre
    char* pName;
    char* pSectorName0;
    char* pSectorName1;
};
struct QVPortalSystemSceneDescriptor {
    char* pParentSectorName;
    int portalCount;
    int sectorCount;
    QVPortalSystemSectorDescriptor* pSectors;
    QVPortalSystemPortalDescriptor* pPortals;
};

// Limits of the walk: portals a sector lists, sectors on one path, portals
// reached in one frame.
#define SECTOR_MAX_PORTALS 8
#define SECTOR_STACK_SIZE 16
#define PORTAL_SET_SIZE 32

class Sector;

class Portal : public EntityContainer {
public:
    Sector* pSector[2];
    Matrix mInvTransform;
    QVVector3 vCorner[4];

    Portal(QVPortalSystemPortalDescriptor* desc, Sector* s0, Sector* s1);
    ~Portal() override;
    bool IsIn(const QVVector3& p) override;
    virtual Portal* AsPortal() { return this; }
};

class Sector : public EntityContainer {
public:
    QVPortalSystemSectorDescriptor* pDescriptor;
    Portal* pPortals[SECTOR_MAX_PORTALS];
    int portalCount = 0;

    explicit Sector(QVPortalSystemSectorDescriptor* desc);
    ~Sector() override;
    bool IsIn(const QVVector3& p) override;
    virtual Sector* AsSector() { return this; }
    // False, with a message, when the sector lists eight already.
    bool AddPortalToSector(Portal* portal);
    void RemovePortalFromSector(Portal* portal);
};

// Pointers kept once each, in insertion order, in a fixed open-addressed set.
class IndexedPtrHashTable {
public:
    void** pTable = nullptr;
    void** pArray = nullptr;
    int iCurrentSize = 0;
    int iMaxSize = 0;  // a power of two

    void Init(int size);
    void Deinit();
    // False when the set is full (the pointer is not kept).
    bool Add(void* p);
    void Clear();
};

struct PtrStack {
    void** pStack = nullptr;
    int iMaxSize = 0;
    int iCurrentSize = 0;
};

// A portal's outline being clipped (w = 1).
struct GamePortalPolygon {
    QVVector4 points[10];
    int pointCount;
};

// The view carried down one branch of the walk.
struct ClippedFrustum {
    Matrix mWorldToScreen;
    QVFrustum frustum;
    float fClipXMin, fClipXMax;
    float fClipYMin, fClipYMax;
    float fClipWMin, fClipWMax;

    ClippedFrustum() {}
    explicit ClippedFrustum(const QVFrustum& f);
    // 1 when the portal outline is at least partly in the open rectangle
    // (out is then the narrowed view beyond it), 0 otherwise. The outline is
    // clipped against the near plane in place.
    int TestAndClipPortal(GamePortalPolygon* poly, ClippedFrustum* out) const;
};


class GameSceneManager : public QVHeapObject, public Singleton<GameSceneManager> {
public:
    KeyHashTable<Portal> pPortals;
    KeyHashTable<Sector> pSectors;
    EntityContainer* pOutsideWorldContainer = nullptr;
    IndexedPtrHashTable pPortalHash;
    PtrStack pSectorStack;

    GameSceneManager();
    ~GameSceneManager();

    void AddSceneDescriptor(QVPortalSystemSceneDescriptor* desc);
    void RemoveSceneDescriptor(QVPortalSystemSceneDescriptor* desc);
    EntityContainer* FindContainer(const QVVector3& pos);
    EntityContainer* FindContainer(const char* name);
    void ResetAllVisibility(bool visible);
    void FlashOutsideWorld();
    void BuildRenderList(const QVVector3& eye, const QVVector3& fallback, const QVFrustum& frustum, float unused);
    void BuildRenderList_ScanSector(Sector* sector, const ClippedFrustum& cf);

private:
    // Moves the entities of a container about to go to the outside world.
    void Evacuate(EntityContainer* c);
    bool OnStack(const Sector* s) const;
};
