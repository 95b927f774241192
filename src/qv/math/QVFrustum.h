#pragma once
// View-frustum culling: the camera's Frustum (eye, view direction and four
// inward side normals through the eye) and the six-plane QVFrustum.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

// An axis-aligned box: v1 the minimum corner, v2 the size along each axis.
class BoundingVolume {
public:
    QVVector3 v1;
    QVVector3 v2;

    void GetCentre(QVVector3* out) const { *out = v1 + v2 * 0.5f; }
};

class Frustum {
public:
    QVVector3 forwardNormal;  // unit view direction
    QVVector3 leftNormal;     // inward unit normals of the side planes,
    QVVector3 rightNormal;    // all passing through pos
    QVVector3 bottomNormal;
    QVVector3 topNormal;
    QVVector3 pos;  // eye position
    float nearDist;
    float farDist;
    float xRatio;  // kept for the view module; not read by the tests below
    float yRatio;

    // Sphere test: visible when within near - r .. far + r along the view and
    // strictly less than r behind every side plane.
    bool IsVisible(const QVVector3& centre, float radius) const;
    // Box test; a box touching a side plane counts as visible.
    bool IsVisible(const BoundingVolume* volume) const;
    // Box test after transforming the box by M: its centre is transformed and
    // its half-size axes become the rows of M's rotation part scaled by them.
    bool IsVisible(const Matrix* M, const BoundingVolume* volume) const;

private:
    bool IsBoxVisible(const QVVector3& centre, const QVVector3 axes[3]) const;
};

// Six planes (a, b, c, d) with a point p inside plane k when
// a * p.x + b * p.y + c * p.z + d >= 0, and the same planes with unit normals.
// Plane order, with the mask bit each has in plane masks: left 0x1, right 0x2,
// bottom 0x4, top 0x8, near 0x10, far 0x20.
enum { QVFRUSTUM_LEFT = 0, QVFRUSTUM_RIGHT, QVFRUSTUM_BOTTOM, QVFRUSTUM_TOP, QVFRUSTUM_NEAR, QVFRUSTUM_FAR };

class QVFrustum {
public:
    QVVector4 planes[6];
    QVVector4 planes_n[6];

    // Stores p as raw plane i and its normalised copy (p unchanged when its
    // normal is too short to scale).
    void SetPlane(int i, const QVVector4& p);
};

// The six planes of a row-vector view-projection matrix.
void QVFrustum_FromMatrix(const Matrix& m, QVFrustum* out);
// Columns 0-3 of the matrix the frustum was built from, from its right, top,
// near and far planes (left and bottom are not read).
void QVFrustum_ToMatrix(const QVFrustum& f, Matrix* out);

// Non-zero when the sphere (centre x, y, z, radius w) is not wholly behind any
// of the six normalised planes. The centre is transformed by M unless M is
// Matrix::identity itself.
int QVFrustum_IsSphereVisible(const QVFrustum& frustum, const QVVector4& sphere, const Matrix& M);
