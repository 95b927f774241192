/*
 * Binds one animation script to an owner and keeps its overlay layers in a singly linked list,
 * newest first. Init comes first, since the other calls rely on the pointers it sets. PlayAnim and
 * IsFinished pass straight to the script, while UpdateLayers drives the layers' own play-anims.
 */
#include "game/Animation/Animator.h"

#include <new>

#include "game/Tools/PlayAnim.h"
#include "gameplay/TZProp.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

// The owner must not be null, as its script and root motion are read here. pOwner is set last
// because the other Init clears it.
void Animator::Init(TZProp* owner, QVAnimScript* script) {
    Init(script ? script : owner->pAnimScr, &owner->lve);
    pOwner = owner;
}

// The layer list is reset, not freed, so DestroyLayers has to run before an animator with layers
// is bound again.
void Animator::Init(QVAnimScript* script, QVVector3* lve) {
    pOwner = nullptr;
    pLayers = nullptr;
    pCurrentSequencer = nullptr;
    pAnimScr = script;
    pLVE = lve;
}

AnimatorLayer* Animator::CreateLayer(const char*) {
    AnimatorLayer* layer = new (QV_ALLOC(sizeof(AnimatorLayer))) AnimatorLayer{nullptr, this, pLayers};
    pLayers = layer;
    return layer;
}

void Animator::DestroyLayer(AnimatorLayer* layer) {
    if (!layer) return;
    // Walking the links rather than the layers lets the head and a middle layer be unlinked the
    // same way.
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
    Animation* animation = pAnimScr && pAnimScr->pModel ? QVModel_GetAnimation(pAnimScr->pModel) : nullptr;
    for (AnimatorLayer* layer = pLayers; layer; layer = layer->pNext)
        if (layer->pPlayAnim) layer->pPlayAnim->Update(animation, &position, 0, true, prop);
}

QVAnimSequencer* Animator::CreateSynchedBlend(QVAnim*, QVAnim*) {
    PLACEHOLDER();
    return nullptr;
}
void Animator::DestroySynchedBlend(QVAnimSequencer*) { PLACEHOLDER(); }

void Animator::Update(float) { PLACEHOLDER(); }
int Animator::GetEventState(const char*) {
    PLACEHOLDER();
    return 0;
}
void Animator::PlayAnim(const QVAnim* anim, float blendTime, float speed, float, float startPos) {
    PLACEHOLDER();
    if (!anim || !pAnimScr) return;
    pCurrentSequencer = nullptr;
    pAnimScr->SetAnim(const_cast<QVAnim*>(anim), speed, blendTime, 0, -1);
    // The jump acts on the running animation, so it must follow SetAnim.
    if (startPos > 0.0f) pAnimScr->JumpToPos(startPos, -1);
}

bool Animator::IsFinished() {
    PLACEHOLDER();
    // Without a script this is false.
    return pAnimScr && (pAnimScr->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished);
}
void Animator::SetBlend(QVAnimSequencer*, float) { PLACEHOLDER(); }
void Animator::PlayAnim(QVAnimSequencer*, float, float, float, float) { PLACEHOLDER(); }
