/*
 * Builds cubic Hermite curves one node at a time and evaluates them. AddNode stores a point and
 * works out tangents from its neighbours; GetMeasure picks a segment and blends its two points and
 * two tangents through a mixer matrix, which decides whether a position or a derivative comes out.
 * PZSpline gives each segment an equal share of the parameter, while PZUniformSpline shares it out
 * by chord length and can have its tangents refined by Smooth. Init sets a fixed node capacity and
 * must come before AddNode; it does not free an earlier list, so Deinit comes before a second
 * Init.
 */
#include "game/Tools/PZSpline.h"

#include <cmath>
#include <cstring>

#include "qv/core/QVHeap.h"

// Rows go with f^3, f^2, f and 1; columns with the start tangent, start point, end point and end
// tangent. The last row alone counts at f = 0, which gives exactly the start point.
const Matrix PZSpline_PositionMixer(1.0f, 2.0f, -2.0f, 1.0f,    //
                                    -2.0f, -3.0f, 3.0f, -1.0f,  //
                                    1.0f, 0.0f, 0.0f, 0.0f,     //
                                    0.0f, 1.0f, 0.0f, 0.0f);
// The derivative of the matrix above: its first three rows times 3, 2 and 1, each moved down one
// power. The result is a rate per segment fraction f, not per whole-curve parameter.
const Matrix PZSpline_VelocityMixer(0.0f, 0.0f, 0.0f, 0.0f,     //
                                    3.0f, 6.0f, -6.0f, 3.0f,    //
                                    -4.0f, -6.0f, 6.0f, -2.0f,  //
                                    1.0f, 0.0f, 0.0f, 0.0f);

namespace {

float Length(const QVVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// v scaled to unit length; a zero vector stays zero.
QVVector3 Unit(const QVVector3& v) {
    const float l = Length(v);
    return l > 0.0f ? v * (1.0f / l) : QVVector3(0.0f, 0.0f, 0.0f);
}

// (mixer x G) applied to the row vector (f^3, f^2, f, 1), where G's rows are
// the start tangent, the start point, the end point and the end tangent.
QVVector3 Mix(const Matrix* mixer, float f, const QVVector3& t0, const QVVector3& p0, const QVVector3& p1,
              const QVVector3& t1) {
    // With the position mixer, f = 0.5 gives weights 0.125, 0.5, 0.5 and -0.125. The two point
    // weights add up to 1, so moving all points moves the curve with them.
    const float pw[4] = {f * f * f, f * f, f, 1.0f};
    float w[4];
    for (int c = 0; c < 4; c++) {
        w[c] = 0.0f;
        for (int r = 0; r < 4; r++) w[c] += pw[r] * mixer->m[r][c];
    }
    return t0 * w[0] + p0 * w[1] + p1 * w[2] + t1 * w[3];
}

template <class Node>
Node* NewNodes(int n) {
    if (n <= 0) return nullptr;
    Node* list = (Node*)QV_ALLOC(sizeof(Node) * (size_t)n);
    // No constructors run; the nodes start as zero bytes. A null result makes Init set the
    // capacity to 0, so AddNode then refuses every node.
    if (list) memset((void*)list, 0, sizeof(Node) * (size_t)n);
    return list;
}

}  // namespace

void PZSpline::Init(int n, bool loop) {
    list = NewNodes<splineData>(n);
    maxNodes = list ? n : 0;
    nodeIndex = 0;
    bLoop = loop;
}

// A node's tangent is final only once the next node arrives; until then the last node has a
// provisional end tangent. Without bLoop, points at x = 0, 2, 6 end with tangents 1.5, 3 and 4.5.
// Setting bLoop does not join the ends: it changes how tangent lengths are chosen.
bool PZSpline::AddNode(const QVVector3& v) {
    const int n = nodeIndex;
    if (n >= maxNodes) return false;
    splineData* d = list;
    d[n].pos = v;
    if (n == 0) {
        d[0].velocity = QVVector3(0.0f, 0.0f, 0.0f);
    } else {
        // Holds the raw chord for now; the end tangent formula below needs it, together with the
        // finished tangent of node n - 1.
        d[n].velocity = v - d[n - 1].pos;
        if (n == 1) {
            d[0].velocity = v - d[0].pos;
        } else {
            const QVVector3 a = d[n - 1].pos - d[n - 2].pos, b = v - d[n - 1].pos;
            if (bLoop)
                d[n - 1].velocity = Unit(Unit(a) + Unit(b)) * ((Length(a) + Length(b)) * 0.5f);
            else
                d[n - 1].velocity = (v - d[n - 2].pos) * 0.5f;
            // Natural end tangents: zero second derivative at the new last node
            // and, once, at the first.
            d[n].velocity = (d[n].velocity * 3.0f - d[n - 1].velocity) * 0.5f;
            if (bLoop) d[n].velocity = Unit(d[n].velocity) * Length(d[n].pos - d[n - 1].pos);
            // Once is enough: node 1 gets its final tangent when node 2 arrives, and node 0 still
            // holds its raw chord at that moment.
            if (n == 2) {
                d[0].velocity = (d[0].velocity * 3.0f - d[1].velocity) * 0.5f;
                if (bLoop) d[0].velocity = Unit(d[0].velocity) * Length(d[1].pos - d[0].pos);
            }
        }
    }
    nodeIndex = n + 1;
    return true;
}

QVVector3 PZSpline::GetMeasure(float t, const Matrix* mixer) const {
    const int n = nodeIndex;
    if (n <= 0 || !list) return QVVector3(0.0f, 0.0f, 0.0f);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float u = t * (float)(n - 1);
    int s = (int)u;
    // At t = 1 the index would be the last node, which starts no segment, so the one before is
    // used with f = 1. With 5 nodes, t = 0.6 gives u = 2.4: segment 2, fraction 0.4. A single node
    // makes n - 2 negative, hence the second clamp.
    if (s > n - 2) s = n - 2;
    if (s < 0) s = 0;
    const float f = n == 1 ? 0.0f : u - (float)s;
    const int e = n == 1 ? s : s + 1;
    return Mix(mixer, f, list[s].velocity, list[s].pos, list[e].pos, list[e].velocity);
}

void PZSpline::Deinit() {
    if (list) QVH_FREE(list, __FILE__, __LINE__);
    list = nullptr;
    maxNodes = 0;
}

void PZUniformSpline::Init(int n, bool loop) {
    list = NewNodes<uniformSplineData>(n);
    maxNodes = list ? n : 0;
    nodeIndex = 0;
    bLoop = loop;
    bPreAlloc = false;
    maxDistance = 0.0f;
}

// Tangents here are kept per unit of distance, and each segment's length is stored on the node
// that starts it. Adding node n therefore fills in the length of node n - 1.
bool PZUniformSpline::AddNode(const QVVector3& v) {
    const int n = nodeIndex;
    if (n >= maxNodes) return false;
    uniformSplineData* d = list;
    d[n].pos = v;
    if (n == 0) {
        d[0].velocity = QVVector3(0.0f, 0.0f, 0.0f);
        d[0].distance = 1.0f;
        d[0].invDistance = 1.0f;
        maxDistance = 0.0f;
    } else {
        const QVVector3 chord = v - d[n - 1].pos;
        const float len = Length(chord);
        d[n].velocity = Unit(chord);
        d[n - 1].SetDistance(len);
        maxDistance += len;
        if (n == 1) {
            d[0].velocity = d[1].velocity;
        } else {
            // The mean of the directions of the chords behind and ahead, whatever their lengths.
            d[n - 1].velocity = ((d[n - 1].pos - d[n - 2].pos) * d[n - 2].invDistance + d[n].velocity) * 0.5f;
            if (bLoop) d[n - 1].velocity = Unit(d[n - 1].velocity);
            d[n].velocity = (d[n].velocity * 3.0f - d[n - 1].velocity) * 0.5f;
            if (bLoop) d[n].velocity = Unit(d[n].velocity);
            if (n == 2) {
                d[0].velocity = (d[0].velocity * 3.0f - d[1].velocity) * 0.5f;
                if (bLoop) d[0].velocity = Unit(d[0].velocity);
            }
        }
    }
    nodeIndex = n + 1;
    return true;
}

QVVector3 PZUniformSpline::GetMeasure(float m, const Matrix* mixer, float* outInvDistance) const {
    const int n = nodeIndex;
    if (n <= 0 || !list) {
        if (outInvDistance) *outInvDistance = 1.0f;
        return QVVector3(0.0f, 0.0f, 0.0f);
    }
    const uniformSplineData* d = list;
    // With segment lengths 2 and 4, m = 0.5 gives a target of 3: the loop passes the first segment
    // and u becomes (3 - 2) / 4 = 0.25. It stops at the last segment, and m is not clamped, so
    // values outside 0 to 1 run on along the end cubics.
    const float target = m * maxDistance;
    float acc = 0.0f;
    int i = 0;
    while (i < n - 2 && acc + d[i].distance < target) acc += d[i++].distance;
    const float u = (target - acc) * d[i].invDistance;
    // Lets the caller turn a derivative per segment fraction into one per unit of distance.
    if (outInvDistance) *outInvDistance = d[i].invDistance;
    const int e = n == 1 ? i : i + 1;
    const float len = n == 1 ? 0.0f : d[i].distance;
    // Mix expects tangents per segment, so the stored ones are multiplied by the segment length.
    return Mix(mixer, u, d[i].velocity * len, d[i].pos, d[e].pos, d[e].velocity * len);
}

int PZUniformSpline::GetClosestNode(float m) const {
    const float target = m * maxDistance;
    float best = maxDistance;
    int result = -1;
    for (int i = 0; i < nodeIndex; i++) {
        // The last node's length is only set once a further node is added.
        const float dist = i < nodeIndex - 1 ? list[i].distance : 0.0f;
        const float diff = std::fabs(target - dist);
        if (diff < best) {
            best = diff;
            result = i;
        }
    }
    return result;
}

// Adjusts each interior tangent so that the second derivatives on both sides of its node would
// agree, given the neighbours' old tangents. As the neighbours change in the same pass, one call
// only approximates that.
void PZUniformSpline::Smooth() {
    const int n = nodeIndex;
    if (n <= 1 || !list) return;
    uniformSplineData* d = list;
    // Every new tangent comes from the tangents as they stood before the pass:
    // walking up the nodes, the old tangent of the node behind is carried along
    // and the node ahead is not yet changed.
    auto interior = [&](int i, const QVVector3& oldA, const QVVector3& oldB, int b, int segA, int segB) {
        // Sets the second derivative at the end of segA equal to that at the start of segB and
        // solves for the tangent at node i.
        const float dA = d[segA].distance, dB = d[segB].distance;
        const QVVector3 next = (d[b].pos - d[i].pos) * (3.0f * d[segB].invDistance) - oldB;
        const QVVector3 prev = (d[i - 1].pos - d[i].pos) * (3.0f * d[segA].invDistance) + oldA;
        return (next * dA - prev * dB) * (0.5f / (dA + dB));
    };
    // A zero-length segment, as repeated points make, would spoil the divisions, so such nodes
    // keep their tangent.
    auto usable = [&](int segA, int segB) { return d[segA].distance != 0.0f && d[segB].distance != 0.0f; };

    QVVector3 oldPrev = d[0].velocity;
    // First and last nodes that agree in position and tangent count as one node of a closed curve.
    // The seam is then smoothed like an interior node, with node 1 and segment 0 ahead of it.
    if (d[0].pos == d[n - 1].pos && d[0].velocity == d[n - 1].velocity) {
        const QVVector3 old1 = d[1].velocity;  // the seam's next node, changed before the seam is reached
        for (int i = 1; i < n; i++) {
            const QVVector3 oldHere = d[i].velocity;
            const bool seam = i == n - 1;
            const int b = seam ? 1 : i + 1, segB = seam ? 0 : i;
            if (usable(i - 1, segB)) {
                const QVVector3 v = interior(i, oldPrev, seam ? old1 : d[b].velocity, b, i - 1, segB);
                d[i].velocity = bLoop ? Unit(v) : v;
            }
            oldPrev = oldHere;
        }
        // Copied so that both ends still match and a further call sees the curve as closed again.
        d[0].velocity = d[n - 1].velocity;
        return;
    }
    // An open curve gets zero second derivative at its ends. Node 0 can change first because its
    // old tangent is already saved in oldPrev.
    if (d[0].distance != 0.0f) d[0].velocity = ((d[1].pos - d[0].pos) * (3.0f * d[0].invDistance) - d[1].velocity) * 0.5f;
    for (int i = 1; i < n - 1; i++) {
        const QVVector3 oldHere = d[i].velocity;
        if (usable(i - 1, i)) {
            QVVector3 v = interior(i, oldPrev, d[i + 1].velocity, i + 1, i - 1, i);
            if (bLoop) {
                const float c1 = Length(d[i].pos - d[i - 1].pos), c2 = Length(d[i + 1].pos - d[i].pos);
                // When the stored distances equal the chords, sum is 2 and k is 1, so both factors
                // leave v alone. A chord of zero length makes the tangent zero.
                const float sum = c1 != 0.0f && c2 != 0.0f ? d[i - 1].distance / c1 + d[i].distance / c2 : 0.0f;
                v = v * (sum != 0.0f ? 2.0f / sum : 0.0f);
                const float k = 0.5f * (c1 * d[i - 1].invDistance + c2 * d[i].invDistance);
                if (k != 0.0f) v = v * (1.0f / k);
            }
            d[i].velocity = v;
        }
        oldPrev = oldHere;
    }
    // oldPrev is now the old tangent of node n - 2.
    if (d[n - 2].distance != 0.0f)
        d[n - 1].velocity = ((d[n - 1].pos - d[n - 2].pos) * (3.0f * d[n - 2].invDistance) - oldPrev) * 0.5f;
}

void PZUniformSpline::Deinit() {
    // A list marked bPreAlloc is not freed here, only let go.
    if (list && !bPreAlloc) QVH_FREE(list, __FILE__, __LINE__);
    list = nullptr;
    maxNodes = 0;
}
