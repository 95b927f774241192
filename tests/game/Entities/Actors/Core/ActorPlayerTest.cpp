// Player and AI control of an actor: registration on Enable, the brains,
// the player slot, the unique ids, the cameras and the slot's control flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// Makes actors from a small set of text-defined types, switches them on and off, and checks who
// ends up in control. Enable is the centre: an actor placed as a player takes a free slot and that
// slot's unique id, joins the player info, the camera and the id resolver, then goes to the human
// or the AI by the world's control flag for the slot. Disable undoes this but leaves the flag. The
// order of the Enable calls decides which slot an actor gets.
const char* const kPlayerTypes = R"([Biped]
defaultAbilities = "AA_Biped"
maxHealth = 40
[Hero]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
maxHealth = 60
pPlayer1ReticleName = "ReticleBlue"
pPlayer2ReticleName = "ReticleOrange"
hudData
{
    pJumpTargetName = "JumpTarget"
}
[Trooper]
defaultAbilities = "AA_Biped"
forcePowers
{
    iInitialForcePower = 300
}
[Gunner]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
defaultAbilities2 = "AA2_Reticle"
[Placed]
[PlacedPlayer]
gameEntityFlags = "GEFLAG_Player"
)";

class ActorPlayerTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kPlayerTypes); }
    // The default instance carries the player flag, and registration goes by the instance rather
    // than the type: a Trooper, whose type lacks the flag, gets a slot, while a Hero made from
    // "Placed" does not.
    Actor* Make(const char* type, const char* instance = "PlacedPlayer") {
        return ActorPlayersFixture::Make(type, instance);
    }
    // A player brain is switched on and off through its controller.
    static bool ControllerOn(Actor* a) {
        // An actor not placed as a player has no player brain, so both pointers are tested before
        // the switch is read.
        return a->pPlayerBrain && a->pPlayerBrain->pInput && a->pPlayerBrain->pInput->m_bEnabled;
    }
    // Control shows in four places that must agree: the current brain, the player controller, the
    // AI brain's switch and the camera clamp on movement. The AI brain is read without a null
    // test, so the actor must have one.
    bool PlayerActive(Actor* a) {
        return a->pBrain == static_cast<IBrain*>(a->pPlayerBrain) && ControllerOn(a) && !a->pAIBrain->IsEnabled() &&
               (a->pMovementObject->flags & MOVE_CameraClamped) != 0;
    }
    // Not the plain opposite of PlayerActive: an actor left halfway, say with both brains on,
    // fails both.
    bool AIActive(Actor* a) {
        return a->pBrain == static_cast<IBrain*>(a->pAIBrain) && a->pAIBrain->IsEnabled() && !ControllerOn(a) &&
               !(a->pMovementObject->flags & MOVE_CameraClamped);
    }
    // The camera's targets: each one's entity, null for a stale handle.
    static std::vector<GameEntity*> Targets(Camera* c) {
        std::vector<GameEntity*> out;
        // The list is walked as an array of pointers closed by a null; testing p first covers a
        // list with no array at all.
        for (CameraTrackTarget** p = c->targetList.Begin(); p && *p; p++)
            out.push_back((*p)->hTarget.IsValid() ? (*p)->hTarget.pEntity : nullptr);
        return out;
    }

};

TEST_F(ActorPlayerTest, RegisteringGivesControlToTheSlotsHumanOrToTheAI) {
    for (bool controlled : {true, false}) {
        SCOPED_TRACE(controlled ? "slot player-controlled" : "slot under AI");
        world.bIsPlayerControlled[0] = controlled;
        Actor* a = Make("Hero");
        ASSERT_NE(a->uniqueID, 1) << "the test needs an id that changes";
        // Away from the maximum of 60, so the later check shows that Enable filled the health.
        a->m_health = 1.0f;
        a->Enable();

        ASSERT_NE(a->pPlayerInfo, nullptr);
        EXPECT_EQ(a->pPlayerInfo, players.GetPlayerBySlot(0));
        EXPECT_EQ(a->uniqueID, 1);
        EXPECT_EQ(QVSceneManager::PropResolver_Resolve(1), a);
        EXPECT_EQ(players.GetPlayerEntity(0), a);
        EXPECT_EQ(a->m_health, 60.0f);
        EXPECT_EQ(a->pPlayerInfo->m_pForcePower, a->m_pForcePower) << "the actor's own force meter is the player's";
        const PlayerProgressData* progress = a->pPlayerInfo->GetPlayerProgressData();
        for (int i = 0; i < PUT_MaxTimedPowerUps; i++) EXPECT_EQ(progress->m_powerUpList[i].eType, i);

        EXPECT_EQ(controlled ? PlayerActive(a) : AIActive(a), true);
        EXPECT_EQ(players.IsPlayerActive(0), controlled);
        EXPECT_EQ(world.bIsPlayerControlled[0], controlled);
        Camera* player = cameras.GetCamera(CID_Player);
        EXPECT_EQ(a->pCamera, player);
        // Handles made at registration carry the player id, not the id it replaced.
        EXPECT_EQ(Targets(player), std::vector<GameEntity*>{a});
        EXPECT_TRUE(a->pPlayerInfo->hEntity.IsValid());
        EXPECT_TRUE(progress->m_hEntity.IsValid());
        // The debug camera takes its target from human control, so under AI its list must be
        // empty.
        EXPECT_EQ(Targets(cameras.GetCamera(CID_Debug)), controlled ? std::vector<GameEntity*>{a} : std::vector<GameEntity*>{});

        // Both passes use slot 0, so the actor gives it back for the next one. The debug camera is
        // emptied as well, because the AI pass expects no target there.
        a->Disable();
        cameras.GetCamera(CID_Debug)->TargetRemoveAll();
    }
}

TEST_F(ActorPlayerTest, DeregisteringLeavesTheActorToTheAIAndFreesTheSlot) {
    Actor* a = Make("Hero");
    a->Enable();
    ASSERT_TRUE(PlayerActive(a));
    a->Disable();

    EXPECT_TRUE(AIActive(a));
    EXPECT_EQ(a->pPlayerInfo, nullptr);
    EXPECT_EQ(a->uniqueID, 0);
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(1), nullptr);
    EXPECT_FALSE(players.GetPlayerBySlot(0)->bJoined);
    EXPECT_EQ(players.GetPlayerBySlot(0)->m_pForcePower, nullptr) << "the meter stays the actor's";
    EXPECT_NE(a->m_pForcePower, nullptr);
    EXPECT_FALSE(players.IsPlayerActive(0));
    EXPECT_TRUE(Targets(cameras.GetCamera(CID_Player)).empty());
    EXPECT_TRUE(world.bIsPlayerControlled[0]) << "the slot is still the human's when the actor comes back";

    // No flag is set in between: the world's control flag outlived the registration, and that
    // brings the human back.
    a->Enable();
    EXPECT_EQ(a->uniqueID, 1);
    EXPECT_TRUE(PlayerActive(a));
}

// A type with the reticle ability brings its own reticle, which answers to
// the actor and is on while a human holds the actor; other types have none.
TEST_F(ActorPlayerTest, AReticleTypeOwnsAReticleOnWhileAHumanHoldsIt) {
    world.bIsPlayerControlled[0] = true;
    Actor* hero = Make("Hero");
    EXPECT_EQ(hero->m_reticle, nullptr);
    // The hero was not enabled, so slot 0, the one set to human control, is still free for the
    // gunner.
    Actor* gunner = Make("Gunner");
    ASSERT_NE(gunner->m_reticle, nullptr);
    EXPECT_EQ(gunner->m_reticle->m_owner, static_cast<HudActor*>(gunner));
    EXPECT_FALSE(gunner->m_reticle->m_isEnabled);
    gunner->Enable();
    ASSERT_TRUE(PlayerActive(gunner));
    EXPECT_TRUE(gunner->m_reticle->m_isEnabled);
    gunner->Disable();
    EXPECT_FALSE(gunner->m_reticle->m_isEnabled);
}

// An actor placed as a player whose type keeps no force meter uses the
// slot's: made for it, filled again by each new life, gone with the slot.
TEST_F(ActorPlayerTest, TheSlotsForceMeterServesAnActorWithoutOne) {
    // Registers through its instance's player flag, yet its type gives it no meter; the 300 below
    // is the type's iInitialForcePower.
    Actor* a = Make("Trooper");
    ASSERT_EQ(a->m_pForcePower, nullptr);
    a->Enable();
    PlayerInfo* slot = players.GetPlayerBySlot(0);
    ASSERT_EQ(a->pPlayerInfo, slot);
    ForcePower* meter = slot->m_pForcePower;
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->m_pOwner, a);
    EXPECT_EQ(meter->m_currentForcePower, 300.0f);

    // Leaves 300 - 250 = 50, away from the full value, so that the refill by Reset can be seen.
    meter->AdjustForceLevel(-250.0f, true);
    EXPECT_EQ(meter->m_currentForcePower, 50.0f);
    slot->Reset();
    // Same pointer: a new life refills the meter instead of replacing it.
    EXPECT_EQ(slot->m_pForcePower, meter);
    EXPECT_EQ(meter->m_currentForcePower, 300.0f);
    EXPECT_EQ(meter->m_lastAdjustmentTimer, 0.0f);

    a->Disable();
    EXPECT_EQ(slot->m_pForcePower, nullptr);
    // A slot without a meter or an actor resets its counters and nothing else.
    slot->Reset();
    EXPECT_EQ(slot->m_pForcePower, nullptr);
}

TEST_F(ActorPlayerTest, TwoSlotsWithIdsOneAndTwoAndTheirReticles) {
    Actor* first = Make("Hero");
    Actor* second = Make("Hero");
    Actor* third = Make("Biped");
    Actor* npc = Make("Hero", "Placed");
    // The template's jump target name is a visible trace of the slot: Enable overwrites JumpTarget
    // with pPlayer1ReticleName for slot 0 and pPlayer2ReticleName for slot 1.
    const ActorTemplateReflect* t = first->GetTemplateReflect();
    EXPECT_STREQ(t->hudData.pJumpTargetName, "JumpTarget");

    first->Enable();
    EXPECT_STREQ(t->hudData.pJumpTargetName, "ReticleBlue");
    second->Enable();
    EXPECT_STREQ(second->GetTemplateReflect()->hudData.pJumpTargetName, "ReticleOrange");
    EXPECT_EQ(first->uniqueID, 1);
    EXPECT_EQ(second->uniqueID, 2);
    EXPECT_EQ(second->pPlayerInfo, players.GetPlayerBySlot(1));
    EXPECT_TRUE(PlayerActive(first));
    EXPECT_TRUE(AIActive(second)) << "slot 1 is an AI partner by default";

    // Both slots taken, and an actor not placed as a player: neither registers.
    const int thirdID = third->uniqueID, npcID = npc->uniqueID;
    // The third is turned away for want of a slot; the npc for its instance, although its Hero
    // type has the player flag.
    third->Enable();
    npc->Enable();
    EXPECT_EQ(third->pPlayerInfo, nullptr);
    EXPECT_EQ(third->uniqueID, thirdID);
    EXPECT_TRUE(AIActive(third));
    EXPECT_EQ(npc->pPlayerInfo, nullptr);
    EXPECT_EQ(npc->uniqueID, npcID);
    EXPECT_EQ(npc->pPlayerBrain, nullptr);
    std::vector<GameEntity*> targets = Targets(cameras.GetCamera(CID_Player));
    // Sorted on both sides so that the order in the camera's list does not matter.
    std::sort(targets.begin(), targets.end());
    std::vector<GameEntity*> both{first, second};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(targets, both);

    // A human takes the partner over, and hands it back.
    second->SetActivePlayer(1);
    EXPECT_TRUE(PlayerActive(second));
    EXPECT_TRUE(world.bIsPlayerControlled[1]);
    EXPECT_TRUE(players.IsPlayerActive(1));
    // Until the takeover the debug camera followed the first actor, which registered under human
    // control; the new target replaces that one instead of joining it.
    EXPECT_EQ(Targets(cameras.GetCamera(CID_Debug)), std::vector<GameEntity*>{second}) << "the debug camera follows one";
    second->SetAIPlayer();
    EXPECT_TRUE(AIActive(second));
    EXPECT_FALSE(world.bIsPlayerControlled[1]);
    EXPECT_TRUE(world.bIsPlayerControlled[0]);
}

}  // namespace
