// The movement property kinds built from ini records on entities of the
// test heap: jump points (the search weight, steepness and falls, the rider
// limit), the follow-path component on a looped line, rails switched as a
// whole and by group, and the slide target straight above its searcher.
#include <cmath>
#include <cstring>
#include <vector>

#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Entities/PropertyKinds/Property_FollowPath.h"
#include "game/Entities/PropertyKinds/Property_JumpPoint.h"
#include "game/Entities/PropertyKinds/Property_MoveTarget.h"
#include "game/Entities/PropertyKinds/Property_Rail.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "game/Properties/Properties.h"
#include "game/Tools/LineManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVSceneManager.h"
#include "support/game/TestActor.h"
#include "support/game/TestPlatformPath.h"

namespace movetargetproperties {
namespace {

// A line prop of unique id 62 that answers with its path.
struct PathProp : public GameEntity {
    // Points into a path that the fixture owns; this entity does not free it.
    LineList* list = nullptr;
    void Message(QVMessage* m) override {
        if (m->eType == MSG_GetLineList) static_cast<MsgGetLineList*>(m)->pLineList = list;
    }
};

// An actor that records the state it is put into and the messages it gets.
struct Jumper : public TestActor {
    // Stays -1 until SetState is called, so -1 in a test means that the rider was left alone.
    int state = -1;
    std::vector<int> got;
    Matrix carried;  // the last transform a moving point sent
    void SetState(int s, bool, bool) override { state = s; }
    // Messages are logged and not passed on to TestActor, so none of its own reactions can disturb
    // a test.
    void Message(QVMessage* m) override {
        got.push_back(m->eType);
        if (m->eType == MSG_JumpPointMoveAttached) carried = static_cast<MsgJumpPointMoveAttached*>(m)->mTransform;
    }
};

// Each section up to Slide is an entity type, while High holds only a position and is named when
// an entity is placed. The path name 62 matches the unique id given to the fixture's line prop.
const char* const kTypes = R"(
[Pole]
*PropertyReflect_JumpPoint = ppProperty
{
    pName = JP
    vStaticAttachPoint = 0 100 0
    isPropStatic = False
}
[Mover]
*PropertyReflect_FollowPath = ppProperty
{
    pName = FP
    pPathName = 62
    eMoveType = PMT_Loop
    fMoveSpeed = 10
}
[Rails]
*PropertyReflect_Rail = ppProperty
{
    pName = Rail
    bIsInitiallyActive = False
    LineGroup
    {
        pLineNumber = 1
        bEnabled = True
    }
}
[Slide]
*PropertyReflect_SlideTarget = ppProperty
{
    pName = ST
}
[High]
pos = 0 300 0
)";

void RailModel(GameEntityDescriptor* d) {
    d->pModel = TestModel_Add("rails", {"body"}, {"metal"},
                              {"R_LS01_00 0 0 0", "R_LS01_01 100 0 0", "R_LS02_00 0 0 100", "R_LS02_01 100 0 100"});
}

class MoveTargetTest : public EntityTest {
protected:
    PropertySystem* system = nullptr;
    GameMessageStrings* strings = nullptr;
    LineManager lines;
    PathProp line;
    TestPlatformPath path{{{QVVector3(0, 0, 0), 0, 0, "A"}, {QVVector3(100, 0, 0), 0, 0, "B"}}};

    void SetUp() override {
        system = new PropertySystem;
        strings = new GameMessageStrings;
        EntityTest::SetUp();
        LineManager::pInstance = &lines;
        gUpdateTimeDelta = 1.0f / 60.0f;
        QVSceneManager::PropResolver_Init();
        // The id is set before the prop is added to the resolver, and both happen before a test
        // creates its entities, so a Mover can find its path by the name 62.
        line.uniqueID = 62;
        line.list = path.list;
        QVSceneManager::PropResolver_Add(&line, "p");
        Load(kTypes);
    }
    void TearDown() override {
        QVSceneManager::PropResolver_Deinit();
        EntityTest::TearDown();
        // The line manager is shut down only after the entities are gone, and the global pointer
        // is cleared last because the manager is a member of the fixture.
        lines.Deinit();
        LineManager::pInstance = nullptr;
        delete strings;
        delete system;
    }
    template <class T>
    T* Kind(GameEntity* e, const char* name) {
        // Gives null when the property is of another kind, so a wrong name or type shows up in the
        // caller's check.
        return dynamic_cast<T*>(e->FindProperty(name));
    }
    static MsgFindMoveTarget Search(const QVVector3& pos, float joyMag) {
        MsgFindMoveTarget m{};
        m.eType = MSG_FindMoveTarget;
        m.vPos = pos;
        m.vDir = m.vJoyDir = QVVector3(0, 0, -1);
        m.fJoyMag = joyMag;
        // Lower weights win, so the search starts with one far above the 200 to 500 that the
        // targets here answer with.
        m.fBestWeight = 10000000.0f;
        m.iTargetType = TMT_None;
        return m;
    }
};

TEST_F(MoveTargetTest, AJumpPointWeighsItsDirectionAndDistanceOnlyWithTheStickPushed) {
    GameEntity* pole = Prop<GameEntity>(Type("Pole"));
    auto* jp = Kind<Property_JumpPoint>(pole, "JP");
    ASSERT_NE(jp, nullptr);
    EXPECT_TRUE(pole->broadcastCategories & MLT_MoveTargets);

    MsgFindMoveTarget still = Search(QVVector3(0, 0, 0), 0.01f);
    pole->Message(&still);
    EXPECT_EQ(still.pBestTarget, nullptr) << "the stick at rest, not on a wall";

    // The pole stands at the origin and its attach point is at height 100, so the searcher is
    // exactly on the point. The distance is 0 and only the direction part of the weight is left.
    MsgFindMoveTarget on = Search(QVVector3(0, 100, 0), 1.0f);
    pole->Message(&on);
    EXPECT_EQ(on.pBestTarget, pole);
    EXPECT_FLOAT_EQ(on.fBestWeight, 500.0f) << "no direction to the point: half of fDirectionScale";
    EXPECT_EQ(on.iTargetType, TMT_JumpPoint);
    EXPECT_EQ(on.iTargetRefPointIndex, jp->uid);

    // The searcher looks along -z at a point 200 away and 100 higher. The full distance would be
    // about 223.6; the expected 200 shows that height is not counted and that a point straight
    // ahead pays nothing for direction.
    MsgFindMoveTarget ahead = Search(QVVector3(0, 0, 200), 1.0f);  // the point 200 ahead
    pole->Message(&ahead);
    EXPECT_NEAR(ahead.fBestWeight, 200.0f, 1e-3f);
}

TEST_F(MoveTargetTest, ATooSteepPointIsInactiveAndDropsItsRidersAndAFourthRiderIsRefused) {
    GameEntity* pole = Prop<GameEntity>(Type("Pole"));
    auto* jp = Kind<Property_JumpPoint>(pole, "JP");
    Jumper riders[4];
    Matrix at = Matrix::identity;
    for (int i = 0; i < 4; i++) {
        TestActor_StandAlone(&riders[i], &at, nullptr, nullptr);
        riders[i].uniqueID = 700 + i;
        // The uid picks the jump point on the entity, the same value that a search returns in
        // iTargetRefPointIndex.
        MsgJumpPointAttach attach(&riders[i], jp->uid);
        pole->Message(&attach);
    }
    EXPECT_EQ(jp->m_attachList.count, 3) << "the point holds three";
    MsgJumpPointAttach other(&riders[3], jp->uid + 1000);
    pole->Message(&other);
    EXPECT_EQ(jp->m_attachList.count, 3);

    // Tilts the pole by about 31.8 degrees, the angle whose cosine is 0.85.
    pole->pLocalToWorld->SetRotationPYR(QVVector3(std::acos(0.85f), 0, 0));
    pole->pProperties->Update();
    pole->pProperties->Update();  // an entry moved into a freed slot is looked at the next frame
    EXPECT_TRUE(jp->m_bIsTooSteep);
    MsgGetJumpPoint ask(0);
    pole->Message(&ask);
    EXPECT_FALSE(ask.m_bIsActive);
    EXPECT_TRUE(ask.m_bIsDynamicTarget);
    for (int i = 0; i < 3; i++) EXPECT_EQ(riders[i].state, ACTORSTATE_Fall) << i;
    // The fourth rider was refused and never entered the list, so it is not told to fall.
    EXPECT_EQ(riders[3].state, -1);
    EXPECT_EQ(jp->m_attachList.count, 0);
    MsgFindMoveTarget on = Search(QVVector3(0, 0, 0), 1.0f);
    pole->Message(&on);
    EXPECT_EQ(on.pBestTarget, nullptr) << "no longer offered";
}

TEST_F(MoveTargetTest, AQuarterTurnOfAMovingPointTurnsItsRiderAQuarterTurnOntoThePoint) {
    GameEntity* pole = Prop<GameEntity>(Type("Pole"));
    auto* jp = Kind<Property_JumpPoint>(pole, "JP");
    Jumper rider;
    Matrix at = Matrix::identity;
    TestActor_StandAlone(&rider, &at, nullptr, nullptr);
    rider.uniqueID = 900;
    MsgJumpPointAttach attach(&rider, jp->uid);
    pole->Message(&attach);
    // The attach point lies on the yaw axis, so the turn leaves it at (0, 100, 0) and the
    // translation alone moves it to (10, 100, 0).
    pole->pLocalToWorld->SetRotationYaw(1.5707963f);
    pole->pLocalToWorld->SetTranslation(QVVector3(10, 0, 0));
    pole->pProperties->Update();
    // Without a message, carried would never have been written and the comparisons below would
    // mean nothing.
    ASSERT_FALSE(rider.got.empty());
    Matrix turn = Matrix::identity;
    turn.SetRotationYaw(1.5707963f);
    // The rider started with the identity transform, so after the turn its rotation must equal the
    // quarter turn itself.
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(rider.carried.row[r].x, turn.row[r].x, 1e-5f) << r;
        EXPECT_NEAR(rider.carried.row[r].y, turn.row[r].y, 1e-5f) << r;
        EXPECT_NEAR(rider.carried.row[r].z, turn.row[r].z, 1e-5f) << r;
    }
    EXPECT_NEAR(rider.carried.Translation3().x, 10.0f, 1e-4f);
    EXPECT_NEAR(rider.carried.Translation3().y, 100.0f, 1e-4f) << "on the point";
}

TEST_F(MoveTargetTest, AJumpPointDropsRidersWhoseHandlesWentStale) {
    GameEntity* pole = Prop<GameEntity>(Type("Pole"));
    auto* jp = Kind<Property_JumpPoint>(pole, "JP");
    Jumper gone;
    Matrix at = Matrix::identity;
    TestActor_StandAlone(&gone, &at, nullptr, nullptr);
    gone.uniqueID = 800;
    MsgJumpPointAttach attach(&gone, jp->uid);
    pole->Message(&attach);
    // The rider was attached under id 800. The object is still at the same address, so only the
    // changed id tells the point that its handle no longer fits.
    gone.uniqueID = 801;  // its slot went to another life
    pole->pProperties->Update();
    EXPECT_EQ(jp->m_attachList.count, 0);
    EXPECT_EQ(gone.state, -1) << "nothing is sent through a stale handle";
    EXPECT_TRUE(gone.got.empty());
}

TEST_F(MoveTargetTest, AFollowPathLoopsAndRestartsAtTheFirstNode) {
    // At 10 units a second, 1.25 s gives 12.5 units, so three frames reach 37.5 and eight make the
    // full 100. Since 1.25 is exact in binary, the eight steps add up to exactly 10 s and the
    // wrapped time can be compared with 0.
    gUpdateTimeDelta = 1.25f;  // 12.5 units, an eighth of the line, a frame
    GameEntityDescriptor* d =
        Type("Mover", [](GameEntityDescriptor* d) { d->pModel = TestModel_Add("crate", {"body"}, {"wood"}); });
    strcpy(d->modelName, "crate");
    GameEntity* mover = Prop<GameEntity>(d);
    auto* fp = Kind<Property_FollowPath>(mover, "FP");
    ASSERT_NE(fp, nullptr);
    for (int i = 0; i < 3; i++) mover->pProperties->Update();
    EXPECT_FLOAT_EQ(mover->GetPos().x, 37.5f);
    for (int i = 0; i < 5; i++) mover->pProperties->Update();  // 10 s in all
    EXPECT_FLOAT_EQ(fp->m_iterator.fCurTime, 0.0f);
    EXPECT_FLOAT_EQ(mover->GetPos().x, 0.0f) << "back at the first node";
    // Moves off the first node, so that the restart has something to undo.
    mover->pProperties->Update();
    QVMessage restart{MSG_Restart, nullptr};
    mover->Message(&restart);
    EXPECT_FLOAT_EQ(fp->m_iterator.fCurTime, 0.0f);
    QVMessage off{MSG_Off, nullptr};
    mover->Message(&off);
    // A mover still running would be at 12.5 after this update.
    mover->pProperties->Update();
    EXPECT_FLOAT_EQ(mover->GetPos().x, 0.0f) << "switched off, it stays";
}

TEST_F(MoveTargetTest, ARailOffAtFirstStaysOffOnEnableAndRailOnSwitchesEveryLine) {
    GameEntityDescriptor* d = Type("Rails", RailModel);
    strcpy(d->modelName, "rails");
    GameEntity* e = Prop<GameEntity>(d);
    auto* rail = Kind<Property_Rail>(e, "Rail");
    ASSERT_NE(rail, nullptr);
    LineDataLists* l = rail->Lists();
    ASSERT_NE(l, nullptr);
    // Counts afresh from the rail's list at each call, so it can be used again after every
    // message.
    auto enabled = [&]() {
        int n = 0;
        for (LineList* x = rail->Lists()->pLinesDynamic; x; x = x->pNext) n += x->IsEnabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(enabled(), 0);
    e->Enable();
    EXPECT_EQ(enabled(), 0) << "not initially active: enabling changes nothing";
    QVMessage on{MSG_RailOn, nullptr};
    e->Message(&on);
    EXPECT_EQ(enabled(), 2) << "the group's line and the other";
    rail->SetRailGroupStatus(2, false);
    EXPECT_EQ(enabled(), 1);
    // One line is already off by now; the message must clear the other and the rail's own flag.
    QVMessage off{MSG_RailOff, nullptr};
    e->Message(&off);
    EXPECT_EQ(enabled(), 0);
    EXPECT_FALSE(rail->m_bEnabled);
}

TEST_F(MoveTargetTest, ASlideTargetStraightAboveEndsTheSlideAtTheTarget) {
    // Placed by the High section at (0, 300, 0), directly over the searcher, so the horizontal
    // offset between them has no length and gives no direction.
    GameEntity* t = Prop<GameEntity>(Type("Slide"), "High");
    MsgFindSlideTarget find(nullptr, QVVector3(0, 0, 0), QVVector3(0, 0, -1), QVVector3(0, 0, -1), 1.0f, 0, 0.0f,
                            1000.0f, nullptr, QVVector3(0, 100, 0));
    t->Message(&find);
    ASSERT_EQ(find.pBestTarget, t);
    EXPECT_FLOAT_EQ(find.fBestWeight, 300.0f);
    // The x and z checks would also fail on a NaN, which is what normalising a zero-length offset
    // could produce.
    EXPECT_EQ(find.vSlideEndPoint.x, 0.0f);
    EXPECT_FLOAT_EQ(find.vSlideEndPoint.y, 300.0f);
    EXPECT_EQ(find.vSlideEndPoint.z, 0.0f);
    EXPECT_FLOAT_EQ(find.fMoveSpeed, 1000.0f);
}

}  // namespace
}  // namespace movetargetproperties
