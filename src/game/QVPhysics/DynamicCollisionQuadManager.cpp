/*
 * Keeps the listed quads packed in the first m_count slots and re-aims the enabled ones on each
 * Update. GetQuad holds back entries whose entity handle is no longer valid, so Update goes
 * through it instead of reading pQuad directly. The quads are only pointed to, never freed here.
 */
#include "game/QVPhysics/DynamicCollisionQuadManager.h"

#include "platform/OS.h"
#include "qv/scene/QVProp.h"

void DynamicCollisionQuadManager::Deinit() {
    for (int i = 0; i < m_count; i++) m_list[i] = Entry{};
    m_count = 0;
}

bool DynamicCollisionQuadManager::Add(HandleTarget* entity, DynamicCollisionQuad* quad) {
    if (!entity || !quad) return false;
    if (m_count >= kMaxQuads) {
        OSReport("DynamicCollisionQuadManager: collision quad %d left out: the level has more than %d\n",
                 entity->HandleProp()->LogID(), kMaxQuads);
        return false;
    }
    m_list[m_count].hEntity = entity;
    m_list[m_count].pQuad = quad;
    m_count++;
    return true;
}

void DynamicCollisionQuadManager::Remove(HandleTarget* entity) {
    if (!entity) return;
    for (int i = 0; i < m_count; i++) {
        if (m_list[i].hEntity.pProp != entity->HandleProp()) continue;
        // The order is not kept, so an index taken before a Remove may name another quad
        // afterwards.
        m_list[i] = m_list[--m_count];
        m_list[m_count] = Entry{};
        return;
    }
}

DynamicCollisionQuad* DynamicCollisionQuadManager::GetQuad(int i) {
    if (i < 0 || i >= m_count || !m_list[i].hEntity.IsValid()) return nullptr;
    return m_list[i].pQuad;
}

void DynamicCollisionQuadManager::Update(const QVVector3& cameraPos) {
    for (int i = 0; i < m_count; i++) {
        DynamicCollisionQuad* q = GetQuad(i);
        if (!q || !q->bEnabled) continue;
        QVVector3 dir = q->vBottomCorner - cameraPos;
        dir.y = 0.0f;
        dir.w = 0.0f;
        dir = Normalise(dir);
        // A quarter turn on the ground plane: dir (0, 0, 1) gives n (1, 0, 0), or (-1, 0, 0) with
        // bDirection.
        QVVector3 n(dir.z, 0.0f, -dir.x);
        n = Normalise(n);
        if (q->bDirection) n = n * -1.0f;
        q->vPlaneDir = dir;
        q->vPlaneNormal = n;
    }
}
