// The view's lights on the graphics processor, and clearing.
#include <cmath>

#include "platform/GX.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVRenderBatch.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

// Raised by the reset, and by a setter when the value it gets differs from the stored one.
// QVView_UpdateLighting does its full work whether or not this is set.
bool QVView_LightsChanged = false;
// Bit i belongs to light i and is set while that light's colour is not black. The reset colours
// give 0x07 after an update, because the fourth light is black.
u8 QVLight_LightMask = 0;
GXColor gAmbientColor = {0, 0, 0, 255};

namespace {

// Directions stay in world space and colours stay unclamped floats; QVView_UpdateLighting converts
// both for the hardware.
struct ViewLights {
    QVVector4 lightColors[4];
    QVVector3 lightDirs[4];
    QVVector4 ambientColor;
    GXLightObj light;  // each light is built here before it is loaded
};

ViewLights lights;

bool Valid(int i) { return i >= 0 && i < 4; }

// A colour component as a byte: clamped to 0..1, times 255, truncated.
u8 Byte(float c) {
    // The negated test also sends NaN to 0. In between, 0.5 gives 127.5, which is cut to 127.
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return (u8)(c * 255.0f);
}

// Exact comparison: the smallest difference counts as a change, and so does NaN, which is unequal
// to itself.
bool Same(const QVVector4& a, const QVVector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

void QVView_ResetLights() {
    lights.ambientColor = QVVector4(0.2f, 0.2f, 0.2f, 1.0f);
    lights.lightDirs[0] = QVVector3(1.0f, 0.0f, 0.0f);
    lights.lightDirs[1] = QVVector3(0.0f, 1.0f, 0.0f);
    lights.lightDirs[2] = QVVector3(0.0f, 0.0f, 1.0f);
    lights.lightDirs[3] = QVVector3(0.0f, 0.0f, 0.0f);
    lights.lightColors[0] = QVVector4(1.0f, 0.0f, 0.0f, 1.0f);
    lights.lightColors[1] = QVVector4(0.0f, 1.0f, 0.0f, 1.0f);
    lights.lightColors[2] = QVVector4(0.0f, 0.0f, 1.0f, 1.0f);
    lights.lightColors[3] = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
    QVView_LightsChanged = true;
}

void QVView_SetLightDirection(int i, const QVVector3& d) {
    if (!Valid(i)) return;
    // Normalised before the comparison, because the stored direction is normalised too; a caller's
    // differing length alone should not count as a change.
    QVVector3 n = d;
    n.Normalize();
    QVVector3& stored = lights.lightDirs[i];
    if (n.x == stored.x && n.y == stored.y && n.z == stored.z) return;
    stored = n;
    QVView_LightsChanged = true;
}

void QVView_SetLightColor(int i, const QVVector4& c) {
    if (!Valid(i) || Same(c, lights.lightColors[i])) return;
    lights.lightColors[i] = c;
    QVView_LightsChanged = true;
}

void QVView_SetAmbientColor(const QVVector4& c) {
    if (Same(c, lights.ambientColor)) return;
    lights.ambientColor = c;
    QVView_LightsChanged = true;
}

// The pointer leads into the live state, so it shows later changes by the setters. An index
// outside 0 to 3 gives null.
const QVVector3* QVView_GetLightDirection(int i) { return Valid(i) ? &lights.lightDirs[i] : nullptr; }
const QVVector4* QVView_GetLightColor(int i) { return Valid(i) ? &lights.lightColors[i] : nullptr; }
const QVVector4* QVView_GetAmbientColor() { return &lights.ambientColor; }

void QVView_UpdateLighting() {
    const Matrix* w2v = QVView_GetWorldToViewMatrix();
    for (int i = 0; i < 4; i++) {
        const QVVector4& c = lights.lightColors[i];
        GXColor colour = {0, 0, 0, 255};
        // A black light loses its mask bit but is still loaded below, with a black colour, so no
        // old colour stays in the hardware slot.
        if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f) {
            QVLight_LightMask &= (u8)~(1u << i);
        } else {
            colour = {Byte(c.x), Byte(c.y), Byte(c.z), 255};
            QVLight_LightMask |= (u8)(1u << i);
        }
        // Into the hardware's view space, which looks down -z.
        QVVector3 d = ApplyRotMatrix(lights.lightDirs[i], w2v);
        // A light travelling straight into the view, (0, 0, 1), becomes (0, 0, -1) here and is
        // placed at z = +1000000, behind the viewer.
        d.z = -d.z;
        d.Normalize();
        // A far point light opposite to the direction the light travels.
        GXInitLightPos(&lights.light, -1000000.0f * d.x, -1000000.0f * d.y, -1000000.0f * d.z);
        // Constant attenuation of 1 in angle and none over distance, so the huge distance does not
        // dim the light.
        GXInitLightAttnA(&lights.light, 1.0f, 0.0f, 0.0f);
        GXInitLightDistAttn(&lights.light, 0.0f, 0.0f, GX_DA_OFF);
        GXInitLightColor(&lights.light, colour);
        // Hardware light names are single bits, so shifting GX_LIGHT0 by i matches the bit used in
        // QVLight_LightMask.
        GXLoadLightObjImm(&lights.light, GX_LIGHT0 << i);
    }
    // Out-of-range ambient components are clamped rather than wrapped.
    const QVVector4& a = lights.ambientColor;
    gAmbientColor = {Byte(a.x), Byte(a.y), Byte(a.z), 255};
}

void QVView_Clear(int flags, const QVVector4& colour, float, unsigned int alpha) {
    GXColor bytes = {Byte(colour.x), Byte(colour.y), Byte(colour.z), Byte(colour.w)};
    // Flag 4 takes the cleared alpha from the integer argument instead of colour.w.
    if (flags & 4) bytes.a = (u8)(alpha & 0xFF);
    int x = 0, y = 0, w, h;
    if (Texture* target = QVView_GetRenderTarget(nullptr)) {
        if (QVRenderBatch* batch = QVRenderBatch::GetActiveRenderBatch()) {
            batch->GetRenderTargetLocation(x, y);
        } else {
            // Without an active batch the texture object is first pointed back at the start of its
            // image.
            target->SetTextureAddress((char*)target->pSystemTexture, 0, 0);
            QVMat_QV2_GetRenderBufferOffset(&x, &y);
        }
        w = target->width;
        h = target->height;
    } else {
        const QVRect* v = QVView_GetViewport();
        x = (int)std::floor(v->x);
        y = (int)std::floor(v->y);
        w = (int)std::floor(v->width);
        h = (int)std::floor(v->height);
    }
    // The processor clears only while copying: copy the rectangle, halved,
    // into the effect scratch buffer with clearing on, writing only what the
    // flags ask for.
    GXSetCopyClear(bytes, 0xFFFFFF);
    GXSetColorUpdate((flags & 1) ? 1 : 0);
    // Alpha is written for flag 1 (colour) as well as for flag 4 (alpha alone).
    GXSetAlphaUpdate((flags & 5) ? 1 : 0);
    // The depth test passes everywhere, so flag 2 alone decides whether depth is cleared.
    GXSetZMode(1, GX_ALWAYS, (flags & 2) ? 1 : 0);
    GXSetTexCopySrc((u16)x, (u16)y, (u16)w, (u16)h);
    // Halving each side quarters the bytes written: 640 by 480 needs 320 * 240 * 4 = 307200. The
    // scratch buffer's former contents are lost.
    GXSetTexCopyDst((u16)(w / 2), (u16)(h / 2), GX_TF_RGBA8, 1);
    GXCopyTex(QVMat_QV2_EffectData, flags != 0 ? 1 : 0);
    // These settings persist in the hardware, so later draws and copies would inherit the clear's
    // masks and colour.
    GXSetColorUpdate(1);
    GXSetAlphaUpdate(1);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    QVMaterial_SetMaterial(nullptr);
}
