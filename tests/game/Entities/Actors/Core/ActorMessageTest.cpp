// The actor's message dispatch: the chunk's activation, which messages end
// at the actor and which go on to the entity layer, and the handlers kept
// with the dispatch (region kill, camera-target answer, grapple, moves,
// attack intent and the robots' dance).
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/scene/QVSceneManager.h"
#include "support/game/TestAnimSet.h"
#include "support/game/TestPropertyBlock.h"
#include "game/GameUser/VibrationManager.h"

namespace {

// Sends single messages to actors built from these small text types, then checks the actor's
// state, the fields a message hands back and whether it went on to the entity layer. That last
// part is seen through a counting component in a property block, which the fixture's Make hangs on
// each actor. Passed gives the count since its previous call, so a test calls it once to discard
// older traffic and again after the message. Abilities, animators and the block are only lent to
// the actors and are detached before the base fixture tears them down.
const char* const kMessageActorTypes = R"([Walker]
defaultAbilities = "AA_Biped"
maxHealth = 40
[Grunt]
defaultAbilities = "AA_Biped"
eGameActorType = "GAT_GruntMekkan"
maxHealth = 30
[Hero]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
maxHealth = 60
[Harrier]
defaultAbilities = "AA_Biped"
eGameActorType = "GAT_HarrierMekkan"
[Placed]
[PlacedPlayer]
gameEntityFlags = "GEFLAG_Player"
)";

QVMessage PlainMessage(int type) {
    QVMessage m;
    m.eType = type;
    m.pSender = nullptr;
    return m;
}

class ActorMessageTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kMessageActorTypes); }
    // The abilities are locals of test bodies that have already ended by now, so their pointers
    // are cleared before the base fixture handles the actors.
    void TearDown() override {
        for (Actor* a : actors) {
            a->pDanceAbility = nullptr;  // the test's own
            a->pAutoBlockAbility = nullptr;
            // Only the shared block is unhooked; an actor holding some other block keeps it.
            if (a->pProperties == block.Get()) a->pProperties = nullptr;
        }
        ActorPlayersFixture::TearDown();
    }
    // Every actor shares one block of a counting component.
    Actor* Make(const char* type, const char* instance = "Placed") {
        Actor* a = ActorPlayersFixture::Make(type, instance);
        // Full health by default, such as 40 for a Walker, so a test that needs a weak or dead
        // actor sets its own value.
        a->m_health = a->GetMaxHealth();
        a->pProperties = block.Get();
        return a;
    }
    // Messages that reached the entity layer (its property block) since the last call.
    int Passed() {
        // With 3 messages counted and 1 already seen this returns 2, and a second call straight
        // after returns 0.
        const int n = counts.messages - seen;
        seen = counts.messages;
        return n;
    }
    int seen = 0;
    // Declared before the block that holds its address, so it is built first and destroyed last.
    CountingProperty counts;
    TestPropertyBlock block{{{"Counts", &counts}}};
};

TEST_F(ActorMessageTest, ChunkActivationEnablesCollisionOnlyForALivingActorAndEndsAtTheActor) {
    Actor* a = Make("Walker");
    // Without collision data: activating the data's physics has its own
    // rules for the collision info (and its own message to the entity).
    CollisionData* data = a->pCollisionData;
    a->pCollisionData = nullptr;
    for (float health : {30.0f, 0.0f}) {
        SCOPED_TRACE(health);
        a->m_health = health;
        // Off before the join and on before the leave, so a living actor has to change the flag
        // both times, while a dead one must leave it off at the join.
        a->colInfo.bEnabled = false;
        Passed();
        QVMessage joined = PlainMessage(QVMSG_JoinedUpdate);
        a->Message(&joined);
        EXPECT_EQ(a->colInfo.bEnabled, health > 0.0f) << "a dead actor stays without collision";
        QVMessage left = PlainMessage(QVMSG_LeftUpdate);
        a->colInfo.bEnabled = true;
        a->Message(&left);
        EXPECT_FALSE(a->colInfo.bEnabled);
        EXPECT_EQ(Passed(), 0);
    }
    a->pCollisionData = data;
}

TEST_F(ActorMessageTest, SomeMessagesEndAtTheActorAndTheRestGoOnToTheEntity) {
    Actor* a = Make("Walker");
    MsgActorJumpGrappleEnter grapple{};
    grapple.eType = MSG_ActorJumpGrappleEnter;
    MsgRegionKill kill(true);
    MsgAreYouAttackable attackable;
    MsgVector attackPos(MSG_GetAttackPos, QVVector3::zero);
    QVMessage wakeup = PlainMessage(MSG_Wakeup), cutsceneUpdate = PlainMessage(MSG_CutsceneUpdate);
    // The casts give the braced list a single element type, which the loop needs. The order
    // matters too: the kill comes fourth, so the two queries after it reach an actor whose death
    // has already begun.
    for (QVMessage* m : {&wakeup, &cutsceneUpdate, static_cast<QVMessage*>(&grapple), static_cast<QVMessage*>(&kill),
                         static_cast<QVMessage*>(&attackable), static_cast<QVMessage*>(&attackPos)}) {
        SCOPED_TRACE(m->eType);
        Passed();
        a->Message(m);
        // The kill itself stops at the actor; the death it starts fires "OnDeath" at the entity.
        EXPECT_EQ(Passed(), m == &kill ? 1 : 0);
    }
    // Ending at the actor is not the same as being ignored: the wakeup set this time.
    EXPECT_FLOAT_EQ(a->fWakeupTime, 0.2f);

    MsgHasMoved moved{};
    moved.eType = MSG_HasMoved;
    MsgGetCameraTargetInfo info;
    MsgTargetMode mode(nullptr);
    MsgGetElectricityTarget electricity{};
    electricity.eType = MSG_GetElectricityTarget;
    QVMessage launch = PlainMessage(MSG_Launch), outline = PlainMessage(MSG_AttentionOutline), other = PlainMessage(MSG_On),
              minigame = PlainMessage(MSG_EnablePlayingMinigame);
    // These are passed on even where the actor acts on them; the checks after the loop show an
    // effect for four of them.
    for (QVMessage* m : {&launch, &outline, &other, &minigame, static_cast<QVMessage*>(&moved),
                         static_cast<QVMessage*>(&info), static_cast<QVMessage*>(&mode),
                         static_cast<QVMessage*>(&electricity)}) {
        SCOPED_TRACE(m->eType);
        Passed();
        a->Message(m);
        EXPECT_EQ(Passed(), 1);
    }
    EXPECT_TRUE(a->iActorFlags & 0x20) << "pending launch";
    EXPECT_TRUE(a->actorFX.bPayAttention);
    EXPECT_TRUE(a->bPlayingMinigame);
    // The answer points into the actor itself, so it is valid only as long as the actor lives.
    EXPECT_EQ(electricity.pTarget, &a->actorFX.electricityTarget);
}

TEST_F(ActorMessageTest, RegionKillEntersDeathEvenWhenItRefillsHealthForAnInstantRespawn) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed);
        Actor* a = Make("Walker");
        a->m_health = 5.0f;
        MsgRegionKill msg(killed);
        a->Message(&msg);
        // From 5 health, a true flag empties it to 0 and leads to Death, while a false one refills
        // it to the Walker's 40, sets flag 0x400 and leads to Dead.
        EXPECT_FLOAT_EQ(a->m_health, killed ? 0.0f : 40.0f);
        EXPECT_EQ((a->iActorFlags & 0x400) != 0, !killed) << "instant respawn";
        EXPECT_EQ(a->lastDamageType, (unsigned)DamageType_Region);
        EXPECT_EQ(a->pSM->iState, killed ? ACTORSTATE_Death : ACTORSTATE_Dead) << "killed outright: dead at once";
    }
}

TEST_F(ActorMessageTest, CameraTargetInfoGivesThePlayersFeetItsBrainJumpingAndDeath) {
    Actor* player = Make("Hero", "PlacedPlayer");
    player->Enable();
    ASSERT_TRUE(player->IsPlayerBrainActive());
    ASSERT_NE(player->pLocalToWorld, nullptr);
    player->pLocalToWorld->SetTranslation(QVVector3(300, 0, -300));

    MsgGetCameraTargetInfo info;
    player->Message(&info);
    // The answer is the translation as it stands, with y still 0, unlike the attack position,
    // which is raised above the actor.
    EXPECT_EQ(info.m_vPos.x, 300.0f);
    EXPECT_EQ(info.m_vPos.y, 0.0f);
    EXPECT_EQ(info.m_vPos.z, -300.0f);
    EXPECT_TRUE(info.m_bIsPlayerBrain);
    EXPECT_FALSE(info.m_bIsJumping);
    EXPECT_FALSE(info.m_bIsDead);

    // No jump came before this, so falling alone is enough to be reported as jumping.
    player->SetState(ACTORSTATE_Fall, false, false);  // in the air
    MsgGetCameraTargetInfo falling;
    player->Message(&falling);
    EXPECT_TRUE(falling.m_bIsJumping);

    Actor* walker = Make("Walker");
    walker->SetState(ACTORSTATE_Death, false, false);
    MsgGetCameraTargetInfo dead;
    walker->Message(&dead);
    EXPECT_FALSE(dead.m_bIsPlayerBrain);
    EXPECT_TRUE(dead.m_bIsDead);
}

TEST_F(ActorMessageTest, HasMovedNeedsASpeedAboveOneTenth) {
    Actor* a = Make("Walker");
    // The speed is judged over all axes together and must be strictly greater than 0.1. The last
    // case has 0.08 along both x and z, about 0.113 in all, so it counts although neither part
    // does. nextafter gives the smallest float above 0.1f, which pins the limit from both sides.
    struct Case {
        QVVector3 v;
        bool moved;
    } const cases[] = {{QVVector3(0.0999f, 0, 0), false},
                       {QVVector3(0, 0, 0), false},
                       // Exactly 0.1 a second, along any axis either way, has not moved.
                       {QVVector3(0.1f, 0, 0), false},
                       {QVVector3(0, 0, -0.1f), false},
                       {QVVector3(0, std::nextafter(0.1f, 1.0f), 0), true},
                       {QVVector3(0, -0.1001f, 0), true},
                       {QVVector3(0.08f, 0, 0.08f), true}};
    for (const Case& c : cases) {
        a->vVelocity = c.v;
        MsgHasMoved msg{};
        msg.eType = MSG_HasMoved;
        // Starts as the wrong answer, so a handler that leaves the field alone fails in either
        // direction.
        msg.m_bMoved = !c.moved;
        a->Message(&msg);
        EXPECT_EQ(msg.m_bMoved, c.moved) << c.v.x << " " << c.v.y;
    }
}

TEST_F(ActorMessageTest, GrappleTurnsTheTargetYawAroundWithoutNormalising) {
    Actor* a = Make("Walker");
    MsgActorJumpGrappleEnter msg{};
    msg.eType = MSG_ActorJumpGrappleEnter;
    msg.fYaw = 3.0f;
    a->m_iRotateTypeOverride = -1;
    a->Message(&msg);
    // The sum is about 6.14, beyond pi; a normalised yaw would be about -0.14 and fail here.
    EXPECT_FLOAT_EQ(a->fTargetYaw, static_cast<float>(M_PI) + 3.0f);
    EXPECT_EQ(a->m_iRotateTypeOverride, -1) << "only the mounted driver's start turns toward it";
}

TEST_F(ActorMessageTest, TeleportTakesTheYawOfTheMatrixAndTargetModeTakesOnlyActors) {
    Actor* a = Make("Walker");
    Actor* other = Make("Walker");
    Matrix m = Matrix::identity;
    // With Y still up, these two axes make a proper frame turned about the vertical. The yaw is
    // expected to follow the Z axis, here pointing along x.
    m.SetZAxis(QVVector3(1, 0, 0));
    m.SetXAxis(QVVector3(0, 0, -1));
    m.SetTranslation(QVVector3(50, 0, 20));
    MsgTeleport teleport(m);
    a->Message(&teleport);
    EXPECT_NEAR(a->fYaw, TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(1, 0, 0))), 1e-5f);
    // The target follows the new yaw, so no turn toward an older heading is left over.
    EXPECT_EQ(a->fTargetYaw, a->fYaw);

    MsgTargetMode mode(other);
    a->Message(&mode);
    EXPECT_EQ(a->m_hOverrideTarget.pActor, other);
    // Sent while an override is set, which shows that an entity that is no actor clears the target
    // rather than leaving the old one.
    GameEntity* prop = Entity(Type("Placed"));
    MsgTargetMode notActor(prop);
    a->Message(&notActor);
    EXPECT_EQ(a->m_hOverrideTarget.pActor, nullptr);
}

TEST_F(ActorMessageTest, AttackIntentPrimesTheAutoBlockOnlyWithAnAttacker) {
    Actor* a = Make("Walker");
    // Hides the fixture's property block of the same name for the rest of this test.
    AutoBlockAbility block(a);
    a->pAutoBlockAbility = &block;
    MsgAttackIntent intent(nullptr, false);
    a->m_attacked = 0.0f;
    a->Message(&intent);
    EXPECT_EQ(a->m_attacked, 0.0f);
    // The same message is sent again with only the attacker changed, so the step from 0 to 2 is
    // due to the attacker alone.
    intent.m_pAttacker = Make("Walker");
    a->Message(&intent);
    EXPECT_EQ(a->m_attacked, 2.0f);
}

TEST_F(ActorMessageTest, RobotsDanceOnceWhenThePlayerBoughtTheirDance) {
    TestPlayers_SetActor(0, nullptr);  // the slots exist, with no actor
    PlayerInfo* player = players.GetPlayerBySlot(0);
    ASSERT_NE(player, nullptr);
    Actor* grunt = Make("Grunt");
    Actor* walker = Make("Walker");
    DanceAbility gruntDance, walkerDance;
    grunt->pDanceAbility = &gruntDance;
    walker->pDanceAbility = &walkerDance;

    // The number in this message picks the player: 0 is the slot set up above, and 5 has nobody.
    MsgInt dance(MSG_EveryBodyDanceNow, 0);
    grunt->Message(&dance);
    EXPECT_NE(grunt->pSM->iState, ACTORSTATE_Dance) << "the grunts' dance (set 0) is not bought yet";

    // Here the 0 is the dance set, not the player slot.
    player->BuyItem(BC_Dance, 0);
    MsgInt noPlayer(MSG_EveryBodyDanceNow, 5);
    grunt->Message(&noPlayer);
    EXPECT_NE(grunt->pSM->iState, ACTORSTATE_Dance) << "no such player";
    walker->Message(&dance);
    EXPECT_NE(walker->pSM->iState, ACTORSTATE_Dance) << "a type without a dance set";

    // The very message that was refused at first now works, since the purchase has been made.
    grunt->Message(&dance);
    EXPECT_EQ(grunt->pSM->iState, ACTORSTATE_Dance);
    EXPECT_EQ(gruntDance.m_discoMode, 0);

    // Already dancing: a further request does not restart the dance.
    grunt->pSM->fTimeInState = 1.5f;
    // A fresh start would set the mode to 0, as seen above, so a 7 that survives shows the request
    // was dropped.
    gruntDance.m_discoMode = 7;
    grunt->Message(&dance);
    EXPECT_EQ(grunt->pSM->fTimeInState, 1.5f);
    EXPECT_EQ(gruntDance.m_discoMode, 7);
}

TEST_F(ActorMessageTest, ASecondTimedPowerUpEndsTheFirstAndOnlyTheHeroTakesTheComboPowerUps) {
    Actor* a = Make("Hero", "PlacedPlayer");
    a->Enable();
    ASSERT_NE(a->pPlayerInfo, nullptr);
    PlayerProgressData* progress = a->pPlayerInfo->GetPlayerProgressData();
    // Each power-up gets the same size and multiplier, so only type and time differ between the
    // calls.
    auto collect = [&](PowerUpType type, float time) {
        MsgCollectPowerUp msg{};
        msg.eType = MSG_CollectPowerUp;
        msg.m_powerUpType = type;
        msg.m_time = time;
        msg.m_size = 1;
        msg.m_multiplier = 1.5f;
        a->Message(&msg);
    };
    collect(PUT_DoubleDamage, 10.0f);
    EXPECT_TRUE(progress->IsPowerupActive(PUT_DoubleDamage));
    collect(PUT_Invincibility, 5.0f);
    EXPECT_FALSE(progress->IsPowerupActive(PUT_DoubleDamage));
    EXPECT_EQ(progress->GetPowerUp(PUT_Invincibility)->fTimer, 5.0f);
    // A type that was never collected has no entry, so the result needs a null check unless the
    // power-up is known to be there.
    EXPECT_EQ(progress->GetPowerUp(PUT_ForceCrystal), nullptr);

    // A refused power-up must not end the running one either: Invincibility stays active and the
    // sprint multiplier stays 1.
    collect(PUT_Speed, 4.0f);  // not a hero: nothing
    EXPECT_TRUE(progress->IsPowerupActive(PUT_Invincibility));
    EXPECT_EQ(a->m_sprintSpeedMultiplier, 1.0f);
    // Changing the type in place keeps the same player and progress, so the same Speed message now
    // takes effect, sets the multiplier to 1.5 and ends Invincibility.
    a->eActorType = AT_Vardan;
    collect(PUT_Speed, 4.0f);
    EXPECT_EQ(a->m_sprintSpeedMultiplier, 1.5f);
    EXPECT_EQ(progress->GetPowerUp(PUT_Speed)->fTimer, 4.0f);
    EXPECT_FALSE(progress->IsPowerupActive(PUT_Invincibility));
}

TEST_F(ActorMessageTest, ArtefactsAreRecordedForPlayersUpToTheListsEnd) {
    Actor* walker = Make("Walker");
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    PlayerCollectiveData* data = PlayerInfo::GetPlayerCollectiveData();
    auto collect = [](Actor* a, int id, int unlockable) {
        MsgCollectArtefact msg{};
        msg.eType = MSG_CollectArtefact;
        msg.m_artefactID = id;
        msg.m_unlockableID = unlockable;
        a->Message(&msg);
    };
    // The collected list is reached through the class and not through one player, so the test
    // counts from whatever is already there instead of assuming zero.
    const int before = data->m_numCollectedArtefacts;
    // Three refusals for three reasons: an actor that is no player, an id above the range and an
    // id below it.
    collect(walker, 3, UT_None);
    collect(hero, 51, UT_None);
    collect(hero, -1, UT_None);
    EXPECT_EQ(data->m_numCollectedArtefacts, before) << "not a player, or an id past 50";
    collect(hero, 7, UT_None);
    // Stops the test if nothing was added, because the next lines read the entry at the old count.
    ASSERT_EQ(data->m_numCollectedArtefacts, before + 1);
    EXPECT_EQ(data->m_artefacts[before].eArtefactID, 7u);
    EXPECT_EQ(data->m_artefacts[before].eUnlockableID, (int)UT_None);

    // Only the count is raised to make the list look full. The id 50 is not past the limit, which
    // leaves the full list as the reason for the refusal; one more entry would land beyond the
    // array.
    data->m_numCollectedArtefacts = kSaveMaxArtefacts;
    collect(hero, 50, UT_None);
    EXPECT_EQ(data->m_numCollectedArtefacts, kSaveMaxArtefacts) << "never past the list";
}

TEST_F(ActorMessageTest, AttackPositionIsRaisedByTheTemplatesTargetHeightAndWallsAreNotAttackable) {
    Actor* a = Make("Walker");
    ASSERT_NE(a->pLocalToWorld, nullptr);
    a->pLocalToWorld->SetTranslation(QVVector3(10, 20, 30));
    const QVVector3 base = a->GetPos();
    struct Case {
        int state;
        float height;
    } const cases[] = {{ACTORSTATE_Idle, 150.0f}, {ACTORSTATE_CrouchingFire, 50.0f}};
    // The height is added to the actor's own position: from a base of 20, Idle gives 170 and
    // CrouchingFire gives 70, while x stays as it was.
    for (const Case& c : cases) {
        // Written straight into the state machine, so only the number changes and no code for
        // entering a state runs.
        a->pSM->iState = c.state;
        MsgVector msg(MSG_GetAttackPos, QVVector3::zero);
        a->Message(&msg);
        EXPECT_FLOAT_EQ(msg.vValue.y, base.y + c.height) << c.state;
        EXPECT_FLOAT_EQ(msg.vValue.x, base.x);
    }
    a->pSM->iState = ACTORSTATE_Idle;

    Actor* harrier = Make("Harrier");
    // Starts with recognisable values, so a y that is still 2 proves the message was left as it
    // came.
    MsgVector left(MSG_GetAttackPos, QVVector3(1, 2, 3));
    harrier->Message(&left);
    EXPECT_EQ(left.vValue.y, 2.0f) << "the harrier answers from its force hold events only";

    MsgAreYouAttackable query;
    // Sets every bit but the top one, so any attack type the actor removes would show.
    query.uAttackTypes = 0x7fffffff;
    a->Message(&query);
    EXPECT_EQ(query.uAttackTypes, 0x7fffffffu);
    a->SetState(ACTORSTATE_WallMountInternal, false, false);
    // Confirms that the state really carries the wall-mount flag, so the emptied mask below can be
    // put down to it.
    ASSERT_TRUE(a->TestStateFlagsAny(ASF_WallMount));
    a->Message(&query);
    EXPECT_EQ(query.uAttackTypes, 0u);
}

TEST_F(ActorMessageTest, PlayAnimationRestartsTheRunningAnimationOnlyWhenAsked) {
    TestAnimSet set{{"Idle", 40, {}, 1}, {"Wave", 20, {}, 0}};
    Actor* a = Make("Walker");
    Animator* own = a->pAnimator;
    Animator animator;
    animator.pAnimScr = set.Script();
    a->pAnimator = &animator;
    // Idle has to be running before the first case, which asks for it again without a restart.
    set.Script()->SetAnim(set.Find("Idle"), 1.0f, 0.0f, 0, -1);
    QVAnimSequencer* const blend = reinterpret_cast<QVAnimSequencer*>(&set);  // stands for a running blend

    // The order counts: the first case relies on Idle still running, and the only switch to
    // another animation comes last, so the check after the loop finds Wave under the set's own
    // spelling.
    struct Case {
        const char* name;
        bool restart;
        bool plays;
    } const cases[] = {
        {"idle", false, false},   // already running (names ignore case)
        {"Idle", true, true},     // restarted on request
        {"Missing", true, false}, // unknown to the animator
        {nullptr, true, false},
        {"WAVE", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        // Set afresh for each case, because a started animation is recognised by this pointer
        // having turned null.
        animator.pCurrentSequencer = blend;
        MsgPlayAnimation msg(c.name, 0.0f, c.restart);
        a->Message(&msg);
        EXPECT_EQ(animator.pCurrentSequencer == nullptr, c.plays);
    }
    EXPECT_STREQ(set.Script()->GetCurrentAnimName(), "Wave");
    animator.pCurrentSequencer = nullptr;
    animator.pAnimScr = nullptr;
    a->pAnimator = own;
}

// The actor's own weapon hitting something strikes the remote of the player
// steering it, and nobody else's.
TEST_F(ActorMessageTest, AWeaponHitStrikesTheRemoteOfThePlayerInControlOnly) {
    // Nothing here hands this manager to an actor, yet the hits reach it, so it has to exist
    // before the first one is sent.
    VibrationManager vibration;
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    ASSERT_NE(hero->pPlayerInfo, nullptr);
    ASSERT_TRUE(hero->IsPlayerBrainActive());
    const int slot = hero->pPlayerInfo->index;
    // The other slot is found as 1 - slot, which stays inside the array only for 0 and 1.
    ASSERT_TRUE(slot == 0 || slot == 1);
    const ControllerVibration& mine = vibration.m_ControllerVibration[slot];
    const ControllerVibration& other = vibration.m_ControllerVibration[1 - slot];
    Actor* walker = Make("Walker");
    MsgMyWeaponHit hit{};
    hit.eType = MSG_MyWeaponHit;
    hit.vHitPos = QVVector3(0, 50, 0);
    // The walker goes first, while no effect is running, so a strike it caused would be noticed.
    walker->Message(&hit);
    EXPECT_EQ(mine.m_currentVibrationEffect, GIVE_None);
    hero->Message(&hit);
    EXPECT_EQ(mine.m_currentVibrationEffect, GIVE_Strike);
    EXPECT_FLOAT_EQ(mine.m_vibrationMag, 1.0f);
    EXPECT_FLOAT_EQ(mine.m_vibrationSpeedMultiplier, 2.0f);
    EXPECT_EQ(other.m_currentVibrationEffect, GIVE_None);

    // Under its AI brain the player's actor strikes no remote.
    vibration.VibrationStop();
    // Only the active brain is swapped and the player info stays attached, so the missing strike
    // depends on who is steering and not on who owns the actor.
    hero->pBrain = hero->pAIBrain;
    hero->Message(&hit);
    EXPECT_EQ(mine.m_currentVibrationEffect, GIVE_None);
    // Puts the player brain back, so the actor goes into teardown as it was enabled.
    hero->pBrain = hero->pPlayerBrain;
}

}  // namespace
