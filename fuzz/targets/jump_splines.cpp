// Jump splines: the input is a compiled "JumpSplines.ini", read by the jump
// spline manager; every spline it keeps is then fitted to targets (near,
// far, above, below, behind, on the spot, huge and not finite, and one the
// input's last twelve bytes pick) as a jump to a point and along a direction,
// and followed to its end.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {
// A bare actor with its own machine over the shared state table.
struct FuzzActor : Actor {
    Matrix m = Matrix::identity;
    StateMachine sm;
    FuzzActor() {
        pLocalToWorld = &m;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* image = malloc(size + 1);
    memcpy(image, data, size);
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (!ini.InitFromImage("JumpSplines", image, (int)size, 0, nullptr)) {
        ini.Deinit();
        return 0;
    }
    JumpSplineManager manager;
    manager.LoadFromIni(&ini);

    QVVector3 picked;
    if (size >= 12) memcpy((void*)&picked, data + size - 12, 12);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const QVVector3 targets[] = {
        {0, 0, -200}, {0, 50, -200}, {0, -300, -50}, {100, 0, 100}, {0, 0, 0},
        {1e30f, 0, -1e30f}, {inf, 0, 0}, {0, nan, -100}, picked,
    };
    FuzzActor actor;
    const float saved = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 30.0f;
    const JumpSplineList* list = manager.pJumpSplineList;
    for (unsigned int i = 0; list && i < list->iJumpSplineCount; i++) {
        JumpSpline* spline = &list->pJumpSpline[i];
        (void)JumpSplineManager::GetMaxHorizontalDistance(spline);
        (void)JumpSplineManager::GetHeightAtSplineEnd(spline);
        for (const QVVector3& t : targets)
            for (int flags : {(int)(ASJ_ToPoint | ASJ_NoAnim), (int)ASJ_NoAnim}) {
                actor.sm.Reset();
                ActorSplineJump jump;
                QVVector3 target = t;
                jump.Init(&actor, i, spline, &target, flags, 1.0f, nullptr);
                (void)jump.FindAnim(&actor);
                (void)jump.GetYaw();
                for (int frame = 0; frame < 120 && jump.fSplineTime < 1.0f; frame++) {
                    jump.Update(&actor);
                    (void)jump.GetSplinePos();
                }
            }
    }
    gUpdateTimeDelta = saved;
    ini.Deinit();
    return 0;
}
