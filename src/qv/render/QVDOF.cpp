/*
 * Sets up and takes down the textures of the depth-of-field captures over the fixed effect
 * buffers. The module owns the two Texture objects, while the two smaller levels are plain GX
 * texture objects that need no release.
 */
#include "qv/render/QVDOF.h"

#include "qv/render/GP.h"
#include "qv/render/TexFormat.h"
#include "qv/render/Texture.h"

QVDOFModule gQVDOF;

namespace {

void InitLevel(GXTexObj* obj, void* data, u16 width, u16 height) {
    GXInitTexObj(obj, data, width, height, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjLOD(obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, 0, 0, GX_ANISO_1);
}

}  // namespace

void QVDOF_InitModule() {
    gQVDOF.bInitialised = true;
    gQVDOF.pCaptureTexture = Texture::CreateFromRawData("dofCaputre", QVMat_QV2_EffectData, TEXFMT_RGBA8, 320, 240, 0);
    gQVDOF.pZCaptureTexture =
        Texture::CreateFromRawData("dofZCaputre", QVMat_QV2_EffectDOFZData, TEXFMT_RGBA8, 320, 240, 0);
    // The offset skips the capture: 320 * 240 * 4 bytes is 307200, and the 160 by 120 level adds
    // 76800 to reach 384000.
    gQVDOF.blurTexData = QVMat_QV2_EffectData ? QVMat_QV2_EffectData + QVDOF_BLUR_OFFSET : nullptr;
    gQVDOF.blendTexData = QVMat_QV2_EffectData ? QVMat_QV2_EffectData + QVDOF_BLEND_OFFSET : nullptr;
    InitLevel(&gQVDOF.blurTexObj, gQVDOF.blurTexData, 160, 120);
    InitLevel(&gQVDOF.blendTexObj, gQVDOF.blendTexData, 80, 60);
}

void QVDOF_DeinitModule() {
    gQVDOF.bInitialised = false;
    if (gQVDOF.pCaptureTexture) gQVDOF.pCaptureTexture->Destroy();
    if (gQVDOF.pZCaptureTexture) gQVDOF.pZCaptureTexture->Destroy();
    gQVDOF.pCaptureTexture = gQVDOF.pZCaptureTexture = nullptr;
}
