/*
 * Finds the cell a point lies in, either by stepping from a known cell through its portals or by
 * searching the sphere tree, and looks up cells and zones by name. The cell tests rest on the
 * signed distance to each side, positive outside. Path-node rings are taken apart here too, along
 * with the portal bits that mark them. Deinit leaves asPool's block to FreeASPoolMemory, so both
 * must run before another Init replaces the pointers.
 */
#include "game/AI/PathMap.h"

#include <cctype>
#include <cfloat>
#include <cstring>

#include "game/AI/ObstructionObject.h"
#include "game/GameUser/PlayerManager.h"
#include "gameplay/Tools.h"
#include "qv/core/Crc.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"

namespace {

// Query pools: entries and their sizes on the console.
const int kQueryEntries = 64;
const int kPassOneEntry = 64;
const int kPassTwoEntry = 80;
const int kObstructionEntry = 72;
const int kASPoolSize = 1024;

// Positive outside, as the normals point outward. Only x, y and z of midPoint are taken, because
// its fourth component is a marker and not a coordinate.
float SideDistance(const PathPlane& s, const QVVector3& p) {
    return (p - QVVector3(s.midPoint.x, s.midPoint.y, s.midPoint.z)).Dot(s.normal);
}

// CRC of the lower-cased name over its length.
unsigned int NameCrc(const char* name) {
    char lower[256];
    int n = (int)strlen(name);
    // A longer name counts by its first 256 characters; the buffer needs no terminator because the
    // length goes to the CRC.
    if (n > (int)sizeof lower) n = (int)sizeof lower;
    for (int i = 0; i < n; i++) lower[i] = (char)tolower((unsigned char)name[i]);
    return Crc_Calculate(lower, n);
}

void* PoolAlloc(int entries, int size) {
    unsigned char* p = (unsigned char*)QV_ALLOC(entries * size);
    // Only the first int of each entry is cleared, so nothing may count on the rest being zero.
    for (int i = 0; i < entries; i++) memset(p + i * size, 0, sizeof(int));
    return p;
}

void Free(void*& p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
    p = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells

void Cell::Deinit() {
    pObstList = nullptr;
    pDistToCentre = nullptr;
    pSide = nullptr;
    pPortalData = nullptr;
    pVisTestList = nullptr;
    pEdgePoints = nullptr;
}

bool Cell::AddDataProp(CellDataProp* p) {
    pCellDataProp = p;
    PlayerManager* pm = PlayerManager::Get();
    if (!p || !pm) return false;
    for (ObstructionObject* o = pObstList; o; o = o->m_pNext) {
        for (int slot = 0; slot < pm->totalPlayers; slot++) {
            GameEntity* player = pm->GetPlayerEntity(slot);
            if (player && o->m_pOwner == player) return true;
        }
    }
    return false;
}

// Works in two passes: the first unlinks the nodes and notes the portals whose neighbour shares a
// path with this cell, the second clears the bit on the others.
void Cell::ValidatePathNodes() {
    unsigned int linked = 0;  // bit per portal whose neighbour holds a node of a path hung here
    for (ExtraData* e = pEData; e; e = e->pNext) {
        if (e->pathMapDataType != PMDT_PathNode) continue;
        PathNodePath* path = static_cast<PathData*>(e)->pPath;
        for (int n = 0; path && n < path->numNodes; n++) {
            // Nodes lying in other cells leave their rings too. A path met again through a second
            // node here is no problem, as unlinking a lone node changes nothing.
            path->RemoveLink(n);
            Cell* other = path->pData[n].node.pCell;
            if (!other || other == this) continue;
            for (int i = 0; i < numPortals && i < 32; i++)
                if (pPortalData[i].pNeighbour == other) {
                    linked |= 1u << i;
                    break;
                }
        }
    }
    for (int i = 0; i < numPortals; i++) {
        if (i < 32 && (linked & 1u << i)) continue;
        PortalData& portal = pPortalData[i];
        // Cleared on both sides of the portal, so that the two cells agree.
        portal.state &= (unsigned short)~PORTAL_STATE_PATHLINK;
        Cell* n = portal.pNeighbour;
        if (n && portal.neighbourPortal < n->numPortals)
            n->pPortalData[portal.neighbourPortal].state &= (unsigned short)~PORTAL_STATE_PATHLINK;
    }
}

// The ring is singly linked, so finding the predecessor means going all the way round, and the
// ring must be closed for the walk to end. Taking B out of A, B, C starts at C, stops with prev at
// A, points A to C and leaves B pointing to itself.
void PathNodePath::RemoveLink(int n) {
    PathData* node = &pData[n];
    PathData* prev = node;
    // Walk the ring from the node's successor to the node before it.
    for (PathData* p = &node->pLink->pData[node->pos]; p != node; p = &p->pLink->pData[p->pos]) prev = p;
    prev->pLink = node->pLink;
    prev->pos = node->pos;
    node->pLink = this;
    node->pos = n;
}

bool Cell::Contains(const QVVector3& p) const {
    for (int i = 0; i < numberOfSides; i++)
        if (SideDistance(pSide[i], p) > 0.0f) return false;
    // A cell with no sides holds every point.
    return true;
}

// Pushes a copy of the point back onto each side it lies beyond, one after the other, and measures
// the total shift. A point 3 beyond a side facing +x and 4 beyond one facing +z shifts by (-3, 0,
// -4), so about 5. A later push can move the copy back outside an earlier slanted side, hence only
// an estimate.
float Cell::IsNear(const QVVector3& p) const {
    if (Contains(p)) return -1.0f;
    QVVector3 q = p;
    for (int i = 0; i < numberOfSides; i++) {
        const float d = SideDistance(pSide[i], q);
        if (d > 0.0f) q -= pSide[i].normal * d;
    }
    return Tools_ApproxMagnitude(q - p);
}

// ---------------------------------------------------------------------------
// The sphere tree

Cell* SphereTree::FindCurrentCell(const QVVector3& p, Cell* cells, int numCells) const {
    for (int i = 0; i < numLinks; i++) {
        if (IsCell(i)) {
            if ((int)pLink[i] < numCells && cells[pLink[i]].Contains(p)) return &cells[pLink[i]];
        } else if (Child(i)->Holds(p)) {
            // A miss below does not end the search, since a later child's sphere may hold the
            // point too.
            if (Cell* c = Child(i)->FindCurrentCell(p, cells, numCells)) return c;
        }
    }
    return nullptr;
}

namespace {
// Best distance of the search under way, shared by all levels of the recursion. A nested call
// receives it as maxDist, so the assignment at its start changes nothing; two searches must not
// overlap.
float SP_distance = FLT_MAX;
}

Cell* SphereTree::FindNearestCell(const QVVector3& p, float maxDist, Cell* cells, int numCells) const {
    SP_distance = maxDist;
    Cell* result = nullptr;
    for (int i = 0; i < numLinks; i++) {
        if (IsCell(i)) {
            if ((int)pLink[i] >= numCells) continue;
            const float d = cells[pLink[i]].IsNear(p);
            if (d < SP_distance) {
                SP_distance = d;
                return &cells[pLink[i]];
            }
        } else if (Child(i)->Holds(p)) {
            // A cell found below is kept whenever the child's search lowered the best distance.
            if (Cell* c = Child(i)->FindNearestCell(p, SP_distance, cells, numCells)) result = c;
            // IsNear gives -1 inside a cell, so at zero or below the search has its answer.
            if (SP_distance <= 0.0f) return result;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// The map

void PathMap::Init() {
    pViZones = nullptr;
    numViZones = 0;
    pCellList = nullptr;
    numCells = numSpheres = cellCurrentlyUpdating = 0;
    pSphereTree = nullptr;
    pSphereTreeLinkMemory = nullptr;
    pStack = pOpen = pBest = pClosed = nullptr;
    numVisibleEnvZones = numVisibleNormalZones = 0;
    targetID = 0xFFFF;
    fogNearPlane = 0.0f;
    bUseVisTestableCode = false;
    optionBits &= ~3u;
    bStructsInit = true;
    passOne = PoolAlloc(kQueryEntries, kPassOneEntry);
    passTwo = PoolAlloc(kQueryEntries, kPassTwoEntry);
    passThree = PoolAlloc(kQueryEntries, kPassTwoEntry);
    obstructionPass = PoolAlloc(kQueryEntries, kObstructionEntry);
    asPool.size = kASPoolSize;
    asPool.searchDataSize = 64;
    asPool.pPool = asPool.pCurrent = QV_ALLOC(kASPoolSize);
}

void PathMap::Deinit() {
    UnloadMapData();
    if (!bStructsInit) return;
    Free(passOne);
    Free(passTwo);
    Free(passThree);
    Free(obstructionPass);
    bStructsInit = false;
}

void PathMap::UnloadMapData() {
    ClearLists();
    // Nothing loads map data yet: the arrays below are only ever empty.
    for (int i = 0; i < numCells && pCellList; i++) pCellList[i].Deinit();
    pCellList = nullptr;
    numCells = 0;
    pViZones = nullptr;
    numViZones = 0;
    pSphereTree = nullptr;
    pSphereTreeLinkMemory = nullptr;
}

void PathMap::ClearLists() {
    pBest = nullptr;
    asPool.pCurrent = asPool.pPool;
    pOpen = pClosed = nullptr;
}

void PathMap::FreeASPoolMemory() {
    Free(asPool.pPool);
    asPool.pCurrent = nullptr;
}

Cell* PathMap::UpdateCell(const QVVector3& p, Cell* cell) {
    if (!cell) return nullptr;
    for (int i = 0; i < cell->numPortals; i++) {
        const PortalData& portal = cell->pPortalData[i];
        const PathPlane& side = cell->pSide[portal.thisSide];
        if (SideDistance(side, p) <= 0.0f || !portal.pNeighbour) continue;
        if (side.midPoint.w < 0.0f) return portal.pNeighbour;
        if (portal.pNeighbour->Contains(p)) return portal.pNeighbour;
    }
    // Also reached when the point has left the cell and no neighbour took it, so the cell returned
    // need not hold the point.
    return cell;
}

Cell* PathMap::GetCell(const char* name) {
    if (!name) return nullptr;
    const unsigned int crc = NameCrc(name);
    for (int i = 0; i < numCells; i++)
        if (pCellList[i].cellNameCRC == crc) return &pCellList[i];
    return nullptr;
}

ViZoneData* PathMap::GetViZone(const char* name) const {
    if (!name) return nullptr;
    const unsigned int crc = NameCrc(name);
    for (int i = 0; i < numViZones; i++)
        if (pViZones[i].nameCRC == crc) return &pViZones[i];
    return nullptr;
}

// Compares overlay names as text, not by CRC, and skips null entries; when several zones list the
// overlay, the first is returned.
ViZoneData* PathMap::FindViZoneByOverlay(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < numViZones; i++)
        for (int k = 0; k < pViZones[i].numOverlays; k++)
            if (pViZones[i].pOverlays[k] && Str_CompareIgnoreCase(pViZones[i].pOverlays[k], name) == 0)
                return &pViZones[i];
    return nullptr;
}

Cell* PathMap::FindCurrentCell(const QVVector3& p) const {
    return pSphereTree ? pSphereTree->FindCurrentCell(p, pCellList, numCells) : nullptr;
}
