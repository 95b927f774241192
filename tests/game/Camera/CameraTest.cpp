// The camera manager, camera base and player camera with camera overrides
// read from inline level text.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "game/Entities/EntityFixture.h"
#include "support/TestIni.h"
#include "support/game/TestActor.h"
#include "support/game/TestBrain.h"
#include "game/Camera/CameraDebug.h"
#include "game/Camera/CameraEffects.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraPlayer.h"
#include "game/Camera/States/CameraState.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverrideStates.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVView.h"

namespace {

// An entity that answers the camera's question as a test sets it.
class CamTarget : public GameEntity {
public:
    // Only the four fields Message copies matter here; a test that sets another field of the
    // answer changes nothing the camera sees.
    MsgGetCameraTargetInfo answer;
    // Zero by default, so the target is a bare point. The orbit test fills it with half sizes, and
    // with a radius in the fourth component of the first vector.
    BoundingVolume volume = {QVVector3::zero, QVVector3::zero};
    BoundingVolume GetVolume() override { return volume; }
    // The reply is written into the sender's own message, so a change to the answer shows the next
    // time the camera asks. A test can therefore move or kill a target between frames without
    // adding it again.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_GetCameraTargetInfo) {
            MsgGetCameraTargetInfo* m = static_cast<MsgGetCameraTargetInfo*>(msg);
            m->m_vPos = answer.m_vPos;
            m->m_bIsJumping = answer.m_bIsJumping;
            m->m_bIsPlayerBrain = answer.m_bIsPlayerBrain;
            m->m_bIsDead = answer.m_bIsDead;
            return;
        }
        GameEntity::Message(msg);
    }
};

// A clamped state that turns the camera to look straight up.
class LookAwayState : public CameraState {
public:
    LookAwayState() : CameraState("LookAway") {}
    // With clamping on, UpdateCamera checks that the players stay in the frustum before it accepts
    // this state's move; the refusal test below depends on that.
    bool UseFrustumClamping() override { return true; }
    void Update(CameraData* out) override {
        QVVector3 p = out->matrix.Translation3();
        // The 1 in z keeps the view direction from being exactly parallel to the y axis. The
        // direction's y is still about 0.9999995, so a target on the level falls out of view.
        out->matrix.SetLookAt(p, p + QVVector3(0.0f, 1000.0f, 1.0f));
    }
};

// Each test gets a fresh manager with its debug and player cameras, and override states made for
// the player camera. Targets and overrides are built from level text: a test that needs its own
// text calls Load first, then creates them, then either steps manager.Update or asks a camera
// directly. Frame time is the global gUpdateTimeDelta, which a test may change before it steps.
class CameraTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        QVView_InitModule();
        // A global that other tests change, so it is set again for each test rather than inherited
        // from the last one run.
        gUpdateTimeDelta = 1.0f / 60.0f;
        manager.Init();
        // Must follow Init, which makes the player camera that these states are attached to.
        CameraOverrideStates_Create(manager.GetCamera(CID_Player));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the cameras still refer to targets and
        // overrides made through the base fixture.
        manager.Deinit();
        EntityTest::TearDown();
    }
    CameraPlayer* Player() { return static_cast<CameraPlayer*>(manager.GetCamera(CID_Player)); }
    // Loads a minimal text only when the test has loaded none, so a test with its own text must
    // call Load before its first Target, and that text needs a [Target] section. The type is made
    // once and shared by later targets.
    CamTarget* Target(const QVVector3& pos, bool player) {
        if (!loaded) Load("[Target]\n");
        if (!targetType) targetType = Type<CamTarget>("Target");
        CamTarget* t = Entity<CamTarget>(targetType);
        t->answer.m_vPos = pos;
        t->answer.m_bIsPlayerBrain = player;
        return t;
    }
    // Builds an override the way a level does: a descriptor from the type's section, a property
    // object from the instance's section, then Resolve. Both sections must be in the loaded text.
    // The object comes back even when its data is refused, so callers check the manager's list to
    // learn whether it was accepted.
    template <class T>
    T* Override(const char* type, const char* instance) {
        GameEntityDescriptor* d = Descriptor<GameEntityDescriptor, T>(type);
        T* ov = Prop<T>(d, instance, true);
        ov->Resolve();
        return ov;
    }

    PlayerManager players;  // the single instance the feature camera locks through
    CameraManager manager;
    // Null until the first Target call, which fills it; later calls reuse it.
    GameEntityDescriptor* targetType = nullptr;
};

TEST_F(CameraTest, ManagerMakesTheDebugCameraFirstAndThePlayerCameraActive) {
    ASSERT_EQ(manager.iCameraCount, 2);
    EXPECT_STREQ(manager.cameraList[0]->pName, "DebugCam");
    EXPECT_EQ(manager.GetCamera(CID_Player), manager.cameraList[1]);
    // Compared as a whole, so any extra flag fails too. CF_FirstUpdate is still set because no
    // Update has run yet; the first one clears it.
    EXPECT_EQ(Player()->iFlags, (unsigned)(CF_Active | CF_FirstUpdate));
    EXPECT_EQ(manager.GetActiveCamera(), Player());
    EXPECT_EQ(manager.cameraZoomFrameWidth, 600.0f);
    EXPECT_EQ(manager.cameraZoomFrameHeight, 380.0f);
    EXPECT_EQ(manager.cameraZoomFrameHeightOffset, 100.0f);
}

// The developer's switch: "1" turns the debug camera on from the player's
// view and makes it the active camera; "2" steps Free, Orbit, Manual, Free,
// with the manual flag only in the Manual state; "2" does nothing while off.
TEST_F(CameraTest, DebugCameraSwitchesOnFromThePlayersViewAndStepsItsStates) {
    CameraDebug* debug = static_cast<CameraDebug*>(manager.GetCamera(CID_Debug));
    // A position with three different components, written straight into the drawn data, to be
    // recognised later in the debug camera.
    Player()->m_cameraDataVisual.matrix.SetTranslation(QVVector3(10, 20, 30));
    manager.Update(false);
    // The first argument is the "1" key and the second the "2" key. The debug camera is still off
    // here, so the state must stay Free.
    debug->ReadSwitch(false, true);
    EXPECT_EQ(debug->GetCurrentStateType(), CST_Free);
    debug->ReadSwitch(true, false);
    EXPECT_EQ(manager.GetActiveCamera(), debug);
    manager.Update(false);
    // The height 20 can only have come from the player camera's view, set above.
    EXPECT_EQ(debug->m_cameraDataVisual.matrix.Translation3().y, 20.0f);
    // Starts from Free, so three presses visit the other two states and wrap round to Free.
    const CameraStateType steps[] = {CST_Orbit, CST_Manual, CST_Free};
    for (CameraStateType expected : steps) {
        debug->ReadSwitch(false, true);
        EXPECT_EQ(debug->GetCurrentStateType(), expected);
        EXPECT_EQ((debug->iFlags & CF_Manual) != 0, expected == CST_Manual);
    }
    // The same key turns the debug camera off again and hands the view back to the player camera.
    debug->ReadSwitch(true, false);
    EXPECT_EQ(manager.GetActiveCamera(), Player());
}

TEST_F(CameraTest, AveragePositionPullsTowardsNearAITargetsOnly) {
    struct Case {
        float distance;
        // The player stands at the origin. The expected values fit an AI weight of 1 at 500,
        // falling evenly to 0 at 1000, with the sum divided by the two targets: 500 * 1 / 2 = 250,
        // and at 750 the weight is 0.5, so 750 * 0.5 / 2 = 187.5. Dividing by the sum of the
        // weights, 1.5, would give 250 there instead.
        float expectX;
    } cases[] = {{500.0f, 250.0f}, {1000.0f, 0.0f}, {1500.0f, 0.0f}, {750.0f, 750.0f * 0.5f / 2.0f}};
    for (const Case& c : cases) {
        Camera* cam = Player();
        // The same camera serves every case, so the targets of the previous case have to go first.
        cam->TargetRemoveAll();
        cam->TargetAdd(Target(QVVector3(0, 0, 0), true));
        cam->TargetAdd(Target(QVVector3(c.distance, 0, 0), false));
        EXPECT_NEAR(cam->TargetGetAveragePos().x, c.expectX, 1e-3f) << c.distance;
    }
}

TEST_F(CameraTest, AveragePositionKeepsTheLastValueWithoutLivePlayers) {
    Camera* cam = Player();
    cam->TargetAdd(Target(QVVector3(100, 0, 0), true));
    // Not just a check: this call computes the average that the camera must still return once no
    // live player is left.
    EXPECT_EQ(cam->TargetGetAveragePos().x, 100.0f);
    cam->TargetRemoveAll();
    cam->TargetAdd(Target(QVVector3(900, 0, 0), false));
    CamTarget* dead = Target(QVVector3(500, 0, 0), true);
    // The dead player at 500 and the AI at 900 must both leave the average alone, so the result
    // stays exactly 100.
    dead->answer.m_bIsDead = true;
    cam->TargetAdd(dead);
    EXPECT_EQ(cam->TargetGetAveragePos().x, 100.0f);
    // A fifth target is ignored; adding one twice keeps one record.
    CamTarget* t = Target(QVVector3(0, 0, 0), true);
    for (int i = 0; i < 3; i++) cam->TargetAdd(t);
    int n = 0;
    // The list ends with a null pointer. It holds the AI, the dead player and one record for t,
    // although t was added three times.
    for (CameraTrackTarget** p = cam->targetList.Begin(); *p; p++) n++;
    EXPECT_EQ(n, 3);
}

TEST_F(CameraTest, EaseCurvesAndTween) {
    struct Case {
        CameraTransitionType type;
        // The eased value at half the duration. Fast-in gives sin 45 degrees, 0.7071; slow-in is
        // its mirror image, 1 - 0.7071 = 0.2929; the linear and symmetric curves pass through 0.5.
        float half;
    } cases[] = {{CTT_Linear, 0.5f}, {CTT_SlowInSlowOut, 0.5f}, {CTT_FastInSlowOut, 0.70710678f},
                 {CTT_SlowInFastOut, 1.0f - 0.70710678f}};
    for (const Case& c : cases) {
        CameraTransition t;
        t.Start(2.0f, c.type);
        // One second of a two-second transition per step, so the first Update lands on the middle
        // and the second on the end.
        gUpdateTimeDelta = 1.0f;
        EXPECT_NEAR(t.Update(), c.half, 2e-3f) << c.type;
        EXPECT_NEAR(t.Update(), 1.0f, 2e-3f) << c.type;
        // Reaching the end also switches the transition off, without a further Update.
        EXPECT_FALSE(t.IsActive());
    }
    CameraData a, b;
    a.matrix.SetLookAt(QVVector3(0, 0, 0), QVVector3(0, 0, 1));
    b.matrix.SetLookAt(QVVector3(100, 50, 0), QVVector3(-30, 10, 7));
    b.fFov = 0.5f;
    b.fRoll = 0.25f;
    CameraData r = Camera::Tween(a, b, 1.0f);
    // A blend of 1 must give the target matrix exactly, not merely close to it, so that a finished
    // tween leaves no error behind.
    EXPECT_EQ(MatrixCompare(&r.matrix, &b.matrix), 0u);
    r = Camera::Tween(a, b, 0.0f);
    EXPECT_NEAR(r.matrix.ZAxis3().z, 1.0f, 1e-5f);
    EXPECT_EQ(r.fFov, a.fFov);
    // Roll is taken from the second camera even at blend 0, while the field of view and the
    // direction are still those of the first.
    EXPECT_EQ(r.fRoll, 0.25f);
    // The shorter arc: q and -q are one rotation.
    QVVector4 q;
    // Without flipping one of the two, the halves would cancel to a zero quaternion, which has no
    // direction to normalise. Either sign of the result is right, hence the absolute value.
    QVMath_QuaternionNlerp(&q, QuatRotation(0, 0, 0, 1), QuatRotation(0, 0, 0, -1), 0.5f);
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-6f);
}

// The first four sections are the types, the rest their instances. BoxA and BoxB share region,
// priority and camera box and differ only in the push planes, which BoxB leaves out. FeatureTop
// turns 90 degrees at each node, from +z to +x to -z. FeatureEmpty and RailShort are there to be
// refused, and RailClamp marks the third of its six camera nodes.
const char* kOverrides = R"([Target]
[Box]
[Feature]
[Rail]
[BoxA]
iPriority = 1
region
{
    BoxData
    {
        volume = 0 0 0 1 1000 1000 1000
    }
}
camera
{
    volume = 0 500 -800 1 200 200 200
}
iPlayerPushPlanesEnabled = "SFP_Left|SFP_Right"
[BoxB]
iPriority = 1
region
{
    BoxData
    {
        volume = 0 0 0 1 1000 1000 1000
    }
}
camera
{
    volume = 0 500 -800 1 200 200 200
}
[FeatureTop]
iPriority = 50
fDuration = 5
pNode
{
    mWorldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
    fFieldOfView = 60
}
pNode
{
    mWorldMatrix = 0 0 -1 0 0 1 0 0 1 0 0 0 100 0 0 1
    fFieldOfView = 60
}
pNode
{
    mWorldMatrix = -1 0 0 0 0 1 0 0 0 0 -1 0 200 0 0 1
    fFieldOfView = 60
}
[FeatureEmpty]
[RailShort]
camera
{
    CameraNode
    {
        vPosition = 0 0 0
    }
    CameraNode
    {
        vPosition = 100 0 0
    }
}
target
{
    SplineNode
    {
        vPosition = 0 0 100
    }
}
[RailClamp]
camera
{
    CameraNode
    {
        vPosition = 0 0 0
    }
    CameraNode
    {
        vPosition = 100 0 0
    }
    CameraNode
    {
        vPosition = 200 0 0
        flags = CNF_ClampTime
    }
    CameraNode
    {
        vPosition = 300 0 0
    }
    CameraNode
    {
        vPosition = 400 0 0
    }
    CameraNode
    {
        vPosition = 500 0 0
    }
}
target
{
    SplineNode
    {
        vPosition = 0 0 100
    }
    SplineNode
    {
        vPosition = 500 0 100
    }
}
)";

// The current override is an input to the choice: with none, the first match found wins a tie;
// with one, an equal rival can't replace it. This keeps the camera from flipping between
// overlapping regions.
TEST_F(CameraTest, RegionChoiceKeepsTheCurrentOverrideOnEqualPriorityAndNeverPicksAFeature) {
    Load(kOverrides);
    CameraOverrideBoxVolume* a = Override<CameraOverrideBoxVolume>("Box", "BoxA");
    CameraOverrideBoxVolume* b = Override<CameraOverrideBoxVolume>("Box", "BoxB");
    // Its priority of 50 beats both boxes at 1, so it would win every search below if features
    // took part in the choice.
    Override<CameraOverrideFeature>("Feature", "FeatureTop");
    // The text names two planes, and the flag names joined by a bar are combined into 3.
    EXPECT_EQ(a->Record()->iPlayerPushPlanesEnabled, 3);
    // BoxB doesn't set the field, so this is the value a record has by default.
    EXPECT_EQ(b->Record()->iPlayerPushPlanesEnabled, 59);
    CameraPlayer* cam = Player();
    cam->TargetAdd(Target(QVVector3(0, 0, 0), true));
    const QVVector3 p(0, 0, 0);
    EXPECT_EQ(manager.FindCameraOverrideAtPos(cam, nullptr, p), b);  // loaded last, examined first
    // The same search with BoxA as the current override: BoxB is examined first, but equal
    // priority isn't enough to displace BoxA.
    EXPECT_EQ(manager.FindCameraOverrideAtPos(cam, a, p), a);
    QVMessage off{MSG_Disable, nullptr};
    b->Message(&off);
    // A disabled override drops out of the search, so the same call that returned BoxB now falls
    // through to BoxA.
    EXPECT_EQ(manager.FindCameraOverrideAtPos(cam, nullptr, p), a);
}

// The sample level's area camera, read from the level's own text: it is
// chosen when the player stands where the level places its actor, not when
// the player is outside the area; it keeps its offset, (-500, 450, 300) (its
// camera box's shift from its region box), from the point 100 above the
// player's feet, and holds still while the player does, with the crate in view.
TEST_F(CameraTest, SampleLevelAreaCameraFollowsTheActorAndFramesTheCrate) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/t1_a.lv3");
    ASSERT_TRUE(in) << "the sample level's first area";
    std::stringstream text;
    text << in.rdbuf();
    // Target() needs a [Target] section, so one is added to the level's text before loading. The
    // leading newline keeps the heading on a line of its own even if the file doesn't end with
    // one.
    Load(text.str() + "\n[Target]\n");
    // Walks the lines after the section's heading and stops at the next heading, so a section
    // without a pos can't pick up its neighbour's. A missing section or field records a failure
    // and yields zero; the test carries on.
    auto placed = [&](const char* section) {
        QVIniLine* s = Section(section);
        for (QVIniLine* l = s ? ini.GetNextLine(s) : nullptr; l && !l->GetSectionName(); l = ini.GetNextLine(l))
            if (l->IsField("pos")) return l->GetVector3(0);
        ADD_FAILURE() << "no pos in [" << section << "]";
        return QVVector3::zero;
    };
    const QVVector3 actor = placed("TestHero"), crate = placed("Crate");
    CameraOverrideBoxVolume* fixed =
        Override<CameraOverrideBoxVolume>("CLS_CameraOverrideBoxVolume", "CLS_CameraOverrideBoxVolume");
    CameraPlayer* cam = Player();
    // Starts outside the area. The same entity is moved in later, as the camera asks its targets
    // for their position.
    CamTarget* player = Target(QVVector3(2000, 0, 2000), true);
    cam->TargetAdd(player);
    EXPECT_EQ(manager.FindCameraOverrideAtPos(cam, nullptr, QVVector3(2000, 0, 2000)), nullptr);
    EXPECT_EQ(manager.FindCameraOverrideAtPos(cam, nullptr, QVVector3(0, 0, 700)), nullptr);

    player->answer.m_vPos = actor;
    EXPECT_EQ(manager.FindCameraOverrideAtPos(cam, nullptr, actor), fixed);
    // The first Update chooses the area's override and enters its state; unlike the case without
    // an override, the camera isn't locked.
    manager.Update(false);
    EXPECT_EQ(cam->GetCurrentStateType(), CST_BoxVolume);
    EXPECT_FALSE(cam->iFlags & CF_Locked);
    // A copy, so it keeps the position after the first frame while the camera runs on for 30 more.
    const QVVector3 at = cam->m_cameraDataVisual.matrix.Translation3();
    for (int f = 0; f < 30; f++) manager.Update(false);
    const Matrix& m = cam->m_cameraDataVisual.matrix;
    // Squared distance: 1e-4 allows a drift of 0.01 units.
    EXPECT_LT((m.Translation3() - at).MagSquared(), 1e-4f);
    // Together the two offsets put the camera at the actor's position plus (-500, 550, 300).
    EXPECT_LT((m.Translation3() - (actor + QVVector3(0, 100, 0) + QVVector3(-500, 450, 300))).MagSquared(), 1e-4f);
    // The crate on the floor is wholly in the picture, in front of the camera.
    EXPECT_EQ(QVFrustum_IsSphereVisible(cam->frustum, QVVector4(crate.x, crate.y + 50, crate.z, 70), Matrix::identity),
              1);
    // The camera looks along plus its z row, so a positive dot product means the crate is ahead of
    // it.
    EXPECT_GT(m.ZAxis3().Dot(crate - m.Translation3()), 0.0f);
}

TEST_F(CameraTest, FirstUpdateWithoutOverrideLocksIntoOrbit) {
    CameraPlayer* cam = Player();
    cam->TargetAdd(Target(QVVector3(0, 0, 0), true));
    // One frame is enough: with no region under the player, the first Update picks Orbit, sets the
    // lock and clears the first-update flag.
    manager.Update(false);
    EXPECT_TRUE(cam->iFlags & CF_Locked);
    EXPECT_FALSE(cam->iFlags & CF_FirstUpdate);
    EXPECT_EQ(cam->GetCurrentStateType(), CST_Orbit);
    // The globals follow the drawn camera.
    EXPECT_EQ(MatrixCompare(&gGlobalCameraMatrix, &cam->m_cameraDataVisual.matrix), 0u);
}

// The orbit camera keeps at least 120 beyond the first target's radius and
// looks at three quarters of its height.
TEST_F(CameraTest, OrbitKeepsClearOfTheFirstTargetsVolume) {
    CameraPlayer* cam = Player();
    CamTarget* t = Target(QVVector3(0, 0, 0), true);
    // The fourth component, 400, is the radius and the second vector holds the sizes used for
    // height. Hence the look-at offset of 100 * 0.75 = 75 and the orbit radius of 400 + 120 = 520.
    t->volume = {QVVector3(0, 0, 0, 400.0f), QVVector3(50, 100, 50)};
    cam->TargetAdd(t);
    // The first Update already leaves the camera in Orbit; the second is a frame that begins in
    // that state, with the target's volume to work from.
    manager.Update(false);
    manager.Update(false);
    ASSERT_EQ(cam->GetCurrentStateType(), CST_Orbit);
    const CameraStateOrbit* orbit = static_cast<CameraStateOrbit*>(cam->pStates[CST_Orbit]);
    EXPECT_EQ(orbit->vTargetOffset.y, 75.0f);
    EXPECT_EQ(orbit->fRadius, 520.0f);
}

TEST_F(CameraTest, AMoveThatLosesAPlayerIsRefusedAndRaisesTheTweenTime) {
    CameraPlayer* cam = Player();
    cam->TargetAdd(Target(QVVector3(0, 0, 1000), true));
    // The old state is deleted before its slot is refilled, and pStateCur is set from the slot
    // afterwards, so it can't be left pointing at the deleted object. Setting it by hand also
    // avoids a normal state change.
    delete cam->pStates[CST_Free];
    cam->pStates[CST_Free] = new LookAwayState;
    cam->pStateCur = cam->pStates[CST_Free];
    CameraData from;
    // The starting view faces the player at z 1000 squarely, so it is the replaced state's upward
    // turn alone that would lose them.
    from.matrix.SetLookAt(QVVector3(0, 0, 0), QVVector3(0, 0, 1000));
    gUpdateTimeDelta = 0.02f;
    CameraData got = cam->UpdateCamera(from, false);
    // Last frame's data or the furthest partial blend that keeps the player in view.
    EXPECT_TRUE(cam->FrustumCanMove(cam->CalculateFrustumFromCameraData(&got, true)));
    // The full move would bring this close to 1, so a lower value shows that the turn was held
    // back.
    EXPECT_LT(got.matrix.ZAxis3().y, 0.9f);
    EXPECT_NEAR(cam->m_fTweenTime, 0.2f, 1e-6f);
    // Snapping refuses the same way without softening.
    got = cam->UpdateCamera(from, true);
    // With snapping there is no partial blend: the previous data comes back unchanged and the
    // tween time is 0, not the 0.2 of the softened case.
    EXPECT_EQ(MatrixCompare(&got.matrix, &from.matrix), 0u);
    EXPECT_EQ(cam->m_fTweenTime, 0.0f);
}

TEST_F(CameraTest, RailClampNodeStopsTheCameraRunningBack) {
    Load(kOverrides);
    CameraOverrideRail* rail = Override<CameraOverrideRail>("Rail", "RailClamp");
    CameraRailSplines& s = rail->splines;
    ASSERT_EQ(s.iClampTimeCount, 1);
    // Six camera nodes make five spans, and the marked node is at index 2, so its time is 2 / 5 =
    // 0.4.
    EXPECT_NEAR(s.pClampTimes[0].fMinTime, 0.4f, 1e-3f);
    EXPECT_NEAR(s.GetMinTime(0.5f), 0.5f, 1e-6f);
    // A time before the clamp is raised to it, while 0.5 and 0.9, already past it, come back as
    // they were. The stored time is compared here because 0.4 itself is only met to 1e-3.
    EXPECT_NEAR(s.GetMinTime(0.3f), s.pClampTimes[0].fMinTime, 1e-6f);
    EXPECT_NEAR(s.GetMinTime(0.9f), 0.9f, 1e-6f);
}

TEST_F(CameraTest, BadRailAndFeatureDataAreRefusedAtLoad) {
    Load(kOverrides);
    // Two camera nodes and a single target node, against six and two in the rail that loads.
    CameraOverrideRail* rail = Override<CameraOverrideRail>("Rail", "RailShort");
    CameraOverrideFeature* empty = Override<CameraOverrideFeature>("Feature", "FeatureEmpty");
    EXPECT_EQ(rail->splines.pCamera, nullptr);
    // Refused overrides still exist as objects, but they must not be in the manager's
    // null-terminated list, where a search would find them.
    for (CameraOverrideBase** p = manager.cameraEntities.list; *p; p++) {
        EXPECT_NE(*p, rail);
        EXPECT_NE(*p, empty);
    }
}

TEST_F(CameraTest, FeatureFliesThroughItsNodesAndReturns) {
    Load(kOverrides);
    CameraOverrideFeature* f = Override<CameraOverrideFeature>("Feature", "FeatureTop");
    TestActor hero;  // player 1, whose controls the feature locks
    TestBrain brain;
    hero.pPlayerBrain = &brain;
    TestPlayers_SetActor(0, &hero);
    CameraPlayer* cam = Player();
    cam->TargetAdd(Target(QVVector3(0, 0, 0), true));
    // Gives the camera a state to return to; a tween time of 0 makes the change immediate.
    cam->SetCameraState(CST_Orbit, 0.0f);
    cam->SetAndSuspendLastCameraStateEntity(f, nullptr);
    EXPECT_TRUE(manager.IsFeatureCamPlaying());
    EXPECT_TRUE(brain.m_bLockInput);
    gUpdateTimeDelta = 0.5f;
    // Five frames of 0.5 s reach 2.5 s of the 5 s flight, which is the middle one of the three
    // nodes. That node's matrix has z row (1, 0, 0) and x row (0, 0, -1), the values expected
    // below.
    for (int i = 0; i < 5; i++) manager.Update(false);  // 2.5 s
    const Matrix& m = cam->m_cameraDataVisual.matrix;
    EXPECT_NEAR(m.ZAxis3().x, 1.0f, 1e-4f);
    EXPECT_NEAR(m.XAxis3().z, -1.0f, 1e-4f);
    // Six more frames make 5.5 s, past the end, so the feature has to restore the orbit state and
    // unlock the controls by itself.
    for (int i = 0; i < 6; i++) manager.Update(false);  // past 5 s
    EXPECT_FALSE(manager.IsFeatureCamPlaying());
    EXPECT_EQ(cam->GetCurrentStateType(), CST_Orbit);
    EXPECT_FALSE(brain.m_bLockInput);
    // The actor lives on the stack, so the player slot is cleared before the test returns and the
    // pointer goes stale.
    TestPlayers_SetActor(0, nullptr);
    EXPECT_FALSE(cam->iFlags & CF_FeatureSuspended);
}

// A feature camera that ends where the players still stand in the region it
// interrupted enters that region's state again, for where they are now.
TEST_F(CameraTest, AFeatureEndingInTheRegionItInterruptedEntersThatRegionAgain) {
    Load(kOverrides);
    CameraOverrideBoxVolume* box = Override<CameraOverrideBoxVolume>("Box", "BoxA");
    CameraOverrideFeature* f = Override<CameraOverrideFeature>("Feature", "FeatureTop");
    TestActor hero;
    TestBrain brain;
    hero.pPlayerBrain = &brain;
    TestPlayers_SetActor(0, &hero);
    CameraPlayer* cam = Player();
    CamTarget* t = Target(QVVector3(0, 0, 0), true);
    cam->TargetAdd(t);
    // Enters BoxA's state with the player at x 0, so the state holds the old position before the
    // feature interrupts it.
    manager.Update(false);
    ASSERT_EQ(cam->GetCurrentOverride(), box);
    cam->SetAndSuspendLastCameraStateEntity(f, nullptr);
    // Moves the player while the feature plays, but not out of the region, so the interrupted
    // override still applies at the end.
    t->answer.m_vPos = QVVector3(50, 0, 0);
    gUpdateTimeDelta = 0.5f;
    // The flight takes 5 s, about ten frames. The limit of 20 makes a feature that never ends fail
    // the next assertion instead of hanging the test.
    for (int i = 0; i < 20 && manager.IsFeatureCamPlaying(); i++) manager.Update(false);
    ASSERT_FALSE(manager.IsFeatureCamPlaying());
    EXPECT_EQ(cam->GetCurrentOverride(), box);
    // Still 0 if the state were merely resumed with its old data; 50 shows that it was set up
    // again from the player's present position.
    EXPECT_NEAR(cam->pStates[CST_BoxVolume]->m_cameraDataLocal.vTargetPos.x, 50.0f, 1e-3f)
        << "the region's state was entered again at the end";
    TestPlayers_SetActor(0, nullptr);
}

TEST_F(CameraTest, RollSnapsAtRateZeroAndTurnsAtItsRate) {
    CameraPlayer* cam = Player();
    // The arguments are the roll to reach, in radians, and the rate. Rate 0 applies the roll
    // inside Message, before any Update.
    MsgCameraRoll snap(0.5f, 0.0f);
    cam->Message(&snap);
    EXPECT_EQ(cam->m_pEffect->m_roll.m_fCurRoll, 0.5f);
    MsgCameraRoll turn(2.0f, 1.0f);
    cam->Message(&turn);
    gUpdateTimeDelta = 0.25f;
    Matrix m = cam->m_pEffect->m_roll.Update(Matrix::identity, 0.0f, false);
    // From 0.5 at a rate of 1 for 0.25 s: 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(cam->m_pEffect->m_roll.m_fCurRoll, 0.75f, 1e-6f);
    EXPECT_NEAR(m.XAxis3().x, std::cos(0.75f), 1e-5f);
    // Ten more steps would add 2.5 and reach 3.25, so the roll has to stop at its goal, exactly 2.
    for (int i = 0; i < 10; i++) cam->m_pEffect->m_roll.Update(Matrix::identity, 0.0f, false);
    EXPECT_EQ(cam->m_pEffect->m_roll.m_fCurRoll, 2.0f);
}

TEST_F(CameraTest, ShakeTableFromIniAndUnknownNamesChangeNothing) {
    TestIni ini(R"([CameraShakeDataReflect]
CameraShakeData
{
    pName = ShortSmall
    soundName = rumble
    offsetMax = 10 10 10
    rotateMax = 0 0 0
    pPosX
    {
        timePercentage = 0
        scale = 1
        rate = 5
    }
}
)");
    CameraShakeDataReflect table;
    ASSERT_TRUE(CameraEffects::LoadTable(&ini.ini, &table));
    ASSERT_EQ(table.iDataCount, 1);
    EXPECT_STREQ(table.pData[0].pName, "ShortSmall");
    EXPECT_STREQ(table.pData[0].soundName, "rumble");
    // The effects close the file before they make the sounds and look shakes
    // up by name: both texts must be the record's own.
    const char* image = (const char*)ini.ini.pBaseMemory;
    // A pointer outside the ini's memory block on either side can't refer to its text.
    for (const char* s : {table.pData[0].pName, table.pData[0].soundName})
        EXPECT_TRUE(s < image || s >= image + ini.ini.memSize) << s << ": a copy, not the ini's text";
    EXPECT_EQ(table.pData[0].iPosXCount, 1);
    CameraShake shake;
    shake.Shake(&table.pData[0], 1.0f);
    gUpdateTimeDelta = 0.05f;
    Matrix moved = shake.Update(Matrix::identity, false);
    EXPECT_NE(moved.Translation3().x, 0.0f);
    // Jumps to the end of the shake instead of stepping through its length.
    shake.m_currentTime = shake.m_duration;
    const float before = shake.m_pOffset[0].fScale;
    shake.Update(Matrix::identity, false);
    // Past its duration the shake fades instead of stopping dead: one Update leaves a tenth of the
    // offset's scale.
    EXPECT_NEAR(shake.m_pOffset[0].fScale, before * 0.1f, 1e-7f);
    // Released only after the last use of the shake, which was started from a record inside this
    // table.
    table.Deinit();
    Player()->m_pEffect->Shake("NoSuchShake", 1.0f);
    EXPECT_EQ(Player()->m_pEffect->m_shake.m_pData, nullptr);
}

}  // namespace
