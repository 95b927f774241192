// Collision models (.cgr): the loader's checks on any image, then a few
// queries over whatever it accepted (every offset and index they follow must
// have been checked).
#include <cstdint>
#include <cstring>

#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    void* buffer = QVArchive_AllocBuffer((int)size + 1, false);
    if (!buffer) return 0;
    if (size) memcpy(buffer, data, size);
    QVCollisionModel* m = QVCollisionModel::CreateFromImage("fuzz.cgr", buffer, (int)size);
    if (!m) return 0;
    QVVector3 centre = (m->aabb.min + m->aabb.max) * 0.5f;
    QVVector3 above = centre + QVVector3(0.3f, 5.0f, 0.2f), below = centre - QVVector3(0.1f, 5.0f, 0.4f);
    QVCollisionRay ray;
    ray.Init(above, below, 0.0f, 0);
    QVCollisionResult r;
    r.Init();
    m->RayTest(ray, &r);
    r.Init();
    m->GetGroundPoint(ray, &r, nullptr);
    ray.Init(above, below, 1.0f, 0);
    r.Init();
    m->SweepSphereTest(ray, &r, 0);
    ray.Init(centre, centre, 2.0f, 0);
    QVCollisionResult results[4];
    for (QVCollisionResult& x : results) x.Init();
    m->SphereTest(ray, results, 4);
    QVContact contacts[8];
    m->SphereContactTest(ray, contacts, 8);
    QVCollisionBox box;
    Matrix at = Matrix::identity;
    at.SetTranslation(centre);
    box.Init(at, QVVector3(2, 2, 2), 0);
    m->BoxContactTest(box, contacts, 8);
    m->BoxTest(box, results, 4);
    QVVector3 v[3];
    for (unsigned i = 0; i < 4; i++) m->GetVerts(i, v);
    m->Deinit();
    delete m;
    return 0;
}
