#pragma once
// Rotation quaternions. (x, y, z) is the vector part. A quaternion q rotates a
// row vector v as q^-1 * v * q, the same rotation Matrix::SetRotationQ(q) gives.
#include "qv/math/QVVector3.h"

enum QVEulerOrder {
    QVEuler_XYZ = 0,
    QVEuler_YZX = 1,
    QVEuler_ZXY = 2,
    QVEuler_XZY = 3,
    QVEuler_YXZ = 4,
    QVEuler_ZYX = 5,
};

class QuatRotation {
public:
    float x, y, z, w;

    constexpr QuatRotation() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr QuatRotation(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const QuatRotation identity;  // (0, 0, 0, 1)

    // Each operation reads its inputs before writing, so this may be an input.
    // this = a * b (Hamilton product).
    void Multiply(const QuatRotation* a, const QuatRotation* b);
    // Product of the single-axis rotations of the angles (x, y, z) in the given
    // order, left to right; an unknown order is taken as QVEuler_XYZ.
    void ConvertEuler(const QVVector3& angles, int order);
    // this = q / |q|; a zero quaternion gives the identity.
    void Normalise(const QuatRotation* q);
    // Normalised linear interpolation along the shorter arc; a weighted sum
    // shorter than 1e-6 gives the identity.
    void InterpolateLinear(const QuatRotation* a, const QuatRotation* b, float t);
    // The same computation as InterpolateLinear.
    void InterpolateSlerp(const QuatRotation* a, const QuatRotation* b, float t);

    float Dot(const QuatRotation& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    bool operator==(const QuatRotation& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
};

// The vector part of q^-1 * (v, 0) * q; a zero quaternion leaves v unchanged.
QVVector3 ApplyQuaternion(const QVVector3* v, const QuatRotation* q);

// The rotation that turns unit direction `from` onto unit direction `to`, with
// a negative w: (c/|c| * sin(theta/2), -cos(theta/2)) for c = from x to. Parallel
// directions give the identity, opposite ones a half turn about an axis
// perpendicular to `from`.
void QVMath_QuaternionFromVectorRotation(QuatRotation* q, const QVVector3& from, const QVVector3& to);
