#pragma once
// Region volumes: the spheres, oriented boxes and vertical polygon prisms of a
// level entity's "region" block, their preparation after loading and the
// point-in-region test (first volume that holds the point wins).
#include "game/Entities/Core/GameEntity.h"
#include "game/Reflection/ReflectRecord.h"

// A sphere in world space. vSphere: the centre; w: the radius (1 when
// "vSphere" gives three values).
#define SPHEREDATA_FIELDS(X) X(VEC3, vSphere, (QVVector3::zero), _, _)
class SphereData : public GameEntityReflect {
public:
    SPHEREDATA_FIELDS(REFLECT_FIELD)
    float fRadiusSq = 0.0f;  // set by RegionHelper::Resolve

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    int LoadLine(QVIniLine* line) override;
};

// A box centred on the origin of its frame.
#define BOXDATA_FIELDS(X) X(MATRIX, mLocalToWorld, (Matrix::identity), _, _, Matrix::identity)
class BoxData : public GameEntityReflect {
public:
    BOXDATA_FIELDS(REFLECT_FIELD)
    BoundingVolume volume = {QVVector3::zero, QVVector3::zero};  // v1: bounding sphere, v2: half-sizes
    Matrix mWorldToLocal = Matrix::identity;  // set by RegionHelper::Resolve

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    int LoadLine(QVIniLine* line) override;
};

// A vertical prism: a polygon in the (x, z) plane, from its lowest to its
// highest corner in y. The corners: one "pPoints" line each, in line order.
#define POLYDATA_FIELDS(X) X(VEC3LIST, pPoints, (QVVector3::zero), _, iPointCount)
class PolyData : public GameEntityReflect {
public:
    POLYDATA_FIELDS(REFLECT_FIELD)
    float fTop = -3.4028235e38f;  // set by RegionHelper::Resolve
    float fBottom = 3.4028235e38f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

#define REGIONREFLECT_FIELDS(X)                                \
    X(RECORDS, pSphereData, _, SphereData, iSphereDataCount)   \
    X(RECORDS, pBoxData, _, BoxData, iBoxDataCount)            \
    X(RECORDS, pPolyData, _, PolyData, iPolyDataCount)
class RegionReflect : public GameEntityReflect {
public:
    REGIONREFLECT_FIELDS(REFLECT_FIELD)
    // The world box round every volume, set by RegionHelper::Resolve: a point
    // outside it is in no volume, so the test of a region far from the point
    // reads none of its volumes.
    QVVector3 vBoundsMin, vBoundsMax;
    bool bBoundsSet = false;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class RegionHelper {
public:
    // Prepares a region after loading; nothing for null.
    static void Resolve(RegionReflect* region);
    // True when p lies inside any volume of the region: spheres first, then
    // boxes, then prisms. `matrix` carries the spheres and boxes (prisms
    // ignore it and `offset`); both may be null.
    static bool IsTargetWithin(RegionReflect* region, const QVVector3& p, Matrix* matrix, QVVector3* offset);
    static bool IsTargetInside(SphereData* sphere, const QVVector3& p, Matrix* matrix, QVVector3* offset);
    static bool IsTargetInside(BoxData* box, const QVVector3& p, Matrix* matrix, QVVector3* offset);
    static bool IsTargetInside(PolyData* poly, const QVVector3& p);
    // (b.x - a.x, 0, b.z - a.z)
    static QVVector3 Sub2D(const QVVector3& a, const QVVector3& b);
    // u.x * v.z > u.z * v.x
    static bool IsCounterClockWise(const QVVector3& u, const QVVector3& v);
};
