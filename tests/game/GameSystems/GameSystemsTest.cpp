#include "game/GameSystems/GameSystems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "game/Entities/Core/GameEntity.h"
#include "qv/render/QVFont.h"
#include "support/TestHeap.h"

namespace {

// The managers' registrations (each class's pInstance) as they stand when made,
// put back by Restore.
template <class... T>
struct SavedRegistrations {
    std::tuple<T*...> saved{T::pInstance...};
    void Restore() { ((T::pInstance = std::get<T*>(saved)), ...); }
};

class GameSystemsTest : public ::testing::Test {
protected:
    // The level's managers with the effects' two render targets.
    static constexpr int kSize = 4 << 20;
    void SetUp() override {
        heap.Start(kSize, 8, "Global");
    }
    void TearDown() override {
        // A second aggregate takes the managers' places and its end clears
        // them: the program's aggregate gets every one back for the tests
        // that follow.
        registrations.Restore();
        GameEntity::pResourceTracker = resourceTracker;
        heap.Stop();
    }
    TestHeap heap;
    SavedRegistrations<ActionPointManager, CoverPointManager, WaterVolumeManager, NQScreenEffectManager,
                       VibrationManager, SoundManager, PropertySystem, ShapedTrailFXManager, VISFXManager, DecalFX,
                       WeaponTrailPool, ScorchTrailPool, GameStateMachine, TargetFrustumManager, PlayerManager,
                       NodeGraphManager, DeltaManager, ChunkManager, WorldInfo, VardanInfo, GameCapture, LineManager,
                       CameraManager, CollisionManager, CreditsLayer>
        registrations;
    ResourceTracker* resourceTracker = GameEntity::pResourceTracker;
};

TEST_F(GameSystemsTest, ManagersRegisterAndTheLevelOnesLiveOnTheHeap) {
    // A second aggregate beside the program's: its managers register
    // themselves in its place while it lives.
    GameSystems* gs = new GameSystems;
    EXPECT_EQ(VibrationManager::Get(), &gs->vibrationManager);
    EXPECT_EQ(ActionPointManager::pInstance, &gs->actionPointManager);
    EXPECT_EQ(PropertySystem::Get(), &gs->propertySystem);
    EXPECT_EQ(CollisionManager::Get(), &gs->collisionManager);
    EXPECT_EQ(PlayerManager::Get(), &gs->playerManager);
    // The state machine and the level list, for the folders below the aggregate.
    EXPECT_EQ(GameStateMachine::Get(), &gs->GSM);
    EXPECT_EQ(WorldInfo::Get(), &gs->worldInfo);
    EXPECT_EQ(gs->worldInfo.aiHeapInfo.size, 400000);
    EXPECT_EQ(gs->worldInfo.aiHeapInfo.numTAllocs, 250);
    EXPECT_EQ(gs->view.GetNumValid(), 0);

    // The front end's font, loaded (here without files) before the game starts.
    QVFont::InitModule();
    QVFont* arial = QVFont::Create("Font_Arial");
    ASSERT_NE(arial, nullptr);
    gs->Init();
    EXPECT_TRUE(heap.ExistsInHeap(gs->pHud));
    EXPECT_EQ(PZHud::pInstance, gs->pHud);
    EXPECT_EQ(gs->pFont, arial) << "the front end's font";
    for (void* p : {(void*)gs->pJumpSplineManager, (void*)gs->pGameSceneManager, (void*)gs->pRespawnRegionManager,
                    (void*)gs->pDynamicCollisionQuadManager})
        EXPECT_TRUE(heap.ExistsInHeap(p));
    EXPECT_EQ(RespawnRegionManager::Get(), gs->pRespawnRegionManager);
    // The script managers are the real ones, on the same heap.
    EXPECT_TRUE(heap.ExistsInHeap(gs->pScriptManager));
    EXPECT_EQ(ScriptManager::Get(), gs->pScriptManager);
    EXPECT_EQ(GameScript::Get(), gs->pGameScript);
    // The player camera gets the states that show camera overrides; the debug camera none.
    Camera* player = gs->cameraManager.GetCamera(CID_Player);
    Camera* debug = gs->cameraManager.GetCamera(CID_Debug);
    ASSERT_TRUE(player && debug);
    for (CameraStateType s : {CST_Rail, CST_SphereVolume, CST_BoxVolume, CST_Feature}) {
        EXPECT_NE(player->pStates[s], nullptr) << s;
        EXPECT_EQ(debug->pStates[s], nullptr) << s;
    }

    gs->Deinit();
    EXPECT_EQ(PZHud::pInstance, nullptr);
    EXPECT_EQ(ScriptManager::Get(), nullptr);
    EXPECT_EQ(gs->pGameScript, nullptr);
    EXPECT_EQ(gs->pFont, nullptr);
    EXPECT_EQ(gs->pGameSceneManager, nullptr);
    EXPECT_EQ(GameSceneManager::Get(), nullptr);
    EXPECT_EQ(gs->pRespawnRegionManager, nullptr);
    arial->Destroy();
    QVFont::DeinitModule();

    delete gs;
    EXPECT_EQ(ActionPointManager::pInstance, nullptr);
    EXPECT_EQ(VibrationManager::Get(), nullptr);
    EXPECT_EQ(GameStateMachine::Get(), nullptr);
    EXPECT_EQ(WorldInfo::Get(), nullptr);
    EXPECT_EQ(GameEntity::GetResourceTracker(), nullptr);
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
