/*
 * Puts a text or a spinning marker on the HUD for an entity. The text is split in two: Update
 * tests how near the players are and raises m_bDisplayMessage, then Draw shows the text, runs the
 * timer down and lowers the flag. The marker's image is built from the record in Init, turned in
 * Update, and projected through the active camera in Draw while m_bEnabled is set. Deinit frees
 * that image.
 */
#include "game/Entities/PropertyKinds/Property_Message.h"

#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_Sound.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"

// ---------------------------------------------------------------------------
// Prop message

bool Property_Message::CreateReflect() { return MakeReflect<PropertyReflect_Message>(); }

void Property_Message::Init() {
    m_bDisplayed = false;
    m_fTimeDisplayed = 0.0f;
    m_bDisplayMessage = false;
}

// With bRepeatMessage set, m_bDisplayed stays false, so a player still in range when the time runs
// out starts the message again. Otherwise it is spent from the moment it starts, until Init.
void Property_Message::Update() {
    GameEntity* players[2] = {nullptr, nullptr};
    int count = 0;
    if (PlayerManager* pm = PlayerManager::Get()) {
        for (int slot = 0; slot < 2; slot++) {
            PlayerInfo* info = pm->GetPlayerBySlot(slot);
            if (slot > 0 && !info) break;
            Actor* a = info && info->hEntity.IsValid() ? info->hEntity.pActor : nullptr;
            // An empty slot 0 is stored as null, not skipped, so the array index stays equal to
            // the slot number that iTriggeredByPlayer is compared with.
            players[count++] = a;
        }
    }
    const PropertyReflect_Message* r = Record();
    if (!r->pMessage || m_bDisplayed || m_bDisplayMessage) return;
    const QVVector3 here = Property_EntityPosition(pEntity);
    for (int i = 0; i < count; i++) {
        if ((r->iTriggeredByPlayer != -1 && r->iTriggeredByPlayer != i) || !players[i]) continue;
        const QVVector3 d = Property_EntityPosition(players[i]) - here;
        // The record's range counts hundreds of world units: fRange 3 reaches 300, and exactly 300
        // is already outside.
        if (d.Magnitude() >= r->fRange * 100.0f) continue;
        m_bDisplayMessage = true;
        m_fTimeDisplayed = r->fTime;
        m_bDisplayed = r->bRepeatMessage == 0;
    }
}

void Property_Message::Draw() {
    if (!m_bDisplayMessage) return;
    PZHud::DisplayPropMessage(Record()->pMessage);
    // The time runs only in Draw. From 1.0 with steps of 0.4 it goes 0.6, 0.2, -0.2, so the third
    // draw ends the message.
    m_fTimeDisplayed -= gUpdateTimeDelta;
    if (m_fTimeDisplayed >= 0.0f) return;
    m_bDisplayMessage = false;
    PZHud::DisplayPropMessage(nullptr);
}

// ---------------------------------------------------------------------------
// HUD target

bool Property_HudTarget::CreateReflect() { return MakeReflect<PropertyReflect_HudTarget>(); }

void Property_HudTarget::Init() {
    const PropertyReflect_HudTarget* r = Record();
    m_pImage = QV_NEW HudImage(r->pMaterialName);
    if (m_pImage) {
        m_pImage->SetWidth(r->fWidth);
        m_pImage->SetHeight(r->fHeight);
    }
    m_bEnabled = r->bEnabled;
    m_RefPointIdx = -1;
    if (pEntity && pEntity->pModel && r->pRefPointName)
        QVModel_RefPointExists(pEntity->pModel, r->pRefPointName, &m_RefPointIdx);
}

void Property_HudTarget::Deinit() {
    delete m_pImage;
    m_pImage = nullptr;
}

void Property_HudTarget::Update() {
    // The factor is pi / 180, so the speed is in degrees per second: 90 over half a second turns
    // the image by about 0.785 radians.
    if (m_bEnabled && m_pImage) m_pImage->RotateZ(gUpdateTimeDelta * 0.017453292f * Record()->fRotationSpeed);
}

void Property_HudTarget::Message(QVMessage* msg) {
    if (msg->eType == MSG_ObjectiveIndicatorOn) m_bEnabled = true;
    if (msg->eType == MSG_ObjectiveIndicatorOff) m_bEnabled = false;
    Property::Message(msg);
}

float Property_HudTarget::ScaleAt(float distance) { return distance > 0.0f ? 1000.0f / distance : 1.0f; }

void Property_HudTarget::Draw() {
    if (!m_bEnabled || !m_pImage || !pEntity || !pEntity->pModel) return;
    CameraManager* cameras = CameraManager::Get();
    Camera* camera = cameras ? cameras->GetActiveCamera() : nullptr;
    if (!camera) return;
    QVModel* model = pEntity->pModel;
    QVVector3 point = QVModel_GetWorldMatrix(model)->Translation3();
    if (m_RefPointIdx != -1) {
        Matrix m;
        QVModel_CalculateRefPointWorldMatrix(model, m_RefPointIdx, &m);
        point = m.Translation3();
    }
    const Matrix& view = camera->m_cameraDataVisual.matrix;
    // A point at the camera itself has no place on the screen.
    const float distance = (point - view.Translation3()).Magnitude();
    if (!(distance > 0.0f)) return;
    const float scale = ScaleAt(distance);
    // Without a reference point the mark is lifted above the model's origin. The scale was worked
    // out before the lift, from the origin's distance.
    if (m_RefPointIdx == -1)
        if (const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, -1)) point.y += v->v2.y * 0.5f;
    // The early returns all come before this push, so the pop at the end matches it.
    QVView_Push();
    PZHud* hud = PZHud::Get();
    QVView_SetOrtho(hud ? &hud->m_rect : nullptr);
    Matrix worldToView;
    worldToView.Inverse(&view);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    QVView_TransformPoint3Dto2D(point, worldToView, &x, &y, &z);
    m_pImage->SetScale(scale);
    m_pImage->SetPosition(QVVector3(x, y, 0.0f));
    m_pImage->Draw(Matrix::identity);
    QVView_Pop();
}
