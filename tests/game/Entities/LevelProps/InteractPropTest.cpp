// Interact props built from inline records: the answer to an actor's use,
// the prompt and the trigger message, the interaction time.
#include "game/Entities/LevelProps/InteractProp.h"

#include <string>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestPropertyBlock.h"

namespace interactprop {
namespace {

// Stores event names in arrival order, so a test can check both which events were raised and that
// none were.
struct EventNames : public CountingProperty {
    std::vector<std::string> events;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) events.push_back(static_cast<MsgString*>(msg)->pStr);
        CountingProperty::Message(msg);
    }
};

class InteractPropTest : public EntityTest {
protected:
    // The records passed in must contain a [Lever] section, because the descriptor is looked up by
    // that name.
    InteractProp* Make(const char* records) {
        Load(records);
        return Prop<InteractProp>(Descriptor<InteractPropDescriptor, InteractProp>("Lever"));
    }
};

TEST_F(InteractPropTest, TheRecordGivesTheTimeTheIgnoredActorTypeAndTheActorAnimations) {
    InteractProp* p = Make("[Lever]\ninteractTime = 2.5\neIgnoreActorType = AT_Vehicle\nHoldActorAnimationName = Pull\n");
    EXPECT_FLOAT_EQ(p->m_fInteractTime, 2.5f);
    EXPECT_EQ(p->m_ignoreActorType, (int)AT_Vehicle);
    ASSERT_NE(p->GetInteractTemplate(), nullptr);
    EXPECT_STREQ(p->GetInteractTemplate()->HoldActorAnimationName, "Pull");
    EXPECT_TRUE(p->m_enablePrompt);
    // Zeroed first, so the entity pointer can only be the prop's own answer.
    MsgIsType q = {};
    q.eType = MSG_IsTypeInteract;
    p->Message(&q);
    EXPECT_EQ(q.m_pEntity, p);
}

TEST_F(InteractPropTest, AUseIsGrantedAndWithoutAnEnterAnimationThePropStaysIdle) {
    InteractProp* p = Make("[Lever]\n");
    // Zeroing leaves m_bSuccessful false, which makes the check below show that a stop request is
    // not granted.
    MsgInteracting stop = {};
    stop.eType = MSG_Interacting;
    stop.m_bStopInteracting = true;
    p->Message(&stop);
    EXPECT_FALSE(stop.m_bSuccessful) << "a stop changes nothing";
    EXPECT_TRUE(p->m_enablePrompt);

    MsgInteracting use = {};
    use.eType = MSG_Interacting;
    p->Message(&use);
    EXPECT_TRUE(use.m_bSuccessful);
    EXPECT_FALSE(p->m_enablePrompt) << "used once, no prompt";
    EXPECT_TRUE(p->bEventDestroyOverride);
    gUpdateTimeDelta = 0.5f;
    // Six updates of 0.5 s make 3 s, time enough for a stage change or a running timer to show
    // itself.
    for (int i = 0; i < 6; i++) p->Update();
    EXPECT_EQ(p->eCurrentAnimationStage, AnimationStage_Idle);
    EXPECT_FALSE(p->InteractTimeCompleted()) << "the interact stage never began";
}

TEST_F(InteractPropTest, TheInteractionTimeRestartsWhenTheUseBegins) {
    InteractProp* p = Make("[Lever]\ninteractTime = 1\n");
    gUpdateTimeDelta = 1.0f;
    // Five updates of 1 s are well past the interactTime of 1. If idle time counted, the
    // interaction would be complete the moment it was granted.
    for (int i = 0; i < 5; i++) p->Update();  // idle for 5 s
    MsgInteracting use = {};
    use.eType = MSG_Interacting;
    p->Message(&use);
    EXPECT_FLOAT_EQ(p->m_fInteractTime, 1.0f) << "not already used up by the wait";
    EXPECT_FALSE(p->InteractTimeCompleted());
}

TEST_F(InteractPropTest, TheTriggerMessageRaisesOnEndUnlessItOnlyReEnablesThePrompt) {
    InteractProp* p = Make("[Lever]\n");
    EventNames log;
    TestPropertyBlock block({{"Log", &log}});
    // The block is a local of this test, while the prop lives on until the fixture is torn down,
    // so the pointer has to be cleared again at the end.
    p->pProperties = block.Get();
    QVMessage trigger{MSG_Trigger, nullptr};
    // The same trigger is sent twice with no flag reset by the test in between. The first only
    // brings the prompt back; the second raises onEnd.
    p->m_ignoreTriggerMessage = true;
    p->m_enablePrompt = false;
    p->Message(&trigger);
    EXPECT_TRUE(p->m_enablePrompt);
    EXPECT_TRUE(log.events.empty());
    p->Message(&trigger);
    EXPECT_EQ(log.events, std::vector<std::string>{"onEnd"});
    p->pProperties = nullptr;
}

}  // namespace
}  // namespace interactprop
