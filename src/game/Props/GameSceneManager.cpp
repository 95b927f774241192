/*
 * Builds and removes the sectors and portals of loaded chunks, files entities into them by
 * position, and works out what a view can see. BuildRenderList hides the portals and sectors,
 * finds the one holding the camera and scans outwards from it, each portal crossed handing a
 * smaller screen rectangle to the next sector. The sector stack holds only the current path, which
 * stops the walk from circling yet lets a sector be reached by several routes. The portal set
 * gathers the portals of the sectors reached, and these are made visible once the walk ends.
 */
#include "game/Props/GameSceneManager.h"

#include <cmath>
#include <cstdint>

#include "game/Props/PortalAwareProp.h"
#include "platform/OS.h"
#include "qv/render/QVModel.h"

namespace {

// Starting values for a running minimum (maxVec) and maximum (minVec), chosen so that the first
// corner of ordinary size replaces both.
const QVVector4 maxVec(1e20f, 1e20f, 1e20f, 1e20f);
const QVVector4 minVec(-1e20f, -1e20f, -1e20f, -1e20f);

// Row vector times matrix, all four components.
QVVector4 Transform4(const QVVector4& p, const Matrix& m) {
    QVVector4 r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3];
    return r;
}

QVVector4 Point4(const QVVector3& v) { return QVVector4(v.x, v.y, v.z, 1.0f); }

const char* NameOf(const char* s) { return s ? s : "(none)"; }

// Where an entity stands: its model's centre, its prop's position, or the origin.
QVVector3 EntityPoint(const PortalAwareEntity* e) {
    if (e->m_pModel) {
        if (const BoundingVolume* v = QVModel_GetBoundingVolume(e->m_pModel, SOT_Mesh, -1)) {
            QVVector3 c;
            v->GetCentre(&c);
            return c;
        }
    }
    if (e->m_pProp && e->m_pProp->pLocalToWorld) return e->m_pProp->pLocalToWorld->Translation3();
    return QVVector3();
}

// Puts an entity into a container the way its kind moves.
void MoveEntity(PortalAwareEntity* e, EntityContainer* to) {
    // A prop is moved through its own ChangeContainer. An entity without one is unlinked here
    // first, because AddEntity would overwrite links its old neighbours still rely on.
    if (e->m_pProp) {
        e->m_pProp->ChangeContainer(to);
        return;
    }
    e->RemoveFromCurrentContainer();
    if (to) to->AddEntity(e);
}

}  // namespace

// ---------------------------------------------------------------------------
// Portals and sectors

Portal::Portal(QVPortalSystemPortalDescriptor* desc, Sector* s0, Sector* s1)
    : EntityContainer(TYPE_Portal, desc->pName) {
    pSector[0] = s0;
    pSector[1] = s1;
    // The inverse carries a world point into the portal's own space, where the half-size axes have
    // length 1, so IsIn can compare against plain ones.
    mInvTransform.Inverse(&desc->orientation);
    const QVVector3& X = desc->orientation.XAxis3();
    const QVVector3& Y = desc->orientation.YAxis3();
    const QVVector3& T = desc->orientation.Translation3();
    // Corners are stored row by row, not around the outline. With centre 0, X = (2,0,0) and Y =
    // (0,1,0) they are (-2,-1), (2,-1), (-2,1) and (2,1), so the scan has to reorder them.
    vCorner[0] = T - X - Y;
    vCorner[1] = T + X - Y;
    vCorner[2] = T - X + Y;
    vCorner[3] = T + X + Y;
    for (Sector* s : pSector)
        if (s) s->AddPortalToSector(this);
}

Portal::~Portal() {
    for (Sector* s : pSector)
        if (s) s->RemovePortalFromSector(this);
}

// A point is inside when its three local coordinates lie strictly between -1 and 1. With an X
// half-size of 2, a point 1 along X from the centre gives 0.5 and passes, while one 2 along gives
// 1 and fails.
bool Portal::IsIn(const QVVector3& p) {
    const QVVector4 l = Transform4(Point4(p), mInvTransform);
    return l.x > -1.0f && l.x < 1.0f && l.y > -1.0f && l.y < 1.0f && l.z > -1.0f && l.z < 1.0f;
}

Sector::Sector(QVPortalSystemSectorDescriptor* desc) : EntityContainer(TYPE_Sector, desc->pName), pDescriptor(desc) {
    for (Portal*& p : pPortals) p = nullptr;
}

Sector::~Sector() {
    // Portals of other chunks that still lead here lead nowhere from now on.
    for (int i = 0; i < portalCount; i++)
        for (Sector*& s : pPortals[i]->pSector)
            if (s == this) s = nullptr;
}

// The planes face outwards, and a point on a plane counts as outside. For the plane (1,0,0,-5), x
// = 3 gives -2 and stays in, x = 5 gives 0 and is out. A sector without planes would hold every
// point.
bool Sector::IsIn(const QVVector3& p) {
    for (int i = 0; i < pDescriptor->planeCount; i++) {
        const QVVector4& pl = pDescriptor->pPlanes[i];
        if (pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w >= 0.0f) return false;
    }
    return true;
}

bool Sector::AddPortalToSector(Portal* portal) {
    if (portalCount >= SECTOR_MAX_PORTALS) {
        OSReport("GameSceneManager: sector %s: portal %s is one more than the %d a sector joins; it is not walked from here\n",
                 NameOf(pName), NameOf(portal->pName), SECTOR_MAX_PORTALS);
        return false;
    }
    pPortals[portalCount++] = portal;
    return true;
}

void Sector::RemovePortalFromSector(Portal* portal) {
    for (int i = 0; i < portalCount; i++) {
        if (pPortals[i] != portal) continue;
        // The last portal fills the gap, so the list stays dense but its order can change.
        pPortals[i] = pPortals[--portalCount];
        pPortals[portalCount] = nullptr;
        return;
    }
}

// ---------------------------------------------------------------------------
// The walk's scratch sets

void IndexedPtrHashTable::Init(int size) {
    iMaxSize = size;
    iCurrentSize = 0;
    pTable = (void**)QV_ALLOC(sizeof(void*) * size);
    pArray = (void**)QV_ALLOC(sizeof(void*) * size);
    for (int i = 0; i < size; i++) pTable[i] = pArray[i] = nullptr;
}

void IndexedPtrHashTable::Deinit() {
    QVH_FREE(pTable, __FILE__, __LINE__);
    QVH_FREE(pArray, __FILE__, __LINE__);
    pTable = pArray = nullptr;
    iMaxSize = iCurrentSize = 0;
}

// Open addressing with linear probing. The mask works as a remainder only because the size is a
// power of two: with 32 slots, address 0x1230 shifts to 0x123 and lands in slot 3. The low four
// bits are dropped because they vary little between aligned pointers. Adding a pointer already
// held returns true and leaves the array as it was.
bool IndexedPtrHashTable::Add(void* p) {
    if (!pTable) return false;
    int slot = (int)(((uintptr_t)p >> 4) & (uintptr_t)(iMaxSize - 1));
    for (int probe = 0; probe < iMaxSize; probe++, slot = (slot + 1) & (iMaxSize - 1)) {
        if (pTable[slot] == p) return true;
        // Another pointer holds this slot; the search goes on to the next one and wraps from the
        // last to the first.
        if (pTable[slot]) continue;
        pTable[slot] = p;
        pArray[iCurrentSize++] = p;
        return true;
    }
    return false;
}

void IndexedPtrHashTable::Clear() {
    // Only the probe table needs wiping, as entries of pArray at or past iCurrentSize count as
    // absent.
    for (int i = 0; i < iMaxSize; i++) pTable[i] = nullptr;
    iCurrentSize = 0;
}

// ---------------------------------------------------------------------------
// The manager

GameSceneManager::GameSceneManager() {
    pInstance = this;
    pPortals.Init("Portals", 64);
    pSectors.Init("Sectors", 64);
    // This container is in neither table, so the FindContainer methods cannot return it; a null
    // from them stands for the outside world.
    pOutsideWorldContainer = QV_NEW EntityContainer(EntityContainer::TYPE_EntityContainer, "OutsideWorld");
    pPortalHash.Init(PORTAL_SET_SIZE);
    pSectorStack.iMaxSize = SECTOR_STACK_SIZE;
    pSectorStack.iCurrentSize = 0;
    pSectorStack.pStack = (void**)QV_ALLOC(sizeof(void*) * SECTOR_STACK_SIZE);
}

GameSceneManager::~GameSceneManager() {
    pPortalHash.Deinit();
    QVH_FREE(pSectorStack.pStack, __FILE__, __LINE__);
    pSectorStack.pStack = nullptr;
    pPortals.Deinit();
    pSectors.Deinit();
    // Entities still listed here are unlinked before the delete, or they would keep a pointer to a
    // container that is gone.
    pOutsideWorldContainer->Clear();
    delete pOutsideWorldContainer;
    pOutsideWorldContainer = nullptr;
}

void GameSceneManager::AddSceneDescriptor(QVPortalSystemSceneDescriptor* desc) {
    if (!desc) return;
    // Sectors go in before portals, because a portal looks up both of its sectors by name. Those
    // names may also belong to sectors loaded earlier by another chunk.
    for (int i = 0; i < desc->sectorCount; i++) {
        QVPortalSystemSectorDescriptor* sd = &desc->pSectors[i];
        pSectors.Insert(sd->pName, QV_NEW Sector(sd));
    }
    for (int i = 0; i < desc->portalCount; i++) {
        QVPortalSystemPortalDescriptor* pd = &desc->pPortals[i];
        Sector* s0 = pSectors.Find(pd->pSectorName0);
        Sector* s1 = pSectors.Find(pd->pSectorName1);
        // A portal needs both sides. The message names the missing sector, or the first of the two
        // when both are missing.
        if (!s0 || !s1) {
            OSReport("GameSceneManager: portal %s joins sector %s, which is not loaded; the portal is left out\n",
                     NameOf(pd->pName), NameOf(s0 ? pd->pSectorName1 : pd->pSectorName0));
            continue;
        }
        pPortals.Insert(pd->pName, QV_NEW Portal(pd, s0, s1));
    }
    // Entities that no container held may be held by the new ones.
    for (PortalAwareEntity* e = pOutsideWorldContainer->entities.pHead; e;) {
        // The successor is fetched first, since moving the entity rewrites its links to those of
        // the new container.
        PortalAwareEntity* next = e->Next();
        if (EntityContainer* c = FindContainer(EntityPoint(e))) MoveEntity(e, c);
        e = next;
    }
}

void GameSceneManager::Evacuate(EntityContainer* c) {
    // The loop has no cursor: it relies on the move taking the entity off this list, which brings
    // up the next head.
    while (PortalAwareEntity* e = c->entities.pHead) {
        if (e->Container() != c) {
            c->entities.pHead = e->Next();  // a stray link
            continue;
        }
        MoveEntity(e, pOutsideWorldContainer);
    }
}

// Entries are removed by the descriptor's own name texts: another chunk may
// have handed over a sector or portal of the same name.
void GameSceneManager::RemoveSceneDescriptor(QVPortalSystemSceneDescriptor* desc) {
    if (!desc) return;
    // Portals are deleted before sectors because a portal's destructor takes itself off the lists
    // of its sectors, which must still exist. Each container is emptied before its delete, as its
    // entities point back to it.
    for (int i = 0; i < desc->portalCount; i++) {
        Portal* p = pPortals.RemoveKey(desc->pPortals[i].pName);
        if (!p) continue;
        Evacuate(p);
        delete p;
    }
    for (int i = 0; i < desc->sectorCount; i++) {
        Sector* s = pSectors.RemoveKey(desc->pSectors[i].pName);
        if (!s) continue;
        Evacuate(s);
        delete s;
    }
}

// Portals are tried first, so a point that lies both in a portal's box and in a neighbouring
// sector yields the portal. BuildRenderList depends on this to look into both sides when the
// camera stands in a doorway.
EntityContainer* GameSceneManager::FindContainer(const QVVector3& pos) {
    for (KeyHashTableIterator<Portal> it(&pPortals); it.Value(); it.Next())
        if (it.Value()->IsIn(pos)) return it.Value();
    for (KeyHashTableIterator<Sector> it(&pSectors); it.Value(); it.Next())
        if (it.Value()->IsIn(pos)) return it.Value();
    return nullptr;
}

EntityContainer* GameSceneManager::FindContainer(const char* name) {
    // Here a sector wins over a portal of the same name, the reverse of the search by position.
    if (Sector* s = pSectors.Find(name)) return s;
    return pPortals.Find(name);
}

void GameSceneManager::ResetAllVisibility(bool visible) {
    for (KeyHashTableIterator<Portal> it(&pPortals); it.Value(); it.Next()) {
        it.Value()->m_visible = visible;
        it.Value()->SetEntitiesVisible(visible);
    }
    for (KeyHashTableIterator<Sector> it(&pSectors); it.Value(); it.Next()) {
        it.Value()->m_visible = visible;
        it.Value()->SetEntitiesVisible(visible);
    }
    // The walk cannot reach entities of the outside world, so hiding everything else turns them
    // on. A call with true leaves them as they are.
    if (!visible) FlashOutsideWorld();
}

void GameSceneManager::FlashOutsideWorld() { pOutsideWorldContainer->SetEntitiesVisible(true); }

ClippedFrustum::ClippedFrustum(const QVFrustum& f) {
    QVFrustum_ToMatrix(f, &mWorldToScreen);
    frustum = f;
    // The first view is open across the whole screen, -1 to 1 on both axes after the divide by w.
    fClipXMin = fClipYMin = -1.0f;
    fClipXMax = fClipYMax = 1.0f;
    fClipWMin = 0.0f;
    fClipWMax = fabsf(f.planes_n[QVFRUSTUM_NEAR].w - f.planes_n[QVFRUSTUM_FAR].w);
}

void GameSceneManager::BuildRenderList(const QVVector3& eye, const QVVector3& fallback, const QVFrustum& frustum,
                                       float) {
    // Results of the previous frame are cleared before the search, since the walk only ever turns
    // things visible.
    pSectorStack.iCurrentSize = 0;
    pPortalHash.Clear();
    ResetAllVisibility(false);
    EntityContainer* c = FindContainer(eye);
    if (!c) c = FindContainer(fallback);
    // With neither point in a container there is nowhere to start, so everything is shown rather
    // than nothing.
    if (!c) {
        ResetAllVisibility(true);
        return;
    }
    const ClippedFrustum cf(frustum);
    if (c->type == EntityContainer::TYPE_Portal) {
        Portal* p = static_cast<Portal*>(c);
        // From inside a portal both sides are scanned with the full view, each while the other is
        // on the stack, so neither scan steps back through the doorway. With sides A and B the
        // stack holds A while B is scanned, then A and B while A is scanned. A being there already
        // does no harm, because only neighbours are checked against the stack.
        if (p->pSector[0]) pSectorStack.pStack[pSectorStack.iCurrentSize++] = p->pSector[0];
        if (p->pSector[1]) BuildRenderList_ScanSector(p->pSector[1], cf);
        if (p->pSector[1] && pSectorStack.iCurrentSize < pSectorStack.iMaxSize)
            pSectorStack.pStack[pSectorStack.iCurrentSize++] = p->pSector[1];
        if (p->pSector[0]) BuildRenderList_ScanSector(p->pSector[0], cf);
    } else if (c->type == EntityContainer::TYPE_Sector) {
        BuildRenderList_ScanSector(static_cast<Sector*>(c), cf);
    }
    // These are the portals listed by the sectors reached, including ones whose outline failed the
    // clip test. Distinct portals beyond the set's 32 places are not kept and stay hidden.
    for (int i = 0; i < pPortalHash.iCurrentSize; i++) {
        Portal* p = (Portal*)pPortalHash.pArray[i];
        p->m_visible = true;
        p->SetEntitiesVisible(true);
    }
}

bool GameSceneManager::OnStack(const Sector* s) const {
    for (int i = 0; i < pSectorStack.iCurrentSize; i++)
        if (pSectorStack.pStack[i] == s) return true;
    return false;
}

void GameSceneManager::BuildRenderList_ScanSector(Sector* sector, const ClippedFrustum& cf) {
    for (int i = 0; i < sector->portalCount; i++) pPortalHash.Add(sector->pPortals[i]);
    if (pSectorStack.iCurrentSize >= pSectorStack.iMaxSize) {
        // The path is as deep as the walk goes: the sector is seen, nothing beyond it.
        sector->m_visible = true;
        sector->SetEntitiesVisible(true);
        return;
    }
    // This push pairs with the decrement at the end of the method; an exit between the two would
    // leave the sector blocked for the rest of the walk.
    pSectorStack.pStack[pSectorStack.iCurrentSize++] = sector;
    sector->m_visible = true;
    sector->SetEntitiesVisible(true);
    for (int i = 0; i < sector->portalCount; i++) {
        Portal* portal = sector->pPortals[i];
        Sector* other = portal->pSector[0] == sector ? portal->pSector[1] : portal->pSector[0];
        // A side that is gone leads nowhere, and a sector already on the path would send the walk
        // round in a circle.
        if (!other || OnStack(other)) continue;
        GamePortalPolygon poly;
        poly.pointCount = 4;
        // The order 2, 3, 1, 0 goes around the rectangle, so consecutive points are real edges.
        // Order 0 to 3 would make the clipping run along diagonals. The outline is rebuilt for
        // each test because the test clips it in place.
        poly.points[0] = Point4(portal->vCorner[2]);
        poly.points[1] = Point4(portal->vCorner[3]);
        poly.points[2] = Point4(portal->vCorner[1]);
        poly.points[3] = Point4(portal->vCorner[0]);
        ClippedFrustum narrowed;
        if (cf.TestAndClipPortal(&poly, &narrowed)) BuildRenderList_ScanSector(other, narrowed);
    }
    pSectorStack.iCurrentSize--;
}

// Clips the outline against the near plane, projects what is left, and intersects its bounding
// rectangle with the open one. The output view is written only when the result is 1.
int ClippedFrustum::TestAndClipPortal(GamePortalPolygon* poly, ClippedFrustum* out) const {
    const QVVector4& n = frustum.planes_n[QVFRUSTUM_NEAR];
    const QVVector4 P(-n.x, -n.y, -n.z, -n.w);
    const float e = 0.001f;
    // Cutting a convex four-point outline with one plane leaves at most five points, so ten places
    // are ample.
    QVVector4 kept[10];
    int count = 0;
    for (int i = 0; i < poly->pointCount && count < 10; i++) {
        const QVVector4& a = poly->points[i];
        const QVVector4& b = poly->points[(i + 1) % poly->pointCount];
        const float di = P.Dot(a), dj = P.Dot(b);
        if (di < e) kept[count++] = a;
        if (count < 10 && ((di < e && dj >= e) || (dj < e && di > e))) {
            // The crossing point is found from the distances of both ends to the plane: with di =
            // -3 and dj = 1, t is 3/4, three quarters of the way from a to b.
            const float t = fabsf(di) / (fabsf(di) + fabsf(dj));
            kept[count++] = a + (b - a) * t;
        }
    }
    // The whole outline lies behind the near plane, so nothing can be seen through it.
    if (count == 0) return 0;
    poly->pointCount = count;
    QVVector4 lo = maxVec, hi = minVec;
    for (int i = 0; i < count; i++) {
        poly->points[i] = kept[i];
        QVVector4 s = Transform4(kept[i], mWorldToScreen);
        const float w = s.w;
        // Dividing by w turns clip coordinates into screen coordinates, the units of the clip
        // rectangle.
        s = QVVector4(s.x / w, s.y / w, s.z / w, s.w / w);
        lo = QVVector4(fminf(lo.x, s.x), fminf(lo.y, s.y), fminf(lo.z, s.z), fminf(lo.w, s.w));
        hi = QVVector4(fmaxf(hi.x, s.x), fmaxf(hi.y, s.y), fmaxf(hi.z, s.z), fmaxf(hi.w, s.w));
    }
    // Rejected only when wholly past one side; a portal that just touches the rectangle's edge
    // still passes.
    if (hi.x < fClipXMin || lo.x > fClipXMax || hi.y < fClipYMin || lo.y > fClipYMax) return 0;
    out->mWorldToScreen = mWorldToScreen;
    out->frustum = frustum;
    // An open x range of -0.5 to 0.5 and a portal spanning 0.2 to 0.9 leave 0.2 to 0.5. The bounds
    // are those of the outline's box, so a slanted portal opens a rectangle larger than itself.
    // Matrix and frustum pass on unchanged: only the rectangle narrows.
    out->fClipXMin = fmaxf(fClipXMin, lo.x);
    out->fClipXMax = fminf(fClipXMax, hi.x);
    out->fClipYMin = fmaxf(fClipYMin, lo.y);
    out->fClipYMax = fminf(fClipYMax, hi.y);
    out->fClipWMin = fClipWMin;
    out->fClipWMax = fClipWMax;
    return 1;
}
