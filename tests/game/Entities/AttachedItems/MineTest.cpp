// Mines: their records and class rows, the active list, opening, the
// proximity mine's trigger and fuse, the timed mine's count-down (its own,
// not its type's), the blast, landing and settling, and what a mine ignores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../Actors/ActorBodiesFixture.h"
#include "game/Entities/AttachedItems/ProximityMine.h"
#include "game/Entities/AttachedItems/TimedMine.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestCollisionManager.h"

namespace {

const char* const kMineTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Prox]
attachedType = "AIT_Mine"
bHasModel = 0
damageType = "DamageType_Explosion"
damageAmount = 50
maxTime = 5
MineAnimNames
{
    pIdle = "Idle"
    pOpen = "Open"
}
pAnimNames
{
    pIdle = "Second"
}
[Timed]
attachedType = "AIT_Mine"
bHasModel = 0
damageType = "DamageType_Explosion"
damageAmount = 20
explosionRadius = 100
pSpinName = "Spin"
[Crate]
iBroadcastCategories = "MLT_Explosion"
)";

constexpr float kMineDt = 1.0f / 64.0f;

// What the blast delivered (entities on the test's heap run no destructor:
// nothing here owns memory).
struct BlastRecorder : public GameEntity {
    int hits = 0;
    MsgDamage last{DamageType_None, nullptr, nullptr, nullptr};
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) {
            hits++;
            last = *static_cast<MsgDamage*>(msg);
        }
        GameEntity::Message(msg);
    }
};

class MineTest : public ActorBodiesFixture {
protected:
    World* world = nullptr;

    void SetUp() override {
        SetUpWith(kMineTypes, kMineDt);
        // Only the broadcast lists of the world.
        world = new World;
        world->propRegistry.Init();
        MineDescriptor::pActive = nullptr;
    }
    void TearDown() override {
        // The lists live on the test's heap, which goes with the fixture.
        delete world;
        ActorBodiesFixture::TearDown();
        MineDescriptor::pActive = nullptr;
    }
    template <class M, class D>
    M* Lay(const char* type, const QVVector3& at = QVVector3(0, 0, 0)) {
        M* m = Entity<M>(Descriptor<D, M>(type));
        Matrix w = Matrix::identity;
        w.SetTranslation(at);
        m->TeleportTransform(w);
        m->Enable();
        return m;
    }
    ProximityMine* Prox(const QVVector3& at = QVVector3(0, 0, 0)) {
        return Lay<ProximityMine, ProximityMineDescriptor>("Prox", at);
    }
    TimedMine* Timed() { return Lay<TimedMine, TimedMineDescriptor>("Timed"); }
    // An actor with a body of radius 50 at the position.
    Actor* Walker(const QVVector3& at) {
        Actor* a = Make("Fighter", nullptr);
        Matrix m = Matrix::identity;
        m.SetTranslation(at);
        if (a->pLocalToWorld) *a->pLocalToWorld = m;
        Body(a, at);
        return a;
    }
    BlastRecorder* Bystander(const QVVector3& at) {
        BlastRecorder* r = Entity<BlastRecorder>(Type<BlastRecorder>("Crate"));
        Matrix m = Matrix::identity;
        m.SetTranslation(at);
        if (r->pLocalToWorld) *r->pLocalToWorld = m;
        return r;
    }
    static int FramesIn(Mine* m, unsigned int state, int limit = 10000) {
        int n = 0;
        for (; m->m_state == state && n < limit; n++) m->Update();
        return n;
    }
    static int Active() {
        int n = 0;
        for (Mine* m = MineDescriptor::pActive; m && n < 100; m = m->pNextActive) n++;
        return n;
    }
};

TEST_F(MineTest, TheRecordsAndTheClassRows) {
    ProximityMine* p = Prox();
    const ProximityMineTemplateReflect* pt = p->GetProximityTemplate();
    ASSERT_NE(pt, nullptr);
    ASSERT_EQ(pt->animNameCount, 2) << "both spellings of the block";
    EXPECT_STREQ(pt->pAnimNames[0].pIdle, "Idle");
    EXPECT_STREQ(pt->pAnimNames[0].pOpen, "Open");
    EXPECT_EQ(pt->explosionRadius, 300.0f);
    EXPECT_EQ(pt->damageForce, 600.0f);
    EXPECT_EQ(pt->proximityRadius, 2.0f);
    EXPECT_EQ(pt->maxTime, 5.0f);
    EXPECT_EQ(pt->iExplosionEffectID, -1);
    const MineReflect* r = static_cast<const MineReflect*>(p->pReflect);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bEnabled, 1);
    TimedMine* t = Timed();
    EXPECT_EQ(t->GetTimedTemplate()->maxTime, 5.0f);
    EXPECT_EQ(t->m_maxTime, 5.0f);
    EXPECT_STREQ(t->GetTimedTemplate()->pSpinName, "Spin");
    EXPECT_EQ(t->GetTimedTemplate()->minFlashSpeed, 0.2f);

    for (const char* name : {"CLS_Mine", "CLS_TimedMine", "CLS_ProximityMine"}) {
        const QVPropCreationTable* row = gCreationTable;
        while (row->pName && strcmp(row->pName, name) != 0) row++;
        ASSERT_NE(row->pName, nullptr) << name;
        QVPropDescriptor* made = row->pCreateDescFunc();
        EXPECT_NE(dynamic_cast<MineDescriptor*>(made), nullptr) << name;
        QVHeapObject::operator delete(made);
    }
}

TEST_F(MineTest, TheActiveListHoldsEnabledMinesOnceAndSurvivesLoadingATypeOfMines) {
    ProximityMine* a = Prox();
    TimedMine* b = Timed();
    EXPECT_EQ(Active(), 2);
    a->Enable();
    EXPECT_EQ(Active(), 2) << "enabled again, still once";
    // A mine type loaded later keeps the mines that lie.
    Descriptor<TimedMineDescriptor, TimedMine>("Timed");
    EXPECT_EQ(Active(), 2);
    // A mine torn down while it lies leaves the list.
    ProximityMine* gone = Prox();
    EXPECT_EQ(Active(), 3);
    gone->Deinit();
    props.erase(std::find(props.begin(), props.end(), gone));
    EXPECT_EQ(Active(), 2);
    a->Disable();
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(MineDescriptor::pActive, b);
    EXPECT_EQ(a->m_state, (unsigned int)MS_Off);
    b->Disable();
    EXPECT_EQ(MineDescriptor::pActive, nullptr);
}

TEST_F(MineTest, AProximityMineGoesOffATenthOfASecondAfterItsTrigger) {
    ProximityMine* m = Prox();
    BlastRecorder* near = Bystander(QVVector3(0, 0, 250));
    BlastRecorder* far = Bystander(QVVector3(0, 0, 350));
    EXPECT_EQ(m->m_state, (unsigned int)MS_Idle);
    // Without animations: idle and opening end at once.
    m->Update();
    EXPECT_EQ(m->m_state, (unsigned int)MS_Opening);
    m->Update();
    EXPECT_EQ(m->m_state, (unsigned int)MS_Open);
    // Nobody near (and its owner never counts): it stays open.
    Actor* owner = Walker(QVVector3(0, 0, 100));
    m->Setup(owner);
    Walker(QVVector3(0, 0, 400));
    for (int i = 0; i < 100; i++) m->Update();
    EXPECT_EQ(m->m_state, (unsigned int)MS_Open);
    // An actor within 200 (100 times "proximityRadius") triggers it.
    Walker(QVVector3(150, 0, 0));
    m->Update();
    ASSERT_EQ(m->m_state, (unsigned int)MS_Activated);
    EXPECT_EQ(m->m_timer, 5.0f);
    // 0.1 s later, whatever "maxTime" says: the seventh frame of 1/64 s.
    EXPECT_EQ(FramesIn(m, MS_Activated), 7);
    EXPECT_EQ(m->m_state, (unsigned int)MS_Off);
    EXPECT_EQ(Active(), 0);
    ASSERT_EQ(near->hits, 1);
    EXPECT_EQ(far->hits, 0) << "outside the 300 of \"explosionRadius\"";
    const MsgDamage& d = near->last;
    EXPECT_EQ(d.type, (unsigned int)DamageType_Explosion);
    EXPECT_EQ(d.fDamageValue, 50.0f);
    EXPECT_EQ(d.eFlinchReaction, (unsigned int)FR_LargeBack);
    EXPECT_EQ(d.iAttackFlags, 0x8009);
    EXPECT_EQ(d.fExplosionForce, 600.0f);
    EXPECT_EQ(d.pSender, m) << "not thrown: the mine itself";
    EXPECT_EQ(d.pOwner, m);
    EXPECT_EQ(d.pMineOwner, nullptr);
    EXPECT_FALSE(d.bDATDamage);
}

TEST_F(MineTest, ATimedMineCountsItsOwnTimeAtTwiceTheFrameTime) {
    BlastRecorder* near = Bystander(QVVector3(0, 0, 50));
    struct Case {
        float maxTime;  // 0: the type's (5)
        int frames;     // after the frame that opened it, to the blast
    } const cases[] = {{0.0f, 160}, {3.0f, 96}, {6.0f, 192}};
    std::vector<TimedMine*> mines;
    for (const Case& c : cases) {
        TimedMine* m = Timed();
        if (c.maxTime > 0.0f) m->m_maxTime = c.maxTime;
        mines.push_back(m);
    }
    for (size_t i = 0; i < mines.size(); i++) {
        SCOPED_TRACE(cases[i].frames);
        TimedMine* m = mines[i];
        FramesIn(m, MS_Idle);
        FramesIn(m, MS_Opening);
        ASSERT_EQ(m->m_state, (unsigned int)MS_Open);
        m->Update();  // opens and starts counting at once
        ASSERT_EQ(m->m_state, (unsigned int)MS_Activated);
        EXPECT_EQ(FramesIn(m, MS_Activated), cases[i].frames) << "maxTime / 2";
        EXPECT_EQ(m->m_state, (unsigned int)MS_Off);
    }
    EXPECT_EQ(near->hits, 3);
    EXPECT_EQ(mines[0]->GetTimedTemplate()->maxTime, 5.0f) << "the shared type is left alone";
}

TEST_F(MineTest, LandingSettlesOnlyAMineWithABodyAndOnlyOnTheWorld) {
    TestCollisionManager bodies;
    TimedMine* m = Timed();
    m->Update();
    ASSERT_EQ(m->m_state, (unsigned int)MS_Opening);
    QVCollisionResult wall;
    wall.Init();
    wall.pos = QVVector3(100, 0, 0);
    wall.normal = QVVector3(1, 0, 0);
    auto land = [&](unsigned int type) {
        MsgDamage msg(type, nullptr, &wall, nullptr);
        m->Message(&msg);
    };
    // Without collision data the mine neither lands nor settles.
    land(DamageType_WorldCollision);
    EXPECT_EQ(m->m_state, (unsigned int)MS_Opening);

    CollisionData* body = bodies.Add();
    body->Init(m, nullptr);
    m->pCollisionData = body;
    // Damage of any other kind is ignored.
    for (unsigned int type : {DamageType_Explosion, DamageType_Blaster, DamageType_ForcePower}) land(type);
    EXPECT_EQ(m->m_state, (unsigned int)MS_Opening);
    EXPECT_FALSE(body->bIsFrozen);
    land(DamageType_WorldCollision);
    EXPECT_TRUE(body->bIsFrozen);
    ASSERT_EQ(m->m_state, (unsigned int)MS_Settling);
    // It turns its up axis onto the wall's normal, then opens again.
    const int frames = FramesIn(m, MS_Settling, 200);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(m->m_state, (unsigned int)MS_Opening);
    EXPECT_GT(m->pLocalToWorld->YAxis3().Dot(QVVector3(1, 0, 0)), 0.99f);
    m->pCollisionData = nullptr;
    CollisionData::Destroy(body);
}

}  // namespace
