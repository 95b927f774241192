// The world's part of the frame's draw: the order of the scene's layers, the
// water between the props below and above it, and the screen capture before
// the props drawn very last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Effects/Screen/GameCapture.h"
#include "game/Entities/Core/World.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/TestScene.h"

namespace {

// A scene that writes down what the world asks it to draw, with the number
// of frame copies made so far.
class DrawOrderScene : public TestSceneManager {
public:
    std::vector<std::string> calls;
    void Note(const std::string& what) {
        calls.push_back(what + (GXHostCount(GXCMD_CopyTex) ? " after the capture" : ""));
    }
    void CalculateVisibility(bool underWater) override { Note(underWater ? "visibility under water" : "visibility"); }
    void DrawEnvironment() override { Note("environment"); }
    void DrawViZoneTerrain(int first, int last) override {
        Note("terrain " + std::to_string(first) + "-" + std::to_string(last));
    }
    void DrawProps(int layer) override { Note("props " + std::to_string(layer)); }
    void DrawWater() override { Note("water"); }
    void PostDrawWater() override { Note("water finish"); }
};

TEST(WorldDraw, LayersWaterAndTheCaptureComeInTheirOrder) {
    const Display savedDisplay = gDisplay;
    const bool omnisSuspended = bSuspendAll_OmniLights;
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GPInit(nullptr);  // the capture buffer
    GXHostReset();
    QVView_InitModule();
    Texture::InitModule();
    QVMaterial_InitModule();
    GameCapture capture;
    capture.Init(256, 128);
    ASSERT_EQ(GameCapture::Get(), &capture);
    ASSERT_NE(capture.pScreenCapture, nullptr);
    DrawOrderScene scene;
    gQV = &scene;
    World* world = new World;
    GXHostClearLog();
    EXPECT_TRUE(world->Draw());
    const std::vector<std::string> expected = {
        "visibility", "environment", "terrain 0-5", "props 0", "terrain 6-6", "props 1", "water",
        "props 2", "water finish", "props 3", "props 4 after the capture",
    };
    EXPECT_EQ(scene.calls, expected);
    EXPECT_FALSE(capture.bLocked) << "unlocked after the capture";

    // A persistent capture keeps its picture: the frame is not copied over it.
    capture.bPersistLocked = true;
    scene.calls.clear();
    GXHostClearLog();
    world->Draw();
    EXPECT_EQ(scene.calls.back(), "props 4");
    delete world;
    gQV = nullptr;
    capture.Deinit();
    QVMaterial_DeinitModule();
    QVView_InitModule();
    GXHostReset();
    gDisplay = savedDisplay;
    OmniLight_SuspendAll(omnisSuspended);
}

}  // namespace
