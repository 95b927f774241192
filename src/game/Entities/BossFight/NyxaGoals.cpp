/*
 * Drives a sword boss through a staged fight by running one child action at a time. Activate picks
 * the opening child for m_stage; Process copies the child's status into m_status, and when the
 * child is done the stage's transition method chooses the next from which child ended,
 * m_jumpLocation, m_bPause and the throw count. The children are members of the fight and are
 * reset and started again for each use. The two small actions at the top, a turn toward the target
 * and a jump to a spot, serve as such children.
 */
#include "game/Entities/BossFight/NyxaGoals.h"

#include <cmath>

#include "game/Entities/Actors/Kinds/Nyxa.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/BossFight/VarkosGoals.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/World.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kEnemyRange = 5000.0f;
constexpr float kFacedDot = 0.99f;  // within about 8 degrees
constexpr float kCreep = 0.1f;      // the move magnitude of a turn or a walk back
constexpr int kStageSpotBaseId = 40;

// The boss's facing: the negated z axis of its model's world matrix.
QVVector3 Facing(Actor* a) {
    // Without a model the entity's own matrix is used, and without either the result is the fixed
    // direction (0, 0, -1).
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? -m->ZAxis3() : QVVector3(0, 0, -1);
}

QVVector3 Normalised(const QVVector3& v) {
    const float l2 = v.MagSquared();
    // A vector shorter than about 1e-6 gives zero instead of a division by almost nothing.
    return l2 > 1e-12f ? v * (1.0f / std::sqrt(l2)) : QVVector3::zero;
}

}  // namespace

// --- the proximity check ---

Nyxa_ProximityCheck::Nyxa_ProximityCheck(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Nyxa, brain) {}

AIAction::Status Nyxa_ProximityCheck::Process() {
    if (!m_pNyxa) m_pNyxa = dynamic_cast<Nyxa*>(OwnerActor());
    m_pOwner->fMoveMagnitude = 0.0f;
    GameEntity* target = m_pOwner->GetTarget();
    if (!target || !m_pNyxa) return m_status;
    const QVVector3 d = target->GetPos() - m_pNyxa->GetPos();
    const QVVector3 dir = Normalised(d);
    // Creeps only to turn: once she faces the target the magnitude drops to 0 and she waits for it
    // to come near. Facing is not needed to finish, only the distance below.
    m_pOwner->fMoveMagnitude = Facing(m_pNyxa).Dot(dir) < kFacedDot ? kCreep : 0.0f;
    SetDesiredMoveDirection(dir);
    if (d.Magnitude() < m_fDistance) m_status = Finished;
    return m_status;
}

// --- the super jump ---

Nyxa_SuperJump::Nyxa_SuperJump(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Nyxa, brain), m_targetPos(QVVector3::zero) {}

bool Nyxa_SuperJump::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_bDone = false;
    m_pOwner->attack = AttackType_None;
    return true;
}

AIAction::Status Nyxa_SuperJump::Process() {
    if (!m_pNyxa) m_pNyxa = dynamic_cast<Nyxa*>(OwnerActor());
    if (!m_pNyxa || !m_pNyxa->pSM) return m_status = Finished;
    const int state = m_pNyxa->pSM->iState;
    // An attack still playing is cut to idle first; turning and jumping begin on a later frame.
    if (state == ACTORSTATE_Attack) {
        m_pNyxa->SetState(ACTORSTATE_Idle);
        m_pOwner->attack = AttackType_None;
        return m_status;
    }
    QVVector3 d = m_targetPos - m_pNyxa->GetPos();
    // Only the heading matters. With the height left in, a spot 100 ahead and 50 up would give a
    // level facing a dot of 0.89, under kFacedDot, and the jump would never be requested.
    d.y = 0.0f;
    d = Normalised(d);
    if (Facing(m_pNyxa).Dot(d) < kFacedDot) {
        m_pOwner->fMoveMagnitude = kCreep;
        SetDesiredMoveDirection(d);
    } else {
        m_pOwner->vJumpPos = m_targetPos;
        m_pOwner->attack = AttackType_Jump;
    }
    // m_bDone records that the jump state was seen, so the action finishes on leaving that state
    // and not in the frames before take-off.
    if (state == ACTORSTATE_Jump)
        m_bDone = true;
    else if (m_bDone)
        m_status = Finished;
    return m_status;
}

// --- the fight ---

NyxaFight::NyxaFight(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_Nyxa, brain),
      m_combat(brain, move),
      m_blast(brain),
      m_jump(brain),
      m_throw(brain),
      m_wait(brain),
      m_emote(brain),
      m_check(brain),
      m_startPos(QVVector3::zero) {
    Bind();
}

void NyxaFight::Bind() {
    Actor* a = OwnerActor();
    m_pNyxa = dynamic_cast<Nyxa*>(a);
    // Hands the actor to the children so that they need not look it up; they do so themselves
    // while it is null.
    m_jump.m_pNyxa = m_check.m_pNyxa = m_pNyxa;
    static const char* const names[3] = {"SmallTaunt", "LargeTaunt", "Both"};
    for (int i = 0; i < 3; i++) pTaunt[i] = a ? a->FindProperty(names[i]) : nullptr;
}

void NyxaFight::Banter(Property* p) {
    if (p && m_pNyxa) m_pNyxa->PlayBanter(p);
}

void NyxaFight::TargetClosestEnemy() { m_pOwner->SetTarget(m_pOwner->FindClosestEnemy(kEnemyRange)); }

void NyxaFight::SetStage(int stage) {
    if (!m_pNyxa) Bind();
    m_stage = stage;
    if (m_pNyxa) m_pNyxa->m_stage = stage;
}

bool NyxaFight::Activate(bool bMakeCurrent) {
    if (!AIAction::Activate(bMakeCurrent)) return false;
    // The constructor's Bind may have found no actor, so it is tried again here and in SetStage.
    if (!m_pNyxa) Bind();
    switch (m_stage) {
        case Stage_1: ActivateCombat(); break;
        case Stage_2:
        case Stage_3: {
            m_numThrown = 0;
            m_bPause = false;
            m_pauseTime = 0.0f;
            m_jumpLocation = JL_Initial;
            if (m_stage == Stage_3) {
                GameEntity* centre = World::Find(kBossArenaCentreId);
                // Already within 200 of the arena's centre, stage 3 skips the jump there and goes
                // straight to the final spot after the blast.
                const bool near = centre && m_pNyxa && m_pNyxa->GetPos().IsNear(centre->GetPos(), 200.0f);
                m_jumpLocation = near ? JL_Final : JL_Centre;
            }
            ActivateForceBlast();
            break;
        }
        default: break;
    }
    TargetClosestEnemy();
    if (m_pNyxa) m_startPos = m_pNyxa->GetPos();
    return true;
}

AIAction::Status NyxaFight::Process() {
    if (m_pActiveAction) m_status = m_pActiveAction->Process();
    if (m_stage == Stage_1 || m_stage == Stage_2)
        Stage1Transitions();
    else if (m_stage == Stage_3)
        Stage3Transitions();
    return m_status;
}

void NyxaFight::Deactivate() {
    EndChild();
    m_status = Finished;
}

void NyxaFight::EndChild() {
    if (m_pActiveAction) m_pActiveAction->Deactivate();
    m_pActiveAction = nullptr;
}

// Ends the pause after a summon: the next finished wait then leads to a jump away in stages 1 and
// 2, or to a new round of throws in stage 3.
void NyxaFight::DoCustomAttack() {
    m_pauseTime = 0.0f;
    m_bPause = false;
}

// Starts a child that needs no parameters before its Activate. The qualified AIAction::Activate
// marks the fight itself active through the base class alone; its own Activate would run the
// stage's opening again.
void NyxaFight::Start(AIAction* child) {
    child->Reset();
    child->Activate(true);
    m_pActiveAction = child;
    AIAction::Activate(true);
}

void NyxaFight::ActivateCombat() {
    TargetClosestEnemy();
    m_combat.Reset();
    m_combat.SetParameters(m_pOwner->GetTarget(), 3.0f, false, false);
    m_combat.Activate(true);
    m_pActiveAction = &m_combat;
    AIAction::Activate(true);
}

void NyxaFight::ActivateForceBlast() { Start(&m_blast); }

// Without the prop to jump to the jump has no target: it ends at once.
void NyxaFight::ActivateSuperJump(JumpLocation loc) {
    m_jumpLocation = loc;
    GameEntity* spot = nullptr;
    GameEntity* fight = m_pNyxa ? SwordBoss_FightEntity(m_pNyxa->m_fightStage) : nullptr;
    const char* event = nullptr;
    if (loc == JL_Centre) {
        event = "NyxaJumpToCentre";
        spot = World::Find(kBossArenaCentreId);
    } else {
        event = loc == JL_Final ? "NyxaJumpToCave" : "NyxaJumpToPlayer";
        // Each stage has its own landing prop, with id 40 plus the stage number.
        spot = World::Find(kStageSpotBaseId + m_stage);
    }
    if (fight) fight->GenerateEvent(event);
    Start(&m_jump);
    // Written after Start, so that the child's Reset and Activate come before the target or the
    // early end.
    if (spot)
        m_jump.m_targetPos = spot->GetPos();
    else
        m_jump.m_status = Finished;
}

void NyxaFight::ActivateForceThrow() {
    TargetClosestEnemy();
    m_throw.Reset();
    m_throw.SetParameters("20");  // the prop with id 20
    m_throw.Activate(true);
    m_pActiveAction = &m_throw;
    AIAction::Activate(true);
    m_numThrown++;
}

void NyxaFight::ActivateSummon() {
    const NyxaTemplateReflect* t = m_pNyxa ? m_pNyxa->GetNyxaTemplateReflect() : nullptr;
    m_emote.Reset();
    m_emote.SetParameters(t ? t->pSummonAnimName : nullptr, m_pOwner->GetTarget(), 2.0f);
    m_emote.Activate(true);
    m_pActiveAction = &m_emote;
    AIAction::Activate(true);
}

void NyxaFight::ActivateWait() {
    m_wait.Reset();
    m_wait.SetWaitTime(2.0f);
    m_wait.Activate(true);
    m_pActiveAction = &m_wait;
    AIAction::Activate(true);
}

void NyxaFight::ActivateProximityCheck(float distance) {
    Start(&m_check);
    m_check.SetParameters(distance);
}

// The pause after a summon: idle near the landing point, else walk back to
// it; the finished wait stays the child so that the rule runs next frame.
void NyxaFight::PauseStep(float radius, bool horizontal) {
    // Stage3Transitions advances m_pauseTime each frame. Restarting it between -5 and 0 spaces the
    // taunts 8 to 13 seconds apart.
    if (m_pauseTime > 8.0f) {
        m_pauseTime = QVRand_Float(&gViewSeed, -5.0f, 0.0f);
        Banter(pTaunt[2]);
    }
    QVVector3 pos = m_pNyxa ? m_pNyxa->GetPos() : m_startPos;
    if (horizontal) pos.y = m_startPos.y;
    if (pos.IsNear(m_startPos, radius) || !m_pNyxa) {
        ActivateWait();
        return;
    }
    SetDesiredMoveDirection(Normalised(m_startPos - m_pNyxa->GetPos()));
    m_pOwner->fMoveMagnitude = kCreep;
    m_pActiveAction = &m_wait;
    // The child is done but the fight is not: without this, Process would return the finished
    // status to its caller during the walk.
    m_status = Active;
}

void NyxaFight::Stage1Transitions() {
    // A changed hit count breaks off the running child for a force blast, except while the centre
    // routine is on. The blast leads to a jump, by default to the centre, where she summons and
    // pauses.
    const int h = m_pNyxa ? (int)m_pNyxa->m_numHits : m_numHits;
    if (h != m_numHits && m_jumpLocation != JL_Centre) {
        m_numHits = h;
        EndChild();
        ActivateForceBlast();
    }
    if (m_status == Active) return;
    // Kept before EndChild clears the pointer; comparing it with the members tells which step has
    // just ended.
    AIAction* ended = m_pActiveAction;
    EndChild();
    if (ended == &m_blast) {
        ActivateSuperJump(m_jumpLocation == JL_Initial ? JL_Initial : JL_Centre);
    } else if (m_jumpLocation == JL_Centre) {
        if (ended == &m_jump) {
            if (m_pNyxa) m_startPos = m_pNyxa->GetPos();
            ActivateSummon();
            m_bPause = true;
        } else if (ended == &m_wait && m_bPause) {
            PauseStep(100.0f, false);
        } else if (ended == &m_wait) {
            ActivateSuperJump(JL_Auto);
        } else {
            ActivateWait();
        }
    } else if (m_jumpLocation == JL_Initial) {
        ActivateProximityCheck(100.0f);
        // Moves on from the opening jump, so that the end of the proximity check falls through to
        // combat.
        m_jumpLocation = JL_Auto;
    } else {
        ActivateCombat();
    }
}

void NyxaFight::Stage3Transitions() {
    m_pauseTime += gUpdateTimeDelta;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    EndChild();
    if (ended == &m_blast) {
        ActivateSuperJump(m_jumpLocation);
    } else if (ended == &m_jump && m_jumpLocation != JL_Final) {
        // The centre is a stop on the way: a second jump takes her to the final spot, where the
        // throwing begins.
        ActivateSuperJump(JL_Final);
    } else if (ended == &m_jump) {
        if (m_pNyxa) m_startPos = m_pNyxa->GetPos();
        Banter(pTaunt[1]);
        ActivateProximityCheck(2000.0f);
    } else if (ended == &m_check) {
        ActivateForceThrow();
    } else if (ended == &m_throw) {
        ActivateWait();
    } else if (ended == &m_wait && m_bPause) {
        PauseStep(150.0f, true);
    } else if (ended == &m_wait && m_numThrown < 3) {
        // The check starts throw 1 and two waits start throws 2 and 3; the wait after the third
        // finds m_numThrown at 3 and summons instead. The count returns to 0 there, so a round
        // after the pause has three throws again.
        ActivateForceThrow();
        m_bPause = false;
    } else if (ended == &m_wait) {
        ActivateSummon();
        m_numThrown = 0;
        m_bPause = true;
    } else {
        // Reached when the summon ends: the wait started here meets m_bPause and enters PauseStep.
        ActivateWait();
    }
}
