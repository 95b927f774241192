/*
 * Plays the start, idle, fire and end anims of a shooting actor, either on a layer masked to one
 * bone or on the main animation. The ability's constructor makes masked copies of the first attack
 * set and then the layer; if a precondition fails, it has no layer and its play calls do nothing.
 * RangedFireAnims chooses between the two routes once, when it is made, and sends Play, Plays and
 * Finished down the chosen one. The ability owns the masked copies, so the layer that may be
 * playing them has to go before they are freed.
 */
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Tools/PlayAnim.h"
#include "gameplay/Tools.h"

namespace {

// The model's "none" for a node (-1 here, 65535 in its tables).
bool ValidNode(int node) { return node >= 0 && node != 0xffff; }

void FreePlayAnim(SVRPlayAnim*& p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
    p = nullptr;
}

}  // namespace

RangedAttackAbility::RangedAttackAbility(Actor* owner, bool createLayer) : m_pOwner(owner) {
    const ActorDescriptor* d = owner ? owner->Descriptor() : nullptr;
    const ActorTemplateReflect* t = owner ? owner->GetTemplateReflect() : nullptr;
    if (!createLayer || !d || !d->pAttackAnims || !t || t->attackCount <= 0 || !t->pRangedBone) return;
    int bone = Tools_GetMatchingNodeIndex(owner->pModel, t->pRangedBone);
    if (!ValidNode(bone)) return;
    const QVAnimScript* script = owner->pAnimator ? owner->pAnimator->pAnimScr : nullptr;
    const AttackAnims& first = d->pAttackAnims[0];
    pStart = QVAnimSourceData_CreateMasked(first.pStart, script, &bone, 1, true, false);
    pIdle = QVAnimSourceData_CreateMasked(first.pIdle, script, &bone, 1, true, false);
    pFire = QVAnimSourceData_CreateMasked(first.pFire, script, &bone, 1, true, false);
    pEnd = QVAnimSourceData_CreateMasked(first.pEnd, script, &bone, 1, true, false);
    m_pLayer = owner->CreateAnimationLayer("UpperBodyFire");
}

RangedAttackAbility::~RangedAttackAbility() {
    if (m_pLayer && m_pOwner && m_pOwner->pAnimator) m_pOwner->pAnimator->DestroyLayer(m_pLayer);
    m_pLayer = nullptr;
    FreePlayAnim(pStart);
    FreePlayAnim(pIdle);
    FreePlayAnim(pFire);
    FreePlayAnim(pEnd);
}

// A missing anim never counts as the one playing.
bool RangedAttackAbility::IsAnimActive(SVRPlayAnim* anim) { return anim && m_pLayer && m_pLayer->pPlayAnim == anim; }

// Without a layer the answer is true, so a caller waiting for the end is not held up.
bool RangedAttackAbility::IsAnimFinished() { return !m_pLayer || m_pLayer->IsFinished(); }

void RangedAttackAbility::PlayAnim(SVRPlayAnim* anim) {
    if (m_pLayer && anim) m_pLayer->PlayAnim(anim, 0.0f, 1.0f, 0.0f);
}

void RangedAttackAbility::EnableUpperBody(bool on) {
    // Clearing the layer's pointer after the stop makes IsAnimActive false for each of the four
    // anims.
    if (on || !m_pLayer || !m_pLayer->pPlayAnim) return;
    m_pLayer->pPlayAnim->Stop(false);
    m_pLayer->pPlayAnim = nullptr;
}

// ---------------------------------------------------------------------------
// A burst's anims

namespace {

const AttackAnims& ChosenAttackSet(Actor* a) {
    // Static because the result is a reference that RangedFireAnims keeps in its set member; a
    // local would be gone by then.
    static const AttackAnims none{};
    const ActorDescriptor* d = a->Descriptor();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    const int i = a->m_currentAnimSet;
    // With an attackCount of 3 the indices 0 to 2 are accepted; -1 or 3 gives the empty set.
    return d && d->pAttackAnims && t && i >= 0 && i < t->attackCount ? d->pAttackAnims[i] : none;
}

}  // namespace

RangedFireAnims::RangedFireAnims(Actor* actor)
    : a(actor),
      layered(actor->pRangedAttackAbility && actor->pRangedAttackAbility->m_pLayer ? actor->pRangedAttackAbility
                                                                                    : nullptr),
      set(ChosenAttackSet(actor)) {}

// Needs layered to be set, which Play and Plays test first. The table's order has to match the
// enum Which, as in Whole.
SVRPlayAnim* RangedFireAnims::Upper(Which w) const {
    SVRPlayAnim* const r[] = {layered->pStart, layered->pIdle, layered->pFire, layered->pEnd};
    return r[w];
}

QVAnim* RangedFireAnims::Whole(Which w) const {
    QVAnim* const r[] = {set.pStart, set.pIdle, set.pFire, set.pEnd};
    return r[w];
}

void RangedFireAnims::Play(Which w) const {
    if (layered) layered->PlayAnim(Upper(w));
    else if (a->pAnimator) a->pAnimator->PlayAnim(Whole(w), 0.0f, 1.0f, 1.0f, 0.0f);
}

bool RangedFireAnims::Plays(Which w) const {
    if (layered) return layered->IsAnimActive(Upper(w));
    QVAnim* anim = Whole(w);
    // The null test keeps a missing anim from matching when the actor has no current anim either.
    return anim && GroundCurrentAnim(a) == anim;
}

bool RangedFireAnims::Finished() const { return layered ? layered->IsAnimFinished() : GroundAnimFinished(a); }
