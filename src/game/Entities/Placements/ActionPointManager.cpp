/*
 * Turns the records of action points into named places that AI can look up and take goals from. A
 * point reads its name, frame and goals through the entity's record, so that record must outlive
 * it. The constructor prepares the first goal's data, CreateNewGoal builds goals on that same
 * data, and the destructor gives it up again.
 */
#include "game/Entities/Placements/ActionPointManager.h"

#include "game/Entities/Brains/AIGoal.h"

REFLECT_RECORD_REFLECTALL_BASE(ActionPointReflect, ACTIONPOINTREFLECT_FIELDS, GameEntityReflect)

namespace {
const int kActionPointBuckets = 256;
}

ActionPoint::ActionPoint(ActionPointReflect* reflect) : m_pReflect(reflect) {
    if (m_pReflect && m_pReflect->goalCount > 0) m_pReflect->pGoal[0].InitData();
}

ActionPoint::~ActionPoint() {
    if (m_pReflect && m_pReflect->goalCount > 0) m_pReflect->pGoal[0].DeinitData();
}

QVVector3 ActionPoint::GetPos() const { return m_pReflect->mWorld.Translation3(); }

// With an identity frame, row 2 is (0, 0, 1) and the point faces (0, 0, -1).
QVVector3 ActionPoint::GetDirection() const {
    const QVVector3& back = m_pReflect->mWorld.row[2];
    return QVVector3(-back.x, -back.y, -back.z);
}

AIGoal* ActionPoint::CreateNewGoal(AIBrain* brain) const {
    if (!m_pReflect || m_pReflect->goalCount <= 0) return nullptr;
    return QV_NEW AIGoal(&m_pReflect->pGoal[0], brain);
}

void ActionPointManager::Init() {
    // Dropping the old table first means a second Init starts with no earlier points listed.
    m_pActionPointHash.Deinit();
    m_pActionPointHash.Init("ActionPoints", kActionPointBuckets);
}

void ActionPointManager::Deinit() { m_pActionPointHash.Deinit(); }

void ActionPointManager::Add(ActionPoint* point) {
    if (!point || !point->m_pReflect || !point->m_pReflect->pName) return;
    m_pActionPointHash.Insert(point->m_pReflect->pName, point);
}

void ActionPointManager::Remove(ActionPoint* point) {
    if (!point || !point->m_pReflect || !point->m_pReflect->pName) return;
    // By the point's own key text: another point of the same name stays listed.
    m_pActionPointHash.RemoveKey(point->m_pReflect->pName);
}

// The points need nothing each frame.
void ActionPointManager::Update() {}
