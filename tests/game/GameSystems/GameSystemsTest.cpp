#include "game/GameSystems/GameSystems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gNotes;

// Only the managers' own steps, in the order they ran.
std::vector<std::string> Steps(const std::vector<std::string>& notes) {
    std::vector<std::string> out;
    for (const std::string& n : notes)
        if (n.find("::Init") != std::string::npos || n.find("::Deinit") != std::string::npos ||
            n.find("()") != std::string::npos || n.find("Table") != std::string::npos)
            out.push_back(n);
    return out;
}

class GameSystemsTest : public ::testing::Test {
protected:
    static constexpr int kSize = 1 << 20;
    void SetUp() override {
        QVHeap::InitModule();
        mem = aligned_alloc(64, kSize);
        heap.Init(kSize, 8, "Global", mem, false);
        heap.Push();
        gNotes.clear();
        gShellNeighbours.Note = [](const char* what) { gNotes.push_back(what); };
    }
    void TearDown() override {
        gShellNeighbours = kShellNeighboursDefault;
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }
    void* mem = nullptr;
    QVHeap heap;
};

TEST_F(GameSystemsTest, ManagersStartAndStopInTheirOrder) {
    // A second aggregate beside the program's: its managers register
    // themselves in its place while it lives.
    GameSystems* gs = new GameSystems;
    std::vector<std::string> built = Steps(gNotes);
    ASSERT_GE(built.size(), 4u);
    EXPECT_EQ(built[0], "ActionPointManager()");
    EXPECT_EQ(built[4], "PropertySystem()");  // the real managers before it note nothing
    EXPECT_EQ(VibrationManager::Get(), &gs->vibrationManager);
    EXPECT_EQ(built.back(), "CreditsLayer()");
    EXPECT_EQ(ActionPointManager::pInstance, &gs->actionPointManager);
    EXPECT_EQ(gs->worldInfo.aiHeapInfo.size, 400000);
    EXPECT_EQ(gs->worldInfo.aiHeapInfo.numTAllocs, 250);
    EXPECT_EQ(gs->view.GetNumValid(), 0);

    gNotes.clear();
    gs->Init();
    EXPECT_EQ(Steps(gNotes),
              (std::vector<std::string>{
                  "PZHud()", "PZHud::Init", "CameraManager::Init",
                  "TargetFrustumManager::Init", "PlayerManager::Init", "NodeGraphManager::Init",
                  "CollisionManager::Init", "LineManager::Init", "JumpSplineManager()", "GameSceneManager()",
                  "ActionPointManager::Init", "CoverPointManager::Init", "WaterVolumeManager::Init",
                  "NQScreenEffectManager::Init", "ScorchTrailPool::Init", "WeaponTrailPool::Init",
                  "PropertySystem::Init", "InstantChallengeManager::Init", "ShapedTrailFXManager::Init",
                  "VISFXManager::Init", "ForceCollectableFX::Init", "ElectricityFX::Init", "DecalFX::Init",
                  "CharacterBodyFXManager::Init", "CoverRegionManager::Init", "ProgressCheckPointManager::Init",
                  "RespawnRegionManager()", "RespawnRegionManager::Init", "DynamicCollisionQuadManager()",
                  "DynamicCollisionQuadManager::Init", "Actor::CreateMountTable", "AIBrain::CreateActionTable"}));
    EXPECT_TRUE(heap.ExistsInHeap(gs->pHud));
    EXPECT_EQ(PZHud::pInstance, gs->pHud);
    // The script managers are the real ones, on the same heap.
    EXPECT_TRUE(heap.ExistsInHeap(gs->pScriptManager));
    EXPECT_EQ(ScriptManager::Get(), gs->pScriptManager);
    EXPECT_EQ(GameScript::Get(), gs->pGameScript);

    gNotes.clear();
    gs->Deinit();
    EXPECT_EQ(Steps(gNotes),
              (std::vector<std::string>{
                  "BanterSystem::Deinit", "ActionPointManager::Deinit", "CoverPointManager::Deinit",
                  "WaterVolumeManager::Deinit", "NQScreenEffectManager::Deinit", "DecalFX::Deinit",
                  "WeaponTrailPool::Deinit", "ScorchTrailPool::Deinit", "ForceCollectableFX::Deinit",
                  "VISFXManager::Deinit", "ElectricityFX::Deinit", "CharacterBodyFXManager::Deinit",
                  "CoverRegionManager::Deinit", "ProgressCheckPointManager::Deinit", "~GameSceneManager()",
                  "AIBrain::DestroyActionTable", "Actor::DestroyMountTable", "~JumpSplineManager()", "CollisionManager::Deinit",
                  "LineManager::Deinit", "NodeGraphManager::Deinit", "PlayerManager::Deinit",
                  "TargetFrustumManager::Deinit", "ShapedTrailFXManager::Deinit", "InstantChallengeManager::Deinit",
                  "PropertySystem::Deinit", "RespawnRegionManager::Deinit", "~RespawnRegionManager()",
                  "DynamicCollisionQuadManager::Deinit", "~DynamicCollisionQuadManager()", "CameraManager::Deinit",
                  "PZHud::Deinit", "~PZHud()"}));
    EXPECT_EQ(PZHud::pInstance, nullptr);
    EXPECT_EQ(ScriptManager::Get(), nullptr);
    EXPECT_EQ(gs->pGameScript, nullptr);
    EXPECT_EQ(gs->pFont, nullptr);

    gNotes.clear();
    delete gs;
    std::vector<std::string> destroyed = Steps(gNotes);
    ASSERT_FALSE(destroyed.empty());
    EXPECT_EQ(destroyed.front(), "~CreditsLayer()");
    EXPECT_EQ(destroyed.back(), "~ActionPointManager()");
    EXPECT_EQ(ActionPointManager::pInstance, nullptr);
}

TEST(GameCaptureTest, PersistentCaptureHoldsTheLock) {
    GameCapture c{};
    c.Lock();
    EXPECT_TRUE(c.bLocked);
    c.CapturePersist();
    c.Unlock();
    EXPECT_TRUE(c.bLocked);  // held while a persistent capture is kept
    c.DisablePS2PersistentTexture();
    EXPECT_TRUE(c.bLocked);
    c.Unlock();
    EXPECT_FALSE(c.bLocked);
    c.CapturePersist();
    c.Lock();
    EXPECT_FALSE(c.bLocked);  // no lock while persistent
}

}  // namespace
