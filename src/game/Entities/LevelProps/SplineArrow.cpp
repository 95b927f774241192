/*
 * Draws a fading ribbon along a thrown object's arc and, on request, a pulsing target where it
 * lands. The descriptor turns the type's material names into materials once and shares them with
 * its arrows. An arrow's Start refills the spline, Update moves the opacity and the pulse, and
 * DrawAlpha reads all three to build the geometry afresh for each draw. Until Start has laid nodes
 * and the opacity has risen above 0, nothing is drawn.
 */
#include "game/Entities/LevelProps/SplineArrow.h"

#include <algorithm>
#include <cmath>

#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

namespace {

const int kUnlitStrip = 4 | 0x8;

void Vertex(float u, float v, const QVVector3& p) {
    QVSetTexCoord1F(u, v);
    QVSetPositionV(p);
}

// One textured square round `centre` spanning ±side and ±along, drawn as a
// four-vertex strip in the bound material. `mirrored` turns the texture half
// a turn (both coordinates reversed): the two target arrows face each other.
void Quad(const QVVector3& centre, const QVVector3& side, const QVVector3& along, const QVVector4& colour,
          bool mirrored) {
    const float lo = mirrored ? 1.0f : 0.0f, hi = 1.0f - lo;
    QVPrimitive(kUnlitStrip, 0);
    // The corners zigzag from side to side, so the strip's two triangles share the middle pair and
    // fill the square.
    QVBegin(4);
    QVSetColorV(colour);
    Vertex(lo, hi, centre - side - along);
    Vertex(lo, lo, centre + side - along);
    Vertex(hi, hi, centre - side + along);
    Vertex(hi, lo, centre + side + along);
    QVEnd();
    QVEndPrimitive();
}

// (0, 1, 0) × v, written out.
QVVector3 UpCross(const QVVector3& v) { return QVVector3(v.z, 0.0f, -v.x); }

}  // namespace

// ---------------------------------------------------------------------------
// The type

REFLECT_RECORD_REFLECTALL_BASE(SplineArrowTemplateReflect, SPLINEARROWTEMPLATEREFLECT_FIELDS,
                               GameEntityTemplateReflect)

bool SplineArrowDescriptor::CreateReflect() {
    pReflect = QV_NEW SplineArrowTemplateReflect;
    return pReflect != nullptr;
}

int SplineArrowDescriptor::ReflectAll(QVIniLine* line, ReflectMethod method) {
    return GameEntityDescriptor::ReflectAll(line, method);
}

void SplineArrowDescriptor::LoadDone() {
    GameEntityDescriptor::LoadDone();
    const SplineArrowTemplateReflect* t = static_cast<SplineArrowTemplateReflect*>(pReflect);
    if (!t) return;
    // A name the type leaves out gives a null material. What is created here is released in
    // Deinit.
    m_pArrow = t->pArrowName ? QVMaterial_Create(t->pArrowName) : nullptr;
    m_pTarget = t->pTargetName ? QVMaterial_Create(t->pTargetName) : nullptr;
    m_pTargetArrow = t->pTargetArrowName ? QVMaterial_Create(t->pTargetArrowName) : nullptr;
}

void SplineArrowDescriptor::Deinit() {
    GameEntityDescriptor::Deinit();
    QVMaterial_Destroy(&m_pArrow);
    QVMaterial_Destroy(&m_pTarget);
    QVMaterial_Destroy(&m_pTargetArrow);
    m_pArrow = m_pTarget = m_pTargetArrow = nullptr;
}

// ---------------------------------------------------------------------------
// The arrow

bool SplineArrow::CreateReflect() {
    pReflect = QV_NEW SplineArrowReflect;
    return pReflect != nullptr;
}

int SplineArrow::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

SplineArrowTemplateReflect* SplineArrow::GetArrowTemplate() const {
    return pDescriptor ? static_cast<SplineArrowTemplateReflect*>(Desc()->pReflect) : nullptr;
}

void SplineArrow::Init() {
    GameEntity::Init();
    const SplineArrowTemplateReflect* t = GetArrowTemplate();
    // maxSplineNodes does double duty: it sizes the spline here and is the number of ribbon
    // segments in DrawAlpha. Start adds four nodes, which matches the default of 4.
    m_spline.Init(t ? t->maxSplineNodes : 4, false);
    m_alpha = 0.0f;
    // At opacity 0 and fading out, a new arrow stays invisible until its owner sets m_dir to 1.
    m_dir = -1.0f;
    m_arrowPosScale = 0.75f;
    m_scaleDir = -1.0f;
}

void SplineArrow::Deinit() {
    GameEntity::Deinit();
    m_spline.Deinit();
}

void SplineArrow::Update() {
    // A full fade takes one second, since m_dir is 1 or -1 per second.
    m_alpha = std::clamp(m_alpha + m_dir * gUpdateTimeDelta, 0.0f, 1.0f);
    // The pulse covers 0.6 to 0.75 at 0.15 a second, so one second each way. A step may overshoot
    // a limit slightly; the direction is assigned, not flipped, so a value still outside on the
    // next frame keeps heading back.
    m_arrowPosScale += 0.15f * m_scaleDir * gUpdateTimeDelta;
    if (m_arrowPosScale < 0.6f)
        m_scaleDir = 1.0f;
    else if (m_arrowPosScale > 0.75f)
        m_scaleDir = -1.0f;
}

void SplineArrow::Start(const QVVector3& from, const QVVector3& to, float height) {
    // Rewinding the spline lets Start be called every frame: the new arc replaces the old one
    // instead of being appended to it.
    m_spline.nodeIndex = 0;
    m_spline.maxDistance = 0.0f;
    const QVVector3 span = to - from;
    m_spline.AddNode(from);
    // The inner points sit at 30 % and 70 % of the straight line, lifted along y. From (0, 0, 0)
    // to (1000, 0, 0) with height 100 they are (300, 65, 0) and (700, 60, 0).
    m_spline.AddNode(from + span * 0.3f + QVVector3(0.0f, 0.65f * height, 0.0f));
    m_spline.AddNode(from + span * 0.7f + QVVector3(0.0f, 0.6f * height, 0.0f));
    m_spline.AddNode(to);
}

void SplineArrow::DrawAlpha() {
    if (m_spline.nodeIndex <= 0 || m_alpha <= 0.0f) return;
    const SplineArrowTemplateReflect* t = GetArrowTemplate();
    const SplineArrowDescriptor* d = static_cast<const SplineArrowDescriptor*>(pDescriptor);
    if (!t || !d) return;
    const Matrix& M = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    // World position at a fraction of the path, 0 at the thrower and 1 at the landing point.
    auto P = [&](float at) {
        float length = 0.0f;
        return QVMath_ApplyMatrix(m_spline.GetMeasure(at, TZSpline_PositionMixer, &length), M);
    };
    const QVVector4 colour(1.0f, 1.0f, 1.0f, m_alpha);

    float unused = 0.0f;
    // The chord from start to end is still in local space, so it is rotated, without translation,
    // before use.
    const QVVector3 d0 = m_spline.GetMeasure(1.0f, TZSpline_PositionMixer, &unused) -
                         m_spline.GetMeasure(0.0f, TZSpline_PositionMixer, &unused);
    QVVector3 side = UpCross(ApplyRotMatrix(d0, &M));
    const float sq = side.x * side.x + side.y * side.y + side.z * side.z;
    // An arc that goes straight up or ends where it began has no horizontal direction. The side
    // vector is then zero, which collapses the shapes to no width instead of dividing by zero.
    side = sq < 1e-6f ? QVVector3(0.0f, 0.0f, 0.0f) : side * (1.0f / std::sqrt(sq));
    // For a chord along +z, side is (1, 0, 0) and along is (0, 0, -1): level, and pointing back to
    // the thrower.
    QVVector3 along = UpCross(side);
    side *= t->halfWidth;

    if (m_bDrawTarget) {
        const QVVector3 end = P(1.0f) + QVVector3(0.0f, 5.0f, 0.0f);
        along *= t->halfWidth * t->targetWidthMultiplier;
        // side already holds halfWidth, so it takes the multiplier alone. With the defaults both
        // vectors are 20 * 10 = 200 long.
        side *= t->targetWidthMultiplier;
        QVMaterial_SetMaterial(d->m_pTarget);
        Quad(end, side, along, colour, false);

        // Two arrows on opposite corners, mirrored, moving with the pulse.
        const float s = m_arrowPosScale;
        // The corners must be worked out before the vectors shrink below. With the defaults and a
        // pulse of 0.75 each arrow sits 150 out along both axes and is then drawn with a half size
        // of 50.
        QVVector3 a1 = end + side * s + along * s;
        QVVector3 a2 = end - side * s - along * s;
        side *= t->targetArrowWidthMultiplier;
        along *= t->targetArrowWidthMultiplier;
        a1.y += 1.0f;
        a2.y += 1.0f;
        QVMaterial_SetMaterial(d->m_pTargetArrow);
        Quad(a1, side, along, colour, true);
        Quad(a2, side, along, colour, false);
    }

    // The ribbon leaves the first 7 % and the last 2 % of the path bare;
    // after the target it keeps the target arrows' side vector, so it shows
    // wider while the target does.
    const int N = t->maxSplineNodes;
    // Guards the division by N in the loop; the target has been drawn by then.
    if (N < 1) return;
    QVMaterial_SetMaterial(d->m_pArrow);
    QVPrimitive(kUnlitStrip, 0);
    // N segments need N + 1 cross-sections of two vertices each, 10 vertices for N = 4.
    QVBegin(2 * (N + 1));
    QVSetColorV(colour);
    for (int k = 0; k <= N; k++) {
        // For N = 4 the steps are 0.07, 0.2975, 0.525, 0.7525 and 0.98.
        const float at = 0.07f + (float)k * (0.98f - 0.07f) / (float)N;
        // v counts down to 0 at the landing end, so the texture is anchored there; with the
        // defaults it starts at 4 * 0.33 = 1.32.
        const float v = (float)(N - k) * t->vStep;
        const QVVector3 p = P(at);
        Vertex(1.0f, v, p + side);
        Vertex(0.0f, v, p - side);
    }
    QVEnd();
    QVEndPrimitive();
}
