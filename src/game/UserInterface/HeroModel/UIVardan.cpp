/*
 * Turns animation cues into a sword blade that grows, shrinks and glows in a menu hero's hand.
 * LoadResources starts the idle animation, finds the hand node and creates the hilt; Update then
 * watches for the two cues, flips bBladeOn and starts a countdown in transCount. Draw changes
 * nothing in that timing: it derives the blade length from the countdown, places the hilt in the
 * hand and builds the glow from the hilt's reference points. The hilt model lives between
 * LoadResources and FreeResources, the glow material between Init and Deinit.
 */
#include "game/UserInterface/HeroModel/UIVardan.h"

#include <cmath>
#include <initializer_list>

#include "game/Props/Lights/GameLight.h"
#include "game/Props/Lights/GameLightManager.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

UI_DEFINE_DESCRIPTOR(UIVardan, &UIAnimatedModel::descriptor);

const char* const UIVardan::pHiltNames[kHilts] = {
    "W0017_BladeHilt01", "W0026_BladeHilt02", "W0027_BladeHilt03", "W0028_BladeHilt04", "W0029_BladeHilt05",
    "W0030_BladeHilt06", "W0031_BladeHilt07", "W0032_BladeHilt08", "W0033_BladeHilt09", "W0034_BladeHilt10",
    "W0035_HiltScout",   "W0036_HiltDuelist", "W0037_HiltSentry",  "W0038_HiltGuard",   "W0039_HiltPorter",
    "W0040_HiltWorker",  "W0041_HiltTrooper", "W0042_HiltGunner",  "W0043_HiltRanger",  "W0044_HiltPilot",
    "W0045_HiltWalker",  "W0046_HiltHero"};
// The order is fixed: CheckEvent and TransitionLength use 0 for on and 1 for off. InitEvents gets
// no count, so the list ends in null.
const char* UIVardan::pEventNames[3] = {"BladeOn", "BladeOff", nullptr};

namespace {
// Shared by every instance: the hero is lit as a static model.
GameLightHint gMenuHeroLightHint;

// Returns the zero vector for lengths under about 1e-6, which avoids a division by zero; callers
// then get a collapsed direction instead of NaN.
QVVector3 Unit(const QVVector3& v) {
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (l2 < 1e-12f) return QVVector3(0, 0, 0);
    const float inv = 1.0f / sqrtf(l2);
    return QVVector3(v.x * inv, v.y * inv, v.z * inv);
}
}  // namespace

void UIVardan::Init() {
    UIModel::Init();
    pBladeHiltModel = nullptr;
    hiltNum = 1;
    bResetCloth = true;
    bBladeOn = false;
    transTime = transCount = 0.0f;
    myFOV = 60.0f;
    mBladeLocalMatrix = Matrix::identity;
    pBladeGlowMat = QVMaterial_Create("BW_Glow");
}

void UIVardan::Deinit() {
    if (pBladeGlowMat) QVMaterial_Destroy(pBladeGlowMat);
    pBladeGlowMat = nullptr;
    UIModel::Deinit();
}

void UIVardan::LoadResources() {
    UIAnimatedModel::LoadResources();
    animScript.InitEvents(pEventNames);
    if (QVAnim* idle = animScript.GetAnim("idle")) animScript.SetAnim(idle, 1.0f, 0.0f, 0, -1);
    iHandNodeIndex = pModel ? Tools_GetMatchingRefPointIndex(pModel, "weapon01") : -1;
    bBladeOn = false;
    // hiltNum survives FreeResources, so a reload brings back the hilt that was last chosen.
    SetBladeHilt(hiltNum);
    bResetCloth = true;
}

void UIVardan::FreeResources() {
    if (pBladeHiltModel) QVModel_Destroy(pBladeHiltModel);
    pBladeHiltModel = nullptr;
    UIAnimatedModel::FreeResources();
}

// An index out of range is ignored and the current hilt stays.
void UIVardan::SetBladeHilt(int index) {
    if (index < 0 || index >= kHilts) return;
    // The same index is skipped only while a model exists; LoadResources relies on this, as it
    // passes the current hiltNum to create the first model.
    if (pBladeHiltModel && hiltNum == index) return;
    if (pBladeHiltModel) QVModel_Destroy(pBladeHiltModel);
    hiltNum = index;
    pBladeHiltModel = QVModel_Create(pHiltNames[index], nullptr, 2, nullptr);
    if (!pBladeHiltModel) return;
    // These indices belong to this one model, so they are looked up again for each hilt. Draw
    // takes a negative index as absent and leaves out the part that needs it.
    iBladeBladeSubobjIdx = QVModel_GetSubObjectIndex(pBladeHiltModel, SOT_Mesh, "M_Blade");
    iBladeBaseRefPtIdx = QVModel_GetRefPointIndex(pBladeHiltModel, "r_TrailBase");
    iBladeTipRefPtIdx = QVModel_GetRefPointIndex(pBladeHiltModel, "R_TrailTip");
}

// Both end frames count, at 30 frames a second: an event from frame 10 to 24 lasts 15 frames, or
// 0.5 seconds. Without the anim or the record the result is 0, which makes BladeProgress jump
// straight to the end state.
float UIVardan::TransitionLength(int record) const {
    const QVAnim* idle = animScript.GetAnim("idle");
    if (!idle || record >= idle->noOfCodeEvents || !idle->pCodeEvents) return 0.0f;
    const QVAnimScriptedEvent& e = idle->pCodeEvents[record];
    return (float)(e.to - e.frameNo + 1) * (1.0f / 30.0f);
}

void UIVardan::Update() {
    UIAnimatedModel::Update();
    // The countdown may end slightly below zero; BladeProgress treats that as finished.
    if (transCount > 0.0f) transCount -= gUpdateTimeDelta;
    // A cue counts only when it changes the state, so a repeated "BladeOn" does not restart the
    // growth. The off cue is tested second: if both arrive in one frame, the blade ends up off.
    if (!bBladeOn && animScript.CheckEvent(0)) {
        bBladeOn = true;
        transTime = transCount = TransitionLength(0);
    }
    if (bBladeOn && animScript.CheckEvent(1)) {
        bBladeOn = false;
        transTime = transCount = TransitionLength(1);
    }
}

// One formula serves both directions. With transTime 0.5 and transCount 0.125, t is 0.75: the
// blade is at 0.75 when switching on and at 0.25 when switching off.
float UIVardan::BladeProgress() const {
    const float t = (transTime <= 0.0f || transCount <= 0.0f) ? 1.0f : 1.0f - transCount / transTime;
    return bBladeOn ? t : 1.0f - t;
}

// Smoothstep scaled by 0.9, so the blade starts and stops gently: 0.5 gives 0.45 and 1 gives 0.9.
float UIVardan::BladeExtension(float t) { return 0.9f * (3.0f * t * t - 2.0f * t * t * t); }

void UIVardan::Draw(const RenderContext& context) {
    // Leaving before the push keeps QVView_Push and QVView_Pop paired.
    if (!pModel) return;
    QVView_Push();
    QVView_SetProjection(myFOV * 3.14159265f / 180.0f, 0.0f, 0.0f);
    RenderContext child(context, attributes);
    UpdateMatrix(&child);
    // Done once after Init or a load, and only after UpdateMatrix has run for this frame.
    if (bResetCloth) {
        const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Cloth);
        for (int i = 0; i < n; i++)
            if (QVCloth* c = QVModel_GetClothSubObject(pModel, i)) c->Reset();
        bResetCloth = false;
    }
    gMenuHeroLightHint.bTintSpec = gMenuHeroLightHint.bGenerateSpecMap = gMenuHeroLightHint.bGenerateDiffuseMap = true;
    GameLightManager::ResetLights();
    GameLightManager::LightBegin(pModel, QVVector3::zero, nullptr, &gMenuHeroLightHint, false);
    QVModel_Draw(pModel, nullptr);

    const float t = BladeProgress();
    const bool out = t > 0.0f;
    const float e = out ? BladeExtension(t) : 0.0f;
    if (pBladeHiltModel && iBladeBladeSubobjIdx >= 0) {
        if (!out) {
            QVModel_EnableSubObject(pBladeHiltModel, SOT_Mesh, iBladeBladeSubobjIdx, false, 1);
        } else {
            // The floor keeps the matrix from flattening the mesh: at t = 0.05 the extension is
            // about 0.0065 and 0.01 is used. Only the local z axis is scaled, as the blade runs
            // along it.
            const float s = e < 0.01f ? 0.01f : (e > 1.0f ? 1.0f : e);
            mBladeLocalMatrix.Scale3x3(&Matrix::identity, QVVector3(1.0f, 1.0f, s));
            QVModel_EnableSubObject(pBladeHiltModel, SOT_Mesh, iBladeBladeSubobjIdx, true, 1);
            QVModel_SetSubObjectLocalMatrix(pBladeHiltModel, SOT_Mesh, iBladeBladeSubobjIdx, &mBladeLocalMatrix);
        }
    }
    // Without a hand node the hilt is drawn at the origin with no rotation.
    Matrix M = Matrix::identity;
    if (iHandNodeIndex >= 0) {
        QVModel_CalculateRefPointWorldMatrix(pModel, iHandNodeIndex, &M);
        QVVector3 hand;
        QVModel_CalculateRefPointWorldPosition(pModel, iHandNodeIndex, &hand);
        M.SetTranslation(hand);
    }
    if (pBladeHiltModel) {
        // Must come before the reference point queries below, which read world positions from this
        // model.
        QVModel_SetWorldMatrix(pBladeHiltModel, M);
        QVModel_Draw(pBladeHiltModel, nullptr);
    }
    if (e > 0.0f && pBladeHiltModel && iBladeBaseRefPtIdx >= 0 && iBladeTipRefPtIdx >= 0) {
        const Matrix* cam = QVView_GetCameraMatrix();
        Matrix C = cam ? *cam : Matrix::identity;
        const QVVector4 K(vBladeGlowColor.x, vBladeGlowColor.y, vBladeGlowColor.z, 1.0f);
        QVVector3 B, T;
        QVModel_CalculateRefPointWorldPosition(pBladeHiltModel, iBladeBaseRefPtIdx, &B);
        QVModel_CalculateRefPointWorldPosition(pBladeHiltModel, iBladeTipRefPtIdx, &T);
        // The glow follows the current extension: reference points 100 units apart at e = 0.45
        // give a length L of 45.
        const QVVector3 D((T.x - B.x) * e, (T.y - B.y) * e, (T.z - B.z) * e);
        const float d2 = D.x * D.x + D.y * D.y + D.z * D.z;
        const float L = d2 < 1e-6f ? 0.0f : sqrtf(d2);
        const QVVector3 dir = L > 0.0f ? QVVector3(D.x / L, D.y / L, D.z / L) : QVVector3(0, 0, 0);
        const QVVector3 camPos(C.m[3][0], C.m[3][1], C.m[3][2]);
        const QVVector3 V = Unit(QVVector3(camPos.x - B.x, camPos.y - B.y, camPos.z - B.z));
        // Absolute cosine between the blade and the line from its base to the camera: 1 when seen
        // end on, 0 when seen from the side. It dims the halos below.
        const float a = fabsf(dir.x * V.x + dir.y * V.y + dir.z * V.z);
        // The strip runs along the hand's negated z axis, taken from the third row of M; dir
        // serves only for the brightness.
        const QVVector3 n = Unit(QVVector3(-M.m[2][0], -M.m[2][1], -M.m[2][2]));
        // (0, 0, 1) x n
        const QVVector3 side = Unit(QVVector3(-n.y, n.x, 0.0f));
        const QVVector3 S(side.x * 30.0f, side.y * 30.0f, side.z * 30.0f);
        auto at = [&](float sSign, float along) {
            return QVVector3(B.x + sSign * S.x + along * n.x, B.y + sSign * S.y + along * n.y,
                             B.z + sSign * S.z + along * n.z);
        };
        QVMaterial_SetColor(pBladeGlowMat, K);
        QVMaterial_SetMaterial(pBladeGlowMat);
        QVPrimitive(12, 1);
        QVSetMatrix(Matrix::identity);
        QVBegin(8);
        QVSetColorV(QVVector4(1, 1, 1, 1));
        // Four pairs of vertices, each pair 60 units wide. The first and last 30 units take the
        // two halves of the texture, and the stretch between them repeats the row at v = 0.5, so
        // the caps keep their size at any length. For L = 90 the pairs lie at 0, 30, 90 and 120.
        const struct {
            float u, v, sSign, along;
        } strip[8] = {{0, 0, 1, 0},      {1, 0, -1, 0},      {0, 0.5f, 1, 30},      {1, 0.5f, -1, 30},
                      {0, 0.5f, 1, L}, {1, 0.5f, -1, L}, {0, 1, 1, L + 30}, {1, 1, -1, L + 30}};
        for (const auto& p : strip) {
            QVSetTexCoord1F(p.u, p.v);
            QVSetPositionV(at(p.sSign, p.along));
        }
        QVEnd();
        const QVVector4 halo(K.x * a, K.y * a, K.z * a, K.w * a);
        // One halo sits at distance L and one at the base. Each quad takes the camera's matrix
        // with only the position replaced, so it faces the viewer however the sword is held.
        for (const QVVector3& point : {at(0, L), B}) {
            Matrix F = C;
            F.SetTranslation(point);
            QVBegin(4);
            const float corner[4][4] = {{-30, -30, 0, 0}, {30, -30, 1, 0}, {-30, 30, 0, 1}, {30, 30, 1, 1}};
            for (const auto& c : corner) {
                QVSetColorV(halo);
                QVSetTexCoord1F(c[2], c[3]);
                QVSetPositionV(ApplyMatrix(QVVector3(c[0], c[1], 0.0f), &F));
            }
            QVEnd();
        }
        QVEndPrimitive();
    }
    GameLightManager::LightEnd();
    QVView_Pop();
}
