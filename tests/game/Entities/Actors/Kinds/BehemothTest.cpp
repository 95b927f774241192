// The behemoth: its type record and class row, turning only while it moves,
// and the rumbles of its animation events (every player on a shock wave, its
// player rider on landings and in its death).
#include <gtest/gtest.h>

#include <cstring>

#include "game/Entities/Actors/Kinds/Behemoth.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "gameplay/TZMath.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"

namespace behemoth {
namespace {

// A behemoth standing alone, turning at 1 radian a second, steered along +x;
// its animation events come from a host actor's animator.
struct TestBehemoth : Behemoth {
    StateMachine sm;
    Matrix m = Matrix::identity;
    TestBrain brain;
    ActorTemplateReflect tmpl;
    ActorDescriptor desc;
    MountableAbility mount{this};
    TestBehemoth() {
        TestActor_StandAlone(this, &m, &desc, &brain);
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
        tmpl.fTurnSpeed = 1.0f;
        brain.move = QVVector3(1, 0, 0);
        pMountableAbility = &mount;
        // At 1 radian a second this frame turns the body by 0.05, the step the turning test
        // expects.
        gUpdateTimeDelta = 0.05f;
    }
    // The base destructor runs after this struct's members are gone, so the pointers to the
    // descriptor and the mount are cleared first. The animator is borrowed from a host actor and
    // is let go as well.
    ~TestBehemoth() override {
        pDescriptor = nullptr;
        pAnimator = nullptr;
        pMountableAbility = nullptr;
        gUpdateTimeDelta = 0.0f;
    }
    // Hands out the local record, so a turn speed set in the constructor applies without any
    // loaded type.
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
};

TEST(Behemoth, RecordReadsItsEngineSoundBeforeTheActorsKeysAndTheClassRowMakesIt) {
    TestIni ini(R"([Beast]
pEngineSound = Rumble
maxHealth = 900
)");
    BehemothTemplateReflect t;
    t.Init();
    EXPECT_EQ(t.pEngineSound, nullptr);
    // Feeds the record the lines under the section header one by one, stopping at the next section
    // name or at the end of the text.
    for (QVIniLine* l = ini.ini.GetSubLine(ini.ini.GotoLine("Beast", nullptr)); l && !l->GetSectionName();
         l = ini.ini.GetNextLine(l))
        t.LoadLine(l);
    EXPECT_STREQ(t.pEngineSound, "Rumble");
    EXPECT_FLOAT_EQ(t.maxHealth, 900.0f);
    t.Deinit();
    bool made = false;
    // The table ends at a row with a null name. The class counts as made only if its row can
    // create both the prop and its descriptor.
    for (QVPropCreationTable* row = gCreationTable; row->pName; row++)
        if (!strcmp(row->pName, "CLS_Behemoth")) made = row->pCreatePropFunc && row->pCreateDescFunc;
    EXPECT_TRUE(made);
}

TEST(Behemoth, ItTurnsOnlyWhileMoving) {
    const float towardX = TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(1, 0, 0)));
    // The limit is a squared speed of 0.1, and the two types treat it differently: type 3 already
    // turns at exactly 0.1, while type 4 needs more, hence its 0.1001 case.
    struct Case {
        int rotateType;
        float speedSq;
        bool turns;
    } const cases[] = {
        {3, 0.0999f, false}, {3, 0.1f, true}, {3, 4.0f, true}, {4, 0.1f, false}, {4, 0.1001f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.rotateType << " speed squared " << c.speedSq);
        TestBehemoth b;
        b.m_iRotateTypeOverride = c.rotateType;
        b.fYaw = 0.0f;
        // Type 4 turns toward a target that is already set, so the test supplies it. Type 3 takes
        // its target from the brain, so it starts at 0 and must still be 0 if the body stands
        // still.
        b.fTargetYaw = c.rotateType == 4 ? towardX : 0.0f;
        // The motion is along z while the brain steers along x, so a turn toward the velocity
        // instead of the wanted direction would fail.
        b.vVelocity = QVVector3(0, 0, std::sqrt(c.speedSq));
        b.Rotate_PostASMUpdate();
        if (!c.turns) {
            EXPECT_EQ(b.fYaw, 0.0f);
            EXPECT_EQ(b.fTargetYaw, c.rotateType == 4 ? towardX : 0.0f) << "the wanted yaw is kept too";
            continue;
        }
        EXPECT_NEAR(b.fTargetYaw, towardX, 1e-5f);
        EXPECT_NEAR(std::fabs(b.fYaw), 0.05f, 1e-5f) << "by the turn speed over the frame";
    }
}

// Players: slot 1 holds a player's actor under its own brain (its remote 1).
struct Rumbles {
    VibrationManager vibration;
    PlayerManager players;
    PlayerInfo player{1};
    StateTestActor human{AA_Biped, {}};
    StateTestActor host{AA_Biped, {{"Stomp", 30}, {"Death", 30}}};
    // Declared after the host and the human, so it is destroyed before the animator and the rider
    // it points at.
    TestBehemoth b;
    Rumbles() {
        human.brain.player = true;
        human.pPlayerBrain = &human.brain;
        human.pPlayerInfo = &player;
        // The player record and the actor point at each other, and the manager's slot leads to the
        // record; the destructor undoes the links held by the manager and the human.
        player.hEntity = &human;
        player.pPlayerActor = &human;
        players.pPlayers[1] = &player;
        b.pAnimator = &host.animator;
        // Sharing the host's animation as the death animation is what makes playing "Death" count
        // as the behemoth's death.
        b.desc.anims.pDeath = host.anims.Find("Death");
    }
    ~Rumbles() {
        players.pPlayers[1] = nullptr;
        human.pPlayerBrain = nullptr;
        human.pPlayerInfo = nullptr;
        // Riders leave here, while both the mount and the actors riding it still exist.
        b.mount.RemoveRiders();
    }
    // The event fires in this frame of the animation, which plays.
    void Fire(const char* anim, const char* event) {
        host.anims.Script()->SetAnim(host.anims.Find(anim), 1.0f, 0.0f, 0, -1);
        // The event sits at 2 and the window runs from 0 to 5, so the single rumble update below
        // finds it. Animation, event and window must all be in place before that call.
        host.AddEvent(anim, event, 2, 2);
        host.EventWindow(0, 5);
        b.UpdateRumbleEffects();
    }
    // `a` drives the behemoth.
    void Ride(Actor* a) {
        b.mount.AddRider(a, ARMT_Driver, 0, 0.0f, false);
        // A fatal check in a helper leaves only the helper; the calling test carries on after it.
        ASSERT_NE(b.mount.GetDriverData(), nullptr);
    }
    const ControllerVibration& Remote(int i) { return vibration.m_ControllerVibration[i]; }
};

TEST(Behemoth, AShockWaveRumblesEveryPlayerEvenWithoutARider) {
    Rumbles r;
    r.Fire("Stomp", "ShockWaveLeftFast");
    EXPECT_EQ(r.Remote(1).m_currentVibrationEffect, GIVE_Strike);
    EXPECT_FLOAT_EQ(r.Remote(1).m_vibrationMag, 0.5f);
    EXPECT_FLOAT_EQ(r.Remote(1).m_vibrationSpeedMultiplier, 1.0f);
    // No player sits in slot 0, so "every player" must not turn into every remote.
    EXPECT_EQ(r.Remote(0).m_currentVibrationEffect, GIVE_None);
}

TEST(Behemoth, OnlyAPlayerRiderFeelsTheLandingsAndTheDeath) {
    // The effect is the one expected on remote 1. The last two rows differ in the animation: a
    // footstep is felt during the death but not during another animation, even with a player
    // riding.
    struct Case {
        const char* what;
        bool rider, playerRider;
        const char* anim;
        const char* event;
        int effect;
    } const cases[] = {
        {"a player rider's landing", true, true, "Stomp", "JumpLand", GIVE_Strike},
        {"an AI rider's landing", true, false, "Stomp", "JumpLand", GIVE_None},
        {"no rider's landing", false, false, "Stomp", "JumpLand", GIVE_None},
        {"the death's shatter", true, true, "Death", "Shatter", GIVE_Rumble},
        {"a footstep in the death", true, true, "Death", "Footstepleft", GIVE_Strike},
        {"a footstep while walking", true, true, "Stomp", "Footstepright", GIVE_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Being declared before the rumbles, it is still alive when their destructor takes it off
        // the mount.
        StateTestActor ai(AA_Biped, {});  // outlives the ride
        Rumbles r;
        if (c.rider) r.Ride(c.playerRider ? static_cast<Actor*>(&r.human) : &ai);
        r.Fire(c.anim, c.event);
        EXPECT_EQ(r.Remote(1).m_currentVibrationEffect, c.effect);
        EXPECT_EQ(r.Remote(0).m_currentVibrationEffect, GIVE_None);
    }
}

}  // namespace
}  // namespace behemoth
