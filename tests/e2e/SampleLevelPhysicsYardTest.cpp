// The physics yard, the sample level "t32" (data/input/camphys3.txt): the
// player character, the sample hero, starts inside the yard's sphere camera
// region, so the first choice of camera takes the sphere camera (no orbit
// lock), and walks north. The level's start script (the script file
// "t32_start.script") counts and measures the yard with the language's own
// commands. The first trigger lifts one force crate and carries it north and
// lifts and spins another (each velocity a script gives holds every frame);
// the carried crate strikes the crate hanging from the west gantry's beam,
// whose joint gives way; the second trigger makes the barrel proof against
// blows, strikes it, makes it vulnerable again and strikes it to pieces; the third lets the crates fall,
// has the camera keep the training dummy in view, starts the spikes and puts
// the hero's blade out for a second; the box camera of the north takes the
// player, and the fourth trigger sends the lift up and turns it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Camera/CameraManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace physicsyard {
namespace {

// The player camera's states in the order they came, and what the props the
// scripts move show last (before the level is torn down).
struct Seen {
    std::vector<int> states;
    float slideStartZ = 0.0f, slideZ = 0.0f, spinYaw = 0.0f, liftHeight = -1.0f, liftYaw = 0.0f;
    bool slideSeen = false;
    // The crate the west gantry makes and hangs from its beam (its first
    // child): its height when first seen and last.
    float hangStartY = -1.0f, hangY = -1.0f;
};
Seen sSeen;

void Watch(int) {
    CameraManager* cm = CameraManager::Get();
    Camera* c = cm ? cm->GetCamera(CID_Player) : nullptr;
    const int s = c ? (int)c->GetCurrentStateType() : (int)CST_None;
    if (s != CST_None && (sSeen.states.empty() || sSeen.states.back() != s)) sSeen.states.push_back(s);
    if (GameEntity* e = World::Find(84); e && e->pLocalToWorld) {
        if (!sSeen.slideSeen) sSeen.slideStartZ = e->pLocalToWorld->m[3][2];
        sSeen.slideSeen = true;
        sSeen.slideZ = e->pLocalToWorld->m[3][2];
    }
    if (GameEntity* g = World::Find(4); g && g->pCollisionData && g->pCollisionData->NumChildren() > 0)
        if (CollisionData* c = g->pCollisionData->Child(0); c && c->pProp && c->pProp->pModel)
            if (const Matrix* m = QVModel_GetWorldMatrix(c->pProp->pModel)) {
                if (sSeen.hangStartY < 0.0f) sSeen.hangStartY = m->m[3][1];
                sSeen.hangY = m->m[3][1];
            }
    if (GameEntity* e = World::Find(85); e && e->pLocalToWorld) sSeen.spinYaw = e->pLocalToWorld->GetRotationPYR().y;
    if (GameEntity* e = World::Find(60); e && e->pLocalToWorld) {
        sSeen.liftHeight = e->pLocalToWorld->m[3][1];
        sSeen.liftYaw = e->pLocalToWorld->GetRotationPYR().y;
    }
}

int Failed(const char* what) {
    for (int s : sSeen.states) fprintf(stderr, "  camera state %d\n", s);
    fprintf(stderr, "  hanging crate y %.1f -> %.1f\n", sSeen.hangStartY, sSeen.hangY);
    fprintf(stderr, "  carried crate z %.1f -> %.1f, spun crate yaw %.3f, lift at %.1f turned %.3f\n", sSeen.slideStartZ,
            sSeen.slideZ, sSeen.spinYaw, sSeen.liftHeight, sSeen.liftYaw);
    return gWatched.Failed("physics yard", what);
}

int Check() {
    if (gWatched.seen.empty()) return gWatched.Failed("physics yard", "no player");
    if (!gWatched.InOrder({"Level t32 start script", "force crates in the yard: 2",
                           "crate 1.000000 waits for the first trigger", "crate 2.000000 waits for the first trigger",
                           "the barrel stands: 1.000000", "the walk runs 1100.000000 north",
                           "the lift's path rises 200.000000", "the lift waits for its trigger", "the yard is open",
                           "the crates set going", "the barrel is proof", "the barrel is vulnerable",
                           "dummy in view", "Destructable: TestBarrel 52 destroyed (PropDestroyed)", "barrel broken",
                           "blade lit again", "lift sent up", "Platform: TestLift 60 OnMoveStart",
                           "Platform: TestLift 60 OnMoveStop"}))
        return Failed("the start script and the four triggers in turn");
    // The proof barrel takes no blow: one destruction, after it is vulnerable.
    if (gWatched.PrintedStarting("Destructable: ") != 1) return Failed("the barrel is destroyed once");
    // The start lies in the sphere camera's region: the sphere camera, then
    // the box camera of the north; never the orbit of a camera left without
    // a region.
    if (sSeen.states != std::vector<int>{CST_SphereVolume, CST_BoxVolume})
        return Failed("the sphere camera, then the box camera");
    // The carried crate went north while its velocity held; the spun crate turned;
    // the lift stands at the top of its path, turned.
    if (!(sSeen.slideStartZ - sSeen.slideZ > 200.0f)) return Failed("the carried crate went north");
    // The carried crate strikes the hanging crate, whose joint gives way: it
    // hung with its base 225 up and lies on the sand.
    if (std::fabs(sSeen.hangStartY - 225.0f) > 5.0f || sSeen.hangY > 60.0f)
        return Failed("the hanging crate hung from the beam and was knocked down");
    if (std::fabs(sSeen.spinYaw) < 0.1f) return Failed("the spin crate turned");
    if (std::fabs(sSeen.liftHeight - 200.0f) > 1.0f) return Failed("the lift is at the top of its path");
    if (std::fabs(sSeen.liftYaw) < 0.1f) return Failed("the lift turned");
    return 0;
}

TEST(SampleLevelPhysicsYard, TheSphereCameraHoldsTheStartAndTheTriggersSetTheYardGoing) {
    sSeen = Seen();
    // Frame 780: the box camera of the north over the hero by the raised lift,
    // the chain hanging from the gantry, the dummy the camera keeps in view
    // before the spikes, the west gantry at the picture's edge.
    ExpectWatchedLevelPasses("physicsyard", "camphys3.txt", 1000, Check, "t32", Watch,
                             {780, "t32_physics_frame780.png"});
}

}  // namespace
}  // namespace physicsyard
