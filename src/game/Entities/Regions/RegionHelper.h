#pragma once
// Region volumes: the spheres, oriented boxes and vertical polygon prisms of a
// level entity's "region" block, their preparation after loading and the
// point-in-region test (first volume that holds the point wins).
#include "game/Entities/GameEntity.h"

// A sphere in world space.
class SphereData : public GameEntityReflect {
public:
    QVVector3 vSphere;  // centre; w: radius (1 when "vSphere" gives three values)
    float fRadiusSq = 0.0f;  // set by RegionHelper::Resolve

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    int LoadLine(QVIniLine* line) override;
};

// A box centred on the origin of its frame.
class BoxData : public GameEntityReflect {
public:
    Matrix mLocalToWorld = Matrix::identity;
    BoundingVolume volume = {QVVector3::zero, QVVector3::zero};  // v1: bounding sphere, v2: half-sizes
    Matrix mWorldToLocal = Matrix::identity;  // set by RegionHelper::Resolve

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    int LoadLine(QVIniLine* line) override;
};

// A vertical prism: a polygon in the (x, z) plane, from its lowest to its
// highest corner in y.
class PolyData : public GameEntityReflect {
public:
    QVVector3* pPoints = nullptr;
    int iPointCount = 0;
    float fTop = -3.4028235e38f;  // set by RegionHelper::Resolve
    float fBottom = 3.4028235e38f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class RegionReflect : public GameEntityReflect {
public:
    SphereData* pSphereData = nullptr;
    BoxData* pBoxData = nullptr;
    PolyData* pPolyData = nullptr;
    int iSphereDataCount = 0;
    int iBoxDataCount = 0;
    int iPolyDataCount = 0;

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
