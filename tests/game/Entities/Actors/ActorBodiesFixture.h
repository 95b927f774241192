#pragma once
// The players' world with a collision manager of spheres standing for the
// bodies of entities and walls, updated at the test's own step (the old one
// is put back after the test).
#include <gtest/gtest.h>

#include "ActorPlayersFixture.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestCollisionManagers.h"

class ActorBodiesFixture : public ActorPlayersFixture {
protected:
    static constexpr int kMaxBodies = 8;
    QVCollisionManager man;
    QVVector3 centres[kMaxBodies];
    QVCollisionInfo infos[kMaxBodies];
    int bodies = 0;

    // Loads the types and sets up the players' world, the collision manager
    // and the update step.
    void SetUpWith(const char* types, float dt) {
        ActorPlayersFixture::SetUpWith(types);
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = dt;
        TestCollisionManagers_Start(man);
    }
    void TearDown() override {
        TestCollisionManagers_Stop(man);
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
    }
    // A sphere of radius 50 at the position, the body of the entity (none:
    // the world), static or not; its record (none when the bodies are full).
    QVCollisionInfo* Body(QVProp* owner, const QVVector3& at, QVCollisionMode mode = QVCM_Dynamic) {
        if (bodies >= kMaxBodies) {
            ADD_FAILURE() << "more than " << kMaxBodies << " bodies";
            return nullptr;
        }
        centres[bodies] = at;
        infos[bodies].Init(owner);
        man.AddSphere(&centres[bodies], 50.0f, 0.0f, QVVector4(1, 1, 1, 1), mode, &infos[bodies], 0, nullptr);
        return &infos[bodies++];
    }
    // Takes every body out of the manager.
    void ClearBodies() {
        man.Deinit();
        man.Init(nullptr, -1, nullptr, 0);
        bodies = 0;
    }

private:
    float savedDelta = 0.0f;
};
