// The blaster shield: its record and class row, deploying and retracting,
// what breaks it (its owner's own shots sent back, weaknesses, a wall, plain
// damage) and what does not, regeneration, and waiting for an alert owner.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestBrain.h"

namespace {

// Keys left out fall back to defaults, such as the 80 health and two own shots checked below.
// "Delayed" cuts the regeneration from 10 seconds to 1, so its test takes 64 frames and not 640.
const char* const kShieldTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Shield]
attachedType = "AIT_Shield"
pImmunity = "DamageType_Electricity"
pVulnerability = "DamageType_EMP"
pImmunity = "DamageType_Blade"
[Delayed]
attachedType = "AIT_Shield"
delayedTurnOnTime = 0.5
regenerationTime = 1
[Shrinking]
attachedType = "AIT_Shield"
bShrinkOnHit = True
[Wary]
attachedType = "AIT_Shield"
bInactiveWhenNotAlert = True
)";

// Frames of 1/64 s, so that sums of them are exact.
constexpr float kShieldDt = 1.0f / 64.0f;

class AlertBrain : public TestBrain {
public:
    bool alert = false;
    bool IsAlert() override { return alert; }
};

class BlasterShieldTest : public ActorPlayersFixture {
protected:
    float savedDelta = 0.0f;
    Actor* owner = nullptr;
    Actor* other = nullptr;

    void SetUp() override {
        SetUpWith(kShieldTypes);
        // The frame time is global, so the value found after the base set-up is kept and TearDown
        // puts it back for the tests that follow.
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = kShieldDt;
        owner = Make("Fighter", nullptr);
        other = Make("Fighter", nullptr);
    }
    void TearDown() override {
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
    }
    BlasterShield* Shield(const char* type = "Shield") {
        BlasterShield* s = Entity<BlasterShield>(Descriptor<BlasterShieldDescriptor, BlasterShield>(type));
        s->Setup(owner);
        return s;
    }
    // A shield that is up.
    BlasterShield* Up(const char* type = "Shield") {
        BlasterShield* s = Shield(type);
        s->Activate();
        // The cap of 1000 frames, over 15 seconds, turns a shield that never comes up into a
        // failed check instead of an endless loop.
        for (int i = 0; i < 1000 && s->m_state != BSS_Up; i++) s->Update();
        EXPECT_EQ(s->m_state, BSS_Up);
        return s;
    }
    // Counts the updates spent in a state, including the one that leaves it. A shield that stays
    // put returns the limit, and one already in another state returns 0.
    static int FramesIn(BlasterShield* s, unsigned short state, int limit = 10000) {
        int n = 0;
        for (; s->m_state == state && n < limit; n++) s->Update();
        return n;
    }
    // A hit sent by `sender`, credited to `shooter`; its answer.
    unsigned int Hit(BlasterShield* s, GameEntity* sender, GameEntity* shooter, unsigned int type, float damage,
                     unsigned int flinch = FR_None) {
        MsgDamage msg(type, sender, nullptr, shooter);
        msg.eType = MSG_Damage;
        msg.fDamageValue = damage;
        msg.eFlinchReaction = flinch;
        // The shield writes its answer into the message itself, so it can be read as soon as the
        // call returns.
        s->Message(&msg);
        return msg.responseType;
    }
};

TEST_F(BlasterShieldTest, TheRecordAndTheClassRow) {
    BlasterShield* s = Shield();
    const BlasterShieldTemplateReflect* t = s->GetShieldTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->maxHealth, 80.0f);
    EXPECT_EQ(t->reflectedShots, 2);
    EXPECT_EQ(t->regenerationTime, 10.0f);
    EXPECT_EQ(t->deploymentRate, 4.0f);
    ASSERT_EQ(t->immunityCount, 2) << "every line of the repeated key";
    EXPECT_TRUE(s->IsImmune(DamageType_Electricity));
    EXPECT_TRUE(s->IsImmune(DamageType_Blade));
    EXPECT_FALSE(s->IsImmune(DamageType_EMP));
    ASSERT_EQ(t->vulnerabilityCount, 1);
    EXPECT_EQ(t->pVulnerability[0], (int)DamageType_EMP);
    EXPECT_EQ(s->m_state, BSS_Off);
    EXPECT_EQ(s->m_health, 80.0f);
    EXPECT_EQ(s->m_numOwnShots, 2);
    EXPECT_EQ(s->m_pActor, nullptr) << "no \"PX_\" reference point: no body";
    EXPECT_FALSE(s->IsReady());

    // The table ends with a row whose name is null, which stops the search when the class is not
    // listed.
    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_BlasterShield") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<BlasterShieldDescriptor*>(made), nullptr);
    // Calling operator delete directly frees the memory without running a destructor.
    QVHeapObject::operator delete(made);
}

TEST_F(BlasterShieldTest, DeployingWaitingAndRetracting) {
    // Without animator or delay: up one frame after the activation.
    BlasterShield* s = Shield();
    s->Activate();
    EXPECT_EQ(s->m_state, BSS_Deploying);
    EXPECT_EQ(s->m_scale, 1.0f) << "full size at once";
    s->Activate();
    EXPECT_EQ(s->m_state, BSS_Deploying) << "a second activation changes nothing";
    s->Update();
    EXPECT_EQ(s->m_state, BSS_Up);
    EXPECT_TRUE(s->IsReady());
    // Retracting loses 2 a second: half a second.
    s->Deactivate();
    EXPECT_EQ(s->m_state, BSS_Retracting);
    // At 1/64 second a frame, 2 a second takes 1/32 off the scale, so going from 1 to 0 needs
    // exactly 32 updates.
    EXPECT_EQ(FramesIn(s, BSS_Retracting), 32);
    EXPECT_EQ(s->m_state, BSS_Off);
    EXPECT_EQ(s->m_scale, 0.0f);

    // With a delay it waits first; enabling and disabling the item do the same.
    BlasterShield* d = Shield("Delayed");
    d->Enable();
    EXPECT_EQ(d->m_state, BSS_Waiting);
    EXPECT_EQ(FramesIn(d, BSS_Waiting), 32) << "0.5 s";
    EXPECT_EQ(d->m_state, BSS_Deploying);
    // Disabling in mid-deployment goes through retracting, not straight to off.
    d->Disable();
    EXPECT_EQ(d->m_state, BSS_Retracting);
}

TEST_F(BlasterShieldTest, WhatBreaksItAndWhatDoesNot) {
    struct Blow {
        bool ownShot;  // sent by another entity, credited to the owner
        unsigned int type;
        float damage;
        unsigned int flinch;
    };
    struct Case {
        const char* what;
        const char* type;
        std::vector<Blow> blows;
        bool broken;
        float health;  // left when not broken
    } const cases[] = {
        {"two of the owner's own shots, whatever their damage", "Shield",
         {{true, DamageType_Blaster, 0, FR_None}, {true, DamageType_Blaster, 0, FR_None}}, true, 0},
        {"one of them", "Shield", {{true, DamageType_Blaster, 0, FR_None}}, false, 80},
        {"plain damage below the health", "Shield", {{false, DamageType_Blaster, 79, FR_None}}, false, 1},
        {"plain damage of the whole health", "Shield", {{false, DamageType_Blaster, 80, FR_None}}, true, 0},
        {"an immunity", "Shield", {{false, DamageType_Electricity, 500, FR_None}}, false, 80},
        {"a weakness", "Shield", {{false, DamageType_EMP, 0, FR_None}}, true, 0},
        {"a wall without the wall flinch", "Shield", {{false, DamageType_WorldCollision, 500, FR_Back}}, false, 80},
        {"a wall with it", "Shield", {{false, DamageType_WorldCollision, 0, FR_WallCollision}}, true, 0},
        {"a shrinking shield takes nothing", "Shrinking",
         {{true, DamageType_Blaster, 500, FR_None}, {true, DamageType_EMP, 500, FR_None},
          {false, DamageType_Blaster, 500, FR_None}},
         false, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh shield for each case, since lost health and counted shots carry over from blow
        // to blow.
        BlasterShield* s = Up(c.type);
        // The sender stays the same and the credited shooter varies. Credit to the owner marks a
        // shot sent back, which counts against m_numOwnShots, so two of them break the shield even
        // at zero damage.
        for (const Blow& b : c.blows) Hit(s, other, b.ownShot ? owner : other, b.type, b.damage, b.flinch);
        EXPECT_EQ(s->m_state, c.broken ? BSS_Broken : BSS_Up);
        if (!c.broken) {
            // Plain damage comes off the 80 health: 79 leaves 1, while 80 leaves nothing and
            // breaks the shield.
            EXPECT_EQ(s->m_health, c.health);
        }
    }

    // The owner's own blow passes the shield: answered with 2, no damage.
    BlasterShield* s = Up();
    // Here the owner is the sender as well as the shooter, which sets this blow apart from a shot
    // sent back: even 500 against 80 health does nothing.
    EXPECT_EQ(Hit(s, owner, owner, DamageType_Blaster, 500), 2u);
    EXPECT_EQ(s->m_health, 80.0f);
    EXPECT_EQ(s->m_state, BSS_Up);
    // A shield that is not up changes nothing, not even the answer.
    BlasterShield* off = Shield();
    EXPECT_EQ(Hit(off, owner, owner, DamageType_Blaster, 500), 0u);
    // This damage type breaks a shield that is up, so the state has to be checked before the
    // weakness.
    EXPECT_EQ(Hit(off, other, other, DamageType_EMP, 500), 0u);
    EXPECT_EQ(off->m_health, 80.0f);
    EXPECT_EQ(off->m_state, BSS_Off);
}

TEST_F(BlasterShieldTest, ABrokenShieldRegeneratesIntoWhatWasAskedLast) {
    for (bool deactivated : {false, true}) {
        SCOPED_TRACE(deactivated ? "deactivated while broken" : "left alone");
        BlasterShield* s = Up("Delayed");
        Hit(s, other, other, DamageType_Blaster, 80);
        ASSERT_EQ(s->m_state, BSS_Broken);
        // Deactivating a broken shield does not cut the regeneration short: it still takes the
        // full 64 frames, and the request decides which state follows.
        if (deactivated) s->Deactivate();
        EXPECT_EQ(FramesIn(s, BSS_Broken), 64) << "regenerationTime 1";
        // Left alone, the shield goes straight to deploying; the 0.5 second turn-on delay is not
        // waited out again.
        EXPECT_EQ(s->m_state, deactivated ? BSS_Off : BSS_Deploying);
        EXPECT_EQ(s->m_health, 80.0f);
        EXPECT_EQ(s->m_numOwnShots, 2);
        if (deactivated) continue;
        // It grows back at "deploymentRate" 4 from nothing: a quarter second.
        EXPECT_EQ(s->m_scale, 0.0f);
        // A rate of 4 a second adds 1/16 per update, so 16 updates take the scale from 0 to 1.
        EXPECT_EQ(FramesIn(s, BSS_Deploying), 16);
        EXPECT_EQ(s->m_state, BSS_Up);
    }
    // An activation while broken is kept for the regeneration.
    BlasterShield* s = Up("Delayed");
    Hit(s, other, other, DamageType_Blaster, 80);
    s->Deactivate();
    s->Activate();
    // The later activation replaces the deactivation as the request.
    EXPECT_EQ(s->m_requestedState, BSS_Waiting);
}

TEST_F(BlasterShieldTest, AWaryShieldDeploysOnTheFirstAlertFrame) {
    AlertBrain brain;
    // The owner borrows a brain that lives on this function's stack, so the old pointer has to be
    // put back before the function ends.
    IBrain* saved = owner->pBrain;
    owner->pBrain = &brain;
    BlasterShield* s = Shield("Wary");
    // While the owner is not alert, the activation is only remembered in m_activateWhenAlert, and
    // later updates look at the brain again.
    s->Activate();
    EXPECT_EQ(s->m_state, BSS_Off);
    EXPECT_TRUE(s->m_activateWhenAlert);
    for (int i = 0; i < 10; i++) s->Update();
    EXPECT_EQ(s->m_state, BSS_Off);
    brain.alert = true;
    s->Update();
    EXPECT_FALSE(s->m_activateWhenAlert);
    EXPECT_EQ(s->m_state, BSS_Up) << "activated and grown in the same update";
    // A deactivation drops a waiting activation.
    BlasterShield* w = Shield("Wary");
    // The owner has to be off alert again, or this activation would not be left waiting and there
    // would be nothing to drop.
    brain.alert = false;
    w->Activate();
    w->Deactivate();
    EXPECT_FALSE(w->m_activateWhenAlert);
    owner->pBrain = saved;
}

}  // namespace
