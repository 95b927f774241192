#include "game/UserInterface/UITools.h"

#include <cmath>

#include "game/GameInfo/Music.h"
#include "gameplay/TZSound.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRect.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/system/Display.h"
#include "ui/UIScreen.h"

ReticleCursor gReticleCursor;

void UITools_RegisterAll() { PLACEHOLDER(); }

void UITools_SetOrtho() {
    QVRect r = *QVView_GetOrthoRect();
    const float aspect = System_IsWideScreenEnabled() ? 16.0f / 9.0f : 4.0f / 3.0f;
    const float extra = 480.0f * aspect - 640.0f;
    r.width += extra;
    r.x -= extra / 2.0f;
    QVView_SetOrtho(&r);
}

// ---- the reticle cursor ---------------------------------------------------------------------

namespace {
void PlayPointerSound(int id, int remote) {
    TZSound_Play(id, 0, 1.0f, 0.0f);
    TZSound_SetWiimote(remote);
    TZSound_WiimotePlay(id, 0, 0.7f);
    TZSound_SetWiimote(-1);
    TZSound_Play(id, 0, 1.0f, 0.0f);
}
bool ValidRemote(int remote) { return remote >= 0 && remote < 4; }
}  // namespace

void ReticleCursor::Init() {
    pReticle = QVMaterial_Create("Reticle_Lock");
    if (pReticle) QVMat_QV2_SetMaterialType(pReticle, (QVMat_QV2_Standard_MaterialType)3);
    UIControls_SetCursor(this);
    Reset();
}

void ReticleCursor::Deinit() {
    UIControls_SetCursor(nullptr);
    if (pReticle) QVMaterial_Destroy(pReticle);
    pReticle = nullptr;
}

void ReticleCursor::Reset() {
    for (int i = 0; i < 4; i++) enabling[i] = disabling[i] = enabled[i] = drawCalled[i] = false;
    DPDWaitFrames = 5;
}

void ReticleCursor::Enable(int remote) {
    if (!ValidRemote(remote) || enabled[remote]) return;
    enabling[remote] = true;
    disabling[remote] = false;
}

void ReticleCursor::Disable(int remote) {
    if (!ValidRemote(remote)) return;
    enabling[remote] = enabled[remote] = false;
    disabling[remote] = true;
    if (g_hackEnableBladeSound) PlayPointerSound(GS_BWStop, remote);
}

void ReticleCursor::Update() {
    for (int i = 0; i < 4; i++) {
        if (enabling[i] && QVInput_DPDEnabled((QVInputDevices)i)) {
            if (DPDWaitFrames > 0) DPDWaitFrames--;
            if (DPDWaitFrames == 0) {
                enabling[i] = false;
                enabled[i] = true;
                if (g_hackEnableBladeSound) PlayPointerSound(GS_BWStart, i);
                DPDWaitFrames = 5;
            }
        }
        if (enabled[i]) bladeOnFraction[i] = std::fmin(bladeOnFraction[i] + 2.0f * gUpdateTimeDelta, 1.0f);
        if (disabling[i]) {
            bladeOnFraction[i] -= 2.0f * gUpdateTimeDelta;
            if (bladeOnFraction[i] < 0.0f) {
                bladeOnFraction[i] = 0.0f;
                disabling[i] = false;
            }
        }
    }
}

void ReticleCursor::Draw(QVVector3 pos, int remote, QVVector3 up) {
    if (!ValidRemote(remote)) return;
    cursorPos[remote] = pos;
    cursorUp[remote] = up;
    drawCalled[remote] = true;
}

void ReticleCursor::DrawAll() {
    for (int i = 0; i < 4; i++)
        if (drawCalled[i] && (enabled[i] || enabling[i] || disabling[i]) && QVInput_HasDPDSignal(UIInput(i)->device))
            Draw_Internal(cursorPos[i], i, cursorUp[i]);
}

void ReticleCursor::Draw_Internal(QVVector3 pos, int, QVVector3 up) {
    QVView_Push();
    UITools_SetOrtho();
    Matrix m = Matrix::identity;
    float roll = acosf(std::fmax(-1.0f, std::fmin(1.0f, up.y)));
    if (up.x < 0.0f) roll = -roll;
    m.SetRotationRoll(roll);
    m.SetTranslation(pos.x, pos.y, pos.z, 1.0f);
    QVMaterial_SetMaterial(pReticle ? pReticle : gpQVWhiteMaterial);
    QVPrimitive(4 | 8, 0);
    QVSetMatrix(m);
    QVBegin(4);
    const QVVector4 colour(0.0f, 0.9f, 1.0f, 1.0f);
    const float v[4][4] = {{-32, 32, 0, 1}, {-32, -32, 0, 0}, {32, 32, 1, 1}, {32, -32, 1, 0}};
    for (const auto& p : v) {
        QVSetColorV(colour);
        QVSetTexCoord1F(p[2], p[3]);
        QVSetPositionF(p[0], p[1], 0.0f);
    }
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();
}
