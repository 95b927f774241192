#pragma once
// A fighter with an AI brain and its move object facing a target that says
// which attacks it allows, for the tests of the AI's combat actions.
#include <gtest/gtest.h>

#include <memory>

#include "game/AI/AIData.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/EntityFixture.h"
#include "game/Messages/GameMessages.h"
#include "support/game/StateTestActor.h"

namespace aifighter {

// A target that answers MsgAreYouAttackable with the attack types it allows.
struct Target : StateTestActor {
    unsigned int allowed = AttackType_All;
    bool boss = false;
    Target() : StateTestActor(AA_Biped, {}) { sm.iState = ACTORSTATE_Idle; }
    bool IsBoss() const override { return boss; }
    void Message(QVMessage* m) override {
        if (m->eType == MSG_AreYouAttackable) static_cast<MsgAreYouAttackable*>(m)->uAttackTypes &= allowed;
    }
};

// A gun that is always ready and never fires on its own.
struct Gun : ProjectileWeapon {
    Gun() { pReflect = nullptr; }
    bool IsReady() override { return true; }
};

// A fighter with attack data, standing at the origin in its idle state; its
// brain runs actions as a test says (no goals) and chooses no weapon itself.
struct Fighter : StateTestActor {
    ActorAttackDataDefinition attackData;
    AIBrain ai;
    AIBrainData brainData;
    AIMoveObject* move = nullptr;
    AttachmentManager slots;
    Gun gun;
    ProjectileWeaponTemplateReflect gunType;
    ProjectileWeaponDescriptor gunDesc;
    bool hovering = false;

    Fighter() : StateTestActor(AA_Biped, {}) {
        desc.pAttackData = &attackData;
        // The template's defaults, as a type without these keys reads them.
        tmpl.fAI_MinMeleeAttackDistance = 2.0f;
        tmpl.fAI_MaxMeleeAttackDistance = 3.0f;
        tmpl.fAI_MaxSecondaryMeleeAttackDistance = -1.0f;
        tmpl.fAI_RangedAttackDistanceModifier = 0.5f;
        tmpl.fAI_WeaponSelectionTimer = 1.0f;
        tmpl.fAI_PauseBetweenMeleeAttacks = -1.0f;
        tmpl.damageThreshhold = 30.0f;
        ai.hActor = this;
        ai.pData = &brainData;
        brainData.flags = AIBF_Active;
        ai.m_iEnabledWeaponTypes = 0;
        pAIBrain = &ai;
        move = new (__FILE__, __LINE__) AIMoveObject(&ai, false);
        sm.iState = ACTORSTATE_Idle;
    }
    ~Fighter() override {
        delete move;
        desc.pAttackData = nullptr;
        pAttachments = nullptr;
        pAIBrain = nullptr;
    }
    bool IsHovering() const override { return hovering; }
    // Carries the gun (range 5000) as the active item.
    void Arm() {
        gunType.attachedType = AIT_ProjectileWeapon;
        gunDesc.pReflect = &gunType;
        gun.pDescriptor = &gunDesc;
        slots.AddItem(ItemLocation_Slot1, &gun, ItemType_Blaster, ItemLocation_None);
        pAttachments = &slots;
        activeItem = ItemLocation_Slot1;
    }
};

}  // namespace aifighter

class AIFighterTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        fighter = std::make_unique<aifighter::Fighter>();
        target = std::make_unique<aifighter::Target>();
    }
    void TearDown() override {
        target.reset();
        fighter.reset();
        EntityTest::TearDown();
    }
    // The target straight ahead (-z) at the distance.
    void Place(float distance) { target->m.SetTranslation(QVVector3(0, 0, -distance)); }

    std::unique_ptr<aifighter::Fighter> fighter;
    std::unique_ptr<aifighter::Target> target;
};
