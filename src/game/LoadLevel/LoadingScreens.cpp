// The loading screens: the front-end load's small icon, the level load's
// full screen with its three-layer icon and rotating tips, and the intro
// load's two-line title card. The loading updates advance the values drawn
// here; only the tip cross-fade advances while drawing.
#include <algorithm>
#include <cmath>

#include "game/LoadLevel/LoadLevel.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"

struct IntroTextLayout {
    float scale;
    QVVector3 pos1;
    QVVector3 size1;
    QVVector3 pos2;
    QVVector3 size2;
};

float textFade = 0.0f;
static float scaleModifier = 1.0f;

#define INTRO_DEFAULT {0.95f, QVVector3(27, 224, 0), QVVector3(0.846f, 0.9f, 0), QVVector3(27, 282, 0), QVVector3(0.81f, 0.9f, 0)}
#define INTRO_OTHER {1.0f, QVVector3(27, 224, 0), QVVector3(0.846f, 0.9f, 0), QVVector3(27, 282, 0), QVVector3(0.81f, 0.9f, 0)}
static const IntroTextLayout introTextLayout[14] = {
    INTRO_DEFAULT,
    INTRO_DEFAULT,
    {1.07f, QVVector3(70, 229, 0), QVVector3(0.66f, 0.8f, 0), QVVector3(70, 277, 0), QVVector3(0.66f, 0.8f, 0)},
    {0.95f, QVVector3(27, 229, 0), QVVector3(0.72f, 0.825f, 0), QVVector3(27, 277, 0), QVVector3(0.72f, 0.825f, 0)},
    {0.95f, QVVector3(27, 229, 0), QVVector3(0.69f, 0.8f, 0), QVVector3(27, 277, 0), QVVector3(0.69f, 0.8f, 0)},
    {0.95f, QVVector3(27, 229, 0), QVVector3(0.81f, 0.85f, 0), QVVector3(27, 277, 0), QVVector3(0.81f, 0.85f, 0)},
    INTRO_OTHER,
    INTRO_OTHER,
    INTRO_OTHER,
    INTRO_OTHER,
    INTRO_OTHER,
    INTRO_OTHER,
    INTRO_OTHER,
    {0.0f, QVVector3(0, 0, 0), QVVector3(0, 0, 0), QVVector3(0, 0, 0), QVVector3(0, 0, 0)},
};

namespace {

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// One textured quad of corners (x0, y0)..(x1, y1) around the origin, rotated
// by `angle` and moved to (cx, cy). The primitive is a triangle strip, so the
// corners go in strip order (left top, right top, left bottom, right bottom):
// in turn round the quad, the strip would leave a quarter of it out.
void DrawQuad(float cx, float cy, float angle, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1, const QVVector4& colour) {
    Matrix m = Matrix::identity;
    m.SetRotationRoll(angle);
    m.SetTranslation(cx, cy, 0.0f, 1.0f);
    QVSetMatrix(m);
    QVBegin(4);
    QVSetColorV(colour);
    QVSetTexCoord1F(u0, v0);
    QVSetPositionF(x0, y0, 0.0f);
    QVSetTexCoord1F(u1, v0);
    QVSetPositionF(x1, y0, 0.0f);
    QVSetTexCoord1F(u0, v1);
    QVSetPositionF(x0, y1, 0.0f);
    QVSetTexCoord1F(u1, v1);
    QVSetPositionF(x1, y1, 0.0f);
    QVEnd();
}

QVVector4 Times(const QVVector4& a, const QVVector4& b) { return QVVector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }

}  // namespace

void LoadFrontEnd_DrawLoadingIcon() {
    float a = Clamp01(fade);
    QVVector4 base(a, a, a, 1.0f);
    QVView_SetOrtho(nullptr);
    const float cx = 565.0f, cy = 463.0f, d = 0.7071f;
    // Without its picture the icon would be three plain white squares.
    if (pLoadingMat[2]) {
        QVMaterial_SetMaterial(pLoadingMat[2]);
        QVPrimitive(12, 1);
        DrawQuad(cx + d, cy + d, progress, -30, -30, 30, 30, 0, 0, 1, 1,
                 Times(base, QVVector4(0.0f, 0.1875f, 0.375f, 1)));
        DrawQuad(cx - d, cy - d, progress, -30, -30, 30, 30, 0, 0, 1, 1, Times(base, QVVector4(0.2f, 0.6f, 1.0f, 1)));
        DrawQuad(cx, cy, progress, -30, -30, 30, 30, 0, 0, 1, 1, Times(base, QVVector4(0.0f, 0.2f, 0.75f, 1)));
        QVEndPrimitive();
    }
    // The word ends at (c.x + 5, c.y - 12), beside the icon: a placement point, not a box.
    if (pLoadingFont)
        pLoadingFont->DrawString2dSimple(Translation_GetString("TEXT_LOADING"), cx + 5.0f, cy - 12.0f,
                                         Tools_Vector4ToInt(base), 0.75f, FONTJUSTIFY_CENTRE_RIGHT);
}

void LoadLevel_DrawLoadingIcon() {
    float a = Clamp01(fade);
    QVVector4 colour(a, a, a, 1.0f);
    UITools_SetOrtho();
    QVRect r = *QVView_GetOrthoRect();
    QVRect shrunk{r.x + r.width * 0.025f, r.y + r.height * 0.025f, r.width * 0.95f, r.height * 0.95f};
    QVView_SetOrthoRect(&shrunk);

    // The background picture, when the disc has one (without a material the
    // quad would be drawn in plain white over the whole screen).
    if (pLoadingMat[0]) {
        QVMaterial_SetMaterial(pLoadingMat[0]);
        QVPrimitive(12, 1);
        DrawQuad(320, 256, 0.0f, -410, -256, 410, 256, 0, 0, 1, 1, colour);
        QVEndPrimitive();
    }

    // The icon's three layers, cut from one atlas; without it, none (they
    // would be plain white squares).
    if (pLoadingMat[1]) {
        QVMaterial_SetMaterial(pLoadingMat[1]);
        QVPrimitive(12, 1);
        DrawQuad(320, 128, -progress, -70, -70, 70, 70, 0.4453125f, 0.4453125f, 1, 1, colour);
        DrawQuad(320, 128, -progress2, -65.5f, -66.5f, 65.5f, 66.5f, 0, 0, 0.51171875f, 0.51953125f, colour);
        DrawQuad(320, 128, -progress3, -45, -45, 45, 45, 0.6484375f, 0, 1, 0.34765625f, colour);
        QVEndPrimitive();
    }

    float dt = gUpdateTimeDelta;
    bool changing = loadingTextIdx != nextLoadingTextIdx;
    textFade = Clamp01(changing ? textFade - 5.0f * dt : textFade + 5.0f * dt);
    if (textFade <= 0.0f) loadingTextIdx = nextLoadingTextIdx;
    if (pLoadingFont)
        pLoadingFont->DrawString2dWrapped(Translation_GetString(Str_Printf("LOADING_SCREEN_%02d", loadingTextIdx)), 340,
                                          360, 465, 60, 1.0f, FONTJUSTIFY_CENTRE,
                                          Tools_Vector4ToInt(QVVector4(a, a, a, textFade)));
    if (fGrummelTipTimer < 0.0f || changing) {
        float alpha = std::max(std::min(5.0f * std::fabs(fGrummelTipTimer), textFade), 0.0f);
        if (pLoadingFont)
            pLoadingFont->DrawString2dWrapped(Translation_GetString("TEXT_CONFIRMCHANGE_BUTTON"), 340, 430, 465, 30,
                                              0.5f, FONTJUSTIFY_CENTRE, Tools_Vector4ToInt(QVVector4(a, a, a, alpha)));
    }
}

void LoadLevel_ScreenCaptureDraw() { LoadLevel_DrawLoadingIcon(); }

void LoadLevel_DrawSwirls(float) {
    QVView_Push();
    QVView_Clear(1, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, 0);
    float aspect = QVView_GetAspectRatio();
    QVRect r{-aspect, -1.0f, 2.0f * aspect, 2.0f};
    QVView_SetOrtho(&r);
    QVView_Pop();
}

void LoadLevel_Draw() {
    QVView_Clear(7, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0);
    QVMaterial_EnableFog(false);
    LoadLevel_DrawSwirls();
    LoadLevel_DrawLoadingIcon();
}

void LoadLevel_IntroScreenDraw() {
    if (fade > 0.0f) {
        LoadLevel_Draw();
        return;
    }
    float t = fadeTimer, alpha;
    if (t < 0.5f) return;
    if (t < 1.5f)
        alpha = t - 0.5f;
    else if (t < 4.5f)
        alpha = 1.0f;
    else if (t < 7.5f)
        alpha = t - 4.5f > 0.01f ? 1.0f - std::min(t - 4.5f, 1.0f) : 1.0f;
    else
        alpha = 1.0f;
    unsigned int colour = Tools_Vector4ToInt(QVVector4(0.0f, 0.5f * alpha, 0.5f * alpha, 1.0f));
    UITools_SetOrtho();
    int language = (int)Translation_GetLanguage();
    const IntroTextLayout& row = introTextLayout[language >= 0 && language < 14 ? language : 0];
    float s = scaleModifier * row.scale;
    const char* keys[2] = {"TEXT_LOADING_PL1", "TEXT_LOADING_PL2"};
    const QVVector3* pos[2] = {&row.pos1, &row.pos2};
    const QVVector3* size[2] = {&row.size1, &row.size2};
    for (int i = 0; i < 2; i++) {
        float px = pos[i]->x + (1.0f - s) * (360.0f - pos[i]->x);
        float py = pos[i]->y + (1.0f - s) * (256.0f - pos[i]->y);
        Matrix m = Matrix::identity;
        m.SetTranslation(px, py, 0.0f, 1.0f);
        if (pLoadingFont)
            pLoadingFont->DrawString(Translation_GetString(keys[i]), 0.0f, 60.0f, &m, FONTJUSTIFY_CENTRE_LEFT, colour,
                                     size[i]->x * s, size[i]->y * s, true);
    }
}
