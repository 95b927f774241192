/*
 * Registers the widget classes, offers drawing and placement helpers for them, and runs the
 * reticle cursor. For each remote the cursor moves from `enabling` through a short wait to
 * `enabled`, and on Disable through `disabling` while its blade fraction runs down. Update drives
 * these changes. Draw only stores a position and an up vector, and DrawAll later draws the remotes
 * that have one and are in any of the three states. Init must come first, as it makes the material
 * and registers the cursor.
 */
#include "game/UserInterface/UITools.h"

#include <cmath>

#include "game/GameInfo/Music.h"
#include "game/UserInterface/AVButtonText.h"
#include "game/UserInterface/BorderedContainer.h"
#include "game/UserInterface/FrontEnd/CharSelectScreen.h"
#include "game/UserInterface/FrontEnd/PlanetMissionScreen.h"
#include "game/UserInterface/FrontEnd/SubtitledVideoScreen.h"
#include "game/UserInterface/LetterScroller.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/PauseMenu/StatusScreen.h"
#include "game/UserInterface/ProgressBar.h"
#include "game/UserInterface/PromptGroup.h"
#include "game/UserInterface/TintedButton.h"
#include "game/UserInterface/UIScroller.h"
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

void UITools_RegisterAll() {
    UIObjectDescriptor* const rows[] = {
        &LetterScroller::descriptor,
        &BorderedContainer::descriptor,
        &BorderedContainerNoBG::descriptor,
        &BorderedContainerRedBG::descriptor,
        &AVHeading::descriptor,
        &BorderedBox::descriptor,
        &AlphaEdgedImage::descriptor,
        &UIClearDepth::descriptor,
        &GlowButton::descriptor,
        &PromptGroup::descriptor,
        &AVPromptGroup::descriptor,
        &ProgressBar::descriptor,
        &BorderedProgressBar::descriptor,
        &NoisySystem::descriptor,
        &NoisyCameraShakeSystem::descriptor,
        &NoisyButtonGroup::descriptor,
        &NoisyCameraShakeButtonGroup::descriptor,
        &MarkerButtonGroup::descriptor,
        &ThrobButton::descriptor,
        &DSText::descriptor,
        &GameText::descriptor,
        &AVDualButton::descriptor,
        &AVSmallButton::descriptor,
        &TintedButton::descriptor,
        &TintedToggleButton::descriptor,
        &TintedImage::descriptor,
        &TintedText::descriptor,
        &TintedWideButtonText::descriptor,
        &AVExpandButton::descriptor,
        &AVDuelCharacterText::descriptor,
        &UnTintedImage::descriptor,
        &DuelPortrait::descriptor,
        &AVMCButton::descriptor,
        &AVButton::descriptor,
        &AVDarkButton::descriptor,
        &AVButtonText::descriptor,
        &WideText::descriptor,
        &OutlinedText::descriptor,
        &GlowImage::descriptor,
        &ScrollerArrow::descriptor,
        &UIScroller::descriptor,
        &SubtitledVideoScreen::descriptor,
        &FeatProgBar::descriptor,
        &PZButton::descriptor,
        &PZMCButton::descriptor,
        &PZSlider::descriptor,
        &PZCycler::descriptor,
        &PZShopButton::descriptor,
        &VideoTestScreen::descriptor,
        &PlanetMissionScreen::descriptor,
        &CharSelectScreen::descriptor,
        &StatusScreen::descriptor,
        &ScrollingText::descriptor,
    };
    for (UIObjectDescriptor* d : rows) d->Register();
}

void UITools_FillMaterial(QVMaterial** slot, const char* name) {
    if (*slot) return;
    *slot = QVMaterial_Create(name);
    // A failed creation leaves the slot null, so the next call tries again.
    if (*slot) QVMat_QV2_SetAlphaRef(*slot, 0.01f);
}

void UITools_DestroyMaterial(QVMaterial** slot) {
    if (*slot) QVMaterial_Destroy(*slot);
    *slot = nullptr;
}

void UITools_Vertex(const QVVector4& colour, float u, float v, float x, float y) {
    QVSetColorV(colour);
    QVSetTexCoord1F(u, v);
    QVSetPositionF(x, y, 0.0f);
}

void UITools_Run(const QVVector4& colour, const float (*xyuv)[4], int n) {
    QVBegin(n);
    // The rows hold x, y, u, v but UITools_Vertex takes the texture coordinate first, hence the
    // swapped indices.
    for (int i = 0; i < n; i++) UITools_Vertex(colour, xyuv[i][2], xyuv[i][3], xyuv[i][0], xyuv[i][1]);
    QVEnd();
}

Matrix UITools_ButtonPlacement(const RenderContext& parent, const Attributes& a) {
    Matrix m = parent.transform;
    m.SetRotationRoll(a.rotation.z);
    // Position is taken as the box's corner at first: x 100 with width 60 gives 130. Exactly
    // centre-middle keeps 100, because the position is then already the centre.
    float x = a.position.x + 0.5f * a.width, y = a.position.y + 0.5f * a.height;
    if (a.alignment == (UIALIGN_Centre | UIALIGN_Middle)) {
        x = a.position.x;
        y = a.position.y;
    } else if (a.alignment == UIALIGN_Middle) {
        y = a.position.y;
    }
    // The offset is added straight to the parent's translation, so the parent's scale and roll
    // don't affect it: a parent at 320 and x 130 give 450.
    m.SetTranslation(parent.transform.m[3][0] + x, parent.transform.m[3][1] + y, parent.transform.m[3][2], 1.0f);
    return m;
}

RenderContext UITools_AlignedContext(const RenderContext& parent, const Attributes& a) {
    RenderContext rc(parent, a);
    if (!(a.mask & UIATTR_Alignment)) return rc;
    const float w = a.width, h = a.height;
    const int al = a.alignment;
    // The shift is from the aligned edge back to the left: a width of 200 gives -200 for right,
    // -100 for centre and 0 otherwise. The vertical one works the same way with bottom and middle.
    const float dx = (al & UIALIGN_HMask) == UIALIGN_Right ? -w : (al & UIALIGN_HMask) == UIALIGN_Centre ? -0.5f * w : 0.0f;
    const float dy = (al & UIALIGN_VMask) == UIALIGN_Bottom ? -h : (al & UIALIGN_VMask) == UIALIGN_Middle ? -0.5f * h : 0.0f;
    rc.transform.Translate(rc.transform.XAxis3() * dx + rc.transform.YAxis3() * dy);
    return rc;
}

void UITools_ButtonEnabler(UIObject* on, UIObject* off) {
    if (on) {
        on->SendScriptMessage(UIMSG_Enable, 0);
        on->SendScriptMessage(UIMSG_Show, 0);
        on->SendScriptMessage(UIMSG_Select, 0);
    }
    if (off) {
        off->SendScriptMessage(UIMSG_Disable, 0);
        off->SendScriptMessage(UIMSG_Hide, 0);
    }
}

void UITools_SetOrtho() {
    QVRect r = *QVView_GetOrthoRect();
    const float aspect = System_IsWideScreenEnabled() ? 16.0f / 9.0f : 4.0f / 3.0f;
    // At 16:9 this is 853.33 - 640 = 213.33, half of which goes to the left; at 4:3 it is 0 and
    // the rectangle stays as it was.
    const float extra = 480.0f * aspect - 640.0f;
    r.width += extra;
    r.x -= extra / 2.0f;
    QVView_SetOrtho(&r);
}

// ---- the reticle cursor ---------------------------------------------------------------------

namespace {
void PlayPointerSound(int id, int remote) {
    TZSound_Play(id, 0, 1.0f, 0.0f);
    // The chosen remote is sound module state, so it is put back to -1 after the remote's own
    // sound and doesn't carry over to later ones.
    TZSound_SetWiimote(remote);
    TZSound_WiimotePlay(id, 0, 0.7f);
    TZSound_SetWiimote(-1);
    TZSound_Play(id, 0, 1.0f, 0.0f);
}
// Guards the cursor's four-element arrays; a remote of -1 is turned away too.
bool ValidRemote(int remote) { return remote >= 0 && remote < 4; }
}  // namespace

void ReticleCursor::Init() {
    pReticle = QVMaterial_Create("Reticle_Lock");
    if (pReticle) QVMat_QV2_SetMaterialType(pReticle, (QVMat_QV2_Standard_MaterialType)3);
    UIControls_SetCursor(this);
    Reset();
}

void ReticleCursor::Deinit() {
    // Unregistered first, so the interface no longer holds this cursor when its material goes.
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
    // This is only a request; Update grants it. It also cancels a running fade-out, and the blade
    // fraction goes on from where it stood.
    enabling[remote] = true;
    disabling[remote] = false;
}

void ReticleCursor::Disable(int remote) {
    if (!ValidRemote(remote)) return;
    // The remote stops being enabled at once, but `disabling` keeps DrawAll drawing it until
    // Update has run the fraction down to 0.
    enabling[remote] = enabled[remote] = false;
    disabling[remote] = true;
    if (g_hackEnableBladeSound) PlayPointerSound(GS_BWStop, remote);
}

void ReticleCursor::Update() {
    for (int i = 0; i < 4; i++) {
        if (enabling[i] && QVInput_DPDEnabled((QVInputDevices)i)) {
            // One count serves all four remotes and stands still while the pointer device is off.
            // A single waiting remote takes it 5, 4, 3, 2, 1, 0 and is enabled on its fifth
            // update; two waiting together take two steps per update.
            if (DPDWaitFrames > 0) DPDWaitFrames--;
            if (DPDWaitFrames == 0) {
                enabling[i] = false;
                enabled[i] = true;
                if (g_hackEnableBladeSound) PlayPointerSound(GS_BWStart, i);
                DPDWaitFrames = 5;
            }
        }
        // At 2 per second the fraction goes from 0 to 1 in half a second, and falls as fast below.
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
    // Nothing here clears this but Reset, so DrawAll goes on using the last position given.
    drawCalled[remote] = true;
}

void ReticleCursor::DrawAll() {
    // A remote without a signal is skipped for this call but keeps its state and position.
    for (int i = 0; i < 4; i++)
        if (drawCalled[i] && (enabled[i] || enabling[i] || disabling[i]) && QVInput_HasDPDSignal(UIInput(i)->device))
            Draw_Internal(cursorPos[i], i, cursorUp[i]);
}

void ReticleCursor::Draw_Internal(QVVector3 pos, int, QVVector3 up) {
    QVView_Push();
    UITools_SetOrtho();
    Matrix m = Matrix::identity;
    // acosf gives NaN just outside -1 to 1, so rounding errors are clamped away. Its result has no
    // sign, which up.x supplies: up (0, 1) gives 0, (1, 0) gives 90 degrees and (-1, 0) gives -90.
    // `up` is taken to have unit length.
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
