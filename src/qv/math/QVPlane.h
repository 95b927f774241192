#pragma once
// A plane as a unit normal n (x, y, z) and a distance d (w): the points p with
// n . p = d. Signed distances are positive on the side the normal points to.
#include "qv/math/QVVector3.h"

class QVPlane : public QVVector3 {
public:
    QVPlane() = default;
    QVPlane(const QVVector3& point, const QVVector3& normal) { Set(point, normal); }

    // Stores the normal unchanged (callers pass a unit normal) and d = point . normal.
    void Set(const QVVector3& point, const QVVector3& normal) {
        x = normal.x;
        y = normal.y;
        z = normal.z;
        w = point.Dot(normal);
    }
    QVVector3 GetNormal() const { return QVVector3(x, y, z); }
    // The plane's point nearest the origin, n * d.
    QVVector3 GetOrigin() const { return GetNormal() * w; }
    float GetDistanceTo(const QVVector3& p) const { return GetNormal().Dot(p - GetOrigin()); }
    QVVector3 ProjectPointOnPlane(const QVVector3& p) const {
        QVVector3 n = GetNormal();
        return p - (n * n.Dot(p) - n * w);
    }

    // The point origin + dir * t on the plane, t written (possibly negative,
    // the plane behind the origin). A line parallel to the plane gives t = 0 and
    // the zero vector.
    QVVector3 IntersectRayPlane(const QVVector3& origin, const QVVector3& dir, float* t) const;
};

// The point common to three planes; the zero vector (all four words 0) when
// their normals are linearly dependent.
QVVector3 Intersect3Planes(const QVPlane& p1, const QVPlane& p2, const QVPlane& p3);
