/*
 * Collects ground squares in a fixed block and draws them together. LoadDone allocates the block,
 * AddCastDown casts a ray to find the ground and stores a record just below pFirst, and Draw walks
 * from pFirst to pEnd and then empties the list. All AddCastDown calls of a frame therefore have
 * to come before Draw.
 */
#include "gameplay/TZDropShadow.h"

#include <cstdlib>

#include "qv/collision/QVCollision.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

TZDropShadow* TZDropShadow::pInstance = nullptr;

void TZDropShadowDescriptor::Init() {
    QVPropDescriptor::Init();
    listSize = 50;
    unitSize = 1.0f;
}

int TZDropShadowDescriptor::LoadLine(QVIniLine* line) {
    if (QVPropDescriptor::LoadLine(line)) return 1;
    if (line->LoadInt("listSize", &listSize)) return 1;
    return line->LoadFloat("unitSize", &unitSize) ? 1 : 0;
}

void TZDropShadow::LoadDone() {
    QVProp::LoadDone();
    const int n = Desc() && Desc()->listSize > 0 ? Desc()->listSize : 0;
    // Remembered because Deinit must release the block with the partner of the allocator used
    // here.
    bFromHeap = QVHeap::Current() != nullptr;
    // Room for at least one record avoids a zero-byte request. With n at 0, pFirst equals pBlock,
    // so AddCastDown sees a full list.
    const int bytes = (int)sizeof(ShadowStruct) * (n > 0 ? n : 1);
    pBlock = (ShadowStruct*)(bFromHeap ? QV_ALLOC(bytes) : malloc(bytes));
    pEnd = pFirst = pBlock ? pBlock + n : nullptr;
    pInstance = this;
}

void TZDropShadow::Reset() {
    QVProp::Reset();
    pFirst = pEnd;
}

void TZDropShadow::Deinit() {
    if (pBlock) {
        if (bFromHeap)
            QVH_FREE(pBlock, __FILE__, __LINE__);
        else
            free(pBlock);
    }
    pBlock = pFirst = pEnd = nullptr;
    if (pInstance == this) pInstance = nullptr;
    QVProp::Deinit();
}

void TZDropShadow::AddCastDown(const QVVector3& pos, float size, float alpha, float maxHeight) {
    // Ray lengths are divided by unitSize: a value of 2 searches 10 units down instead of 20.
    const float k = Desc() && Desc()->unitSize != 0.0f ? Desc()->unitSize : 1.0f;
    QVCollisionResult hit;
    if (!QVCollision_RayCollide(QVVector3(pos.x, pos.y + 0.01f / k, pos.z), QVVector3(pos.x, pos.y - 20.0f / k, pos.z),
                                &hit, QVCM_All, 0))
        return;
    const QVVector3 n = hit.normal;
    if (n.y < 0.75f) return;  // too steep
    if (!pBlock || pFirst == pBlock) return;  // full
    // The slope test keeps n away from the x axis, so this cross product cannot vanish.
    QVVector3 z = n.Cross(QVVector3(1.0f, 0.0f, 0.0f));
    z.Normalize();
    const QVVector3 x = z.Cross(n);
    Matrix m = Matrix::identity;
    m.row[0] = QVVector3(x.x, x.y, x.z, 0.0f);
    m.row[1] = QVVector3(n.x, n.y, n.z, 0.0f);
    m.row[2] = QVVector3(z.x, z.y, z.z, 0.0f);
    m.SetTranslation(hit.pos + QVVector3(0.0f, 1.0f, 0.0f));
    ShadowStruct* s = --pFirst;
    s->mLTW = m;
    if (maxHeight != 0.0f) {
        const float h2 = (pos - m.Translation3()).MagSquared();
        // With maxHeight 10, a distance of 5 gives 1 - 25/100 = 0.75 of the size; from 10 on the
        // size is 0.
        float f = 1.0f - h2 / (maxHeight * maxHeight);
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        size *= f;
    }
    s->size = size;
    s->alpha = alpha;
}

void TZDropShadow::Draw() {
    if (pFirst == pEnd) return;
    QVMaterial_SetMaterial(pDescriptor ? pDescriptor->pMaterial : nullptr);
    QVPrimitive(12, 0x10);
    for (ShadowStruct* s = pFirst; s < pEnd; s++) {
        const float e = s->size;
        QVSetMatrix(s->mLTW);
        QVBegin(4);
        QVSetColorV(QVVector4(1.0f, 1.0f, 1.0f, s->alpha));
        QVSetTexCoord1F(1.0f, 0.0f);
        QVSetPositionV(QVVector3(e, 1.0f, -e));
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionV(QVVector3(-e, 1.0f, -e));
        QVSetTexCoord1F(1.0f, 1.0f);
        QVSetPositionV(QVVector3(e, 1.0f, e));
        QVSetTexCoord1F(0.0f, 1.0f);
        QVSetPositionV(QVVector3(-e, 1.0f, e));
        QVEnd();
    }
    pFirst = pEnd;
    QVEndPrimitive();
}
