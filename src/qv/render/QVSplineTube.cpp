/*
 * Turns a chain of nodes into textured tubes, one Hermite segment at a time. Init builds a flat
 * template ring and the arrays; then for each drawing the owner sets index to 0, calls
 * AddStartNode, calls AddSegment for each further node and calls Draw. Draw places the template
 * along the curve, carries the last ring and texture offset from segment to segment, and halves
 * visible pieces until they meet the spacing table, which QVSplineTube_InitModule must have filled
 * first.
 */
#include "qv/render/QVSplineTube.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "qv/core/QVHeap.h"
#include "qv/math/QVTrig.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

float QVSplineTube::spacing[QVSPLINETUBE_SPACING_ENTRIES];
float QVSplineTube::distScale = 0.0f;

void QVSplineTube_InitModule(float a, float b, float c) {
    // The table is indexed by squared distance, so halving the distance quarters the index; the
    // exponent log2(c) / 2 turns that quarter into 1 / c. With a = 3000 and c = 1.5, a distance of
    // 1500 lands at 31.75 of 127 and gives 0.25 to the power 0.292, about 0.667.
    const float e = log2f(c) / 2.0f;
    QVSplineTube::distScale = 127.0f / (a * a);
    for (int i = 0; i < QVSPLINETUBE_SPACING_ENTRIES; i++)
        QVSplineTube::spacing[i] = fmaxf(powf((float)i / 127.0f, e), 1.0f / b);
}

float QVSplineTube::Segment::GetSpacing(float distSquared) const {
    // Stopping just short of 127 keeps i at 126 or less, so spacing[i + 1] stays inside the 128
    // entries at any distance.
    const float x = fminf(distSquared * distScale, 126.9999f);
    const int i = (int)x;
    const float s = spacing[i] + (x - (float)i) * (spacing[i + 1] - spacing[i]);
    return s * detailDivisor;
}

bool QVSplineTube::Init(QVMaterial* material, int segmentCount, int points, float radius, float repeatsPerMetre) {
    if (points < 2 || points > QVSPLINETUBE_MAX_POINTS || segmentCount < 1) return false;
    pMaterial = material;
    maxSegments = segmentCount;
    crossSectionPoints = points;
    textureRepeatsPerMetre = repeatsPerMetre;
    index = 0;
    maxDrawDist = -1.0f;
    nodes = (Node*)QV_ALLOC(sizeof(Node) * (segmentCount + 1));
    segments = (Segment*)QV_ALLOC(sizeof(Segment) * segmentCount);
    crossSection = QVCrossSection();
    for (int i = 0; i < points; i++) {
        // Dividing by points - 1 makes the last point repeat the first, which closes the ring
        // while u runs on to 1: five points give a four-sided tube. The second sine, shifted a
        // quarter turn, is the cosine.
        const float theta = 2.0f * (float)M_PI * (float)i / (float)(points - 1);
        crossSection.vertices[i].Set(radius * _table_sinf(theta), radius * _table_sinf(theta + (float)M_PI_2), 0.0f);
        crossSectionUs[i] = (float)i / (float)(points - 1);
    }
    return true;
}

void QVSplineTube::Deinit() {
    if (nodes) QVH_FREE(nodes, __FILE__, __LINE__);
    if (segments) QVH_FREE(segments, __FILE__, __LINE__);
    nodes = nullptr;
    segments = nullptr;
    pMaterial = nullptr;
    index = 0;
}

void QVSplineTube::AddStartNode(const Node& node) {
    if (nodes) nodes[0] = node;
}

// The new segment's start node must already be in nodes[k], from AddStartNode or the previous
// call, since centreRadius is measured from it. detail must not be 0; a detail of 2 halves the
// length a piece may span.
bool QVSplineTube::AddSegment(const Node& node, const QVVector3& startTangent, const QVVector3& endTangent,
                              float detail) {
    const int k = index;
    if (!nodes || k < 0 || k >= maxSegments) return false;
    nodes[k + 1] = node;
    Segment& s = segments[k];
    s.startTangent = startTangent;
    s.endTangent = endTangent;
    s.centreRadius = 0.5f * (nodes[k + 1].pos - nodes[k].pos).Magnitude();
    s.detailDivisor = 1.0f / detail;
    index = k + 1;
    return true;
}

QVVector3 QVSplineTube::CurvePoint(int k, float t) const {
    const float t2 = t * t, t3 = t2 * t;
    return nodes[k].pos * (2 * t3 - 3 * t2 + 1) + segments[k].startTangent * (t3 - 2 * t2 + t) +
           nodes[k + 1].pos * (-2 * t3 + 3 * t2) + segments[k].endTangent * (t3 - t2);
}

QVVector3 QVSplineTube::CurveTangent(int k, float t) const {
    const float t2 = t * t;
    return nodes[k].pos * (6 * t2 - 6 * t) + segments[k].startTangent * (3 * t2 - 4 * t + 1) +
           nodes[k + 1].pos * (-6 * t2 + 6 * t) + segments[k].endTangent * (3 * t2 - 2 * t);
}

void QVSplineTube::FormCrossSection(QVCrossSection* out, const QVVector3& pos, const QVVector3& tangent,
                                    const QVVector3& up, float t) const {
    // up must not be zero or parallel to tangent, or the cross product gives no side direction.
    const QVVector3 side = QVMath_Normalize(up.Cross(tangent));
    const QVVector3 second = QVMath_Normalize(side.Cross(tangent));
    out->pos = pos;
    out->t = t;
    for (int i = 0; i < crossSectionPoints; i++)
        out->vertices[i] = pos + side * crossSection.vertices[i].x + second * crossSection.vertices[i].y;
}

bool QVSplineTube::Visible(const QVVector3& centre, float radius) const {
    const Frustum* f = QVView_GetWorldFrustum();
    const QVVector3 d = centre - f->pos;
    const float along = d.Dot(f->forwardNormal);
    if (along < f->nearDist - radius || along > maxDrawDist + radius) return false;
    for (const QVVector3* n : {&f->leftNormal, &f->rightNormal, &f->bottomNormal, &f->topNormal})
        if (!(d.Dot(*n) > -radius)) return false;
    return true;
}

void QVSplineTube::DrawSection(const QVCrossSection& s, const QVCrossSection& e, const QVVector4& c0,
                               const QVVector4& c1, float vs, float dv) const {
    const QVVector4 cs = c0 + (c1 - c0) * s.t;
    const QVVector4 ce = c0 + (c1 - c0) * e.t;
    QVBegin(2 * crossSectionPoints);
    for (int i = 0; i < crossSectionPoints; i++) {
        QVSetColorV(cs);
        QVSetTexCoord1F(crossSectionUs[i], vs + s.t * dv);
        QVSetPositionV(s.vertices[i]);
        QVSetColorV(ce);
        QVSetTexCoord1F(crossSectionUs[i], vs + e.t * dv);
        QVSetPositionV(e.vertices[i]);
    }
    QVEnd();
}

void QVSplineTube::Draw() {
    if (!nodes || index <= 0) return;
    if (maxDrawDist == -1.0f) maxDrawDist = QVView_GetWorldFrustum()->farDist;
    QVMaterial_SetMaterial(pMaterial ? pMaterial : gpQVWhiteMaterial);
    const QVVector3 camera = QVView_GetCameraMatrix()->row[3];

    QVCrossSection a, b;
    FormCrossSection(&a, nodes[0].pos, segments[0].startTangent, nodes[0].up, 0.0f);
    float v = 0.0f, dv = 0.0f;
    // The pending ends of the current piece, nearest last; with the piece's
    // start they are the rings alive at once.
    QVCrossSection pending[QVSPLINETUBE_MAX_RINGS - 1];
    for (int k = 0; k < index; k++) {
        const Segment& seg = segments[k];
        // Each segment takes up the texture where the last one ended; only the fraction is kept,
        // so 0.75 + 0.5 continues at 0.25.
        v = v + dv;
        v -= floorf(v);
        a.t = 0.0f;
        FormCrossSection(&b, nodes[k + 1].pos, seg.endTangent, nodes[k + 1].up, 1.0f);
        dv = 0.02f * textureRepeatsPerMetre * seg.centreRadius;
        if (Visible((nodes[k].pos + nodes[k + 1].pos) * 0.5f, seg.centreRadius)) {
            QVPrimitive(12, 0);
            QVCrossSection start = a;
            int n = 0;
            // The array works as a stack: a halving pushes its midpoint ring above the end, and
            // drawing a piece pops its end to become the next start.
            pending[n++] = b;
            while (n > 0) {
                const QVCrossSection& end = pending[n - 1];
                const QVVector3 m = (start.pos + end.pos) * 0.5f;
                const float space = seg.GetSpacing((m - camera).MagSquared());
                const float span = end.t - start.t;
                // A piece is drawn whole when it is fine enough, or when no
                // ring is left to halve it with.
                if (space >= span - 0.0001f || n == QVSPLINETUBE_MAX_RINGS - 1) {
                    DrawSection(start, end, nodes[k].colour, nodes[k + 1].colour, v, dv);
                    start = end;
                    n--;
                    continue;
                }
                const float tm = 0.5f * (start.t + end.t);
                // The midpoint slides from the chord onto the curve as the camera nears, so a new
                // halving does not show as a jump: a span of 1 against a space of 0.8 gives w =
                // 0.5, and a space of 2/3 or less gives 1.
                const float w = fminf(2.0f * (span / space - 1.0f), 1.0f);
                const QVVector3 centre = m + (CurvePoint(k, tm) - m) * w;
                const QVVector3 up = nodes[k].up + (nodes[k + 1].up - nodes[k].up) * tm;
                FormCrossSection(&pending[n], centre, CurveTangent(k, tm), up, tm);
                n++;
            }
            QVEndPrimitive();
        }
        // Done for skipped segments too, so the next one still starts from the right ring.
        a = b;
    }
}
