#pragma once
// The plain records every collision query passes: query shapes, boxes and the
// result records. Made on the caller's stack or inside an owner, copied by
// value, never allocated by the collision system.
#include <cfloat>

#include "platform/Types.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVCollisionAABB.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class QVProp;
class CollisionData;
class QVCollisionItem;
struct ColGridData;

// Query mode bits (also the registration mode of an item).
enum QVCollisionMode {
    QVCM_Static = 1,
    QVCM_Dynamic = 2,
    QVCM_Ground = 4,
    QVCM_All = 7,
};

// The registration record an owner keeps for one collision item.
struct QVCollisionInfo {
    u32 testMask;
    bool bEnabled;
    QVProp* pProp;
    QVCollisionItem* itemHandle;  // the item created for this record, written by the item

    void Init(QVProp* prop) {
        testMask = 0;
        bEnabled = true;
        pProp = prop;
        itemHandle = nullptr;
    }
};

// Sets a registration's enabled flag for its scope and restores it after (a
// query that must not hit the asking owner itself). Nothing for a null record.
class QVCollisionTempDisableHelper {
public:
    QVCollisionTempDisableHelper() = default;
    QVCollisionTempDisableHelper(QVCollisionInfo* info, bool value) { Set(info, value); }
    ~QVCollisionTempDisableHelper() {
        if (pColInfo) pColInfo->bEnabled = bOldVal;
    }
    QVCollisionTempDisableHelper(const QVCollisionTempDisableHelper&) = delete;
    QVCollisionTempDisableHelper& operator=(const QVCollisionTempDisableHelper&) = delete;
    void Set(QVCollisionInfo* info, bool value) {
        pColInfo = info;
        if (!info) return;
        bOldVal = info->bEnabled;
        info->bEnabled = value;
    }

private:
    QVCollisionInfo* pColInfo = nullptr;
    bool bOldVal = false;
};

// Where a hit came from: grid cell and link position, or 0xFFFF / 0 / 7 for a
// ground model.
struct QVCollisionItemID {
    u16 index;
    u8 cellNum;
    u8 type;
};

struct QVCollisionTri {
    float s;
    float t;
    QVCollisionItemID itemID;
    u32 triangleID;
};

// One hit. `time` is the fraction along a ray or sweep, or the depth of a
// sphere overlap.
struct QVCollisionResult {
    QVVector3 pos;
    QVVector3 normal;
    QVVector4 color;
    QVCollisionTri tri;
    float time;
    u32 matID;
    QVCollisionInfo* pInfo;
    CollisionData* pCollisionData;
    s32 subObject;
    bool bCollide;
    QVVector3 faceNormal;

    // The value every query writes before it searches.
    void Init() {
        pos = QVVector3();
        normal = QVVector3();
        color = QVVector4(0.0f, 0.0f, 0.0f, 1.0f);
        tri = QVCollisionTri{};
        time = FLT_MAX;
        matID = 0;
        pInfo = nullptr;
        pCollisionData = nullptr;
        subObject = -1;
        bCollide = false;
        faceNormal = QVVector3();
    }
};

// One contact point of an overlap query.
struct QVContact {
    QVVector3 pos;
    QVVector3 normal;
    QVVector4 colour;
    float depth;
    u32 matID;
    QVProp* pProp;
    bool bIsEdge;
    QVVector3 faceNormal;

    // The value written into a caller's contact array before it is filled, and
    // the template of new contacts.
    void Init() {
        pos = QVVector3();
        normal = QVVector3(0.0f, 1.0f, 0.0f);
        colour = QVVector4();
        depth = 0.0f;
        matID = 0;
        pProp = nullptr;
        bIsEdge = false;
        faceNormal = QVVector3(0.0f, 1.0f, 0.0f);
    }
    QVContact& operator=(const QVContact&) = default;
};

// A ray, sweep, sphere (start == end) or capsule (a ray with a radius).
struct QVCollisionRay {
    QVCollisionAABB aabb;  // start and end grown by radius
    QVVector3 start;
    QVVector3 end;
    QVVector3 dir;  // end - start
    float radius;
    u32 ignoreMask;

    void Init(const QVVector3& start, const QVVector3& end, float radius, unsigned int ignoreMask);
};

// An oriented box query.
struct QVCollisionBox {
    struct Face {
        QVVector3 point;
        QVVector3 normal;
    };
    Matrix matrix;
    Matrix inverse;
    Matrix unitMatrix;  // axis rows normalised, translation kept
    QVVector3 halfExtents;
    QVCollisionAABB aabb;
    u32 ignoreMask;
    Face faces[6];  // +x, -x, +y, -y, +z, -z

    void Init(const Matrix& matrix, const QVVector3& halfExtents, unsigned int ignoreMask);
};

// A box moved from one pose to another; `sweepData` is filled by whoever
// builds the query, in the order the swept-box test reads it.
struct QVSweptBox {
    struct SweepData {
        QVVector3 cornersStart[8];
        QVVector3 cornersEnd[8];
        QVVector3 facesEnd[6][4];
        QVVector3 facesStart[6][4];
        QVVector3 faceNormals[6];
        QVVector3 edgesEnd[12][2];
        QVVector3 edgesStart[12][2];
        QVVector3 faceMeasures[6][4];
    };
    SweepData sweepData;
    QVVector3 endPos;
    Matrix matrix;
    QVCollisionAABB aabb;
    QVVector3 halfExtents;
    float endScale;

    void SetAABB(Matrix& matrix, const QVVector3& halfExtents, const QVVector3& endPos, float endScale);
};

// One ellipsoid of an ellipsoid-set query.
struct QVCollisionEllipsoid {
    Matrix matrix;
    Matrix toLocal;  // world into the ellipsoid's unit space
    QVVector3 radii;
    QVCollisionAABB aabb;

    void CreateAABB(Matrix* extra);
    static QVCollisionAABB GetTotalAABB(QVCollisionEllipsoid* list, int count);
};

// One candidate of a swept-box test.
struct QVBestResult {
    QVVector3 boxPoint;
    QVVector3 hitPoint;
    QVVector3 normal;
    float depth;
    float time;
    u32 matID;
    QVCollisionInfo* pInfo;
    CollisionData* pCollisionData;
};

// Told by a ground-point query which triangle it found.
class QVCollisionGroundHint {
public:
    virtual ~QVCollisionGroundHint() {}
    virtual void OnGroundModel(const ColGridData* grid) {}
    virtual void OnGroundTriangle(const ColGridData* grid, const QVVector3* normal, u32 triangleID, u32 matID,
                                  const u8* verts) = 0;
};

// Winding of a polygon's normal for the single-polygon sphere tests: 1 gives
// (V2 - V0) x (V1 - V0), anything else the opposite.
enum QVCollisionDirection {
    QVCD_Default = 1,
};

// World box of a local box carried by a matrix.
void QVCollision_CalcAABB(const Matrix* matrix, const QVCollisionAABB& local, QVCollisionAABB* out);
// The box of the segment a..b grown by `grow` on every side.
QVCollisionAABB QVCollision_SegmentBox(const QVVector3& a, const QVVector3& b, float grow);
