/*
 * Finds the portal a box covers while the lock's lines are read, then switches that portal and its
 * twin in the neighbouring cell together. PortalLock drives the work: LoadLine feeds the data,
 * LoadDone attaches it to the cell, Resolve applies the first lock, and Enable and Disable switch
 * it later and pass the change to a linked prop. A portal index of -1 means none was found, and
 * the switching then does nothing.
 */
#include "game/Entities/Placements/PortalLock.h"

#include "game/Entities/Placements/NavigationProps.h"
#include "game/Messages/GameMessages.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/scene/QVSceneManager.h"

#include <cmath>
#include <cstdlib>

namespace {
// The portal of `cell` on the side the neighbour's portal names; -1 for none.
int TwinPortal(Cell* cell, int portal) {
    // A portal is recorded once in each of the two cells it joins, matched by side. If this
    // portal's neighbourSide is 5 and the neighbour's portals have thisSide 1 and 5, the twin is
    // index 1.
    Cell* n = cell->pPortalData[portal].pNeighbour;
    if (!n || !n->pPortalData) return -1;
    for (int i = 0; i < n->numPortals; i++)
        if (n->pPortalData[i].thisSide == cell->pPortalData[portal].neighbourSide) return i;
    return -1;
}
}  // namespace

void PortalLockData::Init(QVProp* owner) {
    pathMapDataType = PMDT_PortalLock;
    pPrev = pNext = nullptr;
    pCell = nullptr;
    pOwner = owner;
    dist = 800.0f;
    portal = neighbourPortal = -1;
    numTypes = 0;
    pEntityType = nullptr;
    bVisCull = false;
}

bool PortalLockData::LoadLine(QVIniLine* line, const QVVector3& propPos) {
    QVIni* ini = line->GetIni();
    if (line->IsField("Box")) {
        QVVector3 pos = QVVector3::zero, rot = QVVector3::zero, scale(1.0f, 1.0f, 1.0f);
        for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
            sub->LoadVector3("Pos", &pos);
            sub->LoadVector3("Rot", &rot);
            sub->LoadVector3("Scale", &scale);
        }
        // The box is turned down only when all three sizes are small: 200 by 50 by 50 goes on to
        // the search. A block without "Scale" keeps the size 1 and finds nothing.
        if (scale.x <= 100.1f && scale.y <= 100.1f && scale.z <= 100.1f) return true;  // finds no portal
        // The cell is the one holding the prop, not the one holding the box's centre.
        pCell = PathMap_CurrentCell(propPos);
        if (!pCell || !pCell->pPortalData || !pCell->pSide) return true;
        Matrix m = Matrix::identity;
        m.SetRotationPYR(rot);
        m.SetTranslation(QVVector3(pos.x, pos.y, pos.z, 1.0f));
        Matrix inv;
        inv.Inverse(&m);
        // Each side's midpoint is brought into the box's own space, where the test is a plain
        // comparison with half the size: a scale.x of 200 accepts local x from -100 to 100. The
        // scale is kept out of the matrix for this reason. The loop ends at the first hit.
        for (int i = 0; i < pCell->numPortals && portal < 0; i++) {
            const QVVector3 p = QVMath_ApplyMatrix(pCell->pSide[pCell->pPortalData[i].thisSide].midPoint, inv);
            if (fabsf(p.x) <= scale.x * 0.5f && fabsf(p.y) <= scale.y * 0.5f && fabsf(p.z) <= scale.z * 0.5f) portal = i;
        }
        if (portal >= 0) neighbourPortal = TwinPortal(pCell, portal);
        return true;
    }
    if (line->IsField("ExcludeType")) {
        int n = 0;
        for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) n++;
        // An earlier list is freed first, so a second "ExcludeType" block replaces it. If the
        // allocation fails, numTypes stays 0 and the lock acts as an ordinary one.
        Free();
        pEntityType = n ? (int*)QV_ALLOC(sizeof(int) * n) : nullptr;
        numTypes = pEntityType ? n : 0;
        int i = 0;
        for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub && i < numTypes; sub = ini->GetNextLine(sub))
            pEntityType[i++] = sub->dataCount > 0 ? atoi(sub->GetString(0)) : 0;
        return true;
    }
    if (line->LoadFloat("MaxDist", &dist)) return true;
    bool b;
    if (line->LoadBool("bVisCull", &b)) {
        bVisCull = b;
        return true;
    }
    return false;
}

void PortalLockData::Enable() {
    // A box that found no portal locks nothing; a lock without an excluded
    // type list is an ordinary lock.
    if (!pCell || portal < 0) return;
    Cell* neighbour = pCell->pPortalData[portal].pNeighbour;
    // Only the first entry decides: a list of 100000, 7 closes the portal for everything, while 7,
    // 100000 just sets the 0x8 state. Disable makes the same test, so the list must not change
    // while the lock is on.
    if (numTypes > 0 && pEntityType[0] == kPortalLockAll) {
        pCell->DisablePortal(portal);
        if (neighbour) neighbour->DisablePortal(neighbourPortal);
    } else {
        pCell->SetPortalState(portal, 0x8, true);
        if (neighbour) neighbour->SetPortalState(neighbourPortal, 0x8, true);
    }
    if (bVisCull) {
        pCell->SetPortalState(portal, 0x20, true);
        if (neighbour) neighbour->SetPortalState(neighbourPortal, 0x20, true);
    }
}

void PortalLockData::Disable() {
    if (!pCell || portal < 0) return;
    Cell* neighbour = pCell->pPortalData[portal].pNeighbour;
    if (numTypes > 0 && pEntityType[0] == kPortalLockAll) {
        pCell->EnablePortal(portal);
        if (neighbour) neighbour->EnablePortal(neighbourPortal);
    } else {
        pCell->SetPortalState(portal, 0x8, false);
        if (neighbour) neighbour->SetPortalState(neighbourPortal, 0x8, false);
    }
    if (bVisCull) {
        pCell->SetPortalState(portal, 0x20, false);
        if (neighbour) neighbour->SetPortalState(neighbourPortal, 0x20, false);
    }
}

void PortalLockData::Free() {
    if (pEntityType) QVH_FREE(pEntityType, __FILE__, __LINE__);
    pEntityType = nullptr;
    numTypes = 0;
}

// ---------------------------------------------------------------------------

void PortalLock::Init() {
    TZPropEx::Init();
    data.Init(this);
    pLinkedProp = nullptr;
    linkedPropID = 0;
}

int PortalLock::LoadLine(QVIniLine* line) {
    if (TZPropEx::LoadLine(line)) return 1;
    if (!line) return 0;
    if (line->LoadInt("LinkedProp", &linkedPropID)) return 1;
    // The "Box" line uses loadInfo.pos at once to find the cell, so the prop's position has to be
    // loaded before it.
    return data.LoadLine(line, loadInfo.pos) ? 1 : 0;
}

void PortalLock::LoadDone() {
    TZPropEx::LoadDone();
    if (data.pCell) data.pCell->AddExtraData(&data);
}

void PortalLock::Resolve() {
    TZPropEx::Resolve();
    // Locks through the data alone, so the linked prop, looked up on the next line, gets no
    // message for this first lock.
    data.Enable();
    if (linkedPropID > 0) pLinkedProp = QVSceneManager::PropResolver_Resolve(linkedPropID);
    Report("locked");
}

void PortalLock::Report(const char* what) const {
    if (!data.pCell)
        OSReport("PortalLock: %d %s; it stands in no cell\n", LogID(), what);
    else if (data.portal < 0)
        OSReport("PortalLock: %d %s; its box holds no portal of %s\n", LogID(), what, PathMap_CellText(data.pCell));
    else
        OSReport("PortalLock: %d %s portal %d of %s\n", LogID(), what, data.portal, PathMap_CellText(data.pCell));
}

void PortalLock::Deinit() {
    TZPropEx::Deinit();
    if (data.pCell) data.pCell->RemovedExtraData(&data);
    data.Free();
}

void PortalLock::Enable() {
    TZProp::Enable();
    data.Enable();
    Report("locked");
    QVMessage on = {MSG_Enable, this};
    if (pLinkedProp) pLinkedProp->Message(&on);
}

void PortalLock::Disable() {
    TZProp::Disable();
    data.Disable();
    Report("unlocked");
    QVMessage close = {MSG_Close, this}, off = {MSG_Disable, this};
    // The linked prop is told to close before it is told to disable.
    if (pLinkedProp) {
        pLinkedProp->Message(&close);
        pLinkedProp->Message(&off);
    }
}

void PortalLock::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_Enable || msg->eType == MSG_FunctionOn) Enable();
    else if (msg->eType == MSG_Disable || msg->eType == MSG_FunctionOff) Disable();
    // The linked prop hears a switch twice: for MSG_FunctionOn it first gets the MSG_Enable sent
    // by Enable, then the original message.
    if (pLinkedProp) pLinkedProp->Message(msg);
}
