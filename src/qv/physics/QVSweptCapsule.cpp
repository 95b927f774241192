/*
 * Adds to ODE a capsule geom that can also act as a sphere swept along the capsule's axis. ODE
 * asks Collider for a pair test and Aabb for the bounds; the tests turn the geom into a Sweep,
 * find the nearest points, and then either report an ordinary overlap or, with the swept flag set,
 * the first touch seen from the start. The class number in sClass is shared by all of it, so the
 * class must be registered before a geom can be created. Size and flags live in the geom's own
 * class data.
 */
#include "qv/physics/QVSweptCapsule.h"

#include <cmath>

namespace {

struct SweptData {
    dReal radius;
    dReal length;
    unsigned int flags;
};

// Negative while the class is unregistered; creation and the type checks test for that.
int sClass = -1;

SweptData* Data(dGeomID g) { return (SweptData*)dGeomGetClassData(g); }

dReal Dot(const dReal* a, const dReal* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
dReal Len(const dReal* a) { return std::sqrt(Dot(a, a)); }
void Sub(dReal* out, const dReal* a, const dReal* b) {
    for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}
void Mad(dReal* out, const dReal* a, const dReal* d, dReal s) {
    for (int i = 0; i < 3; i++) out[i] = a[i] + d[i] * s;
}
void Set(dReal* out, const dReal* a) {
    for (int i = 0; i < 3; i++) out[i] = a[i];
}

// The capsule's sweep: start, end, direction, radius and length, for our
// class or ODE's capsule.
struct Sweep {
    // S and E are the centres of the end spheres and d is the unit direction from S to E. It comes
    // from the rotation, so it holds even at zero length. L excludes the caps.
    dVector3 S, E, d;
    dReal r, L;
    unsigned int flags;
};

void GetSweep(dGeomID g, Sweep& s) {
    const dReal* P = dGeomGetPosition(g);
    const dReal* R = dGeomGetRotation(g);
    if (dGeomGetClass(g) == sClass) {
        s.r = Data(g)->radius;
        s.L = Data(g)->length;
        s.flags = Data(g)->flags;
    } else {
        dGeomCapsuleGetParams(g, &s.r, &s.L);
        s.flags = 0;
    }
    // The capsule's axis is the third column of the 3x4 rotation, and the sweep runs from its
    // positive end to its negative one. Unrotated at the origin with length 2, S is (0,0,1), E is
    // (0,0,-1) and d is (0,0,-1).
    const dReal a[3] = {R[2], R[6], R[10]};
    Mad(s.S, P, a, s.L * 0.5);
    Mad(s.E, P, a, -s.L * 0.5);
    for (int i = 0; i < 3; i++) s.d[i] = -a[i];
    s.S[3] = s.E[3] = s.d[3] = 0;
}

void Fill(dContactGeom* c, dGeomID g1, dGeomID g2, const dReal* pos, const dReal* normal, dReal depth) {
    Set(c->pos, pos);
    Set(c->normal, normal);
    c->pos[3] = c->normal[3] = 0;
    c->depth = depth;
    c->g1 = g1;
    c->g2 = g2;
    c->side1 = c->side2 = -1;
}

// Two spheres as ODE's sphere test: the normal points from the second to the first.
int Spheres(const dReal* p1, dReal r1, const dReal* p2, dReal r2, dGeomID g1, dGeomID g2, dContactGeom* c) {
    dVector3 v;
    Sub(v, p1, p2);
    const dReal d = Len(v);
    if (!(d <= r1 + r2)) return 0;
    // Coinciding centres give no direction, and dividing by d would fail, so a fixed axis is used
    // with full depth.
    if (d <= 0) {
        const dReal n[3] = {1, 0, 0};
        Fill(c, g1, g2, p1, n, r1 + r2);
        return 1;
    }
    const dReal n[3] = {v[0] / d, v[1] / d, v[2] / d};
    dVector3 pos;
    // The contact lies midway between the two surfaces along the normal. With r1 = 1, r2 = 0 and d
    // = 0.5 the offset is -0.75, halfway between -1 and -0.5, and the depth is 0.5.
    Mad(pos, p1, n, 0.5 * (r2 - r1 - d));
    Fill(c, g1, g2, pos, n, r1 + r2 - d);
    return 1;
}

// The point of the segment S-E nearest to p.
void NearestOnSegment(const Sweep& s, const dReal* p, dReal* out) {
    dVector3 se, sp;
    Sub(se, s.E, s.S);
    Sub(sp, p, s.S);
    const dReal l2 = Dot(se, se);
    dReal t = l2 > 0 ? Dot(sp, se) / l2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    Mad(out, s.S, se, t);
}

int CollideSphere(dGeomID o1, dGeomID o2, int flags, dContactGeom* contact, int) {
    if ((flags & 0xffff) < 1) return 0;
    Sweep s;
    GetSweep(o1, s);
    const dReal* C = dGeomGetPosition(o2);
    const dReal rs = dGeomSphereGetRadius(o2);
    if (!(s.flags & QVGF_Swept)) {
        dVector3 p;
        NearestOnSegment(s, C, p);
        return Spheres(p, s.r, C, rs, o1, o2, contact);
    }
    // Here t is a distance along the unbounded axis line, not a fraction, so F may lie past either
    // end; the swept test itself applies the limits of the sweep.
    dReal t;
    const dReal dist = dCalcPerpDist(s.S, s.E, C, &t);
    if (!(dist <= rs + s.r)) return 0;
    dVector3 F;
    Mad(F, s.S, s.d, t);
    const int n = dCollideSweptSphereSphere(C, rs, F, o1, s.S, s.E, s.d, contact);
    // The swept test knows the other shape only as a centre and radius and leaves g2 null.
    if (n) contact->g2 = o2;
    return n;
}

int CollideBox(dGeomID o1, dGeomID o2, int flags, dContactGeom* contact, int skip) {
    const int capacity = flags & 0xffff;
    if (capacity < 1) return 0;
    Sweep s;
    GetSweep(o1, s);
    dVector3 sides, c, b, bl;
    dGeomBoxGetLengths(o2, sides);
    const dReal* R = dGeomGetRotation(o2);
    QVODE_SegmentBoxClosest(s.S, s.E, dGeomGetPosition(o2), R, sides, c, b, bl);
    if (!(s.flags & QVGF_Swept)) return Spheres(c, s.r, b, 0, o1, o2, contact);
    dVector3 cb;
    Sub(cb, c, b);
    const dReal dist = Len(cb);
    if (!(dist <= s.r)) return 0;
    // The box point lies on one face, on two at an edge or on three at a corner, and each gives a
    // contact. With half sides of 1 and bl = (1, -1, 0.3), faces 0 and 1 are taken with signs 1
    // and -1.
    int faces[3], signs[3], nf = 0;
    for (int i = 0; i < 3; i++)
        if (sides[i] * 0.5 - std::fabs(bl[i]) < 0.00001) {
            faces[nf] = i;
            signs[nf++] = bl[i] < 0 ? -1 : 1;
        }
    // The point is inside the box, as when the sweep starts there: take the face with the least
    // distance left. With half sides of 1 and bl = (0.2, -0.9, 0) that is the negative y face.
    if (nf == 0) {
        int best = 0;
        for (int i = 1; i < 3; i++)
            if (sides[i] * 0.5 - std::fabs(bl[i]) < sides[best] * 0.5 - std::fabs(bl[best])) best = i;
        faces[0] = best;
        signs[0] = bl[best] < 0 ? -1 : 1;
        nf = 1;
    }
    const dReal depth = s.r - dist;
    dVector3 toStart;
    Sub(toStart, s.S, b);
    const dReal ls = Len(toStart);
    // With edge normals on, contacts at an edge or corner point from the box towards the sweep's
    // start instead of along the face normals. A start lying on the box point has no such
    // direction and falls back to the faces.
    const bool edge = nf > 1 && (s.flags & QVGF_EdgeNormals) && ls > 0;
    int n = 0;
    for (int f = 0; f < nf && n < capacity; f++, n++) {
        // ODE's skip is the stride in bytes between contacts, which may sit inside larger records.
        dContactGeom* k = (dContactGeom*)((char*)contact + n * skip);
        dReal normal[3];
        if (edge) {
            for (int i = 0; i < 3; i++) normal[i] = toStart[i] / ls;
        } else {
            // Column i of the rotation is the box's axis i in world space.
            for (int i = 0; i < 3; i++) normal[i] = R[4 * i + faces[f]] * signs[f];
        }
        Fill(k, o1, o2, b, normal, depth);
    }
    return n;
}

int CollideCapsule(dGeomID o1, dGeomID o2, int flags, dContactGeom* contact, int) {
    if ((flags & 0xffff) < 1) return 0;
    Sweep s, o;
    GetSweep(o1, s);
    GetSweep(o2, o);
    dVector3 cs, co;
    // The other capsule is reduced to a sphere at its nearest point. Only the flags of o1 select
    // the swept test; those of o2 are not looked at.
    dClosestLineSegmentPoints(s.S, s.E, o.S, o.E, cs, co);
    if (!(s.flags & QVGF_Swept)) return Spheres(cs, s.r, co, o.r, o1, o2, contact);
    const int n = dCollideSweptSphereSphere(co, o.r, cs, o1, s.S, s.E, s.d, contact);
    if (n) contact->g2 = o2;
    return n;
}

int CollideSwept(dGeomID o1, dGeomID o2, int flags, dContactGeom* contact, int skip) {
    return CollideCapsule(o1, o2, flags, contact, skip);
}

dColliderFn* Collider(int num) {
    if (num == dSphereClass) return CollideSphere;
    if (num == dBoxClass) return CollideBox;
    if (num == dCapsuleClass) return CollideCapsule;
    if (num == sClass && sClass >= 0) return CollideSwept;
    return nullptr;
}

void Aabb(dGeomID g, dReal aabb[6]) {
    const dReal* P = dGeomGetPosition(g);
    const dReal* R = dGeomGetRotation(g);
    const SweptData* d = Data(g);
    for (int i = 0; i < 3; i++) {
        // Half the axis's extent along this world axis, plus the radius. Upright with length 2 and
        // radius 0.5, that is 1.5 in z and 0.5 in x and y.
        const dReal e = std::fabs(R[4 * i + 2]) * d->length * 0.5 + d->radius;
        aabb[2 * i] = P[i] - e;
        aabb[2 * i + 1] = P[i] + e;
    }
}

}  // namespace

void QVODE_RegisterSweptCapsuleClass() {
    if (sClass >= 0) return;
    // ODE asks the class for its colliders the first time it meets a partner,
    // when the class number is known.
    dGeomClass c = {};
    c.bytes = sizeof(SweptData);
    c.collider = Collider;
    c.aabb = Aabb;
    sClass = dCreateGeomClass(&c);
}

// Until the class is registered again, creation returns null and no geom counts as a swept
// capsule.
void QVODE_ForgetSweptCapsuleClass() { sClass = -1; }
int QVODE_SweptCapsuleClass() { return sClass; }

dGeomID dCreateSweptCapsule(dSpaceID space, dReal radius, dReal length) {
    if (sClass < 0) return nullptr;
    dGeomID g = dCreateGeom(sClass);
    SweptData* d = Data(g);
    d->radius = radius;
    d->length = length;
    // A new geom behaves as a plain capsule until dGeomCapsuleSetSwept turns the sweep on.
    d->flags = 0;
    if (space) dSpaceAdd(space, g);
    return g;
}

bool dGeomIsSweptCapsule(dGeomID g) { return g && sClass >= 0 && dGeomGetClass(g) == sClass; }

void dGeomSweptCapsuleSetParams(dGeomID g, dReal radius, dReal length) {
    if (!dGeomIsSweptCapsule(g)) return;
    Data(g)->radius = radius;
    Data(g)->length = length;
    // The box is stale: moving the geom in place makes ODE ask for it again.
    const dReal* P = dGeomGetPosition(g);
    dGeomSetPosition(g, P[0], P[1], P[2]);
}

void dGeomSweptCapsuleGetParams(dGeomID g, dReal* radius, dReal* length) {
    *radius = dGeomIsSweptCapsule(g) ? Data(g)->radius : 0;
    *length = dGeomIsSweptCapsule(g) ? Data(g)->length : 0;
}

namespace {
void SetFlag(dGeomID g, unsigned int bit, int on) {
    if (!dGeomIsSweptCapsule(g)) return;
    if (on)
        Data(g)->flags |= bit;
    else
        Data(g)->flags &= ~bit;
}
}  // namespace

void dGeomCapsuleSetSwept(dGeomID g, int on) { SetFlag(g, QVGF_Swept, on); }
// Has an effect only in the box test, and there only while the swept flag is also set.
void dGeomCapsuleSetWantsEdgeNormals(dGeomID g, int on) { SetFlag(g, QVGF_EdgeNormals, on); }

dReal dCalcPerpDist(const dReal* a, const dReal* b, const dReal* p, dReal* t) {
    dVector3 ab, ap;
    Sub(ab, b, a);
    Sub(ap, p, a);
    const dReal L = Len(ab), q = Len(ap);
    if (L < 0.001) {
        *t = 0;
        return q;
    }
    *t = Dot(ap, ab) / L;
    const dReal h2 = q * q - *t * *t;
    return std::sqrt(h2 > 0 ? h2 : 0);
}

int dCollideSweptSphereSphere(const dReal* C, dReal rs, const dReal* F, dGeomID capsule, const dReal* S,
                              const dReal* E, const dReal* d, dContactGeom* contact) {
    dReal rc, length;
    if (dGeomIsSweptCapsule(capsule))
        dGeomSweptCapsuleGetParams(capsule, &rc, &length);
    else
        dGeomCapsuleGetParams(capsule, &rc, &length);
    (void)E;
    // The moving sphere touches the fixed one when their centres are R apart, so the sweep becomes
    // a point travelling from S against a sphere of radius R about C. The direction d must be of
    // unit length.
    const dReal R = rs + rc;
    dVector3 cf, w;
    Sub(cf, C, F);
    if (!(Len(cf) <= R)) return 0;
    Sub(w, C, S);
    const dReal e = Len(w);
    // Already overlapping at the start: the contact is reported there, with depth 0. Below 0.1 the
    // offset between the centres is too short to give a reliable normal, so the reverse of the
    // sweep is used.
    if (e < R) {
        dReal n[3];
        if (e > 0.1)
            for (int i = 0; i < 3; i++) n[i] = -w[i] / e;
        else
            for (int i = 0; i < 3; i++) n[i] = -d[i];
        dVector3 pos;
        Mad(pos, C, n, rs);
        Fill(contact, capsule, nullptr, pos, n, 0);
        return 1;
    }
    const dReal s = Dot(w, d);
    // The sphere lies behind a start that does not overlap it, so the sweep only moves away.
    if (s < 0) return 0;
    dReal h2 = e * e - s * s;
    if (h2 < 0) h2 = 0;
    const dReal k2 = R * R - h2;
    // Distance to the nearest approach, less the half chord inside the sphere of radius R. With w
    // = (3,0,-10), d = (0,0,-1) and R = 5: s = 10, h2 = 9, the half chord is 4 and travel is 6,
    // giving the normal (-0.6, 0, 0.8).
    const dReal travel = s - std::sqrt(k2 > 0 ? k2 : 0);
    if (!(travel <= length)) return 0;
    dVector3 T, n, pos;
    Mad(T, S, d, travel);
    for (int i = 0; i < 3; i++) n[i] = (T[i] - C[i]) / R;
    Mad(pos, T, n, -rc);
    Fill(contact, capsule, nullptr, pos, n, 0);
    return 1;
}

namespace {

// Squared distance of a point (box axes) from the box.
dReal BoxDist2(const dReal* p, const dReal* h) {
    dReal s = 0;
    for (int i = 0; i < 3; i++) {
        // An axis on which the point is within the half side adds nothing, so the result is zero
        // anywhere inside the box.
        const dReal e = std::fabs(p[i]) - h[i];
        if (e > 0) s += e * e;
    }
    return s;
}

}  // namespace

void QVODE_SegmentBoxClosest(const dReal* p0, const dReal* p1, const dReal* centre, const dReal* R,
                             const dReal* sides, dVector3 c, dVector3 b, dVector3 bLocal) {
    // The segment in box axes: local = Rᵀ (p - centre).
    dReal a[3], e[3], h[3];
    dVector3 d0, d1;
    Sub(d0, p0, centre);
    Sub(d1, p1, centre);
    for (int i = 0; i < 3; i++) {
        a[i] = R[i] * d0[0] + R[4 + i] * d0[1] + R[8 + i] * d0[2];
        const dReal q = R[i] * d1[0] + R[4 + i] * d1[1] + R[8 + i] * d1[2];
        e[i] = q - a[i];
        h[i] = sides[i] * 0.5;
    }
    // The distance from the box is convex along the segment: narrow the
    // bracket of its least value by thirds.
    dReal lo = 0, hi = 1;
    // Each pass keeps two thirds of the bracket, so about 69 passes reach 1e-12; the cap ends the
    // loop if rounding stalls it earlier.
    for (int k = 0; k < 80 && hi - lo > 1e-12; k++) {
        const dReal m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        dReal q1[3], q2[3];
        for (int i = 0; i < 3; i++) {
            q1[i] = a[i] + e[i] * m1;
            q2[i] = a[i] + e[i] * m2;
        }
        // Ties must keep the lower part. When the segment passes through the box a whole stretch
        // has distance zero, and this closes in on its first point from p0, which for the capsule
        // is where the sweep enters.
        if (BoxDist2(q1, h) <= BoxDist2(q2, h))
            hi = m2;
        else
            lo = m1;
    }
    const dReal t = (lo + hi) * 0.5;
    dReal q[3];
    for (int i = 0; i < 3; i++) {
        q[i] = a[i] + e[i] * t;
        bLocal[i] = q[i] < -h[i] ? -h[i] : q[i] > h[i] ? h[i] : q[i];
    }
    for (int i = 0; i < 3; i++) {
        c[i] = p0[i] + (p1[i] - p0[i]) * t;
        b[i] = centre[i] + R[4 * i] * bLocal[0] + R[4 * i + 1] * bLocal[1] + R[4 * i + 2] * bLocal[2];
    }
    c[3] = b[3] = bLocal[3] = 0;
}
