// The standard and FFT-water material types: creation with their textures,
// overlay and texture animation, and the six texture updaters.
#include "qv/render/QVMat_QV2_Standard.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/file/QV3Resource.h"
#include "qv/file/QVArchive.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVTrig.h"
#include "qv/render/Texture.h"

// Weights of the 64 and 128 blur levels in ApplyGlow's combine pass, set through
// QVMat_QV2_SetGlowWeights. While both are 0 the combined image is black and no glow is added.
float weight64 = 0.0f, weight128 = 0.0f;

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kDegToRad = 0.017453292f;

// One state shared by all water materials. The capture target lives from REGISTER to DEREGISTER,
// and captureObj is meaningful only while capture is not null.
struct FFTWaterState {
    int passToggle = 0;
    Texture* capture = nullptr;
    GXTexObj captureObj = {};
};
FFTWaterState wState;

// The texture of an alias that is loaded or on disc.
bool TextureAvailable(const char* alias) {
    return alias[0] && (Texture::Find(alias) || QVArchive_Exists(Str_Printf("%s%s", alias, ".tex"), nullptr));
}

// The named white texture when it is loaded or on disc, else the material
// module's own white texture; one reference either way.
Texture* WhiteTexture(const char* name) {
    // If the file exists but Create fails, control falls through to the module's texture. The
    // result can still be null when that one is not loaded either.
    if (TextureAvailable(name))
        if (Texture* t = Texture::Create(name, 0.0f)) return t;
    Texture* t = Texture::Find("pWhite");
    if (t) t->referenceCount++;
    return t;
}

// Fills T by position through a float pointer, so T may hold nothing but floats and `init` may not
// have more values than T has fields. Fields without a value stay zero.
template <class T>
T* NewData(std::initializer_list<float> init) {
    float* d = (float*)QVHeap_AllocAndZero(sizeof(T));
    int i = 0;
    for (float v : init) d[i++] = v;
    return (T*)d;
}

// Running state of the updaters, one block per material. The field order must match the value
// lists in QVMat_QV2_Standard_INIT, because NewData knows no names.
struct ScrollData { float u, v, pause; };
struct SinScrollData { float phaseU, phaseV; };
// Speed is in radians per second, converted once at creation from the degrees in rotate[2]. A
// later change to that parameter has no effect here.
struct RotateData { float speed, angle; };
struct SinRotateData { float phase, amplitude; };
struct AnimateData { float u, v, t; };
struct ColorPulseData { float phase; };

Matrix& TextureMatrix(QVMaterial* m) { return *(Matrix*)m->pParams->textureMatrix; }

// Identity with (u, v) in the translation row.
void SetTranslation(QVMaterial* m, float u, float v) {
    Matrix& t = TextureMatrix(m);
    t = Matrix::identity;
    t.m[3][0] = u;
    t.m[3][1] = v;
}

// T × R: a rotation of the texture coordinates by `angle` about the pivot.
void SetPivotRotation(QVMaterial* m, float pivotU, float pivotV, float angle) {
    // Points are row vectors: T moves the pivot to the origin, then R turns and moves back, so the
    // pivot itself stays fixed. With pivot (0.5, 0.5) and a quarter turn, (1, 0.5) becomes (0.5,
    // 0), then (0, -0.5), and ends at (0.5, 0).
    float s, c;
    QVSinCos(angle, &s, &c);
    Matrix r = Matrix::identity;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    r.m[3][0] = pivotU;
    r.m[3][1] = pivotV;
    Matrix t = Matrix::identity;
    t.m[3][0] = -pivotU;
    t.m[3][1] = -pivotV;
    Matrix& out = TextureMatrix(m);
    out = Matrix::identity;
    out.Multiply4x4(&t, &r);
}

float WrapPhase(float p) {
    // fmodf keeps the sign of its argument, so a negative phase needs one more turn added: -1
    // becomes about 5.28.
    p = fmodf(p, kTwoPi);
    if (p < 0.0f) p += kTwoPi;
    return p;
}

}  // namespace

// ---- updaters ----------------------------------------------------------------
void Updater_Scroll(QVMaterial* m, void* data) {
    ScrollData* d = (ScrollData*)data;
    const float* s = m->pParams->scroll;
    const float dt = gUpdateTimeDelta;
    // During a pause the offset stands still. Time left over when the pause ends is dropped, and
    // movement resumes on the next call.
    if (d->pause > 0.0f) {
        d->pause = fmaxf(d->pause - dt, 0.0f);
    } else {
        float u1 = s[0] * dt + d->u, v1 = s[1] * dt + d->v;
        d->u = fmodf(u1, 1.0f);
        d->v = fmodf(v1, 1.0f);
        // A changed value after fmodf means the offset passed a whole texture width. At 0.95 with
        // speed 1 and a step of 0.1, u1 is 1.05 and u becomes 0.05, so the pause in scroll[2]
        // starts. If both axes wrap in the same update, U's pause is used.
        if (d->u != u1) d->pause = s[2];
        else if (d->v != v1) d->pause = s[3];
    }
    SetTranslation(m, d->u, d->v);
}

void Updater_SinScroll(QVMaterial* m, void* data) {
    SinScrollData* d = (SinScrollData*)data;
    const float* s = m->pParams->sinScroll;
    // sinScroll[2] and [3] are cycles per second, so 0.5 takes two seconds for a full swing.
    // Elements [0] and [1] are the largest offsets in texture units.
    d->phaseU = WrapPhase(d->phaseU + s[2] * kTwoPi * gUpdateTimeDelta);
    d->phaseV = WrapPhase(d->phaseV + s[3] * kTwoPi * gUpdateTimeDelta);
    SetTranslation(m, s[0] * _table_sinf(d->phaseU), s[1] * _table_sinf(d->phaseV));
}

void Updater_Rotate(QVMaterial* m, void* data) {
    RotateData* d = (RotateData*)data;
    d->angle = fmodf(d->angle + d->speed * gUpdateTimeDelta, kTwoPi);
    SetPivotRotation(m, m->pParams->rotate[0], m->pParams->rotate[1], d->angle);
}

void Updater_SinRotate(QVMaterial* m, void* data) {
    SinRotateData* d = (SinRotateData*)data;
    // The amplitude comes from the data block, already in radians. sinRotate[3] itself is in
    // degrees and is not read here.
    const float* s = m->pParams->sinRotate;
    d->phase = fmodf(d->phase + kTwoPi * gUpdateTimeDelta * s[2], kTwoPi);
    SetPivotRotation(m, s[0], s[1], d->amplitude * _table_sinf(d->phase));
}

void Updater_Animate(QVMaterial* m, void* data) {
    AnimateData* d = (AnimateData*)data;
    const float* a = m->pParams->animate;
    d->t += gUpdateTimeDelta;
    // Moves at most one step per call and carries the extra time over, so a long frame is caught
    // up over the following calls.
    if (d->t > a[2]) {
        d->t -= a[2];
        d->u += a[0];
        d->v += a[1];
        if (d->u < 0.0f) d->u += 1.0f;
        if (d->v < 0.0f) d->v += 1.0f;
        // The limit lies below 1 because repeated adding can stop just short of it: ten steps of
        // 0.1 must return to 0. A step of -0.25 from 0 gives 0.75 through the lines above.
        if (d->u > 0.99f) d->u = 0.0f;
        if (d->v > 0.99f) d->v = 0.0f;
    }
    SetTranslation(m, d->u, d->v);
}

void Updater_ColorPulse(QVMaterial* m, void* data) {
    ColorPulseData* d = (ColorPulseData*)data;
    MatInfo* p = m->pParams;
    d->phase = fmodf(d->phase + p->colorPulse[8] * gUpdateTimeDelta, 1.0f);
    // The weight runs from 0 to 1. Phase 0 gives the midpoint of the two colours, 0.25 the second
    // and 0.75 the first. The result overwrites the material's colour in its parameters.
    const float w = 0.5f * (1.0f + _table_sinf(kTwoPi * d->phase));
    for (int i = 0; i < 4; i++) p->color[i] = p->colorPulse[i] + (p->colorPulse[4 + i] - p->colorPulse[i]) * w;
}

// ---- the standard type -----------------------------------------------------------
QVMaterial* QVMat_QV2_Standard_INIT(MatInfo* p) {
    // The zeroed block leaves each texture slot null until it is loaded, which the fallback below
    // and DESTROY both test for.
    QVMat_QV2_Standard* m = (QVMat_QV2_Standard*)QVHeap_AllocAndZero(sizeof(QVMat_QV2_Standard));
    m->pParams = p;
    const bool bump = p->materialType == 7;
    if (TextureAvailable(p->alias)) {
        m->pBaseTexture = Texture::Create(p->alias, p->mipMapBias);
        if (bump) {
            m->pBumpMap = Texture::Create(p->bumpMapName, p->mipMapBias);
            if (p->bumpSpecularOp != 3) {
                m->pEnvironmentMap = Texture::Create(p->environmentMapName, p->mipMapBias);
                m->pSpecularMask = Texture::Create(p->spacularMaskName, p->mipMapBias);
            }
            if (p->diffuseEnvMapName[0]) m->pDiffuseEnvMap = Texture::Create(p->diffuseEnvMapName, p->mipMapBias);
        }
    }
    if (!m->pBaseTexture) {
        // Without its own texture the material samples white (also when the
        // named texture file exists but is damaged).
        m->pBaseTexture = WhiteTexture("p_White");
        if (bump) {
            Texture** slots[4] = {&m->pBumpMap, &m->pEnvironmentMap, &m->pSpecularMask, &m->pDiffuseEnvMap};
            for (Texture** s : slots) {
                if (*s) continue;
                *s = m->pBaseTexture;
                // Each slot holds its own reference, as DESTROY releases all five slots separately
                // even when they share one texture.
                if (*s) (*s)->referenceCount++;
            }
        }
    }
    // Or-ing keeps a masked flag already set in the parameters. The flag is written to the MatInfo
    // itself.
    if (m->pBaseTexture) p->masked |= (s8)(m->pBaseTexture->GetContentFlags() & 1);
    if (p->overlay[0]) m->pOverlay = QVMaterial_Create(p->overlay);

    // These five updaters all write the same texture matrix, so only the first that applies is
    // added: a material with both scroll and rotate values only scrolls. The sine kinds need both
    // an amplitude and a frequency, else they would not move.
    if (p->scroll[0] != 0.0f || p->scroll[1] != 0.0f)
        QVMaterialInternal_AddUpdater(m, Updater_Scroll, NewData<ScrollData>({0, 0, 0}));
    else if ((p->sinScroll[0] != 0.0f && p->sinScroll[2] != 0.0f) || (p->sinScroll[1] != 0.0f && p->sinScroll[3] != 0.0f))
        QVMaterialInternal_AddUpdater(m, Updater_SinScroll, NewData<SinScrollData>({0, 0}));
    else if (p->rotate[2] != 0.0f)
        QVMaterialInternal_AddUpdater(m, Updater_Rotate, NewData<RotateData>({p->rotate[2] * kDegToRad, 0}));
    else if (p->sinRotate[3] != 0.0f && p->sinRotate[2] != 0.0f)
        QVMaterialInternal_AddUpdater(m, Updater_SinRotate, NewData<SinRotateData>({0, p->sinRotate[3] * kDegToRad}));
    else if ((p->animate[0] != 0.0f || p->animate[1] != 0.0f) && p->animate[2] != 0.0f)
        QVMaterialInternal_AddUpdater(m, Updater_Animate, NewData<AnimateData>({0, 0, 0}));
    // Outside the chain above, since it writes the colour and can run beside a matrix updater.
    if (p->colorPulse[8] != 0.0f) QVMaterialInternal_AddUpdater(m, Updater_ColorPulse, NewData<ColorPulseData>({0}));

    if (p->blendMode == 1) {
        if (!p->glowMaterial) p->glowPassThrough = 1;
        p->zwrite = 0;
    } else if (p->blendMode == 2) {
        p->zwrite = 0;
    }
    return m;
}

void QVMat_QV2_Standard_DESTROY(QVMaterial* base) {
    QVMat_QV2_Standard* m = (QVMat_QV2_Standard*)base;
    QVMaterial_Destroy(&m->pOverlay);
    Texture* textures[5] = {m->pBaseTexture, m->pBumpMap, m->pEnvironmentMap, m->pSpecularMask, m->pDiffuseEnvMap};
    for (Texture* t : textures)
        if (t) t->Destroy();
    QVHeap_FreeAny(m);
}

void QVMat_QV2_Standard_REGISTER(void*) {}
void QVMat_QV2_Standard_DEREGISTER() {}

// Changes only the number and returns the old one, so a caller can put it back. Bump maps are
// loaded in INIT alone, so switching to type 7 later does not load them.
short QVMat_QV2_SetMaterialType(QVMaterial* m, QVMat_QV2_Standard_MaterialType type) {
    short old = m->pParams->materialType;
    m->pParams->materialType = (short)type;
    return old;
}

void QVMat_QV2_SetAlphaRef(QVMaterial* m, float ref) { m->pParams->alpharef = ref; }

const char* QVMat_QV2_GetBaseTexture(QVMaterial* m) {
    // The type is checked before the cast, because other types, such as the water's, have a
    // different layout. The name returned belongs to the texture.
    if (!m || m->typeID != 1) return nullptr;
    Texture* t = ((QVMat_QV2_Standard*)m)->pBaseTexture;
    return t ? t->name : nullptr;
}

QVMaterial* QVMat_QV2_GetOverlay(QVMaterial* m) {
    return m && m->typeID == 1 ? ((QVMat_QV2_Standard*)m)->pOverlay : nullptr;
}

void QVMaterial_QV2_ReplacePalette(QVMaterial* m, unsigned index) {
    if (!m || m->typeID != 1) return;
    Texture* t = ((QVMat_QV2_Standard*)m)->pBaseTexture;
    // The test against 8 comes before the cast to int, so a huge unsigned index cannot turn
    // negative and pass.
    if (!t || t->numberOfPalettes <= 0 || index >= 8 || (int)index >= t->numberOfPalettes) return;
    if (t->tlutIndices[index] < 0) return;
    // This edits the texture's own object, so materials sharing the texture get the new palette
    // too. The load then passes the changed object to texture map 0.
    GXInitTexObjTlut(&t->textureObject, (u32)t->tlutIndices[index]);
    GXLoadTexObj(&t->textureObject, GX_TEXMAP0);
}

void QVMat_QV2_SetGlowWeights(float w64, float w128) {
    weight64 = w64;
    weight128 = w128;
}

QVMaterialTypeInfo QVMat_QV2_Standard_TypeInfo = {
    "QV2_Standard", 1, QVMat_QV2_Standard_BEGIN, QVMat_QV2_Standard_BEGIN_INTERNAL, QVMat_QV2_Standard_INIT,
    QVMat_QV2_Standard_DESTROY, QVMat_QV2_Standard_REGISTER, QVMat_QV2_Standard_DEREGISTER, nullptr};

void QVMaterial_LinkMaterial_QV2_Standard(bool) { QVMaterialInternal_AddTypeToList(&QVMat_QV2_Standard_TypeInfo); }

// ---- the FFT-water type --------------------------------------------------------------
void QVMat_QV2_FFTWater_REGISTER(void*) {
    if (wState.capture) return;
    wState.capture = Texture::CreateRenderTarget("capture", 256, 256, 0, false, false, 0);
    if (wState.capture) {
        // Clamping is set on a copy, so the capture texture's own object keeps its wrap mode.
        wState.captureObj = wState.capture->textureObject;
        GXInitTexObjWrapMode(&wState.captureObj, GX_CLAMP, GX_CLAMP);
    }
}

void QVMat_QV2_FFTWater_DEREGISTER() {
    if (wState.capture) wState.capture->Destroy();
    // Cleared so that a later REGISTER creates the target again instead of returning early.
    wState.capture = nullptr;
}

QVMaterial* QVMat_QV2_FFTWater_INIT(MatInfo* p) {
    QVMat_QV2_FFTWater* m = (QVMat_QV2_FFTWater*)QVHeap_AllocAndZero(sizeof(QVMat_QV2_FFTWater));
    m->pParams = p;
    if (TextureAvailable(p->alias)) m->pBaseTexture = Texture::Create(p->alias, 0.0f);
    if (!m->pBaseTexture) m->pBaseTexture = WhiteTexture("QVWhite");
    return m;
}

void QVMat_QV2_FFTWater_DESTROY(QVMaterial* base) {
    QVMat_QV2_FFTWater* m = (QVMat_QV2_FFTWater*)base;
    if (m->pBaseTexture) m->pBaseTexture->Destroy();
    QVHeap_FreeAny(m);
}

int QVMat_QV2_FFTWater_BEGIN(QVMaterial*) { return 0; }

int QVMat_QV2_FFTWater_BEGIN_INTERNAL() {
    // Alternates 1, 0, 1 and so on from the first call, counted across all water materials
    // together.
    wState.passToggle ^= 1;
    return wState.passToggle;
}

QVMaterialTypeInfo QVMat_QV2_FFTWater_TypeInfo = {
    "QV2_FFTwater", 2, QVMat_QV2_FFTWater_BEGIN, QVMat_QV2_FFTWater_BEGIN_INTERNAL, QVMat_QV2_FFTWater_INIT,
    QVMat_QV2_FFTWater_DESTROY, QVMat_QV2_FFTWater_REGISTER, QVMat_QV2_FFTWater_DEREGISTER, nullptr};

void QVMaterial_LinkMaterial_QV2_FFTWater() { QVMaterialInternal_AddTypeToList(&QVMat_QV2_FFTWater_TypeInfo); }
