#pragma once
// A physics world of still spheres for actor tests: each sphere is the body of
// an entity, with the entity's collision record, so that sphere and ray
// queries find the entity behind a contact.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/Entities/Core/GameEntity.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestCollisionManagers.h"
#include "support/game/TestCollisionManager.h"

class PhysicsBodiesTest : public ::testing::Test {
protected:
    float savedDelta = 0.0f;
    QVCollisionManager engine;
    TestCollisionManager records;
    std::vector<std::unique_ptr<QVPhysicsActor_Info>> infos;

    void SetUp() override {
        savedDelta = gUpdateTimeDelta;
        QVPhysics_InitModule();
        TestCollisionManagers_Start(engine);
    }
    void TearDown() override {
        ClearRecords();
        TestCollisionManagers_Stop(engine);
        QVPhysics_DeinitModule();
        gUpdateTimeDelta = savedDelta;
    }
    void ClearRecords() {
        while (records.numCollisionData) records.Remove(records.pCollisionDataList[records.numCollisionData - 1]);
    }
    // Empties the world between the cases of one test.
    void Restart() {
        ClearRecords();
        QVPhysics_DeinitModule();
        QVPhysics_InitModule();
    }
    // A sphere of radius 20 at p standing for the entity's body.
    QVPhysicsActor* Body(GameEntity* e, const QVVector3& p) {
        Matrix m = Matrix::identity;
        m.SetTranslation(p);
        QVVector3 dims(20, 0, 0), offset, one(1, 1, 1);
        QVVector4 colour(1, 1, 1, 1);
        QVPhysicsActor* body = QVPhysics_CreateShapeExplicit(QVPhys_Sphere, m, dims, QVPhys_MoveState_Kinematic,
                                                             "body", 0, offset, 1e-3f, &colour, 0, QV_DYNAMIC_SHAPES);
        e->colInfo.Init(e);
        infos.push_back(std::make_unique<QVPhysicsActor_Info>());
        infos.back()->Init(e, &e->colInfo, one, nullptr);
        QVPhysicsActor_SetUserData(body, infos.back().get());
        CollisionData* d = records.Add();
        d->pProp = e;
        e->pCollisionData = d;
        return body;
    }
};
