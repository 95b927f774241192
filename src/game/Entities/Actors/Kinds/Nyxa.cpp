/*
 * Layers a boss's reactions over the sword hero: incoming messages are answered or passed down to
 * Vardan, and damage changes health, hit count and state in one pass. The template record tunes
 * that pass and may be null, so its readers carry fallbacks. The hit count, stage and attacked
 * flag are shared with the fight goal, while the emote state turns animation events into numbered
 * summon events.
 */
#include "game/Entities/Actors/Kinds/Nyxa.h"

#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/core/QVString.h"
#include "qv/render/QVAnimScript.h"

REFLECT_RECORD_REFLECTALL_BASE(NyxaTemplateReflect, NYXATEMPLATEREFLECT_FIELDS, VardanTemplateReflect)

bool NyxaDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW NyxaTemplateReflect); }

bool Nyxa::CreateReflect() {
    pReflect = QV_NEW NyxaReflect;
    return pReflect != nullptr;
}

const NyxaTemplateReflect* Nyxa::GetNyxaTemplateReflect() const {
    // The dynamic_cast guards the static_cast: under a descriptor of another type the record would
    // not be a Nyxa record, so callers get null.
    return dynamic_cast<NyxaDescriptor*>(pDescriptor) ? static_cast<const NyxaTemplateReflect*>(GetTemplateReflect())
                                                      : nullptr;
}

void Nyxa::Init() {
    Actor::Init();
    m_currentSummon = 0;
    m_stage = 0;
    m_numHits = 0.0f;
    m_bAttacked = false;
    m_fightStage = nullptr;
}

void Nyxa::Update() {
    Vardan::Update();
    // Cleared after the base update, so code run inside that update still sees a hit taken since
    // the previous frame.
    m_bAttacked = false;
}

void Nyxa::Message(QVMessage* msg) {
    const NyxaTemplateReflect* t = GetNyxaTemplateReflect();
    switch (msg->eType) {
        case MSG_AreYouAttackable:
            // The actor's handler fills in the answer first; the force blast or a zero bAttackable
            // then overrides it by clearing the attack types.
            MessageHandler_AreYouAttackable(static_cast<MsgAreYouAttackable*>(msg));
            if ((pSM && pSM->iState == ACTORSTATE_ForceBlast) || (t && t->bAttackable == 0))
                static_cast<MsgAreYouAttackable*>(msg)->uAttackTypes = 0;
            return;
        case MSG_Damage: MessageHandler_Damage(static_cast<MsgDamage*>(msg)); return;
        case MSG_ReSpawn: SwordBoss_ReSpawn(this, static_cast<MsgReSpawn*>(msg)); return;
        default: Vardan::Message(msg); return;
    }
}

// A sword hit is applied once: the blade's own pass below damages the boss,
// counts the part of a hit and, at the end, awards the force points for it.
void Nyxa::MessageHandler_Damage(MsgDamage* msg) {
    if (pSM && pSM->iState >= 0 && TestStateFlagsAny(6)) return;
    const NyxaTemplateReflect* t = GetNyxaTemplateReflect();
    m_bAttacked = true;
    const float before = m_health;
    const bool blade = msg->type == DamageType_Blade;
    if (blade) {
        const float h = m_health;
        Actor::MessageHandler_Damage(msg);
        // Read after the actor's handler has dealt with the hit, so the flinch count and state are
        // current; with the default maxFlinches of 3, a flinch at a count of 3 becomes a blast.
        if (t && Actor::m_numFlinches >= t->maxFlinches && pSM && pSM->iState == ACTORSTATE_Flinch)
            SetState(ACTORSTATE_ForceBlast);
        if (m_health < h) m_numHits += t ? t->percentBladeHit : 0.3f;
    }
    const GameEntity* owner = msg->pOwner;
    const GameEntityDescriptor* ownerType = owner ? dynamic_cast<const GameEntityDescriptor*>(owner->pDescriptor) : nullptr;
    if (ownerType && ownerType->Template() && (ownerType->Template()->gameEntityFlags & GEFLAG_Mekkan)) {
        m_bHitByWeaponProjectile = false;
        eLastFlinchReaction = FR_None;
        SetState(ACTORSTATE_Flinch);
        return;
    }
    if (msg->type == DamageType_None) {
        // Just over a quarter: three such hits come to 0.753 of maximum health, four to 1.004.
        msg->fDamageValue = 0.251f * GetMaxHealth();
        msg->bAlwaysTakeDamage = true;
    } else if (t && t->bAttackable == 0) {
        return;
    }
    if (!blade) Actor::MessageHandler_Damage(msg);
    SwordBoss_AwardForcePoints(this, before);
}

void Nyxa::RaiseSummonEvent() {
    GenerateEvent(Str_Printf("Stage%d_Summon%d", m_stage + 1, m_currentSummon + 1));
    // Flips between 0 and 1, so stage 0 raises Stage1_Summon1, then Stage1_Summon2, then
    // Stage1_Summon1 again.
    m_currentSummon = 1 - m_currentSummon;
}

void Nyxa::State_Emote_Update() {
    if (pAnimator && pAnimator->GetEventState("Summon")) RaiseSummonEvent();
    if (GroundAnimFinished(this)) {
        const QVAnim* playing = GroundCurrentAnim(this);
        const bool looping = playing && playing->cycleType == 1;
        // A looping clip keeps finishing, so it ends the emote only once fEmoteDuration has
        // passed; other clips end it at their first finish.
        if (!looping || pSM->fTimeInState >= fEmoteDuration) SetState(ACTORSTATE_Idle);
        return;
    }
    if (pBrain)
        if (GameEntity* target = pBrain->GetTarget()) {
            const QVVector3 d = target->GetPos() - GetPos();
            const float l2 = d.MagSquared();
            if (l2 > 1e-8f) pBrain->SetAbsoluteDirection(d * (1.0f / std::sqrt(l2)));
        }
}
