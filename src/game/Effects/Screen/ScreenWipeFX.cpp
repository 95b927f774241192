#include "game/Effects/Screen/ScreenWipeFX.h"

#include <algorithm>
#include <cmath>

#include "game/Effects/Screen/GameCapture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

namespace {

const float kTwoPi = 6.2831853f;
// Unlit triangle strip.
const int kUnlitStrip = 4 | 0x8;

// Depth back to the far plane, the view pushed and set to the unit square
// (-1..1 both ways) in which the wipes are laid out.
void BeginWipeView() {
    QVView_Clear(2, QVVector4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1);
    QVView_Push();
    const QVRect unit{-1.0f, -1.0f, 2.0f, 2.0f};
    QVView_SetOrtho(&unit);
}

// The full-screen quad, its texture covering it once.
void ScreenQuad(const QVVector4& colour) {
    QVBegin(4);
    QVSetColorV(colour);
    static const float kVerts[4][4] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {0, 1, -1, 1}, {1, 1, 1, 1}};
    for (const auto& v : kVerts) {
        QVSetTexCoord1F(v[0], v[1]);
        QVSetPositionF(v[2], v[3], 0.0f);
    }
    QVEnd();
}

// The wipe's time left as a fraction: 1 at the start, 0 at the end.
float Remaining(const ScreenWipeFX& w) { return w.fMaxWipeTime > 0.0f ? w.fWipeTimer / w.fMaxWipeTime : 0.0f; }

}  // namespace

void ScreenWipeFX::InitModule() {
    ScreenWipeFX* w = Get();
    if (!w) return;
    w->vDir = QVVector3(0.0f, 0.0f, 0.0f);
    w->iType = w->iState = 0;
    w->fWipeTimer = w->fMaxWipeTime = 0.0f;
    w->pWipeMat = QVMaterial_Create("ScreenWipeCapture");
    w->pWipeMatEnv = QVMaterial_Create("ScreenWipeCaptureEnv");
    w->pMotionBlurMat = QVMaterial_Create("MotionBlurCapture");
    w->soundFader.Init();
    w->fMotionBlurAlpha = w->fMotionBlurFader = 0.0f;
    w->bPostCutsceneQueuedWipe = false;
}

void ScreenWipeFX::DeinitModule() {
    ScreenWipeFX* w = Get();
    if (!w) return;
    QVMaterial_Destroy(&w->pWipeMat);
    QVMaterial_Destroy(&w->pWipeMatEnv);
    w->soundFader.Deinit();
    QVMaterial_Destroy(&w->pMotionBlurMat);
    w->pWipeMat = w->pWipeMatEnv = w->pMotionBlurMat = nullptr;
}

void ScreenWipeFX::Begin(int type, float time, bool postCutscene) {
    if (iState != 0) return;
    ResetState();
    iState = 1;
    iType = type;
    fWipeTimer = fMaxWipeTime = time;
    bPostCutsceneQueuedWipe = postCutscene;
    if (!postCutscene) DoCapture();
}

void ScreenWipeFX::BeginCrossFade(float time, bool postCutscene) { Begin(2, time, postCutscene); }

void ScreenWipeFX::BeginCircleWipe(float time, bool postCutscene) { Begin(3, time, postCutscene); }

void ScreenWipeFX::BeginDirectionalWipe(const QVVector3& direction, float time, bool postCutscene) {
    if (iState != 0) return;
    vDir = direction;
    Begin(1, time, postCutscene);
}

void ScreenWipeFX::Wipe() {
    if (iState == 1) iState = 2;
}

void ScreenWipeFX::Update() {
    ScreenWipeFX* w = Get();
    if (!w) return;
    w->soundFader.Update(nullptr, nullptr);
    w->fMotionBlurAlpha = std::clamp(w->fMotionBlurAlpha + w->fMotionBlurFader * gUpdateTimeDelta, 0.0f, 1.0f);
    if (w->fMotionBlurFader < 0.0f && w->fMotionBlurAlpha <= 0.001f) {
        if (GameCapture* c = GameCapture::Get()) c->DisablePS2PersistentTexture();
        w->fMotionBlurAlpha = w->fMotionBlurFader = 0.0f;
    }
    if (w->iState != 2) return;
    w->fWipeTimer -= gUpdateTimeDelta;
    if (w->fWipeTimer <= 0.0f) {
        w->fWipeTimer = 0.0f;
        w->iState = 0;
        if (GameCapture* c = GameCapture::Get()) c->DisablePS2PersistentTexture();
        w->bPostCutsceneQueuedWipe = false;
    }
}

void ScreenWipeFX::Draw() {
    ScreenWipeFX* w = Get();
    if (!w || w->iState == 0) return;
    const GameCapture* c = GameCapture::Get();
    if (w->bPostCutsceneQueuedWipe || !c || !c->bPersistLocked) {
        QVView_Clear(3, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 1);
        return;
    }
    switch (w->iType) {
        case 1: w->DrawDirectionalWipe(); break;
        case 2: w->DrawCrossFade(); break;
        case 3: w->DrawCircularWipe(); break;
        default: break;
    }
}

// The frame is held, then redrawn over black as itself plus eight copies
// nudged round a small circle, and that softened picture is held instead.
void ScreenWipeFX::DoCapture() {
    GameCapture* c = GameCapture::Get();
    if (c) c->CapturePersist();
    QVView_Clear(3, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 1);
    DrawBlurScreenRect(1.0f, QVVector3(0.0f, 0.0f, 0.0f));
    for (int k = 0; k < 8; k++) {
        const float angle = (float)k * kTwoPi / 8.0f;
        DrawBlurScreenRect(1.0f / 7.0f, QVVector3(std::sin(angle), std::cos(angle), 0.0f) * 0.01f);
    }
    if (c) c->CapturePersist();
}

void ScreenWipeFX::DrawBlurScreenRect(float alpha, const QVVector3& offset) {
    BeginWipeView();
    QVMaterial_SetMaterial(pWipeMat);
    QVPrimitive(kUnlitStrip, 0);
    Matrix m = Matrix::identity;
    m.Translate(offset);
    QVSetMatrix(m);
    ScreenQuad(QVVector4(1.0f, 1.0f, 1.0f, alpha));
    QVEndPrimitive();
    QVView_Pop();
}

// The held picture fades out over the live scene.
void ScreenWipeFX::DrawCrossFade() {
    BeginWipeView();
    QVMaterial_SetMaterial(pWipeMat);
    QVPrimitive(kUnlitStrip, 0);
    QVSetMatrix(Matrix::identity);
    ScreenQuad(QVVector4(1.0f, 1.0f, 1.0f, Remaining(*this)));
    QVEndPrimitive();
    QVView_Pop();
}

// The held picture fills a disc, round on screen, of radius 1.5 t half
// screen widths, shrinking to nothing; its material maps the picture by
// screen position.
void ScreenWipeFX::DrawCircularWipe() {
    const float t = Remaining(*this);
    BeginWipeView();
    QVMaterial_SetMaterial(pWipeMatEnv);
    QVPrimitive(kUnlitStrip, 0);
    Matrix m = Matrix::identity;
    m.Scale3x3(&m, t);
    QVSetMatrix(m);
    const float aspect = QVView_GetAspectRatio();
    QVBegin(40);
    QVSetColorF(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 20; i++) {
        const float angle = (float)i * kTwoPi / 19.0f;
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionF(0.0f, 0.0f, 0.0f);
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionV(QVVector3(std::sin(angle), std::cos(angle) * aspect, 0.0f) * 1.5f);
    }
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();
}

// A quad that covers the screen at the start slides 2 L times vDir away,
// its trailing edge feathered over a tenth of its half-size; the picture on
// it stays fixed on screen.
void ScreenWipeFX::DrawDirectionalWipe() {
    const float p = 1.0f - Remaining(*this);
    const float L = std::fabs(vDir.x) + std::fabs(vDir.y);
    // Row 0: vDir x (0, 0, 1), the perpendicular in the screen plane.
    QVVector3 side(vDir.y, -vDir.x, 0.0f);
    const float len = std::sqrt(side.x * side.x + side.y * side.y);
    side = len < 1e-6f ? QVVector3(0.0f, 0.0f, 0.0f) : side * (1.0f / len);
    Matrix W = Matrix::identity;
    W.SetXAxis(side * L);
    W.SetYAxis(QVVector3(vDir.x, vDir.y, vDir.z) * L);
    W.SetZAxis(QVVector3(0.0f, 0.0f, L));
    const QVVector3 move = vDir * (p * 2.0f * L);
    W.SetTranslation(QVVector3(move.x, move.y, move.z + 0.5f));

    BeginWipeView();
    QVMaterial_SetMaterial(pWipeMat);
    QVPrimitive(kUnlitStrip, 0);
    QVSetMatrix(Matrix::identity);
    static const float kLocal[6][3] = {{-1, -1.1f, 0}, {1, -1.1f, 0}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
    QVBegin(6);
    for (const auto& v : kLocal) {
        const QVVector3 at = QVMath_ApplyMatrix(QVVector3(v[0], v[1], 0.0f), W);
        QVSetColorF(1.0f, 1.0f, 1.0f, v[2]);
        QVSetTexCoord1F((at.x + 1.0f) * 0.5f, (at.y + 1.0f) * 0.5f);
        QVSetPositionV(at);
    }
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();
}
