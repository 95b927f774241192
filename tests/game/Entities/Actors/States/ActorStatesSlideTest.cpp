// Slides: when a slope slide starts, the shallow slide's speed curve and
// wind-down, the steep slide's entry, speed-up, end and fall, the slide back,
// and the collision changes a slide makes to its own body only.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"
#include "gameplay/TZMath.h"
#include "support/TestCollisionWorld.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestCollisionManager.h"

// Its own namespace: the test files are compiled together.
namespace slide {
namespace {

constexpr unsigned int kSlideMetal = 0x2000;
constexpr float kDeg = 3.14159265f / 180.0f;
constexpr float kDownhill = 0.0f;       // the yaw facing -z, down the test slopes
constexpr float kUphill = 3.14159265f;  // facing +z

// The state tests' actor with a slide ability and the slide animations, its
// body over collision data of its own that reads the type's collision record
// (shared by every actor of the type), and its world matrix kept on the body.
struct SlideActor : public StateTestActor {
    SlideAbility slide;

    SlideActor(CollisionManager& manager, ColObjDescriptor* type, unsigned int abilities = AA_Biped | AA_Slide | AA_Jump)
        : StateTestActor(abilities, {{"GroundSlideStart", 6}, {"GroundSlide", 20, {}, 1}, {"GroundSlideEnd", 6},
                                     {"SteepSlideStart", 6}, {"SteepSlide", 20, {}, 1}, {"SteepSlideEnd", 6},
                                     {"SprintStop", 6}}) {
        desc.pAnimScr = anims.Script();
        ActorAnims& a = desc.anims;
        a.pGroundSlideStart = anims.Find("GroundSlideStart");
        a.pGroundSlide = anims.Find("GroundSlide");
        a.pGroundSlideEnd = anims.Find("GroundSlideEnd");
        a.pSteepSlideStart = anims.Find("SteepSlideStart");
        a.pSteepSlide = anims.Find("SteepSlide");
        a.pSteepSlideEnd = anims.Find("SteepSlideEnd");
        a.pSprintStop = anims.Find("SprintStop");
        pSlideAbility = &slide;
        tmpl.shallowSlope = 5.0f;
        tmpl.sharpSlopeMin = 40.0f;
        tmpl.sharpSlopeMax = 60.0f;
        pCollisionData = manager.Add();
        pCollisionData->Init(QVVector3(), QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, this, type,
                             nullptr, QVProp::loadInfo, nullptr, CS_None, COT_Vardan, false, false, true, nullptr,
                             false);
        body.Init(this, type->radius, type->capsuleLength);
        body.flags = 0;
    }
    ~SlideActor() override {
        pSlideAbility = nullptr;
        desc.pAnimScr = nullptr;
    }

    // Puts the body just above the point facing the yaw and lets it settle on the ground there.
    void Stand(const QVVector3& p, float yaw) {
        SetYaw(yaw);
        body.Teleport(p + QVVector3(0, 20, 0), 0x1ff);
        body.Move(QVVector3(0, -40, 0));
        Sync();

    }
    // The actor's update puts the world matrix on the body at the yaw after the state update.
    void Sync() {
        TZMath_BuildMatrixFromFwd(&m, TZMath_GetDirection(fYaw));
        m.SetTranslation(body.GetPosition());
    }
    void Frame() {
        sm.Update();
        Sync();
    }
    CollisionObject* Object() { return pCollisionData->pColObj; }
    bool Pressed(GameInputAction a) const { return (brain.pressed >> a) & 1; }
};

// A slope falling toward -z at the angle from z = 0 (height 0) down to
// `bottom`, then level ground beyond it, with the material bits.
float SlopeHeight(float degrees, float bottom, float z) { return std::tan(degrees * kDeg) * std::max(z, bottom); }
void AddSlope(TestCollisionWorld& world, float degrees, float bottom, unsigned int mat) {
    const float z0 = bottom - 1000.0f, step = 100.0f;
    const int n = (int)std::ceil((400.0f - z0) / step);
    world.AddGround(-1000.0f, z0, step, n, [&](float, float z) { return SlopeHeight(degrees, bottom, z); }, mat);
}

class SlideFixture : public ::testing::Test {
protected:
    TestCollisionWorld world;
    TestCollisionManager manager;
    ActorDescriptor type;  // the type whose collision record its actors share
    std::vector<std::unique_ptr<SlideActor>> actors;

    void SetUp() override {
        type.InitPhysicsDefinition();
        type.colObjDesc.radius = type.colObjDesc.yOffset = 30.0f;
        type.colObjDesc.capsuleLength = 120.0f;
    }
    void TearDown() override {
        std::vector<CollisionData*> data;
        for (auto& a : actors) data.push_back(a->pCollisionData);
        actors.clear();
        for (CollisionData* d : data) d->Deinit();
        world.Stop();
    }
    void Slope(float degrees, float bottom, unsigned int mat = kSlideMetal) {
        slope = degrees;
        slopeBottom = bottom;
        AddSlope(world, degrees, bottom, mat);
        ASSERT_TRUE(world.Start());
    }
    // An actor that a jump-lock press started on a shallow slide down a 20 degree slope.
    SlideActor& ShallowSliding() {
        Slope(20, -3000);
        SlideActor& a = Actor();
        a.Enter(ACTORSTATE_Idle);
        a.Stand(At(-50), kDownhill);
        a.brain.pressed = 1ull << GIA_JumpLock;
        EXPECT_EQ(a.CheckForSlopeSlideTransition(false), 1);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_SlopeSlide);
        return a;
    }
    // The point of the slope's ground at z (x = 0).
    QVVector3 At(float z) const { return QVVector3(0, SlopeHeight(slope, slopeBottom, z), z); }
    float slope = 0.0f, slopeBottom = 0.0f;
    SlideActor& Actor(unsigned int abilities = AA_Biped | AA_Slide | AA_Jump) {
        actors.push_back(std::make_unique<SlideActor>(manager, &type.colObjDesc, abilities));
        return *actors.back();
    }
};

TEST_F(SlideFixture, SlopeSlidesStartOnlyOnSlideMetalAtTheirAngles) {
    // A 3 degree slope lies below shallowSlope (5); 50 lies between sharpSlopeMin and Max (40, 60).
    const struct {
        const char* name;
        float degrees;
        unsigned int mat;
        float yaw;
        bool jumpLock;
        unsigned int abilities;
        unsigned int bodyFlags;
        int expected;  // the state entered, or -1 for none
    } cases[] = {
        {"shallow, down, jump-lock", 20, kSlideMetal, kDownhill, true, AA_Biped | AA_Slide, 0, ACTORSTATE_SlopeSlide},
        {"no slide metal", 20, 0, kDownhill, true, AA_Biped | AA_Slide, 0, -1},
        {"shallow without jump-lock", 20, kSlideMetal, kDownhill, false, AA_Biped | AA_Slide, 0, -1},
        {"shallow facing uphill", 20, kSlideMetal, kUphill, true, AA_Biped | AA_Slide, 0, -1},
        {"too flat", 3, kSlideMetal, kDownhill, true, AA_Biped | AA_Slide, 0, -1},
        {"no slide ability", 20, kSlideMetal, kDownhill, true, AA_Biped, 0, -1},
        {"body says no slope slide", 20, kSlideMetal, kDownhill, true, AA_Biped | AA_Slide, 0x100000, -1},
        {"steep, down", 50, kSlideMetal, kDownhill, false, AA_Biped | AA_Slide, 0, ACTORSTATE_SteepSlopeSlide},
        {"steep, uphill", 50, kSlideMetal, kUphill, false, AA_Biped | AA_Slide, 0, ACTORSTATE_SteepSlopeSlide},
        {"steep, down, jump-lock", 50, kSlideMetal, kDownhill, true, AA_Biped | AA_Slide, 0, -1},
        {"steep without slide metal", 50, 0, kDownhill, false, AA_Biped | AA_Slide, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCollisionWorld w;
        AddSlope(w, c.degrees, -600.0f, c.mat);
        ASSERT_TRUE(w.Start());
        SlideActor a(manager, &type.colObjDesc, c.abilities);
        a.Enter(ACTORSTATE_Idle);
        a.Stand(QVVector3(0, SlopeHeight(c.degrees, -600, -100), -100), c.yaw);
        ASSERT_TRUE(a.body.flags & MOVE_OnFloor);
        a.body.flags |= c.bodyFlags;
        a.brain.pressed = c.jumpLock ? 1ull << GIA_JumpLock : 0;
        EXPECT_EQ(a.CheckForSlopeSlideTransition(false), c.expected >= 0 ? 1 : 0);
        EXPECT_EQ(a.sm.iState, c.expected >= 0 ? c.expected : (int)ACTORSTATE_Idle);
        // Only the shallow slide takes the press.
        EXPECT_EQ(a.Pressed(GIA_JumpLock), c.jumpLock && c.expected != ACTORSTATE_SlopeSlide);
        a.sm.SetState(-1, false);
        a.pCollisionData->Deinit();
        w.Stop();
    }
}

TEST_F(SlideFixture, TheSteepSlideNeedsTheSlopeToGoOnDownhillAhead) {
    // The body stands on the slope's last 30 units: 50 ahead downhill lies level ground.
    Slope(50, -600);
    SlideActor& a = Actor();
    a.Enter(ACTORSTATE_Idle);
    a.Stand(At(-580), kDownhill);
    ASSERT_TRUE(a.body.flags & MOVE_OnFloor);
    EXPECT_EQ(a.CheckForSlopeSlideTransition(false), 0);
    a.Stand(At(-300), kDownhill);
    EXPECT_EQ(a.CheckForSlopeSlideTransition(true), 1) << "on a rail no probe is needed";
    EXPECT_EQ(a.sm.iState, ACTORSTATE_RailSlopeSlide);
}

TEST_F(SlideFixture, AShallowSlideLastsTwoSecondsSlowingFrom2000EvenWithTheButtonHeld) {
    SlideActor& a = ShallowSliding();
    a.brain.held = 1ull << GIA_JumpLock;
    EXPECT_EQ(a.Playing(), a.anims.Find("GroundSlideStart"));
    const float z0 = a.body.GetPosition().z;
    float t = 0.0f;
    while (a.sm.iState == ACTORSTATE_SlopeSlide && t < 3.0f) {
        t = a.sm.fTimeInState;
        a.Frame();
        if (a.sm.iState == ACTORSTATE_SlopeSlide) {
            ASSERT_NEAR(a.m_slopeSlide.fCurentSlideSpeed, 2000.0f * (1.0f - 0.5f * t), 0.05f) << t;
        }
        if (t > 0.29f && t < 0.31f) {
            EXPECT_EQ(a.Playing(), a.anims.Find("GroundSlideStart"));
            a.FinishAnim();
        }
        if (t > 0.39f && t < 0.41f) {
            EXPECT_EQ(a.Playing(), a.anims.Find("GroundSlide")) << "the loop follows the start";
        }
    }
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SlopeSlideEnd);
    EXPECT_NEAR(t, 2.0f, 0.051f);
    EXPECT_LE(a.m_slopeSlide.fCurentSlideSpeed, 0.0f);
    EXPECT_LT(a.body.GetPosition().z, z0 - 1500.0f) << "slid down the slope";
    EXPECT_EQ(a.Playing(), a.anims.Find("GroundSlideEnd"));
    a.brain.held = 0;
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST_F(SlideFixture, ReleasingJumpLockAtOneSecondStopsTheSlideWithinAQuarterSecond) {
    SlideActor& a = ShallowSliding();
    while (a.sm.fTimeInState < 0.99f) a.Frame();
    a.brain.released = 1ull << GIA_JumpLock;
    a.Frame();
    a.brain.released = 0;
    const float from = a.m_slopeSlide.fCurentSlideSpeed;
    EXPECT_NEAR(from, 1000.0f, 0.1f);
    EXPECT_FLOAT_EQ(a.m_slopeSlide.fFinishSlideTimer, 0.25f);
    // A linear ramp to 0 over the five frames of 0.25 s; the timer's end (a
    // hair above 0 after five frames of 0.05) ends the state.
    for (int frame = 1; frame <= 5; frame++) {
        a.Frame();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_SlopeSlide) << frame;
        EXPECT_NEAR(a.m_slopeSlide.fCurentSlideSpeed, from * (1.0f - 0.2f * frame), 0.5f) << frame;
    }
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SlopeSlideEnd);
}

TEST_F(SlideFixture, AJumpLeavesTheShallowSlide) {
    SlideActor& a = ShallowSliding();
    a.Frame();
    a.brain.pressed = 1ull << GIA_Jump;
    a.Frame();
    EXPECT_FALSE(a.Pressed(GIA_Jump)) << "the jump took the press";
}

TEST_F(SlideFixture, TheSteepSlideEntersAlongTheFallLineAtItsClampedSpeed) {
    Slope(50, -1200);
    const struct {
        float speed;
        float yaw;
        float expected;
    } cases[] = {{800, kDownhill, 500}, {100, kDownhill, 200}, {300, kDownhill, 300}, {800, kUphill, 200}};
    const QVVector3 fall(0, -std::sin(50 * kDeg), -std::cos(50 * kDeg));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.yaw == kUphill ? " uphill" : " downhill"));
        SlideActor& a = Actor();
        a.Enter(ACTORSTATE_Idle);
        a.Stand(At(-100), c.yaw);
        a.vVelocity = QVVector3(0, 0, -c.speed);
        a.Enter(ACTORSTATE_SteepSlopeSlide);
        EXPECT_FLOAT_EQ(a.m_slopeSlide.fCurentSlideSpeed, c.expected);
        EXPECT_EQ(a.m_slopeSlide.bWasFacingUphill, c.yaw == kUphill);
        EXPECT_NEAR((a.m_slopeSlide.vSlideDir - fall).Magnitude(), 0.0f, 1e-3f);
        EXPECT_NEAR(TZMath_NormaliseAngle(a.fYaw - kDownhill), 0.0f, 1e-3f) << "turned downhill";
        EXPECT_EQ(a.body.flags & (MOVE_NoEdgeTest | MOVE_LowPushOut), (unsigned)(MOVE_NoEdgeTest | MOVE_LowPushOut));
        // Met facing uphill, a jump press is not taken.
        a.brain.pressed = 1ull << GIA_Jump;
        a.Frame();
        EXPECT_EQ(a.Pressed(GIA_Jump), c.yaw == kUphill);
        a.Enter(ACTORSTATE_Idle);
        EXPECT_FALSE(a.body.flags & (MOVE_NoEdgeTest | MOVE_LowPushOut));
    }
}

TEST_F(SlideFixture, TheSteepSlideSpeedsUpDownTheSlopeAndEndsOnLevelGround) {
    Slope(50, -600);
    SlideActor& a = Actor();
    a.Enter(ACTORSTATE_Idle);
    a.Stand(At(-50), kDownhill);
    ASSERT_EQ(a.CheckForSlopeSlideTransition(false), 1);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_SteepSlopeSlide);
    EXPECT_EQ(a.Playing(), a.anims.Find("SteepSlideStart"));
    float speed = a.m_slopeSlide.fCurentSlideSpeed;
    int frames = 0;
    while (a.sm.iState == ACTORSTATE_SteepSlopeSlide && frames < 100) {
        a.Frame();
        frames++;
        if (a.sm.iState != ACTORSTATE_SteepSlopeSlide) break;
        EXPECT_FLOAT_EQ(a.m_slopeSlide.fCurentSlideSpeed, std::min(2000.0f, speed + 50.0f));
        speed = a.m_slopeSlide.fCurentSlideSpeed;
        if (frames == 1) a.FinishAnim();
        if (frames == 2) {
            EXPECT_EQ(a.Playing(), a.anims.Find("SteepSlide"));
        }
    }
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SteepSlopeSlideEnd);
    EXPECT_LT(a.body.GetPosition().z, -450.0f) << "at the foot of the slope";
    EXPECT_EQ(a.Playing(), a.anims.Find("SteepSlideEnd"));
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST_F(SlideFixture, TheSteepSlideFallsAfterAFifthOfASecondOffTheGround) {
    Slope(50, -600);
    SlideActor& a = Actor();
    a.Enter(ACTORSTATE_Idle);
    a.Stand(At(-100), kDownhill);
    a.Enter(ACTORSTATE_SteepSlopeSlide);
    a.body.Teleport(QVVector3(0, 3000, 0), 0x1ff);  // far above everything
    a.Sync();
    a.Frame();  // the first move finds no floor
    ASSERT_FALSE(a.body.flags & MOVE_OnFloor);
    // 0.2 s of 0.05 s frames: the fourth leaves a hair above 0, the fifth falls.
    int frames = 0;
    while (a.sm.iState == ACTORSTATE_SteepSlopeSlide && frames < 10) {
        a.Frame();
        frames++;
    }
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
    EXPECT_EQ(frames, 5);
}

TEST_F(SlideFixture, TheSlideBackStartsFromTheSteepSlidesSpeedAndBrakes) {
    Slope(50, -1200);
    SlideActor& a = Actor();
    a.Enter(ACTORSTATE_Idle);
    a.Stand(At(-100), kUphill);
    a.Enter(ACTORSTATE_SteepSlopeSlide);
    a.m_slopeSlide.fCurentSlideSpeed = 300.0f;
    const QVVector3 dir = a.m_slopeSlide.vSlideDir;
    a.Enter(ACTORSTATE_SlideBackFromSlope);
    EXPECT_EQ(a.Playing(), a.anims.Find("SprintStop"));
    EXPECT_EQ(a.m_slopeSlide.vSlideDir, dir);
    // 300 less 25 a frame: below 0 on the thirteenth frame.
    int frames = 0;
    while (a.sm.iState == ACTORSTATE_SlideBackFromSlope && frames < 20) {
        a.Frame();
        frames++;
        if (a.sm.iState == ACTORSTATE_SlideBackFromSlope) {
            EXPECT_NEAR(a.m_slopeSlide.fCurentSlideSpeed, 300.0f - 25.0f * frames, 1e-3f);
        }
    }
    EXPECT_EQ(frames, 13);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

// The slides change their own body's collision only: each actor of the type
// keeps the type's record, and every way out of the slide gives it back.
TEST_F(SlideFixture, SlidesChangeTheirOwnBodysCollisionAndNeverTheTypes) {
    Slope(20, -3000);
    const ColObjDescriptor* typeDesc = &type.colObjDesc;
    SlideActor& a = Actor();
    SlideActor& b = Actor();
    SlideActor& idle = Actor();
    for (SlideActor* x : {&a, &b, &idle}) x->Enter(ACTORSTATE_Idle);
    a.slide.Init(nullptr, QVVector3(), QVVector3(0, 0, -500), 500.0f);

    a.Enter(ACTORSTATE_SlopeSlide);
    b.Enter(ACTORSTATE_SlopeSlide);
    EXPECT_EQ(typeDesc->capsuleLength, 120.0f);
    EXPECT_EQ(a.Object()->pDesc->capsuleLength, 60.0f);
    EXPECT_EQ(b.Object()->pDesc->capsuleLength, 60.0f);
    EXPECT_EQ(idle.Object()->pDesc, typeDesc);
    a.Enter(ACTORSTATE_Slide);  // one slide straight into the other
    EXPECT_EQ(a.Object()->pDesc->capsuleLength, 120.0f);
    EXPECT_EQ(a.Object()->pDesc->collisionMode, QVCM_Ground);
    EXPECT_EQ(b.Object()->pDesc->capsuleLength, 60.0f);
    EXPECT_EQ(typeDesc->collisionMode, QVCM_All);
    a.Enter(ACTORSTATE_Idle);
    EXPECT_EQ(a.Object()->pDesc, typeDesc);

    // An actor torn down mid-slide (its machine reset, no exit run) gives its
    // collision object the type's record back with its body.
    CollisionObject* bObject = b.Object();
    CollisionData* bData = b.pCollisionData;
    b.sm.Reset();
    actors.erase(actors.begin() + 1);
    EXPECT_EQ(bObject->pDesc, typeDesc);
    bData->Deinit();
    EXPECT_EQ(typeDesc->capsuleLength, 120.0f);
    EXPECT_EQ(typeDesc->collisionMode, QVCM_All);
}

TEST_F(SlideFixture, TheTargetedSlideRunsItsVectorThenIdles) {
    Slope(0.0f, -3000, 0);
    SlideActor& a = Actor();
    a.Enter(ACTORSTATE_Idle);
    a.Stand(At(0), kDownhill);
    const QVVector3 start = a.body.GetPosition();
    a.slide.Init(nullptr, start, QVVector3(0, 0, -300), 1000.0f);
    a.Enter(ACTORSTATE_Slide);
    EXPECT_TRUE(a.bDisablePushOut);
    EXPECT_EQ(a.Playing(), a.anims.Find("GroundSlide"));
    int frames = 0;
    while (a.sm.iState == ACTORSTATE_Slide && frames < 20) {
        a.Frame();
        frames++;
    }
    EXPECT_EQ(frames, 6) << "50 a frame over 300";
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_NEAR(a.body.GetPosition().z, start.z - 300.0f, 1.0f);
    EXPECT_FALSE(a.body.flags & MOVE_LowPushOut);
}

}  // namespace
}  // namespace slide
