// The per-chunk collision manager: ground models, shared model templates,
// item creation and grid links, and its queries over ground and items.
#include "qv/collision/QVCollisionManager.h"

#include <cmath>
#include <cstring>

#include "platform/OS.h"
#include "qv/collision/QVCollision.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/render/QVModel.h"

// Loads collision models by name into shared templates, makes items from models, spheres and
// capsules, and links them into the grid cells under their boxes. Init comes before adding items,
// because linking writes into the grid it allocates. The Add methods size a link pool from the
// shape's box, initialise the item with it and pass it to AddItem, which records ownership and
// makes the first links. Update then moves the dynamic items and relinks those whose boxes changed
// in x or z. Deinit releases items first, then the grid, then the templates.
bool (*QVCollisionManager::sPropZoneEnabled)(QVSceneManager*, const QVProp*, int) = nullptr;
bool (*QVCollisionManager::sPropMovesOnItsOwn)(const QVProp*) = nullptr;

namespace {

constexpr float kCellScale = 0.001f;
// A box this many cells across covers every cell index.
constexpr int kGridSide = 32;

// Only ever grows `into`, so `into` must already hold a real box: Init seeds it with the first
// ground model's.
void Merge(QVCollisionAABB* into, const QVCollisionAABB& box) {
    into->min = QVVector3(Min(into->min.x, box.min.x), Min(into->min.y, box.min.y), Min(into->min.z, box.min.z));
    into->max = QVVector3(Max(into->max.x, box.max.x), Max(into->max.y, box.max.y), Max(into->max.z, box.max.z));
}

// An empty list is a head linked to itself, so linking and unlinking need no null tests.
void MakeEmpty(QVCollisionLink* head) {
    head->pPrev = head->pNext = head;
    head->pItem = nullptr;
}

}  // namespace

// Truncation puts everything between -1,000 and 1,000 in cell 0: -500 gives 0, 2,500 gives 2 and
// -1,500 gives -1. NaN gives 0, and the clamps keep the cast to int within range.
int QVCollisionManager::CellCoord(float v) {
    float c = v * kCellScale;
    // Truncation toward zero, kept defined for any float.
    if (!(c > -1.0e9f)) c = c != c ? 0.0f : -1.0e9f;
    if (c > 1.0e9f) c = 1.0e9f;
    return (int)c;
}

QVCollisionManager::QVCollisionManager()
    : aabb{},
      pChunk(nullptr),
      pCollisionModels(nullptr),
      pGroundModels(nullptr),
      pGrid(nullptr),
      pDynamicList(nullptr),
      pSceneMan(nullptr),
      bManagerEnabled(false),
      pOwnedItems(nullptr),
      bLinked(false) {}

// ---------------------------------------------------------------------------
// Life cycle

void QVCollisionManager::Init(const char** names, int chunkIndex, QVSceneManager* sceneMan, int count) {
    bManagerEnabled = true;
    pSceneMan = sceneMan;
    pCollisionModels = nullptr;
    pDynamicList = nullptr;
    pGroundModels = nullptr;
    for (int i = 0; i < count && names; i++) {
        QVCollisionModel* m = CreateCollisionModel(names[i], chunkIndex);
        if (!m) continue;
        // A name given twice shares its model, which is listed once.
        bool listed = false;
        // Listing a model twice would make its pNextGround lead back to itself, and walks of the
        // ground list would never end.
        for (QVCollisionModel* g = pGroundModels; g && !listed; g = g->pNextGround) listed = g == m;
        if (listed) continue;
        m->pNextGround = pGroundModels;
        pGroundModels = m;
    }
    aabb = QVCollisionAABB{};
    if (pGroundModels) {
        aabb = pGroundModels->aabb;
        for (QVCollisionModel* g = pGroundModels->pNextGround; g; g = g->pNextGround) Merge(&aabb, g->aabb);
    }
    // The index holds pointers to links of an earlier grid, so it cannot outlive the switch to a
    // new one.
    FreeListIndex();
    pGrid = (QVCollisionGridCell*)QV_ALLOC(sizeof(QVCollisionGridCell) * QVCOLLISION_GRID_CELLS);
    for (int i = 0; i < QVCOLLISION_GRID_CELLS; i++) {
        MakeEmpty(&pGrid[i].staticList);
        MakeEmpty(&pGrid[i].dynamicList);
    }
}

// Items go while the grid still exists, since their links sit in lists whose heads are grid
// memory. Models go last because model items point at them. The templates own the models, so the
// ground list is simply dropped, and refCount is not consulted.
void QVCollisionManager::Deinit() {
    // Every item goes, whether it was ever linked into a cell or not.
    while (QVCollisionItem* item = pOwnedItems) {
        pOwnedItems = item->pNextOwned;
        item->Deinit();
        delete item;
    }
    pDynamicList = nullptr;
    pGroundModels = nullptr;
    QVPtrList_FreeBlock(pGrid);
    pGrid = nullptr;
    FreeListIndex();
    while (ColMdlTemplate* t = pCollisionModels) {
        pCollisionModels = t->pNext;
        if (t->pModel) {
            t->pModel->Deinit();
            delete t->pModel;
        }
        delete t;
    }
}

bool QVCollisionManager::Enable(bool enable) {
    bool was = bManagerEnabled;
    bManagerEnabled = enable;
    return was;
}

void QVCollisionManager::Update() {
    if (!bManagerEnabled) return;
    // Static items are not on this list, so they keep the links AddItem gave them. Each item
    // refreshes its box first, because the relinking compares that box with the linked one.
    for (QVCollisionItem* item = pDynamicList; item; item = item->pNext) {
        item->Update();
        UpdateItemLinks(item, QVCM_Dynamic);
    }
}

// ---------------------------------------------------------------------------
// Templates

ColMdlTemplate* QVCollisionManager::FindTemplate(const char* name) {
    // A template with a null model also counts as found, which spares the caller another attempt
    // at loading that name.
    for (ColMdlTemplate* t = pCollisionModels; t; t = t->pNext)
        if (QVString_CaseCompare(t->name, name) == 0) return t;
    return nullptr;
}

ColMdlTemplate* QVCollisionManager::AddTemplate(const char* name, QVCollisionModel* model) {
    ColMdlTemplate* t = new (__FILE__, __LINE__) ColMdlTemplate;
    memset(t->name, 0, sizeof t->name);
    QVString_CopySafe(t->name, name, sizeof t->name);
    t->pModel = model;
    t->refCount = 1;
    t->pNext = pCollisionModels;
    pCollisionModels = t;
    return t;
}

// Tries two mangled names, looking for a template before loading under each. A failure is filed
// under the second name only, so a repeated request tries the first file again, then finds the
// empty template and returns null.
QVCollisionModel* QVCollisionManager::CreateCollisionModel(const char* name, int chunkIndex) {
    char first[QVCOLLISION_NAME_LENGTH];
    QVString_CopySafe(first, QVCollision_MangleName(name, chunkIndex), sizeof first);
    if (ColMdlTemplate* t = FindTemplate(first)) {
        t->refCount++;
        return t->pModel;
    }
    char n[QVCOLLISION_NAME_LENGTH];
    QVString_CopySafe(n, first, sizeof n);
    QVCollisionModel* m = QVCollisionModel::Create(n, nullptr);
    if (!m) {
        QVString_CopySafe(n, QVCollision_MangleName(name, chunkIndex, false), sizeof n);
        if (ColMdlTemplate* t = FindTemplate(n)) {
            t->refCount++;
            return t->pModel;
        }
        m = QVCollisionModel::Create(n, nullptr);
        if (!m) OSReport("QVCollisionManager: no collision model %s.cgr or %s.cgr\n", first, n);
    }
    AddTemplate(n, m);
    return m;
}

int QVCollisionManager::GetNumCollisionModels() {
    int n = 0;
    for (ColMdlTemplate* t = pCollisionModels; t; t = t->pNext) n++;
    return n;
}

const char* QVCollisionManager::GetCollisionModelName(int index) {
    if (index < 0) return nullptr;
    for (ColMdlTemplate* t = pCollisionModels; t; t = t->pNext)
        if (index-- == 0) return t->name;
    return nullptr;
}

const char* QVCollisionManager::GetFileName(QVModel* model, int subObject) {
    // Shared by all calls: the next one overwrites the name, so a caller that keeps it must copy
    // it, as AddTemplate does.
    static char buffer[QVCOLLISION_NAME_LENGTH];
    const char* name = QVModel_GetName(model);
    QVString_CopySafe(buffer, QVCollision_MangleName(name ? name : "", subObject), sizeof buffer);
    return buffer;
}

// ---------------------------------------------------------------------------
// Items

int QVCollisionManager::LinkCount(QVCollisionAABB box, QVCollisionMode mode) const {
    // A static item never turns: only its horizontal extent counts.
    if (mode & QVCM_Static) box.max.y = box.min.y;
    // The diagonal bounds the extent on either axis however a rigid shape turns, which is why a
    // dynamic item's height counts. The negated test below also catches NaN.
    const float d = std::sqrt((box.max - box.min).MagSquared()) * kCellScale;
    // No item can take more links than the grid has cells.
    if (!(d < (float)kGridSide)) return QVCOLLISION_GRID_CELLS;
    // A span of d cells can touch (int)d + 2 of them. A static box of 1,500 by 2,000 has a
    // diagonal of 2,500, so d is 2.5, side is 4 and the pool gets 16 links.
    const int side = (int)d + 2;
    return Min(side * side, QVCOLLISION_GRID_CELLS);
}

void QVCollisionManager::AddItem(QVCollisionItem* item, QVCollisionMode mode) {
    item->pNextOwned = pOwnedItems;
    pOwnedItems = item;
    if (mode & QVCM_Dynamic) {
        item->pNext = pDynamicList;
        pDynamicList = item;
    }
    // The first links are made only if the item's Init left linkedAABB different from its box in x
    // or z.
    UpdateItemLinks(item, mode);
}

void QVCollisionManager::AddModel(QVModel* model, int subObject, QVCollisionMode mode, QVCollisionInfo* info,
                                  unsigned int matID, CollisionData* data) {
    const char* name = GetFileName(model, subObject);
    QVCollisionModel* colModel;
    if (ColMdlTemplate* t = FindTemplate(name)) {
        t->refCount++;
        colModel = t->pModel;
    } else {
        colModel = QVCollisionModel::Create(name, model);
        if (!colModel) OSReport("QVCollisionManager: no collision model %s.cgr; no item is made\n", name);
        // Runs after a failed load too: the empty template makes later requests for this name
        // return without an item and without another load.
        AddTemplate(name, colModel);
    }
    Matrix m;
    QVModel_CalculateSubObjectLocalToWorldMatrix(model, SOT_Mesh, subObject, &m);
    if (!colModel) return;
    QVCollisionModelItem* item = new (__FILE__, __LINE__) QVCollisionModelItem;
    QVCollisionAABB box;
    QVCollision_CalcAABB(&m, colModel->aabb, &box);
    item->Init(colModel, model, subObject, mode, info, LinkCount(box, mode), matID, this, data);
    AddItem(item, mode);
}

void QVCollisionManager::AddSphere(QVVector3* centre, float radius, float yOffset, const QVVector4& colour,
                                   QVCollisionMode mode, QVCollisionInfo* info, unsigned int matID,
                                   CollisionData* data) {
    // This box only sizes the link pool. LinkCount looks at extents, not position, so yOffset can
    // be left out.
    QVCollisionAABB local, box;
    local.min = *centre - QVVector3(radius, radius, radius);
    local.max = *centre + QVVector3(radius, radius, radius);
    QVCollision_CalcAABB(&Matrix::identity, local, &box);
    QVCollisionSphereItem* item = new (__FILE__, __LINE__) QVCollisionSphereItem;
    item->Init(centre, radius, yOffset, colour, mode, info, LinkCount(box, mode), matID, this, data);
    AddItem(item, mode);
}

void QVCollisionManager::AddCapsule(QVVector3* a, QVVector3* b, float radius, const QVVector4& colourA,
                                    const QVVector4& colourB, QVCollisionMode mode, QVCollisionInfo* info,
                                    unsigned int matID, CollisionData* data) {
    QVCollisionAABB local, box;
    const QVVector3 r(radius, radius, radius);
    // Taking the minimum and maximum per axis lets the ends come in either order.
    local.min = QVVector3(Min(a->x, b->x), Min(a->y, b->y), Min(a->z, b->z)) - r;
    local.max = QVVector3(Max(a->x, b->x), Max(a->y, b->y), Max(a->z, b->z)) + r;
    QVCollision_CalcAABB(&Matrix::identity, local, &box);
    QVCollisionCapsuleItem* item = new (__FILE__, __LINE__) QVCollisionCapsuleItem;
    item->Init(a, b, radius, colourA, colourB, mode, info, LinkCount(box, mode), matID, this, data);
    AddItem(item, mode);
}

void QVCollisionManager::UpdateItemLinks(QVCollisionItem* item, QVCollisionMode mode) {
    Merge(&aabb, item->aabb);
    const QVCollisionAABB& b = item->aabb;
    const QVCollisionAABB& l = item->linkedAABB;
    // Height is ignored because cells have no y. The test compares boxes, not cells: the list
    // index files links by their boxes, so a move within one cell must still reach LinksChanged.
    if (b.min.x == l.min.x && b.max.x == l.max.x && b.min.z == l.min.z && b.max.z == l.max.z) return;
    const Walk span(b);
    item->linkedAABB = b;
    LinksChanged();
    // Unlink every node before the pool takes them back, or neighbours would still point at nodes
    // about to be reused.
    for (QVCollisionLink** p = item->links.Begin(); *p; p++) {
        QVCollisionLink* n = *p;
        n->pPrev->pNext = n->pNext;
        n->pNext->pPrev = n->pPrev;
    }
    item->links.DestroyAll();
    bool taken[QVCOLLISION_GRID_CELLS] = {};
    for (int cz = span.cz0; cz <= span.cz1; cz++) {
        for (int cx = span.cx0; cx <= span.cx1; cx++) {
            // Coordinates wrap every 32 cells: cx 33 and cz -1 become 1 and 31, giving index 993.
            const int index = CellIndex(cx, cz);
            if (taken[index]) continue;
            taken[index] = true;
            QVCollisionLink* node = item->links.Take();
            if (!node) return;  // the pool is spent: no further cell is linked
            QVCollisionLink* head =
                (mode & QVCM_Dynamic) ? &pGrid[index].dynamicList : &pGrid[index].staticList;
            node->pItem = item;
            bLinked = true;
            // Inserts right after the head, so the newest link comes first. The old first node
            // must be patched before head->pNext is overwritten; in an empty list that node is the
            // head itself.
            node->pPrev = head;
            node->pNext = head->pNext;
            head->pNext->pPrev = node;
            head->pNext = node;
        }
    }
}
