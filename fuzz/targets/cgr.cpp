// Collision models (.cgr): the loader's checks on any image, then every query
// type over whatever it accepted, at the centre, at the corners, outside the
// box, at points the input picks and with values that are not finite or are
// huge, both as a ground model and placed by a world matrix as a model item
// places it (every offset and index the queries follow must have been checked).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "../../tests/support/TestSweptBox.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

namespace {

// Receives the triangles GetGroundPoint reports. Adding the arguments into seen reads through the
// normal and verts pointers, so a bad one shows up here.
struct Sink : QVCollisionGroundHint {
    u32 seen = 0;
    void OnGroundTriangle(const ColGridData*, const QVVector3* normal, u32 tri, u32 matID, const u8* verts) override {
        seen += tri + matID + verts[0] + (normal->x == normal->x);
    }
};

// Builds an axis-aligned ellipsoid centred on c. toLocal inverts the matrix whose rows are scaled
// by the radii, so the surface point at c plus radii.x along x maps to (1, 0, 0) and the ellipsoid
// becomes a unit sphere. A zero radius makes that matrix singular.
QVCollisionEllipsoid Ellipsoid(const QVVector3& c, const QVVector3& radii) {
    QVCollisionEllipsoid e;
    e.matrix = Matrix::identity;
    e.matrix.SetTranslation(c);
    e.radii = radii;
    Matrix scaled = e.matrix;
    scaled.row[0] *= radii.x;
    scaled.row[1] *= radii.y;
    scaled.row[2] *= radii.z;
    e.toLocal.Inverse(&scaled);
    e.CreateAABB(nullptr);
    return e;
}

// Every query from `at` along `delta` with size `size`; `world` places the
// model as a model item does for the queries that use a world query.
void RunQueries(QVCollisionModel* m, const QVVector3& at, const QVVector3& delta, float size, const Matrix* world) {
    QVCollisionRay ray;
    ray.Init(at, at + delta, 0.0f, 0);
    QVCollisionResult r;
    r.Init();
    m->RayTest(ray, &r);
    r.Init();
    Sink sink;
    // Set only after the first RayTest, which therefore runs unplaced. From here pWorldQuery has
    // to be switched to the matching query before each call that uses it.
    m->pWorldMatrix = world;
    m->pWorldQuery = world ? &ray : nullptr;
    m->GetGroundPoint(ray, &r, &sink);
    QVCollisionRay sweep;
    sweep.Init(at, at + delta, size, 0x5);
    m->pWorldQuery = world ? &sweep : nullptr;
    r.Init();
    m->SweepSphereTest(sweep, &r, 1);
    r.Init();
    m->SweepSphereTest(sweep, &r, 0);
    // Start and end are the same point, so delta plays no part in the sphere tests.
    QVCollisionRay sphere;
    sphere.Init(at, at, size, 0);
    m->pWorldQuery = world ? &sphere : nullptr;
    QVCollisionResult results[8];
    for (QVCollisionResult& x : results) x.Init();
    m->SphereTest(sphere, results, 8);
    // The contact, box and ellipsoid tests below run without a world query, though pWorldMatrix
    // stays set until the end.
    m->pWorldQuery = nullptr;
    QVContact contacts[16];
    m->SphereContactTest(sphere, contacts, 16);
    m->CapsuleContactTest(sweep, contacts, 16);
    QVCollisionBox box;
    Matrix turned = Matrix::identity;
    // 0.8 and 0.6 give unit rows (0.64 + 0.36 = 1) at right angles, so the box is turned about y
    // without being scaled.
    const float c = 0.8f, s = 0.6f;
    turned.row[0].Set(c, 0, -s);
    turned.row[2].Set(s, 0, c);
    turned.SetTranslation(at);
    box.Init(turned, QVVector3(size, 0.5f * size, size), 0);
    m->BoxContactTest(box, contacts, 16);
    for (QVCollisionResult& x : results) x.Init();
    m->BoxTest(box, results, 8);
    QVSweptBox swept = TestSweptBox(at, at + delta, size);
    QVBestResult corners[8]{}, edges[12]{}, faces[6]{};
    for (QVBestResult& b : corners) b.time = 1.0f;
    for (QVBestResult& b : edges) b.time = 1.0f;
    for (QVBestResult& b : faces) b.time = 1.0f;
    m->SweepBoxTest(swept, corners, edges, faces, 0, nullptr);
    QVCollisionEllipsoid set[2] = {Ellipsoid(at, QVVector3(size, 0.5f * size, size)),
                                   Ellipsoid(at + delta, QVVector3(size, size, size))};
    for (QVCollisionResult& x : results) x.Init();
    m->EllipsoidsTest(set, 2, QVCollisionEllipsoid::GetTotalAABB(set, 2), results);
    // The model outlives this call, while the queries are locals: a pointer left behind would
    // dangle in the next RayTest.
    m->pWorldMatrix = nullptr;
    m->pWorldQuery = nullptr;
}

// Maps an input byte to a place along the box: 0 gives -0.25, 51 gives 0.05 and 255 gives 1.25, so
// picks can fall a little outside. The multiplier spreads the picks: with 100 bytes, i = 1 reads
// byte 19 and i = 2 byte 38. Empty input returns early, which also avoids a modulo by zero.
float Fraction(const uint8_t* data, size_t size, size_t i) {
    if (!size) return 0.5f;
    return (float)data[(i * 7919u) % size] / 255.0f * 1.5f - 0.25f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    // The extra byte keeps the request above zero for an empty input.
    void* buffer = QVArchive_AllocBuffer((int)size + 1, false);
    if (!buffer) return 0;
    if (size) memcpy(buffer, data, size);
    QVCollisionModel* m = QVCollisionModel::CreateFromImage("fuzz.cgr", buffer, (int)size);
    if (!m) return 0;
    const QVVector3 lo = m->aabb.min, hi = m->aabb.max, span = hi - lo;
    auto point = [&](float fx, float fy, float fz) {
        return QVVector3(lo.x + span.x * fx, lo.y + span.y * fy, lo.z + span.z * fz);
    };
    const float nan = NAN, inf = INFINITY;
    const QVVector3 points[] = {
        point(0.5f, 0.5f, 0.5f),     point(0, 0, 0),           point(1, 1, 1),
        point(0.1f, 0.9f, 0.3f),     point(0.93f, 0.2f, 0.71f), point(-0.5f, 0.5f, 1.5f),
        point(Fraction(data, size, 1), Fraction(data, size, 2), Fraction(data, size, 3)),
        point(Fraction(data, size, 4), Fraction(data, size, 5), Fraction(data, size, 6)),
        QVVector3(nan, 0, 0),        QVVector3(inf, -inf, 0),  QVVector3(1e30f, 1e30f, -1e30f),
    };
    const QVVector3 deltas[] = {
        QVVector3(0.1f, -2.0f, 0.05f), span * 1.2f, QVVector3(-span.x, -0.3f * span.y, 0.0f),
        QVVector3(0, 0, 0),           QVVector3(nan, 1, 0), QVVector3(3e38f, -3e38f, 1e20f),
    };
    const float sizes[] = {0.5f, 0.0f, 1e30f, nan};
    Matrix world = Matrix::identity;
    // A quarter turn about y with a uniform scale of 2.
    world.row[0].Set(0.0f, 0.0f, -2.0f);
    world.row[2].Set(2.0f, 0.0f, 0.0f);
    world.row[1].Set(0.0f, 2.0f, 0.0f);
    world.SetTranslation(QVVector3(5, -3, 7));
    int n = 0;
    for (const QVVector3& at : points)
        for (const QVVector3& delta : deltas) {
            // n drives both size and placement: even runs use 0.5 or 1e30 without the world
            // matrix, odd runs use 0 or NaN with it.
            const float radius = sizes[n % 4];
            RunQueries(m, at, delta, radius, (n & 1) ? &world : nullptr);
            n++;
        }
    // The host index must answer rays exactly as the plain walk does.
    const int numRays = (int)(sizeof points / sizeof points[0]) * (int)(sizeof deltas / sizeof deltas[0]);
    bool indexedHit[numRays];
    QVCollisionResult indexed[numRays];
    for (int pass = 0; pass < 2; pass++) {
        int i = 0;
        for (const QVVector3& at : points)
            for (const QVVector3& delta : deltas) {
                QVCollisionRay ray;
                // The last argument depends only on i, so both passes cast identical rays; every
                // third one uses 0x5.
                ray.Init(at, at + delta, 0.0f, i % 3 ? 0u : 0x5u);
                QVCollisionResult r;
                r.Init();
                bool hit = m->RayTest(ray, &r);
                if (pass == 0) {
                    indexedHit[i] = hit;
                    indexed[i] = r;
                } else if (hit != indexedHit[i] || memcmp(&r.pos, &indexed[i].pos, 12) ||
                           memcmp(&r.normal, &indexed[i].normal, 12) || memcmp(&r.time, &indexed[i].time, 4) ||
                           r.tri.triangleID != indexed[i].tri.triangleID || r.matID != indexed[i].matID) {
                    // The comparison is bytewise because a NaN result would never equal itself as
                    // a float. Misses are compared too, which works because r is initialised
                    // before each ray.
                    __builtin_trap();
                }
                i++;
            }
        // Dropping the index after pass 0 is what makes pass 1 a different check from the first.
        m->FreeHostIndex();
    }
    QVVector3 v[3];
    for (unsigned i = 0; i < 4; i++) m->GetVerts(i, v);
    // With no triangle records this index is -1, so GetVerts is also asked for a record that does
    // not exist.
    m->GetVerts(m->NumTriangleRecords() - 1, v);
    m->Deinit();
    delete m;
    return 0;
}
