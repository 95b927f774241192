// The gun-firing states: the crouching fire's way in and out (and its firing
// bit, which is each actor's own), the AI's standing fire through its volley
// pauses, the one-shot fire, and the secondary weapon's aim and fire.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/Entities/Actors/FireActorFixture.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "gameplay/TZMath.h"

namespace fire {

TEST(ActorFireStates, CrouchingFireTurnsIntoStandingFireWhenTheMoveDirectionIsOffTheFacing) {
    struct Case {
        QVVector3 move;
        int state;
        const char* anim;
    } const cases[] = {
        {QVVector3(0, 0, -1), ACTORSTATE_CrouchingFire, "CrouchStart"},
        {QVVector3(0.28f, 0, -0.96f), ACTORSTATE_CrouchingFire, "CrouchStart"},  // dot 0.96
        {QVVector3(0.33f, 0, -0.944f), ACTORSTATE_IdleFire, "Start"},            // dot 0.944
        {QVVector3(1, 0, 0), ACTORSTATE_IdleFire, "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move.x);
        FireActor a;
        a.brain.move = c.move;
        a.Enter(ACTORSTATE_CrouchingFire);
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_STREQ(a.PlayingName(), c.anim);
        EXPECT_TRUE(a.Firing());
    }
}

TEST(ActorFireStates, OneActorsCrouchEndLeavesAnotherCrouchingActorFiring) {
    FireActor a, b;
    a.requestedState = b.requestedState = ACTORSTATE_IdleFire;
    a.Enter(ACTORSTATE_CrouchingFire);
    b.Enter(ACTORSTATE_CrouchingFire);
    a.requestedState = -1;  // a's AI no longer asks to fire
    // The request is gone before the crouch start ends, so the next state update goes straight to
    // the crouch end without a loop.
    a.FinishAnim();
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "CrouchEnd");
    EXPECT_FALSE(a.Firing()) << "an actor in its crouch end no longer counts as firing";
    EXPECT_TRUE(b.Firing()) << "the other actor still fires";
    // b is updated after a has stopped, so a firing bit shared between the two would show in b's
    // own update too.
    b.sm.Update();
    EXPECT_TRUE(b.Firing());

    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    a.Enter(ACTORSTATE_CrouchingFire);
    EXPECT_TRUE(a.Firing()) << "a new crouch fires again";
}

TEST(ActorFireStates, CrouchingPlayerFiresInTheLoopAndLeavesWithTheStick) {
    struct Case {
        unsigned int flags;
        const char* anim;
    } const cases[] = {{0, "CrouchLoop"}, {GEFLAG_Mekkan, "CrouchFire"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anim);
        FireActor a;
        a.brain.player = true;
        a.brain.held = 1ull << GIA_FirePrimary;
        // With GEFLAG_Mekkan the crouch plays a separate fire animation; without it the shots come
        // during the loop.
        a.gameEntityFlags = c.flags;
        a.Enter(ACTORSTATE_CrouchingFire);
        a.brain.pressed = 1ull << GIA_FirePrimary;
        a.FinishAnim();
        a.Frame();
        EXPECT_STREQ(a.PlayingName(), c.anim);
        // The test does not write this request: for a player the crouching state sets it itself,
        // and drops it to -1 once the stick is pushed.
        EXPECT_EQ(a.requestedState, ACTORSTATE_IdleFire);
        const int shots = a.gun.shots;
        a.Frame();
        a.Frame();
        EXPECT_EQ(a.gun.shots, shots + 2) << "the crouch asks to fire every frame";

        a.brain.magnitude = 1.0f;
        a.Frame();
        EXPECT_EQ(a.requestedState, -1);
        if (c.flags) {  // the fire animation ends before the crouch does
            EXPECT_STREQ(a.PlayingName(), "CrouchFire");
            // With the press gone, the finished fire animation falls back to the loop in one
            // frame, and the next frame, with the stick still pushed, leaves the loop for the
            // crouch end.
            a.brain.pressed = 0;
            a.FinishAnim();
            a.Frame();
            EXPECT_STREQ(a.PlayingName(), "CrouchLoop");
            a.Frame();
        }
        EXPECT_STREQ(a.PlayingName(), "CrouchEnd");
        a.FinishAnim();
        a.Frame();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    }
}

TEST(ActorFireStates, SimpleIdleFireShootsOnceAfterItsWaitThenIdles) {
    for (const float wait : {-1.0f, 0.0f, 1.5f}) {  // the gun type's "fTimeInSimpleFireStateBeforeFiring"
        SCOPED_TRACE(wait);
        FireActor a;
        ProjectileWeaponTemplateReflect gunType;
        gunType.fTimeInSimpleFireStateBeforeFiring = wait;
        ProjectileWeaponDescriptor gunDesc;
        gunDesc.pReflect = &gunType;
        a.gun.pDescriptor = &gunDesc;
        // This ability bit makes the entry of the standing fire pass on to the simple one, so the
        // test asks for IdleFire and ends up in SimpleIdleFire.
        a.tmpl.defaultAbilities3 |= AA3_SimpleIdleFire;
        a.Enter(ACTORSTATE_IdleFire);
        ASSERT_EQ(a.sm.iState, ACTORSTATE_SimpleIdleFire);
        EXPECT_STREQ(a.PlayingName(), "AttackIdle");
        const int reloads = a.gun.reloads;  // the standing fire's exit on the way in reloads too
        float shotAt = -1.0f;  // the time in the state of the frame that fired
        // At 0.05 s a frame, 100 frames are 5 s, well past the longest wait of 1.5 s, so a gun
        // that does not fire fails the test instead of hanging it.
        for (int frame = 0; a.gun.shots == 0 && frame < 100; frame++) {
            // Read before the frame, because the state compares the time it has reached so far.
            // For a wait of 1.5 the shot comes at about 1.5 or 1.55, depending on how the sum of
            // the 0.05 steps rounds; a wait of 0 or -1 fires at exactly 0.
            shotAt = a.sm.fTimeInState;
            a.Frame();
            if (!a.gun.shots) {
                EXPECT_LE(shotAt, wait) << "no shot within the wait";
            }
        }
        ASSERT_EQ(a.gun.shots, 1);
        if (wait > 0.0f) {
            EXPECT_GT(shotAt, wait);
            EXPECT_LT(shotAt, wait + 0.06f) << "the first frame past the wait";
        }
        else EXPECT_EQ(shotAt, 0.0f) << "no wait: the first ready frame";
        EXPECT_STREQ(a.PlayingName(), "Fire");
        a.Frame();
        a.Frame();
        a.FinishAnim();
        a.Frame();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
        EXPECT_EQ(a.gun.shots, 1) << "one shot only";
        EXPECT_EQ(a.gun.reloads, reloads + 1) << "the exit reloads";
        // gunDesc and gunType were declared after the actor and are destroyed before it, so the
        // links to them are cut while both still exist.
        a.gun.pDescriptor = nullptr;
        gunDesc.pReflect = nullptr;
    }
}

TEST(ActorFireStates, IdleFirePausesBetweenVolleysAndHoldsTheTargetSearchOnlyThen) {
    FireActor a;
    a.ai.fire = true;
    a.brain.held = 1ull << GIA_FirePrimary;
    a.Enter(ACTORSTATE_IdleFire);
    EXPECT_STREQ(a.PlayingName(), "Start");
    a.FinishAnim();
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "Fire");
    EXPECT_EQ(a.brainData.flags & 0x80, 0u);
    EXPECT_GT(a.gun.shots, 0) << "the standing fire asks to fire";

    // The pause is met at the end of a fire animation and leads to FireIdle, with bit 0x80 set to
    // hold the target search. It lasts as long as the gun says, whatever the animation does:
    // below, Fire returns in the first frame after the pause without FireIdle being finished.
    a.gun.paused = true;
    a.FinishAnim();
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "FireIdle");
    EXPECT_EQ(a.brainData.flags & 0x80, 0x80u);
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "FireIdle");
    a.gun.paused = false;
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "Fire");
    EXPECT_EQ(a.brainData.flags & 0x80, 0u);

    // Released during a pause: the fire animation ends with a reload.
    a.gun.paused = true;
    // The primary button is still held in the brain; it is ai.fire that ends this actor's firing.
    // Letting go wins over the pause: the finished fire animation leads to "End" and a reload, not
    // to another "FireIdle".
    a.ai.fire = false;
    a.FinishAnim();
    const int reloads = a.gun.reloads;
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "End");
    EXPECT_EQ(a.gun.reloads, reloads + 1);
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(a.brainData.flags & 0x80, 0u) << "the exit clears the hold";
}

TEST(ActorFireStates, IdleFireEmptyMagazineEndsWithAReloadAndStartsAgainWhilePressed) {
    FireActor a;
    a.ai.fire = true;
    a.Enter(ACTORSTATE_IdleFire);
    a.FinishAnim();
    a.Frame();
    a.gun.rounds = 0;
    a.FinishAnim();
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "End");
    EXPECT_EQ(a.gun.reloads, 1);
    a.gun.reloading = true;
    a.FinishAnim();
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "End") << "waits while the gun reloads";
    a.gun.reloading = false;
    // The ending has already finished, so the gun's reload alone was holding the state; the volley
    // cycle then begins again at "Start".
    a.Frame();
    EXPECT_STREQ(a.PlayingName(), "Start");
    EXPECT_EQ(a.sm.iState, ACTORSTATE_IdleFire);
}

// A whole-body standing fire turns the actor toward where its brain steers (the
// AI's ranged attack steers at its target) at the type's turn rate, firing as
// it turns, and stops turning once it faces there.
TEST(ActorFireStates, IdleFireTurnsTowardTheBrainsDirectionAtTheTurnRate) {
    FireActor a;
    a.tmpl.fTurnSpeed = 3.0f;
    a.ai.fire = true;
    a.brain.move = QVVector3(1, 0, 0);  // a quarter turn to the right
    const float right = TZMath_GetYaw(a.brain.move);
    a.Enter(ACTORSTATE_IdleFire);
    a.FinishAnim();
    float last = a.fYaw;
    int frames = 0;
    // Each frame may turn 3 * 0.05 = 0.15 rad. A quarter turn is 1.571 rad, so ten frames reach
    // 1.5 and the eleventh covers the remaining 0.071 and stops on the target. The cap of 40 ends
    // the loop if the actor does not turn.
    for (; frames < 40 && std::fabs(TZMath_GetSmallestAngle(a.fYaw, right)) > 1e-4f; frames++) {
        a.Frame();
        a.Rotate_PostASMUpdate();
        ASSERT_LE(std::fabs(TZMath_GetSmallestAngle(last, a.fYaw)), 3.0f * gUpdateTimeDelta + 1e-4f) << frames;
        last = a.fYaw;
    }
    EXPECT_EQ(a.sm.iState, ACTORSTATE_IdleFire) << "it fires on while it turns";
    EXPECT_EQ(frames, 11) << "a quarter turn at 3 rad/s in frames of 0.05 s";
    a.brain.move = QVVector3::zero;  // no direction: it keeps its facing
    a.Frame();
    a.Rotate_PostASMUpdate();
    EXPECT_NEAR(a.fYaw, right, 1e-4f);
}

TEST(ActorFireStates, SecondaryFireOfAnAIWaitsMoreThanTwoSeconds) {
    FireActor a(ItemType_Rocket);
    a.brain.held = 1ull << GIA_FireSecondary;
    a.Enter(ACTORSTATE_FireSecondary);
    EXPECT_STREQ(a.PlayingName(), "SStart");
    EXPECT_TRUE(a.TestStateFlags(ASF_FiringSecondary));
    a.FinishAnim();
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "SAim");
    // The state judges the time it had before the update, so the loop can leave with the time just
    // past 2.0 and the actor still aiming; the shot comes in the next update.
    while (a.sm.fTimeInState <= 2.0f) {
        a.sm.Update();
        ASSERT_STREQ(a.PlayingName(), "SAim") << "not at " << a.sm.fTimeInState << " s";
    }
    EXPECT_FALSE(a.reticle.m_ownerShootingSecondary);
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "SFire");
    EXPECT_TRUE(a.reticle.m_ownerShootingSecondary);
    EXPECT_FLOAT_EQ(a.reticle.m_reticleAlpha, 1.0f);

    // Rounds left and the button held: back to aiming, where an AI past its
    // wait fires at once; from the second aim on it no longer counts as firing.
    a.FinishAnim();
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "SFire");
    EXPECT_FALSE(a.TestStateFlags(ASF_FiringSecondary));
    // The button is let go during the fire animation and looked at when that animation ends: there
    // is no new aim, and leaving the state resets the reticle's shooting mark.
    a.brain.held = 0;
    a.FinishAnim();
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "SEnd");
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_FALSE(a.reticle.m_ownerShootingSecondary);
}

TEST(ActorFireStates, AGrenadeStillInTheHandIsThrownAlongTheFacingWhenTheStateIsLeft) {
    FireActor a(ItemType_Grenade);
    a.brain.player = true;
    a.brain.held = (1ull << GIA_FireSecondary) | (1ull << GIA_FirePrimary);
    a.Enter(ACTORSTATE_FireSecondary);
    a.FinishAnim();
    a.sm.Update();
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "SAim") << "the primary button does nothing for a grenade";
    a.SetState(ACTORSTATE_Idle);  // a hit, say
    // The throw comes from leaving the state, with no fire animation; the actor faces -z, hence a
    // direction of z = -1.
    EXPECT_EQ(a.gun.shots, 1);
    EXPECT_NEAR(a.gun.lastDir.z, -1.0f, 1e-5f);
}

TEST(ActorFireStates, PlayersSecondaryFiresByItsKind) {
    const unsigned long long secondary = 1ull << GIA_FireSecondary, primary = 1ull << GIA_FirePrimary;
    struct Case {
        const char* what;
        ItemType type;
        unsigned long long held;  // while aiming
        float charge;
        const char* anim;
    } const cases[] = {
        {"a launcher fires with the primary button", ItemType_Rocket, secondary | primary, 0.0f, "SFire"},
        {"a launcher let go unfired ends", ItemType_Rocket, 0, 0.0f, "SEnd"},
        {"a grenade is thrown when let go", ItemType_Grenade, 0, 0.0f, "SFire"},
        {"a grenade ignores the primary button", ItemType_Grenade, secondary | primary, 0.0f, "SAim"},
        {"a charge laser waits while held", ItemType_ChargeLaser, secondary | primary, 0.5f, "SAim"},
        {"a charge laser let go charged fires", ItemType_ChargeLaser, 0, 0.5f, "SFire"},
        {"a charge laser let go uncharged ends", ItemType_ChargeLaser, 0, 0.0f, "SEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireActor a(c.type);
        a.brain.player = true;
        a.pPlayerBrain = &a.brain;
        a.gun.charge = c.charge;
        // The state is entered and brought to its aim with the secondary button alone; the row's
        // buttons come after that, so each row tests one decision of the aim.
        a.brain.held = secondary;
        a.Enter(ACTORSTATE_FireSecondary);
        a.FinishAnim();
        a.sm.Update();
        ASSERT_STREQ(a.PlayingName(), "SAim");
        a.brain.held = c.held;
        a.sm.Update();
        EXPECT_STREQ(a.PlayingName(), c.anim);
        EXPECT_EQ(a.reticle.m_ownerShootingSecondary, !strcmp(c.anim, "SFire") && c.type != ItemType_ChargeLaser);
        if (!strcmp(c.anim, "SEnd")) {
            EXPECT_FALSE(a.TestStateFlags(ASF_FiringSecondary));
        }
        a.pPlayerBrain = nullptr;
    }
}

TEST(ActorFireStates, SecondaryAimTurnsTheActorUntilWithinDot099AndAgainOnlyPastDot0707) {
    FireActor a(ItemType_Rocket);
    SecondaryAbility aim(&a);
    a.pSecondaryAbility = &aim;
    a.brain.player = true;
    a.pPlayerBrain = &a.brain;
    a.brain.held = 1ull << GIA_FireSecondary;
    a.Enter(ACTORSTATE_FireSecondary);
    aim.m_targetDir = QVVector3(1, 0, 0);  // a quarter turn to the right
    int frames = 0;
    // A step is 4 pi * 0.05 = 0.628 rad, or 36 degrees. The dot with the target goes from 0 to
    // 0.588 and 0.951, both within the loop's limit of 0.99, and the third step stops on the
    // target at 1.
    for (; a.GetFacing().Dot(aim.m_targetDir) <= 0.99f && frames < 100; frames++) {
        a.TurnedFrame();
        EXPECT_TRUE(aim.bRotateToFacing);
        EXPECT_EQ(a.m_iRotateTypeOverride, 0);
    }
    // 4 pi radians a second at 0.05 s a frame: a quarter turn in 2.5 frames.
    EXPECT_EQ(frames, 3);
    // The need to turn is judged before the turn, so the flag was still set in the frame that
    // arrived and goes off one frame later.
    a.TurnedFrame();
    EXPECT_FALSE(aim.bRotateToFacing);

    const float yaw = a.fYaw;
    // From facing +x: an aim at dot 0.8 keeps still; one at dot 0.7 turns again.
    aim.m_targetDir = Normalise(QVVector3(0.8f, 0, 0.6f));
    a.TurnedFrame();
    EXPECT_FALSE(aim.bRotateToFacing);
    EXPECT_FLOAT_EQ(a.fYaw, yaw);
    aim.m_targetDir = Normalise(QVVector3(0.7f, 0, 0.7141428f));
    a.TurnedFrame();
    EXPECT_TRUE(aim.bRotateToFacing);
    EXPECT_NE(a.fYaw, yaw);
    a.pSecondaryAbility = nullptr;
    a.pPlayerBrain = nullptr;
}

TEST(ActorFireStates, ReticleSetShowsTargetingAsItsSetSays) {
    Reticle r;
    r.m_reticleSets[AIR_Rocket].m_showOnSecondary = true;
    const struct {
        int set;
        // AIR_Max and -1 are not sets of their own: the number is stored all the same, but
        // targeting is off for them.
        bool show;
    } cases[] = {{AIR_Normal, false}, {AIR_Rocket, true}, {AIR_Max, false}, {-1, false}};
    for (const auto& c : cases) {
        r.SetReticleSet((AttachItemReticle)c.set);
        EXPECT_EQ(r.m_currentSet, c.set);
        EXPECT_EQ(r.m_ShowTargetting, c.show) << c.set;
    }
    r.m_reticleAlpha = 0.25f;
    r.SetOwnerShootingSecondary(false);
    EXPECT_FLOAT_EQ(r.m_reticleAlpha, 0.25f) << "only a shot lights the spin quad";
    r.SetOwnerShootingSecondary(true);
    EXPECT_FLOAT_EQ(r.m_reticleAlpha, 1.0f);
}

}  // namespace fire
