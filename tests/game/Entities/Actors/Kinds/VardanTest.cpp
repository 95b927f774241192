// The sword hero: the blade glow it draws, its trail nodes, its force checks
// and pushes, its sword messages, the record of its type and its class row.
#include <gtest/gtest.h>

#include <optional>

#include "game/Effects/VISFXManager.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "gameplay/GameplayFixture.h"
#include "support/game/TestActor.h"
#include "game/Animation/Animator.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "support/RefPointModel.h"
#include "support/TestCollisionWorld.h"
#include "support/game/TestAnimSet.h"
#include "support/game/StateTestActor.h"
#include "game/Effects/NQScreenEffectManager.h"

namespace vardan {

// A sword whose extension and colour the test sets, with its base at the
// origin and its tip 86 along -z.
struct GlowSword : public AttachedItem {
    float percent = 0.0f;
    int on = 0, off = 0;
    RefPointModel refs{{{"R_TrailBase", QVVector3(0, 0, 0)}, {"R_TrailTip", QVVector3(0, 0, -86)}}};
    GlowSword() {
        pModel = refs.Model();
        pLocalToWorld = QVModel_GetWorldMatrix(pModel);
    }
    ~GlowSword() override { pModel = nullptr, pLocalToWorld = nullptr; }
    float GetBladePercentOn() override { return percent; }
    QVVector4 GetBladeColor() override { return QVVector4(0.4f, 0.7f, 1.0f, 1.0f); }
    void TurnBladeOn() override { on++; }
    void TurnBladeOff() override { off++; }
};

// A hero on the floor facing -z, with a template, a state machine, a brain,
// a target finder and one sword record, as LoadDone would leave it.
struct TestHero : public Vardan {
    VardanTemplateReflect tmpl;
    ActorDescriptor desc;
    TestBrain brain;
    Matrix m = Matrix::identity;
    StateMachine sm;
    MovementObject body;
    ActorTargetting targets{0};
    GlowSword sword;
    std::vector<int> messages;

    explicit TestHero(unsigned int powers = FP_ForcePush) {
        tmpl.forcePowers.ability = powers;
        TestActor_StandAlone(this, &m, &desc, &brain);
        body.flags = MOVE_OnFloor;
        pMovementObject = &body;
        pTargetting = &targets;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
        eActorType = AT_Vardan;
        m_pBlade = new BladeData[1];
        m_numBlades = 1;
        m_pBlade[0].pBrandglow = &sword;
        m_pBlade[0].pOwner = this;
        m_pBlade[0].baseRefPoint = 0;
        m_pBlade[0].tipRefPoint = 1;
        sm.SetState(ACTORSTATE_Idle, true);
    }
    ~TestHero() override {
        delete[] m_pBlade;
        m_pBlade = nullptr;
        m_numBlades = 0;
        pDescriptor = nullptr;
        pTargetting = nullptr;
        pPlayerInfo = nullptr;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Press(GameInputAction a) { brain.pressed |= 1ull << a; }
    bool Pressed(GameInputAction a) const { return (brain.pressed >> a) & 1; }
    void Enter(int state) { sm.SetState(state, true); }
};

// A force target that says whether it can be selected, and counts the pushes
// and damage it is sent.
struct ForceTarget : public StateTestActor {
    std::vector<int> got;
    bool selectable = false, gate = false;
    ForceTarget() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        uniqueID = 40;
        Enter(ACTORSTATE_Idle);
    }
    void Message(QVMessage* msg) override {
        got.push_back(msg->eType);
        if (msg->eType == MSG_CanForceSelect) static_cast<MsgCanForceSelect*>(msg)->bCanIBe = selectable;
    }
    bool IsGate() const override { return gate; }
    int Count(int type) const {
        int n = 0;
        for (int t : got) n += t == type;
        return n;
    }
};

// The vertices of the draws recorded since the log was cleared.
std::vector<std::vector<QVVector3>> GlowStrips() {
    std::vector<std::vector<QVVector3>> out;
    for (const GXHostDraw& d : GXHostDraws()) {
        out.emplace_back();
        for (const GXHostVertex& v : d.vertices) out.back().push_back(QVVector3(v.pos[0], v.pos[1], v.pos[2]));
    }
    return out;
}

// The material module runs (the strips are drawn through it), with the
// player camera 300 to the side of the blade and a player's HUD.
class VardanGlowTest : public GameplayTest {
protected:
    CameraManager cameras;
    PZHud hud;
    ComboMeter meter{ComboSegments()};
    static SegmentData ComboSegments() {
        SegmentData d;
        d.numSegments = 5;
        return d;
    }
    PlayerInfo player{0};
    void SetUp() override {
        GameplayTest::SetUp();
        cameras.Init();
        if (Camera* c = cameras.GetCamera(CID_Player)) c->m_cameraDataVisual.matrix.SetTranslation(QVVector3(300, 0, 0));
        hud.m_player[0].m_pComboMeter = &meter;
    }
    void TearDown() override {
        hud.m_player[0].m_pComboMeter = nullptr;
        cameras.Deinit();
        GameplayTest::TearDown();
    }
};

}  // namespace vardan

using namespace vardan;

TEST_F(VardanGlowTest, TheBladeGlowsAlongItsExtendedLength) {
    struct Case {
        float percent;
        size_t strips;
        float length;
    } cases[] = {{0.0f, 0, 0}, {0.01f, 0, 0}, {0.5f, 2, 43.0f}, {1.0f, 2, 86.0f}};
    for (const Case& c : cases) {
        TestHero h;
        h.sword.percent = c.percent;
        GXHostClearLog();
        h.DrawAlpha();
        const auto strips = GlowStrips();
        ASSERT_EQ(strips.size(), c.strips) << c.percent;
        for (size_t s = 0; s < strips.size(); s++) {
            ASSERT_EQ(strips[s].size(), 8u);
            // Vertices 2 and 3 sit at the base, 4 and 5 at the tip of the blade (along -z).
            EXPECT_NEAR(strips[s][2].z, 0.0f, 1e-3f);
            EXPECT_NEAR(strips[s][4].z - strips[s][2].z, -c.length, 1e-3f) << c.percent;
            EXPECT_NEAR(strips[s][5].z - strips[s][3].z, -c.length, 1e-3f);
            const float halfWidth = s == 0 ? 7.0f : 5.0f;  // the glow, then the core
            EXPECT_NEAR((strips[s][2] - strips[s][3]).Magnitude(), 2 * halfWidth, 1e-3f);
        }
    }
}

TEST_F(VardanGlowTest, AFullComboMeterAddsAHaloThirtyBeyondBothEnds) {
    TestHero h;
    h.sword.percent = 0.5f;
    h.pPlayerInfo = &player;
    for (int lit : {4, 5}) {
        meter.m_currentNumSegments = lit;
        GXHostClearLog();
        h.DrawAlpha();
        const auto strips = GlowStrips();
        ASSERT_EQ(strips.size(), lit == 5 ? 3u : 2u) << lit << " of 5 segments lit";
    }
    const std::vector<QVVector3> halo = GlowStrips()[0];
    ASSERT_EQ(halo.size(), 4u);
    // Along the blade (-z) from the base: 30 before it and 30 past the 43 long blade.
    EXPECT_NEAR(-halo[0].z, -30.0f, 0.2f);
    EXPECT_NEAR(-halo[2].z, 43.0f + 30.0f, 0.2f);
    EXPECT_NEAR((halo[0] - halo[1]).Magnitude(), 60.0f, 1e-3f);
}

TEST(Vardan, WithoutNewTrailsOnlyTenZeroPaddedNodesAreLookedUp) {
    char names[kVardanTrailNodes][16];
    ASSERT_EQ(Vardan_TrailNodeNames(false, names), 10);
    EXPECT_STREQ(names[0], "z_R_Trail_01");
    EXPECT_STREQ(names[8], "z_R_Trail_09");
    EXPECT_STREQ(names[9], "z_R_Trail_10");
    ASSERT_EQ(Vardan_TrailNodeNames(true, names), 21);
    EXPECT_STREQ(names[0], "z_R_Trail_1");
    EXPECT_STREQ(names[20], "z_R_Trail_21");
}

TEST(Vardan, TheForceButtonDuringAnAttackDoesNotPushButTheAttackSystemDoes) {
    TestHero h;
    ForceTarget t;
    h.targets.targetDataAttack.hCurrentForceTarget = &t;
    h.Enter(ACTORSTATE_Attack);
    h.Press(GIA_Force);
    EXPECT_FALSE(h.CheckForcePush(false, false));
    EXPECT_TRUE(h.Pressed(GIA_Force)) << "the press stays for later";
    EXPECT_EQ(t.Count(MSG_Damage), 0);
    EXPECT_TRUE(h.CheckForcePush(true, false));
    EXPECT_FALSE(h.Pressed(GIA_Force)) << "taken by the push";
    EXPECT_EQ(t.Count(MSG_Damage), 1) << "the unpowered push's hit";

    // Without the power nothing pushes, whoever asks.
    TestHero weak(FP_MorrakLightning);
    weak.targets.targetDataAttack.hCurrentForceTarget = &t;
    EXPECT_FALSE(weak.CheckForcePush(true, false));
}

TEST(Vardan, APlayersPushAtAPlainPropDoesNothingButTakesThePress) {
    struct Case {
        const char* what;
        bool gate, fromAttack, pushed;
    } cases[] = {
        {"a plain prop, the player's push", false, false, false},
        {"a gate, the player's push", true, false, true},
        {"a plain prop, the attack system's push", false, true, true},
    };
    for (const Case& c : cases) {
        TestHero h;
        ForceTarget prop;
        prop.gate = c.gate;
        h.targets.targetDataForce.hCurrentTarget = &prop;
        h.Press(GIA_Force);
        EXPECT_EQ(h.CheckForcePush(c.fromAttack, false), c.pushed) << c.what;
        EXPECT_FALSE(h.Pressed(GIA_Force)) << c.what;
        EXPECT_EQ(prop.Count(MSG_ForceApplied), c.pushed ? 1 : 0) << c.what;
    }
}

TEST(Vardan, TheSimpleForceChecksNeedThePowerTheButtonAndTheFloor) {
    struct Case {
        const char* what;
        unsigned int powers;
        GameInputAction button;
        bool onFloor;
        int state;  // entered, or Idle
    } cases[] = {
        {"lightning", FP_MorrakLightning, GIA_Force, true, ACTORSTATE_MorrakLightning},
        {"blast", FP_ForceBlast, GIA_ForceBlast, true, ACTORSTATE_ForceBlast},
        {"throw", FP_ForceThrow, GIA_ForceThrow, true, ACTORSTATE_ForceThrow},
        {"blast in the air", FP_ForceBlast, GIA_ForceBlast, false, ACTORSTATE_Idle},
        {"blast without the power", FP_ForceThrow, GIA_ForceBlast, true, ACTORSTATE_Idle},
    };
    for (const Case& c : cases) {
        TestHero h(c.powers);
        h.body.flags = c.onFloor ? (unsigned int)MOVE_OnFloor : 0u;
        h.Press(c.button);
        const bool entered = h.CheckMorrakLightning() || h.CheckForceBlast() || h.CheckForceThrow();
        EXPECT_EQ(entered, c.state != ACTORSTATE_Idle) << c.what;
        EXPECT_EQ(h.sm.iState, c.state) << c.what;
        EXPECT_EQ(h.Pressed(c.button), !entered) << c.what;
    }
}

TEST(Vardan, SwordMessagesAndTheForceTargetPrompt) {
    TestHero h;
    MsgBladeOn on(true, true), off(false, false);
    h.Message(&on);
    h.Message(&off);
    EXPECT_EQ(h.sword.on, 1);
    EXPECT_EQ(h.sword.off, 1);
    MsgEnableBlade disable(false);
    h.Message(&disable);
    EXPECT_TRUE(h.iActorFlags & 0x80000);
    MsgEnableBlade enable(true);
    h.Message(&enable);
    EXPECT_FALSE(h.iActorFlags & 0x80000);

    MsgGetElectricityTarget ask{};
    ask.eType = MSG_GetElectricityTarget;
    h.Message(&ask);
    EXPECT_EQ(ask.pTarget, &h.actorFX.electricityTarget);

    // A selectable force target of a player's hero: highlighted, with the
    // button prompt above the hero; gone with the target.
    PZHud hud;
    VISFXManager visfx;
    PlayerInfo player{0};
    h.pPlayerInfo = &player;
    h.pPlayerBrain = &h.brain;
    h.brain.player = true;
    ForceTarget t;
    t.selectable = true;
    h.targets.targetDataForce.hCurrentTarget = &t;
    hud.Init();
    PZHud* oldHud = PZHud::pInstance;
    PZHud::pInstance = &hud;
    hud.AddPlayerHud(0);
    const ConsoleButtons& prompt = hud.m_player[0].m_consoleButtons;
    // The highlight is the target's model drawn again by the screen effects
    // (the effect manager's tests follow it); a target without a model has none.
    NQScreenEffectManager screen;
    h.DrawAlpha();
    EXPECT_EQ(screen.modelDrawSize[QVRL_Alpha], 0);
    ASSERT_GE(prompt.consoleButtonsIndex, 0);
    EXPECT_EQ(prompt.buttonInfo.fScaleFactor, 2.5f);
    EXPECT_EQ(prompt.buttonInfo.fHeightOffset, 260.0f);
    h.targets.targetDataForce.hCurrentTarget = nullptr;
    h.DrawAlpha();
    EXPECT_EQ(prompt.consoleButtonsIndex, -1);
    h.pPlayerBrain = nullptr;
    hud.Deinit();
    PZHud::pInstance = oldHud;
}

TEST(Vardan, TheHeroTypeRecordAndItsClassRow) {
    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_Vardan") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    VardanTemplateReflect t;
    t.Init();
    EXPECT_EQ(t.fMinSabotageCoolDownTime, 4.0f);
    EXPECT_EQ(t.fMaxSabotageCoolDownTime, 8.0f);
    EXPECT_EQ(t.vBladeColor.w, 0.0f);
    t.Deinit();
}

namespace vardan {

// A hero holding the sword in its active slot, with the throw's animations
// (the flight's idle a third of a second), its frames run by the test.
struct ThrowHero : public TestHero {
    TestAnimSet anims{{{"Idle", 40, {}, 1}, {"ThrowIdle", 10}, {"ThrowEnd", 10}}};
    QVVector3 lve;
    Animator animator;
    AttachmentManager slots;
    ThrowHero() {
        animator.Init(anims.Script(), &lve);
        pAnimator = &animator;
        desc.pAnimScr = anims.Script();
        desc.anims.pThrowBladeIdle = anims.Find("ThrowIdle");
        desc.anims.pThrowBladeEnd = anims.Find("ThrowEnd");
        desc.anims.pIdle = anims.Find("Idle");
        tmpl.ThrowBlade.Init();
        slots.AddItem(ItemLocation_Slot1, &sword, ItemType_Blade, ItemLocation_None);
        pAttachments = &slots;
        activeItem = ItemLocation_Slot1;
        gUpdateTimeDelta = 0.05f;
    }
    ~ThrowHero() override {
        pAttachments = nullptr;
        pAnimator = nullptr;
        desc.pAnimScr = nullptr;
        gUpdateTimeDelta = 0.0f;
    }
    QVAnim* Playing() { return anims.Script()->currAnim.pQVAnim; }
    void Frame() {
        animator.Update(gUpdateTimeDelta);
        sm.Update();
    }
    // Frames until the catch starts (at most `limit`); the frames run.
    int FramesToCatch(int limit = 100) {
        for (int n = 1; n <= limit; n++) {
            Frame();
            if (m_BladeThrow_bEnded) return n;
        }
        return -1;
    }
};

// Where the thrown sword is after `frames` frames of flight (radius 400 round
// the chest at the origin, from the start angle 800 at 5 radians a second).
QVVector3 OrbitPoint(int frames) {
    Matrix m = Matrix::identity;
    m.SetTranslation(QVVector3(0, 0, 400));
    m.RotateYaw(&m, 800.0f + 5.0f * 0.05f * (float)(frames - 1));
    return m.Translation3();
}

}  // namespace vardan

TEST(VardanThrow, WithoutTheUpgradeTheSwordFliesOneLapAndIsCaught) {
    TestCollisionWorld world;
    world.AddFloor(-500, -2000, -2000, 2000, 2000);
    ASSERT_TRUE(world.Start());
    ThrowHero h;
    h.Enter(ACTORSTATE_ThrowBlade);
    EXPECT_TRUE(h.bStopMovement);
    const int frames = h.FramesToCatch();
    EXPECT_GE(frames, 6) << "the idle's third of a second at 20 frames a second";
    EXPECT_LE(frames, 8);
    EXPECT_TRUE(h.m_BladeThrow_bStarted);
    EXPECT_EQ(h.m_BladeThrow_iNumber, 0) << "one lap";
    EXPECT_EQ(h.Playing(), h.anims.Find("ThrowEnd"));
    EXPECT_FALSE(h.sword.m_bDisableTransform) << "back in the hand";
    EXPECT_EQ(h.sword.on, 1) << "the blade went on as the flight began";
    EXPECT_NEAR((h.sword.GetPos() - QVVector3::zero).Magnitude(), 400.0f, 1.0f) << "it circled 400 round the chest";
    for (int i = 0; i < 20 && h.sm.iState == ACTORSTATE_ThrowBlade; i++) h.Frame();
    EXPECT_NE(h.sm.iState, ACTORSTATE_ThrowBlade) << "the catch ends the state";
    EXPECT_FALSE(h.bStopMovement);
    world.Stop();
}

TEST(VardanThrow, AWallInThePathEndsTheFlightEarly) {
    TestCollisionWorld world;
    world.AddFloor(-500, -2000, -2000, 2000, 2000);
    // A wall across the orbit where the sword is between its third and fourth flight frames.
    const QVVector3 p = (OrbitPoint(3) + OrbitPoint(4)) * 0.5f;
    world.AddBox(p - QVVector3(30, 200, 30), p + QVVector3(30, 200, 30));
    ASSERT_TRUE(world.Start());
    ThrowHero h;
    h.Enter(ACTORSTATE_ThrowBlade);
    EXPECT_EQ(h.FramesToCatch(), 4) << "caught when the ray meets the wall";
    EXPECT_EQ(h.Playing(), h.anims.Find("ThrowEnd"));
    world.Stop();
}

// The same place on the orbit held by an actor's body instead of a wall: the
// ray meets the actor, and the sword flies its whole lap through it.
TEST(VardanThrow, AnActorInThePathDoesNotStopTheFlight) {
    TestCollisionWorld world;
    world.AddFloor(-500, -2000, -2000, 2000, 2000);
    ASSERT_TRUE(world.Start());
    QVVector3 centre = (OrbitPoint(3) + OrbitPoint(4)) * 0.5f;
    ForceTarget inTheWay;
    QVCollisionInfo info;
    info.Init(&inTheWay);
    QVCollisionManager bodies;
    bodies.Init(nullptr, -1, nullptr, 0);
    QVCollision_AddManager(&bodies);
    bodies.AddSphere(&centre, 50.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &info, 0, nullptr);
    QVCollisionResult hit;
    hit.Init();
    ASSERT_TRUE(QVPhysics_RayCollide(OrbitPoint(3), OrbitPoint(4), &hit, QVCM_All, 0));
    ASSERT_TRUE(hit.pInfo && hit.pInfo->pProp == &inTheWay) << "the sword's path meets the actor";

    ThrowHero h;
    h.Enter(ACTORSTATE_ThrowBlade);
    EXPECT_GE(h.FramesToCatch(), 6) << "the whole lap, as without the actor";
    EXPECT_EQ(h.Playing(), h.anims.Find("ThrowEnd"));
    QVCollision_RemoveManager(&bodies);
    bodies.Deinit();
    world.Stop();
}

TEST(VardanThrow, LeavingInMidFlightGivesTheSwordBackAndANonHeroLeavesAtOnce) {
    TestCollisionWorld world;
    world.AddFloor(-500, -2000, -2000, 2000, 2000);
    ASSERT_TRUE(world.Start());
    ThrowHero h;
    h.Enter(ACTORSTATE_ThrowBlade);
    h.Frame();
    h.Frame();
    ASSERT_TRUE(h.sword.m_bDisableTransform) << "in flight";
    h.Enter(ACTORSTATE_Idle);
    EXPECT_FALSE(h.sword.m_bDisableTransform);
    EXPECT_FALSE(h.bStopMovement);

    ThrowHero plain;
    plain.eActorType = AT_Actor;
    plain.Enter(ACTORSTATE_ThrowBlade);
    plain.Frame();
    EXPECT_NE(plain.sm.iState, ACTORSTATE_ThrowBlade);
    EXPECT_FALSE(plain.m_BladeThrow_bStarted);
    world.Stop();
}
