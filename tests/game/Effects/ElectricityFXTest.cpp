// Lightning: bolts laid in segments of about 100 units with forks at the end
// and side branches, every random draw in its order; the fixed pools and
// what happens when they run dry; stale handles; the ribbon as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/Effects/ElectricityFX.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/MaterialFixture.h"
#include "qv/render/QVView.h"

// Its own namespace: the test files are compiled together.
namespace lightningfx {
namespace {

constexpr float kDt = 1.0f / 64.0f;  // exact, so lives run out on the frame they should

// The module running, seeds and frame time fixed.
class LightningBolts : public ::testing::Test {
protected:
    ElectricityFX fx;
    float savedDelta = 0.0f;
    void SetUp() override {
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = kDt;
        QVUtil_gRandomSeed = 1234;
        gViewSeed = 5678;
        QVView_SetCameraMatrix(Matrix::identity);  // looking along +z
        fx.Init();
    }
    void TearDown() override {
        fx.Deinit();
        gUpdateTimeDelta = savedDelta;
    }
    static std::vector<ElectricityFXTreeNode*> Chain(const ElectricityFXTree* t) {
        std::vector<ElectricityFXTreeNode*> out;
        for (ElectricityFXTreeNode* n = t ? t->pRoot : nullptr; n; n = n->pChildren[0]) out.push_back(n);
        return out;
    }
    static int SideBranches(const std::vector<ElectricityFXTreeNode*>& chain) {
        int n = 0;
        for (const ElectricityFXTreeNode* k : chain) n += k->iChildCount > 1 ? k->iChildCount - 1 : 0;
        return n;
    }
    int FreeNodes() const {
        int n = 0;
        for (ElectricityFXTreeNode** s = fx.treeNodePool.Begin(); s[-1]; s--) n++;
        return n;
    }
};

TEST_F(LightningBolts, ABoltIsLaidInSegmentsOfAboutAHundredUnits) {
    struct Case {
        float length;
        int segments;
    } cases[] = {{0.0f, 1}, {250.0f, 1}, {299.0f, 1}, {300.0f, 2}, {1000.0f, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QVVector3 start(10, 20, 30), end(10 + c.length, 20, 30);
        ElectricityFXTreeHandle h =
            ElectricityFX::SpawnTree(start, end, &start, &end, QVVector4(1, 1, 1, 1), 1.0f, 0.5f, nullptr);
        ElectricityFXTree* t = ElectricityFX::GetTree(h);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->fLifeTime, 0.5f - kDt, 1e-6f) << "the spawn counts one frame";
        const std::vector<ElectricityFXTreeNode*> chain = Chain(t);
        ASSERT_EQ((int)chain.size(), c.segments);
        // Main arcs, then 1 to 3 forks at the end and the side branches.
        const int forks = fx.LiveArcCount() - c.segments - SideBranches(chain);
        EXPECT_GE(forks, 1);
        EXPECT_LE(forks, 3);
        // The chain: laid evenly from the start, each arc ending where the next starts, the last on the end.
        const float step = c.length / (float)c.segments;
        for (int k = 0; k < c.segments; k++) {
            ElectricArc* a = chain[k]->pArc;
            ASSERT_NE(a, nullptr);
            EXPECT_NEAR(a->vStartPos.x, 10 + step * (float)k, 1e-2f) << k;
            EXPECT_EQ(a->pStartPos, k == 0 ? &start : nullptr);
            if (k + 1 < c.segments) {
                EXPECT_EQ(a->pEndPos, &chain[k + 1]->pArc->vStartPos);
                EXPECT_GE(chain[k]->iChildCount, 1);
                EXPECT_LE(chain[k]->iChildCount, 2);
            } else {
                EXPECT_EQ(a->pEndPos, &end);
                EXPECT_EQ(chain[k]->iChildCount, 0);
                EXPECT_NEAR(a->vEndPos.x, end.x, 1e-2f);
            }
        }
        fx.Deinit();
        fx.Init();
    }
}

// The 250-unit bolt replayed draw by draw on copies of the two seeds.
TEST_F(LightningBolts, EveryRandomDrawComesInItsOrder) {
    int ints = QVUtil_gRandomSeed, floats = gViewSeed;
    auto sign = [&] { return 2.0f * ((float)QVUtil_RandomInt(&ints, 0, 2) - 0.5f); };
    struct ArcDraws {
        float vOffs, vMult;
    };
    auto arc = [&] {
        ArcDraws d;
        d.vOffs = (float)QVUtil_RandomInt(&ints, 0, 4) * 0.25f;
        QVRand_Float(&floats, 0.0f, 0.2f);
        d.vMult = sign();
        return d;
    };
    const float mainSign = sign();
    const ArcDraws main = arc();
    const int forks = QVUtil_RandomInt(&ints, 1, 4);
    std::vector<QVVector3> forkEnds;
    std::vector<float> forkSigns;
    for (int f = 0; f < forks; f++) {
        QVVector3 u;
        u.z = QVRand_Float(&floats, -1, 1);
        u.y = QVRand_Float(&floats, -1, 1);
        u.x = QVRand_Float(&floats, -1, 1);
        u = u * (1.0f / std::sqrt(u.MagSquared()));
        forkEnds.push_back(QVVector3(250, 0, 0) + u * 250.0f);
        forkSigns.push_back(sign());
        arc();
    }

    // The camera looks along z: the bend runs along x × z = -y.
    const QVVector3 start(0, 0, 0), end(250, 0, 0);
    ElectricityFXTree* t =
        ElectricityFX::GetTree(ElectricityFX::SpawnTree(start, end, nullptr, nullptr, QVVector4(1, 1, 1, 1), 1.0f, 1.0f, nullptr));
    ASSERT_NE(t, nullptr);
    ElectricArc* m = t->pRoot->pArc;
    EXPECT_EQ(m->fVOffs, main.vOffs);
    EXPECT_EQ(m->fVMult, main.vMult);
    EXPECT_NEAR(m->vBendDir.y, -250.0f * 0.35f * mainSign, 1e-3f);
    ASSERT_EQ(fx.LiveArcCount(), 1 + forks);
    // Arcs are taken newest first: the forks in reverse order, then the main arc.
    ElectricArc** live = fx.arcList.Begin();
    for (int f = 0; f < forks; f++) {
        SCOPED_TRACE(f);
        const ElectricArc* a = live[forks - 1 - f];
        EXPECT_NEAR(a->vEndPos.x, forkEnds[f].x, 1e-3f);
        EXPECT_NEAR(a->vEndPos.y, forkEnds[f].y, 1e-3f);
        EXPECT_NEAR(a->vEndPos.z, forkEnds[f].z, 1e-3f);
        EXPECT_NEAR(a->vBendDir.y, -250.0f * 0.35f * forkSigns[f], 1e-3f);
        EXPECT_EQ(a->pStartPos, &m->vStartPos) << "a fork follows the main arc's start";
    }
    EXPECT_EQ(QVUtil_gRandomSeed, ints);
    EXPECT_EQ(gViewSeed, floats);
}

TEST_F(LightningBolts, TheTwentyFirstTreeIsRefusedAndStaleHandlesReadAsDead) {
    const QVVector3 a(0, 0, 0), b(50, 0, 0);
    std::vector<ElectricityFXTreeHandle> trees;
    for (int i = 0; i < ELECTRICITYFX_TREES; i++) {
        trees.push_back(ElectricityFX::SpawnTree(a, b, nullptr, nullptr, QVVector4(1, 1, 1, 1), 1.0f, 0.05f, nullptr));
        ASSERT_TRUE(trees.back()) << i;
    }
    EXPECT_FALSE(ElectricityFX::SpawnTree(a, b, nullptr, nullptr, QVVector4(1, 1, 1, 1), 1.0f, 1.0f, nullptr));

    // Their lives run out; the records go back and are taken by new bolts.
    for (int f = 0; f < 4; f++) fx.Update();
    EXPECT_EQ(fx.LiveTreeCount(), 0);
    ElectricityFXTreeHandle fresh =
        ElectricityFX::SpawnTree(a, b, nullptr, nullptr, QVVector4(1, 1, 1, 1), 1.0f, 1.0f, nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_GT(fresh->fLifeTime, 0.0f);
    for (const ElectricityFXTreeHandle& old : trees) {
        EXPECT_EQ(ElectricityFX::GetTree(old), nullptr);
        EXPECT_LE(old->fLifeTime, 0.0f) << "a caller respawns on it";
    }
    ElectricityFXTreeHandle none = nullptr;
    EXPECT_LE(none->fLifeTime, 0.0f);
}

TEST_F(LightningBolts, NodesAreReleasedAFrameBeforeTheArcsAndNothingLeaks) {
    QVVector3 start(0, 0, 0), end(1000, 0, 0);
    const int freeNodes = FreeNodes();
    ElectricityFXTreeHandle h =
        ElectricityFX::SpawnTree(start, end, &start, &end, QVVector4(1, 1, 1, 1), 1.0f, 5 * kDt, nullptr);
    ASSERT_TRUE(h);
    const int arcs = fx.LiveArcCount();
    EXPECT_LT(FreeNodes(), freeNodes);

    // The end moves: the last arc takes it at the next draw, the chain is re-laid toward it on the update.
    end = QVVector3(0, 500, 0);
    fx.Draw();
    const std::vector<ElectricityFXTreeNode*> chain = Chain(ElectricityFX::GetTree(h));
    EXPECT_EQ(chain.back()->pArc->vEndPos.y, 500.0f);
    fx.Update();
    const float step = 500.0f / (float)chain.size();
    EXPECT_NEAR(chain[1]->pArc->vStartPos.y, step, 1e-2f);
    EXPECT_NEAR(chain[1]->pArc->vStartPos.x, 0.0f, 1e-2f);

    for (int f = 0; f < 3; f++) fx.Update();
    EXPECT_EQ(fx.LiveTreeCount(), 0) << "the tree's life ended";
    EXPECT_EQ(FreeNodes(), freeNodes);
    EXPECT_EQ(fx.LiveArcCount(), arcs) << "its arcs still have a frame";
    fx.Update();
    EXPECT_EQ(fx.LiveArcCount(), 0);
}

TEST_F(LightningBolts, WithEveryArcInUseABoltDrawsNothingAndEndsNextFrame) {
    const QVVector3 a(0, 0, 0), b(10, 0, 0);
    for (int i = 0; i < ELECTRICITYFX_ARCS; i++)
        ASSERT_NE(fx.Spawn(a, b, nullptr, nullptr, a, QVVector4(1, 1, 1, 1), 1.0f, 10.0f, nullptr), nullptr);
    EXPECT_EQ(fx.Spawn(a, b, nullptr, nullptr, a, QVVector4(1, 1, 1, 1), 1.0f, 10.0f, nullptr), nullptr);
    const int freeNodes = FreeNodes();
    ElectricityFXTreeHandle h = ElectricityFX::SpawnTree(a, b, nullptr, nullptr, QVVector4(1, 1, 1, 1), 1.0f, 1.0f, nullptr);
    ASSERT_TRUE(h) << "a tree and a node were free";
    EXPECT_EQ(ElectricityFX::GetTree(h)->pRoot, nullptr) << "its root has no arc";
    EXPECT_EQ(FreeNodes(), freeNodes);
    fx.Update();
    EXPECT_EQ(fx.LiveTreeCount(), 0);
}

TEST_F(LightningBolts, TargetManagersHandOutNoTargets) {
    ElectricityFXTargetManager targets;
    targets.Init(nullptr, 0);
    EXPECT_EQ(targets.GetRandomTarget(), nullptr);
    targets.ReleaseTarget(nullptr);
    targets.Update();
    QVVector3 start(0, 0, 0), end(200, 0, 0);
    ElectricityFXTree* t = ElectricityFX::GetTree(
        ElectricityFX::SpawnTree(start, end, &start, &end, QVVector4(1, 1, 1, 1), 1.0f, 1.0f, &targets));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pRoot->pArc->pEndPos, &end) << "the arc keeps its given end";
    EXPECT_EQ(t->pRoot->pArc->pTargetManager, &targets);
    EXPECT_EQ(t->pRoot->pArc->pTarget, nullptr);
    // Forks toward a target run back along the bolt.
    for (ElectricArc** it = fx.arcList.Begin(); *it; it++) {
        if (*it != t->pRoot->pArc) {
            EXPECT_EQ((*it)->vEndPos.x, 0.0f);
        }
    }
    targets.Deinit();
}

// One arc as drawn: a six-vertex strip through its start, bowed middle and end.
class LightningArcDraw : public MaterialFixture {
protected:
    ElectricityFX fx;
    void SetUp() override {
        MaterialFixture::SetUp();
        gUpdateTimeDelta = 0.25f;
        fx.Init();
    }
    void TearDown() override {
        fx.Deinit();
        MaterialFixture::TearDown();
    }
};

TEST_F(LightningArcDraw, AnArcIsOneStripOfTwoBandEdgesBowingAsItAges) {
    // Camera at (0, 0, -1000) looking along +z; the arc runs along x, so its side is along y.
    Matrix cam = Matrix::identity;
    cam.SetTranslation(QVVector3(0, 0, -1000));
    QVView_SetCameraMatrix(cam);
    ElectricArc* a = fx.Spawn(QVVector3(0, 0, 0), QVVector3(100, 0, 0), nullptr, nullptr, QVVector3(0, 40, 0),
                              QVVector4(1, 0, 0, 1), 2.0f, 1.0f, nullptr);
    ASSERT_NE(a, nullptr);
    a->fVOffs = 0.5f;
    a->fVMult = 1.0f;
    a->fArcSwitchTimer = 10.0f;
    fx.Update();  // a quarter of its life
    GXHostClearLog();
    fx.Draw();
    const GXHostDrawLog& draws = GXHostDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    // Half width 25 × 2 × 100 / 100 = 50 along x × (0, 0, -1) = (0, 1, 0).
    const float h = 50.0f;
    struct V {
        float u, v, x, y;
    } expect[] = {{0, 0.5f, 0, -h},    {0, 0.75f, 0, h},    {0.5f, 0.5f, 50, -h + 10},
                  {0.5f, 0.75f, 50, h + 10}, {1, 0.5f, 100, -h}, {1, 0.75f, 100, h}};
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const GXHostVertex& v = draws[0].vertices[i];
        EXPECT_NEAR(v.tex[0][0], expect[i].u, 1e-5f);
        EXPECT_NEAR(v.tex[0][1], expect[i].v, 1e-5f);
        EXPECT_NEAR(v.pos[0], expect[i].x, 1e-3f);
        EXPECT_NEAR(v.pos[1], expect[i].y, 1e-3f);
        // Plain white (channels times 128) whatever the colour asked.
        EXPECT_EQ(v.clr[0].r, 128);
        EXPECT_EQ(v.clr[0].g, 128);
        EXPECT_EQ(v.clr[0].b, 128);
    }
}

}  // namespace
}  // namespace lightningfx
