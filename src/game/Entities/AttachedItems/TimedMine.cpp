/*
 * Runs a mine whose fuse starts when it opens. OpenState loads m_timer from m_maxTime and enters
 * MS_Activated; ActivatedState then spends that timer frame by frame, drives the model's colour
 * from it, starts the closing animation the descriptor looked up at load, and calls Explode. A
 * pushed mine can also end early, when EnemyNear finds someone in reach.
 */
#include "game/Entities/AttachedItems/TimedMine.h"

#include <cmath>

#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Core/EntityQueries.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(TimedMineTemplateReflect, TIMEDMINETEMPLATEREFLECT_FIELDS, MineTemplateReflect)

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kAnimFramesPerSecond = 30.0f;

}  // namespace

bool TimedMineDescriptor::CreateReflect() {
    pReflect = QV_NEW TimedMineTemplateReflect;
    return pReflect != nullptr;
}

void TimedMineDescriptor::LoadDone() {
    MineDescriptor::LoadDone();
    const TimedMineTemplateReflect* t = static_cast<const TimedMineTemplateReflect*>(pReflect);
    // Stays null when the script, the record or the name is missing; ActivatedState then counts
    // down without the closing animation.
    m_pSpin = pAnimScr && t && t->pSpinName ? QVAnimDataSet_FindAnim(pAnimScr, t->pSpinName) : nullptr;
}

bool TimedMine::CreateReflect() {
    pReflect = QV_NEW TimedMineReflect;
    return pReflect != nullptr;
}

TimedMineTemplateReflect* TimedMine::GetTimedTemplate() const {
    return dynamic_cast<TimedMineTemplateReflect*>(GetMineTemplate());
}

void TimedMine::Init() {
    Mine::Init();
    m_timer = m_sinValue = 0.0f;
}

void TimedMine::LoadDone() {
    Mine::LoadDone();
    const TimedMineTemplateReflect* t = GetTimedTemplate();
    m_maxTime = t ? t->maxTime : 0.0f;
}

void TimedMine::OpenState() {
    m_timer = m_maxTime;
    m_state = MS_Activated;
    m_sinValue = 0.0f;
}

bool TimedMine::EnemyNear() const {
    TeamManager* teams = TeamManager::Get();
    const MineTemplateReflect* t = GetMineTemplate();
    if (!teams || !t || !pLocalToWorld) return false;
    const QVVector3 at = pLocalToWorld->Translation3();
    // The thrower's allies are spared while the thrower is known.
    const GameEntity* thrower = m_hIgnoreProp.IsValid() ? m_hIgnoreProp.pEntity : nullptr;
    const Team* own = thrower && thrower->pTeamData ? thrower->pTeamData->pTeam : nullptr;
    const float reachSq = t->explosionRadius * t->explosionRadius;
    for (int id = 0; id < teams->GetNumTeams(); id++) {
        const Team* team = teams->GetTeam(id);
        if (!team) continue;
        // An alliance entry of 1 spares that whole team. Without a known thrower own is null and
        // no team is spared.
        if (own && own->pAlliance && own->pAlliance[team->uniqueID] == 1) continue;
        for (int i = 0; i < team->numActivteMembers; i++) {
            const GameEntity* e = team->pList[i].pProp;
            if (!e || !e->pLocalToWorld || !Entity_IsEnabledInWorkingChunk(e)) continue;
            if ((e->pLocalToWorld->Translation3() - at).MagSquared() < reachSq) return true;
        }
    }
    return false;
}

void TimedMine::ActivatedState() {
    const TimedMineTemplateReflect* t = GetTimedTemplate();
    if (!t) return;
    const float dt = gUpdateTimeDelta;
    // The half period shortens as the count-down runs out.
    const float left = m_maxTime > 0.0f ? m_timer / m_maxTime : 0.0f;
    // The phase gains pi, one full flash, each time dt adds up to s. With the default record s is
    // 5.0 at the start, 2.6 at half the count and close to 0.2 at the end.
    const float s = t->minFlashSpeed + left * (t->maxFlashSpeed - t->minFlashSpeed);
    if (s > 0.0f) m_sinValue += dt * kPi / s;
    m_timer -= dt;
    // Full colour at phase 0, black at pi / 2, full again at pi.
    const float c = 1.0f - std::fabs(std::sin(m_sinValue));
    if (pModel) QVModel_SetColor(pModel, QVVector4(c, c, c, 1.0f));
    // The count-down runs at twice the frame time.
    m_timer -= dt;
    if (m_timer <= 0.0f) {
        Explode();
        // Leaves before the proximity test below, which could call Explode a second time.
        return;
    }
    const TimedMineDescriptor* d = dynamic_cast<const TimedMineDescriptor*>(pDescriptor);
    QVAnim* spin = d ? d->m_pSpin : nullptr;
    QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
    // Starts once the time left fits inside the animation: 60 frames at 30 a second give 2.0, so
    // it begins when m_timer is at 2.0 or less. The currAnim test keeps it from restarting every
    // frame.
    if (spin && script && script->currAnim.pQVAnim != spin && spin->totalFrames / kAnimFramesPerSecond >= m_timer)
        pAnimator->PlayAnim(spin, 0.0f, 1.0f, 0.0f, -1.0f);
    if (m_pushed > 0.0f && EnemyNear()) Explode();
}
