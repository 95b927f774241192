// The character collision object moved through a small world of floors and
// boxes by displacements the input picks (huge, tiny, not finite), through
// its collision data as the frame moves it, both kinds of object and both
// resolvers: nothing crashes, and a movement that is not finite leaves the
// position finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../../tests/support/TestCollisionWorld.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVProp.h"
#include "gameplay/TZProp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    TestCollisionWorld world;
    world.AddFloor(0.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f);
    world.AddBox(QVVector3(100, -10, -1000), QVVector3(120, 300, 1000));
    world.AddBox(QVVector3(-200, 0, -200), QVVector3(-100, 50, -100));
    world.AddBox(QVVector3(-50, 100, -50), QVVector3(50, 120, 50));  // a roof
    if (!world.Start()) abort();
    gUpdateTimeDelta = 1.0f / 60.0f;
    CollisionManager manager;
    TZProp prop;
    ColObjDescriptor desc;
    desc.Init();
    const uint8_t mode = data[0];
    desc.radius = 5.0f + (mode & 0x7) * 5.0f;
    desc.yOffset = desc.radius;
    desc.capsuleLength = (mode & 0x8) ? 40.0f : -1.0f;
    desc.maxTries = 1 + ((mode >> 4) & 3);
    desc.bUseQuickCollision = (mode & 0x40) != 0;
    CollisionData* d = manager.Add();
    d->Init(QVVector3(0, 1, 0), QVVector3(), QVCM_Dynamic, desc.capsuleLength, CollisionResolveType_None, &prop, &desc,
            nullptr, QVProp::loadInfo, nullptr, CS_None, (mode & 0x80) ? COT_Vardan : COT_Normal, (data[1] & 1) != 0,
            false, true, nullptr, false);
    for (size_t at = 2; at + 12 <= size; at += 12) {
        float v[3];
        memcpy(v, data + at, sizeof v);
        const QVVector3 before = d->vPos;
        d->vVel = QVVector3(v[0], v[1], v[2]);
        d->ColInfoUpdate();
        auto finite = [](const QVVector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
        // A movement that is not finite is dropped: a finite position stays finite.
        if (!finite(QVVector3(v[0], v[1], v[2])) && finite(before) && !finite(d->vPos)) abort();
    }
    d->pColObj->Deinit();
    delete d->pColObj;
    d->pColObj = nullptr;
    manager.Remove(d);
    return 0;
}
