// Widgets on the sample disc's data: a menu model that plays its animation
// script (the biped's: the script's mesh and animation make the model, its
// first animation plays one frame an update while the object is enabled, and
// freeing the resources lets the model go), and a button whose extent follows
// its label as the menu font shrinks it into its box.
#include <gtest/gtest.h>

#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/SampleDiscModels.h"
#include "ui/UIWidgets.h"

namespace {

class UISampleDiscWidgets : public ::testing::Test {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UIAnimatedModel* model = nullptr;

    void SetUp() override {
        ASSERT_TRUE(StartSampleDiscModels());
        strings.Init(1024);
        previous = UIStringTable_SetCurrent(&strings);
        model = ui_cast<UIAnimatedModel*>(UIAnimatedModel::descriptor.CreateInstance());
        gUpdateTimeDelta = 1.0f / 30.0f;
    }
    void TearDown() override {
        if (model) {
            model->FreeResources();
            model->Destroy();
        }
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        StopSampleDiscModels();
        gUpdateTimeDelta = 0.0f;
    }
};

TEST_F(UISampleDiscWidgets, PlaysItsFirstAnimationWhileEnabled) {
    model->SetModelName("TestBiped");
    model->LoadResources();
    ASSERT_NE(model->pModel, nullptr) << "the script's mesh and animation make the model";
    ASSERT_NE(model->animScript.currAnim.pQVAnim, nullptr) << "its first animation is started";
    EXPECT_EQ(model->animScript.GetAnim(0), model->animScript.currAnim.pQVAnim);
    const int start = model->animScript.GetCurrentFrame();
    for (int i = 0; i < 10; i++) model->Update();
    const int played = model->animScript.GetCurrentFrame();
    EXPECT_GT(played, start);
    model->bEnabled = false;
    for (int i = 0; i < 10; i++) model->Update();
    EXPECT_EQ(model->animScript.GetCurrentFrame(), played) << "a disabled model holds its pose";
    model->FreeResources();
    EXPECT_EQ(model->pModel, nullptr);
    model->Update();  // nothing to play
}

TEST_F(UISampleDiscWidgets, AScriptNotOnTheDiscMakesNoModel) {
    model->SetModelName("NoSuchScript");
    model->LoadResources();
    EXPECT_EQ(model->pModel, nullptr);
    model->Update();
}

// A label wider than its box is shrunk by the font to fit, and the button's
// extent shrinks with it; a label that fits keeps its width.
TEST_F(UISampleDiscWidgets, AButtonsExtentTakesTheScaleItsLabelIsFittedWith) {
    struct Case {
        const char* text;
        bool shrunk;
    } const cases[] = {{"OK", false}, {"A label far too long for its little box", true}};
    for (const Case& c : cases) {
        UIButton* button = ui_cast<UIButton*>(UIButton::descriptor.CreateInstance());
        UIText* label = ui_cast<UIText*>(UIText::descriptor.CreateInstance());
        label->SetFontName("UIFont");
        label->SetText(c.text);
        label->attributes.width = 120.0f;
        label->attributes.height = 48.0f;  // the font's line fits
        label->attributes.scale = 1.0f;
        button->AddBefore(nullptr, label);
        label->LoadResources();
        ASSERT_NE(label->pFont, nullptr) << "the sample disc's menu font";
        const float natural = label->GetStringWidth();
        const QVVector4 extent = button->GetBasicExtent();
        if (c.shrunk) {
            EXPECT_GT(natural, 120.0f) << c.text;
            EXPECT_LT(extent.z, natural * 0.99f) << c.text;
            EXPECT_LT(extent.w, 48.0f) << c.text;
        } else {
            EXPECT_FLOAT_EQ(extent.z, natural) << c.text;
            EXPECT_FLOAT_EQ(extent.w, 48.0f) << c.text;
        }
        label->FreeResources();
        button->Destroy();
    }
}

}  // namespace
