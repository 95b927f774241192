/*
 * Queues models and outlines during the frame and draws them, together with the cloaked models, in
 * the pass that Draw is called with. DrawModel copies a model's matrix and colour into a queue for
 * its layer, while DrawOutline keeps just the pointer and the outline colour, so queued models
 * must live until their pass has emptied the queue. An outline is made in three steps: a white
 * mask of the model, a blurred glow built from shifted copies of that mask, and a tinted square in
 * the world. Cloak records form a linked list instead and are drawn each time until their creator
 * destroys them.
 */
#include "game/Effects/NQScreenEffectManager.h"

#include <cmath>

#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVTrig.h"
#include "qv/render/GP.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVTexelBounds.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

namespace {

// The nine offsets of the outline's glow copies.
const float kGlowOffsDist = 0.015f;
// Eight steps round a square and one at its centre. Tripled and moved by kGlowCopyShift, they put
// a copy at -0.065, -0.02 or 0.025 on each axis.
const QVVector3 vGlowOffsSteps[9] = {
    {-kGlowOffsDist, -kGlowOffsDist, 0.0f}, {0.0f, -kGlowOffsDist, 0.0f}, {kGlowOffsDist, -kGlowOffsDist, 0.0f},
    {kGlowOffsDist, 0.0f, 0.0f},            {kGlowOffsDist, kGlowOffsDist, 0.0f}, {0.0f, kGlowOffsDist, 0.0f},
    {-kGlowOffsDist, kGlowOffsDist, 0.0f},  {-kGlowOffsDist, 0.0f, 0.0f},         {0.0f, 0.0f, 0.0f},
};
// Where the glow copies sit: each mask copy is moved by this plus three steps.
const QVVector3 kGlowCopyShift(-0.02f, -0.02f, 0.0f);

// The part of a w by h target that the shifted copies of the mask can reach,
// in texels (x, y, width, height): the mask's non-black texels moved by each
// copy's shift, plus the texel a bilinear read takes beside them. False where
// the copies reach the target's edges (the mask's repeat would bring texels
// in from the far side): the whole target is then drawn.
bool GlowCopiesReach(Texture* mask, int box[4]) {
    const int w = mask->width, h = mask->height;
    int silhouette[4];
    if (!QVTexelBounds_Colour(GXGetTexObjData(&mask->textureObject), w, h, silhouette)) {
        // An empty box still counts as a narrowed one: the scissor gets zero width and height, so
        // the copies of a black mask draw nothing.
        box[0] = box[1] = box[2] = box[3] = 0;  // nothing to add anywhere
        return true;
    }
    // Finds the largest shift on either axis, which sets one margin for all sides: the corner step
    // gives -0.02 - 3 * 0.015 = -0.065, so 0.065.
    float furthest = 0.0f;
    for (const QVVector3& step : vGlowOffsSteps) {
        const QVVector3 o = kGlowCopyShift + step * 3.0f;
        furthest = std::fmax(furthest, std::fmax(std::fabs(o.x), std::fabs(o.y)));
    }
    // The target spans 2 units of the orthographic rectangle each way.
    const int mx = (int)std::ceil(furthest * 0.5f * (float)w) + 2, my = (int)std::ceil(furthest * 0.5f * (float)h) + 2;
    // With a side of 256 the margin is 0.065 * 0.5 * 256 = 8.32, rounded up to 9, plus 2, so 11
    // texels. A silhouette starting at 60 and 100 wide gives a box starting at 49 and 122 wide.
    box[0] = silhouette[0] - mx;
    box[1] = silhouette[1] - my;
    box[2] = silhouette[2] + 2 * mx;
    box[3] = silhouette[3] + 2 * my;
    // Asks for a further margin between the box and each edge: at 256 with a margin of 11, the box
    // must start after 11 and end before 245.
    return box[0] > mx && box[1] > my && box[0] + box[2] < w - mx && box[1] + box[3] < h - my;
}

// Corners go in the order of a strip, row by row: (0,0), (1,0), (0,1), (1,1) in texture space.
// Callers must pass the positions in that same order.
void Quad(const QVVector3& c0, const QVVector3& c1, const QVVector3& c2, const QVVector3& c3) {
    QVSetTexCoord1F(0.0f, 0.0f);
    QVSetPositionV(c0);
    QVSetTexCoord1F(1.0f, 0.0f);
    QVSetPositionV(c1);
    QVSetTexCoord1F(0.0f, 1.0f);
    QVSetPositionV(c2);
    QVSetTexCoord1F(1.0f, 1.0f);
    QVSetPositionV(c3);
}

}  // namespace

void NQScreenEffectManager::Init() {
    outlineModelDrawSize = 0;
    for (int& n : modelDrawSize) n = 0;
    pRenderTargetTexture = Texture::CreateRenderTarget("GhostFX", 256, 256, 0, false, false, 0);
    pMaskTargetTexture = Texture::CreateRenderTarget("ForceTargetMaskTexture", 256, 256, 0, false, false, 0);
    pRenderTargetMaterial = QVMaterial_Create("GhostFX");
    pSelectionRaysMat = QVMaterial_Create("FX_ForceTargetRays");
    pMaskTargetMaterial = QVMaterial_Create("ForceTargetMask");
    pForceTargetOverrideMat = QVMaterial_Create("ForceTargetObjectOverride");
}

void NQScreenEffectManager::Deinit() {
    // Drops the list without deleting its records. DestroyCloakEffect still works on them
    // afterwards, because it deletes a record whether or not it finds it in the list.
    pCloakEffect = nullptr;  // the records stay with their creators
    fTime = 0.0f;
    for (int& n : modelDrawSize) n = 0;
    outlineModelDrawSize = 0;
    if (pRenderTargetTexture) pRenderTargetTexture->Destroy();
    if (pMaskTargetTexture) pMaskTargetTexture->Destroy();
    pRenderTargetTexture = pMaskTargetTexture = nullptr;
    QVMaterial_Destroy(&pRenderTargetMaterial);
    QVMaterial_Destroy(&pSelectionRaysMat);
    QVMaterial_Destroy(&pMaskTargetMaterial);
    QVMaterial_Destroy(&pForceTargetOverrideMat);
}

void NQScreenEffectManager::Update() { fTime += gUpdateTimeDelta; }

void NQScreenEffectManager::Draw(int pass) {
    switch (pass) {
        case 0: DrawModels(0); break;
        case 1: DrawBelowWater(); break;
        case 3: DrawLast(); break;
        case 4: DrawVeryLast(); break;
        default: break;
    }
}

void NQScreenEffectManager::DrawModel(QVModel* model, bool, QVRenderLayer layer, QVMaterial* overrideMat) {
    const int l = (int)layer;
    // Drops the request without notice when the layer is out of range or its queue is full; the
    // count is also the index of the next free entry.
    if (!model || l < 0 || l >= NQSCREEN_LAYERS || modelDrawSize[l] >= NQSCREEN_QUEUE) return;
    ModelDraw& d = modelDraw[l][modelDrawSize[l]++];
    d.pOverride = overrideMat;
    d.pModel = model;
    // Matrix and colour are copied now, so the caller may move or recolour the model, or queue it
    // again elsewhere, before the layer is drawn.
    d.transform = *QVModel_GetWorldMatrix(model);
    d.colour = *QVModel_GetColor(model);
}

void NQScreenEffectManager::DrawOutline(QVModel* model, const QVVector4& colour) {
    if (!model || outlineModelDrawSize >= NQSCREEN_QUEUE) return;
    outlineModelDraw[outlineModelDrawSize++] = {model, colour};
}

// Puts the new record at the head of the list, so the newest is drawn first. It comes from new and
// has to go back through DestroyCloakEffect, which unlinks it before the delete.
CloakEffect* NQScreenEffectManager::CreateCloakEffect() {
    CloakEffect* e = new CloakEffect;
    e->pNext = pCloakEffect;
    pCloakEffect = e;
    return e;
}

void NQScreenEffectManager::DestroyCloakEffect(CloakEffect** effect) {
    if (!effect || !*effect) return;
    // Walks the links rather than the records, so removing the head works the same way as removing
    // one from the middle.
    for (CloakEffect** link = &pCloakEffect; *link; link = &(*link)->pNext)
        if (*link == *effect) {
            *link = (*effect)->pNext;
            break;
        }
    delete *effect;
    *effect = nullptr;
}

void NQScreenEffectManager::DrawModels(int layer) {
    for (int i = 0; i < modelDrawSize[layer]; i++) {
        const ModelDraw& d = modelDraw[layer][i];
        // The model may have moved since it was queued: its present matrix and colour are kept
        // aside, the queued ones used for this draw, and the present ones put back.
        const Matrix saved = *QVModel_GetWorldMatrix(d.pModel);
        const QVVector4 colour = *QVModel_GetColor(d.pModel);
        QVModel_SetWorldMatrix(d.pModel, d.transform);
        QVModel_SetColor(d.pModel, d.colour);
        if (d.pOverride) gRenderState.pOverrideMaterial = d.pOverride;
        QVModel_Draw(d.pModel, nullptr);
        // Cleared after each model, so that an entry without an override is drawn with its own
        // materials.
        gRenderState.pOverrideMaterial = nullptr;
        QVModel_SetWorldMatrix(d.pModel, saved);
        QVModel_SetColor(d.pModel, colour);
    }
    modelDrawSize[layer] = 0;
}

void NQScreenEffectManager::DrawBelowWater() {
    for (int i = 0; i < outlineModelDrawSize; i++) {
        const OutlineModelDraw& o = outlineModelDraw[i];
        // Uses the matrix the model has now, not the one it had when queued. Each outline is
        // finished before the next begins, because all of them share the same two render targets.
        DrawOutlineInternal(o.pModel, QVModel_GetWorldMatrix(o.pModel), o.colour);
    }
    outlineModelDrawSize = 0;
}

void NQScreenEffectManager::DrawLast() {
    // The entities' own alpha pass is drawn by the scene with its props; here
    // only the queued alpha models.
    DrawModels(3);
}

void NQScreenEffectManager::DrawVeryLast() {
    float s5, c5, s3, c3;
    QVSinCos(5.0f * fTime, &s5, &c5);
    QVSinCos(3.0f * fTime, &s3, &c3);
    for (CloakEffect* e = pCloakEffect; e; e = e->pNext) {
        // Only a partial cloak is drawn here: at exactly 0 or 1 the record is skipped and the
        // model is left untouched.
        if (!(e->fAlpha > 0.0f && e->fAlpha < 1.0f) || !e->pModel) continue;
        const QVVector4 colour = *QVModel_GetColor(e->pModel);
        // First the model is drawn with its colour at full alpha, then again in the cloak material
        // over it. At fAlpha 0.25 that second draw has alpha 0.75.
        QVModel_SetColor(e->pModel, QVVector4(colour.x, colour.y, colour.z, 1.0f));
        QVModel_Draw(e->pModel, nullptr);
        QVModel_SetColor(e->pModel, colour);
        if (!e->pMaterial) continue;
        Matrix tex = Matrix::identity;
        // Makes the texture swell and shrink at a different rate on each axis, more strongly as
        // fAlpha grows: at 0.5 the x scale swings between 0.985 and 1.015 and the y scale between
        // 0.99 and 1.01.
        tex.Scale3x3(&tex, QVVector3(1.0f - 0.03f * c3 * e->fAlpha, 1.0f - 0.02f * s5 * e->fAlpha, 1.0f));
        QVMaterial_SetTextureMatrix(e->pMaterial, &tex);
        QVMaterial_SetColor(e->pMaterial, QVVector4(2.0f, 2.0f, 2.0f, 1.0f - e->fAlpha));
        gRenderState.pOverrideMaterial = e->pMaterial;
        QVModel_Draw(e->pModel, nullptr);
        gRenderState.pOverrideMaterial = nullptr;
    }
}

void NQScreenEffectManager::DrawOutlineInternal(QVModel* model, const Matrix* mp, const QVVector4& colour) {
    if (!model || !mp) return;
    // A copy, because DrawBelowWater passes the pointer to the model's own world matrix, and that
    // matrix is set again below.
    const Matrix M = *mp;
    const BoundingVolume* vol = QVModel_GetBoundingVolume(model, SOT_Mesh, -1);
    const Matrix* camera = QVView_GetCameraMatrix();
    if (!vol || !camera) return;
    // Set only after the early returns, so none of them can leave it on; the last line of the
    // method clears it.
    g_hackMaterialColor = true;
    const Matrix savedWorld = *QVModel_GetWorldMatrix(model);

    // Framing: a square round the model's bounding sphere, facing the eye.
    const QVVector3 localCentre(vol->v1.x + vol->v2.x * 0.5f, vol->v1.y + vol->v2.y * 0.5f,
                                vol->v1.z + vol->v2.z * 0.5f);
    // The length of one row serves as the scale for all axes, so the framing expects a uniformly
    // scaled model. The factor 1.5 on the radius leaves room round the silhouette for the glow.
    const float scale = M.row[1].Magnitude();
    const float r = 1.5f * scale * vol->v1.w;
    const QVVector3 centre = localCentre * scale + M.row[3];
    QVModel_SetWorldMatrix(model, M);
    const QVVector3 eye = camera->row[3];
    QVVector3 viewDir = centre - eye;
    viewDir.Normalize();
    const QVVector3 camUp = camera->row[1];
    QVVector3 x = camUp.Cross(viewDir);
    x.Normalize();
    QVVector3 side = centre + x * r - eye;
    side.Normalize();
    float cosA = side.Dot(viewDir);
    // Rounding can push the dot product just past 1, where acos would return NaN.
    cosA = cosA > 1.0f ? 1.0f : (cosA < -1.0f ? -1.0f : cosA);
    // Half the angle that the square fills as seen from the eye. With r = 3 and the centre 4 away
    // the cosine is 4 / 5 = 0.8, A is about 36.9 degrees, and the mask is drawn with a field of
    // view of about 73.7.
    const float A = std::acos(cosA);
    const QVVector3 y = viewDir.Cross(x);
    Matrix cam = Matrix::identity;
    cam.row[0] = QVVector3(x.x, x.y, x.z, 0.0f);
    cam.row[1] = QVVector3(y.x, y.y, y.z, 0.0f);
    cam.row[2] = QVVector3(viewDir.x, viewDir.y, viewDir.z, 0.0f);
    // Same axes in two places: cam stands at the eye to draw the mask, B at the model's centre to
    // place the square's corners. This is what lines the glow up with the model.
    Matrix B = cam;
    cam.SetTranslation(eye);
    B.SetTranslation(centre);
    const QVVector3 c0 = ApplyMatrix(QVVector3(-r, r, 0.0f), &B), c1 = ApplyMatrix(QVVector3(r, r, 0.0f), &B);
    const QVVector3 c2 = ApplyMatrix(QVVector3(-r, -r, 0.0f), &B), c3 = ApplyMatrix(QVVector3(r, -r, 0.0f), &B);

    // Mask: the model's silhouette, white on black, from the same eye.
    float fov, nearZ, farZ;
    QVView_Push();
    QVView_GetProjection(&fov, &nearZ, &farZ);
    QVView_SetProjection(2.0f * A, nearZ, farZ);
    QVView_SetAspectRatio(1.0f);
    QVView_SetCameraMatrix(cam);
    QVView_SetRenderTarget(pMaskTargetTexture, nullptr);
    QVView_Clear(1, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    QVVector4 lights[3];
    // Full white lights, ambient and model colour go with the override material to give a flat
    // silhouette. The old values are put back after the view is popped, so that they land on the
    // view that stays in use.
    for (int i = 0; i < 3; i++) {
        lights[i] = *QVView_GetLightColor(i);
        QVView_SetLightColor(i, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    const QVVector4 ambient = *QVView_GetAmbientColor();
    QVView_SetAmbientColor(QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    const QVVector4 modelColour = *QVModel_GetColor(model);
    QVModel_SetColor(model, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    gRenderState.pOverrideMaterial = pForceTargetOverrideMat;
    const int cloths = QVModel_GetNmbrOfSubObjects(model, SOT_Cloth);
    bool clothOn[32];
    // Cloth is left out of the silhouette. The array holds 32 flags, so cloths past the 32nd are
    // not switched off, and only those that were on before are switched on again.
    for (int i = 0; i < cloths && i < 32; i++) {
        clothOn[i] = QVModel_IsSubObjectEnabled(model, SOT_Cloth, i);
        QVModel_EnableSubObject(model, SOT_Cloth, i, false, 15);
    }
    // Worked out again after each change to the enabled parts, here and once the cloths are back.
    QVModel_CalculateUnusedMaterialsMask(model);
    QVModel_Draw(model, nullptr);
    for (int i = 0; i < cloths && i < 32; i++)
        if (clothOn[i]) QVModel_EnableSubObject(model, SOT_Cloth, i, true, 15);
    QVModel_CalculateUnusedMaterialsMask(model);
    gRenderState.pOverrideMaterial = nullptr;
    QVView_Pop();
    QVView_SetAmbientColor(ambient);
    QVModel_SetColor(model, modelColour);
    for (int i = 0; i < 3; i++) QVView_SetLightColor(i, lights[i]);

    // Glow: nine shifted copies of the mask, then the rays.
    QVView_Push();
    QVView_SetRenderTarget(pRenderTargetTexture, nullptr);
    QVView_Clear(1, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    QVRect unit = {-1.0f, -1.0f, 2.0f, 2.0f};
    // Two units across the target, which is why GlowCopiesReach halves its shifts before turning
    // them into texels.
    QVView_SetOrtho(&unit);
    QVMaterial_SetMaterial(pMaskTargetMaterial);
    QVPrimitive(12, 0x10);
    QVSetMatrix(Matrix::identity);
    // The copies add black beyond the silhouette's reach: only its reach is
    // drawn, the target's scissor (set as the first copy begins) narrowed to it.
    int reach[4];
    const bool narrow = GlowCopiesReach(pMaskTargetTexture, reach);
    bool narrowed = false;
    for (const QVVector3& step : vGlowOffsSteps) {
        const QVVector3 o = kGlowCopyShift + step * 3.0f;
        QVBegin(4);
        if (narrow && !narrowed) {
            const u32* s = GPGetLoadedView().scissor;
            // The box counts from the target's corner, so the origin of the loaded scissor is
            // added. This is done once: a second time would add the box to a scissor already
            // moved.
            GPSetScissor(s[0] + (u32)reach[0], s[1] + (u32)reach[1], (u32)reach[2], (u32)reach[3]);
            narrowed = true;
        }
        // Nine copies at 0.07 sum to 0.63 where all overlap, and to less towards the rim, which
        // gives the soft edge.
        QVSetColorV(QVVector4(0.07f, 0.07f, 0.07f, 1.0f));
        Quad(QVVector3(-1.0f, -1.0f, 0.0f) + o, QVVector3(1.0f, -1.0f, 0.0f) + o, QVVector3(-1.0f, 1.0f, 0.0f) + o,
             QVVector3(1.0f, 1.0f, 0.0f) + o);
        QVEnd();
    }
    QVEndPrimitive();
    QVRect screen = {0.0f, 0.0f, 1.0f, 1.0f};
    QVView_SetOrtho(&screen);
    QVMaterial_SetMaterial(pSelectionRaysMat);
    QVPrimitive(12, 0x10);
    QVBegin(4);
    QVSetColorV(QVVector4(0.4f, 0.4f, 0.4f, 0.4f));
    Quad(QVVector3(0.0f, 0.0f, 0.0f), QVVector3(1.0f, 0.0f, 0.0f), QVVector3(0.0f, 1.0f, 0.0f),
         QVVector3(1.0f, 1.0f, 0.0f));
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();

    // Composite: the glow on the square round the model.
    QVMaterial_SetMaterial(pRenderTargetMaterial);
    QVView_Push();
    QVView_GetProjection(&fov, &nearZ, &farZ);
    // The near plane moves out by 2 units for this square alone; the pop brings the view's own
    // projection back.
    QVView_SetProjection(fov, nearZ + 2.0f, farZ);
    QVPrimitive(12, 0x10);
    QVSetMatrix(Matrix::identity);
    QVBegin(4);
    // The outline colour enters only here, as mask and glow are made in white and grey. Its w is
    // ignored and alpha is fixed at 1.
    QVSetColorV(QVVector4(colour.x, colour.y, colour.z, 1.0f));
    Quad(c0, c1, c2, c3);
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();

    // Puts back the matrix that was set to M for the mask, so the model leaves as it came.
    QVModel_SetWorldMatrix(model, savedWorld);
    g_hackMaterialColor = false;
}
