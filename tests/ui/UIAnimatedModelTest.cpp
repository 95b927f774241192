// A menu model that plays its animation script, on the sample disc's biped:
// the script's mesh and animation make the model, its first animation plays
// one frame an update while the object is enabled, and freeing the resources
// lets the model go.
#include <gtest/gtest.h>

#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/SampleDisc.h"
#include "ui/UIWidgets.h"

namespace {

// The fixture installs its own string table as the current one and keeps the previous table to put
// back afterwards.
class UIAnimatedModelTest : public ::testing::Test {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UIAnimatedModel* model = nullptr;

    void SetUp() override {
        // If this fails, the test body is skipped but TearDown still runs, with model still null;
        // hence the check there.
        ASSERT_TRUE(UseSampleDiscData());
        GXHostReset();
        QVView_InitModule();
        Texture::InitModule();
        Animation_InitModule();
        QVAnimScript_InitModule();
        QVMaterial_InitModule();
        QVModel_InitModule();
        strings.Init(1024);
        previous = UIStringTable_SetCurrent(&strings);
        model = ui_cast<UIAnimatedModel*>(UIAnimatedModel::descriptor.CreateInstance());
        // One update stands for a thirtieth of a second. TearDown sets the step back to 0 so that
        // it does not leak into other tests.
        gUpdateTimeDelta = 1.0f / 30.0f;
    }
    void TearDown() override {
        if (model) {
            // Runs a second time after the first test, which has already freed the resources, and
            // without a model after the second, so it has to accept both.
            model->FreeResources();
            model->Destroy();
        }
        // Destroyed models are removed here, while the model, material and animation modules they
        // were made with are still up.
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        // The previous table goes back before this one is shut down, so the current table is never
        // one that has been deinitialised.
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        QVModel_DeinitModule();
        QVMaterial_DeinitModule();
        QVAnimScript_DeinitModule();
        Animation_DeinitModule();
        QVView_InitModule();
        GXHostReset();
        QVArchive_DeinitModule();
        File_InitModule();
        DVDHostReset();
        gUpdateTimeDelta = 0.0f;
    }
};

TEST_F(UIAnimatedModelTest, PlaysItsFirstAnimationWhileEnabled) {
    model->SetModelName("TestBiped");
    model->LoadResources();
    ASSERT_NE(model->pModel, nullptr) << "the script's mesh and animation make the model";
    ASSERT_NE(model->animScript.currAnim.pQVAnim, nullptr) << "its first animation is started";
    EXPECT_EQ(model->animScript.GetAnim(0), model->animScript.currAnim.pQVAnim);
    // Frames are compared with this one and not with a fixed number, so the test holds whatever
    // frame the animation starts on.
    const int start = model->animScript.GetCurrentFrame();
    for (int i = 0; i < 10; i++) model->Update();
    const int played = model->animScript.GetCurrentFrame();
    EXPECT_GT(played, start);
    // The updates go on being called; it is the flag alone that must stop the frame from moving.
    model->bEnabled = false;
    for (int i = 0; i < 10; i++) model->Update();
    EXPECT_EQ(model->animScript.GetCurrentFrame(), played) << "a disabled model holds its pose";
    model->FreeResources();
    EXPECT_EQ(model->pModel, nullptr);
    // pModel is null by now, and an update that still used it would crash here.
    model->Update();  // nothing to play
}

// Loading a script that cannot be found must leave pModel null, and the update after it must cope
// with an object that never had a model.
TEST_F(UIAnimatedModelTest, AScriptNotOnTheDiscMakesNoModel) {
    model->SetModelName("NoSuchScript");
    model->LoadResources();
    EXPECT_EQ(model->pModel, nullptr);
    model->Update();
}

}  // namespace
