// The maps some materials take their shine or their shading from, rendered per
// drawn object from the lights just chosen for it: "magic_spec" (a glow blob
// per light) and "magic_diffuse" (a white hemisphere lit by the view lights),
// and the tint of a model's shiny layer by the chosen lights.
#include <cmath>
#include <initializer_list>

#include "game/Props/Lights/GameLightManager.h"
#include "qv/core/QVString.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVTrig.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

const char* const pSpecularMaterialName = "magic_spec";
const char* const pDiffuseMaterialName = "magic_diffuse";

Texture* GameLightManager::pSpecTex = nullptr;
QVMaterial* GameLightManager::pMagicSpecMat = nullptr;
QVMaterial* GameLightManager::pSpecBlob = nullptr;
QVMaterial* GameLightManager::pSpecHi = nullptr;
Texture* GameLightManager::pDiffuseTex = nullptr;
QVMaterial* GameLightManager::pMagicDiffuseMat = nullptr;

namespace {

// The drawing code writes the map's centre and radius as 64, so this size cannot be changed alone.
const int kMapSize = 128;
const float kPi = 3.14159265358979f;

// The shiny layer a material is tinted through.
const int kShinyLayerType = 2;
const int kBumpType = 7;

// A null material gives false, which lets callers pass an overlay that may not exist.
bool IsSpecMapTexture(QVMaterial* m) {
    const char* base = m ? QVMat_QV2_GetBaseTexture(m) : nullptr;
    return base && Str_CompareIgnoreCase(base, pSpecularMaterialName) == 0;
}

// The -1 for a material without parameters matches no layer type tested here.
short TypeOf(QVMaterial* m) { return m && m->pParams ? m->pParams->materialType : -1; }

// Pushes the view, so each caller must end with QVView_Pop. The projection makes one unit one
// texel, with the origin at a corner of the map.
void BeginMap(Texture* target, const QVVector4& clear) {
    QVView_Push();
    QVView_SetRenderTarget(target, nullptr);
    QVRect r{0.0f, 0.0f, (float)kMapSize, (float)kMapSize};
    QVView_SetOrtho(&r);
    QVView_Clear(7, clear, 0.0f, (unsigned)(clear.w * 255.0f));
}

// The position is an offset from the map's centre, in texels.
struct Blob {
    float x, y;
    QVVector4 colour;
};

// A unit direction d onto the map plane of a view looking along F.
void PlaceBlob(QVVector3 d, const QVVector3& rt, const QVVector3& up, const QVVector3& f, Blob* b) {
    float k = d.Dot(f);
    d = QVMath_Normalize(d - f * k);
    // The distance from the centre grows with the angle to the view direction: 0 for a light
    // shining along it, 32 for one from the side and 64, the map's rim, for one shining straight
    // back. The minus sign puts the blob on the side the light comes from.
    float scale = -32.0f * (1.0f - k);
    b->x = d.Dot(rt) * scale;
    b->y = -d.Dot(up) * scale;
}

// Draws a flat ring between two radii, with the texture running from u0 to u1 across it. There are
// 16 segments, but 17 pairs of points, since the last pair repeats the first to close the ring;
// that is the 34 given to QVBegin.
void RingRun(float r0, float u0, float r1, float u1, const QVVector4& colour) {
    QVBegin(34);
    for (int s = 0; s <= 16; s++) {
        float sn, cs;
        QVSinCos(2.0f * kPi * s / 16.0f, &sn, &cs);
        QVSetColorV(colour);
        QVSetTexCoord1F(u0, 0.5f);
        QVSetPositionF(r0 * sn, r0 * cs, 0.0f);
        QVSetColorV(colour);
        QVSetTexCoord1F(u1, 0.5f);
        QVSetPositionF(r1 * sn, r1 * cs, 0.0f);
    }
    QVEnd();
}

}  // namespace

void GameLightManager::CreateMapResources() {
    pSpecTex = Texture::CreateRenderTarget(pSpecularMaterialName, kMapSize, kMapSize, 0, false, false, 0);
    pMagicSpecMat = QVMaterial_Create(pSpecularMaterialName);
    pSpecBlob = QVMaterial_Create("spec_blob");
    pSpecHi = QVMaterial_Create("spec_hi");
    pDiffuseTex = Texture::CreateRenderTarget(pDiffuseMaterialName, kMapSize, kMapSize, 1, false, false, 0);
    pMagicDiffuseMat = QVMaterial_Create(pDiffuseMaterialName);
}

// Null entries are skipped, so this also works when some of the resources were not created.
void GameLightManager::DestroyMapResources() {
    for (QVMaterial** m : {&pMagicSpecMat, &pSpecBlob, &pSpecHi, &pMagicDiffuseMat})
        if (*m) QVMaterial_Destroy(m);
    for (Texture** t : {&pSpecTex, &pDiffuseTex}) {
        if (*t) (*t)->Destroy();
        *t = nullptr;
    }
}

// Looks through the model's materials and their overlays to decide which treatments LightBegin has
// to run for it.
void GameLightHint::SetSpecular(QVModel* model) {
    bGenerateSpecMap = false;
    bGenerateDiffuseMap = false;
    if (!model) return;
    int n = QVModel_GetNmbrOfMaterials(model);
    for (int i = 0; i < n; i++) {
        QVMaterial* m = QVModel_GetMaterial(model, i, false);
        if (!m) continue;
        if (m->pParams && m->pParams->materialType == kBumpType) {
            if (Str_CompareIgnoreCase(m->pParams->environmentMapName, pSpecularMaterialName) == 0)
                bGenerateSpecMap = true;
            if (Str_CompareIgnoreCase(m->pParams->diffuseEnvMapName, pDiffuseMaterialName) == 0)
                bGenerateDiffuseMap = true;
        }
        bool tint = false;
        for (QVMaterial* layer = m; layer; layer = QVMat_QV2_GetOverlay(layer)) {
            // A chain that reads the generated spec map gets its light colours from there, so
            // finding it cancels the tint for this material.
            if (IsSpecMapTexture(layer)) {
                bGenerateSpecMap = true;
                tint = false;
                break;
            }
            if (TypeOf(layer) == kShinyLayerType) tint = true;
        }
        if (tint) {
            bTintSpec = true;
            if (bGenerateSpecMap) break;
        }
    }
}

// Averages the chosen lights' colours by brightness and divides by 1.5. A red light of brightness
// 0.4 gives (0.5, 0.1, 0.1) over 1.5 * 0.5, about (0.67, 0.13, 0.13). The 0.1 starting values give
// a grey when no light is chosen and keep the division from being by zero.
void GameLightManager::TintSpecular(QVModel* model, bool usesSpecMap) {
    QVVector4 tint(0.1f, 0.1f, 0.1f, 1.0f);
    float total = 0.1f;
    for (int i = 0; i < 4; i++) {
        if (!pLight[i]) continue;
        tint += pLight[i]->color * brightness[i];
        total += brightness[i];
    }
    float k = 1.0f / (1.5f * total);
    tint = QVVector4(tint.x * k, tint.y * k, tint.z * k, 1.0f);
    if (!model) return;
    int n = QVModel_GetNmbrOfMaterials(model);
    for (int i = 0; i < n; i++) {
        QVMaterial* layer = QVModel_GetMaterial(model, i, false);
        while (layer && TypeOf(layer) != kShinyLayerType) layer = QVMat_QV2_GetOverlay(layer);
        if (!layer) continue;
        // Layers fed by the spec map are left alone, since its blobs already carry the light
        // colours and a tint would apply them twice.
        if (usesSpecMap && (IsSpecMapTexture(layer) || IsSpecMapTexture(QVMat_QV2_GetOverlay(layer)))) continue;
        QVMaterial_SetColor(layer, tint);
    }
}

// Draws a glow for each light as seen from the camera towards the object. It reads the view's
// lights rather than the selection, so the sun and the fill lights show up too.
void GameLightManager::GenerateSpecMap(const QVVector3& pos) {
    const Matrix* cam = QVView_GetCameraMatrix();
    QVVector3 eye(cam->m[3][0], cam->m[3][1], cam->m[3][2]);
    Matrix v = Matrix::identity;
    v.SetLookAt(eye, pos);
    QVVector3 rt(v.m[0][0], v.m[0][1], v.m[0][2]);
    QVVector3 up(v.m[1][0], v.m[1][1], v.m[1][2]);
    QVVector3 f(v.m[2][0], v.m[2][1], v.m[2][2]);
    BeginMap(pSpecTex, QVVector4(0.0f, 0.0f, 0.0f, 1.0f));
    // Room for four view lights and four point lights, the most the two loops below can add.
    Blob blobs[8];
    int n = 0;
    for (int i = 0; i < 4; i++) {
        const QVVector4& c = *QVView_GetLightColor(i);
        if (c.x + c.y + c.z < 0.1f) continue;
        PlaceBlob(*QVView_GetLightDirection(i), rt, up, f, &blobs[n]);
        blobs[n++].colour = QVVector4(c.x, c.y, c.z, 1.0f);
    }
    OmniLight* omnis[4];
    int m = OmniLight_FindNearestGroup(pos, 100.0f, omnis, 4);
    for (int i = 0; i < m; i++) {
        QVVector3 d = pos - omnis[i]->position;
        float dist2 = d.MagSquared();
        PlaceBlob(QVMath_Normalize(d), rt, up, f, &blobs[n]);
        // Falls from 1 at the light to 0 at its radius: with a squared radius of 100, its inverse
        // 0.01 and a squared distance of 25, k is 0.75.
        float k = omnis[i]->invRadiusSq * (omnis[i]->radiusSq - dist2);
        const QVVector4& c = omnis[i]->color;
        blobs[n++].colour = QVVector4(c.x * k, c.y * k, c.z * k, 1.0f);
    }
    QVMaterial_SetMaterial(pSpecHi);
    QVPrimitive(12, 1);
    Matrix centre = Matrix::identity;
    centre.SetTranslation(QVVector3(64.0f, 64.0f, 0.0f));
    QVSetMatrix(centre);
    for (int i = 0; i < n; i++) {
        const Blob& b = blobs[i];
        float r2 = b.x * b.x + b.y * b.y;
        // 2304 is 48 squared. A blob reaches 16 texels from its middle, so beyond 48 it crosses
        // the rim at 64, and its glow is spread around the rim as well.
        if (r2 > 2304.0f) {
            float r = sqrtf(r2);
            // Gives the rim the texture coordinate the blob itself has there. For r at 56 the rim
            // is 8 texels from the blob's middle, so u is 0.75, and the two rings fade to 1 at
            // radii 56 and 72. At 48 both rings have no width, so they grow in smoothly.
            float u = 0.5f + (64.0f - r) / 32.0f;
            RingRun(64.0f, u, 112.0f - r, 1.0f, b.colour);
            RingRun(16.0f + r, 1.0f, 64.0f, u, b.colour);
        }
        QVBegin(4);
        const float corner[4][4] = {{-16, -16, 0, 0}, {16, -16, 1, 0}, {-16, 16, 0, 1}, {16, 16, 1, 1}};
        for (const auto& c : corner) {
            QVSetColorV(b.colour);
            QVSetTexCoord1F(c[2], c[3]);
            QVSetPositionF(b.x + c[0], b.y + c[1], 0.0f);
        }
        QVEnd();
    }
    QVEndPrimitive();
    QVView_Pop();
}

// Draws a white hemisphere under the view's lights, so that each texel holds the shading for one
// normal.
void GameLightManager::GenerateDiffuseMap(const QVVector3&) {
    BeginMap(pDiffuseTex, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    QVVector3 saved[4];
    Matrix inv;
    // The hemisphere's normals are given along the camera's axes, so the light directions are
    // turned into that space. They are directions, so the matrix's translation row is left out.
    inv.InverseSimple(QVView_GetCameraMatrix());
    for (int i = 0; i < 4; i++) {
        saved[i] = *QVView_GetLightDirection(i);
        const QVVector3& d = saved[i];
        QVView_SetLightDirection(i, QVVector3(d.x * inv.m[0][0] + d.y * inv.m[1][0] + d.z * inv.m[2][0],
                                              d.x * inv.m[0][1] + d.y * inv.m[1][1] + d.z * inv.m[2][1],
                                              d.x * inv.m[0][2] + d.y * inv.m[1][2] + d.z * inv.m[2][2]));
    }
    QVMaterial* white = gpQVWhiteMaterial;
    // The white material is shared, so its type is changed for this drawing alone and set to 3
    // afterwards; an early return in between would leave it changed.
    if (white) QVMat_QV2_SetMaterialType(white, (QVMat_QV2_Standard_MaterialType)0);
    QVMaterial_SetMaterial(white);
    QVPrimitive(20, 2);
    Matrix centre = Matrix::identity;
    centre.SetTranslation(QVVector3(64.0f, 64.0f, 0.0f));
    QVSetMatrix(centre);
    // One sixteenth of a turn, 22.5 degrees.
    const float step = kPi / 8.0f;
    for (int w = 0; w < 17; w++) {
        float s[2], c[2];
        QVSinCos(w * step, &s[0], &c[0]);
        QVSinCos((w + 1) * step, &s[1], &c[1]);
        // The 15 points are the centre, six pairs on the hemisphere and one outer pair; the count
        // must follow the loops below.
        QVBegin(15);
        QVSetColorF(1, 1, 1, 1);
        QVSetNormalF(0.0f, 0.0f, -1.0f);
        QVSetPositionF(0.0f, 0.0f, 0.0f);
        for (int k = 1; k <= 6; k++) {
            // Steps of 15 degrees from the pole to the rim. At k = 2 the angle is 30 degrees, so
            // the radius is 64 * 0.5 = 32 and the normal's z is about -0.87. The normal's y is the
            // negative of the position's, as the map's y runs downwards.
            float t = (kPi / 2.0f) * k / 6.0f;
            float st = sinf(t), ct = cosf(t);
            for (int e = 0; e < 2; e++) {
                QVSetColorF(1, 1, 1, 1);
                QVSetNormalF(st * s[e], -st * c[e], -ct);
                QVSetPositionF(64.0f * st * s[e], 64.0f * st * c[e], 0.0f);
            }
        }
        for (int e = 0; e < 2; e++) {
            QVSetColorF(1, 1, 1, 1);
            QVSetNormalF(s[e], -c[e], 0.0f);
            // 90.51 is 64 times the square root of 2, the distance to the map's corners. Keeping
            // the rim's normals out there fills the corners with the rim's shading instead of the
            // clear colour.
            QVSetPositionF(90.51f * s[e], 90.51f * c[e], 0.0f);
        }
        QVEnd();
    }
    QVEndPrimitive();
    if (white) QVMat_QV2_SetMaterialType(white, (QVMat_QV2_Standard_MaterialType)3);
    QVView_Pop();
    // Puts the world directions back after the pop, for the code that reads the view's lights
    // next.
    for (int i = 0; i < 4; i++) QVView_SetLightDirection(i, saved[i]);
}
