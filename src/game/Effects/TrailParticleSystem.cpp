/*
 * Simulates short-lived particles and draws each as a thin triangle trailing behind its motion.
 * The descriptor loads the shared settings, the material and the envelope keys. Each system owns a
 * fixed block whose live particles fill the top end, from pFirstLive up to pEnd. CreateParticle
 * grows that range downwards, Update moves the particles and closes the gaps left by expired ones,
 * and Draw walks what remains. Update may copy a particle to another slot, so a pointer from
 * CreateParticle should not be kept past the next Update.
 */
#include "game/Effects/TrailParticleSystem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/Camera/CameraManager.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

void TrailParticleSystemDescriptor::Init() {
    TZPropDescriptor::Init();
    accel = QVVector3(0.0f, 0.0f, 0.0f);
    pMaterialName = nullptr;
    halfWidth = 1.0f;
    lengthMultiplier = 2.0f;
    lifetime = 0.6f;
    damping = 0.6f;
    pEnvelope = nullptr;
    envelopeCount = 0;
    pMat = nullptr;
}

int TrailParticleSystemDescriptor::LoadLine(QVIniLine* line) {
    if (line->IsField("pEnvelope") || line->IsField("TPEnvelope")) {
        // The keys are gathered once, from every envelope line of the section, in order.
        if (pEnvelope) return 1;
        QVIni* ini = line->GetIni();
        int n = 0;
        // Counting ahead allows a single allocation of the exact size. The count is at least 1,
        // since the current line matches, and a new section name ends the scan.
        for (QVIniLine* l = line; l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->IsField("pEnvelope") || l->IsField("TPEnvelope")) n++;
        pEnvelope = (TPEnvelope*)QV_ALLOC(sizeof(TPEnvelope) * n);
        envelopeCount = n;
        int k = 0;
        for (QVIniLine* l = line; l && !l->GetSectionName() && k < n; l = ini->GetNextLine(l)) {
            if (!l->IsField("pEnvelope") && !l->IsField("TPEnvelope")) continue;
            TPEnvelope& e = pEnvelope[k++];
            e = TPEnvelope();
            for (QVIniLine* sub = ini->GetSubLine(l); sub && !sub->GetSectionName(); sub = ini->GetNextLine(sub)) {
                sub->LoadFloat("time", &e.time);
                sub->LoadFloat("alpha", &e.alpha);
                sub->LoadFloat("scale", &e.scale);
            }
        }
        return 1;
    }
    // The base class sees the line first, so a field it accepts does not reach the ones below.
    if (TZPropDescriptor::LoadLine(line)) return 1;
    if (line->LoadVector3("accel", &accel)) return 1;
    if (line->LoadString("pMaterialName", &pMaterialName)) return 1;
    if (line->LoadFloat("halfWidth", &halfWidth)) return 1;
    if (line->LoadFloat("lengthMultiplier", &lengthMultiplier)) return 1;
    if (line->LoadFloat("lifetime", &lifetime)) return 1;
    if (line->LoadFloat("damping", &damping)) return 1;
    return 0;
}

void TrailParticleSystemDescriptor::LoadDone() {
    TZPropDescriptor::LoadDone();
    if (pMaterialName) pMat = QVMaterial_Create(pMaterialName);
    // The key search must end at the last key: its time is taken as the end of the life.
    if (envelopeCount == 1 || (envelopeCount > 1 && pEnvelope[envelopeCount - 1].time < 1.0f))
        OSReport("Trails: \"%s\": the envelope's last key is at %g of the life (1 or more is needed); it is "
                 "taken as the end\n",
                 pName ? pName : "", envelopeCount ? pEnvelope[envelopeCount - 1].time : 0.0f);
}

void TrailParticleSystemDescriptor::Deinit() {
    if (pMat) QVMaterial_Destroy(pMat);
    pMat = nullptr;
    if (pEnvelope) QVH_FREE(pEnvelope, __FILE__, __LINE__);
    // LoadLine gathers keys only while this pointer is null, so clearing it lets the descriptor be
    // loaded again.
    pEnvelope = nullptr;
    envelopeCount = 0;
    TZPropDescriptor::Deinit();
}

namespace {
bool sTrailsFromHeap = true;
}  // namespace

void TrailParticleSystem::Init() {
    TZProp::Init();
    const int bytes = (int)sizeof(TrailParticle) * TRAIL_PARTICLES;
    sTrailsFromHeap = QVHeap::Current() != nullptr;
    pBlock = (TrailParticle*)(sTrailsFromHeap ? QV_ALLOC(bytes) : malloc(bytes));
    pEnd = pBlock ? pBlock + TRAIL_PARTICLES : nullptr;
    // An empty system has pFirstLive equal to pEnd. If the allocation failed, all three pointers
    // are null and CreateParticle and Update return early.
    pFirstLive = pEnd;
    age = 0.0f;
}

void TrailParticleSystem::Deinit() {
    TZProp::Deinit();
    if (pBlock) {
        if (sTrailsFromHeap)
            QVH_FREE(pBlock, __FILE__, __LINE__);
        else
            free(pBlock);
    }
    pBlock = pFirstLive = pEnd = nullptr;
}

TrailParticle* TrailParticleSystem::CreateParticle() {
    // The range has grown down to the start of the block, so it is full. No live particle is
    // replaced, and the caller must handle null.
    if (!pBlock || pFirstLive == pBlock) return nullptr;
    TrailParticle* p = --pFirstLive;
    p->colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    p->alpha = 1.0f;
    // The index names the upper key of the current pair, so the first pair is keys 0 and 1.
    p->envelopeIndex = 1;
    p->pos = QVVector3(0.0f, 0.0f, 0.0f);
    p->scale = 1.0f;
    // Only the birth time is stored; Update gets a particle's life by subtracting it from the
    // system's clock.
    p->startAge = age;
    p->vel = QVVector3(0.0f, 0.0f, 0.0f);
    return p;
}

void TrailParticleSystem::Update() {
    TZProp::Update();
    const TrailParticleSystemDescriptor* T = Desc();
    if (!T || !pBlock) return;
    const float dt = gUpdateTimeDelta;
    age += dt;
    const QVVector3 accelStep = T->accel * dt;
    // Raising the damping to the time step makes the loss independent of the frame rate. With 0.6,
    // two steps of half a second each keep about 0.775 of the speed, which together is 0.6 after a
    // second.
    const float damp = std::pow(T->damping, dt);
    const TPEnvelope* E = T->pEnvelope;
    const int n = T->envelopeCount;
    for (TrailParticle* p = pFirstLive; p < pEnd; p++) {
        const float life = age - p->startAge;
        if (life > T->lifetime) {
            // The first live particle fills the hole and the range shrinks by one: with slots 6 to
            // 9 live and 8 expired, 6 is copied to 8 and 7 becomes the first. The copied particle
            // was already updated earlier in this pass, so moving on without visiting it again is
            // correct.
            if (p != pFirstLive) *p = *pFirstLive;
            pFirstLive++;
            continue;
        }
        // The position moves with the velocity from before this step's damping and acceleration,
        // so swapping these two lines would change the paths.
        p->pos += p->vel * dt;
        p->vel = p->vel * damp + accelStep;
        if (n < 2) continue;  // no envelope: constant alpha and width
        int k = p->envelopeIndex < 1 ? 1 : p->envelopeIndex;
        if (k > n - 1) k = n - 1;
        // Key times are fractions of the lifetime. The index moves on by at most one key per
        // update and stops at the last.
        if (k < n - 1 && life > T->lifetime * E[k].time) k++;
        p->envelopeIndex = k;
        const int j = k - 1;
        const float span = T->lifetime * (E[k].time - E[j].time);
        // For a lifetime of 0.6 and keys at 0 and 0.5, a life of 0.15 gives 0.15 / 0.3 = 0.5,
        // halfway between them. Two keys at the same time would divide by zero, so the earlier one
        // is used.
        const float f = span != 0.0f ? (life - T->lifetime * E[j].time) / span : 0.0f;
        // The particle's own alpha is a base that stays unchanged; the result goes into the
        // colour.
        float a = p->alpha * (E[j].alpha + f * (E[k].alpha - E[j].alpha));
        p->colour.w = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        p->scale *= E[j].scale + f * (E[k].scale - E[j].scale);
    }
}

void TrailParticleSystem::Draw() {
    const TrailParticleSystemDescriptor* T = Desc();
    const int live = LiveCount();
    if (!T || live <= 0) return;
    // Streaks lie across the particles as camera 0 sees them (the view's own
    // camera where there is no camera 0).
    CameraManager* cameras = CameraManager::Get();
    const Camera* camera0 = cameras ? cameras->GetCamera(CID_Player) : nullptr;
    const Matrix* cam = camera0 ? &camera0->m_cameraDataVisual.matrix : QVView_GetCameraMatrix();
    const QVVector3 v = cam ? cam->row[2] : QVVector3(0.0f, 0.0f, 1.0f);
    if (T->pMat) QVMaterial_SetMaterial(T->pMat);
    QVPrimitive(3, 0x20);
    QVSetMatrix(Matrix::identity);
    QVBegin(3 * live);
    for (const TrailParticle* p = pFirstLive; p < pEnd; p++) {
        QVSetColorV(p->colour);
        QVVector3 b = -p->vel;
        // The side vector is perpendicular to both the motion and the camera's axis, which turns
        // the streak's flat face to the viewer. A particle at rest, or one moving straight along
        // that axis, has no such direction and gets zero width.
        QVVector3 s = b.Cross(v);
        const float sq = s.MagSquared();
        s = sq < 1e-6f ? QVVector3(0.0f, 0.0f, 0.0f) : s * (1.0f / std::sqrt(sq));
        s = s * (T->halfWidth * p->scale);
        // The tail is the distance covered in lengthMultiplier thirtieths of a second: a speed of
        // 60 with a multiplier of 2 gives 4 units.
        b = b * (T->lengthMultiplier / 30.0f);
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionV(p->pos + s);
        QVSetTexCoord1F(1.0f, 0.0f);
        QVSetPositionV(p->pos - s);
        QVSetTexCoord1F(0.5f, 1.0f);
        QVSetPositionV(p->pos + b);
    }
    QVEnd();
    QVEndPrimitive();
}
