/*
 * Moves an entity's animator through a set of named states. A state plays its animation a number
 * of times, waits out a delay, and then a weighted random draw picks the next one. Resolve has to
 * run first, since it finds the animations, compiles the scripts and enters the first state; until
 * then Update has no state to work on. Changes of state go through PlayState, whether they come
 * from Update or from a message.
 */
#include "game/Entities/PropertyKinds/Property_AnimPlayer.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"

namespace {

Animator* AnimatorOf(const Property* p) { return p->pEntity ? p->pEntity->pAnimator : nullptr; }

// Does nothing without an animation, so a state that has none leaves the previous animation in
// place. A speed of 0 holds the animation still, which MessageHandler_Off uses.
void ClearAndSet(Animator* a, QVAnim* anim, float speed, float tween) {
    if (!a || !a->pAnimScr || !anim) return;
    a->pCurrentSequencer = nullptr;
    a->pAnimScr->SetAnim(anim, speed, tween, 0, -1);
}

}  // namespace

bool Property_AnimPlayer::CreateReflect() { return MakeReflect<PropertyReflect_AnimPlayer>(); }

// Clearing m_bIsResolved lets Resolve run again. The script array is dropped without being freed,
// so a used component needs Deinit first.
void Property_AnimPlayer::Init() {
    m_iCycleCounter = 0;
    m_fDelayTimer = 0.0f;
    m_pCurrentState = nullptr;
    m_fAnimationPosition = m_fLastAnimationPosition = m_fTweenTime = 0.0f;
    m_bIsResolved = false;
    m_ppScripts = nullptr;
}

void Property_AnimPlayer::Deinit() {
    const PropertyReflect_AnimPlayer* r = Record();
    if (m_ppScripts && r) {
        // Each state owns two scripts, so iStateCount must still be what it was when Resolve
        // allocated the array.
        for (int i = 0; i < 2 * r->iStateCount; i++) ScriptManager::Destroy(&m_ppScripts[i]);
    }
    QVH_FREE(m_ppScripts, __FILE__, __LINE__);
    m_ppScripts = nullptr;
}

// The state's index comes from its address, so it must lie in the record's own array. State 3 has
// its enter script at 6 and its exit script at 7.
Script* Property_AnimPlayer::EnterScript(const AnimPlayer_State* s) const {
    return m_ppScripts ? m_ppScripts[2 * (s - Record()->pStates)] : nullptr;
}

Script* Property_AnimPlayer::ExitScript(const AnimPlayer_State* s) const {
    return m_ppScripts ? m_ppScripts[2 * (s - Record()->pStates) + 1] : nullptr;
}

// The first match wins when two states have the same name.
AnimPlayer_State* Property_AnimPlayer::FindState(const char* name) {
    PropertyReflect_AnimPlayer* r = Record();
    if (!name || !r) return nullptr;
    for (int i = 0; i < r->iStateCount; i++) {
        const char* n = r->pStates[i].Name();
        if (n && QVString_CaseCompare(n, name) == 0) return &r->pStates[i];
    }
    return nullptr;
}

// Takes weights off a random draw until it is used up. With weights 1 and 3 (total 4), a draw of
// 2.5 leaves 1.5 after the first and falls below 0 at the second, which is chosen. Null comes back
// if the total exceeds the sum of the weights and the draw lands in the excess.
AnimPlayer_Transition* Property_AnimPlayer::SelectTransition(AnimPlayer_Transition* t, int count, float total) {
    if (count < 1 || !t) return nullptr;
    float r = QVRand_Float(&gViewSeed, 0.0f, total);
    for (int i = 0; i < count; i++) {
        r -= t[i].fWeight;
        if (r <= 0.0f) return &t[i];
    }
    return nullptr;
}

// A transition whose state is not found keeps its weight in the total, so it can still be drawn;
// the callers check pResolvedState for that.
void Property_AnimPlayer::ResolveTransition(AnimPlayer_Transition* t, int count, float* total) {
    *total = 0.0f;
    for (int i = 0; i < count; i++) {
        t[i].pResolvedState = FindState(t[i].pToState);
        *total += t[i].fWeight;
    }
}

void Property_AnimPlayer::Resolve() {
    if (m_bIsResolved) return;
    // Set before the checks, so an entity without an animator is not tried again until Init.
    m_bIsResolved = true;
    Animator* a = AnimatorOf(this);
    PropertyReflect_AnimPlayer* r = Record();
    if (!a || !r) return;
    // States, animations and totals are written into the record, while the compiled scripts belong
    // to this component.
    ResolveTransition(r->pTransitions, r->iTransitionCount, &r->fTransitionWeightTotal);
    if (r->iStateCount > 0) {
        m_ppScripts = static_cast<Script**>(QVH_ALLOC(sizeof(Script*) * 2 * r->iStateCount, __FILE__, __LINE__));
        for (int i = 0; m_ppScripts && i < r->iStateCount; i++) {
            AnimPlayer_State& s = r->pStates[i];
            ResolveTransition(s.pTransitions, s.iTransitionCount, &s.fTransitionWeightTotal);
            s.pAnim = a->FindAnim(s.pAnimName);
            m_ppScripts[2 * i] = ScriptManager::Compile(s.pScriptOnEnter);
            m_ppScripts[2 * i + 1] = ScriptManager::Compile(s.pScriptOnExit);
        }
    }
    const float phase = QVRand_Float(&gViewSeed, r->fPhaseMin, r->fPhaseMax);
    // The first state: the first of the array, or one drawn over the global
    // transitions; a draw that gives no state keeps the first of the array.
    AnimPlayer_State* first = r->iStateCount > 0 ? &r->pStates[0] : nullptr;
    if (r->iTransitionCount > 0) {
        AnimPlayer_Transition* t = SelectTransition(r->pTransitions, r->iTransitionCount, r->fTransitionWeightTotal);
        if (t && t->pResolvedState) first = t->pResolvedState;
    }
    // Comes after the compiling, or the first state's enter script would not run.
    if (first) PlayState(first, 0.0f, phase);
    // PlayState ignores its last argument, so the phase takes effect through this field, where
    // MessageHandler_On can start from it.
    m_fLastAnimationPosition = m_fAnimationPosition = phase;
}

// The exit script runs while the old state is still current, and the enter script runs once the
// fields describe the new one. Going from a state to itself runs both.
void Property_AnimPlayer::PlayState(AnimPlayer_State* state, float tween, float) {
    if (!state) return;
    if (m_pCurrentState)
        if (Script* exit = ExitScript(m_pCurrentState)) ScriptManager::Run(exit, pEntity, this);
    m_pCurrentState = state;
    m_iCycleCounter = state->iPlayCount;
    m_fDelayTimer = state->fDelayTime + QVRand_Float(&gViewSeed, 0.0f, state->fDelayRandomTime);
    m_fTweenTime = tween;
    // With this flag the state is only noted, and its animation waits for MessageHandler_On.
    if (!Record()->bAnimationsPlayedWithMessageHandlers)
        ClearAndSet(AnimatorOf(this), state->pAnim, state->fSpeedMultiplier, tween);
    if (Script* enter = EnterScript(state)) ScriptManager::Run(enter, pEntity, this);
}

void Property_AnimPlayer::Update() {
    if (!IsEnabled()) return;
    Animator* a = AnimatorOf(this);
    if (!a) return;
    QVAnimScript* s = a->pAnimScr;
    if (s) m_fAnimationPosition = s->currAnim.relPos;
    // A speed of 0 means paused: neither the cycles nor the delay go on.
    if (!s || s->speedMultiplier == 0.0f || !m_pCurrentState) return;
    AnimPlayer_State* cur = m_pCurrentState;
    // With a play count of 2, the first finish leaves 1 and restarts the animation without a
    // tween; the second leaves 0 and goes on to the delay in the same update. A count of 0 skips
    // the wait for the animation.
    if (m_iCycleCounter != 0 && a->IsFinished()) {
        m_iCycleCounter--;
        if (m_iCycleCounter != 0 && cur->pAnim) {
            a->pCurrentSequencer = nullptr;
            s->SetAnim(cur->pAnim, cur->fSpeedMultiplier, 0.0f, 0, -1);
        }
    }
    if (m_iCycleCounter != 0) return;
    // A delay of 0.05 with steps of 0.03 takes two updates to fall below 0, and the third picks
    // the transition.
    if (m_fDelayTimer > 0.0f) {
        m_fDelayTimer -= gUpdateTimeDelta;
        return;
    }
    const PropertyReflect_AnimPlayer* r = Record();
    if (r->bAnimationsPlayedWithMessageHandlers) return;
    // The state's own transitions replace the record's global ones and are not mixed with them.
    AnimPlayer_Transition* t =
        cur->iTransitionCount > 0 ? SelectTransition(cur->pTransitions, cur->iTransitionCount, cur->fTransitionWeightTotal)
                                  : SelectTransition(r->pTransitions, r->iTransitionCount, r->fTransitionWeightTotal);
    // A transition that names no state leaves the player where it is.
    if (t && t->pResolvedState && !cur->bStopAtEnd) PlayState(t->pResolvedState, t->fTweenTime, 0.0f);
}

void Property_AnimPlayer::MessageHandler_On() {
    Animator* a = AnimatorOf(this);
    if (!a || !m_pCurrentState) return;
    const float start = Record()->bPlayFromLastAnimationPosition ? m_fLastAnimationPosition : 0.0f;
    a->PlayAnim(m_pCurrentState->pAnim, m_fTweenTime, m_pCurrentState->fSpeedMultiplier, 0.0f, start);
    // The paused animation is the current one: a restart puts it back at its start.
    if (start <= 0.0f && a->pAnimScr && m_pCurrentState->pAnim) a->pAnimScr->JumpToPos(0.0f, -1);
}

void Property_AnimPlayer::MessageHandler_Off() {
    Animator* a = AnimatorOf(this);
    if (!a) return;
    if (m_pCurrentState) ClearAndSet(a, m_pCurrentState->pAnim, 0.0f, m_fTweenTime);
    // Keeps the position Update last saw, so that MessageHandler_On can resume there if the record
    // asks for it.
    m_fLastAnimationPosition = m_fAnimationPosition;
}

// An unknown name leaves the current state playing.
void Property_AnimPlayer::MessageHandler_PlayAnimation(MsgPlayAnimation* msg) {
    if (AnimPlayer_State* s = FindState(msg->pAnim)) PlayState(s, Record()->fMessageTweenTime, 0.0f);
}

void Property_AnimPlayer::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On:
        case MSG_TrapOn:
        case MSG_WarningOn:
            MessageHandler_On();
            break;
        case MSG_Off:
        case MSG_TrapOff:
        case MSG_WarningOff:
            MessageHandler_Off();
            break;
        case MSG_PlayAnimation:
            MessageHandler_PlayAnimation(static_cast<MsgPlayAnimation*>(msg));
            break;
        default:
            break;
    }
    // The base class gets each message too, after this class has acted on it.
    Property::Message(msg);
}
