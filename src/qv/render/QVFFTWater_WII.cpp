// The host's FFT water drawing: each visible water sub-object drawn with its
// water material over the frame, in the type's base colour shaded by the
// slopes of the chain's wave normal map and alpha blended.
#include <cmath>

#include "platform/GX.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVMeshChunk.h"
#include "qv/render/QVModel.h"
#include "qv/render/Texture.h"

namespace {

// The type's 32 by 32 colour texture: the base colour, each texel lit or
// darkened by up to 30% by the slope of the waves there.
void FillWaveColour(QVFFTWaterType* t, const QVFFTNormalMap& waves) {
    t->SetBaseColor(false);
    if (!t->pWhiteTexture) return;
    static TexturePixel image[FFT_GRID * FFT_GRID];
    float largest = 0.0f;
    for (int i = 0; i < FFT_GRID; i++)
        for (int j = 0; j < FFT_GRID; j++) {
            const float s = std::fabs(waves.N[i][j].rPart + waves.N[i][j].iPart);
            if (std::isfinite(s) && s > largest) largest = s;
        }
    const QVVector4& c = t->baseColor;
    for (int i = 0; i < FFT_GRID; i++)
        for (int j = 0; j < FFT_GRID; j++) {
            const float s = waves.N[i][j].rPart + waves.N[i][j].iPart;
            const float shade = largest > 0.0f && std::isfinite(s) ? 1.0f + 0.3f * s / largest : 1.0f;
            image[i * FFT_GRID + j] = TexturePixel{QVMaterial_ClampByte(c.x * shade * 255.0f),
                                                   QVMaterial_ClampByte(c.y * shade * 255.0f),
                                                   QVMaterial_ClampByte(c.z * shade * 255.0f),
                                                   QVMaterial_ClampByte(c.w * 255.0f)};
        }
    t->pWhiteTexture->SetPixelBegin();
    t->pWhiteTexture->SetAllPixels(image);
    t->pWhiteTexture->SetPixelEnd();
}

// One pass: the texture's colour and alpha, blended over the frame, depth
// tested but not written, both sides.
void ProgramPass(Texture* texture) {
    texture->Use();
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetZMode(1, GX_LEQUAL, 0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetColorUpdate(1);
    GXSetAlphaUpdate(0);
}

void DrawInstance(QVFFTWaterType* t, const unsigned short* list, const QVFFTNormalMap& waves) {
    QVModel* model = t->pModelRef;
    if (!model || !list || !list[0]) return;
    FillWaveColour(t, waves);
    if (!t->pWhiteTexture) return;
    const QVModelTemplate* tp = model->pTemplate;
    QVMaterial** mats = model->Type() == 2 ? QVModel_Inst(model)->ppMaterials : tp->ppMaterials;
    GeometryTransformationInfo rigid = {{1, 0}};
    QVMaterial_SetGeometryTransformInfo(&rigid);
    QVMaterial_SetLocalToWorld(QVModel_GetWorldMatrix(model), 1.0f);
    for (int m = 0; m < tp->nmbrOfMaterials; m++) {
        QVMaterial* mat = mats[m];
        if (!mat || QVMaterial_GetTypeID(mat) != QVMat_QV2_FFTWater_TypeInfo.typeID) continue;
        QVMaterial_SetMaterial(mat);
        while (QVMaterial_BeginInternal()) {
            ProgramPass(t->pWhiteTexture);
            for (int k = 0; k < list[0]; k++) {
                const int s = list[1 + k] & 0x7FFF;
                if (s >= tp->nmbrOfSubObjects || s >= t->numSubObjects || !t->bUsed[s]) continue;
                if (const u8* chunk = tp->MeshChunk(m, s)) QVMaterial_RenderMeshChunk(chunk);
            }
        }
    }
    // The next material programs its pass again, whatever it drew last.
    gpPreviousMaterial = nullptr;
    GXSetAlphaUpdate(1);
}

}  // namespace

void QVFFTWaterType::Draw(unsigned short* visible) {
    for (QVFFTWaterType* t = this; t; t = t->pNext) DrawInstance(t, t == this ? visible : t->currentVisible, normalMap);
}
