/*
 * Runs the menus from entry to exit: it loads the screen tree and its strings, opens the screens
 * that frontEndState asks for, then updates and draws them until they are torn down. FrontEnd_Init
 * must come first, since it creates pFrontEndSystem, the root that updating, drawing and
 * FrontEnd_Deinit work on. While the credits layer is active, it takes the place of the menus in
 * both FrontEnd_Update and FrontEnd_Draw. The selection read from the top screen each frame also
 * decides the game mode on the difficulty screen.
 */
#include "game/GameSystems/FrontEndState.h"

#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/Music.h"
#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/GameInput.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/Tools/Vorbulons.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/HeroModel/UIVardan.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/UIEffects.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QVPackage.h"
#include "qv/input/QVInput.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/system/Display.h"
#include "ui/UIControls.h"

namespace {

// The table that was current before FrontEnd_Init, put back as soon as the screens are loaded.
UIStringTable* pPreviousStrings = nullptr;

UIScreen* TopScreen() { return pFrontEndSystem ? pFrontEndSystem->GetCurrentScreen() : nullptr; }

// Ignores case, and is false when there is no screen at all.
bool TopIs(const char* name) {
    UIScreen* top = TopScreen();
    return top && Str_CompareIgnoreCase(top->GetName(), name) == 0;
}

void ResetCursor() {
    if (UICursor* cursor = UIControls_GetCursor()) cursor->Reset();
}

void SetUIDeviceActive(bool active) {
    if (TZInput* in = UIInput(-1)) GameInput::SetDeviceActive(in->device, active);
}

void Push(const char* name) {
    if (pFrontEndSystem) pFrontEndSystem->PushScreen(name);
}

// A broken or unattached active controller freezes the menus until it is back.
bool ControllerMissing() {
    // Looks at bits 0 to 6 and skips devices that are not active. With only bit 0 active and not
    // broken, the result still is true if bit 0 is clear in validAttachments.
    for (int i = 0; i < 7; i++) {
        const unsigned int bit = 1u << i;
        if (!(GameInput::activeDevices & bit)) continue;
        if ((GameInput::brokenDevices & bit) || !(GameInput::validAttachments & bit)) return true;
    }
    return false;
}

bool AnyAttractSkipPressed() {
    for (int input = 0; input <= 15; input++) {
        if (input == 1 || input == 2) continue;
        if (QVInput_Pressed(input, QVIDEV_JoyAll)) return true;
    }
    return false;
}

// One line each time another screen comes on top.
UIScreen* pReportedScreen = nullptr;
void ReportTopScreen() {
    // Compares pointers, not names. An empty stack is remembered without a line, so the same
    // screen is reported again when it returns.
    UIScreen* top = TopScreen();
    if (top == pReportedScreen) return;
    pReportedScreen = top;
    if (top) OSReport("FrontEnd: screen \"%s\"\n", top->GetName());
}

}  // namespace

void FrontEnd_Init() {
    // Forgets the screen of an earlier visit, since a new one created at the same address would
    // otherwise go unreported.
    pReportedScreen = nullptr;
    ResetCursor();
    // Only a request: the display is switched by the first FrontEnd_Draw.
    bChangeDisplay = true;
    gQVDefaults.sys.lockTo30 = false;
    UIControls_SetDevice((QVInputDevices)0);
    TZSound_Init("mainmenu");
    TZSound_ResolveSoundIDs();
    GameSounds_Resolve();
    QVView_SetProjection(1.0471976f, 100.0f, 100000.0f);
    frontEndStrings.Init(FRONTEND_STRINGS_SIZE);
    // The front end's table has to be current while the screens register and load; the previous
    // one comes back further down.
    pPreviousStrings = UIStringTable_SetCurrent(&frontEndStrings);
    FrontEnd_RegisterScreens();
    UIVardan::descriptor.Register();
    Autosave_LoadResources();
    UIObject* root = NoisyCameraShakeSystem::descriptor.CreateInstance();
    pFrontEndSystem = ui_cast<NoisyCameraShakeSystem*>(root);
    if (pFrontEndSystem) {
        const char* file = IsVorbulons() ? "VB_frontend.ui" : "frontend.ui";
        // Resolving, loading resources and the reset message need a loaded tree, so they are
        // skipped on failure; set-up then carries on with empty menus.
        if (pFrontEndSystem->Load(file, nullptr)) {
            pFrontEndSystem->Resolve();
            pFrontEndSystem->LoadResources();
            pFrontEndSystem->SendScriptMessage(UIMSG_Reset, 0);
        } else {
            OSReport("FrontEnd: \"%s\" is missing or damaged; the menus are empty\n", file);
        }
    }
    if (WorldInfo* world = WorldInfo::Get()) world->bIsPlayerControlled[0] = world->bIsPlayerControlled[1] = false;
    UIStringTable_SetCurrent(pPreviousStrings);
    pMainScreen = pFrontEndSystem ? ui_cast<UIScreen*>(pFrontEndSystem->FindChild("MainMenuScreen")) : nullptr;
    if (UIButtonGroup* buttons = pMainScreen ? ui_cast<UIButtonGroup*>(pMainScreen->FindChild("Buttons")) : nullptr) {
        for (const char* hidden : {"MissionSelectButton", "ModelViewerButton"})
            if (UIObject* b = buttons->FindChild(hidden)) {
                b->SendScriptMessage(UIMSG_Disable, 0);
                b->SendScriptMessage(UIMSG_Hide, 0);
            }
    }
    gameSystems.FrontEndInit();
    // The -1 marks the package as freed, so a later visit does not free it again.
    if (hFrontEndPackage != -1) {
        QVPackage_QFree(hFrontEndPackage);
        hFrontEndPackage = -1;
    }
    GameLightManager::ambientColor = QVVector4(0.25f, 0.25f, 0.4f, 1.0f);
    GameLightManager::directionalColor = QVVector4(0.69f, 0.69f, 0.69f, 1.0f);
    GameLightManager::directionalDir = QVVector3(0.0f, 0.0f, 1.0f);
    GameLightManager::bResetLights = true;
    GameLightManager::ResetLights();
    // Screens are pushed bottom first, so the last name in a list ends up on top: for the duel
    // mode, DuelModeScreen lies over MainMenuScreen, which lies over SplashScreen.
    switch (frontEndState) {
    case FES_FirstTime:
        Autosave_Reset();
        // Moves the state on so that the strap reminder shows once; if nothing else changes it,
        // the next FrontEnd_Init opens SplashScreen.
        frontEndState = FES_TitleScreen;
        Push("WiiStrapReminderScreen");
        break;
    case FES_TitleScreen: Push("SplashScreen"); break;
    case FES_LevelSelectScreen: Push("LevelSelect"); break;
    case FES_MainMenuScreen:
        Push("MainMenuScreen");
        SetUIDeviceActive(true);
        break;
    case FES_CopyRightScreen: Push("CopyRight"); break;
    case FES_DuelModeScreen:
        for (const char* s : {"SplashScreen", "MainMenuScreen", "DuelModeScreen"}) Push(s);
        break;
    case FES_ReplayScreen:
        for (const char* s : {"SplashScreen", "MainMenuScreen", "PlanetScreen"}) Push(s);
        SetUIDeviceActive(true);
        Music_Play("menu", true);
        break;
    default: Push("SplashScreen"); break;
    }
    fAttractVideoTimer = 0.0f;
    // One update right away, so the selection, logo state and cursor are set before the first
    // draw.
    FrontEnd_Update();
}

void FrontEnd_Update() {
    if (CreditsLayer* credits = CreditsLayer::Get(); credits && credits->m_bActive) {
        credits->Update();
        return;
    }
    // Static, so it outlives FrontEnd_Deinit and the sound plays once per run, not once per visit.
    static bool bPlayedTitleSound = false;
    if (TopIs("IntroScreen")) {
        UIEffects::SetFrontEndLogoState(1);
        if (!bPlayedTitleSound) {
            TZSound_Play(GS_MenuUpgrade1, 0, 1.0f, 0.0f);
            bPlayedTitleSound = true;
        }
        Push("SplashScreen");
    }
    // Stops the autosave and the cursor as well as the screens; the SplashScreen push above has
    // already happened by then.
    if (ControllerMissing()) return;
    if (pFrontEndSystem) pFrontEndSystem->Update();
    Autosave_Update();
    // Fetched after the update, which may have changed the top screen. Without a "buttons" group
    // on it, iCurrSelection keeps its last value.
    UIScreen* top = TopScreen();
    if (UIButtonGroup* group = top ? ui_cast<UIButtonGroup*>(top->FindChild("buttons")) : nullptr)
        iCurrSelection = group->selection;
    if (top) {
        for (int i = 0; i < iAttractVideoCount; i++) {
            if (Str_CompareIgnoreCase(top->GetName(), pAttractVideos[i]) != 0 || !AnyAttractSkipPressed()) continue;
            fAttractVideoTimer = 0.0f;
            // No null test is needed here, because a top screen exists only when pFrontEndSystem
            // does.
            pFrontEndSystem->SendScriptMessage(UIMSG_PopScreen, 0);
            break;
        }
    }
    // Asks for the top screen afresh, as the pop above may have replaced it. IntroScreen is left
    // out because its logo state was set earlier.
    if (TopIs("SplashScreen") || TopIs("MainMenuScreen"))
        UIEffects::SetFrontEndLogoState(3);
    else if (!TopIs("IntroScreen"))
        UIEffects::SetFrontEndLogoState(0);
    gameSystems.uiEffects.Update(false);
    if (top && Str_CompareIgnoreCase(top->GetName(), "DifficultyScreen") == 0 && UIControls_AnyPressed(FC_Confirm)) {
        // Entry 1 means hard and every other value normal.
        gb.gameMode = iCurrSelection == 1 ? TGM_Hard : TGM_Normal;
        OSReport("FrontEnd: %s game mode\n", gb.gameMode == TGM_Hard ? "hard" : "normal");
        Push(bStartNewGame ? "NewGameScreen" : "PlanetScreen");
    }
    // Copied last, so that after a move from 0 to 1 the two differ (1 against 0) from the read
    // above until here.
    iLastSelection = iCurrSelection;
    gReticleCursor.Update();
    ReportTopScreen();
}

void FrontEnd_Draw() {
    if (bChangeDisplay) {
        System_SetDisplayRGB8(true);
        bChangeDisplay = false;
    }
    if (!pFrontEndSystem) return;
    const bool fog = QVMaterial_EnableFog(false);
    if (CreditsLayer* credits = CreditsLayer::Get(); credits && credits->m_bActive) {
        credits->Draw();
        return;
    }
    QVView_Push();
    UITools_SetOrtho();
    pFrontEndSystem->Draw(RenderContext());
    QVView_Pop();
    QVView_Push();
    QVView_Clear(2, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, 0);
    QVView_SetProjection(1.0471976f, 0.01f, 1000.0f);
    QVView_Pop();
    Autosave_Draw();
    QVMaterial_EnableFog(fog);
    // Drawn last so that the cursor lies over the menus and the autosave display.
    gReticleCursor.DrawAll();
}

void FrontEnd_Deinit() {
    ResetCursor();
    Music_Stop(-1.0f);
    StopAllSoundsAndMusic();
    // The screens are freed with their own string table current, as they were loaded. The previous
    // table is restored before frontEndStrings is shut down, so the current table is not left
    // pointing at a dead one.
    UIStringTable* previous = UIStringTable_SetCurrent(&frontEndStrings);
    if (pFrontEndSystem) {
        pFrontEndSystem->FreeResources();
        pFrontEndSystem->Destroy();
    }
    pFrontEndSystem = nullptr;
    // Belonged to the tree just destroyed, so it must not outlive it.
    pMainScreen = nullptr;
    Autosave_FreeResources();
    UIStringTable_SetCurrent(previous);
    frontEndStrings.Deinit();
    gameSystems.FrontEndDeinit();
    TZSound_Deinit();
    SetUIDeviceActive(false);
}
