/*
 * Draws three kinds of image through the QV primitives: one whose rim fades out, one cut to a
 * progress value, and a framed meter built from stacked quads. Both bars rely on LoadDone storing
 * the loaded width as the full width; SetProgress then changes only the current width and the
 * texture range. The meter keeps its frame, mist and grid at the full width while its bar and glow
 * follow the current one. Its materials and its name text are created during loading and released
 * in Deinit.
 */
#include "game/UserInterface/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "game/UserInterface/UITools.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

UI_DEFINE_DESCRIPTOR(AlphaEdgedImage, &UIImage::descriptor);
UI_DEFINE_DESCRIPTOR(ProgressBar, &UIImage::descriptor);
UI_DEFINE_DESCRIPTOR(BorderedProgressBar, &ProgressBar::descriptor);

bool BorderedProgressBar::bTileNames = false;

void AlphaEdgedImage::Init() {
    UIImage::Init();
    edgeWidth = edgeHeight = 5.0f;
}

void AlphaEdgedImage::Draw(const RenderContext& context) {
    const RenderContext rc = UITools_AlignedContext(context, attributes);
    const float W = attributes.width, H = attributes.height;
    if (!(W > 0.0f) || !(H > 0.0f)) return;  // nothing to see, and the edges' share of it is undefined
    // The edges take the same share of the texture as of the quad, so the picture is not squeezed
    // there: an edge of 5 on a width of 100, with u from 0 to 1, gives du = 0.05.
    const float du = edgeWidth / W * (u2 - u1), dv = edgeHeight / H * (v2 - v1);
    const float xs[4] = {0.0f, edgeWidth, W - edgeWidth, W}, us[4] = {u1, u1 + du, u2 - du, u2};
    const float ys[4] = {0.0f, edgeHeight, H - edgeHeight, H}, vs[4] = {v1, v1 + dv, v2 - dv, v2};
    QVVector4 rim = rc.colour;
    rim.w = 0.0f;
    auto P = [&](int c, int r) {
        // Of the 4 by 4 grid of points only the middle four carry the full colour. The twelve
        // around them have alpha 0, and the blend between the two makes the fade.
        const bool inner = c >= 1 && c <= 2 && r >= 1 && r <= 2;
        UITools_Vertex(inner ? rc.colour : rim, us[c], vs[r], xs[c], ys[r]);
    };
    QVMaterial_SetMaterial(pMaterial ? pMaterial : gpQVWhiteMaterial);
    QVPrimitive(12, 1);
    QVSetMatrix(rc.transform);
    // Entries are {column, row}. The top right and bottom left corners have strips of their own so
    // that each corner is split along the diagonal between its two rim neighbours. Simply
    // extending the top strip would split its last corner the other way, and that corner would
    // fade differently.
    const int strips[5][8][2] = {
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}},
        {{2, 1}, {2, 0}, {3, 1}, {3, 0}},
        {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}},
        {{0, 3}, {1, 3}, {0, 2}, {1, 2}},
        {{1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}},
    };
    // Used length of each row above; the remaining entries are zero filling and must not be drawn.
    const int counts[5] = {6, 4, 8, 4, 6};
    for (int s = 0; s < 5; s++) {
        QVBegin(counts[s]);
        for (int i = 0; i < counts[s]; i++) P(strips[s][i][0], strips[s][i][1]);
        QVEnd();
    }
    QVEndPrimitive();
}

void ProgressBar::Init() {
    UIImage::Init();
    originalWidth = 0.0f;
}

// Must run before SetProgress: until then the full width is 0, and so is the result for any
// progress.
void ProgressBar::LoadDone() { originalWidth = attributes.width; }

void ProgressBar::SetProgress(float p) {
    // Starts from the full width, so repeated calls do not compound. With a full width of 200, p =
    // 0.25 gives a width of 50 that shows u from 0 to 0.25.
    attributes.width = originalWidth * p;
    u1 = 0.0f;
    u2 = p;
}

void BorderedProgressBar::Init() {
    UIImage::Init();
    originalWidth = 0.0f;
    pBorderTexture = pHealthBarMist = pHealthBarGrid = pHealthBarGlow = nullptr;
    pBorderTextureName = nullptr;
    fMeterAlpha = fBarAlpha = barWidthMod = 1.0f;
    baseWidth = nameWidth = fGlowFader = 0.0f;
    stringBuffer[0] = 0;
    pDisplayName = nullptr;
}

void BorderedProgressBar::LoadResources() {
    UIImage::LoadResources();
    UITools_FillMaterial(&pBorderTexture, pBorderTextureName ? pBorderTextureName : "HUDFrame01");
    UITools_FillMaterial(&pHealthBarGrid, "HealthBarGrid");
    UITools_FillMaterial(&pHealthBarMist, "HealthBarMist");
    // Loading again keeps the glow material already held instead of creating a second one.
    if (!pHealthBarGlow) pHealthBarGlow = QVMaterial_Create("fx_BarGlow");
}

void BorderedProgressBar::LoadDone() {
    originalWidth = baseWidth = attributes.width;
    // A repeated load takes over the new width but keeps the text object made the first time.
    if (pDisplayName) return;
    pDisplayName = ui_cast<UIText*>(UIText::descriptor.CreateInstance());
    if (!pDisplayName) return;
    Attributes& a = pDisplayName->attributes;
    a.mask = UIATTR_Colour | UIATTR_Position | UIATTR_Scale | UIATTR_Size | UIATTR_Alignment;
    a.scale = 0.7f;
    a.alignment = UIALIGN_Centre;
    pDisplayName->SetFontName("Font_Arial");
    pDisplayName->LoadResources();
    pDisplayName->SetTextBuffer(stringBuffer);
    a.width = 640.0f;
    a.height = 40.0f;
}

void BorderedProgressBar::SetName(const char* name) { snprintf(stringBuffer, sizeof stringBuffer, "%s", name ? name : ""); }

void BorderedProgressBar::Deinit() {
    UIImage::Deinit();
    UITools_DestroyMaterial(&pBorderTexture);
    if (pDisplayName) {
        // The buffer is a member of this bar, so the text is detached from it before being
        // destroyed.
        pDisplayName->SetTextBuffer(nullptr);
        UIText::descriptor.DestroyInstance(pDisplayName);
    }
    pDisplayName = nullptr;
    UITools_DestroyMaterial(&pHealthBarGrid);
    UITools_DestroyMaterial(&pHealthBarMist);
    UITools_DestroyMaterial(&pHealthBarGlow);
}

namespace {
// A unit quad scaled by (sx, sy) at (tx, ty), then placed by the context.
Matrix Layer(const RenderContext& c, float sx, float sy, float tx, float ty) {
    Matrix m = Matrix::identity;
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.SetTranslation(tx, ty, 0.0f, 1.0f);
    Matrix out;
    out.Multiply(&m, &c.transform);
    return out;
}
}  // namespace

void BorderedProgressBar::Draw(const RenderContext& context) {
    const float px = attributes.position.x, py = attributes.position.y;
    const float oW = originalWidth, w = attributes.width, h = attributes.height;
    const QVVector4& C = context.colour;
    // The frame's caps are a share of the width: a bar without one shows nothing.
    if (oW <= 0.0f) return;
    QVMaterial_SetMaterial(pBorderTexture);
    QVPrimitive(12, 0);
    QVSetMatrix(Layer(context, oW + 14.0f, h, px - 7.0f, py));
    // Keeps the caps about 30 units wide at any length: a width of 200 gives e = 0.15. The stretch
    // between them repeats the single texture column at u = 0.5.
    const float e = 0.3f * 100.0f / oW;
    const QVVector4 frame(C.x, C.y, C.z, C.w * fMeterAlpha);
    QVBegin(8);
    const float cols[4][2] = {{0.0f, 0.0f}, {e, 0.5f}, {1.0f - e, 0.5f}, {1.0f, 1.0f}};
    for (const auto& col : cols) {
        UITools_Vertex(frame, col[1], 0.0f, col[0], 0.0f);
        UITools_Vertex(frame, col[1], 1.0f, col[0], 1.0f);
    }
    QVEnd();
    QVEndPrimitive();
    // Back to front: plain bar, mist, grid, glow. Mist and grid use the lower and upper half of
    // their textures, and the grid repeats once per 192 units, so a width of 384 shows it twice.
    // The glow reaches 20 units past both ends of the bar. Clamping at 0 keeps a negative width
    // from mirroring a quad.
    struct {
        QVMaterial* material;
        float sx, sy, tx, ty;
        QVVector4 colour;
        float ua, va, ub, vb;
    } const layers[4] = {
        {nullptr, std::max(0.0f, w), h - 12.0f, px, py + 7.0f, attributes.colour, 0, 0, 1, 1},
        {pHealthBarMist, std::max(0.0f, oW), h - 12.0f, px, py + 7.0f, QVVector4(1, 1, 1, 0.5f), 0, 0.5f, 1, 1},
        {pHealthBarGrid, std::max(0.0f, oW), h - 12.0f, px, py + 7.0f, QVVector4(1, 1, 1, 1), 0, 0, oW / 192.0f, 0.5f},
        {pHealthBarGlow, std::max(0.0f, w + 40.0f), h, px - 20.0f, py, QVVector4(1, 1, 1, fGlowFader), 0, 0, 1, 1},
    };
    for (const auto& l : layers) {
        QVMaterial_SetMaterial(l.material);
        QVPrimitive(12, 0);
        QVSetMatrix(Layer(context, l.sx, l.sy, l.tx, l.ty));
        QVVector4 c = l.colour;
        c.w *= fMeterAlpha;
        c = c * C;
        const float unit[4][4] = {{0, 0, l.ua, l.va}, {0, 1, l.ua, l.vb}, {1, 0, l.ub, l.va}, {1, 1, l.ub, l.vb}};
        UITools_Run(c, unit, 4);
        QVEndPrimitive();
    }
    if (stringBuffer[0] && pDisplayName) {
        Attributes& a = pDisplayName->attributes;
        a.alignment = UIALIGN_Centre;
        // Lifts the name by its scaled height: with the values from LoadDone that is 40 * 0.7 = 28
        // units above the bar.
        a.position = QVVector3(px + oW / 2.0f, py - a.height * a.scale, 0.0f);
        a.colour.w = fMeterAlpha;
        pDisplayName->Draw(context);
    }
}
