/*
 * Moves the debug camera in one of two ways: while off it copies the player camera's visual data,
 * and while on its current state changes its own copy. The switch is read before that choice, so a
 * press takes effect in the same update, and flying starts from the last copied view.
 */
#include "game/Camera/CameraDebug.h"

#include "game/Camera/CameraManager.h"
#include "game/Camera/States/CameraState.h"
#include "platform/OS.h"
#include "qv/core/QVCommandLine.h"
#include "qv/input/QVInput.h"

namespace {
// The second remote's "1" and "2" buttons (engine input indices).
const int kInputButton1 = 10;
const int kInputButton2 = 9;

const char* StateName(CameraStateType t) {
    switch (t) {
    case CST_Free:
        return "free";
    case CST_Orbit:
        return "orbit";
    case CST_Manual:
        return "manual";
    default:
        return "none";
    }
}
}  // namespace

CameraDebug::CameraDebug(const char* name) : Camera(name) {
    pStates[CST_Free] = QV_NEW CameraStateFree("Free");
    pStates[CST_Orbit] = QV_NEW CameraStateOrbit("Orbit");
    pStates[CST_Manual] = QV_NEW CameraStateManual("Manual");
    pStateCur = pStates[CST_Free];
    pStateCur->OnEnter(this, nullptr);
    // Only the parameter's presence counts; its value is not looked at.
    m_bSwitchable = System_GetCommandLineParameter("DebugCamera", false) != nullptr;
}

void CameraDebug::ReadSwitch(bool toggle, bool nextState) {
    if (toggle) {
        iFlags ^= CF_Active;
        if (iFlags & CF_Active)
            OSReport("Camera: the debug camera is on (%s)\n", StateName(GetCurrentStateType()));
        else
            OSReport("Camera: the debug camera is off\n");
    }
    // Tested after the toggle: both presses while off switch on and step the state, while both
    // presses when on only switch off.
    if (nextState && (iFlags & CF_Active)) {
        const CameraStateType cur = GetCurrentStateType();
        const CameraStateType next = cur == CST_Free ? CST_Orbit : cur == CST_Orbit ? CST_Manual : CST_Free;
        SetCameraState(next, 0.0f);
        OSReport("Camera: the debug camera goes %s\n", StateName(next));
    }
}

void CameraDebug::Update(bool) {
    if (m_bSwitchable)
        ReadSwitch(QVInput_Pressed(kInputButton1, QVIDEV_Joy1), QVInput_Pressed(kInputButton2, QVIDEV_Joy1));
    if (!(iFlags & CF_Active)) {
        CameraManager* cm = CameraManager::Get();
        Camera* player = cm ? cm->GetCamera(CID_Player) : nullptr;
        if (player) m_cameraDataVisual = player->m_cameraDataVisual;
        // Entered again after every copy, so the state's latest entry has seen the view it will
        // start from.
        if (pStateCur) pStateCur->OnEnter(this, nullptr);
        return;
    }
    if (!pStateCur) return;
    CameraData d = m_cameraDataVisual;
    pStateCur->Update(&d);
    m_cameraDataVisual = d;
}
