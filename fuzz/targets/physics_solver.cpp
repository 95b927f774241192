// The swept capsule's colliders and the row solver. The input is read as a
// stream of floats (and a few control bytes): first a swept capsule and a
// partner (sphere, box or capsule) with their sizes, places and turns, both
// flags, collided in both orders; then up to 4 bodies and 32 constraint rows
// solved by the row solver. Contacts must be finite, and no multiplier the
// solver keeps may be NaN.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "qv/physics/QVODE.h"
#include "qv/physics/QVRowSolver.h"
#include "qv/physics/QVSweptCapsule.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (!n) return 0;
        n--;
        return *p++;
    }
    float Float() {
        float f = 0;
        if (n >= 4) {
            memcpy(&f, p, 4);
            p += 4;
            n -= 4;
        } else {
            n = 0;
        }
        return f;
    }
    // ODE refuses non-finite or negative sizes outright: shapes keep to what
    // the game can make.
    float Size() {
        const float f = std::fabs(Float());
        return std::isfinite(f) ? std::fmin(std::fmax(f, 0.01f), 1e4f) : 1.0f;
    }
    float Coord() {
        const float f = Float();
        return std::isfinite(f) ? std::fmax(-1e4f, std::fmin(f, 1e4f)) : 0.0f;
    }
};

void Place(dGeomID g, Reader& in) {
    const float x = in.Coord(), y = in.Coord(), z = in.Coord();
    dGeomSetPosition(g, x, y, z);
    dMatrix3 R;
    dRFromEulerAngles(R, in.Coord(), in.Coord(), in.Coord());
    dGeomSetRotation(g, R);
}

void CheckContacts(const dContactGeom* c, int n) {
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++)
            if (!std::isfinite(c[i].pos[k]) || !std::isfinite(c[i].normal[k]) || !std::isfinite(c[i].depth)) abort();
}

void Colliders(Reader& in) {
    dGeomID sweep = dCreateSweptCapsule(nullptr, 1, 1);
    if (!sweep) abort();
    dGeomSweptCapsuleSetParams(sweep, in.Size(), in.Size());
    Place(sweep, in);
    const uint8_t flags = in.Byte();
    dGeomCapsuleSetSwept(sweep, flags & 1);
    dGeomCapsuleSetWantsEdgeNormals(sweep, flags & 2);
    dGeomID other;
    switch (in.Byte() % 4) {
    case 0: other = dCreateSphere(nullptr, in.Size()); break;
    case 1: {
        const float a = in.Size(), b = in.Size(), c = in.Size();
        other = dCreateBox(nullptr, a, b, c);
        break;
    }
    case 2: {
        const float r = in.Size(), l = in.Size();
        other = dCreateCapsule(nullptr, r, l);
        break;
    }
    default: other = dCreateSweptCapsule(nullptr, in.Size(), in.Size()); break;
    }
    Place(other, in);
    dContactGeom c[8];
    const int capacity = 1 + in.Byte() % 8;
    CheckContacts(c, dCollide(sweep, other, capacity, c, sizeof(dContactGeom)));
    CheckContacts(c, dCollide(other, sweep, capacity, c, sizeof(dContactGeom)));
    dGeomDestroy(other);
    dGeomDestroy(sweep);
}

void Solver(Reader& in) {
    const int nb = 1 + in.Byte() % 4;
    const int m = in.Byte() % 33;
    InvMassData im[4];
    float acc[4][8];
    for (int b = 0; b < nb; b++) {
        im[b].invMass = in.Float();
        for (float& f : im[b].invI) f = in.Float();
        for (float& f : acc[b]) f = 0;
    }
    Row rows[32];
    for (int i = 0; i < m; i++) {
        Row& r = rows[i];
        const int b1 = in.Byte() % (nb + 1) - 1, b2 = in.Byte() % (nb + 1) - 1;
        r.Clear(in.Float(), in.Float(), b1, b1 >= 0 ? acc[b1] : nullptr, b2, b2 >= 0 ? acc[b2] : nullptr);
        for (float* v : {r.J1l, r.J1a, r.J2l, r.J2a})
            for (int k = 0; k < 3; k++) v[k] = in.Float();
        r.rhs() = in.Float();
        r.lo() = in.Float();
        r.hi() = in.Float();
        const uint8_t link = in.Byte();
        r.findex = link < 64 ? link % 33 - 1 : -1;
    }
    RowSolverParams params;
    params.iterations = 1 + in.Byte() % 30;
    const float w = in.Float();
    params.w = std::isfinite(w) ? w : 1.3f;
    gQVODETempMemory.resetTempMem();
    SOR_LCP_PI(m, nb, rows, im, params);
    if (gQVODETempMemory.getTempMemCurrentMark() != 0) abort();
    for (int i = 0; i < m; i++)
        if (std::isnan(rows[i].lambda())) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (QVODE_SweptCapsuleClass() < 0) QVODE_Start();
    Reader in{data, size};
    Colliders(in);
    Solver(in);
    return 0;
}
