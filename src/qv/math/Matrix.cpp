/*
 * Builds, combines, inverts and takes apart 4 by 4 transforms for row vectors, so in a product A *
 * B the effect of A comes first. Small 3 by 3 builders produce the pitch, yaw, roll and quaternion
 * rows; the setters copy these in through SetRotationRows, which leaves the translation alone,
 * while the Rotate methods widen them with From3x3 and go through Multiply4x4. GetRotationPYR and
 * CalculateQuaternion read angles and quaternions back by relying on the sign layout of those same
 * builders, so the two sides have to change together.
 */
#include "qv/math/Matrix.h"

#include <cmath>
#include <cstring>

#include "qv/core/Debug.h"
#include "qv/math/QVQuaternion.h"
#include "qv/math/QVTrig.h"

// QVFrustum_IsSphereVisible compares addresses with this object to skip a transform, so an equal
// copy does not get that shortcut.
const Matrix Matrix::identity(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              1.0f);

namespace {

// Rows 0-2 of a 3 by 3 rotation, fourth column 0; row 3 kept.
void SetRotationRows(Matrix* M, const float r[3][3]) {
    for (int i = 0; i < 3; i++) {
        M->m[i][0] = r[i][0];
        M->m[i][1] = r[i][1];
        M->m[i][2] = r[i][2];
        M->m[i][3] = 0.0f;
    }
}

// The rows are the images of the x, y and z axes. At a = pi/2, s = 1 and c = 0, so y goes to (0,
// 0, -1) and z to (0, 1, 0).
void PitchRows(float a, float r[3][3]) {
    float s, c;
    QVSinCos(a, &s, &c);
    float t[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}};
    memcpy(r, t, sizeof t);
}

// At a = pi/2 the x axis goes to (0, 0, 1) and z to (-1, 0, 0).
void YawRows(float a, float r[3][3]) {
    float s, c;
    QVSinCos(a, &s, &c);
    float t[3][3] = {{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}};
    memcpy(r, t, sizeof t);
}

// At a = pi/2 the x axis goes to (0, -1, 0) and y to (1, 0, 0).
void RollRows(float a, float r[3][3]) {
    float s, c;
    QVSinCos(a, &s, &c);
    float t[3][3] = {{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
    memcpy(r, t, sizeof t);
}

void Mul3(const float a[3][3], const float b[3][3], float out[3][3]) {
    // The product is built in t because SetRotationPYR passes p as both a and out; writing
    // straight to out would spoil elements of a that are still to be read.
    float t[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    memcpy(out, t, sizeof t);
}

// A 3 by 3 rotation completed to 4 by 4 with row and column 3 of the identity.
Matrix From3x3(const float r[3][3]) {
    Matrix M = Matrix::identity;
    SetRotationRows(&M, r);
    return M;
}

// The factor 2 assumes a unit quaternion. With x = sin(a/2), w = cos(a/2) and y = z = 0, row 1
// becomes (0, cos a, -sin a), the same as PitchRows(a). For a unit q, a row vector times these
// rows equals ApplyQuaternion with q.
void QuatRows(float x, float y, float z, float w, float r[3][3]) {
    float t[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
        {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
        {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)},
    };
    memcpy(r, t, sizeof t);
}

// 1 / (4 s), or 0 for s = 0 so that a degenerate input stays finite.
float QuarterReciprocal(float s) { return s != 0.0f ? 1.0f / (4.0f * s) : 0.0f; }

}  // namespace

void Matrix::SetRotationToNone() {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void Matrix::SetRotationPitch(float a) {
    float r[3][3];
    PitchRows(a, r);
    SetRotationRows(this, r);
}

void Matrix::SetRotationYaw(float a) {
    float r[3][3];
    YawRows(a, r);
    SetRotationRows(this, r);
}

void Matrix::SetRotationRoll(float a) {
    float r[3][3];
    RollRows(a, r);
    SetRotationRows(this, r);
}

void Matrix::SetRotationPYR(const QVVector3& v) {
    float p[3][3], y[3][3], r[3][3];
    PitchRows(v.x, p);
    YawRows(v.y, y);
    RollRows(v.z, r);
    // Pitch stands leftmost, so it acts on a row vector first and roll last. Row 0 of the result
    // is (cos y * cos z, -cos y * sin z, sin y) for the angles in v, which is what GetRotationPYR
    // starts from.
    Mul3(p, y, p);
    Mul3(p, r, p);
    SetRotationRows(this, p);
}

QVVector3 Matrix::GetRotationPYR() const {
    float roll;
    // Both elements carry the factor cos(yaw). When they are this small, yaw is near a quarter
    // turn, where roll and pitch turn about the same line; roll is set to 0 and pitch takes the
    // whole turn.
    if (std::fabs(m[0][0]) < 0.001f && std::fabs(m[0][1]) < 0.001f)
        roll = 0.0f;
    else if (m[0][0] > 0.0f)
        roll = std::atan2(-m[0][1], m[0][0]);
    else if (m[0][0] < 0.0f)
        roll = std::atan2(m[0][1], -m[0][0]);
    else
        roll = 0.0f;
    float rows[3][3];
    // Roll was the last factor, so multiplying by its opposite on the right cancels it and leaves
    // Pitch * Yaw, whose row 0 is (cos yaw, 0, sin yaw).
    RollRows(-roll, rows);
    Matrix R = From3x3(rows);
    Matrix L;
    L.Multiply4x4(this, &R);
    // Roll stays within a quarter turn of 0 and yaw covers the full circle, so the angles can
    // differ from those first set. Angles (0, 0, pi) come back as a yaw and a pitch of about pi in
    // size with roll near 0, which is the same rotation.
    float yaw = std::atan2(L.m[0][2], L.m[0][0]);
    YawRows(-yaw, rows);
    Matrix Y = From3x3(rows);
    // Cancelling yaw leaves the pitch matrix alone, whose row 2 is (0, sin pitch, cos pitch).
    L.Multiply4x4(&L, &Y);
    float pitch = std::atan2(L.m[2][1], L.m[2][2]);
    return QVVector3(pitch, yaw, roll);
}

void Matrix::RotatePitch(const Matrix* A, float a) {
    float r[3][3];
    PitchRows(a, r);
    Matrix P = From3x3(r);
    // The turn comes after A, so it also swings A's translation about the origin. A translation of
    // (0, 1, 0) with a = pi/2 becomes (0, 0, -1).
    Multiply4x4(A, &P);
}

void Matrix::RotateYaw(const Matrix* A, float a) {
    float r[3][3];
    YawRows(a, r);
    Matrix Y = From3x3(r);
    Multiply4x4(A, &Y);
}

void Matrix::SetRotationQ(const QuatRotation* q) {
    float r[3][3];
    QuatRows(q->x, q->y, q->z, q->w, r);
    SetRotationRows(this, r);
}

void Matrix::SetRotationQ(const QVVector4& q) {
    float r[3][3];
    QuatRows(q.x, q.y, q.z, q.w, r);
    SetRotationRows(this, r);
}

void Matrix::RotateQ(const Matrix* A, const QuatRotation* q) {
    float r[3][3];
    QuatRows(q->x, q->y, q->z, q->w, r);
    Matrix Q = From3x3(r);
    Multiply4x4(A, &Q);
}

// Inverts QuatRows for unit, perpendicular rows; strip any scale with NormaliseScale first. It
// finds one component from the diagonal and the others from sums or differences of mirrored
// elements, for example m[2][1] - m[1][2] = 4wx. The branches pick a component of at least about
// one half, so the division does not magnify rounding.
void Matrix::CalculateQuaternion(float& x, float& y, float& z, float& w) const {
    float t = m[0][0] + m[1][1] + m[2][2];
    float qx, qy, qz, qw;
    if (t > 0.0f) {
        // For a unit quaternion the trace is 4w * w - 1, so this root is w itself, taken as
        // positive. A quaternion that had a negative w therefore comes back negated, which is the
        // same rotation.
        qw = 0.5f * std::sqrt(1.0f + t);
        float k = QuarterReciprocal(qw);
        qx = (m[2][1] - m[1][2]) * k;
        qy = (m[0][2] - m[2][0]) * k;
        qz = (m[1][0] - m[0][1]) * k;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // A half turn about x has the diagonal (1, -1, -1) and trace -1; the root gives qx = 0.5 *
        // sqrt(4) = 1, and the other three come out as 0.
        qx = 0.5f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        float k = QuarterReciprocal(qx);
        qy = (m[1][0] + m[0][1]) * k;
        qz = (m[2][0] + m[0][2]) * k;
        qw = (m[2][1] - m[1][2]) * k;
    } else if (m[1][1] > m[2][2]) {
        qy = 0.5f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        float k = QuarterReciprocal(qy);
        qx = (m[1][0] + m[0][1]) * k;
        qz = (m[2][1] + m[1][2]) * k;
        qw = (m[0][2] - m[2][0]) * k;
    } else {
        qz = 0.5f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        float k = QuarterReciprocal(qz);
        qx = (m[2][0] + m[0][2]) * k;
        qy = (m[2][1] + m[1][2]) * k;
        qw = (m[1][0] - m[0][1]) * k;
    }
    // Written last, after every matrix element has been read.
    x = qx;
    y = qy;
    z = qz;
    w = qw;
}

QuatRotation Matrix::GetRotationQ() const {
    QuatRotation q;
    CalculateQuaternion(q.x, q.y, q.z, q.w);
    return q;
}

QuatRotation Matrix::GetQuatRotation() const { return GetRotationQ(); }

void Matrix::SetRotateAroundAxis(const QVVector3& axis, float a) {
    float s, c;
    QVSinCos(a, &s, &c);
    float t = 1.0f - c;
    // The axis is copied before the first write, so it may be a row of this same matrix, such as
    // XAxis3(). The fourth column is left as it was, unlike in the setters that use
    // SetRotationRows. A zero axis gives cos a times the identity.
    float x = axis.x, y = axis.y, z = axis.z;
    m[0][0] = x * t * x + c;
    m[0][1] = x * t * y + s * z;
    m[0][2] = x * t * z - s * y;
    m[1][0] = x * t * y - s * z;
    m[1][1] = y * t * y + c;
    m[1][2] = y * t * z + s * x;
    m[2][0] = x * t * z + s * y;
    m[2][1] = y * t * z - s * x;
    m[2][2] = z * t * z + c;
}

void Matrix::Multiply3x3(const Matrix* A, const Matrix* B) {
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = A->m[i][0] * B->m[0][j] + A->m[i][1] * B->m[1][j] + A->m[i][2] * B->m[2][j];
    SetRotationRows(this, r);
}

// The fourth columns of A and B are not read but taken as (0, 0, 0, 1), so a projection needs
// Multiply4x4 instead.
void Matrix::Multiply(const Matrix* A, const Matrix* B) {
    float r[4][3];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = A->m[i][0] * B->m[0][j] + A->m[i][1] * B->m[1][j] + A->m[i][2] * B->m[2][j];
    // Row 3 so far holds A's translation turned by B. With A moving by (1, 0, 0) and B a yaw of
    // pi/2 plus a move of (0, 5, 0), it goes from (0, 0, 1) to (0, 5, 1).
    for (int j = 0; j < 3; j++) r[3][j] += B->m[3][j];
    for (int i = 0; i < 4; i++) SetRow(i, r[i][0], r[i][1], r[i][2], i == 3 ? 1.0f : 0.0f);
}

void Matrix::Multiply4x4(const Matrix* A, const Matrix* B) {
    float r[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r[i][j] = A->m[i][0] * B->m[0][j] + A->m[i][1] * B->m[1][j] + A->m[i][2] * B->m[2][j] +
                      A->m[i][3] * B->m[3][j];
    memcpy(m, r, sizeof r);
}

void Matrix::Transpose(const Matrix* A) {
    // Without the copy, a transpose in place would overwrite m[0][1] before it was read for
    // m[1][0].
    float r[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r[i][j] = A->m[j][i];
    memcpy(m, r, sizeof r);
}

void Matrix::Transpose3x3(const Matrix* A) {
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i][j] = A->m[j][i];
    float t[4] = {A->m[3][0], A->m[3][1], A->m[3][2], A->m[3][3]};
    SetRotationRows(this, r);
    SetRow(3, t[0], t[1], t[2], t[3]);
}

// Uses the transpose as the inverse rotation, which holds only for unit, perpendicular rows; rows
// of length 2 would stay at length 2 instead of becoming one half. Applied to a SetLookAt matrix
// it gives the world-to-camera transform.
void Matrix::InverseSimple(const Matrix* A) {
    float t[3];
    // The new translation is minus the old one measured along each axis row. For a yaw of pi/2 and
    // translation (0, 0, 5), row 0 is (0, 0, 1), giving (-5, 0, 0).
    for (int j = 0; j < 3; j++)
        t[j] = -(A->m[3][0] * A->m[j][0] + A->m[3][1] * A->m[j][1] + A->m[3][2] * A->m[j][2] +
                 A->m[3][3] * A->m[j][3]);
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i][j] = A->m[j][i];
    SetRotationRows(this, r);
    SetRow(3, t[0], t[1], t[2], 1.0f);
}

void Matrix::Inverse(const Matrix* A) {
    const float(*a)[4] = A->m;
    // This is the adjugate, the transposed cofactors, so its column 0 paired with row 0 of A gives
    // the determinant below.
    float r[3][3] = {
        {a[1][1] * a[2][2] - a[2][1] * a[1][2], a[2][1] * a[0][2] - a[0][1] * a[2][2],
         a[0][1] * a[1][2] - a[1][1] * a[0][2]},
        {a[2][0] * a[1][2] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[2][0] * a[0][2],
         a[1][0] * a[0][2] - a[0][0] * a[1][2]},
        {a[1][0] * a[2][1] - a[2][0] * a[1][1], a[2][0] * a[0][1] - a[0][0] * a[2][1],
         a[0][0] * a[1][1] - a[1][0] * a[0][1]},
    };
    float det = a[0][0] * r[0][0] + a[0][1] * r[1][0] + a[0][2] * r[2][0];
    float tx = a[3][0], ty = a[3][1], tz = a[3][2];
    if (det != 0.0f) {
        float inv = 1.0f / det;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) r[i][j] *= inv;
    }
    SetRotationRows(this, r);
    // The inverse must undo the translation before the rotation, so the old translation is passed
    // through the inverted rows and negated. For a uniform scale of 2 with translation (4, 0, 0),
    // the adjugate diagonal is 4, det is 8, the rows become 0.5 and the translation (-2, 0, 0).
    SetRow(3, -(tx * r[0][0] + ty * r[1][0] + tz * r[2][0]), -(tx * r[0][1] + ty * r[1][1] + tz * r[2][1]),
           -(tx * r[0][2] + ty * r[1][2] + tz * r[2][2]), 1.0f);
}

void Matrix::Scale3x3(const Matrix* A, float s) { Scale3x3(A, QVVector3(s, s, s)); }

void Matrix::Scale3x3(const Matrix* A, const QVVector3& v) {
    float k[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; i++) {
        // Each factor scales a whole row, that is a local axis, so the scale acts before A's
        // rotation. The translation is not scaled.
        for (int j = 0; j < 3; j++) m[i][j] = A->m[i][j] * k[i];
        m[i][3] = A->m[i][3];
    }
    if (A != this) SetRow(3, A->m[3][0], A->m[3][1], A->m[3][2], A->m[3][3]);
}

void Matrix::Scale4x3(const Matrix* A, float s) {
    // The translation is scaled too, unlike in Scale3x3, as if a uniform scale followed A: (1, 2,
    // 3) with s = 2 becomes (2, 4, 6).
    for (int i = 0; i < 4; i++) SetRow(i, A->m[i][0] * s, A->m[i][1] * s, A->m[i][2] * s, i == 3 ? 1.0f : 0.0f);
}

void Matrix::Scale4x3(const Matrix* A, const QVVector3& v) {
    SetRow(0, A->m[0][0] * v.x, A->m[0][1] * v.x, A->m[0][2] * v.x, 0.0f);
    SetRow(1, A->m[1][0] * v.y, A->m[1][1] * v.y, A->m[1][2] * v.y, 0.0f);
    SetRow(2, A->m[2][0] * v.z, A->m[2][1] * v.z, A->m[2][2] * v.z, 0.0f);
    // The translation is scaled component by component, whereas each axis row above takes a single
    // factor. With three equal factors this matches the overload taking a float.
    SetRow(3, A->m[3][0] * v.x, A->m[3][1] * v.y, A->m[3][2] * v.z, 1.0f);
}

// For rows above the threshold, passing the result to Scale3x3 rebuilds them up to rounding. A
// mirrored matrix keeps its reflection in the rows, since lengths carry no sign.
QVVector3 Matrix::NormaliseScale() {
    QVVector3 scale;
    float* out[3] = {&scale.x, &scale.y, &scale.z};
    for (int i = 0; i < 3; i++) {
        QVVector3 r(m[i][0], m[i][1], m[i][2]);
        *out[i] = r.Normalize();
        SetRow(i, r.x, r.y, r.z, 0.0f);
    }
    return scale;
}

void Matrix::SetLookAt(const QVVector3& eye, const QVVector3& target) {
    QVVector3 z = target - eye;
    QVVector3 x(0.0f, 0.0f, 0.0f);
    // When eye equals target there is no direction to normalise; x and z stay zero, so rows 0-2
    // are all zero and only the translation is useful.
    if (!(z.x == 0.0f && z.y == 0.0f && z.z == 0.0f)) {
        z = QVMath_Normalize(z);
        x = QVMath_Normalize(QVVector3(0.0f, 1.0f, 0.0f).Cross(z));
    }
    // z and x are perpendicular unit vectors by now, so y needs no normalising. Looking along +z
    // gives x = (1, 0, 0) and y = (0, 1, 0).
    QVVector3 y = z.Cross(x);
    SetRow(0, x.x, x.y, x.z, 0.0f);
    SetRow(1, y.x, y.y, y.z, 0.0f);
    SetRow(2, z.x, z.y, z.z, 0.0f);
    SetRow(3, eye.x, eye.y, eye.z, 1.0f);
}

void Matrix::SetProjection(float fov, float aspect, float nearDist, float farDist) {
    // A zero denominator (fov 0, aspect 0, or near equal to far) gives 0 for the
    // term it divides, so the matrix stays finite.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    *this = identity;
    float h = div(1.0f, std::tan(fov * 0.5f));
    // With near 1 and far 101, q is 1.01 and m[3][2] is -1.01. Depth 1 gives 0, and depth 101
    // gives (102.01 - 1.01) / 101 = 1.
    float q = div(farDist, farDist - nearDist);
    m[0][0] = div(h, aspect);
    m[1][1] = h;
    m[2][2] = q;
    // Copies view depth into w for the later divide; m[3][3] must then be 0, or the identity's 1
    // would be added to it.
    m[2][3] = 1.0f;
    m[3][2] = -q * nearDist;
    m[3][3] = 0.0f;
}

// Treats v as a point with w = 1 and neither computes nor divides by the resulting w, so a
// projection matrix gives x, y and z before the divide.
QVVector3 QVMath_ApplyMatrix(const QVVector3& v, const Matrix& M) {
    return QVVector3(v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0] + M.m[3][0],
                     v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1] + M.m[3][1],
                     v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2] + M.m[3][2]);
}

QVVector3 ApplyMatrix(const QVVector3& v, const Matrix* M) { return QVMath_ApplyMatrix(v, *M); }

QVVector3 ApplyRotMatrix(const QVVector3& v, const Matrix* M) {
    return QVVector3(v.x * M->m[0][0] + v.y * M->m[1][0] + v.z * M->m[2][0],
                     v.x * M->m[0][1] + v.y * M->m[1][1] + v.z * M->m[2][1],
                     v.x * M->m[0][2] + v.y * M->m[1][2] + v.z * M->m[2][2]);
}

uint32_t MatrixCompare(const Matrix* A, const Matrix* B) {
    // Comparing words rather than floats makes 0.0 and -0.0 differ, with result 0x80000000, while
    // a not-a-number value equals its own exact copy.
    uint32_t a[16], b[16];
    memcpy(a, A->m, sizeof a);
    memcpy(b, B->m, sizeof b);
    for (int i = 0; i < 16; i++)
        if (a[i] != b[i]) return a[i] ^ b[i];
    return 0;
}

bool ValidateMatrix(const Matrix& M) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (!ValidateFloat(M.m[i][j])) return false;
    return true;
}
