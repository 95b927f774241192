/*
 * Draws a prop between GameLightManager's LightBegin and LightEnd. Its lighting hint is set up in
 * Init, takes its specular setting from the loaded model, and is marked for resampling when a
 * cell-dirty flag is up.
 */
#include "game/Props/LitPropEx.h"

#include "game/Props/Lights/GameLightManager.h"
#include "game/AI/PortalChunkCustomPropData.h"
#include "qv/math/QVFrustum.h"

void LitPropEx::Init() {
    TZPropEx::Init();
    lightHint.Init();
}

void LitPropEx::LoadDone() {
    TZPropEx::LoadDone();
    lightHint.SetSpecular(pModel);
}

void LitPropEx::Update() {
    TZPropEx::Update();
    if (flags & (QVPF_CellDirty | QVPF_CellDirty2)) lightHint.bResample = true;
}

void LitPropEx::Draw() {
    QVVector3 centre = QVVector3::zero;
    if (pDescriptor && pDescriptor->pVolume) pDescriptor->pVolume->GetCentre(&centre);
    // Adds the position alone, so a volume centre off the prop's origin is not turned or scaled
    // with it.
    if (pLocalToWorld) centre += pLocalToWorld->Translation3();
    const PortalChunkCustomPropData* cd = static_cast<const PortalChunkCustomPropData*>(pUserData);
    GameLightManager::LightBegin(this, centre, cd ? cd->pCell : nullptr, &lightHint, false);
    TZProp::Draw();
    GameLightManager::LightEnd();
}

void LitPropEx::Message(QVMessage* msg) { TZPropEx::Message(msg); }
