#pragma once
// Region volumes: the spheres, boxes and prisms of a level entity's "region"
// block, and the point-in-region test. Not built yet: the records read only
// the keys every game-entity record reads, and the test finds nothing.
#include "game/Entities/GameEntity.h"

class SphereData : public GameEntityReflect {
public:
    QVVector3 vSphere;  // centre; w: radius
    float fRadiusSq = 0.0f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    int LoadLine(QVIniLine* line) override;
};

class BoxData : public GameEntityReflect {
public:
    Matrix mLocalToWorld = Matrix::identity;
    BoundingVolume volume = {QVVector3::zero, QVVector3::zero};  // v1: sphere, v2: half-sizes
    Matrix mWorldToLocal = Matrix::identity;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    int LoadLine(QVIniLine* line) override;
};

class RegionReflect : public GameEntityReflect {
public:
    SphereData* pSphereData = nullptr;
    BoxData* pBoxData = nullptr;
    int iSphereDataCount = 0;
    int iBoxDataCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class RegionHelper {
public:
    // Prepares a region after loading; nothing for null.
    static void Resolve(RegionReflect* region);
    // True when p lies inside any volume of the region.
    static bool IsTargetWithin(RegionReflect* region, const QVVector3& p, Matrix* matrix, QVVector3* offset);
};
