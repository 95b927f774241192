// The robots' actions: the chameleon hides at the first fight frame it is not
// firing once it has lost a quarter of its health, stays visible for its
// disrupted time when its cloak is broken, jumps on when an enemy comes near
// while it hides and waits out a reload; the sabotage robot never cloaks;
// four swarm robots share the three rings round one hero; the mine layer
// fires once, waits for its cloak and is removed when the action ends.
#include <gtest/gtest.h>

#include <memory>

#include "AIFighterFixture.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AICoverActions.h"
#include "game/Entities/Brains/AIRobotActions.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestCollisionManagers.h"

namespace robots {
namespace {

// A cloaking robot with its brain's attack action, its enemy 1000 ahead.
class AIRobotActionsTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        ActorTemplateReflect& t = fighter->tmpl;
        t.maxHealth = 100.0f;
        t.fChameleonEnemyAvoidanceDistance = 8.0f;
        t.fChameleonEnemyEscapeDistance = 5.0f;  // 500
        t.cloakAbilityData.fDisruptedReactionTime = 3.0f;
        t.AIGuardRandomMovement.fMaxReDeploymentDistance = 2000.0f;
        fighter->m_health = 100.0f;
        cloak = std::make_unique<CloakingAbility>(fighter.get());
        cloak->m_state = CloakingAbility::Visible;
        fighter->pCloakingAbility = cloak.get();
        Place(1000.0f);
        fighter->ai.SetTarget(target.get());
        fighter->ai.Alert(true);
        attack = std::make_unique<AIAction_Attack>(&fighter->ai, fighter->move);
    }
    void TearDown() override {
        chameleon.reset();
        attack.reset();
        fighter->pCloakingAbility = nullptr;
        cloak.reset();
        AIFighterTest::TearDown();
    }
    AIAction_Chameleon& Make() {
        chameleon = std::make_unique<AIAction_Chameleon>(&fighter->ai, fighter->move, attack.get());
        return *chameleon;
    }
    // Frames until the action is in the state, at most `limit`; -1 if never.
    int FramesUntil(int state, int limit) {
        for (int i = 1; i <= limit; i++) {
            chameleon->Process();
            if (chameleon->GetState() == state) return i;
        }
        return -1;
    }

    std::unique_ptr<CloakingAbility> cloak;
    std::unique_ptr<AIAction_Attack> attack;
    std::unique_ptr<AIAction_Chameleon> chameleon;
};

TEST_F(AIRobotActionsTest, ChameleonWithoutACloakFails) {
    fighter->pCloakingAbility = nullptr;
    AIAction_Chameleon& c = Make();
    EXPECT_FALSE(c.Activate(true));
    EXPECT_EQ(c.m_status, AIAction::Failed);
}

TEST_F(AIRobotActionsTest, ChameleonHurtByAQuarterHidesAtTheFirstFightFrameItIsNotFiring) {
    AIAction_Chameleon& c = Make();
    ASSERT_TRUE(c.Activate(true));
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_PhaseIn);
    EXPECT_TRUE(cloak->m_bLockDecloaked);
    EXPECT_TRUE(cloak->m_bEffectedByDamage);
    c.Process();  // visible, with a target: the fight
    ASSERT_EQ(c.GetState(), AIAction_Chameleon::STATE_Fight);
    EXPECT_EQ(attack->m_status, AIAction::Active);
    EXPECT_EQ(fighter->ai.pCurrentAction, &c) << "the attack runs inside the chameleon";
    // The enemy stays beyond the escape distance: the fight goes on.
    for (int i = 0; i < 20; i++) c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_Fight);
    fighter->m_health = 76.0f;
    c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_Fight);
    // A quarter lost while firing: it fires on.
    fighter->m_health = 75.0f;
    fighter->sm.iState = ACTORSTATE_IdleFire;
    c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_Fight);
    fighter->sm.iState = ACTORSTATE_Idle;
    c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_PhaseOut);
    EXPECT_EQ(cloak->m_state, CloakingAbility::Cloaking);
    EXPECT_NE(attack->m_status, AIAction::Active) << "the fight's exit ends the attack";
}

TEST_F(AIRobotActionsTest, ChameleonWhoseCloakBreaksStaysVisibleForItsDisruptedTime) {
    fighter->tmpl.fChameleonEnemyEscapeDistance = 50.0f;  // the enemy at 1000 is near
    const struct {
        bool disrupted;
        float hidesAfter;  // seconds in Idle before it phases out
    } cases[] = {
        {false, 0.5f},  // the enemy is near at the first test
        {true, 1.0f},   // only the search for a target, once a second, starts hiding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disrupted " << c.disrupted);
        AIAction_Chameleon& a = Make();
        cloak->m_state = CloakingAbility::Visible;
        ASSERT_TRUE(a.Activate(true));
        a.m_pSM->SetState(AIAction_Chameleon::STATE_PhaseOut);
        EXPECT_EQ(cloak->m_state, CloakingAbility::Cloaking);
        if (c.disrupted) {
            cloak->m_state = CloakingAbility::Visible;  // a hit broke the cloak
            a.Process();
            ASSERT_EQ(a.GetState(), AIAction_Chameleon::STATE_Idle);
            EXPECT_FLOAT_EQ(a.m_fDisruptedTimer, 3.0f);
        } else {
            a.m_pSM->SetState(AIAction_Chameleon::STATE_Idle);
        }
        const int frames = FramesUntil(AIAction_Chameleon::STATE_PhaseOut, 100);
        EXPECT_NEAR(frames * gUpdateTimeDelta, c.hidesAfter, 1.5f * gUpdateTimeDelta);
    }
}

TEST_F(AIRobotActionsTest, ChameleonBesideAMineFightsWithoutItsMineLayerUntilTheFightEnds) {
    QVCollision_Init();
    QVCollisionManager man;
    man.Init(nullptr, -1, nullptr, 0);
    QVCollision_AddManager(&man);
    // A mine lies 50 ahead of the robot.
    aifighter::Gun mine;
    ProjectileWeaponTemplateReflect mineType;
    ProjectileWeaponDescriptor mineDesc;
    mineType.attachedType = AIT_Mine;
    mineDesc.pReflect = &mineType;
    mineDesc.searchMask |= CDSM_GameEntity;
    mine.pDescriptor = &mineDesc;
    mine.gameEntityFlags |= GEFLAG_AttachedItem;
    QVVector3 centre(0, 0, -50);
    QVCollisionInfo info;
    info.Init(&mine);
    man.AddSphere(&centre, 10.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &info, 0, nullptr);
    // The robot carries its gun and a mine layer at a reference point.
    fighter->Arm();
    aifighter::Gun layer;
    ProjectileWeaponTemplateReflect layerType;
    ProjectileWeaponDescriptor layerDesc;
    layerType.attachedType = AIT_PlacementWeapon;
    layerDesc.pReflect = &layerType;
    layer.pDescriptor = &layerDesc;
    fighter->slots.AddItem(ItemLocation_Slot2, &layer, ItemType_Mine, ItemLocation_None);
    AttachmentManager::SlotData& layerSlot = fighter->slots.m_slot[ItemLocation_Slot2];
    layerSlot.refPointIndex = 0;

    AIAction_Chameleon& c = Make();
    ASSERT_TRUE(c.Activate(true));
    c.Process();
    ASSERT_EQ(c.GetState(), AIAction_Chameleon::STATE_Fight);
    EXPECT_FALSE(layerSlot.bEnabled);
    EXPECT_TRUE(fighter->slots.m_slot[ItemLocation_Slot1].bEnabled) << "the gun fires on";
    fighter->m_health = 50.0f;
    c.Process();
    ASSERT_EQ(c.GetState(), AIAction_Chameleon::STATE_PhaseOut);
    EXPECT_TRUE(layerSlot.bEnabled) << "enabled again as the fight ends";

    chameleon.reset();
    fighter->slots.m_slot[ItemLocation_Slot2] = AttachmentManager::SlotData();
    TestCollisionManagers_Stop(man);
}

TEST_F(AIRobotActionsTest, HiddenChameleonJumpsOnFromANearEnemyAndWaitsOutAReload) {
    AIAction_Chameleon& c = Make();
    ASSERT_TRUE(c.Activate(true));
    cloak->m_state = CloakingAbility::Cloaked;
    fighter->body.flags |= MOVE_PlayerControlled;
    c.m_pSM->SetState(AIAction_Chameleon::STATE_WaitHidden);
    EXPECT_TRUE(fighter->body.flags & MOVE_CollisionOff);
    EXPECT_FALSE(fighter->body.flags & MOVE_PlayerControlled);
    // The enemy within the escape distance: every 2 s the robot searches for a
    // new point (none here) and waits again.
    Place(400.0f);
    const int waitFrames = (int)(2.0f / gUpdateTimeDelta + 0.5f);
    for (int i = 0; i < 3 * waitFrames; i++) c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_WaitHidden);
    EXPECT_LT(c.m_timer, 2.0f);
    // Far again, but reloading: it waits on, trying every frame.
    Place(1000.0f);
    fighter->sm.iState = ACTORSTATE_Reload;
    for (int i = 0; i < waitFrames + 2; i++) c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_WaitHidden);
    EXPECT_FLOAT_EQ(c.m_timer, 2.0f);
    fighter->sm.iState = ACTORSTATE_Idle;
    c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_PhaseIn);
    EXPECT_FALSE(fighter->body.flags & MOVE_CollisionOff) << "collision back on leaving";
    EXPECT_TRUE(fighter->body.flags & MOVE_PlayerControlled);
}

// Stopped while it hides, the robot is solid and steerable again.
TEST_F(AIRobotActionsTest, ChameleonStoppedWhileHiddenGetsItsCollisionBack) {
    AIAction_Chameleon& c = Make();
    ASSERT_TRUE(c.Activate(true));
    cloak->m_state = CloakingAbility::Cloaked;
    fighter->body.flags |= MOVE_PlayerControlled;
    c.m_pSM->SetState(AIAction_Chameleon::STATE_WaitHidden);
    ASSERT_TRUE(fighter->body.flags & MOVE_CollisionOff);
    c.Deactivate();
    EXPECT_EQ(c.GetState(), -1);
    EXPECT_FALSE(fighter->body.flags & MOVE_CollisionOff);
    EXPECT_TRUE(fighter->body.flags & MOVE_PlayerControlled);
}

TEST_F(AIRobotActionsTest, HiddenChameleonWhoseCloakIsDisturbedShowsItselfAtOnce) {
    AIAction_Chameleon& c = Make();
    ASSERT_TRUE(c.Activate(true));
    cloak->m_state = CloakingAbility::Cloaked;
    c.m_pSM->SetState(AIAction_Chameleon::STATE_WaitHidden);
    cloak->m_state = CloakingAbility::Disrupted;
    c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_PhaseIn);
}

TEST_F(AIRobotActionsTest, SabotageRobotNeverCloaksAndIdlesWithoutAPoint) {
    fighter->tmpl.eGameActorType = GAT_SabotageMekkan;
    AIAction_Chameleon& c = Make();
    ASSERT_NE(c.m_pSabotageAttack, nullptr);
    ASSERT_TRUE(c.Activate(true));
    c.m_pSM->SetState(AIAction_Chameleon::STATE_PhaseOut);
    EXPECT_EQ(cloak->m_state, CloakingAbility::Visible);
    c.Process();
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_PhaseIn);
    c.Process();  // visible with a target, but no point held
    EXPECT_EQ(c.GetState(), AIAction_Chameleon::STATE_Idle);
    EXPECT_EQ(cloak->m_state, CloakingAbility::Visible);
}

TEST_F(AIRobotActionsTest, SabotageRobotLandsOnItsPointFacingItsTargetAndLetsATakenPointGo) {
    fighter->tmpl.eGameActorType = GAT_SabotageMekkan;
    SabotageMekkanAbility sabotage(fighter.get());
    fighter->pSabotageMekkanAbility = &sabotage;
    CoverPointReflect record;
    record.Init();
    record.LoadDone();
    record.mWorld.Translation3() = QVVector3(300, 40, -100, 1);
    auto point = std::make_unique<CoverPoint>(&record);
    const int savedFrame = gFrameCounter;

    AIAction_Chameleon& c = Make();
    c.m_pCurrentCoverPoint = point.get();
    c.TeleportToCoverPoint();
    EXPECT_EQ(fighter->body.vPos.x, 300.0f);
    EXPECT_EQ(fighter->body.vPos.z, -100.0f);
    // Facing the target at the point's height.
    const QVVector3 facing = QVMath_Normalize(QVVector3(-300, 0, -900));
    EXPECT_NEAR(fighter->ai.vFaceDirection.x, facing.x, 1e-5f);
    EXPECT_NEAR(fighter->ai.vFaceDirection.y, 0.0f, 1e-5f);
    EXPECT_NEAR(fighter->ai.vDesiredMoveDirection.z, facing.z, 1e-5f);
    EXPECT_EQ(fighter->ai.fMoveMagnitude, 0.0f);
    EXPECT_EQ(sabotage.m_fBaseHeight, 40.0f);
    EXPECT_EQ(sabotage.m_fDesiredHoverHeight, 0.0f);

    // The point is locked again each frame; taken by another, it is let go the frame after.
    gFrameCounter++;
    c.Process();
    EXPECT_EQ(c.m_pCurrentCoverPoint, point.get());
    static int other;
    point->Lock(&other, 100.0f);
    gFrameCounter++;
    c.Process();
    EXPECT_EQ(c.m_pCurrentCoverPoint, nullptr);

    gFrameCounter = savedFrame;
    chameleon.reset();
    fighter->pSabotageMekkanAbility = nullptr;
    point.reset();
    record.Deinit();
}

// ---------------------------------------------------------------------------
// The swarm

// A sword hero with its swarm bookkeeping.
struct Hero : Vardan {
    ActorTemplateReflect tmpl;
    Matrix m = Matrix::identity;
    Hero() {
        pLocalToWorld = &m;
        pModel = nullptr;
        pDescriptor = nullptr;
        pTeamData = nullptr;
        pProperties = nullptr;
        pReflect = nullptr;
        gameEntityFlags = 0;
        eActorType = AT_Vardan;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Message(QVMessage*) override {}
};

// A swarm robot: a fighter with the sabotage ability.
struct SwarmRobot {
    aifighter::Fighter actor;
    SabotageMekkanAbility ability{&actor};
    AISwarmTarget swarm{&actor.ai, actor.move};
    SwarmRobot() { actor.pSabotageMekkanAbility = &ability; }
    ~SwarmRobot() { actor.pSabotageMekkanAbility = nullptr; }
    // A frame of the swarm against the target.
    AIAction::Status Frame(GameEntity* target) {
        actor.ai.SetTarget(target);
        actor.ai.attack = AttackType_None;
        return swarm.Process();
    }
};

class AISwarmTargetTest : public EntityTest {};

TEST_F(AISwarmTargetTest, FourRobotsAtOneHeroTakeTheThreeRingsAndTheFourthWaitsForARelease) {
    Hero hero;
    hero.m.SetTranslation(QVVector3(0, 0, -1000));
    SwarmRobot r[4];
    for (SwarmRobot& s : r) {
        s.swarm.Activate(false);
        EXPECT_TRUE(s.ability.m_bSwarmGoalActive);
    }
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(testing::Message() << "robot " << i);
        EXPECT_EQ(r[i].Frame(&hero), AIAction::Active);
        EXPECT_EQ(r[i].ability.m_iSwarmTargetPosition, i < 3 ? i : -1);
        EXPECT_EQ(r[i].actor.ai.attack, i < 3 ? AttackType_SwarmTarget : AttackType_None);
    }
    EXPECT_EQ(hero.m_iTotalSabotageMekkansSwarming, 3);
    EXPECT_TRUE(hero.m_bSwarmLevelRadius1Active && hero.m_bSwarmLevelRadius2Active && hero.m_bSwarmLevelRadius3Active);
    // The second robot turns to another target and gives its ring back; the
    // fourth takes it.
    Hero other;
    r[1].Frame(&other);
    EXPECT_EQ(hero.m_iTotalSabotageMekkansSwarming, 2);
    EXPECT_FALSE(hero.m_bSwarmLevelRadius2Active);
    EXPECT_EQ(r[1].ability.m_iSwarmTargetPosition, 0) << "and claims a ring round the other hero";
    r[3].Frame(&hero);
    EXPECT_EQ(r[3].ability.m_iSwarmTargetPosition, 1);
    EXPECT_EQ(hero.m_iTotalSabotageMekkansSwarming, 3);
    // Ending the action keeps the ring.
    r[3].swarm.Deactivate();
    EXPECT_FALSE(r[3].ability.m_bSwarmGoalActive);
    EXPECT_EQ(r[3].ability.m_iSwarmTargetPosition, 1);
    EXPECT_EQ(hero.m_iTotalSabotageMekkansSwarming, 3);
}

TEST_F(AISwarmTargetTest, SwarmingSabotageRobotStrikesInTheMeleeBandAndEndsOnItsCharge) {
    Hero hero;
    SwarmRobot r;
    r.actor.tmpl.defaultAbilities |= AA_SabotageMekkan;
    r.swarm.Activate(false);
    r.actor.sm.iState = ACTORSTATE_SabotageSwarmTarget;
    const struct {
        float distance;
        bool melee;
    } cases[] = {{200.0f, false}, {250.0f, true}, {299.0f, true}, {300.0f, false}};
    for (const auto& c : cases) {
        hero.m.SetTranslation(QVVector3(0, 0, -c.distance));
        r.Frame(&hero);
        EXPECT_EQ(r.actor.ai.attack == AttackType_Melee, c.melee) << c.distance;
    }
    // A target that is no sword hero gets no ring.
    r.ability.m_iSwarmTargetPosition = -1;
    r.actor.sm.iState = ACTORSTATE_SabotageSwarmTarget;
    aifighter::Target plain;
    r.Frame(&plain);
    EXPECT_EQ(r.ability.m_iSwarmTargetPosition, -1);
    r.actor.sm.iState = ACTORSTATE_QKHover;
    EXPECT_EQ(r.Frame(&hero), AIAction::Finished);
}

TEST_F(AISwarmTargetTest, RobotWithoutTheSabotageAbilityFails) {
    aifighter::Fighter plain;
    AISwarmTarget swarm(&plain.ai, plain.move);
    swarm.Activate(false);
    EXPECT_EQ(swarm.Process(), AIAction::Failed);
}

// ---------------------------------------------------------------------------
// The mine drop

class AIMineDropTest : public AIRobotActionsTest {};

TEST_F(AIMineDropTest, FiresItsMineOnceWaitsForItsCloakAndFinishes) {
    AIAction_MineDrop drop(&fighter->ai, fighter->move);
    EXPECT_EQ(drop.m_pActor, fighter.get());
    cloak->m_bLockDecloaked = true;
    drop.Activate(false);
    EXPECT_EQ(cloak->m_state, CloakingAbility::Cloaked) << "cloaked at once";
    EXPECT_FALSE(cloak->m_bLockDecloaked);
    auto frame = [&] {
        fighter->ai.attack = AttackType_None;
        return drop.Process();
    };
    EXPECT_EQ(frame(), AIAction::Active);
    EXPECT_EQ(fighter->ai.attack, AttackType_ShootSecondary);
    fighter->Enter(ACTORSTATE_FireSecondary, 2.2f);
    frame();
    EXPECT_EQ(fighter->ai.attack, AttackType_ShootSecondary);
    EXPECT_TRUE(drop.m_bDone);
    fighter->sm.fTimeInState = 2.3f;
    frame();
    EXPECT_EQ(fighter->ai.attack, AttackType_None);
    // Out of the fire state: not while it shows itself or flinches.
    fighter->sm.iState = ACTORSTATE_Idle;
    cloak->m_state = CloakingAbility::Decloaking;
    EXPECT_EQ(frame(), AIAction::Active);
    EXPECT_EQ(fighter->ai.attack, AttackType_None);
    cloak->m_state = CloakingAbility::Cloaked;
    fighter->sm.iState = ACTORSTATE_Flinch;
    EXPECT_EQ(frame(), AIAction::Active);
    fighter->sm.iState = ACTORSTATE_Idle;
    EXPECT_EQ(frame(), AIAction::Finished);
}

TEST_F(AIMineDropTest, EndingTheDropKillsTheRobotUnlessItIsDyingAlready) {
    const struct {
        int state;
        float health;  // after the action ends
    } cases[] = {{ACTORSTATE_Idle, 0.0f}, {ACTORSTATE_Death, 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        fighter->m_health = 100.0f;
        fighter->sm.iState = c.state;
        AIAction_MineDrop drop(&fighter->ai, fighter->move);
        drop.Activate(false);
        drop.Deactivate();  // interrupted before it fired
        EXPECT_EQ(drop.m_status, AIAction::Finished);
        EXPECT_FLOAT_EQ(fighter->m_health, c.health);
    }
}

}  // namespace
}  // namespace robots
