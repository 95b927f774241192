/*
 * Runs the game as one state machine: Game_InitSystem sets engine defaults, Game_Init installs the
 * chunk hooks and hands over the state table, and Game_Update and Game_Draw then drive the current
 * state. State 0 loads the translation package and moves to state 1, which loads the set-up
 * package, starts the run-wide modules and goes on to the front end, or straight to level loading
 * when the command line names a level. Game_Update also turns a pending level request into a
 * loading state, and stops the state machine while a needed remote is missing. Game_Deinit takes
 * down what the set-up and the states brought up.
 */
#include "game/GameSystems/Game.h"

#include "game/UserInterface/MemoryCard/Autosave.h"

#include <cstdio>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Effects/Screen/ScreenWipeFX.h"
#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/Tools/Vorbulons.h"
#include "game/UserInterface/ErrorMessage.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UI/Hud/Map.h"
#include "game/UI/Hud/PZHud.h"
#include "ui/UIControls.h"
#include "game/UserInterface/UITools.h"
#include "game/GameSystems/InGame.h"
#include "game/GameInfo/Music.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/GameSystems/FrontEndState.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZSound.h"
#include "gameplay/Tools.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/Debug.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVString.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVOcean.h"
#include "qv/scene/QVBaseParticleSystem.h"
#include "qv/render/QVSplineTube.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVBaseParticleSystem.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/sound/Sound.h"
#include "qv/system/Display.h"
#include "qv/text/Translation.h"
#include "qv/video/Video.h"

// The level named on the command line, or null when none was; null sends the run to the front end.
const char* pLevel = nullptr;
// Set by Game_Update while it waits for a remote and read by Game_Draw to show the message. It
// also marks the first frame after the wait, when a paused video has to resume.
bool bDrawControllerRemoved = false;
int gameSetupPackageHandle = -1;
// Made by GameSetup_Update and destroyed by Game_Deinit, so it is null until the set-up package
// has loaded.
QVMaterial* gpWhiteGlowMaterial = nullptr;

namespace {

// The game's side of the engine chunks: the chunk manager's hooks, with the
// game systems coming up when the "global" chunk loads and going when it unloads.
bool IsGlobalSlot(QVLevelChunk* chunk) {
    // A null chunk, or one without a slot, counts as not global, so no game systems start or stop
    // for it.
    const ChunkSlot* slot = chunk ? (const ChunkSlot*)chunk->pAppData : nullptr;
    return slot && Str_CompareIgnoreCase(slot->GroupName(), "global") == 0;
}
bool Game_InitChunkBegin(QVLevelChunk* chunk) { return ChunkManager::Game_InitChunkBegin(chunk); }
void Game_UserInit(QVLevelChunk* chunk, bool load) {
    // The systems start before the chunk manager's hook on load and stop after it on unload, so
    // for the global chunk that hook runs with the systems up both times.
    if (load && IsGlobalSlot(chunk)) gameSystems.Init();
    ChunkManager::Game_UserInit(chunk, load);
    if (!load && IsGlobalSlot(chunk)) gameSystems.Deinit();
}
void Game_ChunkInitComplete(QVLevelChunk* chunk, bool ready) { ChunkManager::Game_ChunkInitComplete(chunk, ready); }

// The device whose missing attachment is being reported, or -1 for none. Game_Draw compares
// against it to switch the pointer and the video only when the situation changes.
int lastInvalidAttachment = -1;
int translationPackageHandle = -1;
// Keeps the body of GameSetup_Update to a single run.
bool gameSetupDone = false;
float minFadingPropAlpha = 0.5f;

// The program's build number text.
const char kBuildVersion[] = "Quovane host build 1";

bool PauseMenuIsFMVPlaying() { return PauseMenu_IsFMVPlaying(); }
int NmbrOfHumanPlayers() {
    // Without a player manager the count is 0, so the two-player branch of Game_Update is not
    // taken.
    PlayerManager* players = PlayerManager::Get();
    return players ? players->GetNmbrOfHumanPlayers() : 0;
}

const char* LanguageCode() {
    // A negative language falls back to language 0, so the code lookup is not given a negative
    // value.
    TranslationLanguage l = Translation_GetLanguage();
    return Translation_GetLanguageCode((int)l < 0 ? (TranslationLanguage)0 : l);
}

}  // namespace

// Each row's first number is its index, the same number SwitchState is given. Rows 4 to 6 share
// their set-up and tear-down and differ in how they update and draw; row 5 alone has a pre-draw
// step.
GameStateMachineState gameStates[GAME_STATE_COUNT] = {
    {0, TranslationSetup_Init, TranslationSetup_Update, nullptr, TranslationSetup_Draw, TranslationSetup_Deinit, 0,
     "translation set-up"},
    {1, GameSetup_Init, GameSetup_Update, nullptr, GameSetup_Draw, GameSetup_Deinit, 0, "game set-up"},
    {2, LoadFrontEnd_Init, LoadFrontEnd_Update, nullptr, LoadFrontEnd_Draw, LoadFrontEnd_Deinit, 1,
     "front-end loading"},
    {3, FrontEnd_Init, FrontEnd_Update, nullptr, FrontEnd_Draw, FrontEnd_Deinit, 6, "front end"},
    {4, LoadLevel_Init, LoadLevel_Update, nullptr, LoadLevel_Draw, LoadLevel_Deinit, 1, "level loading"},
    {5, LoadLevel_Init, LoadLevel_Update, LoadLevel_PreDrawScreen, LoadLevel_ScreenCaptureDraw, LoadLevel_Deinit, 1,
     "level loading over a captured screen"},
    {6, LoadLevel_Init, LoadLevel_IntroUpdate, nullptr, LoadLevel_IntroScreenDraw, LoadLevel_Deinit, 1,
     "level loading with intro screen"},
    {7, InGame_Init, InGame_Update, nullptr, InGame_Draw, InGame_Deinit, 6, "in game"},
};

void Game_InitSystem() {
    gpBuildVersion = kBuildVersion;
    gQVDefaults.sys.lockTo30 = false;
    gQVDefaults.sys.showProfileInfo = 0;
    gQVDefaults.sys.pLevelExt = (char*)".lv3";
    gQVDefaults.sys.pFileServerOutDir = (char*)"Home\\WI\\";
    gQVDefaults.tex.mipMapBias = -1.0f;
    gQVDefaults.heap.trackerSize = 614400;
    gQVDefaults.heap.maxTempAllocs = 800;
    gQVDefaults.effects.maxGrassModels = 1024;
    gQVDefaults.effects.maxZRequests = 4;
    gQVDefaults.sound.maxSounds = 1024;
    gQV = nullptr;
}

void Game_CheckCommandLineParameters() {
    // Only the presence of this parameter counts; its value is dropped.
    gVorbulons = System_GetCommandLineParameter("Vorbulons", false) != nullptr;
    pLevel = System_GetCommandLineParameter("level", false);
}

void Game_RegisterLanguageArchive() {
    // The fixed parts take 10 characters and the terminator one, which leaves 21 for the language
    // code; snprintf would cut a longer one short instead of overrunning the buffer.
    char name[32];
    snprintf(name, sizeof name, "Lng%s_WI.rkv", LanguageCode());
    QVArchive_RegisterArchive(File_FileServerFilename(name), false);
}

void Game_UnregisterLanguageArchive() {
    // The name is built afresh from the current language, so it matches the registered archive
    // only if the language is the same as at registration.
    char name[32];
    snprintf(name, sizeof name, "Lng%s_WI.rkv", LanguageCode());
    QVArchive_DeregisterArchive(File_FileServerFilename(name));
}

void Game_Init() {
    gViewSeed = Tools_GetTimeInSeconds();
    System_EnableWideScreenMode(System_GetWideScreenPreference());
    QVPackage_UseQ();
    QVFFTWater::InitModule();
    QVOcean::InitModule();
    TZPropModuleInfo info{};
    info.waterID = 4;
    info.pMinFadingPropAlpha = &minFadingPropAlpha;
    info.ppSceneManager = nullptr;
    info.bScissorAnimated = true;
    info.bCombineColor = true;
    TZProp_InitModule(&info);
    QVSplineTube_InitModule(3000.0f, 20.0f, 1.5f);
    QVParticleSystem_InitModule(2304);
    Game_CheckCommandLineParameters();
    ChunkManager::StaticInit();
    // The hooks have to be in place before the global chunk loads, because Game_UserInit is what
    // starts the game systems.
    gChunkApp.InitChunkBegin = Game_InitChunkBegin;
    gChunkApp.LoadSoundGetFilename = ChunkManager::Game_LoadSoundGetFilename;
    gChunkApp.GetAlternatePackageFilename = ChunkManager::Game_GetAlternatePackageFilename;
    gChunkApp.UserInit = Game_UserInit;
    gChunkApp.ChunkInitComplete = Game_ChunkInitComplete;
    gameSetupDone = false;
    gameSystems.GSM.Init(gameStates, GAME_STATE_COUNT, 0);
    gameSystems.creditsLayer.Init();
    gameSystems.vibrationManager.Init();
    HBMHelper_RegisterActivationCallback(HBMHelper_ActivationCallback);
    HBMHelper_DrawGameBackground(false);
    if (System_IsProgressive()) {
        // The three weights add up to 1 (0.125 + 0.75 + 0.125), so a flat area keeps its
        // brightness. The array is static, so its address stays good after this function returns.
        static float values[3] = {0.125f, 0.75f, 0.125f};
        System_SetCopyFilter(COPYFILTER_Custom, values);
    }
}

int Game_Update() {
    // The menus' pointer choices shake the remote only while the player wants rumble.
    UIControls_SetRumble(IsRumbleActive());
    gameSystems.cheats.UpdateCheats();
    GameInput::UpdateActiveDevices();
    int d = GameInput::GetFirstBrokenDevice();
    // Only devices 0 and 1 can hold the game up; a higher result, such as the 7 that means no
    // broken device, lets the state machine run.
    if (d > 1) {
        gameSystems.GSM.Update();
        // The flag is still set on the first good frame after a wait, so the video is resumed once
        // and not on every frame.
        if (PauseMenuIsFMVPlaying() && bDrawControllerRemoved) Video_Pause(false);
        bDrawControllerRemoved = false;
    } else if (NmbrOfHumanPlayers() > 1 && d == 1) {
        // With two or more humans, losing device 1 does not bring up the message: the actor in
        // slot 1 goes over to the AI. The slot may be empty or have no actor, hence the checks.
        // The state machine is not updated on a frame that comes through here.
        PlayerManager* players = PlayerManager::Get();
        PlayerInfo* second = players ? players->GetPlayerBySlot(1) : nullptr;
        if (second && second->hEntity.pActor) second->hEntity.pActor->SetAIPlayer();
    } else {
        // Said once as the wait begins: the message box is all the player sees.
        if (!bDrawControllerRemoved) OSReport("Game: waiting for remote %d to be connected\n", d);
        bDrawControllerRemoved = true;
        if (PauseMenuIsFMVPlaying()) Video_Pause(true);
    }
    ScreenWipeFX::Update();
    // Tested after the state machine's update, so a request made by the state in this frame is
    // seen at once. A captured screen takes precedence (state 5), then the two levels with an
    // intro screen (state 6), and the rest use state 4.
    if (LoadLevel_ShouldSwitch()) {
        if (LoadLevel_WithScreenCapture())
            gameSystems.GSM.SwitchState(5);
        else if (Str_CompareIgnoreCase(LoadLevel_GetLevel(), "pl") == 0 ||
                 Str_CompareIgnoreCase(LoadLevel_GetLevel(), "CV") == 0)
            gameSystems.GSM.SwitchState(6);
        else
            gameSystems.GSM.SwitchState(4);
        LoadLevel_Activate(false, false);
    }
    TZSound_Update();
    TZMusic_Update();
    // Worked out after both updates, so ducking that changed in this frame counts. A duck
    // multiplier of 0.5 with a master volume of 0.8 gives 0.4.
    float v = TZMusic_GetDuckMultiplier() * TZSound_GetMasterSFXVolume();
    Sound_SetMasterVolume(&v, nullptr, nullptr);
    Music_Update();
    return 0;
}

void Game_Draw() {
    QVView_SetViewport(nullptr);
    gameSystems.GSM.Draw();
    if (bDrawControllerRemoved) {
        // The translations are data: they place the values, and no other conversion in them is read.
        int d = GameInput::GetFirstBrokenDevice();
        char message[256];
        // Devices count from 0 but the player reads them from 1, so device 0 is shown as 1.
        const StrArg args[] = {StrArg("\n\n"), StrArg(d + 1)};
        Str_FormatText(message, sizeof message, Translation_GetString("TEXT_MENU_CONTROLLERREMOVED"), args, 2);
        ErrorMessage_Draw(message);
    }
    // Finds the lowest active device without a valid attachment; 7 means there is none. With
    // active bits 0011 and valid bits 0001, bit 1 is the first to fail, so n is 1 and the player
    // is told of remote 2.
    int n = 7;
    for (int i = 0; i < 7; i++) {
        unsigned int bit = 1u << i;
        if ((GameInput::activeDevices & bit) && !(GameInput::validAttachments & bit)) {
            n = i;
            break;
        }
    }
    if (n == 7) {
        // Runs only on the frame the last missing attachment comes back, so the pointer and the
        // video are restored once.
        if (lastInvalidAttachment != -1) {
            UIControls_EnablePointer(-1);
            if (PauseMenuIsFMVPlaying()) Video_Pause(false);
        }
        lastInvalidAttachment = -1;
    } else if (n != lastInvalidAttachment) {
        // The first frame for a newly found device only logs, hides the pointer and pauses the
        // video; the message box is drawn from the next frame on, when n equals
        // lastInvalidAttachment.
        OSReport("Game: waiting for a nunchuk on remote %d\n", n);
        lastInvalidAttachment = n;
        UIControls_DisablePointer(-1);
        if (PauseMenuIsFMVPlaying()) Video_Pause(true);
    } else {
        // Repeated on each frame the message stands, so a vibration started meanwhile is cut off
        // too.
        gameSystems.vibrationManager.VibrationStop();
        char message[256];
        const StrArg args[] = {StrArg(n + 1)};
        Str_FormatText(message, sizeof message, Translation_GetString("TEXT_WII_NUNCHUK_NEEDED"), args, 1);
        ErrorMessage_Draw(message);
    }
}

void Game_Deinit() {
    // The menus' cursor gives its picture back with the other materials.
    gReticleCursor.Deinit();
    gameSystems.creditsLayer.Deinit();
    gameSystems.vibrationManager.Deinit();
    LoadLevel_FreeResources();
    gameSystems.GSM.Deinit();
    // A run that stops while a level loads leaves what it loaded so far,
    // the in-game globals among it (the autosave icon, the pause menu, the
    // map markers and the HUD's strings are freed by the in-game state's
    // tear-down, which such a run never reaches).
    InGame_FreeLevel();
    Autosave_FreeResources();
    Map::DeinitMapMarkerContainer();
    PauseMenu_Deinit();
    DeinitHudStringTable();
    gameSystems.gameCapture.Deinit();
    ScreenWipeFX::DeinitModule();
    gameSystems.worldInfo.Deinit();
    Music_Deinit();
    TZSound_DeinitModule();
    QVParticleSystem_DeinitModule();
    GameLightManager::DeinitModule();
    GameInput::DeinitModule();
    // Still null when the run ends before the set-up package has loaded. The material goes before
    // the material IDs are shut down below.
    if (gpWhiteGlowMaterial) QVMaterial_Destroy(gpWhiteGlowMaterial);
    gpWhiteGlowMaterial = nullptr;
    QVOcean::DeinitModule();
    QVFFTWater::DeinitModule();
    QVMaterial_DeinitMaterialIDs();
    ChunkManager::StaticDeinit();
    // Cleared only after the chunk manager's shutdown, so a chunk unloaded there can still reach
    // Game_UserInit and stop the game systems.
    gChunkApp = {};
    Game_UnregisterLanguageArchive();
}

// --- state 0: translation set-up

void TranslationSetup_Init() {
    translationPackageHandle = QVPackage_QLoad(Str_Printf("Translation_%s", LanguageCode()), 0);
}

void TranslationSetup_Update() {
    // Polled once per frame, so the game keeps drawing while the package loads; the next state
    // starts only when it is in.
    if (QVPackage_QIsLoaded(translationPackageHandle, nullptr, nullptr)) gameSystems.GSM.SwitchState(1);
}

void TranslationSetup_Draw() {}

void TranslationSetup_Deinit() { QVPackage_QFree(translationPackageHandle); }

// --- state 1: game set-up

void GameSetup_Init() {
    gameSetupPackageHandle = QVPackage_QLoad("GameSetup", 0);
    WPADSetAutoSleepTime(4);
    // Restarts the idle count on all four channels, so idle time from before does not count
    // towards the new limit.
    for (s32 chan = 0; chan < 4; chan++) WPADResetAutoSleepTimeCount(chan);
    gameSetupDone = false;
}

void GameSetup_Update() {
    // Returns until the package is in, and again on each call after the set-up has run, including
    // after the early exit for an unknown level.
    if (gameSetupDone || !QVPackage_QIsLoaded(gameSetupPackageHandle, nullptr, nullptr)) return;
    gameSetupDone = true;
    // The material IDs come up before the first material is created.
    QVMaterial_InitMaterialIDs();
    gpWhiteGlowMaterial = QVMaterial_Create("WhiteGlow");
    gameSystems.deltaManager.Reset();
    // The level list has to be read before pLevel is looked up in it further down.
    gameSystems.worldInfo.ParseLevelsIni();
    TZSound_InitModule(true, 0);
    TZMusic_Init();
    GameInput::InitModule();
    GameLightManager::InitModule();
    UITools_RegisterAll();
    gReticleCursor.Init();
    QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
    LoadLevel_LoadResources();
    gameSystems.gameCapture.Init(256, 128);
    LoadLevel_AllocateCaptureData();
    ScreenWipeFX::InitModule();
    MemoryCard_InitModule();
    Music_Init();
    gameSystems.cheats.InitCheats();
    if (pLevel && !gameSystems.worldInfo.GetLevel(pLevel)) {
        // A level the list does not know cannot be loaded, and a run that asked
        // for it would play something else: it ends here, saying where the
        // names of the levels are.
        fprintf(stderr,
                "game: level \"%s\" is not on the disc: the levels are the \"level\" entries of its %s, which the "
                "front end's Level Select lists\n",
                pLevel, kLevelsIniName);
        Host_EndRun(HOST_EXIT_NO_LEVEL, "the level asked for is not on the disc");
        return;
    }
    if (pLevel) {
        // This path skips the front end, so the level and the input device are set here, before
        // the switch to level loading.
        LoadLevel_SetLevel(pLevel);
        UIControls_SetDevice((QVInputDevices)0);
        gameSystems.GSM.SwitchState(4);
    } else {
        gameSystems.GSM.SwitchState(2);
    }
}

void GameSetup_Draw() {}

void GameSetup_Deinit() {
    QVPackage_QFree(gameSetupPackageHandle);
    // Registered on leaving the set-up, whichever state comes next; Game_Deinit takes the archive
    // out again.
    Game_RegisterLanguageArchive();
}
