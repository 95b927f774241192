// The item base (link pool, tear-down, enabled test) and the model item,
// which answers every query through its collision model in model space.
#include "qv/collision/QVCollisionItem.h"

#include "qv/collision/QVCollisionManager.h"
#include "qv/render/QVModel.h"

namespace {


// Sets a shared collision model's world pointers for one call and clears them
// again, so that they are null at rest whatever the call returns.
struct WorldPlacement {
    // The guard borrows the model and never frees it. The model must not be null, because both the
    // constructor and the destructor write through it.
    QVCollisionModel* model;
    WorldPlacement(QVCollisionModel* m, const Matrix* matrix, const QVCollisionRay* query) : model(m) {
        model->pWorldMatrix = matrix;
        model->pWorldQuery = query;
    }
    // Runs on every way out of the enclosing scope, including the early return 0 on a miss.
    ~WorldPlacement() {
        model->pWorldMatrix = nullptr;
        model->pWorldQuery = nullptr;
    }
};

// At most this many ellipsoids are carried into model space at once.
constexpr int kEllipsoidBatch = 32;

}  // namespace

// ---------------------------------------------------------------------------
// Base

QVCollisionItem::QVCollisionItem()
    : testID(0),
      pInfo(nullptr),
      pCollisionData(nullptr),
      pNext(nullptr),
      aabb{},
      linkedAABB{},
      pManager(nullptr),
      matID(0),
      pNextOwned(nullptr) {}

// Shared set-up for derived items. It leaves aabb alone, so the derived Init must fill that in
// once its geometry is known.
void QVCollisionItem::InitCommon(QVCollisionInfo* info, int linkCount, unsigned int id, QVCollisionManager* manager,
                                 CollisionData* data) {
    testID = 0;
    pNext = nullptr;
    matID = id;
    pInfo = info;
    pCollisionData = data;
    pManager = manager;
    // The info points back at its item. An item without an info is allowed, and the later code
    // tests for it.
    if (pInfo) pInfo->itemHandle = this;
    links.InitPool(linkCount);
    linkedAABB = QVCollisionAABB{};
}

// Takes the item out of every list its links sit in, then gives up the pool. An item with no link
// array returns at once, without telling the manager.
void QVCollisionItem::Deinit() {
    if (!links.list) return;
    if (pManager) pManager->LinksChanged();
    // The link array ends with a null entry. Both neighbours are written without a test, so a link
    // in this array must sit between two real nodes.
    for (QVCollisionLink** p = links.Begin(); *p; p++) {
        QVCollisionLink* n = *p;
        n->pPrev->pNext = n->pNext;
        n->pNext->pPrev = n->pPrev;
        n->pPrev = n->pNext = nullptr;
    }
    links.DeinitPool();
}

// An item without an info counts as enabled.
bool QVCollisionItem::IsEnabled() { return !pInfo || pInfo->bEnabled; }

// ---------------------------------------------------------------------------
// Model item

void QVCollisionModelItem::ComputeWorldMatrix() {
    QVModel_CalculateSubObjectLocalToWorldMatrix(pModel, SOT_Mesh, subObject, &worldMatrix);
}

// The order matters: the world matrix comes first, since the inverse, the scale and the world box
// are all derived from it.
void QVCollisionModelItem::Init(QVCollisionModel* colModel, QVModel* model, int sub, QVCollisionMode,
                                QVCollisionInfo* info, int linkCount, unsigned int id, QVCollisionManager* manager,
                                CollisionData* data) {
    InitCommon(info, linkCount, id, manager, data);
    pColModel = colModel;
    pModel = model;
    subObject = sub;
    ComputeWorldMatrix();
    invWorldMatrix.Inverse(&worldMatrix);
    // The shortest row gives the smallest axis scale, and dividing by it gives the largest
    // model-space radius, so a scaled sphere is not too small on any axis. With squared lengths 4,
    // 9 and 16 the factor is about 0.5, and a world radius of 3 becomes about 1.5.
    float smallest = Min(Min(worldMatrix.row[0].MagSquared(), worldMatrix.row[1].MagSquared()),
                         worldMatrix.row[2].MagSquared());
    // A flattened axis has no scale to undo: the radius is then kept as it is.
    invMinScale = smallest > 0.0f ? QVFastRsqrt(smallest) : 1.0f;
    // Seeds the comparison in Update, so a model that has not moved since Init costs no rebuild.
    lastMatrix = worldMatrix;
    QVCollision_CalcAABB(&worldMatrix, pColModel->aabb, &aabb);
}

void QVCollisionModelItem::Update() {
    if (!pModel) return;
    ComputeWorldMatrix();
    // Zero means the matrices match, so the inverse and the world box still hold and are kept.
    if (MatrixCompare(&worldMatrix, &lastMatrix) == 0) return;
    lastMatrix = worldMatrix;
    invWorldMatrix.Inverse(&worldMatrix);
    QVCollision_CalcAABB(&worldMatrix, pColModel->aabb, &aabb);
}

// The info's switch is tested first, then bit 2 of the sub-object's flags: flags of 3 disable the
// item, flags of 1 do not. With no model, or a sub-object of -1, there is no flag to read and the
// info alone decides.
bool QVCollisionModelItem::IsEnabled() {
    if (!QVCollisionItem::IsEnabled()) return false;
    if (!pModel || subObject == -1) return true;
    return !(QVModel_GetSubObjectFlag(pModel, SOT_Mesh, subObject) & 2);
}

// Both end points go through the inverse world matrix, while the radius, being a plain length, is
// multiplied by invMinScale.
QVCollisionRay QVCollisionModelItem::ModelRay(const QVCollisionRay& ray) const {
    QVCollisionRay r;
    r.Init(QVMath_ApplyMatrix(ray.start, invWorldMatrix), QVMath_ApplyMatrix(ray.end, invWorldMatrix), ray.radius * invMinScale,
           ray.ignoreMask);
    return r;
}

// The item's inverse scale ends up in the combined matrix, so the half extents are passed on
// unchanged.
QVCollisionBox QVCollisionModelItem::ModelBox(const QVCollisionBox& box) const {
    Matrix m;
    m.Multiply(&box.matrix, &invWorldMatrix);
    QVCollisionBox b;
    b.Init(m, box.halfExtents, box.ignoreMask);
    return b;
}

void QVCollisionModelItem::ToWorld(QVVector3* pos, QVVector3* normal) const {
    *normal = ApplyRotMatrix(*normal, &worldMatrix);
    *pos = QVMath_ApplyMatrix(*pos, worldMatrix);
}

void QVCollisionModelItem::Stamp(QVCollisionResult* result) const {
    result->pInfo = pInfo;
    result->pCollisionData = pCollisionData;
    // Bits set by the model's own test are kept and the item's are added: 0x4 with an item value
    // of 0x10 gives 0x14.
    result->matID |= matID;
    result->subObject = subObject;
}

// Turns n model-space contacts into world-space ones in place and hands n back, so callers can
// return it directly.
int QVCollisionModelItem::FinishContacts(QVContact* contacts, int n) const {
    for (int i = 0; i < n; i++) {
        QVContact& c = contacts[i];
        ToWorld(&c.pos, &c.normal);
        // The world matrix may carry scale, which changes the normal's length when it is rotated.
        c.normal.Normalize();
        c.matID |= matID;
        c.pProp = pInfo ? pInfo->pProp : nullptr;
    }
    return n;
}

// The model tests in model space without a world matrix, so the hit is carried back here. A miss
// leaves the caller's result untouched.
int QVCollisionModelItem::RayCollide(QVCollisionRay& ray, QVCollisionResult* result) {
    if (!pModel) return 0;
    QVCollisionRay local = ModelRay(ray);
    QVCollisionResult hit;
    hit.Init();
    if (!pColModel->RayTest(local, &hit)) return 0;
    *result = hit;
    ToWorld(&result->pos, &result->normal);
    Stamp(result);
    return 1;
}

int QVCollisionModelItem::GetGroundPoint(const QVCollisionRay& ray, QVCollisionResult* result,
                                         QVCollisionGroundHint* hint) {
    if (!pModel) return 0;
    QVCollisionRay local = ModelRay(ray);
    QVCollisionResult hit;
    hit.Init();
    {
        // The model can read the world matrix and the original query during this call. Its
        // position and normal are then used as returned, with no ToWorld step as in RayCollide.
        WorldPlacement place(pColModel, &worldMatrix, &ray);
        if (!pColModel->GetGroundPoint(local, &hit, hint)) return 0;
    }
    *result = hit;
    Stamp(result);
    return 1;
}

int QVCollisionModelItem::SweepSphereCollide(QVCollisionRay& ray, QVCollisionResult* result,
                                             unsigned int sweepFlags) {
    if (!pModel) return 0;
    QVCollisionRay local = ModelRay(ray);
    QVCollisionResult hit;
    hit.Init();
    {
        WorldPlacement place(pColModel, &worldMatrix, &ray);
        if (!pColModel->SweepSphereTest(local, &hit, sweepFlags)) return 0;
    }
    *result = hit;
    Stamp(result);
    return 1;
}

// The model writes straight into the caller's array, and only the n entries it reports are
// stamped.
int QVCollisionModelItem::SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int capacity) {
    if (!pModel) return 0;
    QVCollisionRay local = ModelRay(sphere);
    int n;
    {
        WorldPlacement place(pColModel, &worldMatrix, &sphere);
        n = pColModel->SphereTest(local, results, capacity);
    }
    for (int i = 0; i < n; i++) Stamp(&results[i]);
    return n;
}

int QVCollisionModelItem::BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int capacity) {
    if (!pModel) return 0;
    QVCollisionBox local = ModelBox(box);
    // No world matrix is placed for this test, so each result is mapped to world space below.
    int n = pColModel->BoxTest(local, results, capacity);
    for (int i = 0; i < n; i++) {
        ToWorld(&results[i].pos, &results[i].normal);
        Stamp(&results[i]);
    }
    return n;
}

void QVCollisionModelItem::SweepBoxCollide(const QVSweptBox& box, QVBestResult* cornerHits, QVBestResult* edgeHits,
                                           QVBestResult* faceHits, int ignoreMask) {
    if (!pModel) return;
    // Works on a copy, so the caller's box keeps its world-space values for the next item.
    QVSweptBox local = box;
    Matrix m;
    m.Multiply(&box.matrix, &invWorldMatrix);
    local.SetAABB(m, box.halfExtents, QVMath_ApplyMatrix(box.endPos, invWorldMatrix), box.endScale);
    // The query is a box and not a ray, so the world query stays null.
    WorldPlacement place(pColModel, &worldMatrix, nullptr);
    // The info is handed over because no Stamp follows for these hits.
    pColModel->SweepBoxTest(local, cornerHits, edgeHits, faceHits, ignoreMask, pInfo);
}

void QVCollisionModelItem::EllipsoidsTest(QVCollisionEllipsoid* ellipsoids, int count, QVCollisionAABB,
                                          QVCollisionResult* results) {
    if (!pModel) return;
    WorldPlacement place(pColModel, &worldMatrix, nullptr);
    Matrix inverse;
    inverse.Inverse(&worldMatrix);
    // Batches keep the save area fixed in size whatever the caller passes.
    for (int first = 0; first < count; first += kEllipsoidBatch) {
        // A count of 70 runs as batches of 32, 32 and 6, starting at 0, 32 and 64. Results are
        // offset by the same start, so they stay in step with the ellipsoids.
        const int n = Min(count - first, kEllipsoidBatch);
        QVCollisionEllipsoid* batch = ellipsoids + first;
        QVCollisionAABB saved[kEllipsoidBatch];
        for (int i = 0; i < n; i++) {
            // CreateAABB replaces the ellipsoid's box with a model-space one, so the caller's box
            // is saved first and put back after the test.
            saved[i] = batch[i].aabb;
            batch[i].CreateAABB(&inverse);
        }
        pColModel->EllipsoidsTest(batch, n, QVCollisionEllipsoid::GetTotalAABB(batch, n), results + first);
        for (int i = 0; i < n; i++) batch[i].aabb = saved[i];
    }
}

int QVCollisionModelItem::GetVerts(unsigned int triangle, QVVector3* corners) {
    if (!pModel) return 0;
    WorldPlacement place(pColModel, &worldMatrix, nullptr);
    return pColModel->GetVerts(triangle, corners) ? 1 : 0;
}

// Half the size of the model-space box on each axis, without the world scale: a box from (-1, 0,
// -2) to (3, 2, 2) gives (2, 1, 2).
QVVector3 QVCollisionModelItem::GetRadius() { return (pColModel->aabb.max - pColModel->aabb.min) * 0.5f; }

// The contact test runs first and fills the array in model space. Its count then tells
// FinishContacts how many entries to convert.
int QVCollisionModelItem::SphereCollideContacts(const QVCollisionRay& sphere, QVContact* contacts, int capacity) {
    return FinishContacts(contacts, pColModel->SphereContactTest(ModelRay(sphere), contacts, capacity));
}

int QVCollisionModelItem::CapsuleCollideContacts(const QVCollisionRay& capsule, QVContact* contacts, int capacity) {
    return FinishContacts(contacts, pColModel->CapsuleContactTest(ModelRay(capsule), contacts, capacity));
}

int QVCollisionModelItem::BoxCollideContacts(const QVCollisionBox& box, QVContact* contacts, int capacity) {
    return FinishContacts(contacts, pColModel->BoxContactTest(ModelBox(box), contacts, capacity));
}
