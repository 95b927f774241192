/*
 * Runs a level from set-up to tear-down. The set-up fetches the world, copies the level's look
 * into globals and runs its start script. An update steps the script, chunks, cameras and menus
 * first and may leave early for a failed controller, a menu or a pop-up; past those exits the
 * clock, players, world and effects advance. The draw picks between the pause menu, the credits
 * and the world, using the view slots the update filled in gameSystems. The tear-down closes the
 * user interface, then frees the level.
 */
#include "game/GameSystems/InGame.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/Music.h"
#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/PortalChunkSceneManager.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/UI/Hud/Map.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "ui/UIControls.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZSound.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "qv/input/QVRumble.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRect.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVShockWave.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/Display.h"

// While set, InGame_Update stops after the menus and UI screens, so the clock and world stand
// still; InGame_Deinit clears it.
bool bPopupActive = false;
bool bEnableFSGlow = false;
float fsGlowThreshold = 0.0f;
float matGlowThreshold = 0.0f;
bool bEnableDOF = false;

namespace {

// Static storage keeps the address given to TZSound_SetListener valid after the draw returns;
// InGame_Deinit replaces it with null.
Matrix sndCameraMat = Matrix::identity;
// Camera position at the last world draw, from which the next draw works out the listener's
// movement.
QVVector3 lastPos;

// Game clock wraps at this many seconds.
const float kGameClockWrap = 100000.0f;

// Null between InGame_FreeLevel and the next InGame_Init, so callers test it.
World* TheWorld() { return gameSystems.pWorld; }

bool Pressed(int control, int device) { return QVInput_Pressed(control, (QVInputDevices)device); }

// Used with Start, so a pad whose player slot is not active cannot open the pause menu.
bool IsHuman(int slot) {
    PlayerManager* players = PlayerManager::Get();
    return players && players->IsPlayerActive(slot);
}

// Gives the scene manager the positions of at most the first two players; a slot without an entity
// keeps its former point.
void SetActivePoints() {
    PlayerManager* players = PlayerManager::Get();
    if (!gQV || !players) return;
    for (int i = 0; i < players->totalPlayers && i < 2; i++) {
        GameEntity* e = players->GetPlayerEntity(i);
        if (e) gQV->SetActivePoint(i, e->GetPos());
    }
}

// A human player's actor looks through the first predefined view.
void PointPlayerViews() {
    PlayerManager* players = PlayerManager::Get();
    if (!players) return;
    for (int i = 0; i < players->totalPlayers && i < 2; i++) {
        PlayerInfo* p = players->pPlayers[i];
        Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
        // The brain test leaves pView alone while some other brain than the player's own drives
        // the actor.
        if (a && a->pPlayerBrain && (void*)a->pPlayerBrain == a->GetActiveBrain()) a->pView = &preDefinedView[0];
    }
}

}  // namespace

void InGame_Init() {
    // A movie playing from the pause menu keeps the pause in force across the set-up.
    if (!PauseMenu_IsFMVPlaying()) bGamePaused = false;
    gameSystems.view.Init();
    gameSystems.phrasePlayer.Init();
    InitInGameUIScreens();
    gameSystems.pWorld = World::Get();
    // A missing world or level is allowed: the fog and glow settings then keep their former
    // values.
    LevelInfo* level = gameSystems.pWorld ? gameSystems.pWorld->pCurrLevel : nullptr;
    if (level) {
        VISFXManager::FogParams fog{level->fogNearPlane, level->fogFarPlane,
                      QVVector4(level->fogColor.x, level->fogColor.y, level->fogColor.z, 0.0f)};
        gameSystems.visFXManager.SetFogParameters(fog, 0.0f);
        bEnableFSGlow = level->bUseFSGlow;
        fsGlowThreshold = level->fsGlowThreshold;
        matGlowThreshold = level->matGlowThreshold;
        bEnableDOF = level->bUseDepthOfField;
    }
    gameSystems.deltaManager.desiredMultiplier[0] = gameSystems.deltaManager.desiredMultiplier[1] = 1.0f;
    bUpdateCameraAlpha = false;
    if (gQV) {
        // The mask 0x7FFFFFFF covers bits 0 to 30; the narrower calls after it name bits 0 and 1
        // (3) and bit 30 (0x40000000).
        gQV->EnableZones(0x7FFFFFFF, false, -1);
        gQV->DisableZones(0x7FFFFFFF, false, -1);
        gQV->EnableZones(3, true, -1);
        gQV->DisableZones(0x40000000, true, -1);
    }
    // A one-shot request: the next InGame_Draw makes the display call and clears the flag.
    bDisableDisplayRGB8 = true;
    if (level && level->pScriptOnLoadStart) GameScript_ConsoleCallback(level->pScriptOnLoadStart);
    // For this level the world is updated once here and a view is ensured, so a draw that comes
    // before the first InGame_Update already has a view in slot 0.
    if (level && level->pName && Str_CompareIgnoreCase(level->pName, "QM1_06") == 0) {
        gameSystems.pWorld->Update();
        if (gameSystems.view.GetNumValid() == 0) gameSystems.view.Add(preDefinedView, nullptr);
    }
}

void InGame_Update() {
    // The menus' pointer cursor steps first.
    if (UICursor* cursor = UIControls_GetCursor()) cursor->Update();
    CreditsLayer::Get() ? CreditsLayer::Get()->Update() : (void)0;
    gameSystems.lineManager.Update();
    if (gameSystems.pGameScript) gameSystems.pGameScript->Update();
    gameSystems.chunkManager.Update();
    gameSystems.phrasePlayer.Update();
    gameSystems.banterSystem.Update();
    gameSystems.instantChallengeManager.Update();
    PointPlayerViews();
    // Runs on paused frames too; the pause flag is passed on so that the manager can tell them
    // apart.
    if (CameraManager* cameras = CameraManager::Get()) cameras->Update(bGamePaused);
    if (gameSystems.pDynamicCollisionQuadManager) {
        CameraManager* cameras = CameraManager::Get();
        // Without a player camera the quads are updated around the world origin.
        Camera* cam = cameras ? cameras->GetCamera(CID_Player) : nullptr;
        const QVVector3& at = cam ? cam->m_cameraDataVisual.matrix.Translation3() : QVVector3::zero;
        gameSystems.pDynamicCollisionQuadManager->Update(QVVector3(at.x, at.y, at.z));
    }
    Autosave_Update();

    // A broken controller or a missing attachment stops the frame here.
    if ((GameInput::activeDevices & GameInput::brokenDevices & 3) != 0) return;
    for (int d = 0; d < 7; d++)
        if ((GameInput::activeDevices & (1u << d)) && !(GameInput::validAttachments & (1u << d))) return;

    // Start opens the menu or closes it, not both in one frame, because the two cases share one
    // if-else chain.
    if (!Autosave_IsActive() && !bGamePaused && !displayRatingsScreen) {
        bool start0 = Pressed(FC_Start, 0) && IsHuman(0);
        bool start1 = Pressed(FC_Start, 1) && IsHuman(1);
        if (start0 || start1) {
            // When both players press Start in the same frame, player 1 gets the menu.
            PauseMenu_SetController(start1 ? 1 : 0);
            PauseMenu_Activate();
        }
    } else if (bGamePaused && Pressed(FC_Start, PauseController) && PauseMenu_CanStartToQuit() &&
               !PauseMenu_IsFMVPlaying()) {
        PauseMenu_DeActivate();
    }
    UpdateInGameUIScreens(Pressed(FC_Confirm, 0) || Pressed(FC_Confirm, 1));
    // This reads the pause flag again after the Start handling above. With the map shown the menu
    // is updated but the frame goes on, so the world keeps running behind the map.
    if (bGamePaused || bShowMap || displayRatingsScreen) {
        PauseMenu_Update();
        if (!bShowMap) return;
    }
    if (bPopupActive) return;

    DeltaManager& delta = gameSystems.deltaManager;
    // The slots are emptied before the world updates, so views added during that update are the
    // ones drawn; the fallback after it fills slot 0 if none was added.
    gameSystems.view.Clear();
    delta.currDelta = 0;
    delta.delta[0] = gUpdateTimeDelta;
    float dt = gUpdateTimeDelta;
    gameSystems.gameTime.time += dt;
    // Subtracting keeps the part past the limit: 100000.25 becomes 0.25. A clock at exactly 100000
    // is left for the next frame.
    if (gameSystems.gameTime.time > kGameClockWrap) gameSystems.gameTime.time -= kGameClockWrap;
    // The saved play time runs on without wrapping.
    PlayerInfo::GetSaveGameData()->header.gameTime += dt;
    gameSystems.collisionManager.Update();
    gameSystems.teamManager.Update();
    gameSystems.playerManager.Update();
    // Comes after the player update and before the world update, so the scene manager has this
    // frame's points when the world runs.
    SetActivePoints();
    if (World* world = TheWorld()) world->Update();
    if (gameSystems.view.GetNumValid() == 0) gameSystems.view.Add(preDefinedView, nullptr);
    gameSystems.scorchTrailPool.Update();
    gameSystems.weaponTrailPool.Update();
    gameSystems.vibrationManager.Update();
    gameSystems.decalFX.Update();
    gameSystems.visFXManager.Update();
    gameSystems.electricityFX.Update();
    gameSystems.screenEffectManager.Update();
    gameSystems.forceCollectableFX.Update();
    gameSystems.shapedTrailFXManager.Update();
    gameSystems.characterBodyFXManager.Update();
    gameSystems.progressCheckPointManager.Update();
    gameSystems.nodeGraphManager.Update();
    gameSystems.actionPointManager.Update();
    gameSystems.coverPointManager.Update();
    if (gameSystems.pHud) gameSystems.pHud->Update();
    // The views update with the unscaled frame time.
    delta.currDelta = 1;
    delta.delta[1] = delta.delta[0];
    gUpdateTimeDelta = delta.delta[1];
    gameSystems.view.Update();
    // Back to slot 0, so code that runs after the views reads the same delta as the game systems
    // did.
    delta.currDelta = 0;
    gUpdateTimeDelta = delta.delta[0];
}

// Bits 28 and 29 of every vis zone hold only until the next drawn frame.
static void ClearVisZoneFlags() {
    // No portal scene manager means there are no zones to clear.
    PortalChunkSceneManager* scene = ChunkManager::pPortalSceneManager;
    if (!scene) return;
    for (int i = 0; i < scene->pathMap.numViZones; i++) scene->pathMap.pViZones[i].flags &= ~VZF_AlwaysValid;
}

void InGame_Draw() {
    if (bDisableDisplayRGB8) {
        System_SetDisplayRGB8(false);
        bDisableDisplayRGB8 = false;
    }
    // A paused frame shows the menu alone, with no world behind it. The ratings screen is the
    // exception: it falls through to the normal draw unless the menu is saving.
    if (bGamePaused && (!displayRatingsScreen || PauseMenu_IsSaving())) {
        PauseMenu_Draw();
        return;
    }
    CreditsLayer* credits = CreditsLayer::Get();
    // Active credits take the whole frame; no world, wipe or autosave drawing follows.
    if (!bGamePaused && credits && credits->m_bActive) {
        credits->Draw();
        return;
    }
    // The paused and credits frames have returned by now, so the flags last through them until a
    // frame gets this far.
    ClearVisZoneFlags();
    World* world = TheWorld();
    // ViewManager::Add fills the lowest free slot, so after a Clear a count above zero means that
    // slot 0 is usable.
    if (gameSystems.view.GetNumValid() > 0 && world) {
        gameSystems.view.Begin(0, 0);
        GameLightManager::SceneBegin();
        const Matrix* cam = QVView_GetCameraMatrix();
        sndCameraMat = *cam;
        QVVector3 pos(cam->m[3][0], cam->m[3][1], cam->m[3][2]);
        QVVector3 v = (pos - lastPos) * gUpdateTimeDelta;
        TZSound_SetListener(&sndCameraMat, &v);
        lastPos = pos;
        if (!world->Draw()) {
            // The light scene and the view must be closed on this path too, or the view pushed by
            // Begin would stay on the stack. The wipe, map, autosave and bars are skipped for the
            // frame.
            GameLightManager::SceneEnd();
            gameSystems.view.End(true);
            return;
        }
        gameSystems.scorchTrailPool.Draw();
        gameSystems.weaponTrailPool.Draw();
        gameSystems.decalFX.Draw();
        gameSystems.visFXManager.Draw();
        gameSystems.shapedTrailFXManager.Draw();
        // Glow is applied after the world and its effects but before the HUD, banter and UI
        // screens, which therefore are not in the picture it works on.
        QVMat_QV2_ApplyGlow(matGlowThreshold, (QVMat_Glow_Viewport)0);
        if (bEnableFSGlow) {
            // The flag is global, so it is raised for the full-screen pass alone and dropped at
            // once; left on, it would reach the next frame's material pass.
            QV_HDR_IgnoreGlowMaterial = true;
            QVMat_QV2_ApplyGlow(fsGlowThreshold, (QVMat_Glow_Viewport)0);
            QV_HDR_IgnoreGlowMaterial = false;
        }
        if (gameSystems.pHud) gameSystems.pHud->Draw();
        gameSystems.banterSystem.Draw();
        DrawInGameUIScreens();
        GameLightManager::SceneEnd();
        gameSystems.view.End(true);
    }
    ScreenWipeFX::Draw();
    // The wipe, map and autosave are outside the in-game view; a null rectangle selects the full
    // screen.
    QVView_SetViewport(nullptr);
    if (bShowMap) PauseMenu_Draw();
    Autosave_Draw();
    if (!System_IsWideScreenEnabled()) {
        // In unit coordinates the two black boxes leave the band from 0.15 to 0.84 clear and
        // overlap the screen edges by 0.1. They come last, so they cover everything drawn before
        // them.
        QVRect unit{0.0f, 0.0f, 1.0f, 1.0f};
        QVView_SetOrtho(&unit);
        QVUtil_DrawBox(QVVector4::Black, -0.1f, -0.1f, 1.1f, 0.15f);
        QVUtil_DrawBox(QVVector4::Black, -0.1f, 0.84f, 1.1f, 1.1f);
    }
}

void InGame_FreeLevel() {
    gameSystems.resourceTracker.FreeResources();
    gameSystems.chunkManager.Deinit();
    gameSystems.teamManager.Deinit();
    if (World* world = World::Get()) {
        // Deinit has to run while the object still exists, hence before the delete.
        world->Deinit();
        delete world;
    }
    // Clears the cached copy as well, since it would otherwise point at the deleted world; the
    // update and draw test it for null.
    gameSystems.pWorld = nullptr;
}

void InGame_Deinit() {
    PauseMenu_DeActivate();
    gb.Reset();
    gameSystems.phrasePlayer.Deinit();
    DeinitInGameUIScreens();
    gameSystems.deltaManager.desiredMultiplier[0] = gameSystems.deltaManager.desiredMultiplier[1] = 1.0f;
    TZSound_SetListener(nullptr, nullptr);
    ScreenWipeFX& wipe = gameSystems.screenWipeFX;
    // A wipe in state 1 or 2 is left running across the tear-down; in other states it is reset and
    // its captured texture let go.
    if (wipe.iState != 1 && wipe.iState != 2) {
        gameSystems.gameCapture.DisablePS2PersistentTexture();
        wipe.ResetState();
    }
    bPopupActive = false;
    QVShockWave_Disable();
    QVRumble_Reset();
    // The level goes after the menus, phrases and UI screens have been shut down, and before the
    // music stops.
    InGame_FreeLevel();
    Music_Stop(-1.0f);
    TZMusic_Stop(0.0f);
    Autosave_FreeResources();
    Map::DeinitMapMarkerContainer();
    PauseMenu_Deinit();
    DeinitHudStringTable();
    gameSystems.worldInfo.bOverrideLevelChars = false;
}
