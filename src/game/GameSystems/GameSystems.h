/*
 * Gathers the managers in one object that the rest of the game reaches through gameSystems.
 * Members held by value exist for the whole run but are usable only between their own start and
 * stop, while most pointer members are filled by Init and null again after Deinit. A few members,
 * among them the state machine, the level list and the screen capture, are started by the game's
 * own start and set-up instead, so they outlast the global chunk.
 */
#pragma once
// The game's managers, held for the whole run by one static aggregate,
// `gameSystems`. The level-independent ones are started by Init when the
// "global" chunk loads and stopped by Deinit when it unloads.
#include "game/AI/NodeGraphManager.h"
#include "game/AI/TeamManager.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/TargetFrustumManager.h"
#include "game/Effects/CharacterBodyFXManager.h"
#include "game/Effects/DecalFX.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/Screen/GameCapture.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/ScorchTrailPool.h"
#include "game/Effects/Screen/ScreenWipeFX.h"
#include "game/Effects/ShapedTrailFXManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Effects/WeaponTrailPool.h"
#include "game/Entities/Placements/ActionPointManager.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/DeltaManager.h"
#include "game/GameInfo/GameStateMachine.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameSystems/Cheats.h"
#include "game/Props/GameSceneManager.h"
#include "game/GameSystems/ViewManager.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VardanInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/Tools/LineManager.h"
#include "game/Managers/SoundManager.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/DynamicCollisionQuadManager.h"
#include "game/Script/GameScript.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/UIEffects.h"
#include "gameplay/QVSound.h"
#include "qv/math/QVVector3.h"

// QVProp and QVFont appear here only as pointers, so declaring them is enough and their headers
// stay out.
class QVProp;
class Texture;
struct QVFont;
struct QVMaterial;

// Vibration is handled by the vibration manager; this one does nothing.
class RumbleManager {
public:
    void Init() {}
    void Deinit() {}
};

struct GameTimer {
    float time = 0.0f;
};

class GameSystems {
public:
    // Members are built in the order they are declared and destroyed in reverse, so moving one
    // changes when it is built relative to the others.
    ActionPointManager actionPointManager;
    CoverPointManager coverPointManager;
    WaterVolumeManager waterVolumeManager;
    NQScreenEffectManager screenEffectManager;
    // Started by Game_Init and stopped by Game_Deinit, not by Init and Deinit below, so it also
    // works outside a level.
    VibrationManager vibrationManager;
    // GameEntity and the force collectable effects hold its address, so it must stay a member by
    // value.
    ResourceTracker resourceTracker;
    SoundManager soundManager;
    PropertySystem propertySystem;
    // Null outside Init and Deinit, so code that also runs in the front end has to check it.
    PZHud* pHud = nullptr;
    ShapedTrailFXManager shapedTrailFXManager;
    ForceCollectableFX forceCollectableFX;
    VISFXManager visFXManager;
    ElectricityFX electricityFX;
    DecalFX decalFX;
    WeaponTrailPool weaponTrailPool;
    ScorchTrailPool scorchTrailPool;
    CharacterBodyFXManager characterBodyFXManager;
    CoverRegionManager coverRegionManager;
    ProgressCheckPointManager progressCheckPointManager;
    // Both switches are cleared each time Init runs, so they do not carry over when the global
    // chunk is loaded again.
    bool bIsLowGravityEnabled = false;
    bool bDoubleJumpEnabled = false;
    // Created after the script manager and deleted before it.
    GameScript* pGameScript = nullptr;
    ScriptManager* pScriptManager = nullptr;
    JumpSplineManager* pJumpSplineManager = nullptr;
    GameSceneManager* pGameSceneManager = nullptr;
    // Given its table by Game_Init and updated by Game_Update, so it runs before any global chunk
    // is loaded.
    GameStateMachine GSM{};
    ViewManager view{};
    TargetFrustumManager targetFrustumManager;
    PlayerManager playerManager;
    TeamManager teamManager;
    NodeGraphManager nodeGraphManager;
    DeltaManager deltaManager{};
    GameTimer gameTime;
    ChunkManager chunkManager;
    // Filled from the levels file during game set-up and kept until Game_Deinit, so level names
    // can be looked up between levels.
    WorldInfo worldInfo{};
    World* pWorld = nullptr;
    Cheats cheats;
    VardanInfo vardanInfo;
    RumbleManager rumbleManager;
    GameCapture gameCapture{};
    ScreenWipeFX screenWipeFX;
    UIEffects uiEffects;
    LineManager lineManager;
    BanterSystem banterSystem;
    CameraManager cameraManager;
    PhrasePlayer phrasePlayer;
    // Borrowed: the prop belongs to its chunk, so Deinit drops the pointer without deleting it.
    QVProp* pDropShadow = nullptr;
    GameMessageStrings* pGameMessageStringsMgr = nullptr;
    InstantChallengeManager instantChallengeManager;
    RespawnRegionManager* pRespawnRegionManager = nullptr;
    DynamicCollisionQuadManager* pDynamicCollisionQuadManager = nullptr;
    // Borrowed from the font lookup, and set either by Init or by FrontEndInit.
    QVFont* pFont = nullptr;
    CollisionManager collisionManager;
    CreditsLayer creditsLayer;

    GameSystems();
    ~GameSystems();
    // Copying is barred because the static instance pointers refer to the members of this one
    // object, and the destructor of a copy would clear them while the original is still in use.
    GameSystems(const GameSystems&) = delete;
    GameSystems& operator=(const GameSystems&) = delete;

    // Calls must come in pairs: a second Init without a Deinit between would overwrite the owning
    // pointers and leak what they held.
    void Init();
    void Deinit();
    void FrontEndInit();
    void FrontEndDeinit();
};

extern GameSystems gameSystems;

// Run when the home-button menu opens (true) or closes (false).
void HBMHelper_ActivationCallback(bool active);
