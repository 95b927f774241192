#pragma once
// The level's navigation and visibility-zone map: convex cells bounded by
// side planes and joined through portals, the visibility zones, and a tree
// of bounding spheres over the cells for finding the cell of a point. The
// map starts empty: nothing in the game fills it yet, so every lookup on it
// answers none. The structures are what the rest of the game relies on once
// a map holds data.
#include <cstdint>

#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Cell;
class CellDataProp;
class PathNodeTrigger;
struct ChunkInfo;
struct ObstructionObject;

// A side plane of a cell: a point on it and its outward normal. A negative
// fourth component of midPoint marks a side whose neighbour is entered
// without testing the neighbour's own sides.
struct PathPlane {
    QVVector3 midPoint;
    QVVector3 normal;
};

struct PortalData {
    Cell* pNeighbour;
    QVVector3* pEdgeData;
    unsigned char thisSide;
    unsigned char neighbourSide;
    unsigned short thisCell;
    unsigned short state;  // 0x40 while a path-node link runs through the portal
    unsigned char numEdgePoints;
    unsigned char neighbourPortal;
};

// Data hung on a cell: a portal lock (8), a path override (16), a path node (64).
enum : int {
    PMDT_PortalLock = 0x8,
    PMDT_PathOverride = 0x10,
    PMDT_PathNode = 0x40,
};
struct ExtraData {
    int pathMapDataType;
    ExtraData* pPrev;
    ExtraData* pNext;
};

// Portal state bit set while a path-node link runs through the portal.
#define PORTAL_STATE_PATHLINK 0x40

// The paths of a path-node prop (PathNodeProp::Path): nodes hung on the cells
// they lie in, each also in a ring of linked nodes given as (path, index).
struct PathNodePath;
struct PathNode {
    QVVector3 pos;
    Cell* pCell;
};
struct PathData : ExtraData {
    PathNode node;
    PathNodePath* pPath;  // its own path
    PathNodePath* pLink;  // the next node of its ring: path and index
    int pos;
};
struct PathNodePath {
    PathNodeTrigger* pTrigger[3];
    int numTriggers;
    int numNodes;
    PathData* pData;

    // Takes node n out of its ring: its predecessor points to its successor,
    // and node n to itself.
    void RemoveLink(int n);
};

struct Connectivity {
    Cell* pEdgeCell;
    PortalData* pPortalData;
};

// Vis-zone flag bits: a zone with either of bits 28 and 29 counts as valid
// whether drawn or not (the in-game draw clears both every frame before the
// visibility pass); bit 31 makes it invalid.
enum : unsigned int {
    VZF_AlwaysValid = 0x30000000,
    VZF_NotValid = 0x80000000,
};

struct ViZoneDrawData {
    bool bDrawing;  // drawn this frame
};

struct ViZoneData {
    ViZoneDrawData drawData;
    QVVector4 fogColour;
    char* pName;
    char* pChunkName;
    unsigned int nameCRC;
    unsigned int chunkNameCRC;
    char** pOverlays;
    unsigned int* pOverlayCRCs;
    Cell** pCells;
    unsigned short numOverlays;
    unsigned short numCells;
    Connectivity* pConnectingZones;
    int numConnectingZones;
    ViZoneData** pVisibleZones;
    int numVisibleZones;
    unsigned int flags;
    float envZoneFOV;
    ChunkInfo* pChunkInfo;
    void* pWind;
    void* pEnvParticles;
    int iWeatherSound;
};

class Cell {
public:
    QVVector3 centre;
    ExtraData* pEData;
    CellDataProp* pCellDataProp;
    ObstructionObject* pObstList;
    float* pDistToCentre;
    PathPlane* pSide;
    PortalData* pPortalData;
    PortalData** pVisTestList;
    QVVector3* pEdgePoints;
    int numVisTests;
    unsigned short numPortals;
    unsigned short numberOfSides;
    ViZoneData* pViZone;
    char* pCellName;
    unsigned int cellNameCRC;
    unsigned short flags;
    unsigned short uniqueID;

    void Deinit();
    // Links the cell-data prop; true when a player's obstruction is in the
    // cell (the prop then sends its message).
    bool AddDataProp(CellDataProp* p);
    // Unlinks the nodes of the paths hung on the cell and clears the
    // path-link bit of every portal no remaining path crosses.
    void ValidatePathNodes();
    void AddExtraData(ExtraData*) {}
    void RemovedExtraData(ExtraData*) {}
    void EnablePortal(int) {}
    void DisablePortal(int) {}
    // Sets (on) or clears the bits in the state of that portal; nothing for
    // a portal the cell does not have.
    void SetPortalState(int portal, unsigned short bits, bool on) {
        if (portal < 0 || portal >= numPortals || !pPortalData) return;
        if (on) pPortalData[portal].state |= bits;
        else pPortalData[portal].state &= (unsigned short)~bits;
    }
    // -1 when the point is inside every side; else about how far it lies outside.
    float IsNear(const QVVector3& p) const;
    // The point is inside every side (distance <= 0 to each).
    bool Contains(const QVVector3& p) const;
};

// A node of the sphere tree: x, y, z the centre, w the squared radius. A
// link is one word: below SPHERETREE_CELL_LINKS a cell index into the map's
// cells, else the address of a child node (no node lies that low).
#define SPHERETREE_CELL_LINKS 4095
typedef uintptr_t SphereTreeLink;

class SphereTree {
public:
    QVVector3 position;
    int numLinks;
    SphereTreeLink* pLink;

    bool IsCell(int i) const { return numLinks > 0 && pLink[i] < SPHERETREE_CELL_LINKS; }
    SphereTree* Child(int i) const { return (SphereTree*)pLink[i]; }
    bool Holds(const QVVector3& p) const { return (p - position).MagSquared() <= position.w; }
    // The cell holding the point, searching children whose spheres hold it;
    // cell links index `cells`.
    Cell* FindCurrentCell(const QVVector3& p, Cell* cells, int numCells) const;
    Cell* FindNearestCell(const QVVector3& p, float maxDist, Cell* cells, int numCells) const;
};

struct AStarData {
    void* pPool;
    void* pCurrent;
    int size;
    int searchDataSize;
};

struct SearchData {
    SearchData* pNext;
};

class PathMap {
public:
    ViZoneData* pViZones = nullptr;
    int numViZones = 0;
    bool bUseVisTestableCode = false;
    unsigned int optionBits = 0;
    Cell* pCellList = nullptr;
    int numCells = 0;
    int numSpheres = 0;
    int cellCurrentlyUpdating = 0;
    SphereTree* pSphereTree = nullptr;
    SphereTreeLink* pSphereTreeLinkMemory = nullptr;
    AStarData asPool = {};
    SearchData* pStack = nullptr;
    SearchData* pOpen = nullptr;
    SearchData* pBest = nullptr;
    SearchData* pClosed = nullptr;
    unsigned int targetID = 0xFFFF;
    void* pCallBackData = nullptr;
    bool bStructsInit = false;
    void* passOne = nullptr;
    void* passTwo = nullptr;
    void* passThree = nullptr;
    void* obstructionPass = nullptr;
    int numVisibleEnvZones = 0;
    int numVisibleNormalZones = 0;
    float fogNearPlane = 0.0f;

    void Init();
    void Deinit();
    void UnloadMapData();
    void ClearLists();
    void FreeASPoolMemory();
    // The cell holding the point, stepping at most one portal from `cell`.
    static Cell* UpdateCell(const QVVector3& point, Cell* cell);
    Cell* GetCell(const char* name);
    ViZoneData* GetViZone(const char* name) const;
    ViZoneData* FindViZoneByOverlay(const char* name) const;
    // The sphere tree's cell for a point; none without a tree.
    Cell* FindCurrentCell(const QVVector3& p) const;
};
