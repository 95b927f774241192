#include "game/Entities/Brains/AIMoveObject.h"

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AINavObject.h"
#include "qv/core/Debug.h"

#define MOVE_STATE_ROW(name) \
    {&AIMoveObject::State_##name##_Enter, &AIMoveObject::State_##name##_Exit, &AIMoveObject::State_##name##_Update, nullptr}

const StateMachine<AIMoveObject>::State AIMoveObject::s_states[STATE_Count] = {
    MOVE_STATE_ROW(Idle),        MOVE_STATE_ROW(MoveToTargetPosition), MOVE_STATE_ROW(PathToTargetPosition),
    MOVE_STATE_ROW(Jump),        MOVE_STATE_ROW(OnRail),               MOVE_STATE_ROW(WallJump),
    MOVE_STATE_ROW(Swing),       MOVE_STATE_ROW(SwingChangeDirection), MOVE_STATE_ROW(SwingDismount),
    MOVE_STATE_ROW(MountSwing),  MOVE_STATE_ROW(Slide),                MOVE_STATE_ROW(Vault),
};
#undef MOVE_STATE_ROW

AIMoveObject::AIMoveObject(AIBrain* owner, bool b2DTests) : m_pOwner(owner) {
    m_pSM = new (__FILE__, __LINE__) StateMachine<AIMoveObject>();
    m_pSM->Init();
    m_pSM->pInstance = this;
    m_pSM->pStates = s_states;
    m_pNav = new (__FILE__, __LINE__) AINavObject(owner);
    if (b2DTests) m_pNav->m_flags |= NAVF_2DTest;
    m_fArrivalSlowDownDistance = 500.0f;
    Reset();
}

AIMoveObject::~AIMoveObject() {
    delete m_pNav;
    delete m_pSM;
}

void AIMoveObject::Reset() {
    m_pNav->Reset();
    m_bReachedEndNode = false;
    m_pTargetEntity = nullptr;
    m_pTargetNode = nullptr;
    m_bWaitForDynamicNode = m_bAtDynamicNodeEdge = false;
    m_bSprint = m_bDiveRolling = false;
    m_bCouldDismountLastFrame = m_bJustChangedSwingDirection = false;
    m_bMovedLastFrame = m_bAgainstEdge = m_bAgainstWall = false;
    m_iSwingRevolutions = 0;
    m_fAgainstWallOrEdgeTimer = 0.0f;
    m_vLastPos = m_pOwner ? m_pOwner->GetPos() : QVVector3::zero;
    m_pSM->Reset();
    m_pSM->SetState(STATE_Idle);
}

void AIMoveObject::SetState(int state) { m_pSM->SetState(state); }

void AIMoveObject::SetTargetPos(const QVVector3& pos, float tolerance, bool pathFind, bool lock) {
    Actor* actor = m_pOwner ? m_pOwner->GetActor() : nullptr;
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    if (t && t->bForceMinRadius && tolerance < t->collisionRadius) tolerance = t->collisionRadius;
    m_pNav->SetDestinationPos(pos, tolerance, pathFind, lock);
    m_pNav->m_vMovePos = pos;
}

void AIMoveObject::SetTargetNode(NNode* node) {
    m_pTargetNode = node;
    if (node) SetTargetPos(node->GetCentre(), 10.0f, true, false);
}

bool AIMoveObject::ReachedDestination() const {
    if (m_pTargetNode) return (m_pNav->m_flags & NAVF_PathDone) != 0;
    return m_pNav->m_fDestDistance <= m_pNav->m_fDistanceTolerance;
}

QVVector3 AIMoveObject::GetMovePos() const { return m_pNav->m_vMovePos; }

QVVector4 AIMoveObject::GetNodePos() const {
    NNode* next = m_pNav->m_pNextNode;
    return next && next->pData ? next->pData->vSphere : QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

bool AIMoveObject::HasPath() const { return m_pNav->HasPath(); }

int AIMoveObject::GetCurrentLinkFlags() const { return m_pNav->m_pLinkData ? (int)m_pNav->m_pLinkData->flags : 0; }

void AIMoveObject::Update() { PLACEHOLDER(); }

void AIMoveObject::State_Idle_Enter() {}
void AIMoveObject::State_Idle_Exit() {}
void AIMoveObject::State_Idle_Update() { PLACEHOLDER(); }
void AIMoveObject::State_MoveToTargetPosition_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_MoveToTargetPosition_Exit() {}
void AIMoveObject::State_MoveToTargetPosition_Update() { PLACEHOLDER(); }
void AIMoveObject::State_PathToTargetPosition_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_PathToTargetPosition_Exit() {}
void AIMoveObject::State_PathToTargetPosition_Update() { PLACEHOLDER(); }
