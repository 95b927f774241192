/*
 * Keeps a ring of surface marks that fade out, drawn as textured squares. Resolve binds the effect
 * database and makes a material per kind; SpawnDecal writes a ring entry, Update runs its two
 * timers down and Draw derives brightness and alpha from them. Expired entries are not removed:
 * Draw skips them until the ring reuses them. Init has to run before the first spawn, and the
 * database must still exist when Resolve or Deinit gives its materials back.
 */
#include "game/Effects/DecalFX.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <strings.h>

#include "game/Reflection/VISFXReflect.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

namespace {

// The block's owner: the heap current at Init, or the C heap.
bool sFromHeap = false;

}  // namespace

void DecalFX::Init() {
    const int bytes = (int)sizeof(DecalStruct) * DECALFX_DECALS;
    // Remembered because Deinit must free the block to the same owner, and the current heap may be
    // another one by then.
    sFromHeap = QVHeap::Current() != nullptr;
    void* block = sFromHeap ? QV_ALLOC(bytes) : malloc(bytes);
    DecalStruct* d = (DecalStruct*)block;
    for (int i = 0; d && i < DECALFX_DECALS; i++) new (&d[i]) DecalStruct;
    decalQueue.Set(d, d ? DECALFX_DECALS : 0);
}

void DecalFX::Deinit() {
    Resolve(nullptr);
    if (decalQueue.pData) {
        if (sFromHeap)
            QVH_FREE(decalQueue.pData, __FILE__, __LINE__);
        else
            free(decalQueue.pData);
    }
    decalQueue.Set(nullptr, 0);
}

void DecalFX::Resolve(VISFXReflectionData* data) {
    DecalFX* fx = Get();
    if (!fx) return;
    // The materials of the kinds resolved before are given back first.
    if (VISFXReflectionData* old = fx->pReflect)
        for (int i = 0; i < old->iDecalDescriptorCount; i++) QVMaterial_Destroy(&old->pDecalDescriptors[i].pMat);
    fx->pReflect = data;
    for (int i = 0; data && i < data->iDecalDescriptorCount; i++)
        data->pDecalDescriptors[i].pMat = QVMaterial_Create(data->pDecalDescriptors[i].pMatName);
}

DecalDescriptor* DecalFX::ResolveDecalDesc(const char* name) {
    DecalFX* fx = Get();
    VISFXReflectionData* data = fx ? fx->pReflect : nullptr;
    for (int i = 0; name && data && i < data->iDecalDescriptorCount; i++) {
        DecalDescriptor& d = data->pDecalDescriptors[i];
        if (d.pMatName && !strcasecmp(d.pMatName, name)) return &d;
    }
    return nullptr;
}

QVVector3 DecalFX::GetScale(const DecalDescriptor* desc) { return desc ? desc->vScale : QVVector3::zero; }

void DecalFX::SpawnDecal(const QVVector3& position, const QVVector3& normal, const QVVector3& scale,
                         const QVVector3& reference, DecalDescriptor* desc) {
    DecalFX* fx = Get();
    if (!desc || !fx) return;
    // These writes go to the shared kind, so they hold for its later decals too: alpha fades over
    // 0.5 s and colour over 0.5 s at most.
    desc->fAlphaFadeTime = 0.5f;
    if (desc->fColorFadeTime > 0.5f) desc->fColorFadeTime = 0.5f;
    DecalStruct* d = fx->decalQueue.AddFirst();
    if (!d) return;
    d->vScale = scale;
    d->pDesc = desc;
    // y is square to both reference and normal; a reference along the normal would give a zero
    // cross product and no direction. x then completes the frame.
    QVVector3 y = reference.Cross(normal);
    y.Normalise();
    QVVector3 x = normal.Cross(y);
    x.Normalise();
    Matrix m = Matrix::identity;
    m.row[0] = QVVector3(x.x, x.y, x.z, 0.0f);
    m.row[1] = QVVector3(y.x, y.y, y.z, 0.0f);
    m.row[2] = QVVector3(normal.x, normal.y, normal.z, 0.0f);
    m.Scale3x3(&m, scale);
    m.SetTranslation(position);
    // The inverse is taken while row 2 still carries the depth scale; mLTW gets the unit normal
    // afterwards, so the order matters.
    d->mInvLTW.Inverse(&m);
    d->fAlphaFadeTimer = desc->fAlphaFadeTime;
    d->fColorFadeTimer = desc->fColorFadeTime;
    QVVector3 n = normal;
    n.Normalise();
    m.row[2] = QVVector3(n.x, n.y, n.z, 0.0f);
    d->mLTW = m;
}

void DecalFX::Update() {
    for (int i = 0; i < decalQueue.count; i++) {
        DecalStruct* d = decalQueue.Get(i);
        d->fColorFadeTimer -= gUpdateTimeDelta;
        d->fAlphaFadeTimer -= gUpdateTimeDelta;
    }
}

void DecalFX::Draw() {
    for (int i = 0; i < decalQueue.count; i++) {
        const DecalStruct* d = decalQueue.Get(i);
        const DecalDescriptor* k = d->pDesc;
        if (!k) continue;
        if (k->fAlphaFadeTime > 0.0f && d->fAlphaFadeTimer <= 0.0f) continue;
        const float alpha = k->fAlphaFadeTime == 0.0f ? 1.0f : std::max(0.0f, d->fAlphaFadeTimer / k->fAlphaFadeTime);
        // With a colour fade time of 0.5 s and 0.125 s left, grey is 0.25. A time of 0 keeps full
        // brightness, which also avoids the division.
        const float grey = k->fColorFadeTime == 0.0f ? 1.0f : std::max(0.0f, d->fColorFadeTimer / k->fColorFadeTime);
        QVMaterial_SetMaterial(k->pMat);
        QVPrimitive(4, 0);
        QVSetMatrix(d->mLTW);
        QVBegin(6);
        QVSetColorV(QVVector4(grey, grey, grey, alpha));
        static const float kVerts[6][5] = {
            {1, 0, 0.5f, -0.5f, -1}, {1, 1, 0.5f, 0.5f, -1}, {0, 0, -0.5f, -0.5f, -1},
            {1, 1, 0.5f, 0.5f, -1},  {0, 0, -0.5f, -0.5f, -1}, {0, 1, -0.5f, 0.5f, -1},
        };
        // At z = -1 on the unscaled normal row, the square lies one unit from the position against
        // the normal, whatever the decal's depth.
        for (const auto& v : kVerts) {
            QVSetTexCoord1F(v[0], v[1]);
            QVSetPositionV(QVVector3(v[2], v[3], v[4]));
        }
        QVEnd();
        QVEndPrimitive();
    }
}
