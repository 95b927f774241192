#include "game/Tools/DamageFilter.h"

#include "qv/core/FrameGlobals.h"

DamageFilter::DamageFilter(int capacity, float holdTime) : m_time(holdTime) { m_damagedList.InitPool(capacity); }

DamageFilter::~DamageFilter() { m_damagedList.DeinitPool(); }

bool DamageFilter::AddEntity(GameEntity* entity) {
    DamageFilterRecord* r = m_damagedList.Take();
    if (!r) return false;
    r->pEntity = entity;
    r->age = 0.0f;
    return true;
}

bool DamageFilter::HasEntityBeenHit(GameEntity* entity) const {
    if (m_pIgnore && entity == m_pIgnore) return true;
    DamageFilterRecord** list = m_damagedList.Begin();
    if (!list[-1]) return true;  // no free record left
    for (DamageFilterRecord** p = list; *p; p++)
        if ((*p)->pEntity == entity) return true;
    return false;
}

void DamageFilter::Update() {
    if (m_time <= 0.0f) return;
    // An expired record swaps with the first active one, which has been aged
    // already, so the walk goes on from the next slot.
    for (DamageFilterRecord** p = m_damagedList.Begin(); *p; p++) {
        (*p)->age += gUpdateTimeDelta;
        if ((*p)->age > m_time) m_damagedList.Destroy(p);
    }
}
