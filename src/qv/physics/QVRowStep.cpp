// The row-based world step over any set of bodies and joints: islands made
// by the joints, one row per constraint from the contacts and the universal
// joints (read through ODE's getters), solved by the row solver with the
// multipliers of the last step as a warm start, then the bodies integrated
// and the joints' feedback written. Everything it needs comes from the
// temporary arena; an island the arena cannot hold is not stepped.
#include "qv/physics/QVRowStep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qv/physics/QVRowSolver.h"

// Running totals that QVRowStep and StepIsland add to; nothing here sets them back to zero.
QVRowStepStats g_RowStepStats;

namespace {

typedef QVRowJoint JointRef;

// World settings read once per step, in float as the rows need them; fps is 1 / h.
struct World {
    dWorldID world;
    float fps, erp, cfm, maxVel, layer;
    dVector3 gravity;
};

// A request for no bytes gives null just as a full arena does, so callers must tell the two apart
// or ask for one element more.
void* Take(int bytes) { return bytes > 0 ? gQVODETempMemory.allocTempMem(bytes) : nullptr; }

void Cross(float* out, const float* a, const float* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
void Set3(float* out, const dReal* v) {
    for (int k = 0; k < 3; k++) out[k] = (float)v[k];
}
void Neg3(float* out, const float* v) {
    for (int k = 0; k < 3; k++) out[k] = -v[k];
}

// Rows of one contact joint: the normal and up to two friction directions.
int ContactRows(const dContact& c) {
    const dSurfaceParameters& s = c.surface;
    // The count must agree with what contactGetInfo3 writes, because the rows are laid out from
    // it. With dContactMu2 each direction counts by itself: mu = 0 and mu2 = 0.5 give two rows,
    // the second along t2.
    if (s.mode & dContactMu2) return 1 + (s.mu > 0) + (s.mu2 > 0);
    return s.mu > 0 ? 3 : 1;
}

// Writes the normal row first, then the friction rows, with their bounds and target velocities;
// StepIsland makes the right-hand sides from these. When one end is the world, b1 becomes the
// joint's one body, the order jointEnds uses too.
void contactGetInfo3(const JointRef& j, Row* rows, const World& w) {
    const dContact& ct = *j.contact;
    const dSurfaceParameters& s = ct.surface;
    dBodyID b1 = j.body[0], b2 = j.body[1];
    float n[3];
    Set3(n, ct.geom.normal);
    if (!b1) {
        // Attached to the world through the second slot: ODE swaps and turns the normal round.
        std::swap(b1, b2);
        Neg3(n, n);
    }
    float p[3], c1[3], c2[3] = {0, 0, 0};
    Set3(p, ct.geom.pos);
    const dReal* p1 = dBodyGetPosition(b1);
    for (int k = 0; k < 3; k++) c1[k] = p[k] - (float)p1[k];
    if (b2) {
        const dReal* p2 = dBodyGetPosition(b2);
        for (int k = 0; k < 3; k++) c2[k] = p[k] - (float)p2[k];
    }
    // Fills a row so that J times the velocities is the speed of b1 relative to b2 at the contact
    // point, along d. The angular parts are arm x d, with b2's parts negated.
    auto direction = [&](Row& r, const float* d) {
        for (int k = 0; k < 3; k++) r.J1l[k] = d[k];
        Cross(r.J1a, c1, d);
        if (b2) {
            Neg3(r.J2l, d);
            Cross(r.J2a, c2, d);
            Neg3(r.J2a, r.J2a);
        }
    };
    Row& normal = rows[0];
    direction(normal, n);
    const float erp = (s.mode & dContactSoftERP) ? (float)s.soft_erp : w.erp;
    float depth = (float)ct.geom.depth - w.layer;
    if (depth < 0) depth = 0;
    // The speed that pushes the bodies apart, from the depth beyond the surface layer. With depth
    // 0.03, layer 0.01, erp 0.2 and fps 60 it is 60 * 0.2 * 0.02 = 0.24.
    float c = w.fps * erp * depth;
    if (c > w.maxVel) c = w.maxVel;
    if (s.mode & dContactBounce && s.bounce > 0) {
        float out = 0;
        const dReal* v1 = dBodyGetLinearVel(b1);
        const dReal* a1 = dBodyGetAngularVel(b1);
        for (int k = 0; k < 3; k++) out += normal.J1l[k] * (float)v1[k] + normal.J1a[k] * (float)a1[k];
        if (b2) {
            const dReal* v2 = dBodyGetLinearVel(b2);
            const dReal* a2 = dBodyGetAngularVel(b2);
            for (int k = 0; k < 3; k++) out += normal.J2l[k] * (float)v2[k] + normal.J2a[k] * (float)a2[k];
        }
        // out is negative while the bodies approach. With bounce 0.5, bounce_vel 1 and out = -4
        // the rebound speed is 2, which replaces a smaller correction speed; the two are not
        // added.
        if (out < -(float)s.bounce_vel) {
            const float bounced = -(float)s.bounce * out;
            if (bounced > c) c = bounced;
        }
    }
    normal.c() = c;
    if (s.mode & dContactSoftCFM) normal.cfm() = (float)s.soft_cfm;
    // A multiplier of 0 or more lets the contact push but not pull.
    normal.lo() = 0;
    normal.hi() = INFINITY;
    if (j.m < 2) return;
    dVector3 dn = {n[0], n[1], n[2], 0}, t1, t2;
    // A given fdir1 is used at its own length, not normalised; otherwise dPlaneSpace picks two
    // directions perpendicular to the normal.
    if (s.mode & dContactFDir1) {
        t1[0] = ct.fdir1[0];
        t1[1] = ct.fdir1[1];
        t1[2] = ct.fdir1[2];
        dCalcVectorCross3(t2, dn, t1);
    } else {
        dPlaneSpace(dn, t1, t2);
    }
    const bool two = !(s.mode & dContactMu2) || (s.mu > 0 && s.mu2 > 0);
    int r = 1;
    auto friction = [&](const dVector3 t, float mu, bool approx, bool slip, float slipValue) {
        Row& row = rows[r];
        float d[3];
        Set3(d, t);
        direction(row, d);
        // Without the approx flag mu is itself the force limit. With it, findex makes the solver
        // use mu times the normal's current multiplier: mu 0.5 and a normal multiplier of 20 allow
        // -10 to 10. The target speed stays 0 from Clear, so the row resists sliding.
        row.hi() = mu == (float)dInfinity ? INFINITY : mu;
        row.lo() = -row.hi();
        if (approx) row.findex = 0;  // bounded by mu times the normal's multiplier
        if (slip) row.cfm() = slipValue;
        r++;
    };
    const float mu = (float)s.mu, mu2 = (s.mode & dContactMu2) ? (float)s.mu2 : mu;
    if (!(s.mode & dContactMu2) || mu > 0)
        friction(t1, mu, (s.mode & dContactApprox1_1) != 0, (s.mode & dContactSlip1) != 0, (float)s.slip1);
    // If the first direction was skipped for mu = 0, r is still 1 and this direction takes that
    // row; r < j.m keeps it within the rows counted.
    if ((two || (s.mode & dContactMu2)) && r < j.m)
        friction(t2, mu2, (s.mode & dContactApprox1_2) != 0, (s.mode & dContactSlip2) != 0, (float)s.slip2);
}

// A limit or motor row of one axis, as ODE's limit-motor writes it; false
// when the axis is neither limited nor powered.
struct Limot {
    float lo, hi, vel, fmax, fudge, bounce, stopErp, stopCfm, normalCfm;
    // 0 between the stops, 1 at or below the low stop, 2 at or above the high one; err is the
    // signed distance past that stop.
    int limit;
    float err;
};

Limot ReadLimot(dJointID j, int axis, float angle) {
    const int o = axis ? dParamGroup2 : 0;
    Limot l;
    l.lo = (float)dJointGetUniversalParam(j, dParamLoStop + o);
    l.hi = (float)dJointGetUniversalParam(j, dParamHiStop + o);
    l.vel = (float)dJointGetUniversalParam(j, dParamVel + o);
    l.fmax = (float)dJointGetUniversalParam(j, dParamFMax + o);
    l.fudge = (float)dJointGetUniversalParam(j, dParamFudgeFactor + o);
    l.bounce = (float)dJointGetUniversalParam(j, dParamBounce + o);
    l.stopErp = (float)dJointGetUniversalParam(j, dParamStopERP + o);
    l.stopCfm = (float)dJointGetUniversalParam(j, dParamStopCFM + o);
    l.normalCfm = (float)dJointGetUniversalParam(j, dParamCFM + o);
    l.limit = 0;
    l.err = 0;
    // Stops with lo above hi are ignored. With lo = -0.5 an angle of -0.6 gives limit 1 and err =
    // -0.1.
    if (l.lo <= l.hi && (l.lo > -INFINITY || l.hi < INFINITY)) {
        if (angle <= l.lo) {
            l.limit = 1;
            l.err = angle - l.lo;
        } else if (angle >= l.hi) {
            l.limit = 2;
            l.err = angle - l.hi;
        }
    }
    return l;
}

bool Active(const Limot& l) { return l.limit || l.fmax > 0; }

void addLimot(const JointRef& j, Row& row, const Limot& l, const float* ax, float fps) {
    for (int k = 0; k < 3; k++) row.J1a[k] = ax[k];
    if (j.body[1]) Neg3(row.J2a, ax);
    const bool powered = l.fmax > 0 && !(l.limit && l.lo == l.hi);
    if (powered) {
        row.cfm() = l.normalCfm;
        // Between the stops the row is a motor: it aims at the speed vel and may use up to fmax in
        // either direction to reach it.
        if (!l.limit) {
            row.c() = l.vel;
            row.lo() = -l.fmax;
            row.hi() = l.fmax;
        } else {
            float fm = l.fmax;
            if (l.vel > 0 || (l.vel == 0 && l.limit == 2)) fm = -fm;
            if ((l.limit == 1 && l.vel > 0) || (l.limit == 2 && l.vel < 0)) fm *= l.fudge;
            dBodyAddTorque(j.body[0], -fm * ax[0], -fm * ax[1], -fm * ax[2]);
            if (j.body[1]) dBodyAddTorque(j.body[1], fm * ax[0], fm * ax[1], fm * ax[2]);
        }
    }
    if (!l.limit) return;
    // Turns the error into a speed back towards the range: fps 60, stopErp 0.2 and err -0.1 give
    // 1.2. This and the next line replace the motor's values, since the axis has one row.
    row.c() = -fps * l.stopErp * l.err;
    row.cfm() = l.stopCfm;
    // Equal stops hold the axis at one angle, so the row must act both ways; a single stop may
    // push only back into the range.
    if (l.lo == l.hi) {
        row.lo() = -INFINITY;
        row.hi() = INFINITY;
        return;
    }
    if (l.limit == 1) {
        row.lo() = 0;
        row.hi() = INFINITY;
    } else {
        row.lo() = -INFINITY;
        row.hi() = 0;
    }
    if (l.bounce > 0) {
        float v = 0;
        const dReal* w1 = dBodyGetAngularVel(j.body[0]);
        for (int k = 0; k < 3; k++) v += ax[k] * (float)w1[k];
        if (j.body[1]) {
            const dReal* w2 = dBodyGetAngularVel(j.body[1]);
            for (int k = 0; k < 3; k++) v -= ax[k] * (float)w2[k];
        }
        // v is the relative turning speed along the axis. The rebound counts only while the joint
        // moves into the stop and if it is faster than the correction: at the low stop, bounce 0.5
        // and v = -4 give 2, which replaces 1.2.
        const float bounced = -l.bounce * v;
        if ((l.limit == 1 && v < 0 && bounced > row.c()) || (l.limit == 2 && v > 0 && bounced < row.c()))
            row.c() = bounced;
    }
}

// The rows of a universal joint; its two axes' limits and motors are read
// once into `l` for the row writer.
int UniversalRows(dJointID j, Limot* l) {
    // The row count depends on the angles read here, so universalGetInfo3 takes these same values;
    // a second reading could disagree with the rows reserved.
    l[0] = ReadLimot(j, 0, (float)dJointGetUniversalAngle1(j));
    l[1] = ReadLimot(j, 1, (float)dJointGetUniversalAngle2(j));
    return 4 + Active(l[0]) + Active(l[1]);
}

void universalGetInfo3(const JointRef& j, Row* rows, const World& w, const Limot* lim) {
    dJointID u = j.universal;
    const float k = w.fps * w.erp;
    dVector3 A1, A2, X1, X2;
    dJointGetUniversalAnchor(u, A1);
    dJointGetUniversalAnchor2(u, A2);
    dJointGetUniversalAxis1(u, X1);
    dJointGetUniversalAxis2(u, X2);
    // body[0] must not be null; QVRowStep swaps the slots of a universal joint to ensure it.
    const dReal* p1 = dBodyGetPosition(j.body[0]);
    float a1[3], a2[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) a1[i] = (float)(A1[i] - p1[i]);
    if (j.body[1]) {
        const dReal* p2 = dBodyGetPosition(j.body[1]);
        for (int i = 0; i < 3; i++) a2[i] = (float)(A2[i] - p2[i]);
    }
    for (int r = 0; r < 3; r++) {
        Row& row = rows[r];
        float e[3] = {0, 0, 0};
        e[r] = 1;
        row.J1l[r] = 1;
        Cross(row.J1a, a1, e);
        if (j.body[1]) {
            row.J2l[r] = -1;
            Cross(row.J2a, a2, e);
            Neg3(row.J2a, row.J2a);
        }
        // Three rows, one per world axis, pull the two anchors together. With fps 60 and erp 0.2,
        // k is 12, so a gap of 0.01 asks for a speed of 0.12.
        row.c() = k * (float)(A2[r] - A1[r]);
    }
    float ax1[3], ax2[3], p[3];
    Set3(ax1, X1);
    Set3(ax2, X2);
    // The fourth row stops relative turning about the normal of the two axes, which would change
    // the angle between them. Their dot product is 0 at a right angle and serves as the error.
    // Parallel axes leave p at zero, so the row then turns neither body.
    Cross(p, ax1, ax2);
    const float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (l > 0)
        for (float& x : p) x /= l;
    for (int i = 0; i < 3; i++) rows[3].J1a[i] = p[i];
    if (j.body[1]) Neg3(rows[3].J2a, p);
    rows[3].c() = -k * (ax1[0] * ax2[0] + ax1[1] * ax2[1] + ax1[2] * ax2[2]);
    int r = 4;
    const Limot& l1 = lim[0];
    const Limot& l2 = lim[1];
    if (Active(l1) && r < j.m) addLimot(j, rows[r++], l1, ax1, w.fps);
    if (Active(l2) && r < j.m) addLimot(j, rows[r++], l2, ax2, w.fps);
}

// 3 x 3 inverse of a symmetric positive matrix stored as rows of four.
bool Invert3(const dReal* I, dReal* out) {
    const dReal a = I[0], b = I[1], c = I[2], d = I[4], e = I[5], f = I[6], g = I[8], h = I[9], i = I[10];
    const dReal A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const dReal det = a * A + b * B + c * C;
    // Written this way the test also refuses NaN. On false, out is untouched and the caller uses a
    // zero inverse, so torques do not turn the body.
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
    const dReal r = 1 / det;
    out[0] = A * r, out[1] = -(b * i - c * h) * r, out[2] = (b * f - c * e) * r, out[3] = 0;
    out[4] = B * r, out[5] = (a * i - c * g) * r, out[6] = -(a * f - c * d) * r, out[7] = 0;
    out[8] = C * r, out[9] = -(a * h - b * g) * r, out[10] = (a * e - b * d) * r, out[11] = 0;
    return true;
}

// R M Rᵀ of a body-frame matrix.
void ToWorld(const dReal* R, const dReal* M, dReal* out) {
    dMatrix3 tmp;
    // Serves the inertia and its inverse alike, because the inverse of a rotated matrix is the
    // rotated inverse.
    dMultiply0_333(tmp, R, M);
    dMultiply2_333(out, tmp, R);
}

// External force and torque with gravity and the gyroscopic term added. They are used twice: for
// the right-hand sides and again when the velocities are integrated.
struct BodyState {
    dBodyID body;
    float facc[3], tacc[3];
};

// `ends` holds each joint's two bodies as places in the island's body list
// (-1: the world), in the order the joint's rows take them.
void StepIsland(dBodyID* bodies, int nb, JointRef* joints, const int* ends, int nj, const World& w, float h) {
    const int mark = gQVODETempMemory.getTempMemCurrentMark();
    Limot* limots = (Limot*)Take((int)sizeof(Limot) * 2 * (nj + 1));
    if (!limots) return;
    int m = 0, feedbackRows = 0;
    // Rows of one joint lie together from j.first on. They are counted before anything is written,
    // because the arrays below are sized by m.
    for (int i = 0; i < nj; i++) {
        JointRef& j = joints[i];
        j.m = j.contact ? ContactRows(*j.contact) : UniversalRows(j.universal, limots + 2 * i);
        j.first = m;
        m += j.m;
        if (j.universal && dJointGetFeedback(j.universal)) feedbackRows += j.m;
    }
    float* acc = (float*)Take((int)sizeof(float) * 8 * nb);
    Row* rows = (Row*)Take((int)sizeof(Row) * m);
    InvMassData* inv = (InvMassData*)Take((int)sizeof(InvMassData) * nb);
    BodyState* st = (BodyState*)Take((int)sizeof(BodyState) * nb);
    // The solver scales the Jacobians in place, so joints with feedback keep an unscaled copy, 12
    // floats a row, for working out their forces afterwards.
    float* jcopy = feedbackRows ? (float*)Take((int)sizeof(float) * 12 * feedbackRows) : nullptr;
    // On failure the island's bodies stay where they are and keep the forces gathered in ODE.
    if (!acc || (m && !rows) || !inv || !st || (feedbackRows && !jcopy)) {
        gQVODETempMemory.freeTempMemToMark(mark);
        return;
    }
    const float fps = w.fps;
    for (int i = 0; i < nb; i++) {
        dBodyID b = bodies[i];
        const dReal* R = dBodyGetRotation(b);
        dMass mass;
        dBodyGetMass(b, &mass);
        dReal invBody[12], invWorld[12] = {};
        InvMassData& im = inv[i];
        // A kinematic or massless body gets zero inverse mass and inertia: constraints and forces
        // do not change its velocity, but it still moves by it.
        const bool kin = dBodyIsKinematic(b) || !(mass.mass > 0);
        im.invMass = kin ? 0.0f : (float)(1.0 / mass.mass);
        if (!kin && Invert3(mass.I, invBody)) {
            ToWorld(R, invBody, invWorld);
            for (int k = 0; k < 12; k++) im.invI[k] = (float)invWorld[k];
        } else {
            memset(im.invI, 0, sizeof im.invI);
        }
        st[i].body = b;
        const dReal* f = dBodyGetForce(b);
        const dReal* t = dBodyGetTorque(b);
        for (int k = 0; k < 3; k++) {
            st[i].facc[k] = (float)f[k];
            st[i].tacc[k] = (float)t[k];
        }
        if (dBodyGetGravityMode(b) && !kin)
            for (int k = 0; k < 3; k++) st[i].facc[k] += (float)(mass.mass * w.gravity[k]);
        if (dBodyGetGyroscopicMode(b) && !kin) {
            dReal Iw[12];
            ToWorld(R, mass.I, Iw);
            const dReal* av = dBodyGetAngularVel(b);
            dVector3 L, gyro;
            dMultiply0_331(L, Iw, av);
            dCalcVectorCross3(gyro, av, L);
            for (int k = 0; k < 3; k++) st[i].tacc[k] -= (float)gyro[k];
        }
        // For now acc holds v / h + M^-1 f, the acceleration scale on which the right-hand sides
        // are formed. With h = 0.01, a speed of -1 and gravity of -10 it is -100 - 10 = -110, so a
        // resting contact facing up asks for 110.
        if (m > 0) {
            const dReal* v = dBodyGetLinearVel(b);
            const dReal* av = dBodyGetAngularVel(b);
            float* a = acc + 8 * i;
            for (int k = 0; k < 3; k++) {
                a[k] = (float)v[k] * fps + im.invMass * st[i].facc[k];
                a[4 + k] = im.invI[4 * k] * st[i].tacc[0] + im.invI[4 * k + 1] * st[i].tacc[1] +
                           im.invI[4 * k + 2] * st[i].tacc[2] + (float)av[k] * fps;
            }
            a[3] = a[7] = 0;
        }
    }
    float* jc = jcopy;
    for (int i = 0; i < nj; i++) {
        JointRef& j = joints[i];
        if (j.m == 0) continue;
        const int i1 = ends[2 * i], i2 = ends[2 * i + 1];
        // Each row starts from 0.9 of its joint's stored multiplier; a world end gets index -1 and
        // no accumulator.
        for (int r = 0; r < j.m; r++)
            rows[j.first + r].Clear(w.cfm, 0.9f * j.lambda[r], i1, i1 >= 0 ? acc + 8 * i1 : nullptr, i2,
                                    i2 >= 0 ? acc + 8 * i2 : nullptr);
        if (j.contact) {
            contactGetInfo3(j, rows + j.first, w);
        } else {
            universalGetInfo3(j, rows + j.first, w, limots + 2 * i);
        }
        for (int r = 0; r < j.m; r++) {
            Row& row = rows[j.first + r];
            // The row writers number rows within the joint, the solver within the island: 0
            // becomes 7 for a joint whose first row is 7.
            if (row.findex >= 0) row.findex += j.first;
            float jv = 0;
            if (row.acc1)
                for (int k = 0; k < 3; k++) jv += row.J1l[k] * row.acc1[k] + row.J1a[k] * row.acc1[4 + k];
            if (row.acc2)
                for (int k = 0; k < 3; k++) jv += row.J2l[k] * row.acc2[k] + row.J2a[k] * row.acc2[4 + k];
            // c is a speed, so fps brings it to the scale of jv. This must come after the row
            // writer, which sets c and may replace cfm.
            row.rhs() = row.c() * fps - jv;
            row.cfm() *= fps;
        }
        if (j.universal && dJointGetFeedback(j.universal))
            for (int r = 0; r < j.m; r++, jc += 12) {
                const Row& row = rows[j.first + r];
                memcpy(jc, row.J1l, 3 * sizeof(float));
                memcpy(jc + 3, row.J1a, 3 * sizeof(float));
                memcpy(jc + 6, row.J2l, 3 * sizeof(float));
                memcpy(jc + 9, row.J2a, 3 * sizeof(float));
            }
    }
    // The solver adds the warm start and its own changes to acc, so the values used for the
    // right-hand sides have to go first. Without rows it stays zero and the bodies move freely.
    memset(acc, 0, sizeof(float) * 8 * nb);
    if (m > 0) {
        RowSolverParams params;
        params.iterations = dWorldGetQuickStepNumIterations(w.world);
        params.w = (float)dWorldGetQuickStepW(w.world);
        params.tolerance = g_ODE_SORErrorTolerance;
        const int it = SOR_LCP_PI(m, nb, rows, inv, params);
        if (it < 0) {
            gQVODETempMemory.freeTempMemToMark(mark);
            return;
        }
        g_RowStepStats.solves++;
        g_RowStepStats.iterations += it;
        g_RowStepStats.rows += m;
    }
    jc = jcopy;
    for (int i = 0; i < nj; i++) {
        JointRef& j = joints[i];
        for (int r = 0; r < j.m && r < (j.contact ? 3 : 6); r++) j.lambda[r] = rows[j.first + r].lambda();
        dJointFeedback* fb = j.universal ? dJointGetFeedback(j.universal) : nullptr;
        if (!fb) continue;
        float f1[3] = {0, 0, 0}, t1[3] = {0, 0, 0}, f2[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        // Force and torque are the unscaled Jacobian rows times their multipliers. jc visits the
        // same joints in the same order as when the copy was made, which keeps rows and copies in
        // step.
        for (int r = 0; r < j.m; r++, jc += 12) {
            const float l = rows[j.first + r].lambda();
            for (int k = 0; k < 3; k++) {
                f1[k] += l * jc[k];
                t1[k] += l * jc[3 + k];
                f2[k] += l * jc[6 + k];
                t2[k] += l * jc[9 + k];
            }
        }
        for (int k = 0; k < 3; k++) {
            fb->f1[k] = f1[k];
            fb->t1[k] = t1[k];
            fb->f2[k] = j.body[1] ? f2[k] : 0;
            fb->t2[k] = j.body[1] ? t2[k] : 0;
        }
    }
    for (int i = 0; i < nb; i++) {
        dBodyID b = bodies[i];
        const InvMassData& im = inv[i];
        const dReal* v = dBodyGetLinearVel(b);
        const dReal* av = dBodyGetAngularVel(b);
        const float* a = acc + 8 * i;
        dVector3 nv, nw;
        float th[3];
        for (int k = 0; k < 3; k++) th[k] = st[i].tacc[k] * h;
        for (int k = 0; k < 3; k++) {
            // Adds the constraint part from acc and the external part to the old velocity. For the
            // falling body above: -1 + 0.01 * 110 + 0.01 * -10 = 0.
            nv[k] = v[k] + h * a[k] + h * im.invMass * st[i].facc[k];
            nw[k] = av[k] + h * a[4 + k] + im.invI[4 * k] * th[0] + im.invI[4 * k + 1] * th[1] +
                    im.invI[4 * k + 2] * th[2];
        }
        // One infinite or NaN part makes the sum non-finite; the body then keeps its old velocity
        // and place for this step. QVODE_StepBody reads the velocity back from the body, so the
        // new one is set first.
        if (std::isfinite(nv[0] + nv[1] + nv[2]) && std::isfinite(nw[0] + nw[1] + nw[2])) {
            dBodySetLinearVel(b, nv[0], nv[1], nv[2]);
            dBodySetAngularVel(b, nw[0], nw[1], nw[2]);
            QVODE_StepBody(b, h);
        }
        dBodySetForce(b, 0, 0, 0);
        dBodySetTorque(b, 0, 0, 0);
    }
    gQVODETempMemory.freeTempMemToMark(mark);
}

// Finds the root of an island, pointing i at its grandparent on the way so that later searches are
// shorter: in the chain 0, 1, 2, 3 a search from 0 links 0 to 2 and then goes on from 2.
int Find(int* parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

// Groups the bodies with union-find, sorts bodies and joints into one run per island and steps the
// islands one after another. A step that is zero, negative or NaN does nothing, and so does a lack
// of arena memory for the tables.
void QVRowStep(dWorldID world, dBodyID* all, int n, QVRowJoint* joints, int nj, float h) {
    if (!world || !(h > 0)) return;
    World w;
    w.world = world;
    w.fps = 1.0f / h;
    w.erp = (float)dWorldGetERP(world);
    w.cfm = (float)dWorldGetCFM(world);
    w.maxVel = (float)dWorldGetContactMaxCorrectingVel(world);
    if (!(w.maxVel < (float)dInfinity)) w.maxVel = INFINITY;
    w.layer = (float)dWorldGetContactSurfaceLayer(world);
    dWorldGetGravity(world, w.gravity);
    const int mark = gQVODETempMemory.getTempMemCurrentMark();
    // Bodies are found by address through a sorted copy; islands, their bodies
    // and joints keep the order they were given in, so that a step does not
    // depend on where the bodies happen to lie in memory.
    int* byAddress = (int*)Take((int)sizeof(int) * (n + 1));
    if (!byAddress) {
        gQVODETempMemory.freeTempMemToMark(mark);
        return;
    }
    for (int i = 0; i < n; i++) byAddress[i] = i;
    std::sort(byAddress, byAddress + n, [&](int x, int y) { return all[x] < all[y]; });
    // Gives -1, the same as for the world, for a body that is not in `all`.
    auto index = [&](dBodyID b) -> int {
        if (!b) return -1;
        const int* it = std::lower_bound(byAddress, byAddress + n, b, [&](int x, dBodyID v) { return all[x] < v; });
        return it != byAddress + n && all[*it] == b ? *it : -1;
    };
    for (int i = 0; i < nj; i++) {
        JointRef& j = joints[i];
        // ODE keeps the body of a joint to the world in the first slot.
        if (!j.body[0] && j.universal) std::swap(j.body[0], j.body[1]);
    }
    // A joint to an awake body wakes the other.
    for (int i = 0; i < nj; i++) {
        dBodyID a = joints[i].body[0], b = joints[i].body[1];
        if (a && b && dBodyIsEnabled(a) != dBodyIsEnabled(b)) QVODE_BodyEnable(dBodyIsEnabled(a) ? b : a);
    }
    // One element more than needed keeps the sizes above zero when there are no bodies or joints,
    // for which Take would return null.
    int* parent = (int*)Take((int)sizeof(int) * (n + 1));
    int* islandOf = (int*)Take((int)sizeof(int) * (nj + 1));
    int* jointEnds = (int*)Take((int)sizeof(int) * 2 * (nj + 1));
    dBodyID* islandBodies = (dBodyID*)Take((int)sizeof(dBodyID) * (n + 1));
    JointRef* islandJoints = (JointRef*)Take((int)sizeof(JointRef) * (nj + 1));
    if (!parent || !islandOf || !jointEnds || !islandBodies || !islandJoints) {
        gQVODETempMemory.freeTempMemToMark(mark);
        return;
    }
    for (int i = 0; i < n; i++) parent[i] = i;
    for (int i = 0; i < nj; i++) {
        int a = index(joints[i].body[0]), b = index(joints[i].body[1]);
        // A contact to the world through its second slot is stepped with its body first.
        if (a < 0) std::swap(a, b);
        jointEnds[2 * i] = a;
        jointEnds[2 * i + 1] = b;
        // Holds a body, not yet a root, since later joints may still merge islands; Find is
        // applied once the loop is done. With both ends at -1 the joint is left out.
        islandOf[i] = a;
        // Bodies at rest are not merged, so each stays an island of its own and does not link the
        // awake islands that touch it.
        if (a >= 0 && b >= 0 && dBodyIsEnabled(all[a]) && dBodyIsEnabled(all[b]))
            parent[Find(parent, a)] = Find(parent, b);
    }
    // Bodies and joints bucketed by their island's root.
    int* start = (int*)Take((int)sizeof(int) * (n + 1));
    int* jstart = (int*)Take((int)sizeof(int) * (n + 1));
    int* fill = (int*)Take((int)sizeof(int) * (n + 1));
    int* localOf = (int*)Take((int)sizeof(int) * (n + 1));
    int* islandEnds = (int*)Take((int)sizeof(int) * 2 * (nj + 1));
    if (!start || !jstart || !fill || !localOf || !islandEnds) {
        gQVODETempMemory.freeTempMemToMark(mark);
        return;
    }
    memset(start, 0, sizeof(int) * (n + 1));
    memset(jstart, 0, sizeof(int) * (n + 1));
    // Counting sort: sizes go one place past the root, and running sums turn them into starts. If
    // bodies 0 and 2 share root 2 and body 1 is alone, the sizes 0, 0, 1, 2 become starts 0, 0, 1,
    // 3: root 1 owns slot 0 and root 2 owns slots 1 and 2.
    for (int i = 0; i < n; i++) start[Find(parent, i) + 1]++;
    for (int i = 0; i < nj; i++)
        if (islandOf[i] >= 0) jstart[Find(parent, islandOf[i]) + 1]++;
    for (int i = 0; i < n; i++) {
        start[i + 1] += start[i];
        jstart[i + 1] += jstart[i];
    }
    // fill moves on as slots are taken, while start must stay as it is to give the ranges below.
    memcpy(fill, start, sizeof(int) * n);
    for (int i = 0; i < n; i++) {
        const int root = Find(parent, i);
        localOf[i] = fill[root] - start[root];
        islandBodies[fill[root]++] = all[i];
    }
    memcpy(fill, jstart, sizeof(int) * n);
    for (int i = 0; i < nj; i++) {
        if (islandOf[i] < 0) continue;
        const int k = fill[Find(parent, islandOf[i])]++;
        islandJoints[k] = joints[i];
        for (int e = 0; e < 2; e++) {
            const int b = jointEnds[2 * i + e];
            islandEnds[2 * k + e] = b >= 0 ? localOf[b] : -1;
        }
    }
    g_RowStepStats.steps++;
    for (int root = 0; root < n; root++) {
        // Looking at the root is enough, because only enabled bodies were merged.
        if (Find(parent, root) != root || !dBodyIsEnabled(all[root])) continue;
        g_RowStepStats.islands++;
        // StepIsland gives its memory back before the next one starts, so the arena has to hold
        // the tables and one island at a time.
        StepIsland(islandBodies + start[root], start[root + 1] - start[root], islandJoints + jstart[root],
                   islandEnds + 2 * jstart[root], jstart[root + 1] - jstart[root], w, h);
    }
    gQVODETempMemory.freeTempMemToMark(mark);
}
