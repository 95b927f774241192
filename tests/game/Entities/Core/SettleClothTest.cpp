// Settling an entity's cloth: cloth updating stops, and every cloth of the
// model is laid out still in its rest pose where the model stands, however
// it was moving before.
#include <gtest/gtest.h>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/render/ModelFixture.h"
#include "qv/render/QVCloth.h"
#include "qv/render/SoftBody.h"

namespace settlecloth {
namespace {

class SettleClothTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        SoftBody_Init();
        gQVDefaults.effects.maxClothModels = 4;
        gClothManager.Init();
        QVCloth::clothCreateDisabled = false;
    }
    void TearDown() override {
        gClothManager.Deinit();
        ModelFixture::TearDown();
    }
};

TEST_F(SettleClothTest, EveryClothLiesStillInItsRestPoseAtTheModel) {
    Add("banner", Quads(1, {"silk"}), kClothStrip);
    QVModel* m = QVModel_Create("banner", nullptr, 2, nullptr);
    ASSERT_TRUE(m) << QVModel_GetLastLoadError();
    Matrix w = Matrix::identity;
    w.row[3] = QVVector3(0, 100, 0, 1);
    QVModel_SetWorldMatrix(m, w);
    QVCloth* c = QVModel_GetClothSubObject(m, 0);
    ASSERT_TRUE(c && c->pNodeList);
    // Blown about, and still moving.
    c->pNodeList[2].pos = QVVector3(7, 7, 7);
    c->pNodeList[2].prevPos = QVVector3(9, 9, 9);
    GameEntity e;
    e.pModel = m;
    e.pAnimScr = nullptr;
    e.SettleCloth();
    EXPECT_FALSE(QVModel_GetCloth(m)->updateEnabled);
    EXPECT_EQ(c->pNodeList[2].pos, QVVector3(0, 80, 0));
    EXPECT_EQ(c->pNodeList[2].prevPos, c->pNodeList[2].pos);
    EXPECT_EQ(c->pNodeList[1].pos, QVVector3(0, 90, 0));
    e.pModel = nullptr;
    Release(m);
}

// A type whose cloth is settled instead of updated: the chunk coming on settles
// it, and the prop's own switching of cloth updating on at that moment does not
// wake it; a type without the flag has its cloth updated from then on.
TEST_F(SettleClothTest, ASettledTypeKeepsItsClothStillWhenItsChunkComesOn) {
    Add("banner", Quads(1, {"silk"}), kClothStrip);
    for (bool settled : {true, false}) {
        SCOPED_TRACE(settled);
        QVModel* m = QVModel_Create("banner", nullptr, 2, nullptr);
        ASSERT_TRUE(m) << QVModel_GetLastLoadError();
        QVModel_EnableClothUpdate(m, false);  // as a prop's load leaves it
        GameEntityDescriptor d;
        d.gamePropDescFlags = settled ? GPDF_DisableClothUpdate : 0u;
        GameEntity e;
        e.pDescriptor = &d;
        e.pModel = m;
        e.pAnimScr = nullptr;
        e.pCollisionData = nullptr;
        e.pProperties = nullptr;
        QVMessage joined;
        joined.eType = QVMSG_JoinedUpdate;
        joined.pSender = nullptr;
        e.Message(&joined);
        EXPECT_EQ(QVModel_GetCloth(m)->updateEnabled, !settled);
        e.pModel = nullptr;
        e.pDescriptor = nullptr;
        Release(m);
    }
}

}  // namespace
}  // namespace settlecloth
