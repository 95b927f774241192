// The beam laser: its record and class rows, how many rays a beam casts,
// who inside it is damaged (probes, side width, walls, the first segment that
// strikes), charging, a beam too short to cast, marks with sparks, the
// strips it draws and a sabotage robot's shot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../Actors/ActorBodiesFixture.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/AttachedItems/BeamLaser.h"
#include "game/Entities/AttachedItems/BeamLaserMark.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "platform/GXHost.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/ScorchTrailNodes.h"
#include "support/game/TestTeamManager.h"
#include "support/game/VISFXFixture.h"

namespace {

const char* const kBeamTypes = R"([Beam]
attachedType = "AIT_BeamLaser"
bHasModel = 0
damageAmount = 64
damageType = "DamageType_Blade"
colour = 1 0 0 1
[Charging]
attachedType = "AIT_BeamLaser"
bHasModel = 0
damageAmount = 64
fChargeTime = 2
[Unmarked]
attachedType = "AIT_BeamLaser"
bHasModel = 0
bLeaveMarkOnHit = False
[Robot]
defaultAbilities = "AA_Biped|AA_SabotageMekkan"
maxHealth = 100
[Crate]
)";

constexpr float kBeamDt = 1.0f / 64.0f;

// A team member that counts the beam's damage (nothing here owns memory:
// entities on the test's heap run no destructor).
struct Target : public GameEntity {
    int hits = 0;
    float damage = 0.0f;
    MsgDamage last{DamageType_None, nullptr, nullptr, nullptr};
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) {
            hits++;
            last = *static_cast<MsgDamage*>(msg);
            damage += last.fDamageValue;
        }
        GameEntity::Message(msg);
    }
};

class BeamLaserTest : public ActorBodiesFixture {
protected:
    VISFXManager visfx;
    VISFXFixture effects;
    ScorchTrailPool scorch;
    std::unique_ptr<TestTeamManager> hostile;
    GameEntity* owner = nullptr;
    QVVector3 target;

    void SetUp() override {
        effects.Start(visfx, "");
        SetUpWith(kBeamTypes, kBeamDt);
        scorch.Init();
        owner = Entity<GameEntity>(Type<GameEntity>("Crate"));
    }
    void TearDown() override {
        hostile.reset();
        scorch.Deinit();  // its records live on the test's heap; the beams' handles go stale
        ActorBodiesFixture::TearDown();
        effects.Stop();
    }
    // A wall: a static sphere of radius 50 of the world.
    void Wall(const QVVector3& at) { Body(nullptr, at, QVCM_Static); }
    // A hostile team member standing at the position.
    Target* Member(const QVVector3& at) {
        Target* t = Entity<Target>(Type<Target>("Crate"));
        Matrix m = Matrix::identity;
        m.SetTranslation(at);
        if (t->pLocalToWorld) *t->pLocalToWorld = m;
        if (!hostile) hostile = std::make_unique<TestTeamManager>("team\n{\nname = Hostile\n}\n");
        EXPECT_GE(hostile->Add("Hostile", t), 0);
        return t;
    }
    // A beam at the origin aimed (already) at `aim`, started.
    BeamLaser* Beam(const QVVector3& aim, const char* type = "Beam") {
        BeamLaser* b = Entity<BeamLaser>(Descriptor<BeamLaserDescriptor, BeamLaser>(type));
        b->Setup(owner);
        b->TeleportTransform(Matrix::identity);
        target = aim;
        b->Start();
        b->m_pTargetPosPtr = &target;
        b->m_currentPos = aim;
        return b;
    }
    static void Frames(BeamLaser* b, int n) {
        for (int i = 0; i < n; i++) b->Update();
    }
};

TEST_F(BeamLaserTest, TheRecordsAndTheClassRows) {
    BeamLaserDescriptor* d = Descriptor<BeamLaserDescriptor, BeamLaser>("Beam");
    const BeamLaserTemplateReflect* t = static_cast<const BeamLaserTemplateReflect*>(d->pReflect);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bLeaveMarkOnHit, 1) << "True when absent";
    EXPECT_EQ(t->sideWidth, 2.0f);
    EXPECT_EQ(t->moveSpeed, 10.0f);
    EXPECT_EQ(t->trailLife, 0.8f);
    EXPECT_EQ(t->colour.y, 0.0f) << "stored";
    EXPECT_EQ(t->damageAmount, 64.0f) << "the item's keys follow";
    EXPECT_EQ(static_cast<const BeamLaserTemplateReflect*>(
                  Descriptor<BeamLaserDescriptor, BeamLaser>("Unmarked")->pReflect)->bLeaveMarkOnHit,
              0);
    BeamLaser* b = Entity<BeamLaser>(d);
    EXPECT_FALSE(b->m_bLaserActive);
    EXPECT_FALSE(b->IsEnabled()) << "off after load";

    const struct {
        const char* name;
        bool beam;
    } rows[] = {{"CLS_BeamLaser", true}, {"CLS_BeamLaserMark", false}};
    for (const auto& r : rows) {
        const QVPropCreationTable* row = gCreationTable;
        while (row->pName && strcmp(row->pName, r.name) != 0) row++;
        ASSERT_NE(row->pName, nullptr) << r.name;
        QVPropDescriptor* made = row->pCreateDescFunc();
        EXPECT_EQ(dynamic_cast<BeamLaserDescriptor*>(made) != nullptr, r.beam) << r.name;
        EXPECT_EQ(dynamic_cast<BeamLaserMarkDescriptor*>(made) != nullptr, !r.beam) << r.name;
        QVHeapObject::operator delete(made);
    }
}

TEST_F(BeamLaserTest, RaysOfAtMostAboutTenThousand) {
    const struct {
        float length;
        int rays;
    } cases[] = {{99.0f, 0}, {100.0f, 1}, {10099.0f, 1}, {10100.0f, 2}, {15000.0f, 2}, {20100.0f, 3}};
    for (const auto& c : cases) EXPECT_EQ(BeamLaser::RaySegments(c.length), c.rays) << c.length;
    // 15,000: two rays of 7,500; a wall just past the first ray's end is struck by the second.
    Wall(QVVector3(0, 0, -7600));
    BeamLaser* b = Beam(QVVector3(0, 0, -15000));
    b->Update();
    ASSERT_TRUE(b->m_bCollisionDetected);
    EXPECT_NEAR(b->m_collisionPos.z, -7550.0f, 1.0f);
}

TEST_F(BeamLaserTest, WhoInsideTheBeamIsDamaged) {
    // Probes 25 and 100 above the feet; the reach is 50 + "sideWidth" 2.
    Target* near = Member(QVVector3(40, -25, -500));   // low probe 40 from the line
    Target* high = Member(QVVector3(0, -100, -500));   // high probe on the line
    Target* far = Member(QVVector3(60, -25, -500));    // 60 and about 96 away
    Target* behind = Member(QVVector3(0, -25, 200));   // behind the origin
    Target* past = Member(QVVector3(0, -25, -1200));   // beyond the aim point
    BeamLaser* b = Beam(QVVector3(0, 0, -1000));
    Frames(b, 64);
    EXPECT_EQ(near->hits, 64) << "every frame";
    EXPECT_EQ(high->hits, 64);
    EXPECT_NEAR(near->damage, 64.0f, 1e-3f) << "\"damageAmount\" over a second";
    EXPECT_EQ(far->hits, 0);
    EXPECT_EQ(behind->hits, 0);
    EXPECT_EQ(past->hits, 0);
    const MsgDamage& m = near->last;
    EXPECT_EQ(m.type, (unsigned int)DamageType_Blaster) << "whatever the type's \"damageType\"";
    EXPECT_EQ(m.pSender, owner);
    EXPECT_EQ(m.pOwner, owner);
    EXPECT_EQ(m.m_damageVel.x, 40.0f);
    EXPECT_EQ(m.responseType, (unsigned int)DR_None);
}

TEST_F(BeamLaserTest, AWallShieldsWhatLiesBeyondItEvenInAnEarlierSegment) {
    // Both beams strike a wall; the long one in its first segment of two.
    const struct {
        float aim, wall, beyond;
    } cases[] = {{1000.0f, 300.0f, 500.0f}, {15000.0f, 3000.0f, 12000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aim);
        hostile.reset();
        ClearBodies();
        Wall(QVVector3(0, 0, -c.wall));
        Target* before = Member(QVVector3(0, -25, -c.wall / 2));
        Target* beyond = Member(QVVector3(0, -25, -c.beyond));
        BeamLaser* b = Beam(QVVector3(0, 0, -c.aim));
        Frames(b, 4);
        EXPECT_TRUE(b->m_bCollisionDetected);
        EXPECT_NEAR(b->m_collisionPos.z, -(c.wall - 50.0f), 1.0f);
        EXPECT_EQ(before->hits, 4);
        EXPECT_EQ(beyond->hits, 0);
        b->End();
    }
}

TEST_F(BeamLaserTest, ChargingDoesNothingForItsTime) {
    Target* t = Member(QVVector3(0, -25, -500));
    BeamLaser* b = Beam(QVVector3(0, 0, -300), "Charging");
    target = QVVector3(0, 0, -1000);  // the user moves the target on
    GXHostClearLog();
    for (int i = 0; i < 128; i++) {
        b->Draw();
        b->Update();
    }
    EXPECT_EQ(t->hits, 0) << "2 s";
    EXPECT_EQ(b->m_currentPos.z, -300.0f) << "the aim point stands still";
    EXPECT_EQ(GXHostCount(GXCMD_Draw), 0u);
    b->Update();
    EXPECT_EQ(t->hits, 0) << "the aim point has only begun to slide";
    EXPECT_NEAR(b->m_currentPos.z, -300.0f - 1000.0f * kBeamDt, 1e-3f) << "1000 a second";
    Frames(b, 64);
    EXPECT_GT(t->hits, 0);
    EXPECT_EQ(b->m_currentPos.z, -1000.0f) << "stops exactly on the target";
}

TEST_F(BeamLaserTest, ABeamTooShortToCastClearsItsHitAndDrawsNothing) {
    Wall(QVVector3(0, 0, -300));
    BeamLaser* b = Beam(QVVector3(0, 0, -1000));
    b->Update();
    ASSERT_TRUE(b->m_bCollisionDetected);
    GXHostClearLog();
    b->Draw();
    EXPECT_EQ(GXHostCount(GXCMD_Draw), 2u) << "two strips";
    // The user brings the aim point back to within 100 of the origin.
    b->m_currentPos = target = QVVector3(0, 0, -60);
    const int marks = ScorchTrailNodes();
    b->Update();
    EXPECT_FALSE(b->m_bCollisionDetected);
    EXPECT_EQ(b->m_collisionPos.z, 0.0f);
    EXPECT_EQ(ScorchTrailNodes(), marks) << "no mark from the last hit";
    GXHostClearLog();
    b->Draw();
    EXPECT_EQ(GXHostCount(GXCMD_Draw), 0u);
}

TEST_F(BeamLaserTest, TheStripsItDraws) {
    BeamLaser* b = Beam(QVVector3(0, 0, -600));
    b->Update();
    GXHostClearLog();
    b->Draw();
    ASSERT_EQ(GXHostDraws().size(), 2u);
    // The first strip: up and down 20 about the line, the texture once every 300.
    const std::vector<GXHostVertex>& v = GXHostDraws()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    const float expect[4][4] = {{0, 20, 0, 0}, {0, -20, 0, 1}, {-600, 20, 2, 0}, {-600, -20, 2, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(v[i].pos[2], expect[i][0], 1e-3f) << i;
        EXPECT_NEAR(v[i].pos[1], expect[i][1], 1e-3f) << i;
        EXPECT_NEAR(v[i].tex[0][0], expect[i][2], 1e-5f) << i;
        EXPECT_NEAR(v[i].tex[0][1], expect[i][3], 1e-5f) << i;
    }
    // The second lies across, sideways.
    const std::vector<GXHostVertex>& w = GXHostDraws()[1].vertices;
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(std::fabs(w[0].pos[0]), 20.0f, 1e-3f);
    EXPECT_NEAR(w[0].pos[1], 0.0f, 1e-3f);
    // Off: nothing.
    b->End();
    GXHostClearLog();
    b->Draw();
    EXPECT_EQ(GXHostCount(GXCMD_Draw), 0u);
}

TEST_F(BeamLaserTest, MarksAndSparksWhereItStrikes) {
    Wall(QVVector3(0, 0, -300));
    BeamLaser* b = Beam(QVVector3(0, 0, -1000));
    Frames(b, 2);
    ASSERT_EQ(ScorchTrailNodes(), 2);
    ScorchTrail* marked = ScorchTrailPool::GetTrail(b->m_hTrail[0]);
    ASSERT_NE(marked, nullptr);
    ASSERT_EQ(marked->trailNodes.Count(), 2);
    const ScorchTrailNode& n = *marked->trailNodes.Get(1);  // the first laid
    EXPECT_NEAR(n.vPos.z, -249.0f, 1e-2f) << "1 off the wall";
    EXPECT_NEAR(n.vNormal.z, 1.0f, 1e-4f);
    EXPECT_EQ(n.fWidth, 4.0f) << "twice \"sideWidth\"";
    EXPECT_EQ(n.fMaxAge, 0.8f);
    EXPECT_EQ(effects.Sparks().size(), 6u) << "three sparks a frame";
    EXPECT_EQ(visfx.pExplorer, nullptr) << "no emission left open for the smoke of an unknown particle type";
    // With three trails still fading, a new beam marks the trail of the slot last used.
    b->End();
    b->Start();
    b->End();
    b->Start();
    EXPECT_EQ(b->m_currentTrail, 2);
    const ScorchTrailHandle last = b->m_hTrail[2];
    b->End();
    b->Start();
    EXPECT_EQ(b->m_currentTrail, 2);
    EXPECT_TRUE(b->m_hTrail[2] == last);
    // Once the first has faded, its slot is taken again, with a fresh trail:
    // the faded one goes back to the pool and its handle names nothing.
    const ScorchTrailHandle faded = b->m_hTrail[0];
    ScorchTrailPool::GetTrail(faded)->bActive = false;
    b->End();
    b->Start();
    EXPECT_EQ(b->m_currentTrail, 0);
    EXPECT_EQ(ScorchTrailPool::GetTrail(faded), nullptr);
    EXPECT_NE(ScorchTrailPool::GetTrail(b->m_hTrail[0]), nullptr);
    // Without marks: no trail, no sparks.
    const size_t sparksBefore = effects.Sparks().size();
    BeamLaser* plain = Beam(QVVector3(0, 0, -1000), "Unmarked");
    Frames(plain, 4);
    EXPECT_TRUE(plain->m_bCollisionDetected);
    EXPECT_TRUE(plain->m_hTrail[0].IsNull());
    EXPECT_EQ(effects.Sparks().size(), sparksBefore);
}

TEST_F(BeamLaserTest, ASabotageRobotsShot) {
    Actor* robot = Make("Robot", nullptr);
    ASSERT_NE(robot->pSabotageMekkanAbility, nullptr);
    Matrix m = Matrix::identity;
    m.SetTranslation(QVVector3(100, 1000, 0));
    *robot->pLocalToWorld = m;
    BeamLaser* b = Entity<BeamLaser>(Descriptor<BeamLaserDescriptor, BeamLaser>("Beam"));
    EXPECT_TRUE(b->Fire(QVVector3(1, 0, 0), nullptr, nullptr, true)) << "no owner: nothing, and true";
    EXPECT_FALSE(b->m_bLaserActive);
    b->Setup(robot);
    EXPECT_TRUE(b->Fire(QVVector3(1, 0, 0), nullptr, nullptr, true));
    EXPECT_TRUE(b->m_bLaserActive);
    const SabotageMekkanAbility* s = robot->pSabotageMekkanAbility;
    EXPECT_EQ(b->m_pTargetPosPtr, &s->m_vLaserBeamTargetPosition);
    // Facing -z: 4000 ahead and 500 down; the first aim point 300 ahead.
    EXPECT_NEAR(s->m_vLaserBeamTargetPosition.z, -4000.0f, 1e-3f);
    EXPECT_NEAR(s->m_vLaserBeamTargetPosition.y, 500.0f, 1e-3f);
    EXPECT_NEAR(b->m_currentPos.z, -300.0f, 1e-3f);
    EXPECT_NEAR(b->m_currentPos.x, 100.0f, 1e-3f);
    EXPECT_TRUE(s->m_bFiringLaserBeam);
    EXPECT_FALSE(s->m_bLaserTargetSet);
    b->End();
}

}  // namespace
