/*
 * Builds the one gameSystems object and brings its managers up and down with the global chunk. The
 * constructor publishes some members through static instance pointers, which stay valid for the
 * whole run, while Init and Deinit create and release what a level needs. The front end uses a
 * much smaller pair that only looks up the font. The home-button callback at the end mutes and
 * restores sound and brightness around that menu.
 */
#include "game/GameSystems/GameSystems.h"

#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/AttachedItems/Brandglow.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverrideStates.h"
#include "game/GameUser/PlayerInfo.h"

#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/Texture.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/sound/Sound.h"
#include "qv/system/Display.h"

// Constructed during static initialisation, whose order across source files is not fixed, so the
// constructors of other files' statics must not rely on it or on the instance pointers it sets.
GameSystems gameSystems;

// The entities' tracker is the one the game systems hold for the whole run.

namespace {

// Shuts a manager down, frees it and clears its pointer (nothing when null).
template <class T>
void DeinitAndDelete(T*& p) {
    if (!p) return;
    p->Deinit();
    delete p;
    p = nullptr;
}

// The saved screen-brightness setting (player settings, saved progress).
float SavedScreenBrightness() {
    const PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
    // Without player settings the offset is 0, which leaves the brightness at 1.0.
    return settings ? settings->fScreenBright : 0.0f;
}

}  // namespace

GameSystems::GameSystems() {
    worldInfo.aiHeapInfo.size = AIHEAP_DEFAULT_SIZE;
    worldInfo.aiHeapInfo.numTAllocs = AIHEAP_DEFAULT_TALLOCS;
    view.Init();
    // These members are held by value, so the published addresses stay good until the destructor
    // clears them.
    GameStateMachine::pInstance = &GSM;
    WorldInfo::pInstance = &worldInfo;
    DeltaManager::pInstance = &deltaManager;
    ChunkManager::pInstance = &chunkManager;
    GameEntity::pResourceTracker = &resourceTracker;
}

GameSystems::~GameSystems() {
    GameStateMachine::pInstance = nullptr;
    WorldInfo::pInstance = nullptr;
    DeltaManager::pInstance = nullptr;
    ChunkManager::pInstance = nullptr;
    GameEntity::pResourceTracker = nullptr;
}

void GameSystems::Init() {
    // The tracker starts first and is shut down last, because other systems register what they
    // load with it.
    resourceTracker.Init();
    pGameMessageStringsMgr = QV_NEW GameMessageStrings;
    pHud = QV_NEW PZHud;
    pHud->Init();
    cameraManager.Init();
    // Needs the player camera, so it follows the camera manager's start.
    CameraOverrideStates_Create(cameraManager.GetCamera(CID_Player));
    bIsLowGravityEnabled = bDoubleJumpEnabled = false;
    targetFrustumManager.Init();
    playerManager.Init();
    nodeGraphManager.Init();
    QVCustomMatrixPool::Init(6, 64);
    collisionManager.Init();
    lineManager.Init();
    pFont = QVFont::Find("Font_Arial");
    // This manager, the scene manager and the message strings get no Init call here, which is why
    // Deinit deletes them directly and not through DeinitAndDelete.
    pJumpSplineManager = QV_NEW JumpSplineManager;
    pGameSceneManager = QV_NEW GameSceneManager;
    rumbleManager.Init();
    actionPointManager.Init();
    coverPointManager.Init();
    waterVolumeManager.Init();
    screenEffectManager.Init();
    scorchTrailPool.Init();
    weaponTrailPool.Init();
    propertySystem.Init();
    instantChallengeManager.Init();
    banterSystem.Init();
    shapedTrailFXManager.Init();
    visFXManager.Init();
    Property_ElectricityFX::InitModule();  // the electricity effects' light pool
    // The tracker has to be set before the Init on the next line.
    forceCollectableFX.m_pResourceTracker = &resourceTracker;  // it owns the force energy's sounds
    forceCollectableFX.Init();
    electricityFX.Init();
    decalFX.Init();
    characterBodyFXManager.Init();
    coverRegionManager.Init();
    progressCheckPointManager.Init();
    // Stays null when there is no scene to create the prop in.
    pDropShadow = gQV ? gQV->CreateProp("DropShadow", nullptr, nullptr) : nullptr;
    pScriptManager = QV_NEW ScriptManager;
    pScriptManager->Init();
    pGameScript = QV_NEW GameScript;
    pGameScript->Init();
    pRespawnRegionManager = QV_NEW RespawnRegionManager;
    pRespawnRegionManager->Init();
    pDynamicCollisionQuadManager = QV_NEW DynamicCollisionQuadManager;
    pDynamicCollisionQuadManager->Init();
    Actor::CreateMountTable();
    AIBrain::CreateActionTable();
    // A separate step from visFXManager.Init, run once the other managers are up.
    visFXManager.ResolveEffects();
    // The sound layer asks the game which sounds also play on the remote's speaker.
    TZSound_SetWiimoteVariantCallback(SoundGoesOnWiimote);
}

void GameSystems::Deinit() {
    // Taken away first, so the sound layer cannot call back into systems that are being shut down.
    TZSound_SetWiimoteVariantCallback(nullptr);
    banterSystem.Deinit();
    rumbleManager.Deinit();
    actionPointManager.Deinit();
    coverPointManager.Deinit();
    waterVolumeManager.Deinit();
    screenEffectManager.Deinit();
    decalFX.Deinit();
    weaponTrailPool.Deinit();
    scorchTrailPool.Deinit();
    forceCollectableFX.Deinit();
    Property_ElectricityFX::DeinitModule();
    visFXManager.Deinit();
    electricityFX.Deinit();
    characterBodyFXManager.Deinit();
    coverRegionManager.Deinit();
    progressCheckPointManager.Deinit();
    delete pGameSceneManager;
    pGameSceneManager = nullptr;
    // The two tables go in the reverse of the order Init made them, and so do the script and its
    // manager below.
    AIBrain::DestroyActionTable();
    Actor::DestroyMountTable();
    DeinitAndDelete(pGameScript);
    DeinitAndDelete(pScriptManager);
    pDropShadow = nullptr;  // the prop goes with its chunk
    delete pJumpSplineManager;
    pJumpSplineManager = nullptr;
    QVCustomMatrixPool::Deinit();
    collisionManager.Deinit();
    lineManager.Deinit();
    nodeGraphManager.Deinit();
    playerManager.Deinit();
    targetFrustumManager.Deinit();
    // The font was only looked up, so the pointer is dropped without freeing anything.
    pFont = nullptr;
    shapedTrailFXManager.Deinit();
    instantChallengeManager.Deinit();
    propertySystem.Deinit();
    DeinitAndDelete(pRespawnRegionManager);
    DeinitAndDelete(pDynamicCollisionQuadManager);
    cameraManager.Deinit();
    delete pGameMessageStringsMgr;
    pGameMessageStringsMgr = nullptr;
    DeinitAndDelete(pHud);
    // Comes after the managers' shutdown, so nothing they still use is freed under them.
    resourceTracker.FreeResources();
    resourceTracker.Deinit();
}

// Sets the same pointer as Init does, for the time when no global chunk has brought the systems
// up.
void GameSystems::FrontEndInit() { pFont = QVFont::Find("Font_Arial"); }
void GameSystems::FrontEndDeinit() { pFont = nullptr; }

void HBMHelper_ActivationCallback(bool active) {
    if (active) {
        System_SetBrightness(1.0f);
        Sound_PauseAll(true);
        Sound_MusicPauseAll(true);
    } else {
        // The saved setting is an offset from normal: 0.2 gives 1.2. While the menu is open the
        // plain 1.0 applies.
        System_SetBrightness(1.0f + SavedScreenBrightness());
        Sound_PauseAll(false);
        Sound_MusicPauseAll(false);
    }
}
