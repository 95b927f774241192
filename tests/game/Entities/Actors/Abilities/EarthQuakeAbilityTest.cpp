// The ground shock: its reach by charge, its direction, and how the targets
// it finds are hit.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/EarthQuakeAbility.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "support/game/StateTestActor.h"

// Its own namespace: the test files are compiled together.
namespace earthquake {

// An actor in the world's actor list that answers attack queries from where
// it stands and keeps the hits it takes.
struct QuakeTarget : public StateTestActor {
    std::vector<MsgDamage> hits;
    QuakeTarget(const QVVector3& at, float yaw) : StateTestActor(AA_Biped, {}) {
        m.SetRotationYaw(yaw);
        m.SetTranslation(at);
        m_health = 100.0f;
        sm.SetState(ACTORSTATE_Idle, true);
    }
    // Nothing is handed on to the base class, so a hit is only recorded: it takes no health and
    // starts no reaction that could alter the target between checks.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_FindAttackTarget)
            static_cast<MsgFindAttackTarget*>(msg)->Respond(this, GetPosition(), 0.0f, false, false);
        else if (msg->eType == MSG_Damage)
            hits.push_back(*static_cast<MsgDamage*>(msg));
    }
};

struct Quaker : public StateTestActor {
    EarthQuakeMachine toy;
    // Built before the constructor's body fills in the record and hangs it on the template, so the
    // ability cannot take its numbers from there while it is being made.
    EarthQuakeAbility quake{this};
    Quaker() : StateTestActor(AA_Biped, {}) {
        toy.Init();
        toy.damage = 30.0f;
        toy.angle = 30.0f;
        toy.minDist = 500.0f;
        toy.maxDist = 1500.0f;
        toy.superDist = 3000.0f;
        tmpl.pEarthQuakeToy = &toy;
        tmpl.iEarthQuakeToyCount = 1;
        m_health = 100.0f;
        sm.SetState(ACTORSTATE_Idle, true);
    }
    // toy is a member and is destroyed before the base class, so the template lets go of it first;
    // otherwise the base would be left with a pointer to a dead record.
    ~Quaker() override {
        tmpl.pEarthQuakeToy = nullptr;
        tmpl.iEarthQuakeToyCount = 0;
        toy.Deinit();
    }
};

class EarthQuakeTest : public ::testing::Test {
protected:
    World* world = nullptr;
    void SetUp() override {
        world = new World;
        world->Init();
    }
    void TearDown() override {
        world->Deinit();
        delete world;
    }
    void Join(GameEntity* e) { world->BroadcastListAdd(e, MLT_Actors); }
};

// The quaker stands at the origin facing -z; the cone's search starts 1100
// behind it and skips its first 1200, so a target t ahead is reached when
// t + 100 is within the reach.
TEST_F(EarthQuakeTest, ChargeSetsTheReachFromMinDistToMaxDistAndASuperQuakeIgnoresIt) {
    // With the 100 added, the three targets ahead need a reach of 490, 1490 and 2900. A reach of
    // 500 takes only the first, 1500 the first two and 3000 all three, so the rows tell one limit
    // from the next.
    struct Case {
        const char* what;
        float power;
        bool super;
        size_t nearHits, farHits, farthestHits;
    } const cases[] = {
        {"no charge reaches minDist", 0.0f, false, 1, 0, 0},
        {"full charge reaches maxDist", 1.0f, false, 1, 1, 0},
        {"a super quake reaches superDist", 0.0f, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quaker q;
        // The one behind, at 390, lies 710 along the search line (1100 - 390), inside the skipped
        // 1200, so it is missed whatever the reach.
        QuakeTarget nearT(QVVector3(0, 0, -390), 0.0f), farT(QVVector3(0, 0, -1390), 0.0f),
            farthest(QVVector3(0, 0, -2800), 0.0f), behind(QVVector3(0, 0, 390), 0.0f);
        for (GameEntity* e : {(GameEntity*)&nearT, (GameEntity*)&farT, (GameEntity*)&farthest, (GameEntity*)&behind})
            Join(e);
        q.quake.m_bSuperQuake = c.super;
        q.quake.Fire(c.power, false, false);
        EXPECT_EQ(nearT.hits.size(), c.nearHits);
        EXPECT_EQ(farT.hits.size(), c.farHits);
        EXPECT_EQ(farthest.hits.size(), c.farthestHits);
        EXPECT_TRUE(behind.hits.empty());
        for (const MsgDamage& h : nearT.hits) {
            EXPECT_EQ(h.type, (unsigned int)DamageType_Explosion);
            EXPECT_EQ(h.iAttackFlags, 0xc000);
            EXPECT_EQ(h.pSender, &q);
            EXPECT_FALSE(h.bDATDamage) << "nobody rides it";
            EXPECT_FLOAT_EQ(h.fDamageValue, 30.0f);
            // Yaw 0 looks along -z, so a target ahead has its back to the quaker and is thrown
            // forward.
            EXPECT_EQ(h.eFlinchReaction, (unsigned int)FR_LargeForward) << "facing away from the quaker";
        }
        // The targets die at the end of this pass while the world goes on to the next row, so they
        // leave the list first.
        for (GameEntity* e : {(GameEntity*)&nearT, (GameEntity*)&farT, (GameEntity*)&farthest, (GameEntity*)&behind})
            world->BroadcastListRemove(e, -1);
    }
}

TEST_F(EarthQuakeTest, ABackwardShockLooksBehindAndKnocksAFacingTargetBack) {
    Quaker q;
    QuakeTarget ahead(QVVector3(0, 0, -390), 0.0f), behind(QVVector3(0, 0, 390), 0.0f);
    Join(&ahead);
    Join(&behind);
    // No charge gives the reach of 500, and the target 390 behind needs 490 of it once the search
    // is turned round.
    q.quake.Fire(0.0f, true, true);
    EXPECT_TRUE(ahead.hits.empty());
    ASSERT_EQ(behind.hits.size(), 1u);
    EXPECT_EQ(behind.hits[0].eFlinchReaction, (unsigned int)FR_LargeBack) << "it faces the quaker";
    world->BroadcastListRemove(&ahead, -1);
    world->BroadcastListRemove(&behind, -1);
}

}  // namespace earthquake
