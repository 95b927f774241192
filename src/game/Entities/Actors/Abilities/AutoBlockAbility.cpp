/*
 * Turns a hit on an actor into a block. Block tests the state flag and the force meter, sorts the
 * hit into one of four sides and plays an animation for that side on a layer of its own, over the
 * main animation. Update stops that layer when the main animation ends or blocking is no longer
 * allowed. The two share m_holdBlock and m_bUpdatedLastFrame: a blade hit in Block sets them, and
 * Update lets the hold go once an update passes without a new blade hit.
 */
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Tools/PlayAnim.h"
#include "gameplay/QVSound.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"

namespace {

// The blocking states carry this flag.
constexpr unsigned long long kBlockStateFlag = ASF_CanAutoBlock;
constexpr float kMixIn = 0.1f;

// Where the owner's main animation is, 0 to 1.
float MainPosition(const Actor* a) {
    return a && a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.relPos : 0.0f;
}

// The side a hit comes from: 0 front, 1 right, 2 back, 3 left (quarters centred on each).
int HitSide(const Actor* a, const QVVector3& contact) {
    QVVector3 d = contact - a->GetPos();
    d.y = 0.0f;
    // A contact straight above or below leaves no horizontal direction, so d becomes zero instead
    // of being divided by zero. The cosine is then 0, the angle 90 degrees, and the hit counts as
    // side 1.
    d = d.Dot(d) > 1e-6f ? d * (1.0f / std::sqrt(d.Dot(d))) : QVVector3::zero;
    const Matrix& m = a->pLocalToWorld ? *a->pLocalToWorld : Matrix::identity;
    // The model faces along its negative Z axis. The clamp keeps rounding from pushing the cosine
    // past 1, where acos gives NaN.
    const float cosine = std::clamp(d.Dot(-m.ZAxis3()), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    // acos covers just half a turn; the sign along negative X tells the two halves apart and
    // widens the angle to 0 to 360 degrees.
    if (d.Dot(-m.XAxis3()) < 0.0f) angle = 2.0f * (float)M_PI - angle;
    // The added 45 degrees centres the quarters, and the remainder wraps the last one to the
    // front: 350 degrees gives 395 / 90 = 4, then 0.
    return (int)((angle + (float)M_PI / 4.0f) / ((float)M_PI / 2.0f)) % 4;
}

}  // namespace

AutoBlockAbility::AutoBlockAbility(Actor* actor) : m_pOwner(actor) {
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    if (t && t->pBladeDeflectSoundName)
        if (ResourceTracker* rt = GameEntity::GetResourceTracker()) rt->CreateSound(&m_pBladeDeflectSound, t->pBladeDeflectSoundName);
    CreateAnimSet();
}

AutoBlockAbility::~AutoBlockAbility() {
    // The layer goes before the animations are freed, since it may still be playing one of them.
    if (m_pLayer && m_pOwner && m_pOwner->pAnimator) m_pOwner->pAnimator->DestroyLayer(m_pLayer);
    m_pLayer = nullptr;
    for (SVRPlayAnim*& a : m_anims) {
        if (a) QVH_FREE(a, __FILE__, __LINE__);
        a = nullptr;
    }
}

void AutoBlockAbility::CreateAnimSet() {
    const ActorDescriptor* desc = m_pOwner ? m_pOwner->Descriptor() : nullptr;
    const AutoBlockAnims* set = desc ? desc->m_pAutoBlockAnims : nullptr;
    int node = m_pOwner && m_pOwner->pModel ? Tools_GetMatchingNodeIndex(m_pOwner->pModel, "z_Spine01") : -1;
    const QVAnimScript* script = m_pOwner && m_pOwner->pAnimator ? m_pOwner->pAnimator->pAnimScr : nullptr;
    if (set) {
        // The order is fixed by the index arithmetic in Block: front 0 to 3, right 4 and 5, back 6
        // and 7, left 8 and 9.
        QVAnim* const anims[kAnims] = {set->pFront, set->pFront_2, set->pFront_3, set->pFront_4, set->pRight,
                                       set->pRight_2, set->pBack,  set->pBack_2,  set->pLeft,    set->pLeft_2};
        for (int i = 0; i < kAnims; i++) m_anims[i] = QVAnimSourceData_CreateMasked(anims[i], script, &node, 1, true, true);
    }
    m_pLayer = m_pOwner ? m_pOwner->CreateAnimationLayer("AutoBlock") : nullptr;
    m_nLastFrontIndex = m_nLastRightIndex = m_nLastBackIndex = m_nLastLeftIndex = 0;
}

bool AutoBlockAbility::IsBlocking() { return m_pLayer && m_pLayer->IsActive(); }

bool AutoBlockAbility::Block(MsgDamage* msg) {
    Actor* a = m_pOwner;
    if (!a || !msg || !a->TestStateFlagsAny(kBlockStateFlag) || !m_bEnabled) return false;
    // The block is paid for from the force meter; an empty one cannot pay.
    if (ForcePower* meter = a->m_pForcePower) {
        if (meter->m_currentForcePower == 0.0f) return false;
        meter->AdjustForceLevel(-msg->fDamageValue, true);
    }
    if (!msg->m_pContact || msg->type == DamageType_None) return false;
    m_bUpdatedLastFrame = msg->type == DamageType_Blade;
    const int side = HitSide(a, msg->m_pContact->pos);
    // While a block still runs and the main animation is short of 80 percent, a further hit counts
    // as blocked without a new animation or sound.
    if (IsBlocking() && MainPosition(a) < 0.8f) return true;
    if (m_holdBlock == side && IsBlocking()) return true;
    int index = 0;
    switch (side) {
        case 0:
            // The random step starts from the last front animation; the other sides have two each
            // and simply alternate.
            m_nLastFrontIndex = (m_nLastFrontIndex + QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 3)) % 4;
            index = m_nLastFrontIndex;
            break;
        case 1:
            m_nLastRightIndex ^= 1;
            index = 4 + m_nLastRightIndex;
            break;
        case 2:
            m_nLastBackIndex ^= 1;
            index = 6 + m_nLastBackIndex;
            break;
        default:
            m_nLastLeftIndex ^= 1;
            index = 8 + m_nLastLeftIndex;
            break;
    }
    SVRPlayAnim* anim = m_anims[index];
    if (!anim) return false;
    PlayAnimation(anim, !m_bUpdatedLastFrame);
    QVVector3 pos = a->GetPos();
    if (m_pBladeDeflectSound) m_pBladeDeflectSound->Play(&pos);
    a->TurnBladeOn();
    if (msg->type != DamageType_Blade)
        msg->ReflectOffCylinder(pos, false);
    else
        m_holdBlock = (short)side;
    return true;
}

// With checkPosition, an animation already on the layer is not restarted in the first 40 percent
// of the main one. Blade hits pass false and skip that test.
void AutoBlockAbility::PlayAnimation(SVRPlayAnim* anim, bool checkPosition) {
    if (!m_pLayer || !anim) return;
    if (m_pLayer->pPlayAnim == anim && checkPosition && MainPosition(m_pOwner) < 0.4f) return;
    m_pLayer->PlayAnim(anim, kMixIn, 1.0f, 0.0f);
}

void AutoBlockAbility::Update() {
    const float pos = MainPosition(m_pOwner);
    if (m_holdBlock >= 0) {
        m_heldTime = pos > 0.2f ? m_heldTime + gUpdateTimeDelta : 0.0f;
        // Block raises the flag on a blade hit and it is cleared below, so the hold survives one
        // update per hit and drops on the next without one.
        if (!m_bUpdatedLastFrame) m_holdBlock = -1;
        m_bUpdatedLastFrame = 0;
    }
    if (!m_pLayer) return;
    // The block ends with the main animation.
    if (pos >= 0.9f && m_pLayer->pPlayAnim && 1.0f - 10.0f * (pos - 0.9f) <= 0.0f) {
        m_pLayer->pPlayAnim->Stop(false);
        m_pLayer->pPlayAnim = nullptr;
    }
    SVRPlayAnim* shown = m_pLayer->pPlayAnim;
    if (!shown) return;
    if (m_pOwner && m_pOwner->TestStateFlagsAny(kBlockStateFlag) && m_bEnabled) {
        if (m_pLayer->IsFinished()) shown->Stop(false);
    } else {
        shown->Stop(false);
    }
}

void AutoBlockAbility_Deinit(AutoBlockAbility* a) {
    if (a) a->Deinit();
}
void AutoBlockAbility_Update(AutoBlockAbility* a) {
    if (a) a->Update();
}
