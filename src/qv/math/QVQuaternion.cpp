/*
 * Composes, normalises, blends and applies rotations held as quaternions. Vectors are turned as
 * q^-1 * v * q, so in Multiply(a, b) the rotation a acts first, the same order as the row-vector
 * matrices. The Euler conversion and the vector rotation both chain Multiply calls that write over
 * an operand.
 */
#include "qv/math/QVQuaternion.h"

#include <cmath>

#include "qv/math/QVMath.h"
#include "qv/math/QVTrig.h"

const QuatRotation QuatRotation::identity(0.0f, 0.0f, 0.0f, 1.0f);

void QuatRotation::Multiply(const QuatRotation* a, const QuatRotation* b) {
    // Results go to locals because callers pass the destination as an operand.
    float rx = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    float ry = a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x;
    float rz = a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w;
    float rw = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    x = rx;
    y = ry;
    z = rz;
    w = rw;
}

void QuatRotation::ConvertEuler(const QVVector3& angles, int order) {
    float sx, cx, sy, cy, sz, cz;
    // Half angles, because a quaternion acts on both sides of the vector.
    QVSinCos(angles.x * 0.5f, &sx, &cx);
    QVSinCos(angles.y * 0.5f, &sy, &cy);
    QVSinCos(angles.z * 0.5f, &sz, &cz);
    QuatRotation qx(sx, 0.0f, 0.0f, cx);
    QuatRotation qy(0.0f, sy, 0.0f, cy);
    QuatRotation qz(0.0f, 0.0f, sz, cz);
    const QuatRotation *a, *b, *c;
    switch (order) {
        case QVEuler_YZX: a = &qy, b = &qz, c = &qx; break;
        case QVEuler_ZXY: a = &qz, b = &qx, c = &qy; break;
        case QVEuler_XZY: a = &qx, b = &qz, c = &qy; break;
        case QVEuler_YXZ: a = &qy, b = &qx, c = &qz; break;
        case QVEuler_ZYX: a = &qz, b = &qy, c = &qx; break;
        // Any other order value means x, then y, then z, which matches Matrix::SetRotationPYR.
        default: a = &qx, b = &qy, c = &qz; break;
    }
    QuatRotation r;
    r.Multiply(a, b);
    r.Multiply(&r, c);
    *this = r;
}

void QuatRotation::Normalise(const QuatRotation* q) {
    float s = q->Dot(*q);
    if (s == 0.0f) {
        *this = identity;
        return;
    }
    float k = QVFastRsqrt(s);
    x = q->x * k;
    y = q->y * k;
    z = q->z * k;
    w = q->w * k;
}

void QuatRotation::InterpolateLinear(const QuatRotation* a, const QuatRotation* b, float t) {
    float d = a->Dot(*b);
    // q and -q are the same rotation, so a is negated when the dot product is not positive, to
    // blend the short way. With b = -a and t = 0.5 the sum is b rather than zero.
    float wa = d <= 0.0f ? -(1.0f - t) : 1.0f - t;
    QuatRotation r(wa * a->x + t * b->x, wa * a->y + t * b->y, wa * a->z + t * b->z, wa * a->w + t * b->w);
    float len = std::sqrt(r.Dot(r));
    if (len < 1e-6f) {
        *this = identity;
        return;
    }
    float k = 1.0f / len;
    x = r.x * k;
    y = r.y * k;
    z = r.z * k;
    w = r.w * k;
}

void QuatRotation::InterpolateSlerp(const QuatRotation* a, const QuatRotation* b, float t) {
    // Uses the normalised linear blend, so the turning speed is not constant in t.
    InterpolateLinear(a, b, t);
}

QVVector3 ApplyQuaternion(const QVVector3* v, const QuatRotation* q) {
    float n = q->Dot(*q);
    if (n == 0.0f) return QVVector3(v->x, v->y, v->z);
    // q^-1 = conjugate / |q|^2; p = q^-1 * (v, 0); result = vector part of p * q.
    float k = 1.0f / n;
    QuatRotation inv(-q->x * k, -q->y * k, -q->z * k, q->w * k);
    QuatRotation vq(v->x, v->y, v->z, 0.0f);
    QuatRotation p;
    p.Multiply(&inv, &vq);
    p.Multiply(&p, q);
    return QVVector3(p.x, p.y, p.z);
}

void QVMath_QuaternionFromVectorRotation(QuatRotation* q, const QVVector3& from, const QVVector3& to) {
    QVVector3 c = from.Cross(to);
    float c2 = c.MagSquared();
    // For unit inputs c2 is the squared sine of the angle, so this catches nearly parallel and
    // nearly opposite vectors, whose cross product gives no reliable axis.
    if (c2 < 1e-7f) {
        if (from.Dot(to) > 0.0f) {
            *q = QuatRotation::identity;
            return;
        }
        // An opposite vector needs a half turn about any perpendicular axis; the test avoids
        // crossing from with an axis it nearly lies on.
        QVVector3 axis = std::fabs(from.x) < 0.707f ? from.Cross(QVVector3(1.0f, 0.0f, 0.0f))
                                                     : from.Cross(QVVector3(0.0f, 1.0f, 0.0f));
        axis.Normalize();
        *q = QuatRotation(axis.x, axis.y, axis.z, 0.0f);
        return;
    }
    // Rounding can push the dot product past 1, which would make a root below negative.
    float d = Max(Min(from.Dot(to), 1.0f), -1.0f);
    // Scales c to length sin(angle / 2). The negative w suits the q^-1 * v * q order: x to y gives
    // about (0, 0, 0.707, -0.707).
    float k = std::sqrt((1.0f - d) / (2.0f * c2));
    *q = QuatRotation(c.x * k, c.y * k, c.z * k, -std::sqrt((1.0f + d) * 0.5f));
}
