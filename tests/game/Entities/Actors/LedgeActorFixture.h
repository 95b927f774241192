#pragma once
// A player's actor that can catch ledges and shimmy, with a model whose hand
// nodes ("z_L_Prop1", "z_R_Prop1") stand 180 up and 30 ahead of its origin, 20
// to either side; and a small collision world built per test.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesLedge.h"
#include "gameplay/TZMath.h"
#include "qv/render/ModelFixture.h"
#include "support/TestCollisionWorld.h"
#include "support/game/StateTestActor.h"

inline bool LedgeNear(const QVVector3& a, const QVVector3& b, float eps = 0.01f) {
    return (a - b).MagSquared() < eps * eps;
}

// Hand positions in the model's axes (facing -z, left -x).
inline const QVVector3 kLeftHand(-20, 180, -30), kRightHand(20, 180, -30);

struct LedgeActor : public StateTestActor {
    LedgeAbility ledge;
    JumpAbility jump;
    QVModel* model;

    LedgeActor(QVModel* m, std::initializer_list<TestAnimSet::Entry> animations)
        : StateTestActor(AA_Ledge | AA_Jump, animations), model(m) {
        tmpl.defaultAbilities2 = AA2_Shimmy;
        tmpl.wallOffset = 8.0f;
        pModel = model;
        pLocalToWorld = model ? QVModel_GetWorldMatrix(model) : &this->m;
        if (model) {
            Animation* anim = QVModel_GetAnimation(model);
            desc.iHandNodeIndex = QVAnimation_GetNodeIndex(anim, "z_L_Prop1");
            desc.iHandNodeIndexR = QVAnimation_GetNodeIndex(anim, "z_R_Prop1");
        }
        desc.pAnimScr = anims.Script();
        pLedgeAbility = &ledge;
        pJumpAbility = &jump;
        brain.player = true;
        pPlayerBrain = &brain;
        brain.magnitude = 0.0f;
        Place(QVVector3::zero, 0.0f);
    }
    ~LedgeActor() override {
        pLedgeAbility = nullptr;
        pJumpAbility = nullptr;
        pPlayerBrain = nullptr;
        pModel = nullptr;
        pLocalToWorld = nullptr;
    }
    // Body and model at p, facing the yaw.
    void Place(const QVVector3& p, float yaw) {
        SetYaw(yaw);
        body.Teleport(p, 0x1ff);
        SyncModel();
    }
    // The model follows the body and the yaw, as the actor's update does after the state update.
    void SyncModel() {
        Matrix w;
        TZMath_BuildMatrixFromFwd(&w, TZMath_GetDirection(fYaw));
        w.SetTranslation(body.GetPosition());
        if (model) QVModel_SetWorldMatrix(model, w);
        else this->m = w;
    }
    QVVector3 Hand(int dir = 0) {
        QVVector3 h;
        EXPECT_TRUE(LedgeNodePos(this, dir == 1 ? desc.iHandNodeIndexR : desc.iHandNodeIndex, &h));
        return h;
    }
    void Stick(const QVVector3& dir, float magnitude) {
        brain.move = dir;
        brain.magnitude = magnitude;
    }
    void Press(GameInputAction a) { brain.pressed |= 1ull << a; }
    bool Pressed(GameInputAction a) { return (brain.pressed >> a) & 1; }
    QVAnim* Anim(const char* name) { return anims.Find(name); }
};

class LedgeFixture : public ModelFixture {
protected:
    QVModel* model = nullptr;
    TestCollisionWorld world;

    void SetUp() override {
        ModelFixture::SetUp();
        AddAnm("hands", R"(
frames 2
node root kind trsi
key 0
key 1
node z_L_Prop1 parent root origin -20 180 -30 kind trsi
key 0
key 1
node z_R_Prop1 parent root origin 20 180 -30 kind trsi
key 0
key 1
)");
        Add("hanger", "v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n", "nodes 3\n");
        model = QVModel_Create("hanger", "hands", 2, nullptr);
        ASSERT_TRUE(model);
    }
    void TearDown() override {
        world.Stop();
        if (model) Release(model);
        ModelFixture::TearDown();
    }
};
