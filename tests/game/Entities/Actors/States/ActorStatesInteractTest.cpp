// Using an interact prop: the console-hack sequence, the prop type's own
// sequence with its repeated hold, the damage on the "Damage" event and the
// trigger and unlock on the way out.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "support/game/StateTestActor.h"

namespace interact {

// Drives an actor through the interact state against a prop that records what reaches it, then
// checks the slide-attack ability by itself. The fixture locks the prop as the interact target
// before a test enters the state; NextAnim then ends the playing animation and runs one update,
// which chooses the next step. Without a record the prop leaves the actor to its four hack
// animations, with one it supplies a start, a hold and an end. The locked target still counts
// after entry, so tests clear it midway to see the damage, the hold and the trigger stop.
constexpr int kDamageEvent = 27;

// A prop that counts the damage and triggers it receives (plain fields: the
// fixture's entities are not destroyed).
struct UsedProp : public InteractProp {
    int hits = 0;
    float damage = 0.0f;
    int triggers = 0;
    bool timeCompleted = false;
    InteractPropTemplateReflect record;
    bool hasRecord = false;
    // Both kinds of message are only tallied; nothing is passed on to InteractProp, so a hit or a
    // trigger has no effect beyond these counters.
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) {
            hits++;
            damage += static_cast<MsgDamage*>(m)->fDamageValue;
        }
        if (m->eType == MSG_Trigger) triggers++;
    }
    bool InteractTimeCompleted() override { return timeCompleted; }
    // Null until a test sets hasRecord, which is what selects the hack animations of the actor's
    // own descriptor instead of named ones.
    const InteractPropTemplateReflect* GetInteractTemplate() override { return hasRecord ? &record : nullptr; }
};

struct Hacker : StateTestActor {
    ActorTargetting targets{0};
    Hacker()
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"HackStart", 10}, {"HackCrouch", 10}, {"HackKneel", 10},
                                    {"HackEnd", 10}, {"UseStart", 10}, {"UseHold", 10}, {"UseEnd", 10}}) {
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pHackConsoleStart = anims.Find("HackStart");
        desc.anims.pHackConsoleCrouch = anims.Find("HackCrouch");
        desc.anims.pHackConsoleKneel = anims.Find("HackKneel");
        desc.anims.pHackConsoleEnd = anims.Find("HackEnd");
        pTargetting = &targets;
    }
    // Members are destroyed before the base destructor runs, so the pointer is cleared here and
    // the base never sees a targetting object that is gone.
    ~Hacker() override { pTargetting = nullptr; }
    // One frame after the playing animation has ended.
    void NextAnim() {
        // The order matters: the update acts on an animation that has already ended. Swapped, the
        // sequence would advance one call late.
        FinishAnim();
        sm.Update();
    }
    // Replaces the whole mask with one bit, e.g. 27 gives 1 << 27, and a negative id clears it.
    // The bit stays set over later updates until it is replaced.
    void FireEvent(int id) { anims.Script()->eventMask = id < 0 ? 0 : 1ull << id; }
};

class InteractTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load("[Plain]\n");
        prop = Entity<UsedProp>(Descriptor<InteractPropDescriptor, UsedProp>("Plain"));
        // The state takes its prop from this handle, so it has to be set before any test enters
        // the interaction.
        a.targets.targetDataInteract.hLockedTarget = prop;
    }
    UsedProp* prop = nullptr;
    Hacker a;
};

}  // namespace interact

using namespace interact;

TEST_F(InteractTest, ConsoleHackPlaysFourAnimationsThenIdlesAndTriggersTheProp) {
    // The prop stands at x = 300 and the interaction point at x = 100, so an actor placed on the
    // point has the prop along +x, the direction of the expected yaw.
    prop->pLocalToWorld->SetTranslation(QVVector3(300, 0, 0));
    a.vInteractPos = QVVector3(100, 0, 0);
    a.Enter(ACTORSTATE_Interact);
    EXPECT_TRUE(a.targets.lockMask & TTM_Interact);
    EXPECT_EQ(a.m_pInteractProp, prop);
    EXPECT_NEAR(a.body.GetPosition().x, 100.0f, 1e-3f) << "placed at the interaction point";
    EXPECT_NEAR(a.fYaw, TZMath_GetYaw(QVVector3(1, 0, 0)), 1e-4f) << "facing the prop";
    EXPECT_NEAR(a.fTargetYaw, a.fYaw, 1e-6f);
    // The first animation starts on entry, so three advances complete the list of four. The fifth
    // step, below, leaves the state, and only then is the prop triggered.
    std::vector<QVAnim*> played{a.Playing()};
    for (int i = 0; i < 3; i++) {
        a.NextAnim();
        played.push_back(a.Playing());
    }
    EXPECT_EQ(played, (std::vector<QVAnim*>{a.anims.Find("HackStart"), a.anims.Find("HackCrouch"),
                                             a.anims.Find("HackKneel"), a.anims.Find("HackEnd")}));
    EXPECT_EQ(prop->triggers, 0);
    a.NextAnim();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(prop->triggers, 1);
    EXPECT_FALSE(a.targets.lockMask & TTM_Interact);
}

TEST_F(InteractTest, LeavingDuringTheKneelStartsTheEndAndResetsTheItems) {
    AttachedItem item;
    AttachmentManager items;
    items.AddItem(ItemLocation_Slot4, &item, ItemType_None, ItemLocation_None);
    a.pAttachments = &items;
    a.Enter(ACTORSTATE_Interact);
    EXPECT_EQ(item.m_responseType, 2u);
    a.NextAnim();
    a.NextAnim();
    // Two advances from index 0 reach the kneel at index 2. The check is an ASSERT because the
    // rest of the test only means something from that step.
    ASSERT_EQ(a.iCurrentInteractAnimation, 2);
    a.sm.SetState(ACTORSTATE_Fall, false);  // knocked away
    EXPECT_EQ(a.Playing(), a.anims.Find("HackEnd"));
    EXPECT_EQ(prop->triggers, 1);
    EXPECT_EQ(item.m_responseType, 0u);
    // The manager is a local and the actor belongs to the fixture, so the actor outlives it and
    // must not keep the pointer.
    a.pAttachments = nullptr;
}

TEST_F(InteractTest, DamageEventHurtsOnlyALockedTarget) {
    a.Enter(ACTORSTATE_Interact);
    a.FireEvent(kDamageEvent);
    a.sm.Update();
    EXPECT_EQ(prop->hits, 1);
    EXPECT_EQ(prop->damage, 500.0f);
    // The event bit is still set here, so the missing target alone keeps the second update from
    // adding another 500.
    a.targets.targetDataInteract.hLockedTarget = nullptr;
    a.sm.Update();
    EXPECT_EQ(prop->hits, 1) << "no target, no damage";
    a.FireEvent(-1);
    a.sm.SetState(ACTORSTATE_Idle, false);
    EXPECT_EQ(prop->triggers, 0) << "no target to trigger";
}

TEST_F(InteractTest, ConsoleHackHoldsTheSequenceUntilItsTargetIsGone) {
    prop->m_pConsoleHack = reinterpret_cast<Property_ConsoleHack*>(prop);  // any non-null Property
    a.Enter(ACTORSTATE_Interact);
    // The animation has ended, yet the index stays at 0: while the locked prop has a console hack,
    // the end of an animation does not advance the sequence.
    a.NextAnim();
    EXPECT_EQ(a.iCurrentInteractAnimation, 0) << "the console hack drives the interaction";
    // The target vanishes: what was its prop no longer holds the sequence.
    a.targets.targetDataInteract.hLockedTarget = nullptr;
    a.NextAnim();
    EXPECT_EQ(a.iCurrentInteractAnimation, 1);
    EXPECT_EQ(a.m_pInteractProp, nullptr);
    prop->m_pConsoleHack = nullptr;
}

TEST_F(InteractTest, PropSequenceRepeatsItsHoldUntilTheTimeRunsOut) {
    prop->hasRecord = true;
    prop->record.StartActorAnimationName = "UseStart";
    prop->record.HoldActorAnimationName = "UseHold";
    prop->record.EndActorAnimationName = "UseEnd";
    a.Enter(ACTORSTATE_Interact);
    EXPECT_EQ(a.Playing(), a.anims.Find("UseStart"));
    // The index stays at 1 however often the hold ends; only InteractTimeCompleted lets the
    // sequence move on. Three rounds show that the hold is repeated and not merely played once.
    for (int i = 0; i < 3; i++) {
        a.NextAnim();
        EXPECT_EQ(a.Playing(), a.anims.Find("UseHold"));
        EXPECT_EQ(a.iCurrentInteractAnimation, 1);
    }
    prop->timeCompleted = true;
    a.NextAnim();
    EXPECT_EQ(a.Playing(), a.anims.Find("UseEnd"));
    a.NextAnim();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(prop->triggers, 1);
}

namespace interact {
// An enemy whose slide-target Property names a set-up, or none.
struct SlideTargetActor : StateTestActor {
    const char* setupName = nullptr;
    int asked = 0;
    SlideTargetActor() : StateTestActor(AA_Biped, {}) {}
    void Message(QVMessage* m) override {
        if (m->eType != MSG_GetSlideTargetCallbackName) return;
        asked++;
        // The answer goes back through the message itself; a null name means that the actor offers
        // no set-up.
        static_cast<MsgString*>(m)->pStr = setupName;
    }
};
}  // namespace interact

TEST(SlideAttackAbility, AsksItsOwnerForTheSetUpAndKeepsTheLastRider) {
    SlideTargetActor enemy;
    SlideAttackAbility ability(&enemy);
    // The question is put by the constructor, once, so the owner must be able to answer before the
    // ability is built.
    EXPECT_EQ(enemy.asked, 1);
    EXPECT_EQ(ability.pSetup, nullptr) << "no set-up named";
    StateTestActor first(AA_Biped, {}), second(AA_Biped, {});
    ability.AttachActor(&first, 0);  // without a set-up: only the rider is kept
    EXPECT_EQ(ability.m_hRider.pActor, &first);
    // A second rider replaces the first without any detach in between.
    ability.AttachActor(&second, 0);
    EXPECT_EQ(ability.m_hRider.pActor, &second);
}
