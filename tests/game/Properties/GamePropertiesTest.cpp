/*
 * Builds props from ini text with components such as message handlers, timers and relay listeners,
 * drives them by messages, commands and frame updates, and checks what they did. Scripts in the
 * ini text mostly run a Recorder component whose entries collect in RecorderLog, so effects can be
 * read in the order they happened. Components hang on the descriptor while their changing values
 * belong to a prop, which is why commands and reads of instance data are made under a
 * PropertyContextHelper. The property classes and the resolver are set up before a test makes its
 * props.
 */
#include "game/Properties/GameProperties.h"

#include <set>
#include <string>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/MessageRelayProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/scene/QVSceneManager.h"

namespace {

using Log = std::vector<std::string>;

// The two lists grow together, so the same index in both belongs to one message.
struct PropertyTarget : public QVProp {
    std::vector<int> ids;
    std::vector<QVProp*> senders;
    void Message(QVMessage* m) override {
        ids.push_back(m->eType);
        senders.push_back(m->pSender);
    }
};

class GamePropertiesTest : public EntityTest {
protected:
    GameMessageStrings strings;

    void SetUp() override {
        EntityTest::SetUp();
        GameProperties_RegisterAll();
        QVSceneManager::PropResolver_Init();
        // Half a second per Update: the timer tests below count their frames by this step.
        gUpdateTimeDelta = 0.5f;
    }
    void TearDown() override {
        QVSceneManager::PropResolver_Deinit();
        EntityTest::TearDown();
    }
    TZPropEx* Make(const char* type, const char* instance = nullptr) { return Prop(Descriptor(type), instance); }
    void Send(TZPropEx* p, int id) {
        QVMessage m = {id, nullptr};
        p->Message(&m);
    }
    void Command(TZPropEx* p, const char* component, const char* command) {
        // A failed ASSERT leaves this helper alone, not the calling test, which then goes on
        // without the command having run.
        TZProperty* c = p->DescEx()->properties.Find(component);
        ASSERT_NE(c, nullptr) << component;
        // The component is reached through the descriptor, so the context has to say which prop's
        // instance data the command works on.
        PropertyContextHelper ctx(p);
        c->Command(c->ResolveCommand(command));
    }
    // The returned pointer is used after the context helper is gone. Tests keep it across updates
    // and commands and see the current values through it.
    template <class T>
    const typename T::InstanceData* Data(TZPropEx* p, const char* component) {
        PropertyContextHelper ctx(p);
        return Component<T>(p->DescEx(), component)->Instance();
    }
};

TEST_F(GamePropertiesTest, MessageHandlersAnswerTheirMessageWhileEnabled) {
    Load(R"([Door]
*Recorder = R
*MessageHandler = Open
{
    script = R c5
}
*MessageHandler = Shut
{
    message = close
    bEnabled = 0
    script = R c6
}
*MessageHandler = Nameless
{
    script = R c7
}
)");
    testing::internal::CaptureStdout();
    TZPropEx* p = Make("Door");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Nameless"), std::string::npos) << out;
    // Without a message key the component's own name is looked up as the message, so "Open"
    // becomes MSG_Open. "Shut" gets MSG_Close from its key, and "Nameless" matches no message, is
    // reported and ends up with MSG_None.
    EXPECT_EQ(Component<MessageHandlerProperty>(p->DescEx(), "Open")->messageID, MSG_Open);
    EXPECT_EQ(Component<MessageHandlerProperty>(p->DescEx(), "Shut")->messageID, MSG_Close);
    EXPECT_EQ(Component<MessageHandlerProperty>(p->DescEx(), "Nameless")->messageID, MSG_None);

    Send(p, MSG_Open);
    Send(p, MSG_Close);  // disabled by its type
    EXPECT_EQ(RecorderLog(), (Log{"R 5"}));
    Command(p, "Shut", "Trigger");  // the same number as "enable"
    Command(p, "Open", "disable");
    Send(p, MSG_Open);
    Send(p, MSG_Close);
    // Open is now disabled and adds nothing, while Shut was switched on by its command and answers
    // Close, so there is one new entry.
    EXPECT_EQ(RecorderLog(), (Log{"R 5", "R 6"}));
    Command(p, "Open", "enable");
    Send(p, MSG_Open);
    // A handler left at MSG_None still answers a message with that id, which is where "R 7" comes
    // from.
    Send(p, MSG_None);
    EXPECT_EQ(RecorderLog(), (Log{"R 5", "R 6", "R 5", "R 7"}));
}

// Writes its entry before calling the base class, so the shared log shows whether the prop was
// switched before or after the component's script ran.
struct EnableSpy : public TZPropEx {
    void Enable() override {
        RecorderLog().push_back("enabled");
        TZPropEx::Enable();
    }
    void Disable() override {
        RecorderLog().push_back("disabled");
        TZPropEx::Disable();
    }
};

TEST_F(GamePropertiesTest, EnableAndDisableSwitchThePropThenRunTheirScript) {
    Load(R"([Lamp]
*Recorder = R
*Enable = On
{
    script = R c1
}
*Disable = Off
{
    script = R c2
}
*Enable = Renamed
{
    message = Open
}
)");
    testing::internal::CaptureStdout();
    EnableSpy* p = Prop<EnableSpy>(Descriptor<TZPropExDescriptor, EnableSpy>("Lamp"));
    // The captured text is dropped; this test makes no claim about what loading prints.
    testing::internal::GetCapturedStdout();
    Send(p, MSG_Disable);
    EXPECT_FALSE(p->IsEnabled());
    // The prop is disabled at this point and must still take this message, or it could not be
    // switched on again by one.
    Send(p, MSG_Enable);
    EXPECT_TRUE(p->IsEnabled());
    Send(p, MSG_Open);  // "Renamed" answers nothing
    Send(p, MSG_Damage);
    EXPECT_EQ(RecorderLog(), (Log{"disabled", "R 2", "enabled", "R 1"}));
}

TEST_F(GamePropertiesTest, TimersFireOnceAfterTheirIntervalOfFrameTime) {
    Load(R"([Clock]
*Recorder = R
*Timer = Tick
{
    interval = 2.0
    bActive = 1
    script = R c3
}
*Timer = Random
{
    minInterval = 1.0
    maxInterval = 3.0
    script = R c4
}
[Inst]
RandomBActive = 1
tickinterval = 2.0
)");
    // A fixed seed makes the random interval repeatable, so the expected draw can be worked out
    // below.
    gViewSeed = 1234;
    TZPropEx* p = Make("Clock", "Inst");
    const TimerProperty::InstanceData* tick = Data<TimerProperty>(p, "Tick");
    const TimerProperty::InstanceData* random = Data<TimerProperty>(p, "Random");
    EXPECT_FLOAT_EQ(tick->currTime, 2.0f);
    EXPECT_TRUE(random->bActive) << "the instance key is the name and a suffix, in any case";
    // A local copy of the seed gives the same first draw. This holds as long as nothing draws from
    // gViewSeed before the Random timer does while the prop is made.
    int seed = 1234;
    EXPECT_FLOAT_EQ(random->currTime, QVRand_Float(&seed, 1.0f, 3.0f)) << "drawn from the shared seed";

    Log expected;
    for (int frame = 1; frame <= 12; frame++) {
        p->Update();
        // Tick starts at 2.0 and loses 0.5 a frame: 1.5, 1.0, 0.5, 0.0, then -0.5 in frame 5. It
        // fires on falling below zero, not on reaching it.
        if (frame == 5) expected.push_back("R 3");  // 2.5 s > 2.0 s; exactly 2.0 is not enough
    }
    // The Random timer fires in a frame that depends on the draw, so its entries are taken out
    // before the logs are compared.
    std::erase(RecorderLog(), std::string("R 4"));
    EXPECT_EQ(RecorderLog(), expected) << "once per start";
    // A timer that has fired rests below zero, which is also the state that Disable leaves behind.
    EXPECT_LT(tick->currTime, 0.0f);

    // Disable stops a counting timer; Activate restarts from the full interval.
    Command(p, "Tick", "Activate");
    p->Update();
    // One update has brought the timer to 1.5. Disable does not pause it there but drops it below
    // zero, so the next Activate starts again at 2.0.
    Command(p, "Tick", "Disable");
    EXPECT_LT(tick->currTime, 0.0f);
    Command(p, "Tick", "Activate");
    EXPECT_FLOAT_EQ(tick->currTime, 2.0f);
    // Trigger restarts too; the script runs through the component's Trigger only.
    Command(p, "Tick", "Trigger");
    EXPECT_FLOAT_EQ(tick->currTime, 2.0f);
    // Removes the entry of the first run, so the one found below can come from the direct Trigger
    // call alone.
    RecorderLog().clear();
    {
        PropertyContextHelper ctx(p);
        Component<TimerProperty>(p->DescEx(), "Tick")->Trigger();
    }
    EXPECT_EQ(RecorderLog(), (Log{"R 3"}));
}

TEST_F(GamePropertiesTest, TimerThatRestartsItselfKeepsRunning) {
    Load("[Loop]\n*Recorder = R\n*Timer = T\n{\ninterval = 1.0\nbActive = 1\nscript\n{\nR = c1\nT = Enable\n}\n}\n");
    TZPropEx* p = Make("Loop");
    // The timer goes 1.0, 0.5, 0.0, -0.5, so it fires in its third frame and its script sets it
    // back to 1.0. Nine frames therefore give firings in frames 3, 6 and 9.
    for (int i = 0; i < 9; i++) p->Update();  // 4.5 s
    EXPECT_EQ(RecorderLog().size(), 3u);
}

TEST_F(GamePropertiesTest, TimerNamesLongerThanTheirKeysAllowAreReportedAndTakeNoInstanceKeys) {
    // The name has 33 characters. The instance section does hold a matching Interval key with the
    // value 1, so an interval that stays at 4 shows that the key was not applied.
    const std::string name(33, 'T');
    Load("[Long]\n*Timer = " + name + "\n{\ninterval = 4\n}\n[Inst]\n" + name + "Interval = 1\n");
    testing::internal::CaptureStdout();
    TZPropEx* p = Make("Long", "Inst");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(name), std::string::npos) << out;
    EXPECT_FLOAT_EQ(Data<TimerProperty>(p, name.c_str())->minInterval, 4.0f);
}

TEST_F(GamePropertiesTest, SendMessageSendsItsBlockWhileEnabled) {
    Load(R"([Switch]
*SendMessage = Out
[Inst]
Out
{
    Script = Enable 101
    Script = Disable 102
}
)");
    PropertyTarget targets[2];
    for (int i = 0; i < 2; i++) {
        targets[i].uniqueID = 101 + i;
        QVSceneManager::PropResolver_Add(&targets[i], "t");
    }
    // The block is read from the instance section, from the entry that carries the component's
    // name "Out".
    TZPropEx* p = Make("Switch", "Inst");
    Command(p, "Out", "disable");
    Command(p, "Out", "send");
    EXPECT_TRUE(targets[0].ids.empty());
    Command(p, "Out", "enable");
    Command(p, "Out", "send");
    EXPECT_EQ(targets[0].ids, std::vector<int>{MSG_Enable});
    EXPECT_EQ(targets[1].ids, std::vector<int>{MSG_Disable});
    // The sender is the prop that owns the component.
    EXPECT_EQ(targets[0].senders, std::vector<QVProp*>{p});
    // Two Script lines make an inner node: the top bit plus a child count of 2.
    EXPECT_EQ(Data<SendMessageProperty>(p, "Out")->block.messageId, (int)0x80000002u);
}

TEST_F(GamePropertiesTest, RelayListenersKeepTheRelayFoundOrNull) {
    Load("[Ear]\n*MessageRelayListener = Relay\n[Known]\nRelay = 55\n[Unknown]\nRelay = 56\n[NotRelay]\nRelay = 57\n");
    MessageRelayProp relay;  // its blocks come from the test's heap
    relay.uniqueID = 55;
    PropertyTarget plain;  // a prop of that id that is no relay is not taken as one
    plain.uniqueID = 57;
    // The relay has to be in the resolver before the listeners are made, because they look it up
    // by id while they are being set up.
    QVSceneManager::PropResolver_Add(&relay, "r");
    QVSceneManager::PropResolver_Add(&plain, "p");
    GameplayTest::Descriptor<TZPropExDescriptor, TZPropEx>("Ear");
    // The three props share the one descriptor just added and differ in their instance section,
    // which names the relay id 55, 56 or 57.
    TZPropEx* known = Prop(descs.back(), "Known");
    TZPropEx* unknown = Prop(descs.back(), "Unknown");
    TZPropEx* notRelay = Prop(descs.back(), "NotRelay");
    EXPECT_EQ(Data<MessageRelayListenerProperty>(known, "Relay")->pRelay, &relay);
    EXPECT_EQ(relay.GetListener(0), known);
    // The listener that found its relay has entered itself there; the two that ended with null
    // have not.
    EXPECT_EQ(relay.listenerPropCount, 1);
    EXPECT_EQ(Data<MessageRelayListenerProperty>(unknown, "Relay")->pRelay, nullptr);
    EXPECT_EQ(Data<MessageRelayListenerProperty>(notRelay, "Relay")->pRelay, nullptr);
}

TEST_F(GamePropertiesTest, RegistrationIsOnceAndTheClassesNestAsDeclared) {
    std::vector<TZPropertyClassInfo*> before;
    for (TZPropertyClassInfo* c = TZPropExDescriptor::propertyClassRegistry.pClassInfoList; c; c = c->pNext)
        before.push_back(c);
    // SetUp has already registered the classes, so this is a repeated call. Comparing the list's
    // pointers in order catches added entries as well as replaced or reordered ones.
    GameProperties_RegisterAll();
    std::vector<TZPropertyClassInfo*> after;
    for (TZPropertyClassInfo* c = TZPropExDescriptor::propertyClassRegistry.pClassInfoList; c; c = c->pNext)
        after.push_back(c);
    EXPECT_EQ(before, after);
    for (const char* name :
         {"MessageHandler", "Timer", "SendMessage", "Disable", "Enable", "MessageRelayListener", "MessageForward"})
        EXPECT_NE(TZPropExDescriptor::propertyClassRegistry.Find(name), nullptr) << name;

    MessageForwardProperty forward;
    TimerProperty timer;
    EnableProperty enable;
    // The casts are tried on default-built components without a prop or descriptor, so the results
    // rest on the class chain alone. A forward is a kind of message handler, while a timer shares
    // just the script base with handlers.
    EXPECT_TRUE(property_cast<TZMessageHandlerProperty>(&forward));
    EXPECT_TRUE(property_cast<MessageHandlerProperty>(&forward));
    EXPECT_TRUE(property_cast<TZScriptProperty>(&timer));
    EXPECT_TRUE(property_cast<TZMessageHandlerProperty>(&enable));
    EXPECT_FALSE(property_cast<TZMessageHandlerProperty>(&timer));
}

TEST_F(GamePropertiesTest, ForwardTakesEveryMessageAndPassesItOnAsTheSender) {
    Load("[Fwd]\n*MessageForward = F\n");
    TZPropEx* p = Make("Fwd");
    MessageForwardProperty* f = Component<MessageForwardProperty>(p->DescEx(), "F");
    Send(p, MSG_Open);  // no target: nothing
    PropertyTarget target;
    f->pForwardTarget = &target;
    Send(p, MSG_Damage);
    Send(p, MSG_Open);
    // The Open sent before the target was set is missing here: it was dropped, not kept for later.
    EXPECT_EQ(target.ids, (std::vector<int>{MSG_Damage, MSG_Open}));
    // Send passes a null sender, so the forward must have put its own prop in.
    EXPECT_EQ(target.senders, (std::vector<QVProp*>{p, p}));
    f->pForwardTarget = p;  // to itself: dropped instead of recursing
    // No check follows, since returning from this call is the result being tested.
    Send(p, MSG_Open);
}

}  // namespace
