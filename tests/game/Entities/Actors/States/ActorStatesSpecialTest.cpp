// The special attacks: the force blast's wave (its large flinch once), the
// force throw's props at the target's team in list order, the special
// combo's volley on its own gun, the stomp's item and end, the slam's end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/PropSpawner.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/math/QVRand.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPhysicsBodies.h"

namespace specialstates {

// An actor that keeps the damage, attack intents and throws it receives.
struct Recorder : public StateTestActor {
    std::vector<MsgDamage> hits;
    int intents = 0;
    Recorder() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) { desc.searchMask |= CDSM_Actor; }
    // Messages are kept by value, so a test can read them after the state's own message is gone.
    // Nothing is passed on to the base handler: a hit is counted but never makes the recorder
    // flinch, lose health or change state.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(msg));
        if (msg->eType == MSG_AttackIntent) intents++;
    }
    void Place(const QVVector3& p) { m.SetTranslation(p); }
};

// The special attacker: its five animations, and a blast and a throw record.
struct SpecialActor : public StateTestActor {
    ForceBlast blast;
    ForceThrow thrower;
    std::vector<MsgDamage> hits;
    SpecialActor()
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Blast", 30}, {"Throw", 30}, {"Stomp", 30},
                                    {"Volley", 30}}) {
        desc.anims.pIdle = anims.Find("Idle");
        // The stomp state takes its animation from the idle-turn-left slot, so the Stomp animation
        // is put there. The stomp tests check it by name.
        desc.anims.pIdleTurnLeft = anims.Find("Stomp");
        blast.Init();
        blast.pForceBlast = anims.Find("Blast");
        thrower.Init();
        thrower.pForceThrow = anims.Find("Throw");
        // The template gets pointers into this object, one record each. They must not outlive
        // blast and thrower, which is why the destructor takes them out again.
        tmpl.forcePowers.pForceBlast = &blast;
        tmpl.forcePowers.iForceBlastCount = 1;
        tmpl.forcePowers.pForceThrow = &thrower;
        tmpl.forcePowers.iForceThrowCount = 1;
        desc.searchMask |= CDSM_Actor;
    }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(msg));
    }
    // The base destructor runs after blast and thrower are destroyed, so the pointers to them are
    // cleared here first. The attachments, AI brain and reticle are locals that the tests declare
    // after the actor, so they are already gone by now; their pointers are dropped without being
    // followed.
    ~SpecialActor() override {
        tmpl.forcePowers.pForceBlast = nullptr;
        tmpl.forcePowers.pForceThrow = nullptr;
        tmpl.forcePowers.iForceBlastCount = tmpl.forcePowers.iForceThrowCount = 0;
        pAttachments = nullptr;
        pAIBrain = nullptr;
        m_reticle = nullptr;
    }
    // Event `id` fires this frame (or none for -1).
    void FireEvent(int id) { anims.Script()->eventMask = id < 0 ? 0 : 1ull << id; }
};

// The force throw tests supply their target through this AI brain, while the blast test sets the
// target on the actor's ordinary brain.
struct TargetingAI : public AIBrain {
    GameEntity* target = nullptr;
    GameEntity* GetTarget() override { return target; }
};

// Spawns a fresh prop of its pool on each MSG_On (none once the pool is empty).
struct PoolSpawner : public PropSpawner {
    std::vector<Recorder*> pool;
    int ons = 0;
    void Message(QVMessage* msg) override {
        if (msg->eType != MSG_On) return;
        // Past the end of the pool the handle is set to null rather than left alone, otherwise the
        // thrower would find the previous prop again and throw it twice. The count still goes up,
        // so ons tells how often a spawn was asked for, not how many props came out.
        m_hLastSpawned = ons < (int)pool.size() ? pool[ons] : nullptr;
        ons++;
    }
};

// A prop that records whom it was thrown at.
struct ThrownProp : public Recorder {
    std::vector<GameEntity*> at;
    // This replaces the recorder's handler altogether, so a thrown prop keeps its targets but no
    // hits or intents.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_ForceThrow) at.push_back(static_cast<MsgForceThrow*>(msg)->m_pTarget);
    }
};

}  // namespace specialstates

using namespace specialstates;

TEST(ActorSpecialStates, ForceBlastHitsTheSphereOnceLargeThenPlainAndFallsBack) {
    World world;
    world.propRegistry.Init();
    SpecialActor a;
    Recorder nearby, far, target;
    // The blaster stays at the origin, so this one is 300 away, inside the blast's 500, and the
    // next is 700 away, outside it. The target at 2000 is not on the explosion list; it is there
    // to count attack intents, which reach it at any of these distances.
    nearby.Place(QVVector3(300, 0, 0));
    far.Place(QVVector3(0, 0, 700));
    target.Place(QVVector3(0, 0, -2000));
    for (Recorder* r : {&nearby, &far}) world.BroadcastListAdd(r, MLT_Explosion);
    world.BroadcastListAdd(&a, MLT_Explosion);  // the blaster itself is spared
    a.brain.target = &target;
    // A one-shot flag: the first wave uses it for the large flinch and clears it, so the second
    // wave carries FR_None.
    a.m_bLargeForceBlast = true;
    a.Enter(ACTORSTATE_ForceBlast);
    EXPECT_STREQ(a.Playing()->pName, "Blast");

    a.sm.Update();  // no event yet: only the intent
    EXPECT_TRUE(nearby.hits.empty());
    EXPECT_EQ(target.intents, 1);
    // The event mask stays set until the next FireEvent, so both of the following updates see
    // event 36 and each sends a wave. That gives the two hits expected below.
    a.FireEvent(36);
    a.sm.Update();
    a.sm.Update();  // a second event in the same animation
    ASSERT_EQ(nearby.hits.size(), 2u);
    EXPECT_TRUE(far.hits.empty()) << "outside the radius of 500";
    // A reference into the vector, good only while no further hit is pushed. No update runs until
    // the checks on it are done.
    const MsgDamage& first = nearby.hits[0];
    EXPECT_EQ(first.type, (unsigned)DamageType_ForcePower);
    EXPECT_EQ(first.pSender, &a);
    EXPECT_FLOAT_EQ(first.fDamageValue, 20.0f);
    EXPECT_EQ(first.iAttackFlags, 0x8010);
    EXPECT_TRUE(first.bInvulnerabilityOverride && first.bAlwaysTakeDamage);
    EXPECT_EQ(first.eFlinchReaction, (unsigned)FR_LargeBack);
    EXPECT_EQ(nearby.hits[1].eFlinchReaction, (unsigned)FR_None) << "the large flinch is spent";
    EXPECT_FALSE(a.m_bLargeForceBlast);
    // One intent per update, with or without the event: one before it and two during it.
    EXPECT_EQ(target.intents, 3);

    a.FireEvent(-1);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    world.propRegistry.Deinit();
}

TEST(ActorSpecialStates, ForceThrowFlingsAPropPerItemAtTheTeamInListOrder) {
    struct Case {
        const char* what;
        // members picks the target, at index members - 1; active becomes the team's count, and
        // items the number of throws.
        int members, active, items;
        std::vector<int> at;  // member indexes thrown at, in order
    } const cases[] = {
        {"three members, two items", 3, 3, 2, {0, 1}},
        {"one member takes both", 1, 1, 2, {0, 0}},
        {"the list wraps", 2, 2, 3, {0, 1, 0}},
        {"only active members count", 3, 1, 2, {0, 0}},
        {"no active member: nothing thrown", 3, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpecialActor a;
        a.thrower.numItems = c.items;
        Recorder members[3];
        MemberData list[3] = {{&members[0]}, {&members[1]}, {&members[2]}};
        Team team;
        // The list holds three entries in every case and only this count limits it. With 2 active
        // and 3 items the throws go to 0, 1 and then 0 again; with 0 active there is no one to
        // choose and the spawner is never asked.
        team.numActivteMembers = c.active;
        team.pList = list;
        TeamData data;
        data.pTeam = &team;
        // With three members the target is index 2, yet two items go to 0 and 1. The throws
        // therefore start at the front of the list and not at the target, which serves to find the
        // team.
        Recorder& target = members[c.members - 1];  // the target need not be the first member
        target.pTeamData = &data;
        TargetingAI ai;
        ai.target = &target;
        a.pAIBrain = &ai;
        PoolSpawner spawner;
        // Three props cover the largest case. Each throw takes the next one from the pool, so
        // props[i] holds the target of throw i.
        ThrownProp props[3];
        for (ThrownProp& p : props) spawner.pool.push_back(&p);
        ForceThrowPower power;
        power.m_hHandle = &spawner;
        a.pForceThrowPower = &power;

        a.Enter(ACTORSTATE_ForceThrow);
        a.sm.Update();
        EXPECT_EQ(spawner.ons, 0) << "nothing before event 37";
        a.FireEvent(37);
        a.sm.Update();
        EXPECT_EQ(spawner.ons, (int)c.at.size());
        for (size_t i = 0; i < c.at.size(); i++) {
            ASSERT_EQ(props[i].at.size(), 1u);
            EXPECT_EQ(props[i].at[0], &members[c.at[i]]) << "throw " << i;
        }
        // The power and the team data are declared after the actors that point to them and so are
        // destroyed first. Both pointers are cleared before the scope ends.
        a.pForceThrowPower = nullptr;
        target.pTeamData = nullptr;
    }
}

TEST(ActorSpecialStates, ForceThrowSkipsASpawnerThatSpawnedNothing) {
    SpecialActor a;
    Recorder member;
    MemberData list[1] = {{&member}};
    Team team;
    team.numActivteMembers = 1;
    team.pList = list;
    TeamData data;
    data.pTeam = &team;
    member.pTeamData = &data;
    TargetingAI ai;
    ai.target = &member;
    a.pAIBrain = &ai;
    PoolSpawner spawner;
    ThrownProp only;
    spawner.pool.push_back(&only);  // one prop for two throws
    ForceThrowPower power;
    power.m_hHandle = &spawner;
    a.pForceThrowPower = &power;
    a.Enter(ACTORSTATE_ForceThrow);
    // The number of items is not set in this test, so the two throws come from the value that Init
    // gave the record.
    a.FireEvent(37);
    a.sm.Update();
    // The second request comes back with a null handle. The state must pass over it, and the one
    // prop must not be thrown again.
    EXPECT_EQ(spawner.ons, 2);
    EXPECT_EQ(only.at.size(), 1u);
    a.pForceThrowPower = nullptr;
    member.pTeamData = nullptr;
}

// The volley's values go on the gun that fires it; every shot has its own spread.
TEST(ActorSpecialStates, SpecialComboFiresOncePerEventWithItsOwnVolley) {
    struct Gun : public ProjectileWeapon {
        std::vector<QVVector3> shots;
        int resets = 0;
        // Only the direction is kept and no projectile is made. Returning true reports each shot
        // as fired.
        bool Fire(const QVVector3& dir, GameEntity*, GameEntity*, bool) override {
            shots.push_back(dir);
            return true;
        }
        void Reset() override { resets++; }
        // A fixed facing down -z gives the spread a known axis: x and y of a shot are then its
        // sideways and vertical deviation.
        QVVector3 GetAttachmentFacing() override { return QVVector3(0, 0, -1); }
    };
    SpecialActor a;
    Gun gun, other;
    AttachmentManager slots;
    slots.AddItem(ItemLocation_Slot1, &gun, ItemType_Blaster, ItemLocation_None);
    a.pAttachments = &slots;
    // The active slot must be the one the gun was added to, since that is how the state reaches
    // it. The other gun is never attached.
    a.activeItem = ItemLocation_Slot1;
    Reticle reticle;
    a.m_reticle = &reticle;
    a.comboManager.isComboActivated = true;

    a.Enter(ACTORSTATE_SpecialCombo);
    EXPECT_TRUE(gun.m_fireMode & ProjectileWeapon::kFireModeOverrideRate);
    EXPECT_TRUE(gun.m_bOwnVolley);
    // The volley size is 0 while the combo runs and 3 once it has ended; the rate and the time
    // keep the same values throughout.
    EXPECT_EQ(gun.m_ownVolley.volleySize, 0);
    EXPECT_FLOAT_EQ(gun.m_ownVolley.overrideRateofFire, 50.0f);
    EXPECT_FLOAT_EQ(gun.m_ownVolley.volleyTime, 0.3f);
    EXPECT_FALSE(other.m_bOwnVolley) << "another gun keeps its type's values";
    EXPECT_TRUE(reticle.m_isLocked);

    // The combo's animation name comes from the combo matcher; play it here.
    a.anims.Script()->SetAnim(a.anims.Find("Volley"), 1.0f, 0.1f, 0, -1);
    // The event lies at 2. The window 10 to 10 misses it, so the first update fires nothing; the
    // window 0 to 5 contains it, so each of the next two updates fires one shot.
    a.AddEvent("Volley", "combo_fire", 2, 2);
    a.EventWindow(10, 10);
    a.sm.Update();
    EXPECT_TRUE(gun.shots.empty());
    a.EventWindow(0, 5);
    a.sm.Update();
    a.sm.Update();
    ASSERT_EQ(gun.shots.size(), 2u);
    for (const QVVector3& d : gun.shots) {
        EXPECT_NEAR(d.Magnitude(), 1.0f, 1e-4f);
        // The limits allow about 10 degrees sideways (sine 0.18) and 5 up or down (sine 0.09). The
        // bound on z also makes sure the shot goes forward along the facing.
        EXPECT_LT(fabsf(d.x), 0.18f);
        EXPECT_LT(fabsf(d.y), 0.09f);
        EXPECT_LT(d.z, -0.98f);
    }
    EXPECT_NE(gun.shots[0], gun.shots[1]) << "a fresh spread each shot";

    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(gun.resets, 1);
    EXPECT_EQ(gun.m_ownVolley.volleySize, 3);
    EXPECT_FLOAT_EQ(gun.m_ownVolley.volleyTime, 0.3f);
    EXPECT_FLOAT_EQ(gun.m_ownVolley.overrideRateofFire, 50.0f);
    EXPECT_FALSE(reticle.m_isLocked);
    EXPECT_FALSE(a.comboManager.isComboActivated);
}

TEST(ActorSpecialStates, StompPutsAwayTheItemUntilItEnds) {
    // The flag starts true, so the check after entering the stomp shows that Disable was called,
    // and the one at the end that Enable followed.
    struct Sword : public AttachedItem {
        bool on = true;
        void Disable() override { on = false; }
        void Enable() override { on = true; }
    };
    SpecialActor a;
    Sword sword;
    AttachmentManager slots;
    slots.AddItem(ItemLocation_Slot1, &sword, ItemType_Blade, ItemLocation_None);
    a.pAttachments = &slots;
    a.activeItem = ItemLocation_Slot1;
    a.Enter(ACTORSTATE_Stomp);
    EXPECT_STREQ(a.Playing()->pName, "Stomp");
    EXPECT_FALSE(sword.on);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Stomp);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_TRUE(sword.on);
}

TEST(ActorSpecialStates, SlamWithoutItsRobotPlaysOutThenFallsBack) {
    SpecialActor a;
    // This actor has no slam animation of its own, so it borrows the blast's. No jump ability is
    // given, hence no robot to steer at, and the end of the animation leads to idle instead of the
    // landing state.
    a.desc.anims.pSlamRQ = a.anims.Find("Blast");
    a.Enter(ACTORSTATE_SlamRQ);
    EXPECT_STREQ(a.Playing()->pName, "Blast");
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SlamRQ);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

namespace specialstates {

// The robot a slam comes down on: it answers the move-target query with its top.
struct SlamTarget : public GameEntity {
    MsgFindMoveTarget asked{};
    void Message(QVMessage* msg) override {
        if (msg->eType != MSG_FindMoveTarget) return;
        // The copy is taken before the answer is written, so asked shows the query as the state
        // sent it.
        asked = *static_cast<MsgFindMoveTarget*>(msg);
        // This offset is 500 long, a 3-4-5 triangle, so its direction is exactly (0.6, -0.8, 0)
        // and the expected velocity comes out in round numbers.
        static_cast<MsgFindMoveTarget*>(msg)->vTargetPos = QVVector3(300, -400, 0);
    }
};

// The stomp finds its victims through collision bodies, so its test needs the physics fixture. The
// blast finds its own through the world's explosion list and does without.
class StompTest : public PhysicsBodiesTest {};

}  // namespace specialstates

TEST(ActorSpecialStates, SlamSteersOntoTheRobotAtTheAnimationsFallSpeedThenLands) {
    SpecialActor a;
    a.desc.anims.pSlamRQ = a.anims.Find("Blast");
    SlamTarget robot;
    JumpAbility jump;
    // The slam takes its robot from the jump ability's spline jump, so both must be set before the
    // state is entered.
    jump.pSplineJump->hTarget = &robot;
    a.pJumpAbility = &jump;
    a.Enter(ACTORSTATE_SlamRQ);
    // The sideways 5 must not count. Taking the full length, about 30.4, would give a velocity of
    // about 365 in x, outside the tolerance of 0.5 around 360.
    a.lve = QVVector3(5, -30, 0);  // the animation falls 30 this frame
    a.sm.Update();
    EXPECT_EQ(robot.asked.pSender, &a);
    EXPECT_EQ(robot.asked.vDir, QVVector3(0, -1, 0));
    EXPECT_EQ(robot.asked.vJoyDir, QVVector3(0, -1, 0));
    EXPECT_FLOAT_EQ(robot.asked.fMaxDist, 1000.0f);
    EXPECT_FLOAT_EQ(robot.asked.fArcAngle, -1.0f);
    EXPECT_EQ(robot.asked.iFlags, 0x200000u);
    // 30 toward (300, -400, 0): (18, -24, 0), over the 0.05 s frame.
    EXPECT_NEAR(a.vVelocity.x, 360.0f, 0.5f);
    EXPECT_NEAR(a.vVelocity.y, -480.0f, 0.5f);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SlamRQ);
    a.brain.pressed = 1ull << GIA_Jump;
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpToActorLand);
    EXPECT_EQ(a.brain.pressed, 0u) << "the jump press is spent";
    a.pJumpAbility = nullptr;
}

// At the end of its animation the stomp hurts every actor in a sphere of 200
// but itself and those already dying or dead, then idles.
TEST_F(StompTest, StompHurtsTheLivingActorsAroundItButNeverItself) {
    SpecialActor a;
    Recorder near, dying, dead, far;
    const struct {
        Recorder* who;
        QVVector3 at;
    } placed[] = {{&near, QVVector3(150, 0, 0)}, {&dying, QVVector3(0, 0, 120)}, {&dead, QVVector3(-100, 0, 0)},
                  {&far, QVVector3(0, 0, -450)}};
    for (const auto& p : placed) {
        // The matrix holds the actor's position and the body is what the query finds, 50 higher.
        // The damage direction expected below is (150, 0, 0) with no height in it, so it is
        // measured between the actors' positions and not their bodies.
        p.who->Place(p.at);
        Body(p.who, p.at + QVVector3(0, 50, 0));
    }
    // The state number is written directly, which marks the actor as dying without running the
    // state's entry code. Both marked actors stand within 200, so it is their state that spares
    // them, not the distance.
    dying.sm.iState = ACTORSTATE_Death;
    dead.sm.iState = ACTORSTATE_Dead;
    Body(&a, QVVector3(0, 50, 0));  // not its movement body: the query itself finds it
    // This comes after the last body is placed, so that the stomp's sphere query finds all of them
    // where they stand.
    QVPhysics_UpdateCollisions();

    a.Enter(ACTORSTATE_Stomp);
    a.sm.Update();
    EXPECT_TRUE(near.hits.empty()) << "nothing before the animation ends";
    a.FinishAnim();
    a.sm.Update();
    ASSERT_EQ(near.hits.size(), 1u);
    const MsgDamage& hit = near.hits[0];
    EXPECT_EQ(hit.type, (unsigned)DamageType_Mount);
    EXPECT_FLOAT_EQ(hit.fDamageValue, 20.0f);
    EXPECT_EQ(hit.pSender, nullptr) << "a mount without a driver";
    EXPECT_EQ(hit.eFlinchReaction, (unsigned)FR_None);
    EXPECT_EQ(hit.vDamageDirection, QVVector3(150, 0, 0)) << "not normalised";
    EXPECT_TRUE(dying.hits.empty());
    EXPECT_TRUE(dead.hits.empty());
    EXPECT_TRUE(far.hits.empty());
    EXPECT_TRUE(a.hits.empty());
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}
