#pragma once
// Dynamic collision items: shapes that belong to props, kept by a collision
// manager in its grid. Each item answers the manager's queries for its own
// shape and fills the caller's records; the model item carries each query
// into its collision model's space and the answer back.
#include "qv/collision/QVCollisionModel.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVPtrList.h"

class QVCollisionManager;
class QVCollisionItem;
struct QVModel;

// One grid link: a node of a cell's circular list (the cell heads have the
// same layout with a null item).
struct QVCollisionLink {
    QVCollisionLink* pPrev = nullptr;
    QVCollisionLink* pNext = nullptr;
    QVCollisionItem* pItem = nullptr;
};

class QVCollisionItem : public QVHeapObject {
public:
    u32 testID;                        // the last manager query that looked at it
    QVCollisionInfo* pInfo;            // the owner's registration, or null
    CollisionData* pCollisionData;     // copied into results
    QVCollisionItem* pNext;            // the manager's dynamic list
    QVCollisionAABB aabb;              // world box
    QVCollisionAABB linkedAABB;        // the box the grid links were made for
    QVCollisionManager* pManager;
    u32 matID;                         // material bits
    QVPtrListDL<QVCollisionLink> links;  // own pool of grid link nodes
    QVCollisionItem* pNextOwned;       // every item of the manager, for its tear-down

    QVCollisionItem();
    virtual ~QVCollisionItem() {}

    // Takes the item out of every cell and frees its link pool.
    virtual void Deinit();
    virtual int RayCollide(QVCollisionRay& ray, QVCollisionResult* result) = 0;
    virtual int GetGroundPoint(const QVCollisionRay&, QVCollisionResult*, QVCollisionGroundHint*) { return 0; }
    virtual int SweepSphereCollide(QVCollisionRay& ray, QVCollisionResult* result, unsigned int sweepFlags) = 0;
    virtual int SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int capacity) = 0;
    virtual int BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int capacity) = 0;
    virtual void SweepBoxCollide(const QVSweptBox& box, QVBestResult* cornerHits, QVBestResult* edgeHits,
                                 QVBestResult* faceHits, int ignoreMask) = 0;
    virtual void EllipsoidsTest(QVCollisionEllipsoid* ellipsoids, int count, QVCollisionAABB box,
                                QVCollisionResult* results) = 0;
    virtual void Update() = 0;
    virtual int GetVerts(unsigned int, QVVector3*) { return 0; }
    virtual QVVector3 GetRadius() = 0;
    virtual void UnLoad() {}
    virtual void ReLoad(QVModel*) {}
    // False while the owner's registration is switched off.
    virtual bool IsEnabled();
    virtual int SphereCollideContacts(const QVCollisionRay&, QVContact*, int) { return 0; }
    virtual int CapsuleCollideContacts(const QVCollisionRay&, QVContact*, int) { return 0; }
    virtual int BoxCollideContacts(const QVCollisionBox&, QVContact*, int) { return 0; }

protected:
    // What every item's Init does first: the fields, the registration's
    // handle and a link pool of `linkCount` nodes.
    void InitCommon(QVCollisionInfo* info, int linkCount, unsigned int matID, QVCollisionManager* manager,
                    CollisionData* data);
};

// A collision model placed by the matrix of one sub-object of a model.
class QVCollisionModelItem : public QVCollisionItem {
public:
    Matrix worldMatrix;     // local to world of the sub-object
    Matrix invWorldMatrix;  // its full inverse
    Matrix lastMatrix;      // the matrix the inverse and box were made for
    QVCollisionModel* pColModel;  // shared template, owned by the manager
    float invMinScale;      // 1 / the smallest axis scale, from Init
    QVModel* pModel;        // null while unloaded
    int subObject;          // -1: the whole model

    void Init(QVCollisionModel* colModel, QVModel* model, int subObject, QVCollisionMode mode,
              QVCollisionInfo* info, int linkCount, unsigned int matID, QVCollisionManager* manager,
              CollisionData* data);

    int RayCollide(QVCollisionRay& ray, QVCollisionResult* result) override;
    int GetGroundPoint(const QVCollisionRay& ray, QVCollisionResult* result, QVCollisionGroundHint* hint) override;
    int SweepSphereCollide(QVCollisionRay& ray, QVCollisionResult* result, unsigned int sweepFlags) override;
    int SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int capacity) override;
    int BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int capacity) override;
    void SweepBoxCollide(const QVSweptBox& box, QVBestResult* cornerHits, QVBestResult* edgeHits,
                         QVBestResult* faceHits, int ignoreMask) override;
    void EllipsoidsTest(QVCollisionEllipsoid* ellipsoids, int count, QVCollisionAABB box,
                        QVCollisionResult* results) override;
    void Update() override;
    int GetVerts(unsigned int triangle, QVVector3* corners) override;
    QVVector3 GetRadius() override;
    void UnLoad() override { pModel = nullptr; }
    void ReLoad(QVModel* model) override { pModel = model; }
    bool IsEnabled() override;
    int SphereCollideContacts(const QVCollisionRay& sphere, QVContact* contacts, int capacity) override;
    int CapsuleCollideContacts(const QVCollisionRay& capsule, QVContact* contacts, int capacity) override;
    int BoxCollideContacts(const QVCollisionBox& box, QVContact* contacts, int capacity) override;

private:
    void ComputeWorldMatrix();
    QVCollisionRay ModelRay(const QVCollisionRay& ray) const;
    QVCollisionBox ModelBox(const QVCollisionBox& box) const;
    void ToWorld(QVVector3* pos, QVVector3* normal) const;
    void Stamp(QVCollisionResult* result) const;
    int FinishContacts(QVContact* contacts, int n) const;
};

// A sphere; a dynamic one follows its creator's position raised by yOffset.
class QVCollisionSphereItem : public QVCollisionItem {
public:
    QVVector3 centre;
    QVVector4 colour;        // written into every result
    QVVector3* pPosition;    // followed position (dynamic spheres only)
    float radius;
    float yOffset;

    void Init(QVVector3* position, float radius, float yOffset, const QVVector4& colour, QVCollisionMode mode,
              QVCollisionInfo* info, int linkCount, unsigned int matID, QVCollisionManager* manager,
              CollisionData* data);

    int RayCollide(QVCollisionRay& ray, QVCollisionResult* result) override;
    int SweepSphereCollide(QVCollisionRay& ray, QVCollisionResult* result, unsigned int sweepFlags) override;
    int SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int capacity) override;
    int BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int capacity) override;
    void SweepBoxCollide(const QVSweptBox& box, QVBestResult* cornerHits, QVBestResult* edgeHits,
                         QVBestResult* faceHits, int ignoreMask) override;
    void EllipsoidsTest(QVCollisionEllipsoid*, int, QVCollisionAABB, QVCollisionResult*) override {}
    void Update() override;
    QVVector3 GetRadius() override { return QVVector3(radius, radius, radius); }

private:
    void SetBox();
};

// A capsule between two end points, coloured along its axis.
class QVCollisionCapsuleItem : public QVCollisionItem {
public:
    QVVector3 pointA;
    QVVector3 pointB;
    QVVector4 colourA;
    QVVector4 colourB;
    float radius;
    QVVector3* pPointA;  // followed end points (dynamic capsules only)
    QVVector3* pPointB;

    void Init(QVVector3* a, QVVector3* b, float radius, const QVVector4& colourA, const QVVector4& colourB,
              QVCollisionMode mode, QVCollisionInfo* info, int linkCount, unsigned int matID,
              QVCollisionManager* manager, CollisionData* data);

    int RayCollide(QVCollisionRay& ray, QVCollisionResult* result) override;
    int SweepSphereCollide(QVCollisionRay& ray, QVCollisionResult* result, unsigned int) override {
        return RayCollide(ray, result);
    }
    int SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int capacity) override;
    int BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int capacity) override;
    void SweepBoxCollide(const QVSweptBox&, QVBestResult*, QVBestResult*, QVBestResult*, int) override {}
    void EllipsoidsTest(QVCollisionEllipsoid*, int, QVCollisionAABB, QVCollisionResult*) override {}
    void Update() override;
    QVVector3 GetRadius() override { return QVVector3(radius, radius, radius); }

private:
    void SetBox();
    QVVector4 ColourAt(float u) const { return colourA + (colourB - colourA) * u; }
};

// The moving sphere of a ray (its radius) against a sphere of centre c and
// radius rho: on a hit, writes the contact time, `normal` from c to the moving
// centre there (not normalised) and `pos` on the sphere's surface facing it.
bool QVCollision_RaySphereResult(const QVCollisionRay& ray, const QVVector3& c, float rho, QVCollisionResult* out);
