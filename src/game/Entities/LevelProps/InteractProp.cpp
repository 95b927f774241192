/*
 * Takes a usable prop through idle, enter, interact, exit and success animations. MSG_Interacting
 * starts a use: it answers the sender, takes the prop off the interact targets and sets the timer,
 * and Update then moves from stage to stage as animations end and the time runs out. A console
 * hack, if the prop has one, holds the interact stage while it is active and decides whether
 * success is played. LoadDone has to find the animations before a stage can be played.
 */
#include "game/Entities/LevelProps/InteractProp.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/PropertyKinds/Property_ConsoleHack.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "game/Properties/Properties.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

const EnumReflect ActorTypeTable[] = {
    {"AT_Actor", AT_Actor}, {"AT_Vardan", AT_Vardan}, {"AT_Vehicle", AT_Vehicle}, {nullptr, 0}};
const int ActorTypeFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL_BASE(InteractPropTemplateReflect, INTERACTPROPTEMPLATEREFLECT_FIELDS,
                               DestructableTemplateReflect)

bool InteractPropDescriptor::CreateReflect() {
    pReflect = QV_NEW InteractPropTemplateReflect;
    return pReflect != nullptr;
}

bool InteractProp::CreateReflect() {
    // The prop has no instance fields of its own, so the plain destructable record is enough; its
    // settings come from the template.
    pReflect = QV_NEW DestructableReflect;
    return pReflect != nullptr;
}

bool InteractProp::InteractTimeCompleted() { return m_bInteractFinished; }

const InteractPropTemplateReflect* InteractProp::GetInteractTemplate() { return GetTemplateReflect(); }

void InteractProp::PlayStage(int stage, QVAnim* anim) {
    // The stage is recorded before the checks, so a stage without an animation is still entered
    // and Update goes on from it.
    eCurrentAnimationStage = stage;
    if (!anim || !pAnimator || !pAnimator->pAnimScr) return;
    pAnimator->pCurrentSequencer = nullptr;
    pAnimator->pAnimScr->SetAnim(anim, 1.0f, 0.1f, 0, -1);
}

void InteractProp::LoadDone() {
    Destructable::LoadDone();
    m_ignoreTriggerMessage = false;
    vTargetDir = QVVector3::zero;
    auto* t = const_cast<InteractPropTemplateReflect*>(GetTemplateReflect());
    auto* d = static_cast<InteractPropDescriptor*>(pDescriptor);
    if (t && t->pRefPointName && pModel) {
        int index = -1;
        // The index is kept in the descriptor, and -1 marks a missing reference point; the
        // MSG_Interacting handler tests for it.
        d->refPointIndex = QVModel_RefPointExists(pModel, t->pRefPointName, &index) ? index : -1;
    }
    m_ignoreActorType = t ? (int)t->eIgnoreActorType : -1;
    m_pConsoleHack = pProperties ? dynamic_cast<Property_ConsoleHack*>(pProperties->Find("ConsoleHack")) : nullptr;
    m_enablePrompt = true;
    if (t) {
        QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
        auto find = [&](const char* name) { return script && name ? QVAnimDataSet_FindAnim(script, name) : nullptr; };
        // The results are stored in the template record, which is why its const is cast away
        // above. A missing script or name gives null.
        t->pIdleAnimation = find(t->IdleAnimationName);
        t->pEnterAnimation = find(t->EnterAnimationName);
        t->pInteractAnimation = find(t->InteractAnimationName);
        t->pExitAnimation = find(t->ExitAnimationName);
        t->pSuccessAnimation = find(t->SuccessAnimationName);
    }
    PlayStage(AnimationStage_Idle, t ? t->pIdleAnimation : nullptr);
    m_fInteractTime = t ? t->interactTime : 1.0f;
    m_bInteractFinished = false;
}

void InteractProp::Update() {
    const InteractPropTemplateReflect* t = GetTemplateReflect();
    if (pAnimator && t) {
        const bool ended = pAnimator->IsFinished();
        switch (eCurrentAnimationStage) {
            case AnimationStage_Idle:
                if (ended) PlayStage(AnimationStage_Idle, t->pIdleAnimation);
                break;
            case AnimationStage_Enter:
                if (ended) PlayStage(AnimationStage_Interact, t->pInteractAnimation);
                break;
            case AnimationStage_Interact:
                // The time counts from the use itself and so includes the enter animation. With
                // interactTime 2.0, an enter of 0.5 and an interact of 1.0 seconds, the animation
                // ends at 1.5 and starts again, and is cut short by the exit just after 2.0.
                if (ended || m_fInteractTime < 0.0f) {
                    // An active hack keeps the prop in this stage even when its time has run out.
                    if (m_pConsoleHack && m_pConsoleHack->m_bActive) {
                        PlayStage(AnimationStage_Interact, t->pInteractAnimation);
                    } else if (m_fInteractTime < 0.0f) {
                        m_bInteractFinished = true;
                        PlayStage(AnimationStage_Exit, t->pExitAnimation);
                    } else if (m_fInteractTime > 0.0f) {
                        PlayStage(AnimationStage_Interact, t->pInteractAnimation);
                    }
                }
                break;
            case AnimationStage_Exit:
                if (ended) {
                    // A prop without a hack always counts as a success; with one, the game must
                    // have been won.
                    const bool success = !m_pConsoleHack || m_pConsoleHack->m_hasWonGame;
                    if (t->pSuccessAnimation && success)
                        PlayStage(AnimationStage_Success, t->pSuccessAnimation);
                    else
                        PlayStage(AnimationStage_Idle, t->pIdleAnimation);
                }
                break;
            default:
                break;
        }
    }
    // Runs in idle too, so the value is meaningless between uses until MSG_Interacting sets it
    // again.
    m_fInteractTime -= gUpdateTimeDelta;
    Destructable::Update();
}

void InteractProp::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_Interacting: {
            auto* m = static_cast<MsgInteracting*>(msg);
            // A console hack is started, or ended, by whoever is not a hero.
            auto* sender = dynamic_cast<Actor*>(m->m_pSender);
            if (sender && m_pConsoleHack && sender->eActorType != AT_Vardan) {
                if (m->m_bStopInteracting) {
                    // Ending the hack leaves the switch before m_bSuccessful is set, so a stop
                    // request is not answered as a new use.
                    m_pConsoleHack->ExitGame(true);
                    break;
                }
                m_pConsoleHack->Activate(sender, this, false);
            }
            if (m->m_bStopInteracting) break;
            m->m_bSuccessful = true;
            const int ref = static_cast<InteractPropDescriptor*>(pDescriptor)->refPointIndex;
            // Without a reference point m_targetPos keeps what the sender put there.
            if (ref > -1 && pModel) QVModel_CalculateRefPointWorldPosition(pModel, ref, &m->m_targetPos);
            SetEventDestroyOverride(true);
            // The prop is already off the list when it is used again before being put back, hence
            // the test before removing.
            if (World* w = World::Get())
                if (w->BroadcastListExists(this, MLT_InteractTargets)) w->BroadcastListRemove(this, MLT_InteractTargets);
            m_enablePrompt = false;
            const InteractPropTemplateReflect* t = GetTemplateReflect();
            // The interaction lasts its whole time from this use on, however
            // long the prop stood idle before it.
            m_fInteractTime = t ? t->interactTime : 1.0f;
            m_bInteractFinished = false;
            if (t && t->pEnterAnimation) PlayStage(AnimationStage_Enter, t->pEnterAnimation);
            break;
        }
        case MSG_Trigger:
            // The flag swallows a single trigger, which brings the prompt back instead of raising
            // "onEnd"; the next trigger raises it again.
            if (m_ignoreTriggerMessage) {
                m_ignoreTriggerMessage = false;
                m_enablePrompt = true;
            } else {
                GenerateEvent("onEnd");
            }
            break;
        case MSG_IsTypeInteract:
            static_cast<MsgIsType*>(msg)->m_pEntity = this;
            break;
        default:
            break;
    }
    Destructable::Message(msg);
}
