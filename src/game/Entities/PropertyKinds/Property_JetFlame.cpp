/*
 * Draws a flickering flame quad at a reference point of the entity's model. Messages set the
 * thrust, Update turns it into a fade and smoothed random sizes, and Draw scales those sizes by
 * the thrust and turns the quad towards the active camera. Resolve looks up the reference point,
 * and without one Draw does nothing.
 */
#include "game/Entities/PropertyKinds/Property_JetFlame.h"

#include <cmath>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/Colours.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"

bool Property_JetFlame::CreateReflect() { return MakeReflect<PropertyReflect_JetFlame>(); }

void Property_JetFlame::Init() {
    fThrust = 0.0f;
    iRefPointIndex = -1;
    pMaterial = Record() && Record()->pMaterialName ? QVMaterial_Create(Record()->pMaterialName) : nullptr;
    fLength = fSmoothLength = JETFLAME_MIN_LENGTH;
    fWidth = fSmoothWidth = 10.0f;
    fFade = 0.0f;
}

void Property_JetFlame::Resolve() {
    const char* name = Record() ? Record()->pRefPointName : nullptr;
    if (!name) return;
    int index = -1;
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    iRefPointIndex = model && QVModel_RefPointExists(model, name, &index) ? index : -1;
}

void Property_JetFlame::Deinit() {
    if (pMaterial) QVMaterial_Destroy(pMaterial);
    pMaterial = nullptr;
}

void Property_JetFlame::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_SetJetpackThrust:
            // The thrust message ends here, while On and Off also go on to the base class.
            fThrust = static_cast<MsgSetJetpackThrust*>(msg)->m_fThrust;
            return;
        case MSG_On:
            fThrust = 1.0f;
            break;
        case MSG_Off:
            fThrust = 0.0f;
            break;
        default:
            break;
    }
    Property::Message(msg);
}

void Property_JetFlame::Update() {
    // Fading in takes 1/20 second and fading out half a second. The clamps land exactly on 0 and
    // 1, so Draw can compare the fade with 0.
    if (fThrust == 0.0f) {
        if (fFade <= 0.0f) return;
        fFade = fmaxf(0.0f, fFade - 2.0f * gUpdateTimeDelta);
    } else if (fFade < 1.0f) {
        fFade = fminf(1.0f, fFade + 20.0f * gUpdateTimeDelta);
    }
    fLength = QVRand_Float(&gViewSeed, JETFLAME_MIN_LENGTH, 75.0f);
    fWidth = QVRand_Float(&gViewSeed, 10.0f, 20.0f);
    // At 60 updates a second, 20 / 60 moves the size a third of the way to its random target,
    // which softens the flicker.
    fSmoothLength = TZMath_Lerp(fSmoothLength, fLength, 20.0f * gUpdateTimeDelta) * fFade;
    fSmoothWidth = TZMath_Lerp(fSmoothWidth, fWidth, 20.0f * gUpdateTimeDelta) * fFade;
}

void Property_JetFlame::Draw() {
    if (fThrust == 0.0f && fFade == 0.0f) return;
    // Without its reference point the flame has nowhere to come out of.
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    if (iRefPointIndex < 0 || !model) return;
    Matrix w;
    QVModel_CalculateRefPointWorldMatrix(model, iRefPointIndex, &w);
    const QVVector3 o = w.Translation3();
    const QVVector3 a = w.row[2];
    QVMaterial_SetMaterial(pMaterial);
    QVVector3 right(1.0f, 0.0f, 0.0f);
    CameraManager* cams = CameraManager::Get();
    if (Camera* cam = cams ? cams->GetActiveCamera() : nullptr) right = cam->GetCameraMatrixTarget().matrix.row[0];
    // The side axis s is the camera's negated right axis with its part along the flame removed.
    // With a = (0, 1, 0) and right = (1, 0, 0), n is (0, 0, -1) and s is (-1, 0, 0).
    QVVector3 n = (-right).Cross(a);
    const float len2 = n.x * n.x + n.y * n.y + n.z * n.z;
    // A flame pointing along the camera's right axis gives a cross product near zero. The test
    // avoids dividing by it, and the quad then has no width.
    if (len2 >= 1e-12f)
        n = n * (1.0f / sqrtf(len2));
    else
        n = QVVector3::zero;
    const QVVector3 s = a.Cross(n);
    const float wd = fSmoothWidth * fThrust, l = fSmoothLength * fThrust;
    const QVVector3 c[4] = {o + s * wd, o - s * wd, o + s * wd + a * l, o - s * wd + a * l};
    const float uv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    const QVVector4 colour = vColorWhite * fFade;
    QVPrimitive(4, 0);
    QVBegin(4);
    for (int i = 0; i < 4; i++) {
        QVSetColorV(colour);
        QVSetTexCoord1F(uv[i][0], uv[i][1]);
        QVSetPositionV(c[i]);
    }
    QVEnd();
    QVEndPrimitive();
}
