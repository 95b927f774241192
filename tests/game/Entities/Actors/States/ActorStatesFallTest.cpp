// Falling, landing and the override state.
#include <gtest/gtest.h>

#include "support/game/StateTestActor.h"

namespace {

// The state tests' actor with the animations of falling and landing, and
// the smooth transitions' walk/run start blend.
struct FallActor : public StateTestActor {
    // The last 1 in an entry makes that animation loop: idle and fall repeat until replaced, while
    // the landings run to an end that the land state can wait for.
    explicit FallActor(unsigned int abilities)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"Fall", 20, {}, 1}, {"Land", 10}, {"LandRun", 10},
                                     {"LandHeavy", 20}}) {
        tmpl.fHeavyLandHeight = 400.0f;  // the key's default
        // The ability object is attached for walkers without AA_SmoothTransitions as well, so
        // where two cases differ between kWalker and kSmoothWalker, the ability bit alone makes
        // the difference.
        smooth.pWalkRunStartSequencer = &blankSequencer;
        pSmoothTransitionsAbility = &smooth;
    }
    // Kept out of the constructor so that a test can also land an actor without landing
    // animations. Call it before entering the land state, since entry picks the animation.
    void WithLandings() {
        desc.anims.pLand = anims.Find("Land");
        desc.anims.pLandRun = anims.Find("LandRun");
        desc.anims.pLandHeavy = anims.Find("LandHeavy");
    }
};

constexpr unsigned int kWalker = AA_Biped, kSmoothWalker = AA_Biped | AA_SmoothTransitions;

}  // namespace

TEST(ActorFallStates, FallStartsLevelOrDownwardAndLeavesItsMount) {
    for (float vy : {250.0f, -300.0f}) {
        FallActor a(kWalker);
        a.desc.anims.pFall = a.anims.Find("Fall");
        FallActor mount(kWalker);
        a.m_mount.hActor = &mount;
        // With vy 250 the rise is cut to 0, with -300 the speed is kept; the 10 along x shows that
        // the cut leaves the sideways speed alone.
        a.vVelocity = QVVector3(10.0f, vy, 0.0f);
        a.Enter(ACTORSTATE_Fall);
        EXPECT_FLOAT_EQ(a.vVelocity.y, vy > 0.0f ? 0.0f : vy) << "a fall never starts upwards";
        EXPECT_FLOAT_EQ(a.vVelocity.x, 10.0f);
        // A floor contact left from the previous state would end the fall at its first update, so
        // entry clears the bit.
        EXPECT_EQ(a.body.flags & MOVE_OnFloor, 0u);
        EXPECT_EQ(a.Playing(), a.desc.anims.pFall);
        EXPECT_EQ(a.GetMount(), nullptr);
    }
}

// Each row is a single update of the fall. A floor contact, or the sabotage robot's ability in its
// place, ends it in a landing; failing that, a held jump lock takes over unless the timed-out bit
// is set; otherwise the fall goes on.
TEST(ActorFallStates, FallLandsOnTheFloorOrTakesTheJumpLock) {
    struct Case {
        const char* what;
        unsigned int abilities;
        bool onFloor, jumpLockHeld, lockTimedOut;
        int expect;
    } const cases[] = {
        {"floor contact lands", kWalker, true, false, false, ACTORSTATE_Land},
        {"in the air keeps falling", kWalker, false, false, false, ACTORSTATE_Fall},
        // (its landing is mapped to the hover landing)
        {"a sabotage robot lands without a floor", AA_SabotageMekkan, false, false, false, ACTORSTATE_QKHoverLand},
        {"jump lock held while falling", kWalker, false, true, false, ACTORSTATE_JumpLock},
        {"not in a fall the jump lock started", kWalker, false, true, true, ACTORSTATE_Fall},
        {"landing comes before the jump lock", kWalker, true, true, false, ACTORSTATE_Land},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FallActor a(c.abilities);
        a.Enter(ACTORSTATE_Fall);
        if (c.lockTimedOut) a.iActorFlags |= 0x200;
        if (c.jumpLockHeld) a.brain.held = 1ull << GIA_JumpLock;
        // The flags are replaced as a whole, so in the rows without a floor MOVE_Airborne can come
        // from the update alone.
        a.body.flags = c.onFloor ? (unsigned int)MOVE_OnFloor : 0u;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
        EXPECT_EQ((a.body.flags & MOVE_Airborne) != 0, c.expect != ACTORSTATE_Land)
            << "marked in the air while falling; the landing clears the jump flags";
        EXPECT_EQ((a.iActorFlags & 0x200) != 0, c.lockTimedOut && c.expect == ACTORSTATE_Fall)
            << "the timed-out lock is forgotten when the fall ends";
    }
}

// The height comes first and is compared strictly: 401 is above 400 and lands heavily even with
// full stick, 400 itself does not. Then the stick decides: 0.005 counts as none, 0.01 as pushed,
// which asks for the running landing. If that is missing, a smooth walker starts nothing and a
// plain one uses the plain landing.
TEST(ActorFallStates, LandingPicksItsAnimationByHeightAndStick) {
    struct Case {
        const char* what;
        unsigned int abilities;
        float fallen, stick;
        bool runAnim;
        const char* expect;
    } const cases[] = {
        {"from above the heavy height", kSmoothWalker, 401.0f, 1.0f, true, "LandHeavy"},
        {"at the heavy height", kWalker, 400.0f, 0.0f, true, "Land"},
        {"a touch of stick is no stick", kSmoothWalker, 0.0f, 0.005f, true, "Land"},
        {"smooth transitions run out", kSmoothWalker, 0.0f, 0.01f, true, "LandRun"},
        {"a running landing is enough", kWalker, 0.0f, 0.01f, true, "LandRun"},
        {"smooth without a running landing plays none", kSmoothWalker, 0.0f, 0.5f, false, "Idle"},
        {"neither lands plainly", kWalker, 0.0f, 0.5f, false, "Land"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FallActor a(c.abilities);
        a.WithLandings();
        if (!c.runAnim) a.desc.anims.pLandRun = nullptr;
        // Idle is started first as a marker: this fall has no animation of its own, so if the
        // landing starts none either, Playing() still gives "Idle".
        a.desc.anims.pIdle = a.anims.Find("Idle");
        a.Enter(ACTORSTATE_Idle);
        a.Enter(ACTORSTATE_Fall);
        a.m_fGroundHeight = c.fallen;
        a.brain.magnitude = c.stick;
        a.body.flags |= MOVE_Jumping;
        a.vVelocity = QVVector3(0.0f, -500.0f, 20.0f);
        a.Enter(ACTORSTATE_Land);
        EXPECT_EQ(a.Playing(), a.anims.Find(c.expect));
        EXPECT_EQ(a.body.flags & MOVE_Jumping, 0u);
        EXPECT_FLOAT_EQ(a.vVelocity.MagSquared(), 0.0f);
    }
}

TEST(ActorFallStates, PlainLandingIsLeftForTheStickOrTheJumpAtAnyTime) {
    // The stick leaves the plain landing at once (a walk-run start, a walk-run without smooth transitions).
    for (unsigned int abilities : {kWalker, kSmoothWalker}) {
        FallActor a(abilities);
        a.WithLandings();
        // The stick is at rest, so entry picks the plain landing; 0.05 s in the state stays below
        // the 0.2 s limit for a landing off the ground.
        a.Enter(ACTORSTATE_Land, 0.05f);
        ASSERT_EQ(a.Playing(), a.desc.anims.pLand);
        // The same 0.005 that is too little to pick the running landing is enough to leave the
        // plain one.
        a.brain.magnitude = 0.005f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, abilities == kSmoothWalker ? ACTORSTATE_WalkRunStart : ACTORSTATE_WalkRun);
    }
    // A jump press is taken in the plain landing, not in the running one before its "Exit" event.
    for (bool running : {false, true}) {
        FallActor a(kSmoothWalker | AA_Jump);
        a.WithLandings();
        a.brain.magnitude = running ? 1.0f : 0.0f;
        a.Enter(ACTORSTATE_Land, 0.05f);
        a.brain.pressed = 1ull << GIA_Jump;
        a.sm.Update();
        EXPECT_EQ(a.brain.pressed == 0, !running) << (running ? "running" : "plain");
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Land);
    }
}

TEST(ActorFallStates, LandingEndsWithItsAnimationOrAtOnceWithout) {
    for (bool hasAnims : {true, false}) {
        SCOPED_TRACE(hasAnims ? "with a landing" : "without landing animations");
        FallActor a(kWalker);
        a.desc.anims.pIdle = a.anims.Find("Idle");
        a.Enter(ACTORSTATE_Idle);
        // Wired after idle has started, so without them the landing begins with the idle loop
        // still playing, which has no end and must not be waited for.
        if (hasAnims) a.WithLandings();
        a.Enter(ACTORSTATE_Land, 0.05f);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, hasAnims ? ACTORSTATE_Land : ACTORSTATE_Idle)
            << "the looping idle left playing does not hold the landing";
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    }
    // Off the ground for more than 0.2 s of landing: a fall.
    FallActor a(kWalker);
    a.WithLandings();
    // 0.25 s is past the 0.2 s limit and the landing animation has not finished, so it is the
    // missing floor contact that ends the landing.
    a.Enter(ACTORSTATE_Land, 0.25f);
    a.body.flags = 0;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
}

// An actor whose body has not moved yet has no floor contact: idle falls on
// its first update, and the fall's move finds the floor, so the next updates
// land and stand again.
TEST(ActorFallStates, AnIdleActorBeforeItsFirstMoveFallsAndStandsAgain) {
    FallActor a(kWalker);
    // No landing animation is set, so the landing lasts one update: fall, land and idle follow
    // each other in three updates.
    a.desc.anims.pIdle = a.anims.Find("Idle");
    a.Enter(ACTORSTATE_Idle);
    a.body.flags = 0;
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Fall);
    a.body.flags |= MOVE_OnFloor;  // what the fall's move records on the floor
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Land);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST(ActorFallStates, OverrideDoesNothingOnAPlainActor) {
    FallActor a(kWalker);
    // Either of these would move another state on: idle without a floor falls, and a pushed stick
    // leaves the plain landing. The override reacts to neither.
    a.brain.magnitude = 1.0f;
    a.body.flags = 0;
    a.Enter(ACTORSTATE_Override, 1.0f);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Override);
}
