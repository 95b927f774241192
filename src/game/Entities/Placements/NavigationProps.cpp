/*
 * Attaches prop-owned data to cells of the world's path map and detaches it again. Init clears the
 * fields, LoadLine reads the placement, Resolve or LoadDone looks up the cell and hands it a
 * pointer to the prop's data, and Deinit takes that data off the cell. The data stays the prop's
 * own memory, so it must not move while attached and must be detached before it is freed. Init has
 * to run before the lines are read, because it resets what they fill in. The navigation-cell prop
 * attaches nothing; it closes the portals of a cell it is given.
 */
#include "game/Entities/Placements/NavigationProps.h"

#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

#include <cfloat>
#include <cstring>

namespace {
// The function messages count the same as plain enable and disable for both message handlers
// below, so each pair is tested in one place.
bool IsEnableMessage(const QVMessage* m) { return m->eType == MSG_Enable || m->eType == MSG_FunctionOn; }
bool IsDisableMessage(const QVMessage* m) { return m->eType == MSG_Disable || m->eType == MSG_FunctionOff; }
}  // namespace

Cell* PathMap_CurrentCell(const QVVector3& p) {
    World* w = World::Get();
    return w && w->pPathMap ? w->pPathMap->FindCurrentCell(p) : nullptr;
}

// Unlike PathMap_CurrentCell, this searches the map's sphere tree, so a map without a tree gives
// no cell here.
Cell* PathMap_NearestCell(const QVVector3& p) {
    World* w = World::Get();
    PathMap* map = w ? w->pPathMap : nullptr;
    return map && map->pSphereTree ? map->pSphereTree->FindNearestCell(p, FLT_MAX, map->pCellList, map->numCells) : nullptr;
}

const char* PathMap_CellText(const Cell* c) {
    if (!c) return "no cell";
    return c->pCellName ? c->pCellName : "an unnamed cell";
}

// ---------------------------------------------------------------------------
// Path overrides

void PathOverride::Init() {
    TZPathSegmentProp::Init();
    overrideData.pathMapDataType = PMDT_PathOverride;
    overrideData.pPrev = overrideData.pNext = nullptr;
    overrideData.pSeg = nullptr;
    pCell = nullptr;
}

void PathOverride::Resolve() {
    TZPathSegmentProp::Resolve();
    segment.Resolve();
    // For a segment of another path pCell stays null, which Deinit takes as nothing to detach.
    if (segment.pathId != 2) return;
    overrideData.pSeg = &segment;
    const QVVector3* first = segment.nPoints > 0 ? segment.GetPoint(0) : nullptr;
    pCell = first ? PathMap_NearestCell(*first) : nullptr;
    // The cell is handed a member of this prop, so Deinit must detach it before the prop goes
    // away.
    if (pCell) pCell->AddExtraData(&overrideData);
    OSReport("PathOverride: %d: a path of %d points on %s\n", uniqueID, segment.nPoints, PathMap_CellText(pCell));
}

void PathOverride::Deinit() {
    TZPathSegmentProp::Deinit();
    if (pCell) pCell->RemovedExtraData(&overrideData);
    pCell = nullptr;
}

void PathOverride::Message(QVMessage* msg) {
    if (!msg) return;
    if (IsEnableMessage(msg)) Enable();
    else if (IsDisableMessage(msg)) Disable();
    else QVProp::Message(msg);
}

// ---------------------------------------------------------------------------
// Navigation-cell props

int NavCellPropDescriptor::LoadLine(QVIniLine* line) {
    if (line && line->IsField("CellType")) {
        const char* text = line->dataCount > 0 ? line->GetString(0) : nullptr;
        // The order must match NavCellType, since the index found becomes the type: "suction" at
        // index 2 gives NCT_Suction. The match is case-sensitive, and a missing or unknown name
        // leaves the type at death.
        static const char* const kNames[] = {"death", "zerogravity", "suction"};
        type = NCT_Death;
        for (int i = 0; text && i < 3; i++)
            if (strcmp(text, kNames[i]) == 0) type = i;
        return 1;
    }
    return GameEntityDescriptor::LoadLine(line);
}

void NavCellProp::Init() {
    GameEntity::Init();
    vSuctionPoint = QVVector3::zero;
    fSuckSpeed = 0.0f;
    pPropData = nullptr;
    const int type = pDescriptor ? static_cast<NavCellPropDescriptor*>(pDescriptor)->type : NCT_Death;
    // A death cell gets no table, so pPropData stays null and IsOnList answers false. The table is
    // raw memory, which is why each entry is written out in full; a failed allocation skips the
    // loop and leaves the prop without a table.
    if (type == NCT_ZeroGravity || type == NCT_Suction) {
        pPropData = (NavCellPropData*)QV_ALLOC(sizeof(NavCellPropData) * kTableSize);
        for (int i = 0; pPropData && i < kTableSize; i++)
            pPropData[i] = {QVVector3::zero, QVVector3::zero, nullptr, 0.0f, false};
    }
}

int NavCellProp::LoadLine(QVIniLine* line) {
    if (line && (line->LoadFloat("SuctionSpeed", &fSuckSpeed) || line->LoadVector3("SuctionPoint", &vSuctionPoint)))
        return 1;
    return GameEntity::LoadLine(line);
}

void NavCellProp::Resolve() {
    GameEntity::Resolve();
    // Without custom data or a cell no portal is closed, and the report then says "no cell".
    Cell* cell = pUserData ? CustomData()->pCell : nullptr;
    for (int i = 0; cell && i < cell->numPortals; i++) cell->DisablePortal(i);
    static const char* const kTypes[] = {"death", "zero-gravity", "suction"};
    const int type = pDescriptor ? static_cast<NavCellPropDescriptor*>(pDescriptor)->type : NCT_Death;
    OSReport("NavCellProp: %d marks %s as %s ground\n", uniqueID, PathMap_CellText(cell),
             type >= 0 && type < 3 ? kTypes[type] : "death");
}

void NavCellProp::Deinit() {
    GameEntity::Deinit();
    if (pPropData) QVH_FREE(pPropData, __FILE__, __LINE__);
    pPropData = nullptr;
}

bool NavCellProp::IsOnList(QVProp* prop) const {
    for (int i = 0; pPropData && i < kTableSize; i++)
        if (pPropData[i].pProp == prop) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Path-node props

void PathNodeProp::Init() {
    TZProp::Init();
    pPath = nullptr;
    numPaths = 0;
}

int PathNodeProp::LoadLine(QVIniLine* line) {
    if (!line || !line->IsField("Paths")) return TZProp::LoadLine(line);
    QVIni* ini = line->GetIni();
    if (!ini || pPath) return 1;  // a second block is ignored: the first's memory is in use
    int count = 0;
    // The paths are counted before they are filled because every node keeps a pointer to its
    // PathNodePath: the array is allocated once at full size and must not move afterwards.
    for (QVIniLine* p = ini->GetSubLine(line); p; p = ini->GetNextLine(p)) count++;
    if (count == 0) return 1;
    pPath = (PathNodePath*)QV_ALLOC(sizeof(PathNodePath) * count);
    if (!pPath) return 1;
    numPaths = count;
    int n = 0;
    for (QVIniLine* p = ini->GetSubLine(line); p; p = ini->GetNextLine(p), n++) {
        PathNodePath& path = pPath[n];
        path.pTrigger[0] = path.pTrigger[1] = path.pTrigger[2] = nullptr;
        path.numTriggers = 0;
        int lines = 0;
        for (QVIniLine* s = ini->GetSubLine(p); s; s = ini->GetNextLine(s)) lines++;
        // Two of a path's sub-lines are taken not to be nodes. With 5 sub-lines the capacity is 3,
        // so three "PathNodes" lines fill nodes 0 to 2 and numNodes becomes 3. With 2 or fewer no
        // node memory is allocated and the path stays empty.
        const int capacity = lines > 2 ? lines - 2 : 0;
        path.pData = capacity ? (PathData*)QV_ALLOC(sizeof(PathData) * capacity) : nullptr;
        // Only the "PathNodes" lines fill nodes, never past the count the path
        // gives; nodes left unfilled are not counted.
        int filled = 0;
        for (QVIniLine* s = ini->GetSubLine(p); s && path.pData && filled < capacity; s = ini->GetNextLine(s)) {
            if (!s->IsField("PathNodes")) continue;
            QVIniLine* v = ini->GetSubLine(s);
            PathData& d = path.pData[filled];
            d.pathMapDataType = PMDT_PathNode;
            d.pPrev = d.pNext = nullptr;
            d.node.pos = QVVector3::zero;
            // The position is read from the first sub-line of the "PathNodes" line. With fewer
            // than three values the node stays at the origin but still counts.
            if (v && v->dataCount >= 3) d.node.pos = QVVector3(v->GetFloat(0), v->GetFloat(1), v->GetFloat(2));
            d.node.pCell = nullptr;
            d.pPath = d.pLink = &path;
            d.pos = filled++;
        }
        path.numNodes = filled;
    }
    return 1;
}

void PathNodeProp::LoadDone() {
    TZProp::LoadDone();
    for (int p = 0; p < numPaths; p++)
        for (int n = 0; n < pPath[p].numNodes; n++) {
            PathData& d = pPath[p].pData[n];
            // The cell is remembered even when the flag keeps the node off it, so a later Enable
            // can attach the node without another search.
            d.node.pCell = PathMap_CurrentCell(d.node.pos);
            if (d.node.pCell && !(flags & 0x800000)) d.node.pCell->AddExtraData(&d);
        }
    int nodes = 0, inCells = 0;
    for (int p = 0; p < numPaths; p++)
        for (int n = 0; n < pPath[p].numNodes; n++) {
            nodes++;
            inCells += pPath[p].pData[n].node.pCell != nullptr;
        }
    OSReport("PathNodeProp: %d loaded: paths %d, nodes %d, nodes in a cell %d\n", uniqueID, numPaths, nodes, inCells);
}

void PathNodeProp::Enable() {
    TZProp::Enable();
    for (int p = 0; p < numPaths; p++)
        for (int n = 0; n < pPath[p].numNodes; n++)
            if (Cell* c = pPath[p].pData[n].node.pCell) c->AddExtraData(&pPath[p].pData[n]);
    OSReport("PathNodeProp: %d enabled\n", uniqueID);
}

void PathNodeProp::Disable() {
    TZProp::Disable();
    Cell* cells[kMaxRememberedCells];
    int numCells = 0;
    bool refused = false;
    for (int p = 0; p < numPaths; p++)
        for (int n = 0; n < pPath[p].numNodes; n++) {
            Cell* c = pPath[p].pData[n].node.pCell;
            if (c) c->RemovedExtraData(&pPath[p].pData[n]);
            pPath[p].RemoveLink(n);
            if (!c) continue;
            // Collects each cell once. Nodes lying in cells A, B, A leave two entries, so A is
            // validated a single time. When the array is full, a node in a cell already listed is
            // still fine; only a new cell sets refused. Nodes are detached and unlinked either
            // way.
            int i = 0;
            while (i < numCells && cells[i] != c) i++;
            if (i < numCells) continue;
            if (numCells < kMaxRememberedCells) cells[numCells++] = c;
            else refused = true;
        }
    if (refused)
        OSReport("PathNodeProp: prop %d: its nodes lie in more than %d cells; the further cells are not validated\n",
                 uniqueID, kMaxRememberedCells);
    // Validation waits until every node of every path is detached and unlinked, so that no cell is
    // checked while some of this prop's nodes are still on it.
    for (int i = 0; i < numCells; i++) cells[i]->ValidatePathNodes();
    OSReport("PathNodeProp: %d disabled: its nodes unlinked, cells validated %d\n", uniqueID, numCells);
}

void PathNodeProp::Deinit() {
    TZProp::Deinit();
    for (int p = 0; p < numPaths; p++) {
        // The nodes come off their cells before their memory is freed, or the cells would be left
        // with pointers into freed memory. Each pData must also go before pPath, which holds the
        // pointers to them.
        for (int n = 0; n < pPath[p].numNodes; n++)
            if (Cell* c = pPath[p].pData[n].node.pCell) c->RemovedExtraData(&pPath[p].pData[n]);
        if (pPath[p].pData) QVH_FREE(pPath[p].pData, __FILE__, __LINE__);
    }
    if (pPath) QVH_FREE(pPath, __FILE__, __LINE__);
    pPath = nullptr;
    numPaths = 0;
}

void PathNodeProp::Message(QVMessage* msg) {
    if (!msg) return;
    // The state is read before acting, so a repeated enable does not attach nodes that are already
    // on their cells, and a repeated disable does not detach them twice.
    const bool enabled = Entity_IsEnabledInWorkingChunk(this);
    if (IsEnableMessage(msg) && !enabled) Enable();
    else if (IsDisableMessage(msg) && enabled) Disable();
}
