#include "qv/physics/QVRowSolver.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

float g_ODE_SORErrorTolerance = 0.01f;

void Row::Clear(float cfmValue, float warmLambda, int b1, float* a1, int b2, float* a2) {
    memset(J1l, 0, sizeof(float) * 32);
    lo() = -INFINITY;
    hi() = INFINITY;
    cfm() = cfmValue;
    lambda() = warmLambda;
    body1 = b1;
    acc1 = a1;
    body2 = b2;
    acc2 = a2;
    findex = -1;
}

namespace {

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out = I (three rows of four) x v; out's fourth word is left alone.
void MulI(float* out, const float* I, const float* v) {
    for (int k = 0; k < 3; k++) out[k] = Dot3(I + 4 * k, v);
}

// Four floats as one vector (the compiler's, so that any target gets its own).
typedef float V4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));
V4 Load(const float* p) {
    V4 v;
    memcpy(&v, p, sizeof v);
    return v;
}
void Store(float* p, V4 v) { memcpy(p, &v, sizeof v); }
// The first three lanes; the fourth zero.
V4 Xyz(V4 v) {
    const I4 mask = {-1, -1, -1, 0};
    return (V4)((I4)v & mask);
}

bool Finite(const float* v, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A row that holds something not finite constrains nothing, so that one bad
// row cannot spread into the bodies.
void Sanitise(Row& r) {
    const bool ok = Finite(r.J1l, 3) && Finite(r.J1a, 3) && Finite(r.J2l, 3) && Finite(r.J2a, 3) &&
                    std::isfinite(r.rhs()) && std::isfinite(r.cfm()) && !std::isnan(r.lo()) && !std::isnan(r.hi());
    if (!ok) {
        for (float* v : {r.J1l, r.J1a, r.J2l, r.J2a}) v[0] = v[1] = v[2] = 0;
        r.rhs() = 0;
        r.cfm() = 0;
        r.lo() = -INFINITY;
        r.hi() = INFINITY;
    }
    if (!std::isfinite(r.lambda())) r.lambda() = 0;
}

}  // namespace

int SOR_LCP_PI(int m, int nb, Row* rows, InvMassData* invMass, const RowSolverParams& params) {
    if (m <= 0) return 0;
    const int mark = gQVODETempMemory.getTempMemCurrentMark();
    for (int i = 0; i < m; i++) {
        Row& r = rows[i];
        Sanitise(r);
        if (r.findex >= m || r.findex == i) r.findex = -1;
        const bool b1 = r.body1 >= 0 && r.body1 < nb && r.acc1;
        const bool b2 = r.body2 >= 0 && r.body2 < nb && r.acc2;
        if (!b1) r.acc1 = nullptr;
        if (!b2) r.acc2 = nullptr;
        float d = 0;
        memset(r.iMJ1l, 0, sizeof(float) * 3);
        memset(r.iMJ1a, 0, sizeof(float) * 3);
        memset(r.iMJ2l, 0, sizeof(float) * 3);
        memset(r.iMJ2a, 0, sizeof(float) * 3);
        if (b1) {
            const InvMassData& im = invMass[r.body1];
            for (int k = 0; k < 3; k++) r.iMJ1l[k] = im.invMass * r.J1l[k];
            MulI(r.iMJ1a, im.invI, r.J1a);
            d += Dot3(r.J1l, r.iMJ1l) + Dot3(r.J1a, r.iMJ1a);
        }
        if (b2) {
            const InvMassData& im = invMass[r.body2];
            for (int k = 0; k < 3; k++) r.iMJ2l[k] = im.invMass * r.J2l[k];
            MulI(r.iMJ2a, im.invI, r.J2a);
            d += Dot3(r.J2l, r.iMJ2l) + Dot3(r.J2a, r.iMJ2a);
        }
        if (!std::isfinite(d) || !Finite(r.iMJ1l, 3) || !Finite(r.iMJ1a, 3) || !Finite(r.iMJ2l, 3) ||
            !Finite(r.iMJ2a, 3)) {
            // A body whose inverse mass overflows the row: the row constrains nothing.
            memset(r.J1l, 0, sizeof(float) * 3);
            memset(r.J1a, 0, sizeof(float) * 3);
            memset(r.J2l, 0, sizeof(float) * 3);
            memset(r.J2a, 0, sizeof(float) * 3);
            memset(r.iMJ1l, 0, sizeof(float) * 3);
            memset(r.iMJ1a, 0, sizeof(float) * 3);
            memset(r.iMJ2l, 0, sizeof(float) * 3);
            memset(r.iMJ2a, 0, sizeof(float) * 3);
            r.rhs() = 0;
            d = 0;
        }
        const float lambda = r.lambda();
        for (int k = 0; k < 3; k++) {
            if (b1) {
                r.acc1[k] += r.iMJ1l[k] * lambda;
                r.acc1[4 + k] += r.iMJ1a[k] * lambda;
            }
            if (b2) {
                r.acc2[k] += r.iMJ2l[k] * lambda;
                r.acc2[4 + k] += r.iMJ2a[k] * lambda;
            }
        }
        const float denom = d + r.cfm();
        const float Ad = denom > 0 && std::isfinite(denom) ? params.w / denom : 0.0f;
        for (int k = 0; k < 3; k++) {
            r.J1l[k] *= Ad;
            r.J1a[k] *= Ad;
            r.J2l[k] *= Ad;
            r.J2a[k] *= Ad;
        }
        r.rhs() *= Ad;
        r.adcfm() = Ad * r.cfm();
    }
    // The rows in the order they are relaxed in, as addresses.
    Row** order = (Row**)gQVODETempMemory.allocTempMem((int)sizeof(Row*) * m);
    if (!order) {
        gQVODETempMemory.freeTempMemToMark(mark);
        return -1;
    }
    int n = 0;
    for (int i = 0; i < m; i++)
        if (rows[i].findex < 0) order[n++] = &rows[i];
    for (int i = 0; i < m; i++)
        if (rows[i].findex >= 0) order[n++] = &rows[i];
    // A row without a second body reads and writes a block that stays zero
    // (its second Jacobian is zero), so that the loop needs no branch: one
    // block per body, so that rows on different bodies do not wait on one
    // another through a shared block.
    float* none = (float*)gQVODETempMemory.allocTempMem((int)sizeof(float) * 8 * (nb + 1));
    if (!none) {
        gQVODETempMemory.freeTempMemToMark(mark);
        return -1;
    }
    memset(none, 0, sizeof(float) * 8 * (nb + 1));
    float* const noneEnd = none + 8 * (nb + 1);
    auto spare = [&](const Row& r) { return none + 8 * (r.acc1 && r.body1 >= 0 && r.body1 < nb ? r.body1 + 1 : 0); };
    for (int i = 0; i < m; i++) {
        if (!rows[i].acc2) rows[i].acc2 = spare(rows[i]);
        if (!rows[i].acc1) rows[i].acc1 = spare(rows[i]);
    }
    const V4 xyz = Xyz(V4{1, 1, 1, 1});
    int iteration = 0;
    while (iteration < params.iterations) {
        if ((iteration & 7) == 0) {
            unsigned long seed = dRandGetSeed();
            for (int k = 1; k < m; k++) {
                seed = (seed * 1664525ul + 1013904223ul) & 0xfffffffful;
                const int s = (int)(seed % (unsigned long)(k + 1));
                Row* const t = order[k];
                order[k] = order[s];
                order[s] = t;
            }
            dRandSetSeed(seed);
        }
        iteration++;
        float err = 0;
        for (int o = 0; o < m; o++) {
            Row& r = *order[o];
            float* a1 = r.acc1;
            float* a2 = r.acc2;
            // Four lanes at a time. The fourth word of every vector carries a
            // scalar of the row and the accumulators' is spare: the fourth
            // lane's sums are never read, so nothing is masked off.
            const V4 l1 = Load(a1), w1 = Load(a1 + 4), l2 = Load(a2), w2 = Load(a2 + 4);
            const V4 j = Load(r.J1l) * l1 + Load(r.J1a) * w1 + Load(r.J2l) * l2 + Load(r.J2a) * w2;
            float delta = r.rhs() - r.adcfm() * r.lambda() - (j[0] + j[1] + j[2]);
            if (std::isnan(delta)) continue;
            float lo = r.lo(), hi = r.hi();
            if (r.findex >= 0) {
                hi = std::fabs(hi * rows[r.findex].lambda());
                lo = -hi;
                if (std::isnan(hi)) continue;
            }
            const float old = r.lambda();
            float next = old + delta;
            next = next < lo ? lo : next > hi ? hi : next;
            delta = next - old;
            r.lambda() = next;
            // The spare words take the scalars times zero, so that they keep
            // no growing values.
            const V4 d = V4{delta, delta, delta, delta} * xyz;
            // The two bodies' blocks are apart (a row's two bodies differ; a row
            // without either has zero in every part), so what was read stands.
            Store(a1, l1 + Load(r.iMJ1l) * d);
            Store(a1 + 4, w1 + Load(r.iMJ1a) * d);
            Store(a2, l2 + Load(r.iMJ2l) * d);
            Store(a2 + 4, w2 + Load(r.iMJ2a) * d);
            err += std::fabs(delta);
        }
        if (err / (float)m < params.tolerance) break;
    }
    for (int i = 0; i < m; i++) {
        if (rows[i].acc1 >= none && rows[i].acc1 < noneEnd) rows[i].acc1 = nullptr;
        if (rows[i].acc2 >= none && rows[i].acc2 < noneEnd) rows[i].acc2 = nullptr;
        // Only finite multipliers are kept for the next step's warm start.
        if (!std::isfinite(rows[i].lambda())) rows[i].lambda() = 0;
    }
    gQVODETempMemory.freeTempMemToMark(mark);
    return iteration;
}

void QVODE_StepBody(dBodyID body, float h) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* v = dBodyGetLinearVel(body);
    dBodySetPosition(body, p[0] + h * v[0], p[1] + h * v[1], p[2] + h * v[2]);
    const dReal* w = dBodyGetAngularVel(body);
    const dReal* q = dBodyGetQuaternion(body);
    // dq = 0.5 [0, w] q
    dQuaternion dq;
    dq[0] = 0.5 * (-w[0] * q[1] - w[1] * q[2] - w[2] * q[3]);
    dq[1] = 0.5 * (w[0] * q[0] + w[1] * q[3] - w[2] * q[2]);
    dq[2] = 0.5 * (w[1] * q[0] + w[2] * q[1] - w[0] * q[3]);
    dq[3] = 0.5 * (w[2] * q[0] + w[0] * q[2] - w[1] * q[1]);
    dQuaternion n;
    for (int i = 0; i < 4; i++) n[i] = q[i] + h * dq[i];
    const dReal l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
    if (l > 0 && std::isfinite(l)) {
        for (dReal& x : n) x /= l;
        dBodySetQuaternion(body, n);
    }
}
