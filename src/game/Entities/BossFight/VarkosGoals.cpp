/*
 * Runs a boss fight as one action that hands each frame to a single active child and then applies
 * the rules of the current stage. A child that stops being active is recognised by its address,
 * and that decides which one follows. Stage 1 alternates waits and taunts, while the two later
 * stages share a rule that also watches hits, attacks and a timer. A small step counter, the fight
 * state, takes precedence over the ordinary choice when a child ends. The children are members, so
 * the active pointer owns nothing.
 */
#include "game/Entities/BossFight/VarkosGoals.h"

#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/BossFight/BossFight.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/World.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

namespace {

constexpr float kEnemyRange = 5000.0f;
constexpr float kTauntTime = 2.0f;
constexpr float kCombatTime = 3.0f;
constexpr float kPushRange = 1500.0f;
constexpr float kCentreArrival = 100.0f;
constexpr float kCombatGrace = 5.0f;  // seconds of combat before an attack starts the fight state

}  // namespace

Varkos_Fight::Varkos_Fight(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_Varkos, brain),
      m_emote(brain),
      m_wait(brain),
      m_push(brain, move),
      m_blast(brain),
      m_move(brain, move),
      m_combat(brain, move),
      m_throw(brain),
      m_lighting(brain),
      m_startPos(QVVector3::zero) {
    // Without the centre prop, or without its transform, the position stays at zero.
    if (GameEntity* centre = World::Find(kBossArenaCentreId))
        if (centre->pLocalToWorld) m_startPos = centre->pLocalToWorld->Translation3();
    Bind();
}

void Varkos_Fight::Bind() {
    Actor* a = OwnerActor();
    // The cast gives null when there is no actor or it is another kind, and the code below copes
    // with that by leaving data and banter unset.
    m_pVarkos = dynamic_cast<Varkos*>(a);
    const VarkosTemplateReflect* t = m_pVarkos ? m_pVarkos->GetVarkosTemplateReflect() : nullptr;
    // An empty fight list leaves the boss without taunts; it fights on.
    m_pData = t && t->iVarkosFightCount > 0 ? &t->pVarkosFight[0] : nullptr;
    // The order matters: the stage rules pick banter by index, so pTaunt[2] has to stay "Well" and
    // pExtraTaunt[1] "Set2".
    static const char* const taunts[3] = {"SmallTaunt", "LargeTaunt", "Well"};
    static const char* const extras[2] = {"Set1", "Set2"};
    for (int i = 0; i < 3; i++) pTaunt[i] = a ? a->FindProperty(taunts[i]) : nullptr;
    for (int i = 0; i < 2; i++) pExtraTaunt[i] = a ? a->FindProperty(extras[i]) : nullptr;
}

void Varkos_Fight::Banter(Property* p) {
    if (p && m_pVarkos) m_pVarkos->PlayBanter(p);
}

void Varkos_Fight::TargetClosestEnemy() {
    if (m_pOwner) m_pOwner->SetTarget(m_pOwner->FindClosestEnemy(kEnemyRange));
}

bool Varkos_Fight::Activate(bool bMakeCurrent) {
    if (!AIAction::Activate(bMakeCurrent)) return false;
    // Binding is tried again only while no boss has been found.
    if (!m_pVarkos) Bind();
    switch (m_stage) {
        case Stage_1: ActivateWait(); break;
        case Stage_2:
            m_bPlayed1 = true;
            m_bPlayed2 = m_bPlayed3 = false;
            m_timer = 0.0f;
            ActivateMoveToCenter();
            break;
        case Stage_3:
            Banter(pExtraTaunt[0]);
            Banter(pExtraTaunt[0]);
            m_bPlayed1 = m_bPlayed2 = m_bPlayed3 = false;
            ActivateTaunt();
            break;
        default: break;
    }
    if (m_pOwner) m_startPos = m_pOwner->GetPos();
    TargetClosestEnemy();
    return true;
}

AIAction::Status Varkos_Fight::Process() {
    // The child runs first so that the rules judge this frame's result. Its status becomes the
    // fight's own until a rule starts another child, which sets it back to Active.
    if (m_pActiveAction) m_status = m_pActiveAction->Process();
    CheckForTransition();
    return m_status;
}

void Varkos_Fight::Deactivate() {
    EndChild();
    m_status = Finished;
}

void Varkos_Fight::EndChild() {
    // Clearing the pointer loses which child ended, so the rules copy it before calling this.
    if (m_pActiveAction) m_pActiveAction->Deactivate();
    m_pActiveAction = nullptr;
}

void Varkos_Fight::DoCustomAttack() {
    switch (m_stage) {
        case Stage_1: ActivateForcePush(); break;
        case Stage_2:
        case Stage_3: ActivateMorrakLightning(); break;
        default: break;
    }
}

void Varkos_Fight::Start(AIAction* child) {
    // The child is activated without becoming the brain's current action, because this fight must
    // stay the one being processed. The base Activate is called by its qualified name: the
    // override would play the stage's opening again. It also resets the status to Active, without
    // which the last child's end would be seen again.
    child->Activate(false);
    m_pActiveAction = child;
    AIAction::Activate(true);
}

// Child-starting operations.

void Varkos_Fight::ActivateTaunt() {
    TargetClosestEnemy();
    const Taunt* taunt = m_pData ? &m_pData->taunt : nullptr;
    const int count = taunt ? taunt->animCount : 0;
    // No taunt animations: the taunt ends at once and the rule moves on next frame.
    if (count <= 0) {
        m_emote.Reset();
        m_emote.m_status = Finished;
        // The emote still becomes the active child, so the stage rule can recognise it as the one
        // that ended.
        m_pActiveAction = &m_emote;
        AIAction::Activate(true);
        return;
    }
    // Brings an index beyond the list back to the first animation. The draw at the end then steps
    // forward and wraps: with 3 animations, index 2 and a step of 1 give 0.
    if (m_lastTaunt >= count) m_lastTaunt = 0;
    m_emote.Reset();
    m_emote.SetParameters(taunt->pAnimName[m_lastTaunt], m_pOwner ? m_pOwner->GetTarget() : nullptr, kTauntTime);
    Start(&m_emote);
    // One animation: no draw (the step would be a division by zero).
    if (count > 1) m_lastTaunt = (m_lastTaunt + QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, count)) % count;
}

void Varkos_Fight::ActivateWait() {
    m_wait.Reset();
    m_wait.SetWaitTime(QVRand_Float(&gViewSeed, 3.0f, 8.0f));
    Start(&m_wait);
}

void Varkos_Fight::ActivateForcePush() {
    GameEntity* target = nullptr;
    if (m_pVarkos && m_pVarkos->pTargetting) {
        const GameEntityHandle& h = m_pVarkos->pTargetting->targetDataAttack.hCurrentForceTarget;
        if (h.IsValid()) target = h.pEntity;
    }
    m_push.Reset();
    m_push.m_bAutoTerminate = true;
    m_push.SetTarget(target, kPushRange, false);
    Start(&m_push);
}

void Varkos_Fight::ActivateMoveToCenter() {
    if (GameEntity* centre = World::Find(kBossArenaCentreId))
        if (centre->pLocalToWorld) m_startPos = centre->pLocalToWorld->Translation3();
    // Reset comes before the parameters and Start comes last, the order in which a reused action
    // is restarted.
    m_move.Reset();
    m_move.SetTargetPos(m_startPos, kCentreArrival, false);
    Start(&m_move);
}

void Varkos_Fight::ActivateForceBlast(bool large) {
    m_blast.Reset();
    m_blast.SetParameters(large);
    Start(&m_blast);
}

void Varkos_Fight::ActivateCombat() {
    TargetClosestEnemy();
    m_combat.Reset();
    m_combat.SetParameters(m_pOwner ? m_pOwner->GetTarget() : nullptr, kCombatTime, false, false);
    Start(&m_combat);
}

void Varkos_Fight::ActivateMorrakLightning() {
    if (GameEntity* fight = m_pVarkos ? SwordBoss_FightEntity(m_pVarkos->m_fightStage) : nullptr)
        fight->GenerateEvent("ActivateMorrakLightning");
    TargetClosestEnemy();
    m_lighting.Reset();
    Start(&m_lighting);
}

void Varkos_Fight::ActivateFightState() {
    if (GameEntity* fight = m_pVarkos ? SwordBoss_FightEntity(m_pVarkos->m_fightStage) : nullptr)
        fight->GenerateEvent("ActivateFightState");
    ActivateMoveToCenter();
    // The counter holds the next step, not the running one: the walk has just begun, so the blast
    // is what follows it.
    m_FightState = FIGHTSTATE_ForcePush;
}

bool Varkos_Fight::UpdateFightState() {
    const int s = m_FightState;
    if (s == FIGHTSTATE_None) return false;
    // The step is advanced before the current one is carried out. From 2, the first call stores 3
    // and starts the blast, the second stores 4 and starts lightning, and the third finds 4,
    // returns to None and leaves the choice to the stage rule.
    m_FightState = s + 1;
    switch (s) {
        case FIGHTSTATE_MoveToCentre: return true;
        case FIGHTSTATE_ForcePush: ActivateForceBlast(true); return true;
        case FIGHTSTATE_Lightning: ActivateMorrakLightning(); return true;
        default: m_FightState = FIGHTSTATE_None; return false;
    }
}

// Stage rules.

void Varkos_Fight::CheckForTransition() {
    switch (m_stage) {
        case Stage_1: Stage1Transitions(); break;
        case Stage_2: Stage23Transitions(false); break;
        case Stage_3: Stage23Transitions(true); break;
        default: break;
    }
}

void Varkos_Fight::Stage1Transitions() {
    // Anything but Active counts as an end, so a failed child moves the stage on just as a
    // finished one does.
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    EndChild();
    if (ended == &m_wait) {
        Banter(pTaunt[0]);
        ActivateTaunt();
    } else if (ended == &m_emote || ended == &m_move) {
        ActivateWait();
    } else if (ended == &m_push) {
        ActivateTaunt();
    }
}

void Varkos_Fight::Stage23Transitions(bool third) {
    m_timer += gUpdateTimeDelta;
    if (!m_pVarkos) return;
    // The boss's count is a float and is truncated here, so a change from 1.0 to 1.5 is not yet a
    // new hit.
    const int h = (int)m_pVarkos->m_numHits;
    if (h != m_numHits) {
        if (!third) {
            // A hit taken while flinching is answered once the flinch is over.
            if (m_pVarkos->pSM && m_pVarkos->pSM->iState == ACTORSTATE_Flinch) return;
            // Stored only after the flinch test, so a postponed hit still differs on the next
            // frame.
            m_numHits = h;
            EndChild();
            ActivateTaunt();
            Banter(m_pVarkos->m_numHits == 2.0f ? pExtraTaunt[1] : pTaunt[2]);
        } else {
            if (h == 2 && !m_bPlayed2) {
                Banter(pExtraTaunt[1]);
                m_bPlayed2 = true;
            } else {
                Banter(pTaunt[2]);
            }
            m_numHits = h;
            EndChild();
            ActivateFightState();
        }
    } else if (m_pVarkos->m_bAttacked && m_FightState == FIGHTSTATE_None &&
               (m_pActiveAction == &m_wait || m_pActiveAction == &m_move ||
                (m_pActiveAction == &m_combat && m_timer > kCombatGrace))) {
        // Combat is broken off only after the grace period: at 4 seconds it goes on, at 5.5 it
        // gives way. A wait or walk yields at once.
        EndChild();
        ActivateFightState();
    }
    // A child started above has set the status to Active, so one frame never handles both a hit
    // and an ended child.
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    EndChild();
    if (UpdateFightState()) return;
    if (ended == &m_combat) {
        ActivateFightState();
    } else if (ended == &m_blast || ended == &m_throw) {
        if (third || m_timer > kCombatGrace) {
            Banter(pTaunt[1]);
            if (!third) m_timer = 0.0f;
        }
        ActivateTaunt();
    } else if (ended == &m_emote) {
        const QVVector3 d = m_pVarkos->GetPosition() - m_startPos;
        // Compares squares to avoid a root: an offset of (60, 60, 0) gives 7200, below 10000, so
        // combat starts, while (80, 80, 0) gives 12800 and a walk. Stage 3 walks regardless.
        if (third || d.MagSquared() >= kCentreArrival * kCentreArrival) {
            ActivateMoveToCenter();
        } else {
            ActivateCombat();
            m_timer = 0.0f;
        }
    } else {
        ActivateCombat();
        m_timer = 0.0f;
    }
}
