/*
 * Runs two components: one draws an extra model placed by the entity's model or one of its
 * reference points, the other places and colours a dynamic light in the same way. Messages switch
 * each on and off. The light component starts with no light, and its Update and switching have no
 * effect until m_pLight is set. Pulse and flicker both work from the colour that Init copies from
 * the record.
 */
#include "game/Entities/PropertyKinds/Property_Light.h"

#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/Lights/GameLightManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"
#include "qv/render/QVModel.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
}  // namespace

// ---------------------------------------------------------------------------
// Model

bool Property_Model::CreateReflect() { return MakeReflect<PropertyReflect_Model>(); }

void Property_Model::Init() {
    const PropertyReflect_Model* r = Record();
    m_pModel = r->pModelName ? QVModel_Create(r->pModelName, nullptr, 2, nullptr) : nullptr;
    m_bEnabled = r->bEnabled;
    m_RefPointIdx = -1;
    // The entity's model must already exist when this runs, or the index stays -1 and the point is
    // not used.
    if (pEntity && pEntity->pModel && r->pRefPointName)
        QVModel_RefPointExists(pEntity->pModel, r->pRefPointName, &m_RefPointIdx);
}

void Property_Model::Draw() {
    // The entity's own model is needed even without a reference point, since its world matrix
    // places this one.
    if (!m_bEnabled || !m_pModel || !pEntity || !pEntity->pModel) return;
    if (m_RefPointIdx != -1) {
        Matrix m;
        QVModel_CalculateRefPointWorldMatrix(pEntity->pModel, m_RefPointIdx, &m);
        QVModel_SetWorldMatrix(m_pModel, m);
    } else {
        QVModel_SetWorldMatrix(m_pModel, *QVModel_GetWorldMatrix(pEntity->pModel));
    }
    QVModel_Draw(m_pModel, nullptr);
}

void Property_Model::Message(QVMessage* msg) {
    if (msg->eType == MSG_On) m_bEnabled = true;
    if (msg->eType == MSG_Off) m_bEnabled = false;
    Property::Message(msg);
}

void Property_Model::Deinit() {
    if (m_pModel) QVModel_Destroy(m_pModel);
    m_pModel = nullptr;
}

// ---------------------------------------------------------------------------
// Light

bool Property_Light::CreateReflect() { return MakeReflect<PropertyReflect_Light>(); }

void Property_Light::Init() {
    const PropertyReflect_Light* r = Record();
    m_pLight = nullptr;
    m_iRefPoint = -1;
    m_vInitialColour = r->parameters.color;
    if (r->pRefPointName && pEntity && pEntity->pModel)
        m_iRefPoint = QVModel_GetRefPointIndex(pEntity->pModel, r->pRefPointName);
    m_fTimer = 0.0f;
}

void Property_Light::Update() {
    // While the light is off nothing advances, so the pulse resumes at the phase where it stopped.
    if (!m_pLight || !m_pLight->bEnabled) return;
    const PropertyReflect_Light* r = Record();
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    if (model) {
        Matrix m = *QVModel_GetWorldMatrix(model);
        if (m_iRefPoint != -1) QVModel_CalculateRefPointWorldMatrix(model, m_iRefPoint, &m);
        // Only x, y and z: the light keeps its fourth component (its range).
        m_pLight->pos.x = m.Translation3().x;
        m_pLight->pos.y = m.Translation3().y;
        m_pLight->pos.z = m.Translation3().z;
    }
    // Pulsing takes precedence over flicker. fFlashSpeed is in pulses per second: at 2, with 60
    // updates a second, the phase grows by about 0.21 radians an update and makes a full turn in
    // half a second.
    if (r->fFlashSpeed > 0.0f) {
        m_fTimer += gUpdateTimeDelta * kTwoPi * r->fFlashSpeed;
        if (m_fTimer > kTwoPi) m_fTimer -= kTwoPi;
        // Maps the sine to 0..1: phase 0 gives an even mix, a quarter turn the initial colour and
        // three quarters vMinColor.
        const float s = 0.5f + 0.5f * _table_sinf(m_fTimer);
        m_pLight->color = r->vMinColor * (1.0f - s) + m_vInitialColour * s;
    } else if (r->fMinFlickerScalar != 1.0f || r->fMaxFlickerScalar != 1.0f) {
        const float f = QVRand_Float(&gViewSeed, r->fMinFlickerScalar, r->fMaxFlickerScalar);
        // Scales the initial colour and not the current one, so the flicker does not build up over
        // time.
        m_pLight->color = m_vInitialColour * f;
    }
}

void Property_Light::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On:
        case MSG_TrapOn:
        case MSG_WarningOn:
            if (m_pLight) m_pLight->bEnabled = true;
            break;
        case MSG_Off:
        case MSG_TrapOff:
        case MSG_WarningOff:
            if (m_pLight) m_pLight->bEnabled = false;
            break;
        default: break;
    }
    Property::Message(msg);
}

void Property_Light::Deinit() {
    GameLightManager::RemoveDynamicLight(m_pLight);
    m_pLight = nullptr;
}
