#pragma once
// 4 by 4 float matrix, row-major (m[r][c]). Vectors are rows (p * M): rows 0-2
// of a transform are its local x, y and z axes in world space and row 3 its
// translation. Every operation that writes from other matrices reads all of
// its inputs first, so the destination may be one of the sources.
#include <cstdint>

#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class QuatRotation;

class Matrix {
public:
    union {
        float m[4][4];
        QVVector3 row[4];
    };

    Matrix() {}
    constexpr Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

    static const Matrix identity;

    QVVector3& XAxis3() { return row[0]; }
    QVVector3& YAxis3() { return row[1]; }
    QVVector3& ZAxis3() { return row[2]; }
    QVVector3& Translation3() { return row[3]; }
    const QVVector3& XAxis3() const { return row[0]; }
    const QVVector3& YAxis3() const { return row[1]; }
    const QVVector3& ZAxis3() const { return row[2]; }
    const QVVector3& Translation3() const { return row[3]; }

    void SetXAxis(const QVVector3& v) { SetRow(0, v.x, v.y, v.z, 0.0f); }
    void SetYAxis(const QVVector3& v) { SetRow(1, v.x, v.y, v.z, 0.0f); }
    void SetZAxis(const QVVector3& v) { SetRow(2, v.x, v.y, v.z, 0.0f); }
    void SetXAxis(const QVVector4& v) { SetRow(0, v.x, v.y, v.z, v.w); }
    void SetTranslation(const QVVector3& v) { SetRow(3, v.x, v.y, v.z, 1.0f); }
    void SetTranslation(float x, float y, float z, float w) { SetRow(3, x, y, z, w); }
    void SetTranslationToNone() { SetRow(3, 0.0f, 0.0f, 0.0f, 1.0f); }
    void SetTranslationNone() { SetTranslationToNone(); }
    void SetIdentity() { *this = identity; }
    // Rows 0-2 become the identity rows; row 3 is kept.
    void SetRotationToNone();
    void SetRotationNone() { SetRotationToNone(); }
    void Translate(const QVVector3& v) {
        m[3][0] += v.x;
        m[3][1] += v.y;
        m[3][2] += v.z;
    }
    void Translate(const QVVector4& v) {
        m[3][0] += v.x;
        m[3][1] += v.y;
        m[3][2] += v.z;
        m[3][3] += v.w;
    }

    // Single-axis rotations of rows 0-2 (row 3 kept), angles in radians.
    void SetRotationPitch(float a);
    void SetRotationYaw(float a);
    void SetRotationRoll(float a);
    // Rows 0-2 = Pitch(v.x) * Yaw(v.y) * Roll(v.z); row 3 kept.
    void SetRotationPYR(const QVVector3& v);
    // (pitch, yaw, roll) of rows 0-2, the inverse of SetRotationPYR.
    QVVector3 GetRotationPYR() const;
    // this = A * Pitch(a) or A * Yaw(a), full 4 by 4 products.
    void RotatePitch(const Matrix* A, float a);
    void RotateYaw(const Matrix* A, float a);

    // Rows 0-2 from a quaternion (not normalised first); row 3 kept.
    void SetRotationQ(const QuatRotation* q);
    void SetRotationQ(const QVVector4& q);
    // this = A * Q, Q being the quaternion's matrix with row 3 = (0, 0, 0, 1).
    void RotateQ(const Matrix* A, const QuatRotation* q);
    QuatRotation GetRotationQ() const;
    QuatRotation GetQuatRotation() const;
    void CalculateQuaternion(float& x, float& y, float& z, float& w) const;

    // Rotation about an axis (not normalised first) into columns 0-2 of rows
    // 0-2. It turns the opposite way from SetRotationPitch/Yaw/Roll: the x axis
    // with angle a gives the rows of SetRotationPitch(-a).
    void SetRotateAroundAxis(const QVVector3& axis, float a);

    // Rows 0-2 = A * B over the 3 by 3 parts, fourth column 0; row 3 kept.
    void Multiply3x3(const Matrix* A, const Matrix* B);
    // Affine product: rotation parts multiplied, row 3 = A.t * B3x3 + B.t, w 1.
    void Multiply(const Matrix* A, const Matrix* B);
    void Multiply(const Matrix* B) { Multiply(this, B); }
    void Multiply4x4(const Matrix* A, const Matrix* B);
    void Multiply4x4(const Matrix* B) { Multiply4x4(this, B); }
    void Transpose(const Matrix* A);
    void Transpose() { Transpose(this); }
    // Rows 0-2 = transposed 3 by 3 part of A, fourth column 0; row 3 from A.
    void Transpose3x3(const Matrix* A);
    // Inverse of a rigid transform.
    void InverseSimple(const Matrix* A);
    // Inverse of an affine transform; a singular one gives its unscaled adjugate.
    void Inverse(const Matrix* A);
    void Inverse() { Inverse(this); }
    void Scale3x3(const Matrix* A, float s);
    void Scale3x3(const Matrix* A, const QVVector3& v);
    void Scale4x3(const Matrix* A, float s);
    void Scale4x3(const Matrix* A, const QVVector3& v);
    // Normalises rows 0-2 (1e-6 threshold, fourth column 0) and returns their
    // former lengths.
    QVVector3 NormaliseScale();
    QVVector3 NormalizeScale() { return NormaliseScale(); }

    // Camera at eye looking along +z (row 2) toward target, y up.
    void SetLookAt(const QVVector3& eye, const QVVector3& target);
    // Perspective projection: fov is the full vertical angle; view depth near
    // maps to 0 and far to 1 after the divide by w = z.
    void SetProjection(float fov, float aspect, float nearDist, float farDist);

private:
    void SetRow(int r, float x, float y, float z, float w) {
        m[r][0] = x;
        m[r][1] = y;
        m[r][2] = z;
        m[r][3] = w;
    }
};

static_assert(sizeof(Matrix) == 64, "Matrix is 16 floats");

// v * M with the translation row.
QVVector3 QVMath_ApplyMatrix(const QVVector3& v, const Matrix& M);
QVVector3 ApplyMatrix(const QVVector3& v, const Matrix* M);
// v * M without the translation row.
QVVector3 ApplyRotMatrix(const QVVector3& v, const Matrix* M);

// 0 when the 16 words are bit-for-bit equal, otherwise the exclusive-or of the
// first pair of words that differ.
uint32_t MatrixCompare(const Matrix* A, const Matrix* B);

// True when all 16 elements are finite.
bool ValidateMatrix(const Matrix& M);
