/*
 * Appends points to a spline, estimates a tangent at each from the neighbouring chords, and
 * evaluates the result through a matrix of Hermite weights. Init must come before AddNode, and
 * both GetMeasure methods pick a segment and pass its two nodes to the free function
 * TZSpline_GetMeasure. The uniform spline keeps unit-scale tangents and stores chord lengths in
 * velocity.w, so its tangents are written through SetVelocity, which leaves w alone. MergeEnds and
 * Smooth refine the tangents once the points are in, and Smooth treats a spline as closed when
 * both end tangents agree, as MergeEnds leaves them.
 */
#include "gameplay/TZSpline.h"

#include <climits>

#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"

// Columns weight m0, p0, p1, m1 and rows belong to t^3, t^2, t, 1. The other two matrices are
// derivatives of this one, moved down a row per derivative: the t^3 row (1, 2, -2, 1) times 3
// gives the t^2 row (3, 6, -6, 3) of the velocity matrix.
const Matrix splinePosMixer(1, 2, -2, 1, -2, -3, 3, -1, 1, 0, 0, 0, 0, 1, 0, 0);
const Matrix splineVelMixer(0, 0, 0, 0, 3, 6, -6, 3, -4, -6, 6, -2, 1, 0, 0, 0);
const Matrix splineAccMixer(0, 0, 0, 0, 0, 0, 0, 0, 6, 12, -12, 6, -4, -6, 6, -2);
const Matrix* const TZSpline_PositionMixer = &splinePosMixer;
const Matrix* const TZSpline_VelocityMixer = &splineVelMixer;
const Matrix* const TZSpline_AccelerationMixer = &splineAccMixer;

QVVector3 TZSpline_GetMeasure(const QVVector3& p0, const QVVector3& m0, const QVVector3& p1, const QVVector3& m1,
                              float t, const Matrix* X) {
    // G has rows m0, p0, p1, m1; the result is (t^3, t^2, t, 1) . (X G).
    const QVVector3* G[4] = {&m0, &p0, &p1, &m1};
    float powers[4] = {t * t * t, t * t, t, 1.0f};
    QVVector3 r(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 4; row++) {
        QVVector3 g(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 4; k++) g += *G[k] * X->m[row][k];
        r += g * powers[row];
    }
    return r;
}

namespace {

// The memory is raw and no constructor runs, so a node holds nothing valid until AddNode writes
// it. The assertion keeps the byte count within an int.
template <class Node>
Node* AllocNodes(int count) {
    if (count <= 0) return nullptr;
    QV_ASSERT(count <= INT_MAX / (int)sizeof(Node), "spline of %d nodes is too large", count);
    return (Node*)QVH_ALLOC(count * (int)sizeof(Node), __FILE__, __LINE__);
}

// v scaled to the given length; a zero vector stays zero.
QVVector3 WithLength(const QVVector3& v, float length) {
    float m = v.Magnitude();
    if (m == 0.0f) return v;
    return v * (length / m);
}

}  // namespace

void TZSpline::Init(int count, bool loop) {
    list = AllocNodes<splineData>(count);
    // If the allocation fails the capacity becomes 0, so AddNode refuses points instead of writing
    // through null. A negative count refuses them too.
    maxNodes = (count > 0 && !list) ? 0 : count;
    nodeIndex = 0;
    maxDistance = 0.0f;
    bLoop = loop;
}

// nodeIndex keeps its value here; it is the null list that makes GetMeasure return zero
// afterwards.
void TZSpline::Deinit() {
    if (list) QVH_FREE(list, __FILE__, __LINE__);
    list = nullptr;
    maxNodes = 0;
}

bool TZSpline::AddNode(const QVVector3& p) {
    int n = nodeIndex;
    if (n >= maxNodes) return false;
    splineData* P = list;
    P[n].pos = p;
    if (n == 0) {
        P[0].velocity = QVVector3(0.0f, 0.0f, 0.0f);
        maxDistance = 0.0f;
    } else {
        QVVector3 b = p - P[n - 1].pos;
        float lb = b.Magnitude();
        QVVector3 ub = QVMath_Normalize(b);
        P[n].velocity = ub;
        maxDistance += lb;
        if (n == 1) {
            P[0].velocity = b;
        } else {
            if (!bLoop) {
                // The previous node now has neighbours on both sides, so its provisional end
                // tangent is replaced by half the span between them. For x = 0, 2, 6 the middle
                // tangent is 3.
                P[n - 1].velocity = (p - P[n - 2].pos) * 0.5f;
            } else {
                QVVector3 a = P[n - 1].pos - P[n - 2].pos;
                // The loop rule takes the direction halfway between the two chord directions and
                // the mean of their lengths, so chords of 2 and 4 give a tangent of length 3.
                P[n - 1].velocity = QVMath_Normalize(ub + QVMath_Normalize(a)) * (0.5f * (a.Magnitude() + lb));
            }
            QVVector3 end = (ub * 3.0f - P[n - 1].velocity) * 0.5f;
            if (bLoop) end = WithLength(end, lb);
            P[n].velocity = end;
            if (n == 2) {
                // P[0].velocity still holds the whole first chord from the second append, so this
                // can run just once. The result makes the second derivative zero at the start: for
                // x = 0, 2, 6 without bLoop it is (3 * 2 - 3) / 2 = 1.5. The loop rule then
                // changes its length to that of the chord.
                QVVector3 first = (P[0].velocity * 3.0f - P[1].velocity) * 0.5f;
                if (bLoop) first = WithLength(first, (P[1].pos - P[0].pos).Magnitude());
                P[0].velocity = first;
            }
        }
    }
    nodeIndex = n + 1;
    return true;
}

QVVector3 TZSpline::GetMeasure(float t, const Matrix* mixer) const {
    int n = nodeIndex;
    // Nodes are evenly spaced in t whatever their distance. With 5 nodes, t = 0.625 gives u = 2.5,
    // which is halfway along segment 2.
    float u = t * (float)(n - 1);
    // Not a number, or too far out to index: nothing to evaluate.
    if (!(u > -2.0f) || !list) return QVVector3(0.0f, 0.0f, 0.0f);
    // Capping at n before the conversion keeps a huge u from overflowing the int. The next line
    // then limits i to the last segment, so t = 1 ends there with f = 1, and a single node gives i
    // = -1 and the zero result.
    int i = u < (float)n ? (int)u : n;
    if (i > n - 2) i = n - 2;
    float f = u - (float)i;
    int j = n == 1 ? i : i + 1;
    if (i < 0 || j < 0) return QVVector3(0.0f, 0.0f, 0.0f);
    return TZSpline_GetMeasure(list[i].pos, list[i].velocity, list[j].pos, list[j].velocity, f, mixer);
}

void TZUniformSpline::Init(int count, bool loop) {
    list = AllocNodes<uniformSplineData>(count);
    maxNodes = (count > 0 && !list) ? 0 : count;
    nodeIndex = 0;
    maxDistance = 0.0f;
    bLoop = loop;
    bPreAlloc = 0;
}

void TZUniformSpline::Deinit() {
    if (list && !bPreAlloc) QVH_FREE(list, __FILE__, __LINE__);
    list = nullptr;
    maxNodes = 0;
}

bool TZUniformSpline::AddNode(const QVVector3& p) {
    int n = nodeIndex;
    if (n >= maxNodes) return false;
    uniformSplineData* P = list;
    P[n].pos = p;
    if (n == 0) {
        // The length of 1 lets GetMeasure divide by it while there is a single node.
        P[0].velocity = QVVector3(0.0f, 0.0f, 0.0f, 1.0f);
        maxDistance = 0.0f;
    } else {
        QVVector3 b = p - P[n - 1].pos;
        float length = b.Magnitude();
        b.Normalize();
        // The new last node has no chord after it yet.
        P[n].velocity = QVVector3(b.x, b.y, b.z, 0.0f);
        // A chord's length belongs to the node where the chord starts, so it can be filled in only
        // when the next point arrives.
        P[n - 1].velocity.w = length;
        maxDistance += length;
        if (n == 1) {
            P[0].SetVelocity(P[1].velocity);
        } else {
            QVVector3 e = P[n - 1].pos - P[n - 2].pos;
            float lp = ChordLength(n - 2);
            if (lp != 0.0f) e = e / lp;
            // Averaging two unit directions shortens the tangent at a bend: a right angle gives
            // length 0.707. The loop rule restores it to 1.
            QVVector3 mid = (P[n].velocity + e) * 0.5f;
            if (bLoop) mid.Normalize();
            P[n - 1].SetVelocity(mid);
            // This is the end tangent that gives zero second derivative at the last node, before
            // any normalising. It is provisional, since the next append replaces it.
            QVVector3 end = (P[n].velocity * 3.0f - mid) * 0.5f;
            if (bLoop) end.Normalize();
            P[n].SetVelocity(end);
            if (n == 2) {
                // P[0] still holds the direction of the first chord at this point, which the
                // formula needs; later appends leave this tangent alone.
                QVVector3 first = (P[0].velocity * 3.0f - P[1].velocity) * 0.5f;
                if (bLoop) first.Normalize();
                P[0].SetVelocity(first);
            }
        }
    }
    nodeIndex = n + 1;
    return true;
}

QVVector3 TZUniformSpline::GetMeasure(float t, const Matrix* mixer, float* invLength) const {
    int n = nodeIndex;
    if (n <= 0 || !list) {
        // Never evaluated by the game; answer with something harmless.
        if (invLength) *invLength = 1.0f;
        return QVVector3(0.0f, 0.0f, 0.0f);
    }
    float d = t * maxDistance;
    float a = 0.0f;
    int i = 0;
    // With chords of 2 and 4, t = 0.5 gives d = 3, so the walk stops in segment 1 with a = 2 and f
    // = 0.25. A distance exactly on an inner node stays in the earlier segment with f = 1, and one
    // beyond the end extrapolates the last segment.
    while (a + ChordLength(i) < d && i < n - 2) {
        a += ChordLength(i);
        i++;
    }
    float L = ChordLength(i);
    float inv = L != 0.0f ? 1.0f / L : 1.0f;
    if (invLength) *invLength = inv;
    float f = (d - a) * inv;
    int j = n == 1 ? i : i + 1;
    // Stored tangents are per unit of distance while the cubic runs over f, so they are scaled by
    // the chord length. Derivatives come back with respect to f: multiply a velocity by *invLength
    // once and an acceleration twice.
    QVVector3 m0 = QVVector3(list[i].velocity.x, list[i].velocity.y, list[i].velocity.z) * L;
    QVVector3 m1 = QVVector3(list[j].velocity.x, list[j].velocity.y, list[j].velocity.z) * L;
    return TZSpline_GetMeasure(list[i].pos, m0, list[j].pos, m1, f, mixer);
}

bool TZUniformSpline::MergeEnds() {
    int n = nodeIndex;
    if (n < 3 || !(list[0].pos == list[n - 1].pos)) return false;
    QVVector3 a = list[1].pos - list[0].pos;
    if (ChordLength(0) != 0.0f) a = a / ChordLength(0);
    QVVector3 b = list[n - 1].pos - list[n - 2].pos;
    if (ChordLength(n - 2) != 0.0f) b = b / ChordLength(n - 2);
    // Both ends receive the average of the first and last chord directions, so the curve passes
    // through the joint without a kink.
    QVVector3 t = (a + b) * 0.5f;
    if (bLoop) t.Normalize();
    list[0].SetVelocity(t);
    list[n - 1].SetVelocity(t);
    return true;
}

void TZUniformSpline::Smooth() {
    int n = nodeIndex;
    if (n < 2 || !list) return;
    uniformSplineData* P = list;
    auto tangent = [](const QVVector3& v) { return QVVector3(v.x, v.y, v.z); };
    // The tangent at node i that makes the second derivative with respect to
    // distance equal on both sides; false when either chord has no length.
    auto interior = [&](int i, const QVVector3& prevPos, const QVVector3& prevVel, float Lp, const QVVector3& nextPos,
                        const QVVector3& nextVel, float Ln, QVVector3* out) {
        if (Lp == 0.0f || Ln == 0.0f) return false;
        // Sets the second derivative at the end of the previous chord equal to that at the start
        // of the next and solves for the shared tangent. On a straight line with unit tangents, Lp
        // = 2 and Ln = 4, A is 4 and B is -8, which gives 12 * 0.5 / 6 = 1, so the line is
        // unchanged.
        QVVector3 A = ((nextPos - P[i].pos) * 3.0f / Ln - nextVel) * Lp;
        QVVector3 B = ((prevPos - P[i].pos) * 3.0f / Lp + prevVel) * Ln;
        *out = (A - B) * 0.5f / (Lp + Ln);
        return true;
    };
    // The comparison is exact, so equal end positions alone are not enough: the end tangents must
    // match too.
    bool closed = P[0].pos == P[n - 1].pos && tangent(P[0].velocity) == tangent(P[n - 1].velocity);
    // A Jacobi pass: every tangent is computed from the tangents as they were
    // before the pass, so the old tangent of the previous node is carried along.
    QVVector3 prevOld = tangent(P[0].velocity);
    if (!closed) {
        QVVector3 first = (P[1].pos - P[0].pos) * 3.0f;
        if (ChordLength(0) != 0.0f) first = first / ChordLength(0);
        // The open ends use the zero second derivative condition. P[1] has not been changed yet,
        // so this reads its old tangent.
        P[0].SetVelocity((first - tangent(P[1].velocity)) * 0.5f);
        for (int i = 1; i <= n - 2; i++) {
            QVVector3 cur = tangent(P[i].velocity);
            float Lp = ChordLength(i - 1), Ln = ChordLength(i);
            QVVector3 T;
            if (interior(i, P[i - 1].pos, prevOld, Lp, P[i + 1].pos, tangent(P[i + 1].velocity), Ln, &T)) {
                if (bLoop) {
                    float ca = (P[i].pos - P[i - 1].pos).Magnitude();
                    float cb = (P[i + 1].pos - P[i].pos).Magnitude();
                    if (ca != 0.0f && cb != 0.0f) {
                        float alpha = Lp / ca, beta = Ln / cb;
                        // The factor is 1 when both ratios are equal, as with the straight lengths
                        // AddNode stores, and below 1 otherwise: ratios of 1 and 3 give 12 / 16 =
                        // 0.75.
                        T *= 4.0f * alpha * beta / ((alpha + beta) * (alpha + beta));
                    }
                }
                P[i].SetVelocity(T);
            }
            prevOld = cur;
        }
        QVVector3 last = (P[n - 1].pos - P[n - 2].pos) * 3.0f;
        if (ChordLength(n - 2) != 0.0f) last = last / ChordLength(n - 2);
        P[n - 1].SetVelocity((last - prevOld) * 0.5f);
    } else {
        // The last node is the same point as node 0, so its next neighbour is node 1 across chord
        // 0. Node 1 is overwritten in the first step, so its old tangent is saved here.
        QVVector3 oldSecond = tangent(P[1].velocity);
        for (int i = 1; i <= n - 1; i++) {
            QVVector3 cur = tangent(P[i].velocity);
            bool wrap = i == n - 1;
            const QVVector3& nextPos = wrap ? P[1].pos : P[i + 1].pos;
            QVVector3 nextVel = wrap ? oldSecond : tangent(P[i + 1].velocity);
            float Ln = wrap ? ChordLength(0) : ChordLength(i);
            QVVector3 T;
            if (interior(i, P[i - 1].pos, prevOld, ChordLength(i - 1), nextPos, nextVel, Ln, &T)) {
                if (bLoop) T.Normalize();
                P[i].SetVelocity(T);
            }
            prevOld = cur;
        }
        // Copying the tangent back keeps the two ends equal, so a further pass still sees a closed
        // spline.
        P[0].SetVelocity(P[n - 1].velocity);
    }
}
