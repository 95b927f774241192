/*
 * Keeps the shadows of entities in a linked list and once a frame sends each down one of two
 * paths: a silhouette volume rendered by the engine, or a blob queued on the drop-shadow prop.
 * Init links a shadow and Deinit unlinks it; the list holds raw pointers, so a linked Shadow must
 * be given Deinit before its memory goes. Shadow_Draw does the distance and frustum tests and
 * calls Draw for the volumes. The blobs are drawn last, once the volume pass has been closed.
 */
#include "game/Effects/Shadow.h"

#include <cmath>

#include "game/Tools/Vorbulons.h"
#include "gameplay/TZDropShadow.h"
#include "qv/core/QVResource.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVShadow.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

Shadow* pShadowList = nullptr;

namespace {

bool bShadowEnabled = true;
QVVector4 shadowColor(0.0f, 0.0f, 0.0f, 0.5f);

QVVector3 Translation(const QVModel* m) { return QVModel_GetWorldMatrix(m)->Translation3(); }

}  // namespace

// Deinit runs first, so a second Init cannot link the same shadow twice. A model without shadow
// sub-objects leaves the shadow unlinked with a null pModel, which Draw and Show both test before
// doing any work.
void Shadow::Init(QVModel* model, QVProp* owner, float distance, QVVector3* dir, bool dropShadow) {
    Deinit();
    if (!model || QVModel_GetNmbrOfSubObjects(model, SOT_Shadow) <= 0) {
        pModel = nullptr;
        pOwner = nullptr;
        pNext = nullptr;
        projectionDistance = 1.0f;
        lightDir = QVVector3(0.0f, -1.0f, 0.0f, 0.0f);
        return;
    }
    pModel = model;
    pOwner = owner;
    projectionDistance = distance;
    // The default light points almost straight down: normalised, it is about (0.001, -1, 0).
    lightDir = dir ? *dir : QVVector3(1.0f, -1000.0f, 0.0f);
    lightDir.w = 0.0f;
    lightDir.Normalize();
    bVisible = true;
    bCulled = false;
    closenessFactor = 1.0f;
    const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, -1);
    const QVVector3 extent = v ? QVVector3(v->v2.x, v->v2.y, v->v2.z) : QVVector3(0.0f, 0.0f, 0.0f);
    // Half the diagonal of the box: extents 2, 4, 4 give a diagonal of 6 and a radius of 3. With
    // no bounding volume the radius is 0, and an owned shadow then fails Shadow_Draw's distance
    // test unless bIgnoreDistTest is set.
    volumeRadius = 0.5f * extent.Magnitude();
    bSkipVisTest = false;
    bDropShadow = dropShadow;
    bIgnoreDistTest = false;
    // For a blob, projectionDistance is its size, and 0 asks for one taken from the footprint: 3
    // by 4 gives 0.4 * 5 = 2.
    if (dropShadow && projectionDistance == 0.0f)
        projectionDistance = 0.4f * std::sqrt(extent.x * extent.x + extent.z * extent.z);
    pNext = pShadowList;
    pShadowList = this;
}

void Shadow::Deinit() {
    // Walking the links rather than the nodes lets the head be removed like any other entry. A
    // shadow that is not in the list changes nothing.
    for (Shadow** link = &pShadowList; *link; link = &(*link)->pNext)
        if (*link == this) {
            *link = pNext;
            break;
        }
    pNext = nullptr;
}

// Hiding only clears the flag that the draw code tests; showing also switches on every shadow
// sub-object of the model.
void Shadow::Show(bool show) {
    bVisible = show;
    if (!show || !pModel) return;
    const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Shadow);
    for (int i = 0; i < n; i++) QVModel_EnableSubObject(pModel, SOT_Shadow, i, bVisible, 1);
}

// Tests whether the camera is inside the shadow's volume, modelled as a cone that widens from the
// model's centre away from the light and then closes to a point. If so, it moves the light
// sideways until the volume's edge just reaches the camera, and returns true. A camera inside the
// model's own sphere sets bCulled instead, and Draw then gives up.
bool Shadow::CheckForShadowShift(float radius, QVVector3* u, float L, QVVector3* lightPos) {
    QVVector3 c;
    QVModel_CalculateCentre(pModel, &c);
    float fov, nearZ, farZ;
    QVView_GetProjection(&fov, &nearZ, &farZ);
    const float n = 1.5f * nearZ;
    const QVVector3 e = QVView_GetCameraMatrix()->Translation3();
    const float R = closenessFactor * radius;
    // The volume's length includes the model's radius, widened by the light's spread: distance 10,
    // R 2 and L 100 give 10 + 2 * 1.1 = 12.2.
    const float P = projectionDistance + R * (projectionDistance + L) / L;
    const float rn = R + n, rf = R * (P + L) / L + n, X = 100.0f + P + n;
    if ((e - c).MagSquared() < rn * rn) {
        bCulled = true;
        return false;
    }
    const QVVector3 a = *u * -P;
    const QVVector3 tip = c + a;
    const float aa = a.Dot(a);
    if (aa == 0.0f) return false;
    // t is the camera's place along the axis: 0 at the model's centre, 1 at the far end, negative
    // on the light's side, where no shadow falls.
    const float t = (e - c).Dot(a) / aa;
    if (t < 0.0f) return false;
    if (t < 1.0f) {
        QVVector3 w = c + a * t - e;
        const float rho = rn + t * (rf - rn);
        if (w.MagSquared() > rho * rho) return false;
        // w runs from the camera to the axis. Shifting the light by -w swings the axis the other
        // way about the centre, scaled by t * P / L, so the shift is divided by that ratio. With L
        // 100 and t * P 5, clearing 1 unit takes a light shift of 20.
        const float m = w.Normalize();
        *lightPos -= w * ((rho - m) * L / (t * P));
        return true;
    }
    // Past the far end the radius shrinks linearly to zero at distance X, so the same test is made
    // with a closing cone.
    const QVVector3 b = *u * -X - a;
    const float bb = b.Dot(b);
    const float t2 = (e - tip).Dot(b) / (bb == 0.0f ? 1.0f : bb);
    if (t2 < 0.0f || t2 >= 1.0f) return false;
    QVVector3 w = tip + b * t2 - e;
    const float rho = rf * (1.0f - t2);
    if (w.MagSquared() > rho * rho) return false;
    const float m = w.Normalize();
    *lightPos -= w * ((rho - m) * L / (P + t2 * (X - P)));
    return true;
}

void Shadow::Draw(bool cameraCheck) {
    if (pOwner) {
        if (gQV && !gQV->IsEnabled(pOwner, QVResource::sWorkingChunkID)) return;
        const float maxDraw = pOwner->pDescriptor ? pOwner->pDescriptor->maxDrawDist : 0.0f;
        if (maxDraw > 0.0f && pOwner->distSquared > maxDraw * maxDraw) return;
    }
    if (!bVisible || !pModel) return;
    bCulled = false;
    QVVector3 c;
    QVModel_CalculateCentre(pModel, &c);
    const float d = IsVorbulons() ? 2500.0f : 500.0f;
    QVVector3 lightPos = c - lightDir * d;
    if (cameraCheck) {
        QVVector3 u = lightPos - c;
        float L = u.Normalize();
        if (L < 100.0f) {
            if (std::fabs(L) < 0.001f) return;
            lightPos = c + (lightPos - c) * (100.0f / L);
            L = 100.0f;
        }
        CheckForShadowShift(volumeRadius, &u, L, &lightPos);
        if (bCulled) return;
    }
    float P = projectionDistance;
    if (!bIgnoreDistTest && pOwner) {
        const float r = volumeRadius, q = pOwner->distSquared;
        const float far2 = 225.0f * r * r, near2 = 100.0f * r * r;
        // Fades the projection out from 10 to 15 radii, linearly in squared distance. For radius 2
        // the limits are 400 and 900, so a squared distance of 650 halves it. Past 15 radii the
        // factor would turn negative, but Shadow_Draw has already skipped such shadows.
        if (q > near2) P *= (far2 - q) / (far2 - near2);
    }
    QVShadow_Render(pModel, lightPos, P, QVVector3(0.0f, 0.0f, 0.0f), &lightDir, false);
}

void Shadow_Draw() {
    if (!bShadowEnabled) return;
    // The volume pass (its copy of the screen's alpha and its full-screen
    // tint) runs only in a frame that has a volume shadow to draw.
    bool volumes = false;
    auto drawVolume = [&volumes](Shadow* s) {
        if (!volumes) QVShadow_BeginScene();
        volumes = true;
        s->Draw(false);
    };
    const Frustum* frustum = QVView_GetWorldFrustum();
    TZDropShadow* D = TZDropShadow::pInstance;
    for (Shadow* s = pShadowList; s; s = s->pNext) {
        // With no owner there is no distance to test, so an ownerless volume is checked against
        // the view frustum unless bSkipVisTest is set.
        if (!s->pOwner) {
            if (s->bDropShadow) {
                if (D) D->AddCastDown(Translation(s->pModel), s->projectionDistance, 0.7f, 0.0f);
            } else if (s->bVisible && (s->bSkipVisTest || (frustum && frustum->IsVisible(
                                                                          QVModel_GetWorldMatrix(s->pModel),
                                                                          QVModel_GetBoundingVolume(s->pModel, SOT_Mesh, -1))))) {
                drawVolume(s);
            }
            continue;
        }
        if (!s->bVisible) continue;
        const float r = s->volumeRadius;
        // 225 is 15 squared: a shadow of radius 2 is dropped from 30 units on.
        if (!s->bIgnoreDistTest && s->pOwner->distSquared >= 225.0f * r * r) continue;
        if (s->bDropShadow) {
            if (!D) continue;
            float size = s->projectionDistance;
            if (size == 0.0f) {
                const BoundingVolume* v = QVModel_GetBoundingVolume(s->pModel, SOT_Mesh, -1);
                size = v ? 0.4f * v->v2.x : 0.0f;
            }
            D->AddCastDown(Translation(s->pModel), size, 0.7f * s->pOwner->alpha, 0.0f);
        } else {
            drawVolume(s);
        }
    }
    if (volumes) QVShadow_EndScene(false, false, &shadowColor, nullptr, 0);
    if (D) D->Draw();
}
