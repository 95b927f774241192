/*
 * Evaluates a smooth curve through a list of nodes and finds the parameter nearest to a point.
 * Init takes the arrays, AddNode fills them, and Finalize must run after the last node, because
 * evaluation reads the neighbour tables it builds. A parameter goes through Locate to a segment
 * and a fraction, and GetVal blends four nodes for positions and derivatives alike. GetClosestTime
 * rests on both, with a coarse scan refined by Newton steps.
 */
#include "game/Tools/CardinalSpline.h"

#include <cmath>
#include <cstring>
#include <new>

#include "qv/core/QVHeap.h"

namespace {
// Catmull-Rom basis with tension 0.5: rows for u^3, u^2, u and the constant.
const float kBasis[4][4] = {
    {-0.5f, 1.5f, -1.5f, 0.5f},
    {1.0f, -2.5f, 2.0f, -0.5f},
    {-0.5f, 0.0f, 0.5f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
};

// No constructors run on the block, so T must be a type for which all-zero bytes are a usable
// value.
template <class T>
T* Block(int n) {
    T* p = (T*)QV_ALLOC(sizeof(T) * n);
    memset((void*)p, 0, sizeof(T) * n);
    return p;
}
void Release(void* p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
}
float Dist(const QVVector3& a, const QVVector3& b) { return (b - a).Magnitude(); }
}  // namespace

// Takes new blocks without releasing earlier ones, so a spline already in use needs Deinit first.
void CardinalSpline::Init(int n) {
    iMaxNodes = n < 1 ? 1 : n;
    pNodes = Block<QVVector3>(iMaxNodes);
    fTimes = Block<float>(iMaxNodes);
    pkn1 = Block<int>(iMaxNodes);
    pk1 = Block<int>(iMaxNodes);
    pk2 = Block<int>(iMaxNodes);
    iNodeCount = 0;
    fLength = 0.0f;
    bStraightLines = false;
    bOpen = true;
}

void CardinalSpline::Deinit() {
    Release(pNodes);
    Release(fTimes);
    Release(pkn1);
    Release(pk1);
    Release(pk2);
    pNodes = nullptr;
    fTimes = nullptr;
    pkn1 = pk1 = pk2 = nullptr;
    iMaxNodes = iNodeCount = 0;
    fLength = 0.0f;
}

void CardinalSpline::AddNode(const QVVector3& p) {
    if (iNodeCount >= iMaxNodes) return;
    pNodes[iNodeCount++] = p;
}

void CardinalSpline::Finalize() {
    const int n = iNodeCount;
    if (n <= 0) return;
    const int last = n - 1;
    for (int i = 0; i < n; i++) {
        // An open curve repeats its end nodes and a closed one wraps. With 4 nodes the second-next
        // indices are 2, 3, 3, 3 when open and 2, 3, 0, 1 when closed.
        if (bOpen) {
            pkn1[i] = i == 0 ? 0 : i - 1;
            pk1[i] = i == last ? last : i + 1;
            pk2[i] = i < last - 1 ? i + 2 : last;
        } else {
            pkn1[i] = i == 0 ? n - 1 : i - 1;
            pk1[i] = i == n - 1 ? 0 : i + 1;
            pk2[i] = i == n - 2 ? 0 : i == n - 1 ? 1 % n : i + 2;
        }
    }
    fLength = 0.0f;
    fTimes[0] = 0.0f;
    for (int i = 1; i < n; i++) {
        fLength += Dist(pNodes[i - 1], pNodes[i]);
        fTimes[i] = fLength;
    }
}

void CardinalSpline::GetVal(QVVector3& out, const QVVector3& T, int seg) const {
    QVVector3 P0, P1 = pNodes[seg], P2, P3;
    if (!bOpen) {
        P0 = pNodes[pkn1[seg]];
        P2 = pNodes[pk1[seg]];
        P3 = pNodes[pk2[seg]];
    } else if (seg == 0) {
        // The first node has no predecessor, so one is made up a quarter of the first chord behind
        // it: nodes at 0 and 4 give -1.
        P0 = pNodes[0] + (pNodes[0] - pNodes[pk1[0]]) * 0.25f;
        P2 = pNodes[pk1[0]];
        P3 = pNodes[pk2[0]];
    } else {
        P0 = pNodes[pkn1[seg]];
        P2 = pNodes[pk1[seg]];
        P3 = pk2[seg] == iNodeCount - 1 ? P2 + (P2 - P1) * 0.25f : pNodes[pk2[seg]];
    }
    // The constant row takes part only in positions: T.w marks it (1 or 0).
    float w[4];
    // At u = 0 the weights are 0, 1, 0, 0 and at u = 1 they are 0, 0, 1, 0, so a segment runs
    // exactly from P1 to P2 and joins the next one. Halfway they are -0.0625, 0.5625, 0.5625,
    // -0.0625.
    for (int j = 0; j < 4; j++)
        w[j] = T.x * kBasis[0][j] + T.y * kBasis[1][j] + T.z * kBasis[2][j] + T.w * kBasis[3][j];
    out = P0 * w[0] + P1 * w[1] + P2 * w[2] + P3 * w[3];
    out.w = 0.0f;
}

void CardinalSpline::Locate(float t, int* seg, float* u) const {
    const float ft = t * (float)Segments();
    int s = (int)ft;
    // With 5 open nodes t = 1 gives 4, which becomes segment 3 with fraction 1, the end of the
    // curve. The test against 0 must come second, since with no segments this one yields -1.
    if (s >= Segments()) s = Segments() - 1;
    if (s < 0) s = 0;
    *seg = s;
    *u = ft - (float)s;
}

QVVector3 CardinalSpline::GetPoint(float t) const {
    const int n = iNodeCount;
    if (n <= 0) return QVVector3::zero;
    if (t == 1.0f) return bOpen ? pNodes[n - 1] : pNodes[0];
    if (bOpen && n == 2) return pNodes[0] + (pNodes[1] - pNodes[0]) * t;
    // Past the two-node case above, one segment or fewer means a single node.
    if (t == 0.0f || Segments() <= 1) return pNodes[0];
    int seg;
    float u;
    Locate(t, &seg, &u);
    if (bStraightLines) {
        const QVVector3& a = pNodes[seg];
        const QVVector3& b = pNodes[(seg + 1) % n];
        return a + (b - a) * u;
    }
    QVVector3 out;
    GetVal(out, QVVector3(u * u * u, u * u, u, 1.0f), seg);
    return out;
}

void CardinalSpline::Derivative(QVVector3& out, float t, bool second) const {
    out = QVVector3::zero;
    if (iNodeCount < 2 || Segments() < 1) return;
    int seg;
    float u;
    if (t == 1.0f && !bOpen) {
        seg = 0;
        u = 0.0f;
    } else {
        Locate(t, &seg, &u);
    }
    // u advances by the segment count as t goes from 0 to 1, so each differentiation brings in
    // that factor: with 4 segments, 4 for the first derivative and 16 for the second.
    const float segs = (float)Segments();
    if (second) {
        GetVal(out, QVVector3(6.0f * u, 2.0f, 0.0f, 0.0f), seg);
        out = out * (segs * segs);
    } else {
        GetVal(out, QVVector3(3.0f * u * u, 2.0f * u, 1.0f, 0.0f), seg);
        out = out * segs;
    }
    out.w = 0.0f;
}

void CardinalSpline::FirstDerivative(QVVector3& out, float t) const { Derivative(out, t, false); }
void CardinalSpline::SecondDerivative(QVVector3& out, float t) const { Derivative(out, t, true); }

// Differentiates |P - x|^2 twice: 2 P''.(P - x) + 2 P'.P', the divisor of the Newton step in
// GetClosestTime.
float CardinalSpline::DistanceSecondDerivative(float t, const QVVector3& x) const {
    QVVector3 p1, p2;
    FirstDerivative(p1, t);
    SecondDerivative(p2, t);
    return 2.0f * p2.Dot(GetPoint(t) - x) + 2.0f * p1.Dot(p1);
}

float CardinalSpline::Wrap(float t) const {
    if (t > 1.0f) return bOpen ? 1.0f : t - 1.0f;
    if (t < 0.0f) return bOpen ? 0.0f : 1.0f + t;
    return t;
}

float CardinalSpline::GetClosestTime(const QVVector3& x) const {
    if (iNodeCount < 2) return 0.0f;
    float step = 1.0f / (10.0f * (float)iNodeCount);
    float best = 0.0f;
    float bestD = (GetPoint(0.0f) - x).MagSquared();
    for (float t = step; t < 1.0f; t += step) {
        const float d = (GetPoint(t) - x).MagSquared();
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    const float tn = Wrap(best + step);
    const float tp = Wrap(best - step);
    const float dn = (GetPoint(tn) - x).MagSquared();
    const float dp = (GetPoint(tp) - x).MagSquared();
    const float other = dn < dp ? tn : tp;
    // Neighbours this far apart mean that a closed curve wrapped. With 5 nodes the step is 0.02;
    // if best is 0 and 0.98 is the nearer neighbour, the search starts from 1 so that it can move
    // back along the last segment.
    if (std::fabs(other - best) > 2.0f * step && other > best) {
        best = 1.0f;
        bestD = (GetPoint(best) - x).MagSquared();
    }
    // Newton steps on the squared distance from the coarse best.
    float t = best;
    QVVector3 d1;
    FirstDerivative(d1, t);
    float dd = DistanceSecondDerivative(t, x);
    // A zero second derivative gives a zero step, which ends the loop with the best parameter so
    // far.
    float s = dd != 0.0f ? 2.0f * d1.Dot(GetPoint(t) - x) / dd : 0.0f;
    for (int i = 0; std::fabs(s) > 1e-8f && i <= 50; i++) {
        t = Wrap(t - s);
        const float d = (GetPoint(t) - x).MagSquared();
        if (d > bestD) break;
        if (d < bestD) {
            bestD = d;
            best = t;
        }
        FirstDerivative(d1, t);
        dd = DistanceSecondDerivative(t, x);
        s = dd != 0.0f ? 2.0f * d1.Dot(GetPoint(t) - x) / dd : 0.0f;
    }
    return best;
}

CardinalSpline* CardinalSpline_Create(int maxNodes) {
    CardinalSpline* s = new (QV_ALLOC(sizeof(CardinalSpline))) CardinalSpline;
    s->Init(maxNodes);
    return s;
}

// Deinit comes first because the destructor does not release the arrays; the destructor is called
// by hand because the object was built in a raw heap block.
void CardinalSpline_Destroy(CardinalSpline* spline) {
    if (!spline) return;
    spline->Deinit();
    spline->~CardinalSpline();
    QVH_FREE(spline, __FILE__, __LINE__);
}
