// The weapon, scorch and shaped trails: their pools, their updates and what
// they draw (read back from the graphics log and the box model's placement).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/Camera/CameraManager.h"
#include "game/Effects/ScorchTrailPool.h"
#include "game/Effects/TrailParticleSystem.h"
#include "game/Effects/ShapedTrailFXManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Effects/WeaponTrailPool.h"
#include "gameplay/GameplayFixture.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"
#include "support/game/VISFXFixture.h"

namespace {

// The draws recorded since the log was cleared.
std::vector<const GXHostDraw*> Draws() {
    // The pointers lead into the graphics log itself, so they are good until the log is cleared or
    // added to; the tests fetch a new list after each drawing call.
    std::vector<const GXHostDraw*> out;
    for (size_t i = 0; i < GXHostDraws().size(); i++) out.push_back(&GXHostDraws()[i]);
    return out;
}

// Saves the global frame time once the base fixture is up and puts it back before that fixture
// goes down, so a step set here does not leak into other tests. Derived fixtures call this SetUp
// first and this TearDown last, which keeps their pools inside the life of the game fixture.
class TrailsTest : public GameplayTest {
protected:
    float savedDt = 0.0f;
    void SetUp() override {
        GameplayTest::SetUp();
        savedDt = gUpdateTimeDelta;
    }
    void TearDown() override {
        gUpdateTimeDelta = savedDt;
        GameplayTest::TearDown();
    }
    // One frame of `dt` seconds.
    static void Step(float dt, void (*update)()) {
        // The updates take no argument and read the frame time from this global, so it must be set
        // before the call. As `update` is a plain function pointer, callers pass a static method
        // or a lambda without captures, which reaches its pool through Get().
        gUpdateTimeDelta = dt;
        update();
    }
};

// ---- spark streaks --------------------------------------------------------------

// A spark streak lies across its particle as camera 0 sees it, whatever view
// it is drawn in, and trails behind along its velocity.
TEST_F(TrailsTest, SparkStreaksLieAcrossTheParticleAsCameraZeroSeesIt) {
    CameraManager cameras;
    cameras.Init();
    Matrix& cam = cameras.GetCamera(CID_Player)->m_cameraDataVisual.matrix;
    cam = Matrix::identity;
    // Rows 1 and 2 of the matrix are swapped, one of them negated, so that the view direction is
    // y. With the velocity along x, the streak's width must then run along z, across both.
    cam.row[1] = QVVector3(0.0f, 0.0f, -1.0f, 0.0f);
    cam.row[2] = QVVector3(0.0f, 1.0f, 0.0f, 0.0f);  // looking along y, the view along z
    TrailParticleSystemDescriptor desc;
    desc.Init();
    desc.halfWidth = 2.0f;
    desc.lengthMultiplier = 30.0f;
    TrailParticleSystem sparks;
    sparks.pDescriptor = &desc;
    sparks.Init();
    TrailParticle* p = sparks.CreateParticle();
    ASSERT_NE(p, nullptr);
    p->pos = QVVector3(5.0f, 0.0f, 0.0f);
    p->vel = QVVector3(100.0f, 0.0f, 0.0f);
    GXHostClearLog();
    sparks.Draw();
    ASSERT_EQ(Draws().size(), 1u);
    // The list returned by Draws() is a temporary, but the reference is to vertices held in the
    // log, so it stays good after the list is gone.
    const std::vector<GXHostVertex>& v = Draws()[0]->vertices;
    ASSERT_EQ(v.size(), 3u);
    // The near edge is 2 to either side of the particle at x = 5, which is halfWidth. The tail is
    // one point 100 units back against the velocity, 5 - 100 = -95.
    const float expected[3][3] = {{5, 0, -2}, {5, 0, 2}, {-95, 0, 0}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) EXPECT_NEAR(v[i].pos[k], expected[i][k], 1e-4f) << "vertex " << i << " axis " << k;
    sparks.Deinit();
    desc.Deinit();
    cameras.Deinit();
}

// ---- weapon trails --------------------------------------------------------------

class WeaponTrailsTest : public TrailsTest {
protected:
    // Between its Init and Deinit this is the pool that the static calls such as AllocTrail,
    // GetTrail and FreeTrail work on.
    WeaponTrailPool pool;
    void SetUp() override {
        TrailsTest::SetUp();
        pool.Init();
    }
    void TearDown() override {
        pool.Deinit();
        TrailsTest::TearDown();
    }
    // A trail of the kind with nodes of the given ages, the first the oldest,
    // one unit apart along x, 10 high.
    WeaponTrail* Trail(TrailDrawType type, std::vector<float> ages) {
        WeaponTrail* t = WeaponTrailPool::AllocTrail();
        EXPECT_NE(t, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // above and the null handed on; callers that go on to use the trail check it or rely on an
        // empty pool.
        if (!t) return nullptr;
        t->Reset(nullptr, type, QVVector4(1.0f, 0.0f, 0.0f, 1.0f));
        for (size_t i = 0; i < ages.size(); i++)
            t->AddNode(QVVector3((float)i, 10.0f, 0.0f), QVVector3((float)i, 0.0f, 0.0f), ages[i]);
        return t;
    }
};

TEST_F(WeaponTrailsTest, StripsThroughTheLiveNodes) {
    // Each live node adds 6 segments of 2 vertices, so two nodes give 24 and three give 36. Nodes
    // are walked from the newest, the last in `ages`: {1, 0, 1, 1} stops at the 0 after two live
    // nodes and gives 24, while {1, 0, 1} stops after one, too few for a strip.
    struct Case {
        const char* what;
        TrailDrawType type;
        std::vector<float> ages;
        size_t strips, vertices;
    } cases[] = {
        {"two live nodes: 12 segments", TDT_Flat, {1, 1}, 1, 24},
        {"a blade draws glow and core", TDT_Blade, {1, 1}, 2, 24},
        {"three live nodes: 18 segments", TDT_Flat, {1, 1, 1}, 1, 36},
        {"a node of age 0 ends the trail there", TDT_Flat, {1, 0, 1, 1}, 1, 24},
        {"one live node draws nothing", TDT_Flat, {1, 0, 1}, 0, 0},
        {"one node draws nothing", TDT_Blade, {1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeaponTrail* t = Trail(c.type, c.ages);
        ASSERT_NE(t, nullptr);
        GXHostClearLog();
        pool.Draw();
        const std::vector<const GXHostDraw*> draws = Draws();
        ASSERT_EQ(draws.size(), c.strips);
        for (const GXHostDraw* d : draws) {
            EXPECT_EQ(d->primitive, (u32)GX_TRIANGLESTRIP);
            ASSERT_EQ(d->vertices.size(), c.vertices);
            // The newest node's points first, opaque, the far end clear.
            const GXHostVertex& first = d->vertices[0];
            const GXHostVertex& last = d->vertices.back();
            // The nodes are one unit apart from x = 0, so the newest lies at the node count less
            // one: 3 for the four-node case, whose dead node does not shift it.
            EXPECT_FLOAT_EQ(first.pos[0], (float)(c.ages.size() - 1));
            EXPECT_FLOAT_EQ(first.pos[1], 10.0f) << "the top spline first";
            EXPECT_FLOAT_EQ(d->vertices[1].pos[1], 0.0f);
            EXPECT_GT(first.clr[0].a, 200);
            EXPECT_EQ(last.clr[0].a, 0);
            // The second texture coordinate runs along the trail, from 0 at the newest node to 1
            // at the far end.
            EXPECT_FLOAT_EQ(first.tex[0][1], 0.0f);
            EXPECT_FLOAT_EQ(last.tex[0][1], 1.0f);
        }
        if (c.type == TDT_Blade && draws.size() == 2) {
            // The glow in the trail's colour from the right half of the
            // texture, then the white core from the left half.
            const GXHostVertex& glow = draws[0]->vertices[1];
            const GXHostVertex& core = draws[1]->vertices[1];
            EXPECT_FLOAT_EQ(draws[0]->vertices[0].tex[0][0], 0.5f);
            EXPECT_FLOAT_EQ(glow.tex[0][0], 1.0f);
            EXPECT_FLOAT_EQ(draws[1]->vertices[0].tex[0][0], 0.0f);
            EXPECT_FLOAT_EQ(core.tex[0][0], 0.5f);
            // The trail was reset to pure red, so green tells the two strips apart: none in the
            // coloured glow, plenty in the white core.
            EXPECT_EQ(glow.clr[0].g, 0);
            EXPECT_GT(core.clr[0].g, 100);
        } else if (!draws.empty()) {
            // A flat trail spans the full width of the texture, where each strip of a blade takes
            // one half.
            EXPECT_FLOAT_EQ(draws[0]->vertices[0].tex[0][0], 0.0f);
            EXPECT_FLOAT_EQ(draws[0]->vertices[1].tex[0][0], 1.0f);
        }
        // Given back in each round, or the next case's pool.Draw would draw this trail as well and
        // the strip count would be off.
        WeaponTrailPool::FreeTrail(t);
    }
}

TEST_F(WeaponTrailsTest, AFadeOutScalesTheAlphaAndEndsTheTrail) {
    // Ages of 100 keep both nodes alive throughout: four steps of 0.125 at three times the speed
    // take off 1.5. What dims the trail is therefore the fade and not the nodes running out.
    WeaponTrail* t = Trail(TDT_Flat, {100, 100});
    const WeaponTrailHandle h = TrailHandleTable<WeaponTrail>::Of(pool.pTrails, WEAPONTRAIL_POOL, t);
    GXHostClearLog();
    pool.Draw();
    const int opaque = Draws()[0]->vertices[0].clr[0].a;
    t->SetFadeout(0.5f);
    // A fade of 0.5 s loses a quarter in each step of 0.125 s, leaving 0.75, 0.5 and 0.25 of the
    // first alpha. The fourth step, after the loop, reaches 0 and ends the trail.
    for (float scale : {0.75f, 0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        Step(0.125f, [] { WeaponTrailPool::Get()->Update(); });
        ASSERT_EQ(WeaponTrailPool::GetTrail(h), t);
        GXHostClearLog();
        pool.Draw();
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_NEAR(Draws()[0]->vertices[0].clr[0].a, opaque * scale, 1.5);
    }
    Step(0.125f, [] { WeaponTrailPool::Get()->Update(); });
    EXPECT_EQ(WeaponTrailPool::GetTrail(h), nullptr) << "the pool took it back";
    // The record can still be read after it is given back, because it belongs to the pool's own
    // array and is not deleted with the trail.
    EXPECT_FALSE(t->bActive);
    GXHostClearLog();
    pool.Draw();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(WeaponTrailsTest, NodesAgeThreeTimesFasterAndTheRingKeepsTheNewest200) {
    WeaponTrail* t = Trail(TDT_Flat, {1});
    Step(0.25f, [] { WeaponTrailPool::Get()->Update(); });
    // The age counts down as life left: 1 - 3 × 0.25 = 0.25.
    EXPECT_FLOAT_EQ(t->trailNodes.First()->fAge, 0.25f);
    // With the node from Trail this makes 201, one more than the ring holds. Indices count back
    // from the newest, so First() is the last one added, with z = 199, and Get(199) is the oldest
    // one kept, with z = 0.
    for (int i = 0; i < 200; i++) t->AddNode(QVVector3(0, 0, (float)i), QVVector3::zero, 1.0f);
    EXPECT_EQ(t->trailNodes.Count(), 200);
    EXPECT_EQ(t->trailNodes.Get(199)->vTop.z, 0.0f) << "the first node was pushed out";
    EXPECT_EQ(t->trailNodes.First()->vTop.z, 199.0f);
}

TEST_F(WeaponTrailsTest, TenTrailsAndStaleHandlesNameNothing) {
    std::vector<WeaponTrailHandle> held;
    for (int i = 0; i < WEAPONTRAIL_POOL; i++) held.push_back(WeaponTrailPool::AllocTrailHandle());
    for (const WeaponTrailHandle& h : held) EXPECT_NE(WeaponTrailPool::GetTrail(h), nullptr);
    EXPECT_EQ(WeaponTrailPool::AllocTrail(), nullptr) << "the eleventh";
    EXPECT_TRUE(WeaponTrailPool::AllocTrailHandle().IsNull());
    // Given back and lent again: the old handle names nothing, and freeing it
    // leaves the new owner's trail alone.
    WeaponTrail* record = WeaponTrailPool::GetTrail(held[3]);
    // The pool is full, so this frees its one open place and the next allocation has to hand out
    // the same record. That makes the old and new handles differ although they lead to one record.
    WeaponTrailPool::FreeTrail(held[3]);
    const WeaponTrailHandle again = WeaponTrailPool::AllocTrailHandle();
    EXPECT_EQ(WeaponTrailPool::GetTrail(again), record);
    EXPECT_EQ(WeaponTrailPool::GetTrail(held[3]), nullptr);
    WeaponTrailPool::FreeTrail(held[3]);
    EXPECT_EQ(WeaponTrailPool::GetTrail(again), record);
    WeaponTrailPool::FreeTrail(record);
    WeaponTrailPool::FreeTrail(record);  // not in use: nothing
    // One allocation succeeds and the next fails, which shows that freeing the record twice did
    // not make two places out of one.
    EXPECT_NE(WeaponTrailPool::AllocTrail(), nullptr);
    EXPECT_EQ(WeaponTrailPool::AllocTrail(), nullptr);
    // A new pool: no handle of the old one names anything in it.
    pool.Deinit();
    EXPECT_EQ(WeaponTrailPool::GetTrail(again), nullptr);
    pool.Init();
    EXPECT_EQ(WeaponTrailPool::GetTrail(again), nullptr);
}

TEST_F(WeaponTrailsTest, TheEffectManagerDrawsThemASecondTime) {
    VISFXManager visfx;
    VISFXFixture effects;
    effects.Start(visfx, "", false);
    Trail(TDT_Flat, {1, 1});
    GXHostClearLog();
    visfx.Draw();
    size_t strips = 0;
    // Counts the strips of 24 vertices, the size a flat trail with two live nodes gives, so that
    // other draws by the manager do not matter. pool.Draw is not called here, so the strip comes
    // from the manager's own Draw.
    for (const GXHostDraw* d : Draws()) strips += d->vertices.size() == 24;
    EXPECT_EQ(strips, 1u);
    effects.Stop();
}

// ---- scorch trails --------------------------------------------------------------

class ScorchTrailsTest : public TrailsTest {
protected:
    ScorchTrailPool pool;
    void SetUp() override {
        TrailsTest::SetUp();
        // The model must be on offer before pool.Init, which is where the pool gets its box model.
        // If that fails, the ASSERT below keeps the test body from running with a null model.
        TestModel_Serve("FX_ScorchTrail", {"Box"}, {});
        pool.Init();
        ASSERT_NE(pool.pBoxModel, nullptr);
    }
    void TearDown() override {
        pool.Deinit();
        TrailsTest::TearDown();
    }
    static void Update() { ScorchTrailPool::Get()->Update(); }
    // Reads the colour last set on the one box model that the boxes share, so after a Draw it
    // tells the alpha of the last box drawn.
    float Alpha() const { return QVModel_GetColor(pool.pBoxModel)->w; }
};

TEST_F(ScorchTrailsTest, OneBoxBetweenEachPairOfNodes) {
    ScorchTrail* t = ScorchTrailPool::AllocTrail();
    ASSERT_NE(t, nullptr);
    // The last two arguments are the mark's width and its life in seconds. The widths differ, 3
    // and 2, so that the check on row 0 can tell which node the box takes its width from.
    t->AddNode(QVVector3(0, 0, 10), QVVector3::up, 3.0f, 2.0f);
    t->AddNode(QVVector3(0, 0, 0), QVVector3::up, 2.0f, 2.0f);  // the newer node
    pool.Draw();
    ASSERT_EQ(pool.iSegmentCount, 1);
    const Matrix& m = pool.pSegments[0].mLTW;
    EXPECT_NEAR(std::sqrt(m.row[0].Dot()), 2.0f, 1e-5f) << "the newer node's width";
    EXPECT_NEAR(std::sqrt(m.row[1].Dot()), 1.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(m.row[2].Dot()), 10.0f, 1e-5f) << "the pair's length";
    // The box may point either way along the pair, so the sign is left out.
    EXPECT_NEAR(std::fabs(m.row[2].z), 10.0f, 1e-4f) << "lying along the pair";
    EXPECT_NEAR(m.row[1].y, 1.0f, 1e-5f) << "up along the normals";
    EXPECT_NEAR(m.row[3].x, 0.0f, 1e-5f);
    EXPECT_NEAR(m.row[3].z, 5.0f, 1e-5f) << "centred 5 from the newer node";
    EXPECT_EQ(m.row[3].w, 1.0f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    // A node on top of the last: that pair draws nothing.
    t->AddNode(QVVector3(0, 0, 0.000001f), QVVector3::up, 2.0f, 2.0f);
    pool.Draw();
    // The count starts over with each Draw: the first pair gives 1 again, and the new pair, a
    // millionth of a unit long, adds nothing.
    EXPECT_EQ(pool.iSegmentCount, 1);
}

TEST_F(ScorchTrailsTest, BoxesFadeOverTheLastFifthOfTheFarNodesLife) {
    ScorchTrail* t = ScorchTrailPool::AllocTrail();
    t->AddNode(QVVector3(0, 0, 10), QVVector3::up, 2.0f, 2.0f);
    t->AddNode(QVVector3(0, 0, 0), QVVector3::up, 2.0f, 2.0f);
    // With a life of 2 s the last fifth is 0.4 s, and alpha is the life left over 0.4: at 1.8 s it
    // is 0.2 / 0.4 = 0.5, at 1.9 s it is 0.1 / 0.4 = 0.25. Unlike weapon trails, these age at the
    // plain frame rate.
    const struct {
        float until, alpha;
        int boxes;
    } steps[] = {{1.6f, 1.0f, 1}, {1.8f, 0.5f, 1}, {1.9f, 0.25f, 1}, {2.0f, 0.0f, 0}};
    float time = 0.0f;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.until);
        Step(s.until - time, Update);
        time = s.until;
        // An alpha of -1 is put in first, so that a value left by the step before cannot pass for
        // one set by this Draw.
        QVModel_SetColor(pool.pBoxModel, QVVector4(0, 0, 0, -1));
        pool.Draw();
        EXPECT_EQ(pool.iSegmentCount, s.boxes);
        if (s.boxes) {
            EXPECT_NEAR(Alpha(), s.alpha, 1e-4f);
        }
    }
}

TEST_F(ScorchTrailsTest, AnEmptiedTrailStaysWithItsOwnerUntilGivenBack) {
    const ScorchTrailHandle h = ScorchTrailPool::AllocTrailHandle();
    ScorchTrail* t = ScorchTrailPool::GetTrail(h);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 3; i++) t->AddNode(QVVector3(0, 0, 10.0f * (float)i), QVVector3::up, 2.0f, 1.0f);
    // The newest node runs out first; one node goes each frame.
    for (int left : {2, 1, 0}) {
        // The first step uses up the whole life of 1 s of all three nodes at once, yet each update
        // drops just one, so the short steps that follow are enough to empty the trail.
        Step(left == 2 ? 1.0f : 0.01f, Update);
        EXPECT_EQ(t->trailNodes.Count(), left);
    }
    // An emptied trail takes two updates to go quiet: the one that drops the last node leaves it
    // fading, and the next turns bActive off.
    EXPECT_TRUE(t->bFading);
    Step(0.01f, Update);
    EXPECT_FALSE(t->bActive) << "faded out";
    EXPECT_EQ(ScorchTrailPool::GetTrail(h), t) << "still its owner's: never lent to another under it";
    EXPECT_EQ(ScorchTrailPool::AllocTrail() == t, false);
    t->AddNode(QVVector3::zero, QVVector3::up, 2.0f, 1.0f);
    EXPECT_TRUE(t->bActive) << "new marks make it live again";
    ScorchTrailPool::FreeTrail(h);
    EXPECT_EQ(ScorchTrailPool::GetTrail(h), nullptr);
    ScorchTrailPool::FreeTrail(h);  // stale: nothing
}

TEST_F(ScorchTrailsTest, TheFramesBoxesAndThePoolAreBounded) {
    std::vector<ScorchTrail*> trails;
    for (int i = 0; i < SCORCHTRAIL_POOL; i++) trails.push_back(ScorchTrailPool::AllocTrail());
    EXPECT_EQ(ScorchTrailPool::AllocTrail(), nullptr) << "the eleventh";
    // Two full trails ask for a box between each pair of neighbours, one fewer than their nodes.
    // The nodes are a unit apart, so no pair is skipped for its length and the count is held by
    // the frame's limit.
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < SCORCHTRAIL_NODES; i++)
            trails[k]->AddNode(QVVector3(0, 0, (float)i), QVVector3::up, 1.0f, 5.0f);
    pool.Draw();
    EXPECT_EQ(pool.iSegmentCount, SCORCHTRAIL_SEGMENTS) << "199 + 199 boxes, the rest not drawn";
}

// ---- shaped trails --------------------------------------------------------------

class ShapedTrailsTest : public TrailsTest {
protected:
    ShapedTrailFXManager manager;
    // The tube keeps the address of this vector and reads it at each update, so it must outlive
    // the tube; the tests move the tube by assigning to it.
    QVVector3 followed;
    void SetUp() override {
        TrailsTest::SetUp();
        manager.Init();
    }
    void TearDown() override {
        manager.Deinit();
        TrailsTest::TearDown();
    }
    static void Update() { ShapedTrailFXManager::Get()->Update(); }
    // A recording tube following `followed`, with 5 + 1 points round it.
    ShapedTrailFX* Tube(float life = 1.0f) {
        ShapedTrailFX* t = manager.AllocTrail(nullptr, nullptr, -1, 5, QVVector4(1, 1, 1, 1), 1.0f, true, life);
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        t->SetFollowPos(&followed);
        // SetActive governs recording, while Enable makes the tube live. The two are apart so that
        // a tube told to stop recording stays enabled until its last point has died.
        t->SetActive(true);
        t->Enable();
        return t;
    }
};

TEST_F(ShapedTrailsTest, ATubeThroughTheRecordedPoints) {
    ShapedTrailFX* t = Tube();
    for (int i = 0; i < 3; i++) {
        followed = QVVector3(0, 0, -100.0f * (float)i);
        Step(0.01f, Update);
    }
    GXHostClearLog();
    manager.Draw();
    const std::vector<const GXHostDraw*> draws = Draws();
    ASSERT_EQ(draws.size(), 2u) << "a section between each pair";
    for (const GXHostDraw* d : draws) {
        // The first of the 6 points is repeated to close the ring, and each of the 7 places gives
        // a vertex on both rings: 7 × 2 = 14.
        ASSERT_EQ(d->vertices.size(), 14u) << "6 points round, closed";
        // Every ring point lies 25 from the axis of the tube (along z).
        for (const GXHostVertex& v : d->vertices) EXPECT_NEAR(std::hypot(v.pos[0], v.pos[1]), 25.0f, 1e-3f);
        EXPECT_FLOAT_EQ(d->vertices.back().tex[0][0], 1.0f);
    }
    EXPECT_NEAR(draws[0]->vertices[0].pos[2], -200.0f, 1e-3f) << "from the newest point";
    // Vertices alternate between the two rings of a section, so vertex 0 is on the newer ring and
    // vertex 1 on the older one, here the first point recorded, at z = 0.
    EXPECT_NEAR(draws[1]->vertices[1].pos[2], 0.0f, 1e-3f) << "to the oldest";
    EXPECT_EQ(t->m_iNumOffs, 6);
}

TEST_F(ShapedTrailsTest, TwentyStillPointsDrawEighteenSections) {
    Tube();
    followed = QVVector3(5, 5, 5);  // it does not move
    // 25 updates are more than the twenty points kept, and they take 0.25 s of a life of 1 s, so
    // no point is lost to age.
    for (int i = 0; i < 25; i++) Step(0.01f, Update);
    GXHostClearLog();
    manager.Draw();
    const std::vector<const GXHostDraw*> draws = Draws();
    EXPECT_EQ(draws.size(), 18u);
    // The points all coincide, so the direction from one to the next has no length; dividing by
    // that length would put NaN or infinity into the vertices.
    for (const GXHostDraw* d : draws)
        for (const GXHostVertex& v : d->vertices) ASSERT_TRUE(std::isfinite(v.pos[0]) && std::isfinite(v.pos[2]));
}

TEST_F(ShapedTrailsTest, PointsAgeOutOnceRecordingStops) {
    ShapedTrailFX* t = Tube(0.2f);
    for (int i = 0; i < 3; i++) {
        followed = QVVector3(0, 0, -10.0f * (float)i);
        Step(0.05f, Update);
    }
    t->SetActive(false);
    // The newest point is at most 0.15 s old after this step and at least 0.2 s, its whole life,
    // after the next, whether or not a point ages in the frame that records it.
    Step(0.1f, Update);
    EXPECT_TRUE(t->m_bEnabled) << "the newest point still lives";
    Step(0.1f, Update);
    EXPECT_FALSE(t->m_bEnabled) << "the last point died";
    GXHostClearLog();
    manager.Draw();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ShapedTrailsTest, TenTubesAndStaleHandlesNameNothing) {
    std::vector<ShapedTrailHandle> held;
    for (int i = 0; i < SHAPEDTRAIL_POOL; i++)
        held.push_back(manager.AllocTrailHandle(nullptr, nullptr, -1, 3, QVVector4(1, 1, 1, 1), 1.0f, false, 1.0f));
    EXPECT_EQ(manager.AllocTrail(nullptr, nullptr, -1, 3, QVVector4(1, 1, 1, 1), 1.0f, false, 1.0f), nullptr);
    ShapedTrailFX* record = manager.GetTrail(held[0]);
    ASSERT_NE(record, nullptr);
    manager.FreeTrail(held[0]);
    EXPECT_EQ(manager.GetTrail(held[0]), nullptr);
    const ShapedTrailHandle again =
        manager.AllocTrailHandle(nullptr, nullptr, -1, 3, QVVector4(1, 1, 1, 1), 1.0f, false, 1.0f);
    manager.FreeTrail(held[0]);  // stale: the new owner keeps its tube
    EXPECT_EQ(manager.GetTrail(again), record);
    // A tube that follows nothing records nothing.
    record->SetActive(true);
    record->Enable();
    // Recording and enabled but with no SetFollowPos, the tube has no position to read, and its
    // update switches it off.
    record->UpdateTrail();
    EXPECT_FALSE(record->m_bEnabled);
}

}  // namespace
