/*
 * Gives a level entity a volume and an array of cover points built from its record, and keeps the
 * level's list of such entities. LoadDone registers the region with one manager and its points
 * with another; Deinit undoes both before the points are deleted. A search walks the list through
 * IsPointInsideRegion, which asks IsWithin of the entries that are still valid. The region
 * manager's Init has to run before regions load, because Add refuses everything while there is no
 * list.
 */
#include "game/Entities/Regions/CoverRegion.h"

#include "game/Entities/Regions/CoverRegionManager.h"
#include "platform/OS.h"

#include <new>

REFLECT_RECORD_REFLECTALL_BASE(CoverRegionReflect, COVERREGIONREFLECT_FIELDS, GameEntityReflect)

// ---------------------------------------------------------------------------
// The region

bool CoverRegion::CreateReflect() {
    pReflect = QV_NEW CoverRegionReflect;
    return pReflect != nullptr;
}

// A pName line is offered in turn to the prop, to ReflectAll and to the record, whose result is
// returned (1 without a record).
int CoverRegion::LoadLine(QVIniLine* line) {
    if (!line || !line->IsField("pName")) return GameEntity::LoadLine(line);
    QVProp::LoadLine(line);
    ReflectAll(line, RM_LoadLine);
    return pReflect ? pReflect->LoadLine(line) : 1;
}

void CoverRegion::LoadDone() {
    GameEntity::LoadDone();
    if (CoverRegionManager* regions = CoverRegionManager::Get()) regions->Add(this);
    m_bEnabled = true;
    m_pCoverPoints = (CoverPoint**)QV_ALLOC(sizeof(CoverPoint*) * kSearchedPoints);
    m_iCoverPointCapacity = kSearchedPoints;
    m_iCoverPointCount = 0;
    CoverRegionReflect* r = Record();
    const int n = r ? r->iCoverPointCount : 0;
    if (n <= 0) return;
    // One slot per record entry, so a refused entry leaves its slot unused while the searched list
    // closes up. With 30 entries and entry 3 refused, the searched list holds entries 0 to 24
    // without 3. Addresses inside this array are handed out below, so it must stay put until
    // Deinit.
    m_pOwnedCoverPoints = QV_NEW CoverPoint[n];
    m_iOwnedCoverPointCount = n;
    CoverPointManager* points = CoverPointManager::Get();
    for (int i = 0; i < n; i++) {
        CoverPointReflect* pr = &r->pCoverPoints[i];
        if (!CoverPoint::Check(pr)) continue;
        CoverPoint& cp = m_pOwnedCoverPoints[i];
        cp.SetReflect(pr);
        if (points) points->Add(&cp);
        if (m_iCoverPointCount < m_iCoverPointCapacity) m_pCoverPoints[m_iCoverPointCount++] = &cp;
    }
}

void CoverRegion::Deinit() {
    m_iCoverPointCount = 0;
    if (m_pCoverPoints) QVH_FREE(m_pCoverPoints, __FILE__, __LINE__);
    m_pCoverPoints = nullptr;
    m_iCoverPointCapacity = 0;
    if (m_pOwnedCoverPoints) {
        CoverPointManager* points = CoverPointManager::Get();
        for (int i = 0; i < m_iOwnedCoverPointCount; i++) {
            if (points) points->Remove(&m_pOwnedCoverPoints[i]);
            m_pOwnedCoverPoints[i].Unlink();
        }
        delete[] m_pOwnedCoverPoints;
    }
    m_pOwnedCoverPoints = nullptr;
    m_iOwnedCoverPointCount = 0;
    if (CoverRegionManager* regions = CoverRegionManager::Get()) regions->Remove(this);
    m_bEnabled = false;
    GameEntity::Deinit();
}

void CoverRegion::Resolve() {
    GameEntity::Resolve();
    if (CoverRegionReflect* r = Record()) RegionHelper::Resolve(&r->region);
}

void CoverRegion::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_Enable) m_bEnabled = true;
    else if (msg->eType == MSG_Disable) m_bEnabled = false;
}

bool CoverRegion::IsWithin(const QVVector3& pos) const {
    CoverRegionReflect* r = Record();
    return m_bEnabled && r && RegionHelper::IsTargetWithin(&r->region, pos, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// The manager

void CoverRegionManager::Init() {
    Deinit();
    m_list = (GameEntityHandle*)QV_ALLOC(sizeof(GameEntityHandle) * kMaxRegions);
    // The block is raw memory: each handle is constructed here because Add assigns to it, and
    // Deinit destroys all m_capacity of them, used or not.
    for (int i = 0; i < kMaxRegions; i++) new (&m_list[i]) GameEntityHandle;
    m_capacity = kMaxRegions;
    m_count = 0;
}

void CoverRegionManager::Deinit() {
    if (m_list) {
        for (int i = 0; i < m_capacity; i++) m_list[i].~GameEntityHandle();
        QVH_FREE(m_list, __FILE__, __LINE__);
    }
    m_list = nullptr;
    m_capacity = m_count = 0;
}

bool CoverRegionManager::Add(GameEntity* region) {
    if (!region || !m_list) return false;
    if (m_count >= m_capacity) {
        OSReport("CoverRegionManager: cover region %d left out of the cover search: the level has more than %d\n",
                 region->LogID(), m_capacity);
        return false;
    }
    m_list[m_count++] = region;
    return true;
}

void CoverRegionManager::Remove(GameEntity* region) {
    for (int i = 0; i < m_count; i++) {
        if (m_list[i].pEntity != region) continue;
        // With A, B, C, D listed, removing B gives A, D, C. In the middle of an
        // IsPointInsideRegion walk this can put D behind the iterator, where that walk misses it.
        m_list[i] = m_list[--m_count];
        m_list[m_count] = GameEntityHandle();
        return;
    }
}

// For a position inside regions 0 and 2 of three, calls starting at 0 return region 0 (iterator
// 1), region 2 (iterator 3), then null. The cast relies on Add being given cover regions, which
// its parameter type does not enforce.
CoverRegion* CoverRegionManager::IsPointInsideRegion(const QVVector3& pos, int& iterator) {
    for (int i = iterator < 0 ? 0 : iterator; i < m_count; i++) {
        if (!m_list[i].IsValid()) continue;
        CoverRegion* region = static_cast<CoverRegion*>(m_list[i].pEntity);
        if (!region->IsWithin(pos)) continue;
        iterator = i + 1;
        return region;
    }
    iterator = m_count;
    return nullptr;
}
