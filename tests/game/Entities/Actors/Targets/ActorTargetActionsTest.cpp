// Target actions: which press meets which target, under which ability and
// stick, what is consumed, and the targeting frustum check.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/UI/Hud/PZHud.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestTargetFrustums.h"

namespace {

// One bit for each action, so presses combine with |. The 64-bit one keeps the shift valid for
// actions numbered 31 to 63.
unsigned long long Press(GameInputAction a) { return 1ull << a; }

// An interactive prop that names itself to the interact type query and
// answers the interact press as the test says.
struct ActionInteractProp : public InteractProp {
    bool grants = false;
    int asked = 0;
    // Messages other than these two go straight to GameEntity, past InteractProp's own handling,
    // so the test alone decides the answer.
    void Message(QVMessage* m) override {
        if (m->eType == MSG_IsTypeInteract) {
            // The asker learns that this is an interactive prop from the pointer written here.
            static_cast<MsgIsType*>(m)->m_pEntity = this;
        } else if (m->eType == MSG_Interacting) {
            asked++;
            auto* use = static_cast<MsgInteracting*>(m);
            use->m_bSuccessful = grants;
            // Filled in even on a refusal; the position is distinctive so the test can find it
            // again in the actor's vInteractPos after a grant.
            use->m_targetPos = QVVector3(1, 2, 3);
        } else {
            GameEntity::Message(m);
        }
    }
};

// A player actor with a target finder (nothing searched: the test fills the records).
struct ActionActor : StateTestActor {
    SlideAbility slide;
    ActorTargetting targets{0};
    explicit ActionActor(unsigned int abilities) : StateTestActor(abilities, {}) {
        // Marks the actor as driven by a player. The frustum check and the camera hand-over behave
        // differently once a test turns this off.
        brain.player = true;
        pPlayerBrain = &brain;
        pTargetting = &targets;
        pSlideAbility = &slide;
        Enter(ACTORSTATE_Idle);
    }
    // The target finder is a member and is destroyed before the base destructor runs, so the base
    // must not find a pointer to it.
    ~ActionActor() override { pTargetting = nullptr; }
};

// Supplies what the target actions reach through globals: a hud with player 0 and a set of
// frustums. TearDown puts the previous hud back, clears the frustums and resets low gravity, so a
// test that stops halfway does not affect the next one.
class TargetActionsTest : public EntityTest {
protected:
    TargetFrustumManager frustums;  // the frustum checks' own, whatever ran before
    PZHud hud;
    PZHud* oldHud = nullptr;
    void SetUp() override {
        EntityTest::SetUp();
        // One entity type without any keys; Plain looks it up by this name.
        Load("[Plain]\n");
        oldHud = PZHud::pInstance;
        // Code under test finds the hud through this pointer, so it is set before the hud is
        // initialised and stays set until Deinit is done.
        PZHud::pInstance = &hud;
        hud.Init();
        hud.AddPlayerHud(0);
    }
    void TearDown() override {
        hud.Deinit();
        PZHud::pInstance = oldHud;
        TestFrustums_Clear();
        gb.bIsLowGravityEnabled = false;
        EntityTest::TearDown();
    }
    // An entity of a plain type, its descriptor of the kind its class reads.
    template <class P = GameEntity>
    P* Plain() {
        // Chosen at compile time from the class's base, so only the matching descriptor type is
        // instantiated. A class under neither base falls through to the plain entity type.
        if constexpr (std::is_base_of_v<InteractProp, P>)
            return Entity<P>(Descriptor<InteractPropDescriptor, P>("Plain"));
        else if constexpr (std::is_base_of_v<Destructable, P>)
            return Entity<P>(Descriptor<DestructableDescriptor, P>("Plain"));
        else
            return Entity<P>(Type<P>("Plain"));
    }
};

// A jump press against the auto-move, move and jump-lock targets.
TEST_F(TargetActionsTest, AJumpPressMeetsTheTargetItsAbilityAndStickAllow) {
    const unsigned int kJump = AA_Biped | AA_Jump;
    // A type of -1 means that record holds no target. Rows come in pairs that differ in one
    // condition, such as the stick at 1 and at 0, so a failure points at the rule that broke. The
    // stick rule is waived for a jump point when the actor is in the wall idle state, and a swing
    // needs AA_Swing but not AA_Jump.
    struct Case {
        const char* what;
        unsigned int abilities;
        int autoType, moveType, lockType;
        float stick;
        int state;
        bool fromActor;
        bool acts;
    } cases[] = {
        {"vault", kJump | AA_Vault, TMT_AutoVault, -1, -1, 1, ACTORSTATE_Idle, false, true},
        {"vault up", kJump | AA_Vault, TMT_AutoVaultUp, -1, -1, 1, ACTORSTATE_Idle, false, true},
        {"vault without the stick", kJump | AA_Vault, TMT_AutoVault, -1, -1, 0, ACTORSTATE_Idle, false, false},
        {"vault without the ability", kJump, TMT_AutoVault, -1, -1, 1, ACTORSTATE_Idle, false, false},
        {"an auto-move target hides the move target", kJump, TMT_WallJump180, TMT_WallTarget, -1, 1, ACTORSTATE_Idle,
         false, false},
        {"wall", kJump, -1, TMT_WallTarget, -1, 0, ACTORSTATE_Idle, false, true},
        {"wall without the jump", AA_Biped, -1, TMT_WallTarget, -1, 0, ACTORSTATE_Idle, false, false},
        {"rail with the stick", kJump, -1, TMT_RailTarget, -1, 1, ACTORSTATE_Idle, false, true},
        {"rail without the stick", kJump, -1, TMT_RailTarget, -1, 0, ACTORSTATE_Idle, false, false},
        {"plane line without the stick", kJump, -1, TMT_Plane2DTarget, -1, 0, ACTORSTATE_Idle, false, false},
        {"jump point with the stick", kJump, -1, TMT_JumpPoint, -1, 1, ACTORSTATE_Idle, false, true},
        {"jump point without the stick", kJump, -1, TMT_JumpPointSoftLock, -1, 0, ACTORSTATE_Idle, false, false},
        {"jump point from a wall", kJump, -1, TMT_JumpPoint, -1, 0, ACTORSTATE_WallIdle, false, true},
        {"swing", AA_Biped | AA_Swing, -1, TMT_SwingTarget, -1, 0, ACTORSTATE_Idle, false, true},
        {"swing without the ability", kJump, -1, TMT_SwingTarget, -1, 0, ACTORSTATE_Idle, false, false},
        {"a throw target does nothing", kJump, -1, TMT_ThrowTarget, -1, 1, ACTORSTATE_Idle, false, false},
        {"a driver target from an actor", kJump, -1, -1, TMT_DriverTarget, 0, ACTORSTATE_Idle, true, true},
        {"a passenger target from an actor", kJump, -1, -1, TMT_PassengerTarget, 0, ACTORSTATE_Idle, true, true},
        {"a step-up target from an actor", kJump, -1, -1, TMT_StepupTarget, 0, ACTORSTATE_Idle, true, true},
        {"a driver target from the ground", kJump, -1, -1, TMT_DriverTarget, 0, ACTORSTATE_Idle, false, false},
        {"a driver target falls back to the move target", kJump, -1, TMT_WallTarget, TMT_DriverTarget, 0,
         ACTORSTATE_Idle, false, true},
    };
    GameEntity* target = Plain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionActor a(c.abilities);
        // Entered before the press is set, so the state's own entry code cannot use it up.
        a.Enter(c.state);
        a.brain.magnitude = c.stick;
        a.brain.pressed = Press(GIA_Jump);
        a.targets.targetDataAutoMove.iType = c.autoType;
        a.targets.targetDataMove.iType = c.moveType;
        // Both records always name the same entity, even in rows where their type is -1, so the
        // type alone decides whether a record counts.
        a.targets.targetDataMove.hCurrentTarget = target;
        a.targets.targetDataMoveJumpLock.iType = c.lockType;
        a.targets.targetDataMoveJumpLock.hCurrentTarget = target;
        EXPECT_EQ(a.UpdateTargetActions(false, false, c.fromActor), c.acts);
        EXPECT_EQ(a.brain.PeekPressed(GIA_Jump), !c.acts) << "the press is consumed only by a jump";
    }

    // No press: nothing, unless the jump was queued or a launch is pending.
    for (int way = 0; way < 3; way++) {
        ActionActor a(kJump);
        a.targets.targetDataMove.iType = TMT_WallTarget;
        // Way 0 has neither cause, way 1 passes the queued jump as the second argument, and way 2
        // sets the flag for a pending launch. Only way 0 must do nothing.
        if (way == 2) a.iActorFlags |= 0x20;
        EXPECT_EQ(a.UpdateTargetActions(false, way == 1, false), way != 0) << way;
    }
}

// The slide, interact and slice steps, and what a jumping state skips.
TEST_F(TargetActionsTest, ASprintPressSlidesToTheSlideTargetBeforeTheEnemy) {
    GameEntity* target = Plain();
    GameEntity* enemy = Plain();
    {
        ActionActor a(AA_Biped | AA_Slide);
        a.brain.magnitude = 1.0f;
        // Sprint starts the slide, but jump-lock is the press that gets consumed; both are set so
        // the two checks at the end can tell them apart.
        a.brain.pressed = Press(GIA_Sprint) | Press(GIA_JumpLock);
        // An x of 5 differs from the slide target's 0, so the recorded start must have come from
        // the body.
        a.body.vPos = QVVector3(5, 0, 0);
        a.targets.targetDataSlide.hCurrentTarget = target;
        a.targets.targetDataSlide.vSlidePos = QVVector3(0, 0, -900);
        a.targets.targetDataSlide.fSlideSpeed = 1500.0f;
        // Both records are filled, so sliding to the target and not the enemy proves the order in
        // which they are tried.
        a.targets.targetDataSlideEnemy.hCurrentTarget = enemy;
        EXPECT_TRUE(a.UpdateTargetActions(false, false, false));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Slide);
        EXPECT_EQ(a.slide.hSlideTarget.pEntity, target);
        EXPECT_FLOAT_EQ(a.slide.vOrigSlidePos.x, 5.0f);
        EXPECT_FLOAT_EQ(a.slide.vSlideEnd.z, -900.0f);
        EXPECT_FLOAT_EQ(a.slide.fSlideSpeed, 1500.0f);
        // The slide's end is also stored as the actor's frustum target position, the one that can
        // be passed on to the camera.
        EXPECT_FLOAT_EQ(a.vFrustumTargetPos.z, -900.0f);
        EXPECT_TRUE(a.brain.PeekPressed(GIA_Sprint)) << "a slide consumes the jump-lock press";
        EXPECT_FALSE(a.brain.PeekPressed(GIA_JumpLock));
    }
    {
        ActionActor a(AA_Biped | AA_Slide);
        a.brain.magnitude = 1.0f;
        a.brain.pressed = Press(GIA_Sprint);
        // The slide record is left empty here, which makes the step move on to the enemy's.
        a.targets.targetDataSlideEnemy.hCurrentTarget = enemy;
        EXPECT_TRUE(a.UpdateTargetActions(false, false, false));
        EXPECT_EQ(a.slide.hSlideTarget.pEntity, enemy) << "the enemy when there is no slide target";
    }
    // Each row spoils one condition of the slide that worked above: the ability, the stick or the
    // state.
    struct Case {
        const char* what;
        unsigned int abilities;
        float stick;
        int state;
    } refused[] = {
        {"without the ability", AA_Biped, 1.0f, ACTORSTATE_Idle},
        {"without the stick", AA_Biped | AA_Slide, 0.0f, ACTORSTATE_Idle},
        {"already sliding", AA_Biped | AA_Slide, 1.0f, ACTORSTATE_Slide},
        {"while jumping", AA_Biped | AA_Slide, 1.0f, ACTORSTATE_JumpLaunch},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ActionActor a(c.abilities);
        a.Enter(c.state);
        a.brain.magnitude = c.stick;
        a.brain.pressed = Press(GIA_Sprint);
        a.targets.targetDataSlide.hCurrentTarget = target;
        a.targets.targetDataSlideEnemy.hCurrentTarget = enemy;
        EXPECT_FALSE(a.UpdateTargetActions(false, false, false));
        // Both records hold an entity in these rows, so a null target shows that the conditions
        // guard the pair and not just the first.
        EXPECT_EQ(a.slide.hSlideTarget.pEntity, nullptr) << "the enemy is not tried either";
        EXPECT_TRUE(a.brain.PeekPressed(GIA_Sprint));
    }
}

TEST_F(TargetActionsTest, AnInteractivePropShowsItsPromptAndARefusalLetsTheSliceRun) {
    ActionInteractProp* prop = Plain<ActionInteractProp>();
    prop->m_enablePrompt = true;
    Destructable* crate = Plain<Destructable>();
    // Player 0 is the one whose hud SetUp added, so the prompt appears in m_player[0].
    PlayerInfo info(0);
    ActionActor a(AA_Biped);
    a.pPlayerInfo = &info;
    a.targets.targetDataInteract.hCurrentTarget = prop;
    a.targets.targetDataSliceProp.hCurrentTarget = crate;

    // Pointing at the prop is enough to show the prompt; the call still returns false because
    // nothing was pressed.
    EXPECT_FALSE(a.UpdateTargetActions(false, false, false));
    EXPECT_EQ(hud.m_player[0].m_promptButton, 0);
    EXPECT_EQ(prop->asked, 0) << "no press, no question";

    // Both presses arrive in one frame, so a refused interact can be seen to pass control on to
    // the slice step.
    a.brain.pressed = Press(GIA_Interact) | Press(GIA_Melee);
    EXPECT_TRUE(a.UpdateTargetActions(false, false, false)) << "the slice step ran";
    EXPECT_EQ(prop->asked, 1);
    EXPECT_TRUE(a.brain.PeekPressed(GIA_Interact)) << "a refusal leaves the press";
    EXPECT_FALSE(a.brain.PeekPressed(GIA_Melee)) << "a slice press is consumed without a slice type";
    // The slice step returned true and took the press, but without a slice type it starts no new
    // state.
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);

    prop->grants = true;
    // No new press is needed: the refused interact press is still waiting and is taken now that
    // the prop agrees.
    EXPECT_TRUE(a.UpdateTargetActions(false, false, false));
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Interact);
    EXPECT_FLOAT_EQ(a.vInteractPos.z, 3.0f);
    EXPECT_FALSE(a.brain.PeekPressed(GIA_Interact));

    // Closed by hand first, so the -1 checked below means that the ignored prop did not open it
    // again.
    hud.m_player[0].ClosePrompt();
    // Matches this actor's kind. The crate is still targeted, but the melee press was used up
    // earlier, so the slice step cannot make the call return true.
    prop->m_ignoreActorType = AT_Actor;
    a.brain.pressed = Press(GIA_Interact);
    EXPECT_FALSE(a.UpdateTargetActions(false, false, false)) << "a prop that ignores the actor's kind";
    EXPECT_EQ(hud.m_player[0].m_promptButton, -1);

    a.targets.targetDataInteract.hCurrentTarget = nullptr;
    EXPECT_FALSE(a.UpdateTargetActions(false, false, false));
    // Opened by hand so that the next call, with no interact target, has a prompt to close.
    hud.m_player[0].ShowButtonPrompt(0);
    EXPECT_FALSE(a.UpdateTargetActions(false, false, false));
    EXPECT_EQ(hud.m_player[0].m_promptButton, -1) << "pointing at nothing closes the prompt";
}

TEST_F(TargetActionsTest, TheDoubleJumpTakesAJumpPointBeforeAnActorTarget) {
    GameEntity* target = Plain();
    // The force argument replaces a press, as the second row shows. A wall target is refused here
    // although an ordinary jump press takes it.
    struct Case {
        int moveType, lockType;
        bool pressed, force, acts;
    } cases[] = {
        {TMT_JumpPoint, -1, true, false, true},      {TMT_JumpPointSoftLock, -1, false, true, true},
        {TMT_JumpPoint, -1, false, false, false},    {-1, TMT_StepupTarget, true, false, true},
        {-1, TMT_GunnerTarget, true, false, true},   {TMT_WallTarget, -1, true, false, false},
        {-1, TMT_ThrowTarget, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveType << " " << c.lockType << " " << c.pressed << c.force);
        ActionActor a(AA_Biped | AA_Jump);
        a.brain.pressed = c.pressed ? Press(GIA_Jump) : 0;
        a.targets.targetDataMove.iType = c.moveType;
        a.targets.targetDataMove.hCurrentTarget = target;
        // Only the type is set in this record, so the step-up and gunner rows act without a target
        // entity in it.
        a.targets.targetDataMoveJumpLock.iType = c.lockType;
        EXPECT_EQ(a.UpdateJumpLockTargetActions(c.force), c.acts);
        // Checks only that a jump which acts consumes the press; rows that do not act say nothing
        // about it.
        EXPECT_FALSE(a.brain.PeekPressed(GIA_Jump) && c.acts);
    }
}

TEST_F(TargetActionsTest, AFrustumCheckTestsPlanesWithTheRadiusAndTheConeRange) {
    ActionActor a(AA_Biped);
    // Everything with x at least 100, the apex at the origin.
    TestFrustums_Set("JumpLock", TestFrustums_XAtLeast(100.0f), QVVector3());
    // The radius widens the test: 90 + 10 just reaches the plane at 100, while 89 + 10 = 99 does
    // not. A cone of 0 sets no range limit, and a limit is inclusive, so 500 passes a range of 500
    // but not 499.
    struct Case {
        float x, radius, cone;
        bool inside;
    } cases[] = {
        {150, 0, 0, true},   {90, 10, 0, true},     {89, 10, 0, false},
        {500, 0, 0, true},   {500, 0, 499, false},  {500, 0, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " radius " << c.radius << " cone " << c.cone);
        // Set again for each row because the cone range belongs to the frustum, not to the call.
        TestFrustums_Set("JumpLock", TestFrustums_XAtLeast(100.0f), QVVector3(), c.cone);
        EXPECT_EQ(a.FrustumTargetCheck("JumpLock", QVVector3(c.x, 0, 0), c.radius), c.inside);
    }
    EXPECT_FALSE(a.FrustumTargetCheck("Boost", QVVector3(150, 0, 0), 0)) << "no such frustum";

    // Low gravity looks up the name with _LowGravity added and does not fall back to the normal
    // frustum, so the check fails until that one exists.
    gb.bIsLowGravityEnabled = true;
    EXPECT_FALSE(a.FrustumTargetCheck("JumpLock", QVVector3(150, 0, 0), 0));
    TestFrustums_Set("JumpLock_LowGravity", TestFrustums_XAtLeast(100.0f), QVVector3());
    EXPECT_TRUE(a.FrustumTargetCheck("JumpLock", QVVector3(150, 0, 0), 0));

    // The same name failed for a player above, so an AI actor is accepted before any frustum is
    // looked up.
    a.brain.player = false;
    EXPECT_TRUE(a.FrustumTargetCheck("Boost", QVVector3(-500, 0, 0), 0)) << "an AI actor accepts every position";
}

// A pending frustum target goes to the active camera on entry to a state that
// carries it, once, and leaves the camera with the next request; an actor
// that no player drives hands nothing over.
TEST_F(TargetActionsTest, APendingFrustumTargetIsHandedToTheCameraUntilTheNextRequest) {
    // Declared outside the inner block so that the actor is gone before the cameras are shut down.
    CameraManager cameras;
    cameras.Init();
    Camera* cam = cameras.GetActiveCamera();
    ASSERT_NE(cam, nullptr);
    auto held = [&]() -> std::vector<QVVector3> {
        std::vector<QVVector3> out;
        // The list is an array of pointers ended by a null, and its start may itself be null.
        // Positions are copied out, so a result stays valid after the camera drops its target.
        for (CameraPlayerMoveTarget** p = cam->frustumTargetList.Begin(); p && *p; p++) out.push_back((*p)->vTargetPos);
        return out;
    };
    {
        ActionActor a(AA_Biped);
        a.Enter(ACTORSTATE_JumpToWall);
        EXPECT_TRUE(held().empty()) << "no target pending";

        // Stores the position and raises the pending flag, 0x10; nothing reaches the camera until
        // a state is entered.
        a.SetFrustumTargetPos(QVVector3(5, 6, 7));
        a.Enter(ACTORSTATE_JumpToWall);
        ASSERT_EQ(held().size(), 1u);
        EXPECT_EQ(held()[0].y, 6.0f);
        EXPECT_FALSE(a.iActorFlags & 0x10ull) << "the pending flag is taken";
        // With the flag already taken, entering again adds no second copy, so the count stays at
        // 1.
        a.Enter(ACTORSTATE_JumpToWall);
        EXPECT_EQ(held().size(), 1u) << "handed over once";

        // Requests the state without running an update, which shows that the request itself
        // removes the target and not the later entry.
        a.SetState(ACTORSTATE_Idle);
        EXPECT_TRUE(held().empty()) << "the request takes it back";

        a.brain.player = false;
        a.SetFrustumTargetPos(QVVector3(1, 2, 3));
        a.Enter(ACTORSTATE_JumpToWall);
        EXPECT_TRUE(held().empty()) << "no player drives the actor";
        // The flag stays up, so the target is still pending and was not lost.
        EXPECT_TRUE(a.iActorFlags & 0x10ull);
    }
    cameras.Deinit();
}

}  // namespace
