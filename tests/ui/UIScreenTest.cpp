// The screen stack: requests, the exit handshake, entering and the limits of
// the nine slots; the animated screens' answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/core/FrameGlobals.h"
#include "ui/UIWidgets.h"

namespace {

std::vector<std::string> sScreenLog;

// A screen that writes down its enters and exits.
class LoggingScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    int OnEnter() override {
        sScreenLog.push_back(std::string("enter ") + GetName());
        return UIScreen::OnEnter();
    }
    int OnExit() override {
        sScreenLog.push_back(std::string("exit ") + GetName());
        return UIScreen::OnExit();
    }
};
UI_DEFINE_DESCRIPTOR(LoggingScreen, &UIScreen::descriptor);

class UIScreenTest : public ::testing::Test {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;

    void SetUp() override {
        sScreenLog.clear();
        gUpdateTimeDelta = 1.0f / 60.0f;
        strings.Init(1024);
        previous = UIStringTable_SetCurrent(&strings);
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    }
    void TearDown() override {
        system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
    }
    template <class T = LoggingScreen>
    T* Screen(const char* name) {
        T* s = ui_cast<T*>(T::descriptor.CreateInstance());
        s->SetName(name);
        system->AddBefore(nullptr, s);
        return s;
    }
};

TEST_F(UIScreenTest, ThreePushesInOneFrameStackUpAndOnlyTheLastIsEntered) {
    UIScreen *a = Screen("A"), *b = Screen("B"), *c = Screen("C");
    system->PushScreen("A");
    system->PushScreen("B");
    system->PushScreen("C");
    EXPECT_EQ(system->stackLevel, 3);
    EXPECT_EQ(system->screenStack[0], nullptr);
    EXPECT_EQ(system->screenStack[1], a);
    EXPECT_EQ(system->screenStack[2], b);
    EXPECT_EQ(system->screenStack[3], c);
    system->Update();
    EXPECT_EQ(sScreenLog, (std::vector<std::string>{"enter C"}));
    // A pop exits C and enters B within one update: a plain screen answers at once.
    sScreenLog.clear();
    system->SendScriptMessage(UIMSG_PopScreen, 0);
    system->Update();
    EXPECT_EQ(sScreenLog, (std::vector<std::string>{"exit C", "enter B"}));
    EXPECT_EQ(system->GetCurrentScreen(), b);
    EXPECT_EQ(system->lastScreen, c);
    // A clear at level 2 leaves only slot 0.
    UIScreen* x = Screen("X");
    system->ClearStack(x);
    system->Update();
    EXPECT_EQ(system->stackLevel, 0);
    EXPECT_EQ(system->screenStack[0], x);
    for (int i = 1; i < UISYSTEM_STACK_SIZE; i++) EXPECT_EQ(system->screenStack[i], nullptr) << i;
    EXPECT_EQ(sScreenLog.back(), "enter X");
}

TEST_F(UIScreenTest, RepeatedAndReplacedRequestsExitTheTopOnce) {
    Screen("Top");
    Screen("A");
    Screen("B");
    system->ChangeScreen("Top");
    system->Update();
    sScreenLog.clear();
    system->PushScreen("A");
    system->PushScreen("A");  // the same request again is ignored
    system->PushScreen("B");  // a new one replaces it
    system->Update();
    EXPECT_EQ(sScreenLog, (std::vector<std::string>{"exit Top", "enter B"}));
    EXPECT_EQ(system->stackLevel, 1);
    EXPECT_STREQ(system->GetCurrentScreen()->GetName(), "B");
    EXPECT_EQ(system->transition, 0);
}

TEST_F(UIScreenTest, APlacedScreenIsNotDrawnBeforeItIsEntered) {
    Screen("A");
    system->PushScreen("A");
    EXPECT_TRUE(system->bEnterScreen);
    system->Update();
    EXPECT_FALSE(system->bEnterScreen);
    // A push of an unknown name puts an empty slot on top: nothing entered.
    system->PushScreen("Nothing");
    system->Update();
    EXPECT_EQ(system->GetCurrentScreen(), nullptr);
    EXPECT_EQ(system->transition, 0);
}

// The stack never goes past its nine slots nor below its first.
TEST_F(UIScreenTest, PushPastTheLastSlotAndPopBelowTheFirstAreRefused) {
    Screen("S");
    testing::internal::CaptureStdout();
    system->SendScriptMessage(UIMSG_PopScreen, 0);  // nothing below slot 0
    EXPECT_EQ(system->stackLevel, 0);
    for (int i = 0; i < 12; i++) {
        system->PushScreen("S");
        system->Update();
        system->transition = 0;  // let the same screen be pushed again
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(system->stackLevel, UISYSTEM_STACK_SIZE - 1);
    EXPECT_NE(out.find("the screen stack is full"), std::string::npos) << out;
    EXPECT_NE(out.find("pop refused"), std::string::npos) << out;
}

TEST_F(UIScreenTest, TransitionScreensAnswerAClearAtOnceAndAPushAfterSliding) {
    TransitionScreen* t = Screen<TransitionScreen>("T");
    Screen("Next");
    system->ChangeScreen("T");
    system->Update();
    EXPECT_EQ(t->displacement, -1.0f + 1.0f / 60.0f / 0.125f);  // entering slides in from the left
    for (int i = 0; i < 10; i++) system->Update();
    EXPECT_EQ(t->displacement, 0.0f);
    EXPECT_EQ(t->transition, 0u);

    system->PushScreen("Next");
    int updates = 0;
    while (system->GetCurrentScreen() == t && updates < 100) {
        system->Update();
        updates++;
    }
    // 0.125 s of sliding at 1/60 s a frame, then the answer on the next update.
    EXPECT_GE(updates, 8);
    EXPECT_LE(updates, 10);
    EXPECT_EQ(t->displacement, 1.0f);

    UIScreen* x = Screen("X");
    system->ChangeScreen("T");
    system->Update();
    system->ClearStack(x);
    system->Update();
    EXPECT_EQ(system->GetCurrentScreen(), x);  // answered within the same update
}

}  // namespace
