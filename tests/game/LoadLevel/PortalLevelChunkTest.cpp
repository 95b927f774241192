// A portal level chunk's prop update set, fade levels and draw layers, its
// portal part of the chunk file and its terrain keys.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/LoadLevel/PortalLevelChunk.h"
#include "game/AI/PortalChunkCustomPropData.h"
#include "qv/scene/QVMessage.h"
#include "support/TestIni.h"
#include "support/TestScene.h"

namespace {

// A prop that records the type of each message it gets and counts its updates, so the tests can
// see what the chunk told it and in what order.
class MsgProp : public QVProp {
public:
    std::vector<int> got;
    int updates = 0;
    Matrix world = Matrix::identity;
    PortalChunkCustomPropData custom{};
    MsgProp() {
        // These pointers refer to the object's own members, so a copy would still point into the
        // original. The water layer test sizes its vector at once, which builds each element in
        // place.
        pLocalToWorld = &world;
        groupMask = 1;
        custom.Clear();
        pUserData = &custom;
    }
    void Message(QVMessage* m) override { got.push_back(m->eType); }
    void Update() override { updates++; }
};

class PortalLevelChunkTest : public testing::Test {
protected:
    TestSceneManager scene;
    PortalLevelChunk* chunk = nullptr;
    QVPropDescriptor desc;

    void SetUp() override {
        scene.propDistMultiplier = 1.0f;
        scene.minPropDist = 10.0f;
        // The global scene pointer is set before the chunk is created and cleared before the chunk
        // is deleted, so the chunk's destructor runs without a scene.
        gQV = &scene;
        chunk = static_cast<PortalLevelChunk*>(PortalLevelChunk::ChunkCreator("c"));
        chunk->Init(nullptr);
        // No chunk file is loaded here, so the ready state is set by hand.
        chunk->currentState = CS_Ready;
        chunk->publicFlags = 7;
        desc.maxUpdateDist = 100.0f;
        desc.maxDrawDist = 100.0f;
    }
    void TearDown() override {
        gQV = nullptr;
        delete chunk;
    }
};

TEST_F(PortalLevelChunkTest, PropsLeavingAndJoiningTheUpdateSetAreTold) {
    MsgProp p;
    p.pDescriptor = &desc;
    chunk->AddProp(&p);
    chunk->SetActivePoint(0, QVVector3(0, 0, 0));
    chunk->UpdateProps();
    EXPECT_EQ(p.got, std::vector<int>{QVMSG_JoinedUpdate});
    chunk->SetActivePoint(0, QVVector3(1000, 0, 0));
    chunk->UpdateProps();
    // The second pass checks that a prop is told only when it crosses the limit: one message for
    // leaving, however many passes it then stays outside.
    chunk->UpdateProps();
    EXPECT_EQ(p.got, (std::vector<int>{QVMSG_JoinedUpdate, QVMSG_LeftUpdate}));
    chunk->SetActivePoint(0, QVVector3(5, 0, 0));
    chunk->UpdateProps();
    chunk->UpdateProps();
    EXPECT_EQ(p.got, (std::vector<int>{QVMSG_JoinedUpdate, QVMSG_LeftUpdate, QVMSG_JoinedUpdate}));
    // Of the five passes so far, the prop was in range in the first and the last two. It is
    // updated in the same pass in which it joins, hence 3.
    EXPECT_EQ(p.updates, 3);

    // Without an active point every prop is in range; a dynamic prop at no finite place is disabled.
    chunk->ResetActivePoints();
    EXPECT_EQ(chunk->CalcDistanceSq(QVVector3(1e6f, 0, 0)), 0.0f);
    QVPropDescriptor dyn;
    dyn.flags = QVPF_TypeDynamic;
    dyn.maxUpdateDist = 100.0f;
    MsgProp lost;
    lost.pDescriptor = &dyn;
    // NaN compares false with every limit, so a plain distance comparison cannot place this prop
    // inside or outside the range.
    lost.world.SetTranslation(NAN, 0, 0, 1);
    chunk->AddProp(&lost);
    chunk->SetActivePoint(0, QVVector3(0, 0, 0));
    chunk->UpdateProps();
    EXPECT_FALSE(lost.IsEnabled());
    EXPECT_EQ(lost.updates, 0);
}

TEST_F(PortalLevelChunkTest, FadeLevelsAndDrawLayers) {
    MsgProp p;
    p.pDescriptor = &desc;
    chunk->AddProp(&p);
    chunk->customFlags = 1;
    chunk->DL_Begin();
    // At 99 of 100 units the prop gets level 7, the last one drawn, and is almost transparent; at
    // the full 100 it reaches level 8.
    chunk->AddPropToDrawList(&p, 1, 0.99f * 100.0f, 100.0f);
    EXPECT_EQ(p.detailLevel, 7);
    EXPECT_NEAR(p.alpha, 0.0008f, 0.0002f);
    // The layer lists link descriptors, not props, so the head of the list is the descriptor of
    // the prop just added.
    EXPECT_EQ(chunk->pDL_SolidLayer, &desc);
    chunk->AddPropToDrawList(&p, 1, 100.0f, 100.0f);  // level 8 is not drawn
    EXPECT_EQ(p.detailLevel, 8);

    // A global prop with "capture" and no "sortableGlobal" draws last; a
    // static one with the same flags is sorted among the water layers.
    QVPropDescriptor global;
    global.flags = QVPF_TypeGlobal;
    MsgProp g;
    g.pDescriptor = &global;
    g.flags = QVPF_TypeGlobal | QVPF_Capture;
    chunk->AddProp(&g);
    chunk->DL_Begin();
    chunk->CalcGlobalPropVis();
    EXPECT_EQ(chunk->pDL_DrawLastLayer, &global);
    p.flags = QVPF_Capture;
    chunk->AddPropToDrawList(&p);
    EXPECT_EQ(chunk->aboveWaterSortCount, 1);
}

TEST_F(PortalLevelChunkTest, WaterLayersNeverRunPastTheirArrays) {
    // Three props more than the sorted water array can hold.
    std::vector<MsgProp> props(PORTALCHUNK_WATER_SORT + 3);
    chunk->DL_Begin();
    testing::internal::CaptureStdout();
    for (MsgProp& p : props) {
        p.pDescriptor = &desc;
        p.flags = QVPF_BelowWater | QVPF_Alpha;
        chunk->DL_Init(&desc);
        chunk->AddPropToDrawList(&p);
    }
    // The props that do not fit are not lost: a notice is printed, the count stops at the array's
    // size, and their descriptor goes on the draw-last list.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("draw unsorted"), std::string::npos);
    EXPECT_EQ(chunk->belowWaterSortCount, PORTALCHUNK_WATER_SORT);
    EXPECT_EQ(chunk->pDL_DrawLastLayer, &desc);
}

TEST_F(PortalLevelChunkTest, FindPropPrefersGlobalProps) {
    QVPropDescriptor global;
    global.pName = "Crate";
    global.flags = QVPF_TypeGlobal;
    QVPropDescriptor stat;
    stat.pName = "crate";
    MsgProp s, g;
    s.pDescriptor = &stat;
    g.pDescriptor = &global;
    chunk->AddProp(&s);
    chunk->AddProp(&g);
    // The static prop was added first and its name matches too when case is ignored, so the order
    // of adding does not decide; the global prop wins.
    EXPECT_EQ(chunk->FindProp("CRATE"), &g);
    EXPECT_EQ(chunk->ListCount(chunk->staticPropArray), 1);
}

}  // namespace

namespace {

// Only S0 counts: S_early comes before sectorCount and S_late exceeds its count of 1. The six
// planes of S0 enclose a box with x and z from -10 to 10 and y from -5 to 5. A point is inside
// when every plane gives a value not above zero: for x = 50 the first plane gives 50 - 10 = 40,
// which is outside.
const char* kLv3 = R"(
[QVPortalSceneEntityData]
descriptor
{
    ppSectors
    {
        pName = x S_early
    }
    sectorCount = 1
    portalCount = 0
    ppSectors
    {
        pPlanes = 1 0 0 -10
        pPlanes = -1 0 0 -10
        pPlanes = 0 1 0 -5
        pPlanes = 0 -1 0 -5
        pPlanes = 0 0 1 -10
        pPlanes = 0 0 -1 -10
        pName = sector S0
    }
    ppSectors
    {
        pName = sector S_late
    }
    ppPortals
    {
        pName = P
    }
}
)";

TEST_F(PortalLevelChunkTest, ThePortalPartOfTheChunkFile) {
    TestIni lv3(kLv3);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(chunk->ReadPortalDescriptor(&lv3.ini));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("sector block before its count"), std::string::npos);
    EXPECT_NE(log.find("sector block beyond its count"), std::string::npos);
    EXPECT_NE(log.find("portal block before"), std::string::npos);
    const QVPortalSystemSceneDescriptor& d = chunk->m_portalSceneDescriptor;
    ASSERT_EQ(d.sectorCount, 1);
    EXPECT_EQ(d.portalCount, 0);
    EXPECT_STREQ(d.pSectors[0].pName, "S0");  // a sector's name is its line's second value
    EXPECT_EQ(d.pSectors[0].planeCount, 6);

    // This local scene hides the fixture's member of the same name. It is gone before TearDown
    // deletes the chunk, so the sectors must be taken out here while both still exist.
    GameSceneManager scene;
    scene.AddSceneDescriptor(&chunk->m_portalSceneDescriptor);
    EntityContainer* s0 = scene.FindContainer("s0");
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(scene.FindContainer(QVVector3(0, 0, 0)), s0);
    EXPECT_EQ(scene.FindContainer(QVVector3(50, 0, 0)), nullptr);
    chunk->UnLoadPortalDescriptor();  // takes the sectors out of the scene first
    EXPECT_EQ(scene.FindContainer("S0"), nullptr);
}

// A missing portal section shows in the return value, and the sector pointer stays null.
TEST_F(PortalLevelChunkTest, AFileWithoutThePortalLineHasNoSectors) {
    TestIni lv3("[Crate]\npool = 1\n");
    EXPECT_FALSE(chunk->ReadPortalDescriptor(&lv3.ini));
    EXPECT_EQ(chunk->m_portalSceneDescriptor.pSectors, nullptr);
}

}  // namespace
