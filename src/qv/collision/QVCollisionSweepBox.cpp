// A box swept through a collision model: the earliest contact of each box
// corner with a triangle's face, each box edge with a triangle edge, and each
// box face with a triangle vertex. The caller chooses among them.
#include "qv/collision/QVCollisionModel.h"

namespace {

// Edge and face hits count only inside the middle 85 percent; the lower bound
// is 1 - 0.925 as single precision gives it.
constexpr float kInnerHigh = 0.925f;
constexpr float kInnerLow = 1.0f - kInnerHigh;

bool Inner(float v) { return kInnerLow < v && v < kInnerHigh; }

// A zero denominator yields 0, which Inner rejects, so a box edge or face without extent records
// no hit.
float Ratio(float num, float den) { return den == 0.0f ? 0.0f : num / den; }

void Record(QVBestResult* r, const QVVector3& boxPoint, const QVVector3& hitPoint, const QVVector3& normal,
            float depth, float time, unsigned int material, QVCollisionInfo* info) {
    r->boxPoint = boxPoint;
    r->hitPoint = hitPoint;
    r->normal = normal;
    r->depth = depth;
    r->time = time;
    r->matID = material;
    r->pInfo = info;
}

}  // namespace

// The three arrays need 8, 12 and 6 entries, one per box corner, edge and face. Their times must
// be set beforehand, because they are the limits a hit has to beat, and they carry the earliest
// hit from one triangle to the next.
void QVCollisionModel::SweepBoxTest(const QVSweptBox& box, QVBestResult* cornerHits, QVBestResult* edgeHits,
                                    QVBestResult* faceHits, int ignoreMask, QVCollisionInfo* info) {
    if (!pGridData) return;
    Gather(box.aabb, ExclusionMask((u32)ignoreMask), 256, [&](u32, const u8* tri) {
        QVVector3 v[3];
        Corners(tri, v);
        SweepBoxToTri(box, v, cornerHits, edgeHits, faceHits, tri[CGR_TRI_MATERIAL], info);
        return true;
    });
}

void QVCollisionModel::SweepBoxToTri(const QVSweptBox& box, QVVector3* V, QVBestResult* cornerHits,
                                     QVBestResult* edgeHits, QVBestResult* faceHits, unsigned int material,
                                     QVCollisionInfo* info) {
    const QVSweptBox::SweepData& sd = box.sweepData;
    const QVVector3 e0 = V[1] - V[0], e1 = V[2] - V[1], e2 = V[0] - V[2];
    // This has the same sign as the QVCD_Default polygon normal. With it, g0, g1 and g2 lie in the
    // triangle's plane and point outwards across their edges.
    const QVVector3 N = e0.Cross(e2);
    const QVVector3 g0 = N.Cross(e0), g1 = N.Cross(e1), g2 = N.Cross(e2);
    const float nn = N.MagSquared();
    const QVVector3 unitN = nn > 0.0f ? N * QVFastRsqrt(nn) : QVVector3();

    // Corners against the triangle's face, from either side.
    for (int i = 0; i < 8; i++) {
        const QVVector3& S = sd.cornersStart[i];
        const QVVector3& E = sd.cornersEnd[i];
        const float den = (E - S).Dot(N);
        if (den == 0.0f) continue;
        const float t = (V[0] - S).Dot(N) / den;
        // There is no separate test against 1, so the upper bound on t is the time the caller put
        // in the entry. An equal time keeps the hit already recorded.
        if (t >= cornerHits[i].time || t < 0.0f) continue;
        const QVVector3 P = S + (E - S) * t;
        // A positive product puts P outside that edge; a point exactly on the border is accepted.
        if ((P - V[1]).Dot(g0) > 0.0f || (P - V[2]).Dot(g1) > 0.0f || (P - V[0]).Dot(g2) > 0.0f) continue;
        // The depth is signed: a corner going from 3 above the plane to 1 below it along unitN
        // gives t = 0.75 and depth 1, while the opposite crossing gives -1.
        Record(&cornerHits[i], E, P, unitN, (P - E).Dot(unitN), t, material, info);
    }

    // Box edges against triangle edges, away from the box edge's ends.
    for (int j = 0; j < 12; j++) {
        const QVVector3& A0 = sd.edgesStart[j][0];
        const QVVector3& B0 = sd.edgesStart[j][1];
        const QVVector3& A1 = sd.edgesEnd[j][0];
        const QVVector3& B1 = sd.edgesEnd[j][1];
        for (int k = 0; k < 3; k++) {
            const QVVector3& Vk = V[k];
            const QVVector3 tri = V[(k + 1) % 3] - Vk;
            // c is perpendicular to both edges, so t is the moment they share a plane. The box
            // edge's direction is taken from its end pose, which assumes the box does not turn
            // during the sweep.
            const QVVector3 c = tri.Cross(B1 - A1);
            const float den = (A1 - A0).Dot(c);
            if (den == 0.0f) continue;
            const float t = (Vk - A0).Dot(c) / den;
            if (t >= edgeHits[j].time || t < 0.0f) continue;
            const QVVector3 m = (A1 - A0).Cross(B1 - A1);
            const float den2 = tri.Dot(m);
            if (den2 == 0.0f) continue;
            // m is the normal of the plane the box edge sweeps out, and s is where the triangle
            // edge crosses it, from 0 at Vk to 1 at the next vertex.
            const float s = (A1 - Vk).Dot(m) / den2;
            if (s < 0.0f || s > 1.0f) continue;
            const QVVector3 Q = Vk + tri * s;
            const QVVector3 At = A0 + (A1 - A0) * t, Bt = B0 + (B1 - B0) * t;
            const float u = Ratio((Q - At).Dot(Bt - At), (Bt - At).MagSquared());
            if (!Inner(u)) continue;
            const QVVector3 boxPoint = A1 + (B1 - A1) * u;
            // The sign is chosen so that the normal opposes the motion, which makes the depth
            // positive for a hit before the end of the sweep.
            const QVVector3 normal = QVMath_Normalize(c.Dot(A1 - A0) < 0.0f ? c : -c);
            Record(&edgeHits[j], boxPoint, Q, normal, (Q - boxPoint).Dot(normal), t, material, info);
        }
    }

    // Box faces against triangle vertices, away from the face's border.
    for (int f = 0; f < 6; f++) {
        const QVVector3* C0 = sd.facesStart[f];
        const QVVector3* C1 = sd.facesEnd[f];
        const QVVector3& nf = sd.faceNormals[f];
        const QVVector3& Af = sd.faceMeasures[f][0];
        const QVVector3& Bf = sd.faceMeasures[f][1];
        for (int k = 0; k < 3; k++) {
            const float den = (C1[0] - C0[0]).Dot(nf);
            if (den == 0.0f) continue;
            // t is when the moving face's plane reaches the vertex. One normal serves the whole
            // sweep, so the face must keep its orientation.
            const float t = (V[k] - C0[0]).Dot(nf) / den;
            if (t >= faceHits[f].time || t < 0.0f) continue;
            QVVector3 C[4];
            for (int c = 0; c < 4; c++) C[c] = C0[c] + (C1[c] - C0[c]) * t;
            // The vertex is placed within the face as it stands at time t, as fractions between
            // opposite corners along the two measuring directions. Both must pass Inner.
            const float a = Ratio((V[k] - C[0]).Dot(Af), (C[2] - C[0]).Dot(Af));
            const float b = Ratio((V[k] - C[1]).Dot(Bf), (C[3] - C[1]).Dot(Bf));
            if (!Inner(a) || !Inner(b)) continue;
            // This is how far the face travels along nf after meeting the vertex: den = 4 and t =
            // 0.75 give 1. The box point is the vertex carried that far, onto the face's final
            // plane.
            const float depth = (1.0f - t) * den;
            const QVVector3 normal = -nf;
            Record(&faceHits[f], V[k] - normal * depth, V[k], normal, depth, t, material, info);
        }
    }
}
