// Spawning an actor for a new life: the spawn at a matrix (wall or ground, a
// blocked point), the respawn message (a rider's mount, the facing and the
// invincibility), the registration of a spawner-made actor, the teleport to
// a player and the copy of another actor's state.
#include <gtest/gtest.h>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/scene/QVSceneManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"
#include "support/TestCollisionManagers.h"
#include "support/TestIni.h"
#include "support/game/TestCollisionManager.h"

namespace {

// Puts actors into the world by several routes and checks state, position, health and flags
// afterwards. Spawn does the main work: it looks for a blocker, places the actor, fills its health
// and picks the starting state. The respawn message goes through Spawn and adds the facing and a
// player's invincibility, while InitSpawn marks an actor made by a spawner and gives it an id.
// Tests often set a low health or the Fall state first, so that a value left alone differs from
// one set afresh.
const char* const kSpawnTypes = R"([Walker]
defaultAbilities = "AA_Biped"
maxHealth = 40
[WallWalker]
defaultAbilities = "AA_Biped"
defaultAbilities2 = "AA2_WallWalk"
maxHealth = 30
[Hero]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
maxHealth = 60
fInvincibleRespawnTime = 3.5
[Blocked]
defaultAbilities = "AA_Biped"
maxHealth = 20
[Placed]
[PlacedPlayer]
gameEntityFlags = "GEFLAG_Player"
)";

// An actor whose spawn points are blocked (as a vehicle's override reports).
class BlockedSpawnActor : public Actor {
public:
    GameEntity* blocker = nullptr;
    // Reports the blocker and does nothing else, so what changes on a respawn is the message
    // handler's own work.
    GameEntity* Spawn(const Matrix&, bool, bool, bool) override { return blocker; }
};

// Unrotated: up is +y and the actor faces -z, as the yaw check of the upright wall walker shows.
Matrix At(const QVVector3& pos) {
    Matrix m = Matrix::identity;
    m.SetTranslation(pos);
    return m;
}

// A zero face direction means that the actor keeps the yaw it has.
MsgReSpawn ReSpawn(const QVVector3& pos, const QVVector3& face) {
    MsgReSpawn msg{};
    msg.eType = MSG_ReSpawn;
    msg.vSpawnPos = pos;
    msg.vFaceDir = face;
    return msg;
}

void ExpectVec(const QVVector3& a, const QVVector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class ActorSpawnTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kSpawnTypes); }
    // The actors' collision records come from a manager of the test's own
    // (a blocker is found through its record).
    TestCollisionManager collisionManager;
    Actor* Make(const char* type, const char* instance = "Placed") { return ActorPlayersFixture::Make(type, instance); }
};

TEST_F(ActorSpawnTest, AWallWalkerOnAWallMatrixStartsInWallIdleAndUprightInIdle) {
    Actor* a = Make("WallWalker");
    ASSERT_NE(a->pWallWalkAbility, nullptr);
    Matrix wall = Matrix::identity;  // up along +z, facing +y
    // Y becomes the wall's normal and -Z the heading: with Z at (0, -1, 0) the heading is (0, 1,
    // 0), as checked below. The translation becomes the lock-on point.
    wall.SetXAxis(QVVector3(1, 0, 0));
    wall.SetYAxis(QVVector3(0, 0, 1));
    wall.SetZAxis(QVVector3(0, -1, 0));
    wall.SetTranslation(QVVector3(100, 50, 0));
    a->m_health = 1.0f;
    a->iActorFlags |= 0x400;
    EXPECT_EQ(a->Spawn(wall, false, true, false), nullptr);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_WallIdle);
    ExpectVec(a->pWallWalkAbility->vWallNormal, QVVector3(0, 0, 1));
    ExpectVec(a->pWallWalkAbility->vWallHeading, QVVector3(0, 1, 0));
    ExpectVec(a->pWallWalkAbility->vWallLockOnPos, QVVector3(100, 50, 0));
    EXPECT_FLOAT_EQ(a->m_health, 30.0f);
    EXPECT_TRUE(a->m_isSpawned);
    EXPECT_FALSE(a->iActorFlags & 0x400) << "the instant-respawn bit is cleared";

    // Same type on an upright matrix: the ability alone does not put an actor on the wall, the
    // matrix has to ask for it.
    Actor* upright = Make("WallWalker");
    EXPECT_EQ(upright->Spawn(At(QVVector3(0, 0, 300)), false, true, false), nullptr);
    EXPECT_EQ(upright->pSM->iState, ACTORSTATE_Idle);
    ExpectVec(upright->pMovementObject->GetPosition(), QVVector3(0, 0, 300));
    ASSERT_TRUE(upright->pCollisionData && upright->pCollisionData->pColObj);
    ExpectVec(upright->GetPosition(), QVVector3(0, 0, 300));  // the collision object's position
    ExpectVec(upright->GetChestPos(), QVVector3::zero);  // no animation, no chest
    EXPECT_NEAR(upright->fYaw, TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(0, 0, -1))), 1e-5f);
}

TEST_F(ActorSpawnTest, ABlockedPointReturnsTheBlockerAndChangesNothingUnlessTheTestIsOff) {
    Actor* a = Make("Walker");
    Actor* blocker = Make("Walker");
    // The blocker's collision sits at the spawn point.
    QVCollision_Init();
    // This local hides the fixture's world; here the name means the collision world that the spawn
    // test searches.
    QVCollisionManager world;
    world.Init(nullptr, -1, nullptr, 0);
    QVCollision_AddManager(&world);
    QVCollisionInfo info;
    // Ties the sphere to the blocker, which is how Spawn can name the actor in the way.
    info.Init(blocker);
    // With radius 50 the sphere spans y from 10 to 110, clear of the spawn point at 0 itself: it
    // is found by testing the space above the point, where the body would stand.
    QVVector3 centre(0, 60, 0);
    world.AddSphere(&centre, 50, 0, QVVector4(1, 1, 1, 1), QVCM_Static, &info, 0, nullptr);

    // Marks to tell a refused spawn by: 5 health and Fall must survive it, and m_isSpawned stays
    // false.
    a->m_health = 5.0f;
    a->SetState(ACTORSTATE_Fall, false, false);
    EXPECT_EQ(a->Spawn(At(QVVector3::zero), false, false, true), blocker);
    EXPECT_FLOAT_EQ(a->m_health, 5.0f);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Fall);
    EXPECT_FALSE(a->m_isSpawned);

    EXPECT_EQ(a->Spawn(At(QVVector3::zero), false, true, true), nullptr) << "no test, no blocker";
    EXPECT_FLOAT_EQ(a->m_health, 40.0f);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Idle);

    // The manager is a local registered with the collision system, so it is stopped before it goes
    // out of scope.
    TestCollisionManagers_Stop(world);
}

// Loading enters Idle and resolving clears the attack machine, so a placed
// actor reads Idle when it is spawned: the spawn still enters Idle afresh
// (once), which gives the attack machine the idle state's attack state.
TEST_F(ActorSpawnTest, ASpawnEntersIdleAfreshAlsoFromIdle) {
    TestIni attacks(R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = IdleReady
        anim = None
    }
}
)");
    // The attack data is put into the descriptor by hand and resolved before the first actor is
    // made from it, so that Idle has an attack state to find.
    ActorDescriptor* d = Descriptor<ActorDescriptor, Actor>("Walker");
    d->pAttackData = ActorAttackData_Read(&attacks.ini);
    ASSERT_NE(d->pAttackData, nullptr);
    d->ResolveActorAttackDataDefinition();
    const AttackState* ready = d->AttackSystem_FindState("IdleReady");
    ASSERT_NE(ready, nullptr);

    for (int from : {ACTORSTATE_Idle, ACTORSTATE_Fall}) {
        SCOPED_TRACE(from);
        // Built here instead of through Make, to use the changed descriptor; the list entry and
        // the Resolve call are therefore done by hand.
        Actor* a = Entity<Actor>(d, "Placed");
        actors.push_back(a);
        a->Resolve();
        ASSERT_EQ(a->pCurrentAttackState, nullptr);
        a->SetState(from, false, false);
        // Marks that a fresh entry wipes: from Idle, a spawn that found the right state and
        // skipped the change would leave 2 seconds and no attack state.
        a->pSM->fTimeInState = 2.0f;
        a->pCurrentAttackState = nullptr;
        EXPECT_EQ(a->Spawn(At(QVVector3::zero), false, true, false), nullptr);
        EXPECT_EQ(a->pSM->iState, ACTORSTATE_Idle);
        // From Fall, entering Idle twice would leave Idle here instead of Fall.
        EXPECT_EQ(a->pSM->iLastState, from) << "one exit, one entry";
        EXPECT_EQ(a->pSM->fTimeInState, 0.0f);
        EXPECT_EQ(a->pCurrentAttackState, ready);
    }
}

TEST_F(ActorSpawnTest, ARespawnThatIsBlockedSkipsIdleButStillTakesTheFacing) {
    GameEntity* blocker = Make("Walker");
    auto* a = Entity<BlockedSpawnActor>(Descriptor<ActorDescriptor, BlockedSpawnActor>("Blocked"), "Placed");
    actors.push_back(a);
    a->blocker = blocker;
    // A blocked respawn must leave Fall alone, whereas an unblocked one ends in Idle.
    a->SetState(ACTORSTATE_Fall, false, false);
    MsgReSpawn msg = ReSpawn(QVVector3(10, 0, 10), QVVector3(1, 0, 0));
    a->Message(&msg);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Fall);
    EXPECT_NEAR(a->fYaw, TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(1, 0, 0))), 1e-5f);
    EXPECT_EQ(a->fTargetYaw, a->fYaw);
}

TEST_F(ActorSpawnTest, OnlyARespawnWithAFaceDirectionTurnsThePlayerAndMakesItInvincible) {
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    ASSERT_NE(hero->pPlayerInfo, nullptr);

    hero->SetYaw(1.0f);
    // The bit is cleared even by a respawn without a face direction.
    hero->iActorFlags |= 0x200000;
    MsgReSpawn still = ReSpawn(QVVector3(0, 0, 200), QVVector3::zero);
    hero->Message(&still);
    EXPECT_NEAR(hero->fYaw, 1.0f, 1e-5f) << "no face direction: the yaw is kept";
    EXPECT_NEAR(hero->fTargetYaw, 1.0f, 1e-5f);
    EXPECT_EQ(hero->m_fInvincibleTimer, 0.0f);
    EXPECT_FALSE(hero->iActorFlags & 0x200000);
    EXPECT_EQ(hero->pSM->iState, ACTORSTATE_Idle);
    ExpectVec(hero->pMovementObject->GetPosition(), QVVector3(0, 0, 200));

    MsgReSpawn turned = ReSpawn(QVVector3(0, 0, 200), QVVector3(0, 0, 1));
    hero->Message(&turned);
    EXPECT_NEAR(hero->fYaw, TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(0, 0, 1))), 1e-5f);
    // Taken from the type's fInvincibleRespawnTime; it needs both player info and a face
    // direction.
    EXPECT_FLOAT_EQ(hero->m_fInvincibleTimer, 3.5f);

    // An AI actor turns but gets no invincibility.
    Actor* walker = Make("Walker");
    MsgReSpawn ai = ReSpawn(QVVector3::zero, QVVector3(1, 0, 0));
    walker->Message(&ai);
    EXPECT_EQ(walker->m_fInvincibleTimer, 0.0f);
}

TEST_F(ActorSpawnTest, ARespawnSentToARiderRespawnsItsMount) {
    Actor* rider = Make("Walker");
    Actor* mount = Make("WallWalker");
    rider->m_mount.hActor = mount;
    ASSERT_EQ(rider->GetMount(), mount);
    // Both start at 1, so the 30 of the mount's type and the untouched 1 show which of the two was
    // spawned.
    rider->m_health = mount->m_health = 1.0f;
    MsgReSpawn msg = ReSpawn(QVVector3(500, 0, 0), QVVector3::zero);
    rider->Message(&msg);
    EXPECT_TRUE(mount->m_isSpawned);
    EXPECT_FLOAT_EQ(mount->m_health, 30.0f);
    ExpectVec(mount->pMovementObject->GetPosition(), QVVector3(500, 0, 0));
    EXPECT_FALSE(rider->m_isSpawned);
    EXPECT_FLOAT_EQ(rider->m_health, 1.0f);
}

TEST_F(ActorSpawnTest, InitSpawnMarksTheActorSpawnedAndTakesOnlyAFreeId) {
    Actor* a = Make("Walker");
    Actor* other = Make("Walker");
    a->SetUniqueID(7);
    other->SetUniqueID(9);
    ActorReflect* inst = static_cast<ActorReflect*>(a->pReflect);
    ASSERT_NE(inst, nullptr);
    // This value means that the instance gave no flags, so it is replaced by AIBF_Spawned; adding
    // the bit to it would leave nearly every flag on. Flags that were given, as further down, are
    // kept and the bit is added.
    inst->brainData.flags = 0x7fffffff;

    // A taken id is refused quietly: the old one stays, yet the spawner marks are still set.
    a->InitSpawn(9);
    EXPECT_EQ(a->uniqueID, 7) << "another prop holds 9";
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(9), other);
    EXPECT_TRUE(inst->spawnData.bUseSpawner);
    EXPECT_EQ(inst->brainData.flags, (unsigned)AIBF_Spawned) << "flags the instance did not give";

    inst->brainData.flags = AIBF_Active;
    a->InitSpawn(12);
    EXPECT_EQ(a->uniqueID, 12);
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(12), a);
    EXPECT_EQ(inst->brainData.flags, (unsigned)(AIBF_Active | AIBF_Spawned));
    // The resolver already finds an actor for 12, but it is this one, so the id does not count as
    // taken.
    a->InitSpawn(12);
    EXPECT_EQ(a->uniqueID, 12) << "its own id";
    a->InitSpawn(-1);
    EXPECT_EQ(a->uniqueID, -1);
}

TEST_F(ActorSpawnTest, TeleportToPlayerMovesToThePlayerAndRidesOnOnlyAGlyd) {
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    ASSERT_NE(hero->pPlayerInfo, nullptr);
    hero->pMovementObject->Teleport(QVVector3(250, 0, -40), 0x1ff);
    const QVVector3 target = hero->GetPosition();
    // Of these three, 6 leads to MountedGlyd, while -1 and 4 end in Idle. The walkers start out
    // falling, so either end state is a change.
    for (int rotate : {6, -1, 4}) {
        SCOPED_TRACE(rotate);
        Actor* a = Make("Walker");
        a->SetState(ACTORSTATE_Fall, false, false);
        a->m_iRotateTypeOverride = rotate;
        a->TeleportToPlayer(hero->pPlayerInfo->index);
        EXPECT_EQ(a->pSM->iState, rotate == 6 ? ACTORSTATE_MountedGlyd : ACTORSTATE_Idle);
        ExpectVec(a->pMovementObject->GetPosition(), target);
    }
}

TEST_F(ActorSpawnTest, CopyActorEntersTheStateTheOtherLeftOnly) {
    Actor* a = Make("Walker");
    Actor* other = Make("Walker");
    other->pLocalToWorld->SetTranslation(QVVector3(-80, 0, 40));  // its world matrix is the one copied
    a->SetState(ACTORSTATE_Fall, false, false);
    // With no last state to copy, the position is still taken over but the state stays.
    other->pSM->iLastState = -1;
    a->CopyActor(other);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Fall);
    ExpectVec(a->pMovementObject->GetPosition(), QVVector3(-80, 0, 40));
    // The state comes from iLastState, the one the other left, and not from its current iState.
    other->pSM->iLastState = ACTORSTATE_Idle;
    a->CopyActor(other);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Idle);
}

TEST_F(ActorSpawnTest, TheSafePointAnswerIsThePlayersLastSafePointOrWhatWasSent) {
    Actor* hero = Make("Hero", "PlacedPlayer");
    Actor* walker = Make("Walker");
    // Present before Enable: the hero is not registered in this test.
    ASSERT_NE(hero->m_pSafePoint, nullptr);
    hero->m_pSafePoint->vLastSafePoint = QVVector3(5, 6, 7);
    // The answer is written into the message itself. The sender puts in (1, 1, 1), and an actor
    // with no answer leaves it as it was, so the sender's own point comes back.
    for (Actor* a : {hero, walker}) {
        MsgGetSafePoint msg{};
        msg.eType = MSG_GetSafePoint;
        msg.vPoint = QVVector3(1, 1, 1);
        a->Message(&msg);
        ExpectVec(msg.vPoint, a == hero ? QVVector3(5, 6, 7) : QVVector3(1, 1, 1));
    }
}

}  // namespace
