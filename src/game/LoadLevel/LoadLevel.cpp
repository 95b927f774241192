#include "game/LoadLevel/LoadLevel.h"

#include <cstring>

#include "game/GameInfo/GameStateMachine.h"
#include "game/GameInfo/WorldInfo.h"
#include "qv/core/Debug.h"

float fade = 0.0f;
float progress = 0.0f;
float progress2 = 0.0f;
float progress3 = 0.0f;
int loadingTextIdx = 1;
int nextLoadingTextIdx = 1;
float fGrummelTipTimer = 5.0f;
float fadeTimer = 0.0f;
QVMaterial* pLoadingMat[3] = {};
QVFont* pLoadingFont = nullptr;

namespace {

char startLevelName[64] = "none";
bool bShouldSwitch = false;
bool bScreenCapture = false;

}  // namespace

// Until the loading states are built, a load hands over to the state that
// follows it at once, so that the game's flow can be followed.
void LoadFrontEnd_Init() { PLACEHOLDER(); }
void LoadFrontEnd_Update() {
    PLACEHOLDER();
    GameStateMachine::Get()->SwitchState(3);
}
void LoadFrontEnd_Draw() { PLACEHOLDER(); }
void LoadFrontEnd_Deinit() { PLACEHOLDER(); }
void LoadLevel_Init() {
    PLACEHOLDER();
    bShouldSwitch = false;
}
void LoadLevel_Update() {
    PLACEHOLDER();
    GameStateMachine::Get()->SwitchState(7);
}
void LoadLevel_IntroUpdate() {
    PLACEHOLDER();
    GameStateMachine::Get()->SwitchState(7);
}
void LoadLevel_PreDrawScreen() {}
void LoadLevel_Deinit() { PLACEHOLDER(); }

void LoadLevel_SetLevel(const char* name) {
    // A null name asks the level-availability table for the start level.
    if (!name) {
        const LevelInfo* start = WorldInfo::Get()->pStartLevel;
        name = start ? start->pName : "none";
    }
    strncpy(startLevelName, name, sizeof startLevelName - 1);
    startLevelName[sizeof startLevelName - 1] = 0;
}

const char* LoadLevel_GetLevel() { return startLevelName; }

void LoadLevel_Activate(bool activate, bool withScreenCapture) {
    bShouldSwitch = activate;
    if (activate) bScreenCapture = withScreenCapture;
}

bool LoadLevel_ShouldSwitch() {
    // In game a switch also waits for chunk streaming to go idle (chunk manager).
    return bShouldSwitch;
}

bool LoadLevel_WithScreenCapture() { return bScreenCapture; }

void LoadLevel_LoadResources() { PLACEHOLDER(); }
void LoadLevel_AllocateCaptureData() { PLACEHOLDER(); }
void LoadLevel_FreeResources() { PLACEHOLDER(); }
