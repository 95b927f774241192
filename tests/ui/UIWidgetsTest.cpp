// Buttons and button groups: stepping the selection past disabled buttons,
// activation only on a fresh press of A, the tint and drawing order of
// selected buttons, and references that reach themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestInputHosts.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

namespace {

std::vector<std::string> sWidgetLog;

class CountingButton : public UIButton {
public:
    UI_DESCRIPTOR();
    void OnActivate() override {
        sWidgetLog.push_back(std::string("activate ") + GetName());
        UIButton::OnActivate();
    }
    void Draw(const RenderContext& ctx) override {
        sWidgetLog.push_back(std::string("draw ") + GetName());
        UIButton::Draw(ctx);
    }
};
UI_DEFINE_DESCRIPTOR(CountingButton, &UIButton::descriptor);

class UIWidgetsTest : public ::testing::Test {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UIButtonGroup* group = nullptr;

    void SetUp() override {
        sWidgetLog.clear();
        TestInputHosts_Start();
        UIControls_Setup();
        strings.Init(1024);
        previous = UIStringTable_SetCurrent(&strings);
        group = ui_cast<UIButtonGroup*>(UIButtonGroup::descriptor.CreateInstance());
    }
    void TearDown() override {
        group->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestInputHosts_Stop();
    }
    CountingButton* Button(const char* name, bool enabled = true) {
        CountingButton* b = ui_cast<CountingButton*>(CountingButton::descriptor.CreateInstance());
        b->SetName(name);
        b->bEnabled = enabled;
        group->AddBefore(nullptr, b);
        return b;
    }
};

TEST_F(UIWidgetsTest, SteppingSkipsDisabledButtonsAndWraps) {
    Button("B0", false);
    Button("B1");
    Button("B2");
    ASSERT_TRUE(group->SetSelection(2));
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SelectNext, 0), 1);
    EXPECT_EQ(group->selection, 1);
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SelectPrevious, 0), 1);
    EXPECT_EQ(group->selection, 2);
    EXPECT_FALSE(group->SetSelection(0));  // a disabled button is never selected
    EXPECT_EQ(group->selection, 2);
    EXPECT_TRUE(group->GetChild(2)->bSelected);
    EXPECT_FALSE(group->GetChild(1)->bSelected);
    group->SendScriptMessage(UIMSG_Disable, 0);
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SelectNext, 0), 0);  // a disabled group does not step
}

// "Select" sets the bit its argument names; an argument outside the word
// still selects the button but sets no bit.
TEST_F(UIWidgetsTest, SelectSetsTheBitItsArgumentNames) {
    const struct {
        int arg, bits;
    } cases[] = {{0, 1}, {1, 2}, {3, 8}, {31, (int)0x80000000u}, {-1, 0}, {32, 0}, {1000, 0}};
    for (const auto& c : cases) {
        CountingButton* b = Button("B");
        b->SendScriptMessage(UIMSG_Select, c.arg);
        EXPECT_TRUE(b->bSelected) << c.arg;
        EXPECT_EQ(b->selected, c.bits) << c.arg;
    }
}

TEST_F(UIWidgetsTest, AGroupWithoutASelectableButtonStopsAfterOneCycle) {
    Button("B0", false);
    Button("B1", false);
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SelectNext, 0), 0);
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SelectPrevious, 0), 0);
    EXPECT_EQ(group->selection, -1);
    // "Activate" without a selection does nothing.
    EXPECT_EQ(group->SendScriptMessage(UIMSG_Activate, 0), 1);
    EXPECT_TRUE(sWidgetLog.empty());
}

TEST_F(UIWidgetsTest, ActivateNeedsAFreshPressOfA) {
    Button("B0");
    Button("B1");
    group->SetSelection(1);
    std::string error;
    ASSERT_TRUE(WPADHostLoadScript("1 0 connect\n3 0 press A\n", &error)) << error;
    QVInput_Update();
    group->SendScriptMessage(UIMSG_Activate, 0);
    EXPECT_TRUE(sWidgetLog.empty());
    QVInput_Update();
    QVInput_Update();  // A went down on this read
    group->SendScriptMessage(UIMSG_Activate, 0);
    EXPECT_EQ(sWidgetLog, (std::vector<std::string>{"activate B1"}));
    QVInput_Update();  // still held: not fresh
    group->SendScriptMessage(UIMSG_Activate, 0);
    EXPECT_EQ(sWidgetLog.size(), 1u);
}

TEST_F(UIWidgetsTest, SelectedButtonsAreTintedAndDrawnLast) {
    Button("B0");
    Button("B1");
    Button("B2", false);
    group->SetSelection(0);
    group->Update();
    EXPECT_EQ(group->GetChild(0)->attributes.colour.z, 0.0f);  // selected: yellow
    EXPECT_EQ(group->GetChild(0)->attributes.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(group->GetChild(1)->attributes.colour.x, 0.4f);
    EXPECT_FLOAT_EQ(group->GetChild(2)->attributes.colour.x, 0.2f);  // disabled
    group->Draw(RenderContext());
    EXPECT_EQ(sWidgetLog, (std::vector<std::string>{"draw B1", "draw B2", "draw B0"}));
    // "SetSelection" from a file changes the selection and reports it.
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SetSelection, 1), 1);
    EXPECT_EQ(group->selection, 1);
    EXPECT_EQ(group->SendScriptMessage(UIMSG_SetSelection, 7), 0);
}

TEST_F(UIWidgetsTest, AReferenceThatReachesItselfIsDrawnOnce) {
    CountingButton* target = Button("Target");
    UIReference* self = ui_cast<UIReference*>(UIReference::descriptor.CreateInstance());
    target->AddBefore(nullptr, self);
    self->target = target;  // the target holds the reference: a loop
    // The target, then the reference's one copy of it: the copy's own reference stops.
    group->Draw(RenderContext());
    EXPECT_EQ(sWidgetLog, (std::vector<std::string>{"draw Target", "draw Target"}));
    sWidgetLog.clear();
    self->Draw(RenderContext());
    EXPECT_EQ(sWidgetLog, (std::vector<std::string>{"draw Target"}));
}

}  // namespace
