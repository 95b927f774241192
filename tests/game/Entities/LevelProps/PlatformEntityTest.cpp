// Moving platforms built from inline records on a path served by a stand-in
// line prop: speed from the period and the fade of a force-push boost, turns
// on request, the force hold, move events and scripts, instant moves; and the
// rider list (bounce, listing, carrying, tilt) on its own.
#include "game/Entities/LevelProps/PlatformEntity.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVSceneManager.h"
#include "support/game/TestActor.h"
#include "support/game/TestPlatformPath.h"
#include "support/game/TestSeenVariable.h"

namespace platformentity {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDt = 1.0f / 60.0f;

// The line prop of unique id 62: it answers MSG_GetLineList with its path.
struct PathProp : public GameEntity {
    // Stays null until SetUp points it at the fixture's path; the pointer is borrowed, not owned.
    LineList* list = nullptr;
    void Message(QVMessage* m) override {
        if (m->eType == MSG_GetLineList) static_cast<MsgGetLineList*>(m)->pLineList = list;
    }
};

// A rider that logs the platform's messages and the transforms it is sent.
struct Rider : public GameEntity {
    std::vector<int> got;
    Matrix xyz, xz;
    Matrix at = Matrix::identity;
    Rider() { pLocalToWorld = &at; }
    void Message(QVMessage* m) override {
        got.push_back(m->eType);
        if (m->eType != MSG_PlatformTransform) return;
        // The matrices are copied because the message carries only pointers, which need not stay
        // valid once the handler returns.
        xyz = *static_cast<MsgPlatformTransform*>(m)->pmTransformXYZ;
        xz = *static_cast<MsgPlatformTransform*>(m)->pmTransformXZ;
    }
};

// A player that records the state it is put into.
struct Pusher : public TestActor {
    // Starts at -1 so that a state set by the platform can be told from none set at all.
    int state = -1;
    void SetState(int s, bool, bool) override { state = s; }
};

// Lift and Opener are used as types and the rest as instances, combined by Platform(type,
// instance). The path name 62 is the unique id given to the line prop in SetUp, so the two must
// change together. Lift's start script adds one to the seen variable, which lets a test count how
// often it ran.
const char* const kPlatforms = R"(
[Lift]
pOnStartScript = "increment seen"
[Opener]
pForcePush
{
    holdTime = 0
}
[Period]
pPathName = 62
fMovePeriod = 4
StartMode = Disabled
[Still]
StartMode = Disabled
[Paused]
pPathName = 62
fMoveSpeed = 10
forceType = PFT_ForcePause
StartMode = Disabled
[Facing]
pPathName = 62
fMoveSpeed = 10
eRotateType = PRT_MoveDir
StartMode = Disabled
[Stopped]
pPathName = 62
fMoveSpeed = 10
bStopInitially = 1
StartMode = Disabled
)";

class PlatformTest : public EntityTest {
protected:
    PropertySystem* system = nullptr;
    GameMessageStrings* strings = nullptr;
    ScriptManager* manager = nullptr;
    SeenVariable* seen = nullptr;
    GameScript* game = nullptr;
    // Two nodes 20 units apart along x, so distance travelled can be read straight from the x
    // position.
    TestPlatformPath path{{{QVVector3(0, 0, 0), 0, 0, "A"}, {QVVector3(20, 0, 0), 0, 0, "B"}}};
    PathProp line;
    PlayerManager players;

    // The order matters: the property and script systems exist before the records are loaded,
    // since those contain scripts, and the path prop is registered before a test makes a platform
    // that refers to it by id.
    void SetUp() override {
        system = new PropertySystem;
        strings = new GameMessageStrings;
        manager = new ScriptManager;
        manager->Init();
        seen = new SeenVariable(manager);
        game = new GameScript;
        game->Init();
        EntityTest::SetUp();
        gUpdateTimeDelta = kDt;
        QVSceneManager::PropResolver_Init();
        line.uniqueID = 62;
        line.list = path.list;
        QVSceneManager::PropResolver_Add(&line, "p");
        Load(kPlatforms);
    }
    // Undoes SetUp backwards, so the entity fixture is torn down while the script and property
    // systems still exist.
    void TearDown() override {
        QVSceneManager::PropResolver_Deinit();
        EntityTest::TearDown();
        game->Deinit();
        delete game;
        delete seen;
        manager->Deinit();
        delete manager;
        delete strings;
        delete system;
    }
    // A platform with a model of its own, which its moves place.
    PlatformEntity* Platform(const char* type, const char* instance) {
        // The callback gives the descriptor a one-bone, one-material model, and the name copied in
        // below is the one the model was added under.
        auto* d = Descriptor<PlatformEntityDescriptor, PlatformEntity>(
            type, [](PlatformEntityDescriptor* d) { d->pModel = TestModel_Add("plate", {"body"}, {"wood"}); });
        strcpy(d->modelName, "plate");
        return Prop<PlatformEntity>(d, instance);
    }
    // Each update advances by kDt, so 60 frames stand for one second.
    static void Frames(GameEntity* e, int n) {
        for (int i = 0; i < n; i++) e->Update();
    }
    static float X(PlatformEntity* p) { return p->GetPos().x; }
};

TEST_F(PlatformTest, APeriodSetsTheSpeedAndAForcePushFadesBackToIt) {
    PlatformEntity* p = Platform("Lift", "Period");
    // The Period record has no fMoveSpeed; the speed is the path length over the period, 20 / 4 =
    // 5.
    EXPECT_FLOAT_EQ(p->m_fSpeed, 5.0f) << "20 units in 4 s";
    Frames(p, 60);
    EXPECT_NEAR(X(p), 5.0f, 0.05f);

    Pusher hero;
    Matrix at = Matrix::identity;
    TestActor_StandAlone(&hero, &at, nullptr, nullptr);
    PlayerInfo player;
    // The player info is declared after the hero and so is destroyed before it, which is why the
    // hero's pointer is cleared at the end of the test.
    hero.pPlayerInfo = &player;
    MsgForceApplied push(&hero);
    p->Message(&push);
    EXPECT_EQ(hero.state, ACTORSTATE_ForceUsing);
    // The push adds 1200 to the path speed of 5.
    EXPECT_FLOAT_EQ(p->m_fSpeed, 1205.0f);
    Frames(p, 30);
    // Thirty frames are half a second, so 500 of the boost is gone and 705 is left.
    EXPECT_NEAR(p->m_fSpeed, 1205.0f - 500.0f, 1.0f) << "fading at 1000 a second";
    // The remaining 700 needs only 0.7 s, so this full second overshoots the fade and shows that
    // the speed stops at 5 instead of dropping below it.
    Frames(p, 60);
    EXPECT_FLOAT_EQ(p->m_fSpeed, 5.0f) << "back to the path speed, though \"fMoveSpeed\" is 0";
    EXPECT_EQ(p->m_fImpulseAccel, 0.0f);
    const float before = p->pItor->fCurTime;
    Frames(p, 6);
    // Compared for a difference, not for growth, so the check holds whichever way the platform is
    // travelling by now.
    EXPECT_NE(p->pItor->fCurTime, before) << "still moving";
    hero.pPlayerInfo = nullptr;
}

TEST_F(PlatformTest, ARotateRequestTurnsUpToItsLimitAndHoldsThere) {
    PlatformEntity* p = Platform("Lift", "Still");
    // Turns at 1 radian a second with a limit of pi/2, about 1.571.
    MsgPlatformRotate turn(MPRT_Yaw, 1.0f, kPi / 2.0f);
    p->Message(&turn);
    Frames(p, 60);
    EXPECT_NEAR(p->m_vPYR.y, 1.0f, 0.02f);
    // Two seconds would give 2 radians without the limit, so this span is long enough to reach it
    // and hold.
    Frames(p, 60);
    EXPECT_FLOAT_EQ(p->m_vPYR.y, kPi / 2.0f);
    // The angle kept in m_vPYR must also arrive in the world matrix, which is what places the
    // platform.
    EXPECT_NEAR(p->pLocalToWorld->GetRotationPYR().y, kPi / 2.0f, 1e-3f);
}

TEST_F(PlatformTest, FacingItsWayTurnsTheShortWayAcrossHalfATurn) {
    PlatformEntity* p = Platform("Lift", "Facing");  // the path runs along x: a yaw of pi/2
    // Going up from -2.8 to 1.571 is 4.37 radians; going down through -pi is 6.28 - 4.37 = 1.91.
    p->m_vPYR.y = -2.8f;
    p->Update();
    EXPECT_LT(p->m_vPYR.y, -2.8f) << "from -2.8 to pi/2 the short way is down through -pi";
    for (int i = 0; i < 240; i++) p->Update();
    // Cosine and sine are compared because the yaw may end a whole turn away, at 1.571 - 6.283 =
    // -4.712, which faces the same way.
    EXPECT_NEAR(std::cos(p->m_vPYR.y), 0.0f, 0.01f);
    EXPECT_NEAR(std::sin(p->m_vPYR.y), 1.0f, 0.01f);
}

TEST_F(PlatformTest, AForcePauseHoldsWhileTheForceLastsAndMovesOnAfterIt) {
    PlatformEntity* p = Platform("Opener", "Paused");
    ASSERT_NE(p->m_pAbility, nullptr);
    Frames(p, 6);
    const float start = p->pItor->fCurTime;
    EXPECT_GT(start, 0.0f) << "a force-pause platform moves by itself";
    MsgForceApplied push(nullptr);
    for (int i = 0; i < 30; i++) {  // half a second of steady force
        // The force is sent again before each update, which is how a steady push keeps renewing
        // the hold.
        p->Message(&push);
        p->Update();
    }
    const float held = p->pItor->fCurTime;
    EXPECT_NEAR(held, start, 1e-6f);
    // The loop's last push was followed by an update of its own, so eight updates have passed
    // since that push, 0.133 s. The three further on make eleven, 0.183 s, and the hold has run
    // out.
    Frames(p, 7);  // 0.117 s after the last
    EXPECT_NEAR(p->pItor->fCurTime, held, 1e-6f);
    Frames(p, 3);  // past 0.15 s
    EXPECT_GT(p->pItor->fCurTime, held);
}

TEST_F(PlatformTest, SwitchingRaisesMoveEventsAndScriptsAndAnInstantMoveStops) {
    PlatformEntity* p = Platform("Lift", "Stopped");
    EXPECT_EQ(seen->value.fValue, 0.0f) << "stopped initially: the stop script ran, not the start one";
    Frames(p, 2);
    EXPECT_FALSE(p->m_isMoving);
    QVMessage on{MSG_On, nullptr};
    p->Message(&on);
    // Checked before any update, so this first run comes from handling MSG_On itself; the second
    // comes from the update that notices the platform has begun to move.
    EXPECT_EQ(seen->value.fValue, 1.0f) << "the start script from the message";
    p->Update();
    EXPECT_TRUE(p->m_isMoving);
    EXPECT_EQ(seen->value.fValue, 2.0f) << "and again from the movement change";

    // With an index of -1 the node is found by name, and "b" finds node "B", so case does not
    // matter. The platform is placed inside the message, before any update.
    MsgPlatformMove jump(-1, "b", true, true);
    p->Message(&jump);
    EXPECT_NEAR(X(p), 20.0f, 1e-4f) << "placed on the node at once";
    EXPECT_TRUE(p->pItor->flags & PIF_Stopped);
    p->Update();
    EXPECT_FALSE(p->m_isMoving) << "\"OnMoveStop\" at the next update";
    MsgPlatformMove unknown(-1, "nosuch", true, true);
    p->Message(&unknown);
    EXPECT_NEAR(X(p), 20.0f, 1e-4f) << "an unknown node moves nothing";

    // Here the name is null and the index picks the node.
    MsgPlatformMove go(0, nullptr, false, false);
    p->Message(&go);
    // The way back is 20 units at 10 a second, 2 s; 150 frames are 2.5 s, which leaves time to
    // arrive and be seen at rest.
    Frames(p, 150);
    EXPECT_NEAR(X(p), 0.0f, 1e-4f) << "travelled back to node 0 and stopped there";
    EXPECT_FALSE(p->m_isMoving);
}

TEST_F(PlatformTest, PlatformsAnswerTheirTypeAndCarryRidersThatLandByMessage) {
    PlatformEntity* p = Platform("Lift", "Period");
    MsgIsType ask(MSG_IsTypePlatform);
    p->Message(&ask);
    EXPECT_EQ(ask.m_pEntity, p);
    Rider r;
    r.uniqueID = 500;
    // The rider is given an id and registered before it attaches, as the riders of the list tests
    // below are.
    QVSceneManager::PropResolver_Add(&r, "r");
    MsgEntity attach(MSG_Attach, &r);
    p->Message(&attach);
    ASSERT_EQ(p->platformObject.m_attachList.count, 1);
    p->Update();
    // The transform holds one frame's movement, 5 / 60 or about 0.083 units, not the platform's
    // position.
    EXPECT_NEAR(r.xyz.Translation3().x, 5.0f * kDt, 1e-3f) << "carried by this frame's move";
    MsgEntity detach(MSG_Detach, &r);
    p->Message(&detach);
    EXPECT_EQ(p->platformObject.m_attachList.count, 0);
}

// ---------------------------------------------------------------------------
// The rider list

class PlatformObjectTest : public ::testing::Test {
protected:
    // One more than the list limit of 8 that the tests pass to Init.
    Rider riders[9];
    PlatformTiltData tilt;
    PlatformObject object;
    void SetUp() override {
        QVSceneManager::PropResolver_Init();
        for (int i = 0; i < 9; i++) {
            riders[i].uniqueID = 600 + i;
            QVSceneManager::PropResolver_Add(&riders[i], "r");
        }
        tilt.Init();
        gUpdateTimeDelta = 0.5f;
        // No test advances the counter, so every attach and detach falls in the same frame. The
        // last part of the bounce test depends on that.
        gFrameCounter = 100;
    }
    void TearDown() override { QVSceneManager::PropResolver_Deinit(); }
};

TEST_F(PlatformObjectTest, ABounceDipsThenFadesAndANinthRiderBouncesUnlisted) {
    tilt.fImpactBounceTime = 1.0f;
    tilt.fImpactBounceAmplitude = 100.0f;
    tilt.fImpactBounceRate = 3.0f;
    object.Init(&tilt, 8);
    for (int i = 0; i < 8; i++) object.Attach(&riders[i], false);
    // Clears whatever the first eight landings started, so the full bounce time seen below can
    // only come from the ninth.
    tilt.fCurrentBounceTime = 0.0f;  // settle, then the ninth lands
    object.Attach(&riders[8], false);
    EXPECT_EQ(object.m_attachList.count, 8) << "the ninth is not listed";
    EXPECT_FLOAT_EQ(tilt.fCurrentBounceTime, 1.0f) << "but it bounces the platform";
    // The call first takes the 0.5 s step off the bounce time, leaving 0.5 of 1. The amplitude
    // fades to 100 * 0.5 = 50 and the phase is 3 * 0.5 = 1.5, giving 50 * sin(-1.5), a dip.
    EXPECT_NEAR(object.GetBounceOffset(), 100.0f * 0.5f * std::sin(-1.5f), 0.1f);  // about -49.87
    object.MoveAttached(Matrix::identity, Matrix::identity);
    for (int i = 0; i < 8; i++) EXPECT_EQ(riders[i].got.back(), MSG_PlatformTransform);
    EXPECT_TRUE(riders[8].got.empty()) << "the ninth is not carried";

    // A rider leaving and another landing in the same frame cause no bounce.
    tilt.fCurrentBounceTime = 0.0f;
    // The list is full, so the detach also frees the slot that the landing then takes.
    object.Detach(&riders[0]);
    object.Attach(&riders[0], false);
    EXPECT_EQ(tilt.fCurrentBounceTime, 0.0f);
}

TEST_F(PlatformObjectTest, OneRiderAtTwiceTheRadiusTiltsByTheFullAngleOnlyOnItsSide) {
    tilt.fMaxTiltAngle = 10.0f;
    tilt.fMaxRadius = 50.0f;
    // At 10 radians a second a 0.5 s step allows 5 radians, far more than the 10 degrees (0.1745
    // radians) wanted, so one update reaches the target.
    tilt.fRotSpeedFactor = 1.0f;  // 10 radians a second
    object.Init(&tilt, 8);
    object.Attach(&riders[0], false);
    riders[0].at.SetTranslation(QVVector3(100, 0, 0));
    object.CalculateCentreOfMass(Matrix::identity);
    const QVVector3 pyr = object.UpdateTilt(QVVector3::zero);
    EXPECT_FLOAT_EQ(pyr.z, 10.0f * 0.017453292f);
    EXPECT_EQ(pyr.x, 0.0f);

    // Only a centre of mass on the positive x side may tilt this type. The rider moves to -100, so
    // the target is 0 and the same fast rate brings the tilt there in one update.
    tilt.type = PTT_AxisPosX;
    riders[0].at.SetTranslation(QVVector3(-100, 0, 0));
    object.CalculateCentreOfMass(Matrix::identity);
    EXPECT_EQ(object.UpdateTilt(QVVector3::zero).z, 0.0f) << "the negative side does not tilt";

    // A platform that only pitches hands its riders a flat transform without turn.
    Matrix pitched = Matrix::identity;
    pitched.SetRotationPYR(QVVector3(0.3f, 0.0f, 0.0f));
    object.MoveAttached(Matrix::identity, pitched);
    // A flat transform that merely dropped the height would still show cos(0.3), about 0.955, in
    // row 2; a value of 1 means the pitch has been left out.
    EXPECT_NEAR(riders[0].xz.row[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(riders[0].xz.row[2].z, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace platformentity
