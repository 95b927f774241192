// The standard material's passes on the graphics processor: the pass walker
// with overlays, one pass's programme (fog, sampling, texture coordinates,
// texture-environment stages, blend, depth, alpha test) and the lighting
// channels with the point lights near the drawn object.
#include <cmath>
#include <cstring>

#include "platform/GX.h"
#include "qv/core/Debug.h"
#include "qv/core/QVDefaults.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/TexFormat.h"
#include "qv/render/Texture.h"

// Programs GX for one drawing pass at a time and walks from the base material through its overlay
// chain. QVMat_QV2_Standard_BEGIN_INTERNAL refreshes the point lights, then either keeps the state
// already loaded or calls UsePass. UsePass works out the bump mode and mixed colour, then sets
// culling, lighting channels, stages and texture coordinates in that order, since the channel
// setup picks the light configuration that the stage setup reads. Stage and coordinate counts
// collect in globals and are sent last. Movie-target textures branch off to a separate colour
// conversion that sends its own counts.
void ConfigureTevBink(QVMat_QV2_Standard* m);

// Light configuration 0 to 5, chosen by NewConfigureLighting and read by ConfigureTev. The
// channels and the stages must agree on it, so it has to be set before the stages are built.
u8 QVMat_QV2_Standard_LightConfig = 0;
u8 QVLight_OldLightMask = 0xFF;
QVVector4 mixedColor;
GXColor gMixedColor;
bool g_hackMaterialColor = false;
bool g_isGrass = false, g_lightUsingTEV = false;
u8 QVMaterial_NumTevStages = 1, QVMaterial_NumTexGens = 1, QVMaterial_NumIndStages = 0;


namespace {

// State kept between calls of the two BEGIN functions. currentPass is a 0/1 toggle;
// currentInternalPass is 0 before the base pass and non-zero while overlays are being walked;
// pOverlay is the next overlay to try.
struct PassState {
    int currentPass = 0;
    int currentInternalPass = 0;
    QVMaterial* pOverlay = nullptr;
    // Compared with QVView_SettingsCounter to see whether the view settings changed since the last
    // full setup.
    u32 viewCounter = 0xFFFFFFFFu;
    // The values last loaded for each of the four point-light slots, kept to tell whether a slot's
    // light has changed.
    struct OmniSlot {
        QVVector3 position;
        QVVector4 colour;
        float radius;
    } omniCache[4] = {};
};
PassState sPass;

// Selects the overbright lighting model. It changes the colour scale, the light scale, the channel
// layout and the stage layout together, so a change to one of these needs the others checked.
bool Overbright() { return gQVDefaults.qvMaterialSettings.drelmoorLightingModel; }
// Out-of-range and NaN values (a damaged file's floats) clamp instead of wrapping.
GXColor Byte4(u8 r, u8 g, u8 b, u8 a) { return GXColor{r, g, b, a}; }

bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }
// Counts trailing zero bits, which equals the base-2 logarithm only for powers of two: 256 gives
// 8, but 96 gives 5. Zero and negative input give 0, which also keeps the loop from running
// forever on 0.
int Log2Low(int v) {
    if (v <= 0) return 0;
    int n = 0;
    while (!(v & 1)) v >>= 1, n++;
    return n;
}

// Only material type 7 is bump mapped. A bumpSpecularOp of 3 means diffuse only, whatever maps are
// present; otherwise a diffuse environment map turns specular into both.
BumpMapLighting BumpMode(QVMat_QV2_Standard* m) {
    MatInfo* p = m->pParams;
    if (p->materialType != 7) return BML_None;
    if (p->bumpSpecularOp == 3) return BML_DiffuseOnly;
    return m->pDiffuseEnvMap ? BML_Both : BML_Specular;
}

// ---- stage helpers: d + (1 - c) a + c b, then scale ----
void ColorStage(u32 s, u32 a, u32 b, u32 c, u32 d, u32 scale = GX_CS_SCALE_1, u32 reg = GX_TEVPREV,
                u32 op = GX_TEV_ADD) {
    GXSetTevColorIn(s, a, b, c, d);
    // Clamping is on for these stages, so each result is held to 0..255 before the next stage
    // reads it.
    GXSetTevColorOp(s, op, GX_TB_ZERO, scale, 1, reg);
}
void AlphaStage(u32 s, u32 a, u32 b, u32 c, u32 d, u32 reg = GX_TEVPREV) {
    GXSetTevAlphaIn(s, a, b, c, d);
    GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, reg);
}
// A stage writes both colour and alpha, so one that changes only one of them has to hand the other
// through unchanged. ColorPass and AlphaPass do that by feeding the previous result into input d.
void ColorPass(u32 s) { ColorStage(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV); }
void AlphaPass(u32 s) { AlphaStage(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV); }

// Builds the stages in order; counts them.
struct TevBuilder {
    // Next stage index, and so also the number of stages used. The longest programme
    // (configuration 5 with an alpha map, the grass stage and subtractive blending) takes ten of
    // the sixteen that GX has.
    u32 n = 0;
    u32 Next() { return n++; }
};

bool IsCapture(Texture* t) { return t && t->captureTexture; }

// The first-stage alpha: Ta·Ra, or Ka·Ra for a capture texture.
void FirstAlpha(u32 s, Texture* base) {
    // The constant 1 takes the place of the texture alpha, so whatever alpha a capture holds does
    // not reach the result.
    if (IsCapture(base)) {
        GXSetTevKAlphaSel(s, GX_TEV_KASEL_1);
        AlphaStage(s, GX_CA_ZERO, GX_CA_KONST, GX_CA_RASA, GX_CA_ZERO);
    } else {
        AlphaStage(s, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    }
}

// Adds a stage that replaces the alpha built so far with one read from map 1 through swap table 3,
// for base textures whose alpha is a separate image. Without the alpha-map flag no stage is taken,
// so later stage indices shift by one between the two cases. colourZero is for the caller whose
// colour so far sits in register 0 and not in the previous-result register.
void SeparateAlphaStage(TevBuilder& b, Texture* base, u32 coord, bool colourZero) {
    if (!base || !(base->GetContentFlags() & TEX_CONTENT_ALPHA_MAP)) return;
    u32 s = b.Next();
    GXSetTevSwapMode(s, GX_TEV_SWAP0, GX_TEV_SWAP3);
    GXSetTevOrder(s, coord, GX_TEXMAP1, GX_COLOR0A0);
    if (colourZero) ColorStage(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
    else ColorPass(s);
    AlphaStage(s, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
}

int TexWidth(Texture* t) { return t ? t->width : 1; }

// Perturbs the environment-map lookup by the bump map in three stages and leaves the sampled
// colour in register 0. The first two stages only gather coordinate offsets along the vectors in
// coordinates 1 and 2; the third adds them to the normal's coordinate 3 and samples map 3. Colour
// and alpha from earlier stages pass through untouched.
void BumpOffsetBlock(TevBuilder& b, QVMat_QV2_Standard* m, bool overbright, bool envTakesChannel1) {
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP2);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    const f32 im[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    const int bumpW = TexWidth(m->pBumpMap);
    const int envW = TexWidth(overbright ? m->pDiffuseEnvMap : m->pEnvironmentMap);
    // Converts offsets from bump-map texels to environment-map texels as a power of two. A
    // 256-wide bump map with a 64-wide environment map gives 6 - 8 = -2, so the matrix entry 0.5
    // becomes 0.125. Above 512 the extra 1 makes up for TexCoords capping the scale of coordinates
    // 1 and 2 at 512: a 1024-wide map gives 1 + 6 - 10 = -3.
    const int e = (bumpW > 512 ? 1 : 0) + Log2Low(envW) - Log2Low(bumpW);
    GXSetIndTexMtx(GX_ITM_0, im, (s8)e);
    u32 s = b.Next();
    // 0x100 is the GX flag that disables the texture lookup. The stage still computes its
    // coordinate, which is all that is wanted here.
    GXSetTevOrder(s, GX_TEXCOORD1, GX_TEXMAP2 | 0x100, GX_COLOR_NULL);
    ColorPass(s);
    AlphaPass(s);
    GXSetTevIndirect(s, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_STU, 5 /* S0 */, GX_ITW_OFF, GX_ITW_OFF, 0, 0, 0);
    s = b.Next();
    GXSetTevOrder(s, GX_TEXCOORD2, GX_TEXMAP2 | 0x100, GX_COLOR_NULL);
    ColorPass(s);
    AlphaPass(s);
    GXSetTevIndirect(s, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, 9 /* T0 */, GX_ITW_OFF, GX_ITW_OFF, 1, 0, 0);
    s = b.Next();
    if (envTakesChannel1) {
        GXSetTevOrder(s, GX_TEXCOORD3, GX_TEXMAP3, GX_COLOR1A1);
        // Environment colour plus the point lights of channel 1, so that both act as one light in
        // the stages that follow.
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_RASC, GX_CS_SCALE_1, GX_TEVREG0);
    } else {
        GXSetTevOrder(s, GX_TEXCOORD3, GX_TEXMAP3, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CS_SCALE_1, GX_TEVREG0);
    }
    AlphaPass(s);
    GXSetTevIndirect(s, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF, 1, 0, 0);
    QVMaterial_NumIndStages = 1;
}

// Adds the specular mask times register 0, or subtracts it when bumpSpecularOp is 2. It must come
// after BumpOffsetBlock, which fills register 0 with the environment colour.
void SpecularStage(TevBuilder& b, MatInfo* p) {
    u32 s = b.Next();
    GXSetTevOrder(s, GX_TEXCOORD4, GX_TEXMAP4, GX_COLOR_NULL);
    ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_CPREV, GX_CS_SCALE_1, GX_TEVPREV,
               p->bumpSpecularOp == 2 ? GX_TEV_SUB : GX_TEV_ADD);
    AlphaPass(s);
}

// Transposes while copying: Matrix keeps its translation in row 3, whereas GX wants it in the
// fourth column of a 3x4 matrix. The fourth column of the source is dropped, so a caller that
// needs w must first move it into column 2.
void LoadTexMtx(const Matrix& m, u32 id, u32 type) {
    Mtx g;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) g[r][c] = m.m[c][r];
    GXLoadTexMtxImm(g, id, type);
}

// Compares bytes, so a matrix holding -0.0 in place of 0.0 counts as different and merely takes
// the general path.
bool IsIdentity(const float* t) { return memcmp(t, &Matrix::identity, 16 * sizeof(float)) == 0; }

// Moves a unit vector's x and y from -1..1 to 0..1 with y flipped: x = -1 gives 0, x = 1 gives 1,
// y = 1 gives 0. It also sets the third component to 1, the divisor of a 3x4 coordinate.
const Matrix kEnvC(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 0);

void UseTexture(Texture* t, u32 map, bool clamp) {
    if (!t) return;
    // Works on a copy so that forcing clamp here does not change the wrap mode stored in the
    // texture. A null texture leaves the map as it was.
    GXTexObj o = t->textureObject;
    if (clamp) GXInitTexObjWrapMode(&o, GX_CLAMP, GX_CLAMP);
    GXLoadTexObj(&o, map);
}

// Sets up the coordinate generators and binds the textures for the material type. The base texture
// must not be null. Types other than 7 use one coordinate, which matches the count UsePass starts
// with.
void TexCoords(QVMat_QV2_Standard* m, BumpMapLighting bump) {
    MatInfo* p = m->pParams;
    const Matrix& tm = *(const Matrix*)p->textureMatrix;
    switch (p->materialType) {
    // Environment mapping: type 2 looks up by normal, type 5 by position. The vector is normalised
    // after the first matrix and before the post matrix, so the 0..1 mapping receives a
    // unit-length vector.
    case 2: case 5: {
        Matrix c;
        c.Multiply4x4(&kEnvC, &tm);
        LoadTexMtx(c, GX_PTTEXMTX0, GX_MTX3x4);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, p->materialType == 2 ? GX_TG_NRM : GX_TG_POS, GX_PNMTX2, 1,
                          GX_PTTEXMTX0);
        m->pBaseTexture->Use();
        break;
    }
    // Projects the texture from the screen by running the view-space position through an altered
    // projection matrix. The 0.5 factors turn the -1..1 screen range into 0..1.
    case 4: {
        Matrix P = *QVView_GetProjectionMatrix();
        P.m[0][0] *= -0.5f;
        P.m[1][1] *= 0.5f;
        P.m[2][0] = P.m[2][1] = 0.5f;
        if (!IsIdentity(p->textureMatrix)) P.Multiply4x4(&P, &tm);
        // Moves w into the third output, because LoadTexMtx drops the fourth column and GX divides
        // by the third. Without this there would be no perspective divide.
        for (int r = 0; r < 4; r++) P.m[r][2] = P.m[r][3];
        LoadTexMtx(P, GX_PTTEXMTX0, GX_MTX3x4);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_PNMTX0, 0, GX_PTTEXMTX0);
        m->pBaseTexture->Use();
        break;
    }
    case 7: {
        Matrix keepXY = Matrix::identity;
        keepXY.m[2][2] = 0.0f;
        // A post matrix takes three rows, so index + 3 is the slot right after the environment
        // matrix loaded below.
        LoadTexMtx(keepXY, GX_PTTEXMTX0 + 3, GX_MTX3x4);
        Matrix c;
        c.Multiply4x4(&kEnvC, &tm);
        LoadTexMtx(c, GX_PTTEXMTX0, GX_MTX3x4);
        const int W = TexWidth(m->pBumpMap) > 512 ? 512 : TexWidth(m->pBumpMap);
        const int H = m->pBumpMap ? (m->pBumpMap->height > 512 ? 512 : m->pBumpMap->height) : 1;
        // Each coordinate gets an explicit texel scale. Coordinates 1 and 2 are used in stages
        // without a texture lookup, so their size is given by hand, and it has to match the
        // exponent worked out in BumpOffsetBlock.
        auto scaled = [](u32 coord, u32 src, u32 mtx, u8 norm, u32 post, int w, int h) {
            GXSetTexCoordGen2(coord, GX_TG_MTX2x4, src, mtx, norm, post);
            GXSetTexCoordScaleManually(coord, 1, (u16)w, (u16)h);
        };
        auto size = [](Texture* t, int* w, int* h) {
            *w = t ? t->width : 1;
            *h = t ? t->height : 1;
        };
        int w, h;
        size(m->pBumpMap, &w, &h);
        scaled(GX_TEXCOORD0, GX_TG_TEX0, GX_IDENTITY, 0, GX_PTIDENTITY, w, h);
        scaled(GX_TEXCOORD1, GX_TG_BINRM, GX_PNMTX2, 1, GX_PTTEXMTX0 + 3, W, H);
        scaled(GX_TEXCOORD2, GX_TG_TANGENT, GX_PNMTX2, 1, GX_PTTEXMTX0 + 3, W, H);
        size(bump == BML_DiffuseOnly ? m->pDiffuseEnvMap : m->pEnvironmentMap, &w, &h);
        scaled(GX_TEXCOORD3, GX_TG_NRM, GX_PNMTX2, 1, GX_PTTEXMTX0, w, h);
        // In diffuse-only mode coordinate 4 carries the base texture; otherwise it carries the
        // specular mask and the base texture moves to coordinate 5.
        size(bump == BML_DiffuseOnly ? m->pBaseTexture : m->pSpecularMask, &w, &h);
        scaled(GX_TEXCOORD4, GX_TG_TEX0, GX_IDENTITY, 0, GX_PTIDENTITY, w, h);
        if (bump != BML_DiffuseOnly) {
            size(m->pBaseTexture, &w, &h);
            scaled(GX_TEXCOORD5, GX_TG_TEX0, GX_IDENTITY, 0, GX_PTIDENTITY, w, h);
        }
        m->pBaseTexture->Use();
        UseTexture(m->pBumpMap, GX_TEXMAP2, false);
        if (bump == BML_DiffuseOnly) {
            UseTexture(m->pDiffuseEnvMap, GX_TEXMAP3, true);
        } else {
            UseTexture(m->pEnvironmentMap, GX_TEXMAP3, true);
            UseTexture(m->pSpecularMask, GX_TEXMAP4, false);
            if (bump == BML_Both) UseTexture(m->pDiffuseEnvMap, GX_TEXMAP5, true);
        }
        QVMaterial_NumTexGens = bump == BML_DiffuseOnly ? 5 : 6;
        break;
    }
    default:
        if (!IsIdentity(p->textureMatrix)) {
            LoadTexMtx(tm, GX_TEXMTX0, GX_MTX2x4);
            GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
        } else {
            GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        }
        m->pBaseTexture->Use();
        break;
    }
}

}  // namespace

// ---- lighting ---------------------------------------------------------------------
void QVMat_QV2_Standard_ResetLighting() {
    QVLight_LightMask = 0;
    QVLight_OldLightMask = 0xFF;
}

// Combines model colour and material colour into the register colour of channel 0. It reads
// gCurrentMaterialColorGC, so UsePass must set that first. With mixModelColor off, the model
// contributes only its alpha, so fading still works.
void UpdateMixedColor() {
    const QVVector4& g = QVMaterial_GeometryColor;
    if (gpCurrentMaterial) {
        QVVector4 src = gpCurrentMaterial->pParams->mixModelColor ? g : QVVector4(1.0f, 1.0f, 1.0f, g.w);
        const QVVector4& c = gCurrentMaterialColorGC;
        mixedColor = QVVector4(src.x * c.x, src.y * c.y, src.z * c.z, src.w * c.w);
    } else {
        mixedColor = g;
    }
    // The stages double the colour, so 128 stands for full brightness: a texel of 200 times
    // 128/255 times 2 is about 200. With a scale of 255 the same colour can reach twice the
    // texture's brightness. Alpha is not doubled and so uses 255 in both cases.
    const float s = (g_hackMaterialColor || QVPrimitive_EnableOverBright || Overbright()) ? 255.0f : 128.0f;
    gMixedColor = Byte4(QVMaterial_ClampByte(mixedColor.x * s), QVMaterial_ClampByte(mixedColor.y * s), QVMaterial_ClampByte(mixedColor.z * s),
                        QVMaterial_ClampByte(mixedColor.w * 255.0f));
}

// Chooses a light configuration, then loads the two GX colour channels to match. The low four bits
// of QVLight_LightMask select lights 0 to 3, the high four the point lights that SetLight loads.
void NewConfigureLighting(MatInfo* p, BumpMapLighting bump) {
    const bool points = (QVLight_LightMask & 0xF0) && !bSuspendAll_OmniLights && OmniLight::totalEnabled > 0;
    const bool takesLight = p->blendMode != 1 && p->blendMode != 2;
    const bool litType = p->materialType == 0 || p->materialType == 6 || p->materialType == 7;
    const bool bump01 = bump == BML_None || bump == BML_Specular;
    // Codes: 0 vertex colour only, 1 scene lights, 2 point lights over vertex colour, 3 both kinds
    // of light, 4 bump with specular and diffuse maps, 5 the same with point lights. For example,
    // an opaque type 0 material without bump mapping gets 3 when point lights are near and 1
    // otherwise, while type 2 gets 2 or 0.
    int L = 0;
    if (bump == BML_Both) L = points ? 5 : 4;
    else if (bump01 && takesLight && litType) L = points ? 3 : 1;
    else if ((bump01 && takesLight && !litType && points) || (bump == BML_DiffuseOnly && points)) L = 2;
    QVMat_QV2_Standard_LightConfig = (u8)L;

    const u32 D = QVLight_LightMask & 0x0F, P = QVLight_LightMask & 0xF0, A = QVLight_LightMask;
    struct Chan {
        u8 on;
        u32 amb, mat, mask;
    };
    const Chan off = {0, GX_SRC_REG, GX_SRC_REG, 0};
    // With an empty light mask a lit channel yields ambient times material, here vertex colour
    // times the mixed colour. Alpha uses this in all configurations, so vertex alpha survives even
    // when the colour is lit.
    const Chan vtxNoLights = {1, GX_SRC_VTX, GX_SRC_REG, 0};
    Chan c0 = vtxNoLights, a0 = vtxNoLights, c1 = off;
    const GXColor black = {0, 0, 0, 0}, white = {255, 255, 255, 255};
    GXColor mat0 = gMixedColor, mat1 = white, amb0 = black, amb1 = black, konst = black;
    bool useK = false;
    int channels = 1;
    const bool ob = Overbright();
    switch (L) {
    case 1:
        // In the overbright model channel 0 keeps the vertex colour and the lights go to channel
        // 1, because the stages combine the two separately.
        if (ob) {
            channels = 2;
            c1 = {1, GX_SRC_REG, GX_SRC_REG, D};
            amb1 = gAmbientColor;
        } else {
            c0 = {1, GX_SRC_REG, GX_SRC_REG, D};
            amb0 = gAmbientColor;
        }
        break;
    case 2:
        channels = 2;
        c1 = {1, GX_SRC_REG, GX_SRC_REG, P};
        break;
    case 3:
        channels = 2;
        if (ob) {
            c1 = {1, GX_SRC_REG, GX_SRC_REG, A};
            amb1 = gAmbientColor;
        } else {
            c0 = {1, GX_SRC_REG, GX_SRC_REG, D};
            amb0 = gAmbientColor;
            c1 = {1, GX_SRC_REG, GX_SRC_REG, P};
        }
        break;
    case 4: c0 = off; break;
    case 5:
        c0 = {1, GX_SRC_REG, GX_SRC_REG, P};
        // Material grey of 128 halves the point lights, and the stage that reads them doubles the
        // sum again. The mixed colour, which normally sits in this register, goes to constant
        // colour 0 instead.
        mat0 = Byte4(128, 128, 128, 255);
        konst = gMixedColor;
        useK = true;
        break;
    default: break;
    }
    GXSetNumChans((u8)channels);
    GXSetChanCtrl(GX_COLOR0, c0.on, c0.amb, c0.mat, c0.mask, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanCtrl(GX_ALPHA0, a0.on, a0.amb, a0.mat, a0.mask, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanCtrl(GX_COLOR1, c1.on, c1.amb, c1.mat, c1.mask, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanCtrl(GX_ALPHA1, off.on, off.amb, off.mat, off.mask, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanAmbColor(GX_COLOR0A0, amb0);
    GXSetChanMatColor(GX_COLOR0A0, mat0);
    if (useK) GXSetTevKColor(GX_KCOLOR0, konst);
    if (channels == 2) {
        GXSetChanAmbColor(GX_COLOR1A1, amb1);
        GXSetChanMatColor(GX_COLOR1A1, mat1);
    }
}

// Loads one point light and sets its bit in the light mask. slot must be 0 to 3: slot 0 becomes
// light 4 with mask bit 0x10, slot 3 becomes light 7 with 0x80.
void SetLight(const QVVector3& position, const QVVector4& colour, float radius, int slot) {
    const Matrix& v = *QVView_GetWorldToViewMatrix();
    float p[3];
    for (int c = 0; c < 3; c++)
        p[c] = position.x * v.m[0][c] + position.y * v.m[1][c] + position.z * v.m[2][c] + v.m[3][c];
    GXLightObj light = {};
    // GX lights live in view space looking down negative z, so the z from this view matrix is
    // negated.
    GXInitLightPos(&light, p[0], p[1], -p[2]);
    const float s = Overbright() ? 128.0f : 255.0f;
    GXInitLightColor(&light, Byte4(QVMaterial_ClampByte(colour.x * s), QVMaterial_ClampByte(colour.y * s), QVMaterial_ClampByte(colour.z * s), 255));
    GXInitLightDir(&light, 0.0f, -1.0f, 0.0f);
    // A constant angle term makes the light shine equally in all directions, so the direction set
    // above has no effect on brightness.
    GXInitLightAttnA(&light, 1.0f, 0.0f, 0.0f);
    // The floor avoids dividing by zero below, and a NaN radius also ends up at 0.01.
    const float r = radius > 0.01f ? radius : 0.01f;
    // Brightness is 1 / (17 d² / r²): about 0.94 at a quarter of the radius, 0.24 at half and 0.06
    // at the radius itself. It fades smoothly and does not stop at the radius.
    GXInitLightAttnK(&light, 0.0f, 0.0f, 17.0f / (r * r));
    QVLight_LightMask |= (u8)(1u << (4 + slot));
    GXLoadLightObjImm(&light, GX_LIGHT4 << slot);
    GXFlush();
}

// Finds up to four lights near the drawn object and loads them, returning 1 if a loaded light
// differs from the one its slot held before. Without a valid locality it returns 0 and leaves the
// mask and the cache alone.
int HandleOmniLights() {
    const int index = QVMaterial_CurrentLocalityIndex;
    if (index < 0 || index >= 256 || !QVMaterial_LocalityArray[index].volume) return 0;
    const QVMaterialLocality& loc = QVMaterial_LocalityArray[index];
    QVVector3 centre = loc.volume->v1 + loc.volume->v2 * 0.5f;
    if (loc.matrix) {
        const Matrix& m = *loc.matrix;
        centre = QVVector3(centre.x * m.m[0][0] + centre.y * m.m[1][0] + centre.z * m.m[2][0] + m.m[3][0],
                           centre.x * m.m[0][1] + centre.y * m.m[1][1] + centre.z * m.m[2][1] + m.m[3][1],
                           centre.x * m.m[0][2] + centre.y * m.m[1][2] + centre.z * m.m[2][2] + m.m[3][2]);
    }
    OmniLight* found[4];
    const int n = OmniLight_FindNearestGroup(centre, loc.volume->v1.w, found, 4);
    // Drops the point-light bits and keeps the scene lights. SetLight then sets the bits again,
    // which is why it runs for each light found even when the cache shows no change.
    QVLight_LightMask &= 0x0F;
    int changed = 0;
    for (int i = 0; i < n; i++) {
        PassState::OmniSlot& s = sPass.omniCache[i];
        const OmniLight* l = found[i];
        if (memcmp(&s.position, &l->position, sizeof s.position) != 0 || memcmp(&s.colour, &l->color, sizeof s.colour) != 0 ||
            s.radius != l->radius) {
            s.position = l->position;
            s.colour = l->color;
            s.radius = l->radius;
            changed = 1;
        }
        SetLight(l->position, l->color, l->radius, i);
    }
    for (int i = n; i < 4; i++) sPass.omniCache[i] = PassState::OmniSlot();
    return changed;
}

// ---- the pass ---------------------------------------------------------------------
void ConfigureCulling(MatInfo* p) {
    switch (p->cullMode) {
    case 0: GXSetCullMode(GX_CULL_NONE); break;
    case 1: GXSetCullMode(GX_CULL_BACK); break;
    case 2: GXSetCullMode(GX_CULL_FRONT); break;
    default: break;
    }
}

// Builds the stage programme from the bump mode, the overbright setting and the light
// configuration. The case labels are N for normal, O for overbright and B for bump; in the
// formulas below, T is the base texture and R0 and R1 are the lighting channels.
void ConfigureTev(QVMat_QV2_Standard* m, BumpMapLighting bump) {
    MatInfo* p = m->pParams;
    Texture* base = m->pBaseTexture;
    if (base && base->bIsMpegTarget) {
        ConfigureTevBink(m);
        return;
    }
    // SeparateAlphaStage leaves swap table 3 on the stage it uses, which is stage 1 or 2, so these
    // are put back before a new programme is built.
    for (u32 s = 0; s < 3; s++) GXSetTevSwapMode(s, GX_TEV_SWAP0, GX_TEV_SWAP0);
    const bool ob = Overbright();
    const int L = QVMat_QV2_Standard_LightConfig;
    TevBuilder b;
    u32 s;
    if (!ob && bump == BML_None && (L == 2 || L == 3)) {  // N-B
        // Yields T x (R0 + R1/2) x 2. Halving R1 first leaves it at its normal strength after the
        // doubling: with T = 100, R0 = 128 and R1 = 128 the sum is 192 and the result about 150.
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
        ColorStage(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CS_DIVIDE_2);
        AlphaStage(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        ColorStage(s, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_CPREV);
        AlphaStage(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO, GX_CS_SCALE_2);
        if (IsCapture(base)) {
            GXSetTevKAlphaSel(s, GX_TEV_KASEL_1);
            AlphaStage(s, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO);
        } else {
            AlphaStage(s, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
        }
    } else if (bump == BML_None && (!ob || L == 0)) {  // N-A, O-0
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_SCALE_2);
        FirstAlpha(s, base);
        SeparateAlphaStage(b, base, GX_TEXCOORD0, false);
    } else if (bump == BML_None) {  // O-1
        // Yields 2 T R0 (1 + R1) + T R1. The product 2 T R0 waits in register 0, because the third
        // term samples the texture again. With T = 100 and both channels at 128 it goes 100, 150,
        // 200.
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_SCALE_2, GX_TEVREG0);
        FirstAlpha(s, base);
        SeparateAlphaStage(b, base, GX_TEXCOORD0, true);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
        ColorStage(s, GX_CC_ZERO, GX_CC_C0, GX_CC_RASC, GX_CC_C0);
        AlphaPass(s);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR1A1);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV);
        AlphaPass(s);
    } else if (ob) {  // OB
        // Same formula as the overbright case above, with the bumped environment colour in
        // register 0 taking the place of channel 1.
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD4, GX_TEXMAP0, GX_COLOR0A0);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_SCALE_2);
        FirstAlpha(s, base);
        SeparateAlphaStage(b, base, GX_TEXCOORD4, false);
        BumpOffsetBlock(b, m, true, L == 2);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_CPREV, GX_CC_C0, GX_CC_CPREV);
        AlphaPass(s);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD4, GX_TEXMAP0, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_CPREV);
        AlphaPass(s);
    } else if (L == 2 || L == 3) {  // B-1
        // Same sum as the unbumped case with point lights, but the texture is multiplied in at
        // both stages. Specular is added last so that the doubling does not affect it.
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD5, GX_TEXMAP0, GX_COLOR1A1);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_DIVIDE_2);
        AlphaStage(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD5, GX_TEXMAP0, GX_COLOR0A0);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV, GX_CS_SCALE_2);
        AlphaStage(s, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        SeparateAlphaStage(b, base, GX_TEXCOORD0, false);
        BumpOffsetBlock(b, m, false, false);
        SpecularStage(b, p);
    } else if (L == 5) {  // B-2
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD5, GX_TEXMAP0, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        AlphaStage(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        SeparateAlphaStage(b, base, GX_TEXCOORD0, false);
        BumpOffsetBlock(b, m, false, false);
        s = b.Next();
        // Reuses the bumped coordinate of the stage just before it to read the diffuse environment
        // map, so no stage may be put between this one and BumpOffsetBlock.
        GXSetTevIndRepeat(s);
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP5, GX_COLOR0A0);
        GXSetTevKColorSel(s, GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(s, GX_TEV_KASEL_K0_A);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_RASC, GX_CS_SCALE_2, GX_TEVREG1);
        // Channel 0's material alpha is 255 in this configuration, so the material's own alpha has
        // to come in here through the constant.
        AlphaStage(s, GX_CA_ZERO, GX_CA_KONST, GX_CA_RASA, GX_CA_ZERO, GX_TEVREG1);
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_CPREV, GX_CC_C1, GX_CC_ZERO);
        AlphaStage(s, GX_CA_ZERO, GX_CA_APREV, GX_CA_A1, GX_CA_ZERO);
        SpecularStage(b, p);
    } else {  // B-0
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD5, GX_TEXMAP0, GX_COLOR0A0);
        ColorStage(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_SCALE_2);
        AlphaStage(s, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        SeparateAlphaStage(b, base, GX_TEXCOORD0, false);
        BumpOffsetBlock(b, m, false, false);
        if (bump == BML_Both) {
            s = b.Next();
            GXSetTevIndRepeat(s);
            GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP5, GX_COLOR_NULL);
            ColorStage(s, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
            AlphaPass(s);
        }
        SpecularStage(b, p);
    }
    if (g_isGrass && g_lightUsingTEV) {
        // Multiplies by register 0. The unbumped, non-overbright programmes do not write that
        // register, so there it still holds what was loaded before the pass.
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_CPREV, GX_CC_C0, GX_CC_ZERO);
        AlphaPass(s);
    }
    // Subtractive blending in GX ignores the blend factors, so alpha is multiplied into the colour
    // here: colour 200 at alpha 128 subtracts about 100.
    if (p->blendMode == 2) {
        s = b.Next();
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        ColorStage(s, GX_CC_ZERO, GX_CC_CPREV, GX_CC_APREV, GX_CC_ZERO);
        AlphaPass(s);
    }
    QVMaterial_NumTevStages = (u8)b.n;
}

// Loads the full state of one pass, for the base material or an overlay. The counts are reset
// first, since ConfigureTev and TexCoords change only those that differ.
void QVMat_QV2_Standard::UsePass() {
    MatInfo* p = pParams;
    const BumpMapLighting bump = BumpMode(this);
    gCurrentMaterialColorGC = QVVector4(p->color[0], p->color[1], p->color[2], p->color[3]);
    UpdateMixedColor();
    QVMaterial_NumTevStages = 1;
    QVMaterial_NumTexGens = 1;
    QVMaterial_NumIndStages = 0;
    const GXColor fogColour = {QVMaterial_fogColor[0], QVMaterial_fogColor[1], QVMaterial_fogColor[2], 255};
    // Fog would tint what these passes add to or subtract from the picture, so it is turned off.
    // Setting the flag makes the next ordinary pass load the fog again.
    if (p->blendMode == 1 || p->blendMode == 2) {
        GXSetFog(GX_FOG_NONE, 0.0f, 1.0f, 0.0f, 1.0f, fogColour);
        QVMaterial_bUpdateFog = true;
    } else if (QVMaterial_bUpdateFog) {
        if (QVMaterial_bFogEnabled) {
            float fov, nearZ, farZ;
            QVView_GetProjection(&fov, &nearZ, &farZ);
            GXSetFog(GX_FOG_PERSP_LIN, QVMaterial_fogNear, QVMaterial_fogFar, nearZ, farZ, fogColour);
        } else {
            GXSetFog(GX_FOG_NONE, 0.0f, 1.0f, 0.0f, 1.0f, fogColour);
        }
    }
    Texture* base = pBaseTexture;
    if (base) {
        // GX can repeat only power-of-two textures, so a 640x512 texture clamps on both axes
        // whatever the material asks for. The modes are written before TexCoords binds the
        // texture.
        const bool npot = !IsPow2(base->width) || !IsPow2(base->height);
        bool clampS = npot || p->clampUV[0], clampT = npot || p->clampUV[1];
        if (IsCapture(base)) clampS = clampT = true;
        GXInitTexObjWrapMode(&base->textureObject, clampS ? GX_CLAMP : GX_REPEAT, clampT ? GX_CLAMP : GX_REPEAT);
        GXInitTexObjFilter(&base->textureObject, GX_LIN_MIP_LIN, GX_LINEAR);
        if (base->bIsRenderTarget) GXPixModeSync();
    }
    ConfigureCulling(p);
    NewConfigureLighting(p, bump);
    ConfigureTev(this, bump);
    GXSetAlphaUpdate(p->glowPassThrough ? 0 : 1);
    // The constant replaces the alpha written to the frame buffer; the alpha from the stages still
    // drives blending and the alpha test.
    if (p->glowMaterial) GXSetDstAlpha(1, 4);
    else GXSetDstAlpha(1, QVView_GetRenderTarget(nullptr) ? 255 : 63);
    const bool movie = base && base->bIsMpegTarget;
    // Hands coordinate scaling back to GX after a type 7 material has set up to six scales by
    // hand.
    if (p->materialType != 7 && !movie)
        for (int c = 0; c < 6; c++) GXSetTexCoordScaleManually(c, 0, 0, 0);
    // Movie textures skip everything below, so their blend and depth modes stay as they were
    // before the pass.
    if (!movie) {
        if (base) TexCoords(this, bump);
        GXSetDither(p->noDither ? 0 : 1);
        switch (p->blendMode) {
        case 1: GXSetBlendMode(GX_BM_BLEND, p->glowMaterial ? GX_BL_ONE : GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP); break;
        case 2: GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP); break;
        case 0: QVMaterial_SetOpaqueBlend(QVMaterial_GeometryColor.w); break;
        default: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP); break;
        }
        // Depth testing stays enabled with GX_ALWAYS when zread is off, because GX also stops
        // depth writes when the test is disabled.
        GXSetZMode(1, p->zread ? GX_LEQUAL : GX_ALWAYS, (p->zwrite && !(QVView_GetFlags() & 1)) ? 1 : 0);
        // Early depth testing is used only where no pixel should be cut out; otherwise a pixel
        // rejected by the alpha test could still write depth.
        SetZCompLoc((p->masked == 0 && p->blendMode == 0) ? 1 : 0);
        // The reference fades along with the model, keeping a cut-out's shape: alpharef 0.5 at
        // model alpha 0.5 gives about 64. The test is strictly greater, so a reference of 0 still
        // rejects alpha 0.
        GXSetAlphaCompare(GX_GREATER, QVMaterial_ClampByte(255.0f * p->alpharef * QVMaterial_GeometryColor.w), GX_AOP_AND,
                          GX_ALWAYS, 255);
        GXSetNumTexGens(QVMaterial_NumTexGens);
        GXSetNumTevStages(QVMaterial_NumTevStages);
        GXSetNumIndStages(QVMaterial_NumIndStages);
    }
}

// ---- the pass walker ------------------------------------------------------------------
int QVMat_QV2_Standard_BEGIN(QVMaterial*) {
    sPass.currentPass ^= 1;
    return sPass.currentPass;
}

// Returns 1 for each pass to draw, first the base material and then its visible overlays, and 0
// when done, which also resets the walk for the next draw. gpCurrentMaterial must be set and stay
// the same until then.
int QVMat_QV2_Standard_BEGIN_INTERNAL() {
    QVMaterial* M = gpCurrentMaterial;
    if (sPass.currentInternalPass == 0) {
        // A model being drawn asks for the point lights near it (bit 0 of its
        // effector mask).
        const int lightsChanged = (gpQVcurrentMaterialEffectorMask & 1) ? HandleOmniLights() : 0;
        sPass.currentInternalPass = 1;
        // Skips the setup when nothing it depends on has changed. This is sound for materials with
        // overlays because an overlay pass records itself as the previous material, so the base
        // does not match on its next draw.
        if (M == gpPreviousMaterial && QVView_SettingsCounter == sPass.viewCounter && !lightsChanged &&
            !QVView_LightsChanged)
            return 1;
        sPass.viewCounter = QVView_SettingsCounter;
        gpPreviousMaterial = M;
        QVView_UpdateLighting();
        QVView_LightsChanged = false;
        QVMat_QV2_Standard* s = (QVMat_QV2_Standard*)M;
        s->UsePass();
        sPass.pOverlay = s->pOverlay;
        return 1;
    }
    // Steps over invisible overlays. An overlay of a type other than 1 ends the chain.
    QVMaterial* o = sPass.pOverlay;
    while (o && o->pParams->invisible) o = o->typeID == 1 ? ((QVMat_QV2_Standard*)o)->pOverlay : nullptr;
    if (o && o->typeID == 1) {
        QVMat_QV2_Standard* s = (QVMat_QV2_Standard*)o;
        gpPreviousMaterial = o;
        s->UsePass();
        sPass.pOverlay = s->pOverlay;
        sPass.currentInternalPass++;
        return 1;
    }
    sPass.pOverlay = nullptr;
    sPass.currentInternalPass = 0;
    return 0;
}

// The colour conversion of a movie-target base texture: the current frame
// set's planes, read through their offset textures (the codec writes a plane
// row after row, its texture reads tiles), become colour in four stages.
// Maps: 0 the Y plane, 1 the luma offsets, 2 the chroma offsets, 3 the cR
// plane, 4 the cB plane. Coordinates: 0 the Y plane, 1 and 2 the offset
// textures (an offset texel per 8 bytes across, rows repeating every 4),
// 3 the chroma planes; each picture fills its padded plane only in part.
// Stages 0 and 1 build half of each channel's chroma term and the offsets
// (-111, 0, -137 in the colour; green's, 68 minus its chroma, in alpha);
// stage 2 adds 149/255 of Y and doubles, so that R, B and alpha (green) are
// 1.17 Y plus their chroma term; stage 3 moves alpha into green and takes
// the vertex alpha.
void ConfigureTevBink(QVMat_QV2_Standard* m) {
    // A null material or texture falls through to the black case below, so the lookups here are
    // guarded one by one.
    Texture* t = m ? m->pBaseTexture : nullptr;
    const VideoFrameBuffers* fb = t ? t->pBinkFrameBuffers : nullptr;
    const BINK* bink = t ? t->pBink : nullptr;
    GXSetNumChans(1);
    // Lighting off with a vertex material source passes the vertex colour straight through,
    // replacing the channels that NewConfigureLighting has just set.
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    const u32 set = fb ? fb->bink.FrameNum % BINKFRAMEBUFFERS_MAX : 0;
    if (!fb || !bink || !fb->textures[set][0].data || !fb->textures[set][1].data || !fb->textures[set][2].data ||
        !fb->offsetTextures[0].data || !fb->offsetTextures[1].data) {
        // No frame to show: black.
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevDirect(GX_TEVSTAGE0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetNumTexGens(0);
        GXSetNumTevStages(1);
        GXSetNumIndStages(0);
        return;
    }
    const VideoPlaneTexture& y = fb->textures[set][0];
    const VideoPlaneTexture& cr = fb->textures[set][1];
    const VideoPlaneTexture& cb = fb->textures[set][2];
    const VideoPlaneTexture& lumaOff = fb->offsetTextures[0];
    const VideoPlaneTexture& chromaOff = fb->offsetTextures[1];
    // The codec's planes changed since they were last drawn.
    GXInvalidateTexAll();
    GXLoadTexObj(&y.obj, GX_TEXMAP0);
    GXLoadTexObj(&lumaOff.obj, GX_TEXMAP1);
    GXLoadTexObj(&chromaOff.obj, GX_TEXMAP2);
    GXLoadTexObj(&cr.obj, GX_TEXMAP3);
    GXLoadTexObj(&cb.obj, GX_TEXMAP4);

    // The pictures (chroma at half the size, rounded up) within their planes.
    const f32 w = (f32)bink->Width, h = (f32)bink->Height;
    // Rounding up keeps the last column or row of an odd-sized picture: a width of 321 has 161
    // chroma columns.
    const f32 cw = (f32)((bink->Width + 1) / 2), ch = (f32)((bink->Height + 1) / 2);
    auto gen = [](u32 coord, u32 mtx, f32 su, f32 sv) {
        Mtx scale = {{su, 0.0f, 0.0f, 0.0f}, {0.0f, sv, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
        GXLoadTexMtxImm(scale, mtx, GX_MTX2x4);
        GXSetTexCoordGen(coord, GX_TG_MTX2x4, GX_TG_TEX0, mtx);
        GXSetTexCoordScaleManually(coord, 0, 0, 0);
    };
    gen(GX_TEXCOORD0, GX_TEXMTX0, w / (f32)y.width, h / (f32)y.height);
    // One offset texel covers 8 picture texels, so a 640-wide picture with an 80-wide offset
    // texture spans it exactly once. Vertically a height of 480 runs through the four rows 120
    // times.
    gen(GX_TEXCOORD1, GX_TEXMTX1, w / (8.0f * (f32)lumaOff.width), h / 4.0f);
    gen(GX_TEXCOORD2, GX_TEXMTX2, cw / (8.0f * (f32)chromaOff.width), ch / 4.0f);
    gen(GX_TEXCOORD3, GX_TEXMTX3, cw / (f32)cr.width, ch / (f32)cr.height);

    // An offset texel moves by 8 texels across per unit and 1 down.
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
    GXSetIndTexOrder(GX_INDTEXSTAGE1, GX_TEXCOORD2, GX_TEXMAP2);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE1, GX_ITS_1, GX_ITS_1);
    // Matrix entries must stay below 1, so the exponent 4 supplies a factor of 16: 0.5 becomes 8
    // and 0.0625 becomes 1.
    const f32 move[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.0625f, 0.0f}};
    GXSetIndTexMtx(GX_ITM_0, move, 4);

    // Signed registers are needed for the negative offsets. Check with black, Y 16 and both chroma
    // 128: red is -111 + 102 + 9, about 0. With Y 235 it is -111 + 102 + 137 = 128, which doubles
    // to white.
    GXSetTevColorS10(GX_TEVREG0, GXColorS10{-111, 0, -137, 68});
    GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 255, 50});
    GXSetTevKColor(GX_KCOLOR1, GXColor{204, 0, 0, 104});
    GXSetTevKColor(GX_KCOLOR2, GXColor{255, 0, 255, 128});
    GXSetTevKColor(GX_KCOLOR3, GXColor{149, 0, 149, 149});
    // Clears a swap table that an earlier material's alpha-map stage may have left behind.
    for (u32 st = GX_TEVSTAGE0; st <= GX_TEVSTAGE3; st++) GXSetTevSwapMode(st, GX_TEV_SWAP0, GX_TEV_SWAP0);

    // A plane stage: d + plane x konstant in colour, d -/+ plane x konstant
    // alpha in alpha, through the plane's offsets.
    auto planeStage = [](u32 st, u32 coord, u32 map, u32 ind, u32 kc, u32 ka, u32 colourD, u32 alphaD, u32 alphaOp,
                         u32 scale, u8 clamp) {
        GXSetTevOrder(st, coord, map, GX_COLOR_NULL);
        // The bias subtracts 128 from each offset component, so a stored 128 means no move and 130
        // moves 16 texels across.
        GXSetTevIndirect(st, ind, GX_ITF_8, GX_ITB_STU, GX_ITM_0, GX_ITW_OFF, GX_ITW_OFF, 0, 0, 0);
        GXSetTevKColorSel(st, kc);
        GXSetTevKAlphaSel(st, ka);
        GXSetTevColorIn(st, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, colourD);
        GXSetTevAlphaIn(st, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, alphaD);
        // The chroma stages run unclamped because their partial sums are negative and would be cut
        // to 0. They accumulate through input d, which takes signed values; the luma stage clamps,
        // since the last stage reads its result through the 8-bit inputs.
        GXSetTevColorOp(st, GX_TEV_ADD, GX_TB_ZERO, scale, clamp, GX_TEVPREV);
        GXSetTevAlphaOp(st, alphaOp, GX_TB_ZERO, scale, clamp, GX_TEVPREV);
    };
    // 0: base + cB x K0; alpha 68 - cB x 50/255.
    planeStage(GX_TEVSTAGE0, GX_TEXCOORD3, GX_TEXMAP4, GX_INDTEXSTAGE1, GX_TEV_KCSEL_K0, GX_TEV_KASEL_K0_A, GX_CC_C0,
               GX_CA_A0, GX_TEV_SUB, GX_CS_SCALE_1, 0);
    // 1: + cR x K1; alpha - cR x 104/255.
    planeStage(GX_TEVSTAGE1, GX_TEXCOORD3, GX_TEXMAP3, GX_INDTEXSTAGE1, GX_TEV_KCSEL_K1, GX_TEV_KASEL_K1_A, GX_CC_CPREV,
               GX_CA_APREV, GX_TEV_SUB, GX_CS_SCALE_1, 0);
    // 2: (+ Y x K3) x 2, clamped.
    planeStage(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP0, GX_INDTEXSTAGE0, GX_TEV_KCSEL_K3, GX_TEV_KASEL_K3_A, GX_CC_CPREV,
               GX_CA_APREV, GX_TEV_ADD, GX_CS_SCALE_2, 1);
    // 3: red and blue kept, green from alpha (K2 picks); the vertex alpha.
    GXSetTevOrder(GX_TEVSTAGE3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // The last stage samples nothing, so any indirect setup left on it is removed.
    GXSetTevDirect(GX_TEVSTAGE3);
    GXSetTevKColorSel(GX_TEVSTAGE3, GX_TEV_KCSEL_K2);
    GXSetTevColorIn(GX_TEVSTAGE3, GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);

    // Sent here because UsePass does not send the counts for movie textures.
    GXSetNumTexGens(4);
    GXSetNumTevStages(4);
    GXSetNumIndStages(2);
}
