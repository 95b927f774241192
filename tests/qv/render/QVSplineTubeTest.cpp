#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qv/render/MaterialFixture.h"
#include "qv/render/QVSplineTube.h"

namespace {

// Tubes seen from a camera at the origin looking along +z (near 10).
class SplineTube : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        QVSplineTube_InitModule(3000.0f, 20.0f, 1.5f);
        QVView_SetCameraMatrix(Matrix::identity);
        QVView_SetProjection(1.0f, 10.0f, 100000.0f);
    }
    void TearDown() override {
        tube.Deinit();
        MaterialFixture::TearDown();
    }
    static QVSplineTube::Node Node(float x, float y, float z, QVVector4 colour = QVVector4::one) {
        return {QVVector3(x, y, z), QVVector3(0, 1, 0), colour};
    }
    // A chain of straight segments (tangents along each link).
    void Chain(const std::vector<QVSplineTube::Node>& chain, float detail = 1.0f) {
        tube.index = 0;
        tube.AddStartNode(chain[0]);
        for (size_t i = 1; i < chain.size(); i++) {
            const QVVector3 d = chain[i].pos - chain[i - 1].pos;
            ASSERT_TRUE(tube.AddSegment(chain[i], d, d, detail));
        }
        GXHostClearLog();
        tube.Draw();
    }
    // The runs drawn since the log was cleared, one a piece.
    static std::vector<std::vector<GXHostVertex>> Pieces() {
        std::vector<std::vector<GXHostVertex>> out;
        for (const GXHostDraw& d : GXHostDraws()) out.push_back(d.vertices);
        return out;
    }
    QVSplineTube tube;
};

TEST(SplineTubeSpacing, TableHalvesDetailWithDistance) {
    QVSplineTube_InitModule(3000.0f, 20.0f, 1.5f);
    EXPECT_FLOAT_EQ(QVSplineTube::spacing[127], 1.0f);
    EXPECT_FLOAT_EQ(QVSplineTube::spacing[0], 0.05f);
    QVSplineTube::Segment s{};
    s.detailDivisor = 1.0f;
    EXPECT_NEAR(s.GetSpacing(4000.0f * 4000.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(s.GetSpacing(1500.0f * 1500.0f), 1.0f / 1.5f, 0.01f) << "half the distance: detail times 1.5";
    EXPECT_NEAR(s.GetSpacing(0.0f), 0.05f, 1e-6f);
    s.detailDivisor = 0.5f;
    EXPECT_NEAR(s.GetSpacing(4000.0f * 4000.0f), 0.5f, 1e-3f);
}

TEST_F(SplineTube, FarSegmentsAreOnePieceWithColourAndTextureRunningOn) {
    ASSERT_TRUE(tube.Init(nullptr, 4, 5, 10.0f, 1.0f));
    Chain({Node(0, 0, 5000, QVVector4(1, 0, 0, 1)), Node(250, 0, 5000, QVVector4(0, 0, 1, 1)),
           Node(500, 0, 5000, QVVector4(0, 0, 1, 1))});
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    for (auto& p : pieces) ASSERT_EQ(p.size(), 10u);
    // Ring points alternate start and end ring; u runs 0 to 1 round the ring.
    EXPECT_FLOAT_EQ(pieces[0][0].tex[0][1], 0.0f);
    EXPECT_FLOAT_EQ(pieces[0][1].tex[0][1], 2.5f) << "250 units at one repeat a metre";
    EXPECT_FLOAT_EQ(pieces[1][0].tex[0][1], 0.5f) << "the next segment starts at the fraction";
    EXPECT_FLOAT_EQ(pieces[1][1].tex[0][1], 3.0f);
    EXPECT_FLOAT_EQ(pieces[0][0].tex[0][0], 0.0f);
    EXPECT_FLOAT_EQ(pieces[0][4].tex[0][0], 0.5f);
    EXPECT_FLOAT_EQ(pieces[0][8].tex[0][0], 1.0f);
    EXPECT_GT(pieces[0][0].clr[0].r, 0);
    EXPECT_EQ(pieces[0][0].clr[0].b, 0);
    EXPECT_EQ(pieces[0][1].clr[0].r, 0);
    EXPECT_GT(pieces[0][1].clr[0].b, 0);
    // Each ring lies round its node at the tube's radius, across the tube.
    for (int i = 0; i < 10; i += 2) {
        const float* p = pieces[0][i].pos;
        EXPECT_NEAR(p[0], 0.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(p[1], p[2] - 5000.0f), 10.0f, 0.01f);
    }
    EXPECT_NEAR(pieces[0][0].pos[0] - pieces[0][8].pos[0], 0.0f, 1e-3f);
    EXPECT_NEAR(pieces[0][0].pos[1] - pieces[0][8].pos[1], 0.0f, 1e-3f) << "first and last ring points meet";
}

TEST_F(SplineTube, NearSegmentsAreHalvedIntoContinuousPieces) {
    ASSERT_TRUE(tube.Init(nullptr, 2, 3, 1.0f, 1.0f));
    // Curved: the tangents bow the segment outwards in y.
    tube.index = 0;
    tube.AddStartNode(Node(-5, 0, 100));
    ASSERT_TRUE(tube.AddSegment(Node(5, 0, 100), QVVector3(10, 40, 0), QVVector3(10, -40, 0), 1.0f));
    GXHostClearLog();
    tube.Draw();
    auto pieces = Pieces();
    // At about 100 units a piece may span 0.077 of the segment: 16 pieces.
    ASSERT_EQ(pieces.size(), 16u);
    float lastV = 0.0f, peakY = 0.0f;
    for (size_t i = 0; i < pieces.size(); i++) {
        ASSERT_EQ(pieces[i].size(), 6u);
        EXPECT_NEAR(pieces[i][0].tex[0][1], lastV, 1e-5f) << i;  // each piece starts where the last ended
        lastV = pieces[i][1].tex[0][1];
        peakY = std::fmax(peakY, pieces[i][0].pos[1]);
    }
    EXPECT_NEAR(lastV, 0.1f, 1e-5f);  // 10 units at one repeat a metre
    EXPECT_GT(peakY, 4.0f) << "rings follow the curve, not the chord";
}

TEST_F(SplineTube, CullingSkipsSegmentsButNotTheirTexture) {
    ASSERT_TRUE(tube.Init(nullptr, 4, 3, 1.0f, 1.0f));
    struct Case {
        float z0, z1;
        size_t pieces;
    } cases[] = {
        {0.0f, 16.0f, 1u},     // straddles the near distance by less than its radius
        {-30.0f, -14.0f, 0u},  // wholly behind the camera
    };
    for (const Case& c : cases) {
        Chain({Node(0, 0, c.z0), Node(0, 0.001f, c.z1)}, 0.001f);
        EXPECT_EQ(Pieces().size(), c.pieces) << c.z0;
    }
    // A hidden segment still moves the texture on.
    Chain({Node(0, 0, -1000), Node(250, 0, -1000), Node(250, 0, 5000)});
    auto pieces = Pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_FLOAT_EQ(pieces[0][0].tex[0][1], 0.5f);
}

TEST_F(SplineTube, LimitsOfTheStorageAreRefused) {
    EXPECT_FALSE(tube.Init(nullptr, 4, 1, 1.0f, 1.0f));
    EXPECT_FALSE(tube.Init(nullptr, 4, 11, 1.0f, 1.0f));
    EXPECT_EQ(tube.nodes, nullptr);
    ASSERT_TRUE(tube.Init(nullptr, 1, 2, 1.0f, 1.0f));
    tube.AddStartNode(Node(0, 0, 100));
    EXPECT_TRUE(tube.AddSegment(Node(1, 0, 100), QVVector3(1, 0, 0), QVVector3(1, 0, 0), 1.0f));
    EXPECT_FALSE(tube.AddSegment(Node(2, 0, 100), QVVector3(1, 0, 0), QVVector3(1, 0, 0), 1.0f));
    EXPECT_EQ(tube.index, 1);
    // Two points make a flat ribbon of two coincident points.
    GXHostClearLog();
    tube.Draw();
    auto pieces = Pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].size(), 4u);
}

}  // namespace

namespace {

TEST_F(SplineTube, HalvingStopsWhenTheRingStorageIsFull) {
    // Detail so high that no piece is ever fine enough: halving stops at the
    // depth the ring storage holds (18 halvings), 2^18 pieces.
    ASSERT_TRUE(tube.Init(nullptr, 1, 2, 1.0f, 1.0f));
    tube.AddStartNode(Node(0, 0, 100));
    ASSERT_TRUE(tube.AddSegment(Node(1, 0, 100), QVVector3(1, 0, 0), QVVector3(1, 0, 0), 1e9f));
    GXHostClearLog();
    tube.Draw();
    size_t draws = 0;
    for (const GXHostCommand& c : GXHostLog()) draws += c.type == GXCMD_Draw;
    EXPECT_GT(draws, 0u);
}

}  // namespace
