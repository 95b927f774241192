#include "game/Animation/Animator.h"

#include <new>

#include "game/Tools/PlayAnim.h"
#include "gameplay/TZProp.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {
// How long a layer's play-anim takes to mix out.
constexpr float kLayerMixOutTime = 0.2f;

Animation* ScriptAnimation(const QVAnimScript* script) {
    return script && script->pModel ? QVModel_GetAnimation(script->pModel) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void Animator::Init(TZProp* owner, QVAnimScript* script) {
    Init(script ? script : owner->pAnimScr, &owner->lve);
    pOwner = owner;
}

void Animator::Init(QVAnimScript* script, QVVector3* lve) {
    pOwner = nullptr;
    pLayers = nullptr;
    pCurrentSequencer = nullptr;
    pAnimScr = script;
    pLVE = lve;
}

// ---------------------------------------------------------------------------
// Main animation

void Animator::PlayAnim(const QVAnim* anim, float blendTime, float speed, float, float startPos) {
    if (!anim || !pAnimScr) return;
    pCurrentSequencer = nullptr;
    pAnimScr->SetAnim(const_cast<QVAnim*>(anim), speed, blendTime, 0, -1);
    if (startPos > 0.0f) pAnimScr->JumpToPos(startPos, -1);
}

void Animator::PlayAnim(QVAnimSequencer* seq, float, float speed, float, float startPos) {
    if (!seq || !pAnimScr) return;
    pCurrentSequencer = seq;
    pAnimScr->SetMixedAnims(seq->pAnim[0], seq->pAnim[1], 1.0f - seq->fBlendWeight, speed);
    if (startPos > 0.0f) pAnimScr->JumpToPos(startPos, -1);
}

QVAnimSequencer* Animator::CreateSynchedBlend(QVAnim* a, QVAnim* b) {
    void* block = QV_ALLOC(sizeof(QVAnimSequencer));
    if (!block) return nullptr;
    return new (block) QVAnimSequencer{{a, b}, 0.5f};
}

void Animator::DestroySynchedBlend(QVAnimSequencer** pSeq) {
    if (!pSeq || !*pSeq) return;
    QVH_FREE(*pSeq, __FILE__, __LINE__);
    *pSeq = nullptr;
}

void Animator::SetBlend(QVAnimSequencer* seq, float weight) {
    if (!seq) return;
    seq->fBlendWeight = weight;
    if (seq == pCurrentSequencer && pAnimScr) PlayAnim(seq, 0.0f, 1.0f, 1.0f, pAnimScr->currAnim.relPos);
}

void Animator::Update(float) {
    if (!pAnimScr || !pAnimScr->currAnim.pQVAnim) return;
    pAnimScr->Animate(ScriptAnimation(pAnimScr), -1, pLVE);
}

bool Animator::IsFinished() const {
    if (!pAnimScr) return true;
    return (pAnimScr->currAnim.flags & (QVAnimScript_AnimInfo::AF_Finished | QVAnimScript_AnimInfo::AF_Wrapped)) != 0;
}

void Animator::SetSpeedMultiplier(float multiplier) {
    if (pAnimScr) pAnimScr->speedMultiplier = multiplier;
}

QVAnim* Animator::FindAnim(const char* name) const { return pAnimScr ? pAnimScr->GetAnim(name) : nullptr; }

float Animator::GetAnimLength() const {
    const QVAnim* anim = pAnimScr ? pAnimScr->currAnim.pQVAnim : nullptr;
    return anim ? (float)anim->totalFrames / 30.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// Events

int Animator::GetEventState(const char* name) {
    if (!name) return 0;
    for (AnimatorLayer* layer = pLayers; layer; layer = layer->pNext)
        if (layer->IsActive() && layer->pPlayAnim->CheckEvent(name)) return 1;
    return pAnimScr && pAnimScr->CheckEvent(name) ? 1 : 0;
}

int Animator::GetEventState(int eventId) {
    for (AnimatorLayer* layer = pLayers; layer; layer = layer->pNext)
        if (layer->IsActive() && layer->pPlayAnim->CheckEvent(eventId)) return 1;
    return pAnimScr && pAnimScr->CheckEvent(eventId) ? 1 : 0;
}

const char* Animator::GetEventParameter(int eventId, int paramIndex) {
    for (AnimatorLayer* layer = pLayers; layer; layer = layer->pNext)
        if (layer->IsActive() && layer->pPlayAnim->CheckEvent(eventId))
            return layer->pPlayAnim->GetEventParameter(eventId, paramIndex);
    if (pAnimScr && pAnimScr->CheckEvent(eventId)) return pAnimScr->GetEventParameter(eventId, paramIndex);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Layers

AnimatorLayer* Animator::CreateLayer(const char*) {
    void* block = QV_ALLOC(sizeof(AnimatorLayer));
    if (!block) return nullptr;
    AnimatorLayer* layer = new (block) AnimatorLayer{nullptr, this, pLayers};
    pLayers = layer;
    return layer;
}

void Animator::DestroyLayer(AnimatorLayer* layer) {
    if (!layer) return;
    for (AnimatorLayer** link = &pLayers; *link; link = &(*link)->pNext) {
        if (*link == layer) {
            *link = layer->pNext;
            break;
        }
    }
    QVH_FREE(layer, __FILE__, __LINE__);
}

void Animator::DestroyLayers() {
    while (pLayers) DestroyLayer(pLayers);
}

void Animator::UpdateLayers(float, TZProp* prop) {
    if (!pOwner) return;
    const QVVector3 position = pOwner->GetPos();
    // Every layer belongs to this animator: one script, one animation.
    Animation* animation = ScriptAnimation(pAnimScr);
    for (AnimatorLayer* layer = pLayers; layer; layer = layer->pNext)
        if (layer->pPlayAnim) layer->pPlayAnim->Update(animation, &position, 0, true, prop);
}

void AnimatorLayer::PlayAnim(SVRPlayAnim* anim, float mixInTime, float, float) {
    if (!anim) return;
    if (pPlayAnim) pPlayAnim->Stop(false);
    pPlayAnim = anim;
    anim->Start(mixInTime, kLayerMixOutTime);
}

bool AnimatorLayer::IsActive() const {
    return pPlayAnim && pPlayAnim->state != SVRPlayAnim::STATE_Off && pPlayAnim->pAnim;
}

bool AnimatorLayer::IsFinished() const {
    if (!pPlayAnim) return pAnimator ? pAnimator->IsFinished() : true;
    return pPlayAnim->fOldFrame > pPlayAnim->fFrame || pPlayAnim->state == SVRPlayAnim::STATE_Off || !pPlayAnim->pAnim;
}

SVRPlayAnim* QVAnimSourceData_CreateMasked(QVAnim* anim, const QVAnimScript*, int* nodes, int, bool, bool) {
    if (!anim) return nullptr;
    void* block = QV_ALLOC(sizeof(SVRPlayAnim));
    if (!block) return nullptr;
    SVRPlayAnim* playAnim = new (block) SVRPlayAnim;
    playAnim->Init(anim, nodes ? nodes[0] : -1);
    return playAnim;
}

// ---------------------------------------------------------------------------
// Controls

QVAnimControl* Animator::CreateControl(CQVAnimSourceData* src) {
    if (!src) return nullptr;
    void* block = QV_ALLOC(sizeof(QVAnimControl));
    if (!block) return nullptr;
    src->Init(pAnimScr);
    return new (block) QVAnimControl{src};
}

void Animator::DestroyControl(QVAnimControl** pControl) {
    if (pControl && *pControl) QVH_FREE(*pControl, __FILE__, __LINE__);
}

void Animator::EnableControls(bool) {}
