/*
 * Implements matrix arithmetic for affine transforms and for projections. An Mtx stores three rows
 * and leaves a fourth, 0 0 0 1, implied; the products and the inverse rely on that. Concatenation,
 * inversion, transposition and vector multiplication work from a local copy, so their output may
 * be the same object as an input.
 */
#include "platform/MTX.h"

#include <cmath>
#include <cstring>

void MTXIdentity(Mtx m) {
    memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

void MTXCopy(const Mtx src, Mtx dst) {
    if (src != dst) memmove(dst, src, sizeof(Mtx));
}

void MTXConcat(const Mtx a, const Mtx b, Mtx ab) {
    Mtx t;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) {
            t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            // The implied last row of b adds a's translation to the fourth column only.
            if (c == 3) t[r][c] += a[r][3];
        }
    }
    memcpy(ab, t, sizeof t);
}

u32 MTXInverse(const Mtx m, Mtx inv) {
    f32 det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // Just an exact zero is refused; a nearly singular matrix gives very large values.
    if (det == 0.0f) return 0;
    f32 r = 1.0f / det;
    Mtx t;
    // The 3 by 3 part is the matrix of cofactors, transposed and divided by the determinant.
    t[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r;
    t[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) * r;
    t[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    t[1][0] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) * r;
    t[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    t[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) * r;
    t[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
    t[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * r;
    t[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    // The inverse translation is the old one turned by the inverted part and negated, so this
    // needs the first three columns complete. A pure shift by (5, 0, 0) gives (-5, 0, 0).
    for (int i = 0; i < 3; i++)
        t[i][3] = -(t[i][0] * m[0][3] + t[i][1] * m[1][3] + t[i][2] * m[2][3]);
    memcpy(inv, t, sizeof t);
    return 1;
}

void MTXTranspose(const Mtx src, Mtx dst) {
    Mtx t;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) t[r][c] = src[c][r];
    // A 3 by 4 result has no place for the transposed translation, so it is dropped.
    t[0][3] = t[1][3] = t[2][3] = 0.0f;
    memcpy(dst, t, sizeof t);
}

void MTXMultVec(const Mtx m, const Vec* src, Vec* dst) {
    Vec v = *src;
    dst->x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3];
    dst->y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3];
    dst->z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3];
}

void MTX44Identity(Mtx44 m) {
    memset(m, 0, sizeof(Mtx44));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

void MTX44Copy(const Mtx44 src, Mtx44 dst) {
    if (src != dst) memmove(dst, src, sizeof(Mtx44));
}

void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 nearZ, f32 farZ) {
    // Half the angle, in radians: a fovY of 90 gives 45 degrees and a cot of 1.
    f32 angle = fovY * 0.5f * 3.14159265358979f / 180.0f;
    f32 cot = 1.0f / std::tan(angle);
    f32 depth = 1.0f / (farZ - nearZ);
    memset(m, 0, sizeof(Mtx44));
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    // After the division by w, depth is -1 at z = -nearZ and 0 at z = -farZ.
    m[2][2] = -nearZ * depth;
    m[2][3] = -(farZ * nearZ) * depth;
    // Makes w equal to -z, the distance in front of the camera.
    m[3][2] = -1.0f;
}

void C_MTXOrtho(Mtx44 m, f32 top, f32 bottom, f32 left, f32 right, f32 nearZ, f32 farZ) {
    // Opposite sides of the box must differ, or these divisions give infinities.
    f32 w = 1.0f / (right - left);
    f32 h = 1.0f / (top - bottom);
    f32 d = 1.0f / (farZ - nearZ);
    memset(m, 0, sizeof(Mtx44));
    m[0][0] = 2.0f * w;
    m[0][3] = -(right + left) * w;
    m[1][1] = 2.0f * h;
    m[1][3] = -(top + bottom) * h;
    // Depth again runs from -1 at the near plane to 0 at the far plane, with w fixed at 1.
    m[2][2] = -d;
    m[2][3] = -farZ * d;
    m[3][3] = 1.0f;
}
