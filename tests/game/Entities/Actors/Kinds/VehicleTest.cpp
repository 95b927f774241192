// The hover vehicle: its type record and class row, its speed, its steering
// and bank in the hover states and under forced scroll, its hover height over
// bumps and ledges, and its force-target answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/Entities/Actors/VehicleFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/GameInfo/GlobalData.h"
#include "gameplay/TZMath.h"
#include "support/TestCollisionWorld.h"
#include "support/TestIni.h"
#include "support/game/TestCollisionManager.h"

// Its own namespace: the test files are compiled together.
namespace vehicle {
namespace {

struct ScrollGuard {
    ~ScrollGuard() { gb.Reset(); }
};

}  // namespace

TEST(Vehicle, RecordReadsItsOwnKeysBeforeTheActorsAndTheClassRowMakesIt) {
    TestIni ini(R"([Speeder]
hoverHeight = 250
pEngineTurnSound = Swoosh
bStaticCollisionTestOnly = 1
collisionRadius = 70
)");
    VehicleTemplateReflect t;
    t.Init();
    EXPECT_FLOAT_EQ(t.fForceControlRange, 1000.0f);
    EXPECT_FLOAT_EQ(t.airCoeff, 1.21905f);
    EXPECT_FLOAT_EQ(t.fForcedScrollForwardSpeed, 10.0f);
    EXPECT_EQ(t.pEngineSound, nullptr);
    for (QVIniLine* l = ini.ini.GetSubLine(ini.ini.GotoLine("Speeder", nullptr)); l && !l->GetSectionName();
         l = ini.ini.GetNextLine(l))
        t.LoadLine(l);
    EXPECT_FLOAT_EQ(t.hoverHeight, 250.0f);
    EXPECT_STREQ(t.pEngineTurnSound, "Swoosh");
    EXPECT_EQ(t.bStaticCollisionTestOnly, 1);
    EXPECT_FLOAT_EQ(t.collisionRadius, 70.0f) << "the actor keys follow";
    t.Deinit();

    bool made = false;
    for (QVPropCreationTable* row = gCreationTable; row->pName; row++)
        if (!strcmp(row->pName, "CLS_Vehicle")) made = row->pCreatePropFunc && row->pCreateDescFunc;
    EXPECT_TRUE(made);
}

TEST(Vehicle, WithoutThrottleASpeedBelowOneStopsDead) {
    struct Case {
        float speed;
        bool stops;
    } const cases[] = {{0.9f, true}, {1.01f, true}, {1.05f, false}, {-0.5f, true}, {-40.0f, true}, {50.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        TestVehicle v;
        v.ability->m_speed = c.speed;
        v.ability->UpdateSpeed(0.0f);
        if (c.stops) {
            EXPECT_EQ(v.ability->m_speed, 0.0f);
        } else {
            EXPECT_GT(v.ability->m_speed, 1.0f);
        }
    }
    // With the throttle held the speed builds toward where drive meets drag.
    TestVehicle v;
    for (int i = 0; i < 2000; i++) v.ability->UpdateSpeed(1.0f);
    EXPECT_NEAR(v.ability->m_speed, std::sqrt(1000.0f / 1.21905f), 1.0f);
}

TEST(Vehicle, HardTurnBanksAndSetsTheTurnSoundOnceThenStraightensWithoutInput) {
    TestVehicle v;
    v.Steer(QVVector3(1, 0, 0), 1.0f);
    v.Frame();
    ASSERT_EQ(v.sm.iState, ACTORSTATE_Hover);
    int armed = 0;
    bool was = false;
    float bank = 0.0f;
    for (int i = 0; i < 120; i++) {
        // Keep asking for a turn to the right of the heading.
        const QVVector3 h = v.ability->m_vHeading;
        v.Steer(QVVector3(-h.z, 0, h.x), 1.0f);
        v.Frame();
        if (v.m_turnSoundTested && !was) armed++;
        was = v.m_turnSoundTested;
        bank = std::max(bank, std::fabs(v.ability->m_fBank));
    }
    EXPECT_EQ(armed, 1) << "once per hard turn";
    EXPECT_LE(bank, 0.5f + 1e-6f);
    EXPECT_GT(bank, 0.45f);
    // The body faces the heading.
    const QVVector3 f = TZMath_GetDirection(v.fYaw);
    EXPECT_NEAR(f.Dot(v.ability->m_vHeading), 1.0f, 1e-3f);

    // No input: steer to the facing, the bank relaxes to 0, the sound re-arms.
    v.Steer(QVVector3::zero, 0.005f);
    for (int i = 0; i < 120; i++) v.Frame();
    EXPECT_EQ(v.sm.iState, ACTORSTATE_HoverIdle);
    EXPECT_EQ(v.ability->m_fBank, 0.0f);
    EXPECT_FALSE(v.m_turnSoundTested);
    EXPECT_NEAR(v.GetFacing().Dot(v.ability->m_vHeading), 1.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(v.fYaw) || std::isnan(v.fRoll) || std::isnan(v.fPitch));
}

TEST(Vehicle, ForcedScrollKeepsTheWantedDirectionInItsConeAndTheShownYaw) {
    ScrollGuard guard;
    gb.vGlydScrollFwdDirection = QVVector3(0, 0, -1);
    TestVehicle v;
    v.Steer(QVVector3(0, 0, -1), 1.0f);
    v.Frame();
    ASSERT_EQ(v.sm.iState, ACTORSTATE_Hover);
    v.m_iRotateTypeOverride = 6;
    // Steer straight back, then hard to either side: never beyond a sixth of a turn.
    for (const QVVector3& dir : {QVVector3(0, 0, 1), QVVector3(1, 0, 0.2f), QVVector3(-1, 0, 0.3f)}) {
        v.Steer(QVMath_Normalize(dir), 1.0f);
        for (int i = 0; i < 600; i++) {
            v.Frame();
            const float off = std::acos(std::clamp(v.ability->m_vHeading.Dot(gb.vGlydScrollFwdDirection), -1.0f, 1.0f));
            ASSERT_LE(off, 1.0472f + 1e-3f) << "frame " << i;
            ASSERT_NEAR(TZMath_GetSmallestAngle(v.fYaw, TZMath_GetYaw(gb.vGlydScrollFwdDirection)), 0.0f, 1e-4f);
        }
        EXPECT_GT(std::acos(v.ability->m_vHeading.Dot(gb.vGlydScrollFwdDirection)), 1.0f) << "it reaches the edge";
    }
    // It scrolls forward at its forward speed (metres per second, smoothed).
    EXPECT_LT(v.ability->m_vMoveDir.z, -9.0f);
}

TEST(Vehicle, HoversOverBumpsAndFallsOffALedge) {
    TestCollisionWorld world;
    world.AddFloor(0.0f, -2000, -2000, 2000, 400);
    world.AddBox(QVVector3(-100, 0, -600), QVVector3(100, 30, -500));  // a bump ahead
    ASSERT_TRUE(world.Start());
    TestCollisionManager manager;
    ActorDescriptor type;
    type.InitPhysicsDefinition();
    type.colObjDesc.radius = type.colObjDesc.yOffset = 40.0f;
    type.colObjDesc.capsuleLength = 60.0f;
    TestVehicle v(&manager, &type.colObjDesc);
    v.body.Teleport(QVVector3(0, 100, 0), 0x1ff);
    v.m.SetTranslation(QVVector3(0, 100, 0));
    v.ability->Teleport(QVVector3(0, 0, 0));
    v.ability->m_bHoldHeight = true;
    // From its lowest height the spring lifts it to its hover height, a little
    // past it, and the damping above the height holds it there.
    for (int i = 0; i < 900; i++) v.Frame();
    EXPECT_GT(v.GetPosition().y, 195.0f);
    EXPECT_LT(v.GetPosition().y, 240.0f);

    // Drive over the bump: the body keeps clear of it.
    v.Steer(QVVector3(0, 0, -1), 1.0f);
    float lowest = 1e9f;
    for (int i = 0; i < 240; i++) {
        v.Frame();
        if (std::fabs(v.GetPosition().z + 550.0f) < 50.0f) lowest = std::min(lowest, v.GetPosition().y);
    }
    EXPECT_LT(v.GetPosition().z, -600.0f);
    EXPECT_GT(lowest, 130.0f);
    EXPECT_FALSE(std::isnan(v.GetPosition().y));

    world.Stop();

    // Off the far edge of a raised floor, high above the ground it was put
    // on, the vehicle falls ever faster; the ray finds nothing below.
    TestCollisionWorld high;
    high.AddFloor(500.0f, -2000, -2000, 2000, 400);
    ASSERT_TRUE(high.Start());
    TestVehicle w(&manager, &type.colObjDesc);
    w.body.Teleport(QVVector3(0, 700, 350), 0x1ff);
    w.fYaw = 3.14159265f;
    w.m.SetRotationYaw(w.fYaw);
    w.m.SetTranslation(QVVector3(0, 700, 350));
    w.ability->Teleport(QVVector3(0, 500, 350));
    w.ability->m_groundPos = 0.0f;  // it was put on the ground far below
    w.ability->m_currentHoverHeight = 200.0f;
    w.ability->m_bHoldHeight = true;
    w.Steer(QVVector3(0, 0, 1), 1.0f);
    for (int i = 0; i < 600 && w.ability->m_vehicleInAirTime == 0.0f; i++) w.Frame();
    ASSERT_GT(w.ability->m_vehicleInAirTime, 0.0f);
    EXPECT_GT(w.GetPosition().z, 400.0f);
    const float y0 = w.GetPosition().y;
    w.Frame();
    const float y1 = w.GetPosition().y;
    w.Frame();
    EXPECT_GT(y1 - w.GetPosition().y, y0 - y1) << "the fall gathers speed";
    EXPECT_LT(y1, y0);
    high.Stop();
}

TEST(Vehicle, AnswersAForceQueryWithinRangeArcAndBestWeight) {
    TestVehicle v;
    v.tmpl.fForceControlRange = 10.0f;  // 1000 units
    struct Case {
        QVVector3 from;
        float best;
        bool taken;
    } const cases[] = {
        {QVVector3(0, 0, 500), 1e6f, true},
        {QVVector3(0, 0, 1500), 1e6f, false},  // out of range
        {QVVector3(0, 0, 500), 400.0f, false}, // something nearer was found
        {QVVector3(500, 0, 0), 1e6f, false},   // outside the arc
    };
    for (const Case& c : cases) {
        MsgFindForceTarget msg{};
        msg.eType = MSG_FindForceTarget;
        msg.vPos = c.from;
        msg.vDir = QVVector3(0, 0, -1);
        msg.fArcAngle = 0.7f;
        msg.fBestWeight = c.best;
        msg.pBestTarget = nullptr;
        v.MessageHandler_FindForceTarget(&msg);
        EXPECT_EQ(msg.pBestTarget == &v, c.taken);
        if (c.taken) {
            EXPECT_FLOAT_EQ(msg.fBestWeight, 500.0f);
        }
    }
}

}  // namespace vehicle
