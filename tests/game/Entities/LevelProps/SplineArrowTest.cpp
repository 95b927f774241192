/*
 * Checks a spline arrow's template defaults, its per-frame animation, its path and the geometry it
 * draws. The fixture loads a small type text, hangs the resulting descriptor on a bare arrow and
 * sizes the arrow's spline from the template, so the descriptor has to be in place first.
 * Animation tests set the arrow's fields directly, step Update under a chosen gUpdateTimeDelta and
 * read the fields back. Drawing tests call Start to lay the path, then DrawAlpha, and read the
 * vertices from the host's draw log. As the time step is a global, the fixture saves it and puts
 * it back after each test.
 */
#include "game/Entities/LevelProps/SplineArrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/GameplayFixture.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"

namespace {

// Only the alias and the three names are given; widths, node count and vStep are left out so that
// the template's own defaults are what the tests see.
const char* const kArrowTypes = R"([CLS_SplineArrow]
[SplineArrow]
alias = CLS_SplineArrow
pArrowName = ArrowPath
pTargetName = ArrowTarget
pTargetArrowName = ArrowTargetArrow
)";

// An arrow of the type above, its spline made as Init makes it.
class SplineArrowTest : public GameplayTest {
protected:
    SplineArrow arrow;
    float savedDelta = 0.0f;
    void SetUp() override {
        GameplayTest::SetUp();
        savedDelta = gUpdateTimeDelta;
        Load(kArrowTypes);
        arrow.pDescriptor = Descriptor<SplineArrowDescriptor, SplineArrow>("SplineArrow");
        // The node limit comes from the template, so pDescriptor must be set before this. The
        // default of 4 is just what Start needs for its four nodes.
        arrow.m_spline.Init(arrow.GetArrowTemplate()->maxSplineNodes, false);
    }
    // The arrow is a member and outlives TearDown, so its spline and descriptor pointer are let go
    // while the base fixture is still up.
    void TearDown() override {
        arrow.m_spline.Deinit();
        arrow.pDescriptor = nullptr;
        gUpdateTimeDelta = savedDelta;
        GameplayTest::TearDown();
    }
    // Leaves dt in the global after it returns; TearDown restores the old value.
    void Frames(int n, float dt) {
        gUpdateTimeDelta = dt;
        for (int i = 0; i < n; i++) arrow.Update();
    }
    // The vertices of the draws of one DrawAlpha.
    std::vector<std::vector<GXHostVertex>> Drawn() {
        // Clearing first keeps earlier draws out of the count. The vertices are copied, so a
        // result stays valid when the next call clears the log again.
        GXHostClearLog();
        arrow.DrawAlpha();
        std::vector<std::vector<GXHostVertex>> out;
        for (const GXHostDraw& d : GXHostDraws()) out.push_back(d.vertices);
        return out;
    }
};

TEST_F(SplineArrowTest, TheTypeKeysTakeTheirDefaultsAndNameTheMaterials) {
    const SplineArrowTemplateReflect* t = arrow.GetArrowTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->maxSplineNodes, 4);
    EXPECT_EQ(t->halfWidth, 20.0f);
    EXPECT_EQ(t->targetWidthMultiplier, 10.0f);
    EXPECT_EQ(t->targetArrowWidthMultiplier, 0.25f);
    EXPECT_EQ(t->vStep, 0.33f);
    EXPECT_STREQ(t->pTargetArrowName, "ArrowTargetArrow");
}

// A full fade takes one second: 30 frames of 1/60 s move the opacity by 0.5 and 60 by 1. The
// 90-frame case and the one that starts at 0 going down show that it stops at 1 and at 0.
TEST_F(SplineArrowTest, TheArrowFadesInAndOutWithItsDirection) {
    struct Case {
        float dir;
        float from;
        int frames;
        float expect;
    } cases[] = {
        {1.0f, 0.0f, 30, 0.5f}, {1.0f, 0.0f, 60, 1.0f}, {1.0f, 0.0f, 90, 1.0f},
        {-1.0f, 1.0f, 30, 0.5f}, {-1.0f, 1.0f, 60, 0.0f}, {-1.0f, 0.0f, 5, 0.0f},
    };
    for (const Case& c : cases) {
        arrow.m_alpha = c.from;
        arrow.m_dir = c.dir;
        Frames(c.frames, 1.0f / 60.0f);
        EXPECT_NEAR(arrow.m_alpha, c.expect, 1e-4f) << c.dir << " from " << c.from << " for " << c.frames;
    }
}

TEST_F(SplineArrowTest, TheTargetArrowsPulseBetweenPointSixAndPointSevenFive) {
    // Starts at the upper end, heading down. A frame moves the scale by 0.15 / 60 = 0.0025, so the
    // tolerance of 0.005 below allows an overshoot of two steps at either end.
    arrow.m_arrowPosScale = 0.75f;
    arrow.m_scaleDir = -1.0f;
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 600; i++) {  // ten seconds: five full swings at 0.15 a second
        Frames(1, 1.0f / 60.0f);
        low = std::min(low, arrow.m_arrowPosScale);
        high = std::max(high, arrow.m_arrowPosScale);
    }
    EXPECT_NEAR(low, 0.6f, 0.005f);
    EXPECT_NEAR(high, 0.75f, 0.005f);
}

// The inner nodes sit at 30 % and 70 % of the way and rise by 0.65 and 0.6 of the height, so 65
// and 60 for a height of 100. The second Start runs on the same arrow and must replace the nodes,
// not add to them.
TEST_F(SplineArrowTest, StartLaysFourNodesLiftedByTheHeight) {
    for (float height : {0.0f, 100.0f}) {
        arrow.Start(QVVector3(0, 0, 0), QVVector3(1000, 0, 0), height);
        ASSERT_EQ(arrow.m_spline.nodeIndex, 4);
        const uniformSplineData* n = arrow.m_spline.list;
        const float expect[4][2] = {{0, 0}, {300, 0.65f * height}, {700, 0.6f * height}, {1000, 0}};
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(n[i].pos.x, expect[i][0], 1e-3f) << height;
            EXPECT_NEAR(n[i].pos.y, expect[i][1], 1e-3f) << height;
            EXPECT_EQ(n[i].pos.z, 0.0f);
        }
    }
}

// Along x: the ribbon's pairs lie across z, 2 x 20 apart, from 7 % to 98 %
// of the path; with the target shown the square and its two arrows come
// first and the ribbon is 2 x 50 wide.
TEST_F(SplineArrowTest, TheRibbonSkipsThePathsEndsAndWidensWhenTheTargetShows) {
    arrow.m_alpha = 0.0f;
    arrow.Start(QVVector3(0, 0, 0), QVVector3(1000, 0, 0), 0.0f);
    EXPECT_TRUE(Drawn().empty()) << "invisible at zero opacity";
    arrow.m_alpha = 1.0f;
    struct Case {
        bool target;
        size_t draws;
        float halfWidth;
    } cases[] = {{false, 1, 20.0f}, {true, 4, 50.0f}};
    for (const Case& c : cases) {
        arrow.m_bDrawTarget = c.target;
        auto d = Drawn();
        ASSERT_EQ(d.size(), c.draws);
        const std::vector<GXHostVertex>& ribbon = d.back();
        // Ten vertices are five pairs, which leaves four gaps along the path.
        ASSERT_EQ(ribbon.size(), 10u);
        EXPECT_NEAR(ribbon[0].pos[0], 70.0f, 5.0f);
        EXPECT_NEAR(ribbon[9].pos[0], 980.0f, 5.0f);
        for (size_t i = 0; i < ribbon.size(); i += 2)
            EXPECT_NEAR(std::fabs(ribbon[i].pos[2] - ribbon[i + 1].pos[2]), 2 * c.halfWidth, 1e-3f) << c.target;
        // The texture's v at the first pair is one vStep for each of the four gaps: 4 x 0.33 =
        // 1.32.
        EXPECT_NEAR(ribbon[0].tex[0][1], 4 * 0.33f, 1e-5f);
        if (c.target) {
            // The square, 200 across, lifted 5 over the landing point.
            const std::vector<GXHostVertex>& square = d[0];
            ASSERT_EQ(square.size(), 4u);
            for (const GXHostVertex& v : square) {
                EXPECT_NEAR(std::fabs(v.pos[0] - 1000.0f), 200.0f, 1e-3f);
                EXPECT_NEAR(v.pos[1], 5.0f, 1e-3f);
            }
            // The square and the second arrow map their texture one way, the
            // first arrow turned half round, so the two arrows face each other.
            const float kPlain[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
            // Each entry is one minus its counterpart in kPlain, in both coordinates: (0, 1)
            // becomes (1, 0). That is a half turn, not a mirroring.
            const float kTurned[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
            const float (*expect[3])[2] = {kPlain, kTurned, kPlain};
            for (int q = 0; q < 3; q++) {
                ASSERT_EQ(d[q].size(), 4u);
                for (int k = 0; k < 4; k++) {
                    EXPECT_EQ(d[q][k].tex[0][0], expect[q][k][0]) << "quad " << q << " vertex " << k;
                    EXPECT_EQ(d[q][k].tex[0][1], expect[q][k][1]) << "quad " << q << " vertex " << k;
                }
            }
        }
    }
    // No nodes: nothing.
    arrow.m_spline.nodeIndex = 0;
    // Opacity is still 1 and the target still on from the last case, so the missing nodes alone
    // must suppress the ribbon, the square and the arrows.
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace
