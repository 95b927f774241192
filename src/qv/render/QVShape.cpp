/*
 * Draws debug shapes in immediate mode: each function opens a QVPrimitive, sends runs of vertices
 * between QVBegin and QVEnd, and closes it with QVEndPrimitive. The count given to QVBegin is
 * worked out beforehand from the segment and ring counts, so a change to a loop must be matched in
 * that count. Round shapes come from polar angles about a local origin; the capsule and the plane
 * are built along local y and turned into place by a frame multiplied with the caller's matrix.
 * Box, sphere and capsule also draw a small red, green and blue axis marker. Nothing is kept
 * between calls.
 */
#include "qv/render/QVShape.h"

#include "qv/math/QVCollisionAABB.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVTrig.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVPrimitive.h"

namespace {

constexpr float kPi = 3.14159265359f;
// Helper direction for building a frame from one axis. It lies along none of the coordinate axes,
// so shapes aligned with x, y or z still get a usable cross product.
const QVVector3 kAux(13.67f, 3.72f, 0.0f);

// Point of a sphere of radius r about the origin: polar angle t from +y,
// azimuth p from +z toward +x.
QVVector3 SpherePoint(float r, float t, float p) {
    float st, ct, sp, cp;
    QVSinCos(t, &st, &ct);
    QVSinCos(p, &sp, &cp);
    return QVVector3(r * st * sp, r * ct, r * st * cp);
}

// Three two-vertex runs from `at`: +y green, +x red, +z blue.
void AxisMarker(const QVVector3& at, float k) {
    const struct {
        QVVector3 dir;
        QVVector4 colour;
    } arms[3] = {{QVVector3(0, 1, 0), QVVector4(0, 1, 0, 1)},
                 {QVVector3(1, 0, 0), QVVector4(1, 0, 0, 1)},
                 {QVVector3(0, 0, 1), QVVector4(0, 0, 1, 1)}};
    // The caller must already have opened a primitive and set its matrix. Each arm is its own run,
    // so the arms stay separate whether the open primitive is 0x109, as for the box, or 0x10a, as
    // for the capsule.
    for (const auto& a : arms) {
        QVBegin(2);
        QVSetColorV(a.colour);
        QVSetPositionV(at);
        QVSetPositionV(at + a.dir * k);
        QVEnd();
    }
}

// A frame with y along `axis`, origin at `origin`, then the caller's matrix.
Matrix AxisFrame(const QVVector3& axis, const QVVector3& origin, const Matrix& caller) {
    QVVector3 y = axis;
    y.Normalise();
    // The axis must be neither zero nor parallel to kAux, or this product vanishes and leaves no
    // direction to normalise. As x is a unit vector at right angles to y, z below needs no
    // normalising.
    QVVector3 x = y.Cross(kAux);
    x.Normalise();
    QVVector3 z = x.Cross(y);
    Matrix f = Matrix::identity;
    f.SetXAxis(x);
    f.SetYAxis(y);
    f.SetZAxis(z);
    f.SetTranslation(origin);
    Matrix out;
    out.Multiply4x4(&f, &caller);
    return out;
}

// Sends a closed circle about the y axis at height y: the point at j = segments falls on the first
// one again, hence segments + 1 vertices. It sets no colour and relies on the one set earlier in
// the primitive.
void Circle(float r, float y, int segments, float zSign) {
    QVBegin(segments + 1);
    for (int j = 0; j <= segments; j++) {
        float s, c;
        QVSinCos(2.0f * kPi * (float)j / (float)segments, &s, &c);
        QVSetPositionF(r * s, y, zSign * r * c);
    }
    QVEnd();
}

}  // namespace

void QVShape_Init() {}
void QVShape_Deinit() {}

void QVShape_DrawBox(const QVVector3& mn, const QVVector3& mx, const QVVector4& colour, const Matrix& matrix,
                     bool wire) {
    if (wire) {
        QVPrimitive(0x109, 3);
        QVSetMatrix(matrix);
        // Twelve edges of two vertices each: three directions with four parallel edges.
        QVBegin(24);
        QVSetColorV(colour);
        for (int axis = 0; axis < 3; axis++) {
            for (int k = 0; k < 4; k++) {
                // The two bits of k choose min or max on the two axes the edge does not run along.
                // With axis 0 and k = 2, the edge goes from (mn.x, mn.y, mx.z) to (mx.x, mn.y,
                // mx.z).
                const bool hi1 = k & 1, hi2 = k & 2;
                QVVector3 p0, p1;
                if (axis == 0) {
                    p0 = QVVector3(mn.x, hi1 ? mx.y : mn.y, hi2 ? mx.z : mn.z);
                    p1 = QVVector3(mx.x, p0.y, p0.z);
                } else if (axis == 1) {
                    p0 = QVVector3(hi1 ? mx.x : mn.x, mn.y, hi2 ? mx.z : mn.z);
                    p1 = QVVector3(p0.x, mx.y, p0.z);
                } else {
                    p0 = QVVector3(hi1 ? mx.x : mn.x, hi2 ? mx.y : mn.y, mn.z);
                    p1 = QVVector3(p0.x, p0.y, mx.z);
                }
                QVSetPositionV(p0);
                QVSetPositionV(p1);
            }
        }
        QVEnd();
        AxisMarker(mn + (mx - mn) * 0.5f, 0.1f);
        QVEndPrimitive();
        return;
    }
    // Six faces as one strip, each face's four corners after its normal.
    struct Face {
        QVVector3 normal;
        QVVector3 v[4];
    };
    const Face faces[6] = {
        {{0, 0, -1}, {{mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}}},
        {{0, -1, 0}, {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}}},
        {{0, 0, 1}, {{mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}}},
        {{0, 1, 0}, {{mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}}},
        {{-1, 0, 0}, {{mn.x, mx.y, mx.z}, {mn.x, mx.y, mn.z}, {mn.x, mn.y, mx.z}, {mn.x, mn.y, mn.z}}},
        {{1, 0, 0}, {{mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}}},
    };
    QVPrimitive(4, 2);
    QVSetMatrix(matrix);
    // 6 * 4 corners, plus 5 repeated first corners and 5 repeated last corners, make 34. The
    // repeats give triangles of no area between faces. Two per joint also keep each face's own
    // corners starting at an even index (0, 6, 12...), so all faces keep the same winding parity.
    QVBegin(34);
    QVSetColorV(colour);
    for (int f = 0; f < 6; f++) {
        const Face& face = faces[f];
        QVSetNormalF(face.normal.x, face.normal.y, face.normal.z);
        if (f > 0) QVSetPositionV(face.v[0]);  // joins the previous face
        for (const QVVector3& v : face.v) QVSetPositionV(v);
        if (f < 5) QVSetPositionV(face.v[3]);
    }
    QVEnd();
    QVEndPrimitive();
}

void QVShape_DrawBox(const QVCollisionAABB& box, const QVVector4& colour, const Matrix& matrix, bool wire) {
    QVShape_DrawBox(box.min, box.max, colour, matrix, wire);
}

void QVShape_DrawSphere(const QVVector4& sphere, int segments, int rings, const QVVector4& colour,
                        const Matrix& matrix, bool wire) {
    // A segment count of zero would divide by zero in dp.
    if (segments < 1 || rings < 1) return;
    const QVVector3 c(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    // The rings exclude the poles, so rings + 1 steps lead from pole to pole: 3 rings lie at 45,
    // 90 and 135 degrees.
    const float dt = kPi / (float)(rings + 1), dp = 2.0f * kPi / (float)segments;
    if (wire) {
        QVPrimitive(0x10a, 3);
        QVSetMatrix(matrix);
        QVBegin(segments * (rings + 1) + 1);
        QVSetColorV(colour);
        for (int j = 0; j < segments; j++)
            for (int k = 0; k <= rings; k++) {
                // Odd meridians run from the bottom up, so the whole set is one unbroken line.
                // Each meridian stops one step short of its far pole, and the next one begins on
                // that pole, where the azimuth makes no difference.
                const float t = (j & 1) ? kPi - (float)k * dt : (float)k * dt;
                QVSetPositionV(c + SpherePoint(r, t, (float)j * dp));
            }
        // The last meridian has no successor to supply its far pole, so it is added here; this is
        // the + 1 in the count. 8 segments and 3 rings give 8 * 4 + 1 = 33 vertices.
        QVSetPositionV(c + SpherePoint(r, ((segments - 1) & 1) ? 0.0f : kPi, (float)(segments - 1) * dp));
        QVEnd();
        for (int i = 1; i <= rings; i++) {
            QVBegin(segments + 1);
            for (int j = 0; j <= segments; j++) QVSetPositionV(c + SpherePoint(r, (float)i * dt, (float)j * dp));
            QVEnd();
        }
        QVEndPrimitive();
    } else {
        QVPrimitive(0x10d, 3);
        QVSetMatrix(matrix);
        for (int pole = 0; pole < 2; pole++) {
            // The pole, then segments + 1 points of the nearest ring, the last repeating the first
            // to close the cap.
            QVBegin(segments + 2);
            QVSetColorV(colour);
            QVSetPositionV(c + SpherePoint(r, pole ? kPi : 0.0f, 0.0f));
            for (int j = 0; j <= segments; j++)
                QVSetPositionV(c + SpherePoint(r, pole ? kPi - dt : dt, (float)j * dp));
            QVEnd();
        }
        QVEndPrimitive();
        QVPrimitive(0x10c, 3);
        QVSetMatrix(matrix);
        // Bands between neighbouring rings only, since the caps cover the rest. With one ring
        // there are none and the two caps meet at the equator.
        for (int i = 1; i < rings; i++) {
            QVBegin(2 * (segments + 1));
            QVSetColorV(colour);
            for (int j = 0; j <= segments; j++) {
                QVSetPositionV(c + SpherePoint(r, (float)i * dt, (float)j * dp));
                QVSetPositionV(c + SpherePoint(r, (float)(i + 1) * dt, (float)j * dp));
            }
            QVEnd();
        }
        QVEndPrimitive();
    }
    QVPrimitive(0x109, 3);
    QVSetMatrix(matrix);
    QVBegin(6);
    const QVVector3 dirs[3] = {QVVector3(0, 1, 0), QVVector3(1, 0, 0), QVVector3(0, 0, 1)};
    const QVVector4 colours[3] = {QVVector4(0, 1, 0, 1), QVVector4(1, 0, 0, 1), QVVector4(0, 0, 1, 1)};
    for (int i = 0; i < 3; i++) {
        QVSetColorV(colours[i]);
        QVSetPositionV(c);
        QVSetPositionV(c + dirs[i] * (r * 0.5f));
    }
    QVEnd();
    QVEndPrimitive();
}

void QVShape_DrawCapsule(const QVVector3& p0, const QVVector3& p1, float radius, int segments, int rings,
                         const QVVector4& colour, const Matrix& matrix, bool wire) {
    if (segments < 1 || rings < 1) return;
    // An odd count puts a ring exactly on the equator, where the capsule is split: 4 becomes 5, dt
    // is 30 degrees and ring 3 lies at 90.
    if (!(rings & 1)) rings++;
    const QVVector3 axis = p1 - p0;
    const float L = axis.Magnitude();
    // Too short an axis gives no dependable direction for the frame, so a sphere about p0 stands
    // in for the capsule.
    if (L < 0.1f) {
        QVShape_DrawSphere(QVVector4(p0.x, p0.y, p0.z, radius), segments, rings, colour, matrix, wire);
        return;
    }
    const Matrix frame = AxisFrame(axis, p0, matrix);
    const float r = radius;
    const float dt = kPi / (float)(rings + 1), dp = 2.0f * kPi / (float)segments;
    const int equator = (rings + 1) / 2;
    // The solid form mirrors z, which reverses the direction in which its strips go round the
    // axis.
    const float zSign = wire ? 1.0f : -1.0f;
    // Ring k (0 top pole .. rings + 1 bottom pole) on the upper or lower half.
    auto point = [&](int k, int j, bool upper) {
        float st, ct, sp, cp;
        QVSinCos((float)k * dt, &st, &ct);
        QVSinCos((float)j * dp, &sp, &cp);
        return QVVector3(r * st * sp, r * ct + (upper ? L : 0.0f), zSign * r * st * cp);
    };
    // Only the translation to p0 is used, so the marker's arms keep the caller's axes instead of
    // tilting with the capsule.
    Matrix marker = Matrix::identity;
    marker.SetTranslation(p0);
    marker.Multiply4x4(&marker, &matrix);
    if (wire) {
        QVPrimitive(0x10a, 3);
        QVSetMatrix(frame);
        QVBegin(segments * (rings + 2) + 1);
        QVSetColorV(colour);
        for (int j = 0; j < segments; j++) {
            const bool down = !(j & 1);
            for (int s = 0; s <= rings; s++) {
                const int k = down ? s : rings + 1 - s;
                // The equator is sent twice, at y = L and y = 0, and the line between the two is
                // the straight side. Going down the upper point comes first, going up the lower
                // one. That makes rings + 2 vertices per meridian.
                if (k == equator) {
                    QVSetPositionV(point(k, j, down));
                    QVSetPositionV(point(k, j, !down));
                } else {
                    QVSetPositionV(point(k, j, k < equator));
                }
            }
        }
        const bool lastDown = !((segments - 1) & 1);
        QVSetPositionV(point(lastDown ? rings + 1 : 0, segments - 1, !lastDown));
        QVEnd();
        for (int k = 1; k <= rings; k++) {
            QVBegin(segments + 1);
            for (int j = 0; j <= segments; j++) QVSetPositionV(point(k, j, k <= equator));
            QVEnd();
        }
        // Spaces the body's circles about as far apart as 2 * radius / rings. Radius 1.5, 3 rings
        // and L = 4.5 give n = 4, at 0, 1.125, 2.25 and 3.375; the circle at L was already drawn
        // as the upper equator. A short body gives n = 0 and no circles.
        const int n = (int)(L / (2.0f * radius / (float)rings));
        for (int i = 0; i < n; i++) Circle(r, (float)i * L / (float)n, segments, 1.0f);
        QVSetMatrix(marker);
        AxisMarker(QVVector3(0, 0, 0), radius * 0.5f);
        QVEndPrimitive();
        return;
    }
    QVPrimitive(4, 0);
    QVSetMatrix(frame);
    const float height = 2.0f * r + L;
    auto emit = [&](int k, int j, bool upper) {
        const QVVector3 p = point(k, j, upper);
        // The second coordinate runs from 0 at the bottom pole (y = -r) to -1 at the top pole (y =
        // L + r). The body uses the same formula, so it carries on across the seams.
        QVSetTexCoord1F((float)j / (float)rings, -(p.y + r) / height);
        QVSetPositionV(p);
    };
    for (int b = 0; b <= rings; b++) {
        QVBegin(2 * (segments + 1));
        QVSetColorV(colour);
        // Chosen per band, not per ring: the band above the equator ends at y = L and the one
        // below starts at y = 0, leaving the gap that the body strips fill.
        const bool upper = b < equator;
        for (int j = 0; j <= segments; j++) {
            emit(b + 1, j, upper);
            emit(b, j, upper);
        }
        QVEnd();
    }
    for (int k = 0; k < rings; k++) {
        QVBegin(2 * (segments + 1));
        QVSetColorV(colour);
        for (int j = 0; j <= segments; j++) {
            float s, c;
            QVSinCos((float)j * dp, &s, &c);
            const float y0 = (float)k * L / (float)rings, y1 = (float)(k + 1) * L / (float)rings;
            QVSetTexCoord1F((float)j / (float)rings, -(y0 + r) / height);
            QVSetPositionF(r * s, y0, -r * c);
            QVSetTexCoord1F((float)j / (float)rings, -(y1 + r) / height);
            QVSetPositionF(r * s, y1, -r * c);
        }
        QVEnd();
    }
    QVEndPrimitive();
    QVPrimitive(0x10a, 3);
    QVSetMatrix(marker);
    AxisMarker(QVVector3(0, 0, 0), radius * 0.5f);
    QVEndPrimitive();
}

void QVShape_DrawPlane(const QVVector3& point, const QVVector3& normal, float radius, const QVVector4& colour,
                       const Matrix& matrix, bool) {
    const Matrix frame = AxisFrame(normal, point, matrix);
    const float deg = kPi / 180.0f;
    QVPrimitive(0x109, 3);
    QVSetMatrix(frame);
    // Twelve spokes and three arrow lines, two vertices each.
    QVBegin(30);
    QVSetColorV(colour);
    for (int i = 0; i < 12; i++) {
        float s, c;
        QVSinCos((-30.0f + 30.0f * (float)i) * deg, &s, &c);
        QVSetPositionF(0, 0, 0);
        QVSetPositionF(radius * s, 0, radius * c);
    }
    // A yellow arrow along the normal, a quarter of the radius long, with its two barbs starting
    // at the tip. It takes its alpha from the caller's colour.
    const float a = radius / 4.0f;
    QVSetColorF(1, 1, 0, colour.w);
    QVSetPositionF(0, 0, 0);
    QVSetPositionF(0, a, 0);
    QVSetPositionF(0, a, 0);
    QVSetPositionF(-0.15f * a, 0.75f * a, 0);
    QVSetPositionF(0, a, 0);
    QVSetPositionF(0.15f * a, 0.75f * a, 0);
    QVEnd();
    QVEndPrimitive();
    QVPrimitive(0x10a, 3);
    QVSetMatrix(frame);
    QVBegin(13);
    QVSetColorV(colour);
    for (int i = 0; i <= 12; i++) {
        float s, c;
        // The remainder makes the thirteenth point use exactly the first angle, so the rim closes
        // without a rounding gap.
        QVSinCos((-30.0f + 30.0f * (float)(i % 12)) * deg, &s, &c);
        QVSetPositionF(radius * s, 0, radius * c);
    }
    QVEnd();
    QVEndPrimitive();
}

void QVShape_DrawSprite(const QVVector3& a, const QVVector3& b, float uMin, float vMin, float uMax, float vMax,
                        const QVVector4& colour) {
    QVPrimitive(0xc, 0);
    QVBegin(4);
    QVSetColorV(colour);
    QVSetTexCoord1F(uMin, vMin);
    QVSetPositionV(a);
    QVSetTexCoord1F(uMax, vMin);
    // Each row takes its depth from its own corner, a.z here and b.z for the next, so the quad may
    // be tilted. Corners go row by row, not round the edge.
    QVSetPositionF(b.x, a.y, a.z);
    QVSetTexCoord1F(uMin, vMax);
    QVSetPositionF(a.x, b.y, b.z);
    QVSetTexCoord1F(uMax, vMax);
    QVSetPositionV(b);
    QVEnd();
    QVEndPrimitive();
}
