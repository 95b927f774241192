// The three-legged robot's ability: its banter timers, its death event
// timer, the body contact (without spheres, and of its spheres with other
// bodies but never its own), the crush of the players under its body, and its
// guns' charge before they fire.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Abilities/TrispindleMekkanAbility.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "support/RefPointModel.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPhysicsBodies.h"
#include "support/game/TestPlayers.h"

namespace trispindle {
namespace {

struct Robot : public StateTestActor {
    Robot() : StateTestActor(AA_Biped, {{"Stomp", 30}}) {
        tmpl.defaultAbilities2 = AA2_TrispindleMekkan;
        tmpl.fTrispindleDeathEventTime = 2.0f;
        sm.SetState(ACTORSTATE_Idle, true);
    }
};

TEST(TrispindleMekkanAbility, TheGunDestroyedBanterComesOnceOneAndAHalfSecondsAfterItsFlag) {
    Robot r;
    TrispindleMekkanAbility tri(&r);
    ASSERT_TRUE(tri.m_hOwner.IsValid());
    gUpdateTimeDelta = 0.25f;
    tri.m_bGunDestroyed = true;
    for (int i = 0; i < 6; i++) tri.Update();  // 1.5 s: not yet above
    EXPECT_TRUE(tri.m_bGunDestroyed);
    EXPECT_FALSE(tri.m_bGunDestroyedBanterPlayed);
    tri.Update();
    EXPECT_FALSE(tri.m_bGunDestroyed);
    EXPECT_TRUE(tri.m_bGunDestroyedBanterPlayed);
    EXPECT_EQ(tri.m_fTimeGunDestroyed, 0.0f);
    tri.Update();
    EXPECT_EQ(tri.m_fTimeGunDestroyed, 0.0f) << "once per raise";

    // The flick banter: the first time, then the second line.
    tri.m_bBanterGunFlicked = true;
    for (int i = 0; i < 15; i++) tri.Update();
    EXPECT_TRUE(tri.m_bHeadMissedFirstTimeBanterPlayed);
    EXPECT_FALSE(tri.m_bBanterGunFlicked);

    // The death event after its time (2 s here).
    tri.m_bDeathEventStarted = true;
    for (int i = 0; i < 8; i++) tri.Update();
    EXPECT_TRUE(tri.m_bDeathEventStarted);
    tri.Update();
    EXPECT_FALSE(tri.m_bDeathEventStarted);
    EXPECT_EQ(tri.m_fDeathEventTimer, 0.0f);
}

TEST(TrispindleMekkanAbility, WithoutBodySpheresTheRootMotionSwitchIsLeftAlone) {
    Robot r;
    TrispindleMekkanAbility tri(&r);
    r.m_bDisableLVE = true;
    tri.Update();
    EXPECT_TRUE(r.m_bDisableLVE);
    EXPECT_EQ(tri.m_iCrushedRefIndex, -1) << "no model";
}

// The body slams down at (0, 300, 0), its "r_BodyAttack01": the stomp's
// crush event kills the players strictly within 100 of it horizontally,
// whatever their height, in either slot; the event alone decides when.
TEST(TrispindleMekkanAbility, TheCrushKillsPlayersWithinAHundredHorizontallyWhateverTheirHeight) {
    struct Case {
        const char* what;
        QVVector3 at;
        int slot;
        bool event, dies;
    } const cases[] = {
        {"99 away", QVVector3(99, 0, 0), 0, true, true},
        {"exactly 100 away", QVVector3(0, 0, 100), 0, true, false},
        {"99 away on the diagonal, far below", QVVector3(70, -900, 70), 0, true, true},
        {"101 away, level with the body", QVVector3(-101, 300, 0), 0, true, false},
        {"the second player, 50 away", QVVector3(0, 0, -50), 1, true, true},
        {"under the body without the event", QVVector3(0, 0, 0), 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPointModel body({{"r_BodyAttack01", QVVector3(0, 300, 0)}});
        Robot r;
        r.pModel = body.Model();
        TrispindleMekkanAbility tri(&r);
        ASSERT_EQ(tri.m_iCrushedRefIndex, 0);
        r.anims.Script()->SetAnim(r.anims.Find("Stomp"), 1.0f, 0.0f, 0, -1);
        r.AddEvent("Stomp", "InnerStompCrushed", 10, 12);
        r.EventWindow(c.event ? 9 : 0, c.event ? 11 : 5);
        StateTestActor hero(AA_Biped, {{"Idle", 30}});
        hero.m.SetTranslation(c.at);
        hero.m_health = 100.0f;
        PlayerManager players;
        TestPlayers_SetActor(c.slot, &hero);
        tri.Update();
        EXPECT_EQ(hero.m_health <= 0.0f, c.dies);
        EXPECT_EQ(hero.sm.iState == ACTORSTATE_Death, c.dies);
        r.pModel = nullptr;
        TestPlayers_Reset();
    }
}

// A gun that needs three frames of charge.
struct ChargedGun : public AttachedItem {
    int charge = 0, reloads = 0;
    bool empty = false;
    bool IsEmpty() override { return empty; }
    void Reload(bool) override {
        reloads++;
        empty = false;
    }
    void Charge() override { charge++; }
    bool HasCharged() override { return charge >= 3; }
};

TEST(TrispindleMekkanAbility, AGunThatNeedsChargingIsChargedOverFramesBeforeItFires) {
    Robot r;
    TrispindleMekkanAbility tri(&r);
    tri.IdleFireUpdate();  // no item: nothing
    ChargedGun gun;
    gun.empty = true;
    AttachmentManager am;
    am.AddItem(ItemLocation_Slot1, &gun, ItemType_None, ItemLocation_None);
    r.pAttachments = &am;
    r.activeItem = ItemLocation_Slot1;
    tri.IdleFireUpdate();
    EXPECT_EQ(gun.reloads, 1);
    EXPECT_EQ(gun.charge, 0);
    for (int i = 0; i < 5; i++) tri.IdleFireUpdate();
    EXPECT_EQ(gun.charge, 3) << "charged, then it fires";
    r.pAttachments = nullptr;
    am.RemoveItem(ItemLocation_Slot1, false);
}

// A robot among still physics spheres, each the body of an entity; the
// robot's own body is its collision record's physics actor, as the game
// gives it, and its movement body names none.
class TrispindleBodyContactTest : public PhysicsBodiesTest {};

// Its body sphere (radius 60 at (0, 100, 0)) turns the root motion off while
// it touches another entity's body, and on again when it touches nothing or
// only the robot's own body.
TEST_F(TrispindleBodyContactTest, TheRootMotionStopsOnlyForAnotherEntityTouchingTheBody) {
    struct Case {
        const char* what;
        bool neighbour;
        QVVector3 at;
        bool stopped;
    } const cases[] = {
        {"alone with its own body", false, QVVector3(), false},
        {"an entity's body touching the sphere", true, QVVector3(0, 100, -70), true},
        {"an entity's body clear of it", true, QVVector3(0, 100, -100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPointModel body({{"r_Body01", 1, {0, 0, 0}, QVVector3(0, 100, 0)}}, "robot");
        body.points[0].shape[0] = 60.0f;
        TrispindleCollisionSphere sphere;
        sphere.pRefName = "r_Body01";
        Robot r, other;
        r.desc.searchMask |= CDSM_Actor;
        other.desc.searchMask |= CDSM_Actor;
        r.pModel = body.Model();
        r.tmpl.pTrispindleCollisionSphereList = &sphere;
        r.tmpl.iTrispindleSphereCollisionListCount = 1;
        TrispindleMekkanAbility tri(&r);
        ASSERT_FLOAT_EQ(sphere.fRadius, 60.0f);
        QVPhysicsActor* own = Body(&r, QVVector3(0, 100, 0));
        r.pCollisionData->PhysicsData = own;
        r.body.pActor = nullptr;
        if (c.neighbour) Body(&other, c.at);
        QVPhysics_UpdateCollisions();
        r.m_bDisableLVE = !c.stopped;
        tri.Update();
        EXPECT_EQ(r.m_bDisableLVE, c.stopped);
        EXPECT_TRUE(QVPhysicsActor_IsEnabled(own)) << "switched back on";
        r.pModel = nullptr;
        r.tmpl.pTrispindleCollisionSphereList = nullptr;
        r.tmpl.iTrispindleSphereCollisionListCount = 0;
        Restart();
    }
}

}  // namespace
}  // namespace trispindle
