/*
 * Runs the loading screens and the work behind them, a small step per frame. For a level,
 * LoadLevel_Init queues the first package, and each update moves loadStates on through
 * LoadPackages until the level's chunks have been queued, then streams chunks until none is
 * loading. The screen then fades out and LoadLevel_LoadComplete switches the level on and moves
 * the state machine to the game. The front end follows a shorter path with one package. The
 * updates share the fade, icon and tip values, and gLevelSwitch names the level to load.
 */
#include "game/LoadLevel/LoadLevel.h"

#include <cstring>

#include "game/AI/TeamManager.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/World.h"
#include "game/Tools/Vorbulons.h"
#include "game/GameInfo/GameStateMachine.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VardanInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/Properties/GameProperties.h"
#include "game/UI/Hud/Map.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "ui/UIControls.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"

// Goes from 0 to 1 as the screen fades in and back down on the way out. The plain updates let it
// fall slightly below 0 before they leave; the intro clamps it at 0.
float fade = 0.0f;
float progress = 0.0f;
float progress2 = 0.0f;
float progress3 = 0.0f;
int loadingTextIdx = 1;
// A newly chosen tip is written here while loadingTextIdx keeps the old one, so the two differ
// until they are brought together.
int nextLoadingTextIdx = 1;
// Seconds left before the player may ask for another tip.
float fGrummelTipTimer = 5.0f;
// Used by the intro load alone: seconds passed since loading ended and the fade reached 0.
float fadeTimer = 0.0f;
QVMaterial* pLoadingMat[3] = {};
QVFont* pLoadingFont = nullptr;
QVMaterial* pCaptureMat = nullptr;
// The step LoadPackages resumes from on the next frame; both LoadLevel_Init and
// LoadLevel_LoadComplete put it back to the first.
LOADING_States loadStates = LS_TranslationGlobals;

namespace {

const char* const loadingMaterialName = "LoadingScreen";
const char* const pLoadingFontName = "UIFont";
const char* const pScreenCaptureTargetName = "Capture";
const float kPi = 3.14159265358979f;
const float kIntroCardSeconds = 7.5f;

// Keeps the front end from fading out before it has fully faded in, however quickly its package
// loads.
bool bHasFadedIn = false;

// Package handles, -1 when none.
int frontEndPackage = -1;
int pauseMenuPackage = -1;
int inGameGlobalsPackage = -1;
int levelGlobalsPackage = -1;
int corvanthPackage = -1;
int corvanthDataPackage = -1;

const char* LanguageCode() {
    TranslationLanguage l = Translation_GetLanguage();
    return Translation_GetLanguageCode((int)l < 0 ? (TranslationLanguage)0 : l);
}

// Turns a handle of 0 into -1, so a package that was not queued is skipped by the tests for -1 and
// does not hold up the load.
int QueuePackage(const char* name) {
    int h = QVPackage_QLoad(name, 0);
    return h ? h : -1;
}

bool PackageLoaded(int handle) { return QVPackage_QIsLoaded(handle, nullptr, nullptr); }

void FreePackage(int* handle) {
    QVPackage_QFree(*handle);
    *handle = -1;
}

int RandomTip() { return QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, 16); }

void SwitchTo(int state) {
    if (GameStateMachine* gsm = GameStateMachine::Get()) gsm->SwitchState(state);
}

PlayerSettings* Settings() { return PlayerInfo::GetPlayerSettings(); }

// Two units per second, so a full fade takes half a second; at 60 frames per second each frame
// adds about 0.033. The clamp lands on exactly 1.
void FadeIn(float dt) {
    if (fade < 1.0f) fade = std::min(fade + 2.0f * dt, 1.0f);
}

// The icon angles and the tip timer, every frame of a plain load.
void AdvanceIcon(float dt) {
    // The three angles turn at 60, 90 and 120 degrees per second, wrapping after 6, 8 and 6
    // seconds. Subtracting the full range, instead of setting zero, keeps the overshoot and so
    // avoids a jump.
    progress += (kPi / 3.0f) * dt;
    if (progress > 2.0f * kPi) progress -= 2.0f * kPi;
    progress2 += 1.5f * (kPi / 3.0f) * dt;
    if (progress2 > 4.0f * kPi) progress2 -= 4.0f * kPi;
    progress3 += 2.0f * (kPi / 3.0f) * dt;
    if (progress3 > 4.0f * kPi) progress3 -= 4.0f * kPi;
}

// The sub-states before the level's chunks stream; true once in LS_Level.
// The intro load waits for "%s_Corvanth" (and "CV" for its data) first.
bool LoadPackages(bool intro) {
    // Each step polls a package and returns false while it is pending, so the loading screen keeps
    // drawing. A finished handle becomes -1, which lets the next call pass over that step.
    if (loadStates == LS_TranslationGlobals) {
        if (pauseMenuPackage != -1) {
            if (!PackageLoaded(pauseMenuPackage)) return false;
            FreePackage(&pauseMenuPackage);
            // The handle is tested just below in the same call, so the intro's extra package
            // delays the step until it too has loaded.
            if (intro) corvanthPackage = QueuePackage(Str_Printf("%s_Corvanth", LanguageCode()));
        }
        if (corvanthPackage != -1) {
            if (!PackageLoaded(corvanthPackage)) return false;
            FreePackage(&corvanthPackage);
            // Reached only after the intro package was queued and loaded; a plain load of "CV"
            // goes directly to the in-game globals.
            if (Str_CompareIgnoreCase(gLevelSwitch.startLevelName, "CV") == 0) {
                corvanthDataPackage = QueuePackage(Str_Printf("%s_CorvanthData", LanguageCode()));
                loadStates = LS_CorvanthGlobals;
                return false;
            }
        }
        inGameGlobalsPackage = QueuePackage("InGameGlobals");
        loadStates = LS_LevelGlobals;
        return false;
    }
    if (loadStates == LS_CorvanthGlobals) {
        if (corvanthDataPackage != -1) {
            if (!PackageLoaded(corvanthDataPackage)) return false;
            FreePackage(&corvanthDataPackage);
        }
        inGameGlobalsPackage = QueuePackage("InGameGlobals");
        loadStates = LS_LevelGlobals;
        return false;
    }
    if (loadStates == LS_LevelGlobals) {
        if (inGameGlobalsPackage != -1) {
            if (!PackageLoaded(inGameGlobalsPackage)) return false;
            // Runs while the package is still held and before the level's own package is queued.
            // It creates the World and sets its current level, which LoadLevel_InitLevel reads in
            // the next stage.
            LoadLevel_LoadInGameGlobals();
            FreePackage(&inGameGlobalsPackage);
            levelGlobalsPackage = QueuePackage(Str_Printf("%s_LevelGlobals", gLevelSwitch.startLevelName));
        }
        if (levelGlobalsPackage != -1) {
            if (!PackageLoaded(levelGlobalsPackage)) return false;
            // Queues the chunks that StreamChunks will work through, so it must run before
            // LS_Level is reported; with an empty queue the load could look finished at once.
            LoadLevel_InitLevel();
            FreePackage(&levelGlobalsPackage);
        }
        loadStates = LS_Level;
        // Still false here: chunk streaming starts on the following call, not in the one that
        // changed the state.
        return false;
    }
    return true;
}

// Zero means nothing is loading. A missing manager also gives zero, so the load then ends instead
// of waiting forever.
int StreamChunks() {
    ChunkManager* chunks = ChunkManager::Get();
    return chunks ? chunks->Update() : 0;
}

}  // namespace

// --- state 2: front-end loading

void LoadFrontEnd_Init() {
    HBMHelper_Prohibit(true);
    frontEndPackage = QueuePackage("FrontEnd");
    bHasFadedIn = false;
}

void LoadFrontEnd_Update() {
    float dt = gUpdateTimeDelta;
    // Leaves only when the fade-in is complete and the package is in. A handle of -1 counts as
    // loaded, so a package that could not be queued does not trap the game here.
    if (bHasFadedIn && (frontEndPackage == -1 || PackageLoaded(frontEndPackage))) {
        // Runs one step past zero before switching: at 60 frames per second the fade goes down to
        // about -0.033, so the screen has reached full fade-out when state 3 begins.
        if (fade > -2.0f * dt)
            fade -= 2.0f * dt;
        else
            SwitchTo(3);
    } else if (fade < 1.0f) {
        fade = std::min(fade + 2.0f * dt, 1.0f);
        // Comparing with exactly 1 works because std::min clamps to that value.
        if (fade == 1.0f) bHasFadedIn = true;
    } else {
        // Covers entering with the fade already at 1, where the branch above would not set the
        // flag.
        bHasFadedIn = true;
    }
    progress += (kPi / 3.0f) * dt;
    if (progress > 4.0f * kPi) progress -= 4.0f * kPi;
    if (Sound_MusicIsPlaying(0)) TZMusic_Stop(0.0f);
}

void LoadFrontEnd_Draw() {
    QVView_Clear(7, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0);
    QVMaterial_EnableFog(false);
    LoadFrontEnd_DrawLoadingIcon();
}

// The package stays held for as long as this state lasts and is released here, together with the
// HBM block set in LoadFrontEnd_Init.
void LoadFrontEnd_Deinit() {
    if (frontEndPackage != -1) FreePackage(&frontEndPackage);
    HBMHelper_Prohibit(false);
}

// --- states 4, 5 and 6: level loading

void LoadLevel_Init() {
    HBMHelper_Prohibit(true);
    QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
    // Marks the request as taken; otherwise LoadLevel_ShouldSwitch would report the same switch
    // again.
    gLevelSwitch.bShouldSwitch = false;
    loadingTextIdx = nextLoadingTextIdx = RandomTip();
    fGrummelTipTimer = 5.0f;
    // Off for the length of the load; LoadLevel_Deinit turns it back on.
    gQVDefaults.sys.vsync = false;
    progress = fade = 0.0f;
    fadeTimer = 0.0f;
    loadStates = LS_TranslationGlobals;
    // The first package in the chain; LoadPackages polls this handle before anything else.
    pauseMenuPackage = QueuePackage(Str_Printf("%s_PauseMenu", LanguageCode()));
}

void LoadLevel_Update() {
    float dt = gUpdateTimeDelta;
    bool fadingOut = false;
    if (LoadPackages(false)) {
        // Polled during the fade-out as well, so if a chunk starts loading again the screen fades
        // back in instead of leaving.
        if (StreamChunks() == 0) {
            fadingOut = true;
            if (fade <= -2.0f * dt) {
                LoadLevel_LoadComplete();
                // The state switch has been requested, so the icon and tips are not advanced any
                // more.
                return;
            }
            fade -= 2.0f * dt;
        }
    }
    if (!fadingOut) FadeIn(dt);
    AdvanceIcon(dt);
    if (Sound_MusicIsPlaying(0)) TZMusic_Stop(0.0f);
    LoadLevel_UpdateTips(dt);
}

void LoadLevel_UpdateTips(float dt) {
    fGrummelTipTimer -= dt;
    // The timer must have run below zero before a press counts; earlier presses are ignored, and
    // each new tip starts another five seconds.
    if (fGrummelTipTimer < 0.0f && QVInput_Pressed(FC_Confirm, UIInput(-1)->device)) {
        int tip;
        // Draws again until the tip differs from the one in loadingTextIdx, so a press does not
        // pick the same text.
        do tip = RandomTip();
        while (tip == loadingTextIdx);
        nextLoadingTextIdx = tip;
        fGrummelTipTimer = 5.0f;
    }
}

void LoadLevel_IntroUpdate() {
    float dt = gUpdateTimeDelta;
    if (LoadPackages(true) && StreamChunks() == 0) {
        // Clamped at 0 here, unlike the plain load, because the screen is held after the fade: 7.5
        // seconds are counted in fadeTimer before the level starts.
        fade = std::max(fade - 2.0f * dt, 0.0f);
        if (fade <= 0.0f) {
            fadeTimer += dt;
            if (fadeTimer > kIntroCardSeconds) {
                fadeTimer = 0.0f;
                LoadLevel_LoadComplete();
            }
            // Returns before AdvanceIcon, so the icon angles stand still while the timer runs.
            return;
        }
    } else {
        FadeIn(dt);
    }
    AdvanceIcon(dt);
}

void LoadLevel_PreDrawScreen() {}

// Undoes the settings made for loading: the frame fraction raised in LoadLevel_InitLevel, vsync
// and the HBM block. The sound IDs are resolved first.
void LoadLevel_Deinit() {
    TZSound_ResolveSoundIDs();
    GameSounds_Resolve();
    WorldInfo* world = WorldInfo::Get();
    if (gQV && world) gQV->availableFrameFraction = world->availableFrameTime;
    gQVDefaults.sys.vsync = true;
    HBMHelper_Prohibit(false);
}

void LoadLevel_LoadInGameGlobals() {
    GameProperties_RegisterAll();
    if (VardanInfo* vardan = VardanInfo::Get()) vardan->ResetForLevel();
    if (TeamManager* teams = TeamManager::Get()) teams->Init();
    World* world = World::Get();
    // Created once and reused by later loads; Init runs in both cases to prepare it for the new
    // level.
    if (!world) world = QV_NEW World;
    world->Init();
    WorldInfo* info = WorldInfo::Get();
    // Null when the level list is absent or does not know the name; LoadLevel_InitLevel then
    // queues no primary chunks.
    world->pCurrLevel = info ? info->GetLevel(gLevelSwitch.startLevelName) : nullptr;
    PauseMenu_Init();
    Map::InitMapMarkerContainer();
    SetHudStringTable();
    Autosave_LoadResources();
}

void LoadLevel_InitLevel() {
    TZSound_Init(gLevelSwitch.startLevelName);
    // Effects and dialogue stay silent while the level loads; LoadLevel_LoadComplete restores both
    // from the player's settings.
    TZSound_SetMasterSFXVolume(0.0f);
    TZSound_SetMasterDialogueVolume(0.0f);
    if (PlayerSettings* s = Settings()) TZMusic_SetMasterVolume(s->fMusicVolume);
    PauseMenu_InitSounds();
    WorldInfo* info = WorldInfo::Get();
    ChunkManager* chunks = ChunkManager::Get();
    if (!chunks || !info) return;
    // Must come before the queueing below, since it sets up the slots and the level data that the
    // chunk lookups use.
    chunks->Init(info);
    if (gQV) gQV->availableFrameFraction = 2.0f;
    auto queue = [chunks](ChunkInfo* c) {
        // A chunk the level list does not have comes back null and is passed over.
        if (c) chunks->Queue(c, true);
    };
    // The order is the loading order: global, player and world chunks before the level's primary
    // ones. The queue has nine entries, so these three leave room for at most six more.
    queue(info->GetChunk("global", nullptr));
    queue(chunks->GetPlayerChunk());
    queue(chunks->GetWorldChunk(gLevelSwitch.startLevelName));
    LevelInfo* level = World::Get() ? World::Get()->pCurrLevel : nullptr;
    if (level)
        for (int i = 0; i < level->primaryChunkCount; i++) queue(info->GetChunk(level->pPrimaryChunks[i], level));
}

// One debug line per slot that holds a chunk as the level starts: which
// chunk, its loading state and whether the slot is switched on.
static void ReportChunkSlots() {
    // Indexed by ChunkStates, so the texts must keep the order of that enum.
    static const char* const kStates[] = {"empty", "loading", "loaded", "unloading", "queued"};
    ChunkManager* chunks = ChunkManager::Get();
    for (int i = 0; chunks && i < chunks->chunkSlotCount; i++) {
        const ChunkSlot& s = chunks->pChunkSlots[i];
        if (!s.pCurrInfo) continue;
        const int state = (int)s.state;
        OSReport("ChunkManager: slot %d holds %s, %s, %s\n", i, s.pCurrInfo->pName ? s.pCurrInfo->pName : "?",
                 state >= 0 && state < 5 ? kStates[state] : "?", s.bEnabled ? "enabled" : "disabled");
    }
}

void LoadLevel_LoadComplete() {
    loadStates = LS_TranslationGlobals;
    PlayerManager* players = PlayerManager::Get();
    // Limited to two players, and a player without an entity gets the origin as active point.
    for (int i = 0; players && gQV && i < players->totalPlayers && i < 2; i++) {
        GameEntity* e = players->GetPlayerEntity(i);
        gQV->SetActivePoint(i, e ? e->GetPos() : QVVector3(0.0f, 0.0f, 0.0f));
    }
    World* world = World::Get();
    if (world) world->EnableLevel();
    // Every slot that holds a chunk is switched on with the level.
    if (ChunkManager* chunks = ChunkManager::Get())
        for (int i = 0; i < chunks->chunkSlotCount; i++)
            if (chunks->pChunkSlots[i].pCurrInfo) chunks->pChunkSlots[i].Enable(true);
    // Reported after the enabling loop, so the lines show the state in which the level starts.
    ReportChunkSlots();
    SwitchTo(7);
    // The new level's own counters start from zero for both slots.
    for (int slot = 0; players && slot < 2; slot++) {
        // A slot without a player is skipped.
        if (PlayerInfo* p = players->GetPlayerBySlot(slot)) {
            p->m_gameData.fTimeInLevel = 0.0f;
            p->m_gameData.forcePointsThisLevel = 0;
            p->m_gameData.killsInLevel = 0;
        }
    }
    // The level's load-start script runs as the in-game state begins (the
    // script language sits beside the loading states, not below them).
    if (PlayerSettings* s = Settings()) {
        // Ends the silence set in LoadLevel_InitLevel. Without player settings the volumes stay as
        // they were.
        TZMusic_SetMasterVolume(s->fMusicVolume);
        TZSound_SetMasterSFXVolume(s->fSFXVolume);
        TZSound_SetMasterDialogueVolume(s->fDialogVolume);
    }
}

bool LoadLevel_ShouldSwitch() {
    if (!gLevelSwitch.bShouldSwitch) return false;
    // A level that cannot be loaded is refused; the game stays where it is.
    WorldInfo* info = WorldInfo::Get();
    // A refused request is also cleared, so the message is printed once and not on every check.
    if (gLevelSwitch.bLevelRefused || !info || !info->GetLevel(gLevelSwitch.startLevelName)) {
        OSReport("LoadLevel: level \"%s\" is not in %s; the switch is refused\n", gLevelSwitch.bLevelRefused ? "(too long)" : gLevelSwitch.startLevelName,
                 kLevelsIniName);
        gLevelSwitch.bShouldSwitch = false;
        return false;
    }
    // In game, a switch waits until chunk streaming is idle.
    GameStateMachine* gsm = GameStateMachine::Get();
    ChunkManager* chunks = ChunkManager::Get();
    // The request stays set while this returns false, so the switch goes ahead on a later check.
    // Both tests are needed: the queue may already be empty while workingSlot still names a slot
    // at work.
    if (gsm && gsm->GetCurrentStateIndex() == 7 && chunks && (chunks->loadQueue.count != 0 || chunks->workingSlot >= 0))
        return false;
    return true;
}

bool LoadLevel_WithScreenCapture() { return gLevelSwitch.bScreenCapture; }

void LoadLevel_LoadResources() {
    // The presence of the last image, number 2, selects the numbered set; each image is still
    // checked, and a gap leaves its entry null, which LoadLevel_FreeResources skips.
    if (QVArchive_Exists(Str_Printf("%s_2.tex", loadingMaterialName), nullptr)) {
        for (int i = 0; i < 3; i++)
            if (QVArchive_Exists(Str_Printf("%s_%d.tex", loadingMaterialName, i), nullptr))
                pLoadingMat[i] = QVMaterial_Create(Str_Printf("%s_%d", loadingMaterialName, i));
    } else if (QVArchive_Exists("loading.min", nullptr)) {
        // A material the disc lacks would be made without a texture, and its
        // stage would sample whatever texture the last drawing left.
        pLoadingMat[0] = QVMaterial_Create("loading");
    }
    pLoadingFont = QVFont::Create(pLoadingFontName);
    loadingTextIdx = nextLoadingTextIdx = RandomTip();
    fGrummelTipTimer = 5.0f;
    gLevelSwitch.levelSelector.Init(IsVorbulons() ? "VBlevelavailability.ini" : "levelavailability.ini");
}

void LoadLevel_AllocateCaptureData() { pCaptureMat = QVMaterial_Create(pScreenCaptureTargetName); }

void LoadLevel_FreeResources() {
    // Releases what LoadLevel_LoadResources and LoadLevel_AllocateCaptureData made; entries that
    // are null were not created and are passed over.
    gLevelSwitch.levelSelector.Deinit();
    for (QVMaterial*& m : pLoadingMat)
        if (m) QVMaterial_Destroy(&m);
    if (pLoadingFont) pLoadingFont->Destroy();
    pLoadingFont = nullptr;
    if (pCaptureMat) QVMaterial_Destroy(&pCaptureMat);
}

LevelSelector* LoadLevel_GetLevelSelector() { return &gLevelSwitch.levelSelector; }
