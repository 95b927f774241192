#include "game/Camera/CameraDebug.h"

#include "game/Camera/CameraManager.h"
#include "game/Camera/States/CameraState.h"

CameraDebug::CameraDebug(const char* name) : Camera(name) {
    pStates[CST_Free] = QV_NEW CameraStateFree("Free");
    pStates[CST_Orbit] = QV_NEW CameraStateOrbit("Orbit");
    pStates[CST_Manual] = QV_NEW CameraStateManual("Manual");
    pStateCur = pStates[CST_Free];
    pStateCur->OnEnter(this, nullptr);
}

void CameraDebug::Update(bool) {
    if (!(iFlags & CF_Active)) {
        CameraManager* cm = CameraManager::Get();
        Camera* player = cm ? cm->GetCamera(CID_Player) : nullptr;
        if (player) m_cameraDataVisual = player->m_cameraDataVisual;
        if (pStateCur) pStateCur->OnEnter(this, nullptr);
        return;
    }
    if (!pStateCur) return;
    CameraData d = m_cameraDataVisual;
    pStateCur->Update(&d);
    m_cameraDataVisual = d;
}
