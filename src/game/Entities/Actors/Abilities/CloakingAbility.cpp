/*
 * Fades an actor between visible and cloaked with a small state machine. Activate and DeActivate
 * choose the state, Update moves m_fCloakLevel (0 visible, 1 cloaked) along with frame time, and
 * ApplyCloakLevel passes the level on to the screen effect and the owner's draw flag. Uncloaking
 * goes through a flickering Disrupted phase before the fade begins. While m_bLockDecloaked is off,
 * an actor that has become visible cloaks again by itself.
 */
#include "game/Entities/Actors/Abilities/CloakingAbility.h"

#include <algorithm>

#include "game/Effects/NQScreenEffectManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"

namespace {
constexpr float kDisruptedTime = 1.0f;
// A fade time of 0 (or less) cloaks at once; the rate stays finite so that
// a frame of no time gives no NaN.
constexpr float kMinFadeTime = 0.001f;
}  // namespace

CloakingAbility::CloakingAbility(Actor* actor) {
    m_hOwner = actor;
    if (ResourceTracker* rt = GameEntity::GetResourceTracker()) {
        rt->CreateSound(&m_pCloakSound, "ChamMekkanCamoOn");
        rt->CreateSound(&m_pDeCloakSound, "ChamMekkanCamoOff");
    }
    fStateTimer = 0.0f;
    if (NQScreenEffectManager* fx = NQScreenEffectManager::Get()) {
        pCloakEffect = fx->CreateCloakEffect();
        pCloakEffect->pMaterial = QVMaterial_Create("fx_Cloak");
        pCloakEffect->pModel = actor ? actor->pModel : nullptr;
    }
    // Reset comes last because it writes the effect's alpha and may play the decloak sound, both
    // set up above.
    Reset();
}

CloakingAbility::~CloakingAbility() {
    if (!pCloakEffect) return;
    // The material was created here and is destroyed before the effect that holds it. The model
    // belongs to the actor and is left alone.
    if (pCloakEffect->pMaterial) QVMaterial_Destroy(&pCloakEffect->pMaterial);
    if (NQScreenEffectManager* fx = NQScreenEffectManager::Get()) fx->DestroyCloakEffect(&pCloakEffect);
}

// The ability is made by its actor and dies with it, so the actor it was made
// for is its owner through every life: an actor spawned under a new id (a
// boss its fight's stage brings in) keeps cloaking and showing itself.
Actor* CloakingAbility::Owner() { return m_hOwner.pActor; }

void CloakingAbility::PlayAtOwner(QVSound* sound) {
    Actor* a = Owner();
    if (!sound || !a) return;
    QVVector3 pos = a->GetPosition();
    sound->Play(&pos);
}

void CloakingAbility::Reset() {
    m_fCloakLevel = 1.0f;
    m_state = Cloaked;
    m_bLockDecloaked = true;
    Actor* a = Owner();
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    const CloakAbilityData data = t ? t->cloakAbilityData : CloakAbilityData{};
    // Rates are levels per second: a fade time of 2 gives 0.5, and 0 gives 1000, which completes
    // the fade within a frame of a millisecond or more.
    m_fCloakRate = 1.0f / std::max(data.fCloakTime, kMinFadeTime);
    m_fDecloakRate = 1.0f / std::max(data.fDecloakTime, kMinFadeTime);
    m_bEffectedByDamage = data.bDamageDisruptsCloak == 1;
    ApplyCloakLevel();
    // An actor that does not start cloaked still begins at level 1 and goes through the disruption
    // and the fade.
    if (data.bStartCloaked == 0) DeActivate();
}

// A fade out is reversed from its current level without a sound. From Visible or Disrupted the
// cloak starts over at level 0.
void CloakingAbility::Activate() {
    if (m_state == Decloaking) {
        m_state = Cloaking;
        return;
    }
    if (m_state == Cloaked || m_state == Cloaking) return;
    m_fCloakLevel = 0.0f;
    PlayAtOwner(m_pCloakSound);
    m_state = Cloaking;
}

// Interrupting a fade in plays no sound here. A call while already Disrupted plays the sound again
// and restarts the one-second timer.
void CloakingAbility::DeActivate() {
    if (m_state == Visible || m_state == Decloaking) return;
    if (m_state != Cloaking) {
        m_fCloakLevel = 1.0f;
        PlayAtOwner(m_pDeCloakSound);
    }
    m_state = Disrupted;
    fStateTimer = kDisruptedTime;
}

void CloakingAbility::Update() {
    const float dt = gUpdateTimeDelta;
    switch (m_state) {
        case Visible:
            if (!m_bLockDecloaked) Activate();
            break;
        case Cloaking:
            m_fCloakLevel += m_fCloakRate * dt;
            if (m_fCloakLevel >= 1.0f) {
                m_fCloakLevel = 1.0f;
                m_state = Cloaked;
            }
            break;
        case Decloaking:
            m_fCloakLevel -= m_fDecloakRate * dt;
            if (m_fCloakLevel < 0.0f) {
                m_fCloakLevel = 0.0f;
                m_state = Visible;
                if (!m_bLockDecloaked) Activate();
            }
            break;
        case Disrupted:
            fStateTimer -= dt;
            // A draw of 0 gives half cloaked and 1 gives fully cloaked; ApplyCloakLevel clamps
            // anything higher.
            m_fCloakLevel = 0.5f * (float)QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2) + 0.5f;
            if (fStateTimer <= 0.0f) {
                // The flicker leaves a random level, so the fade out is started from fully
                // cloaked.
                m_fCloakLevel = 1.0f;
                PlayAtOwner(m_pDeCloakSound);
                m_state = Decloaking;
            }
            break;
        default:
            break;
    }
    ApplyCloakLevel();
}

void CloakingAbility::ApplyCloakLevel() {
    const float visibility = 1.0f - std::clamp(m_fCloakLevel, 0.0f, 1.0f);
    if (pCloakEffect) pCloakEffect->fAlpha = visibility;
    Actor* a = Owner();
    if (!a) return;
    // Even a slight cloak turns off the owner's normal drawing: level 0.25 sets the effect's alpha
    // to 0.75 and the flag. As the flag is rewritten on each update, a value set elsewhere does
    // not last.
    if (visibility < 1.0f)
        a->gameEntityFlags |= GEFLAG_DisableDraw;
    else
        a->gameEntityFlags &= ~GEFLAG_DisableDraw;
}

// There is no null test here, so the caller must pass an existing ability.
void CloakingAbility_Update(CloakingAbility* a) { a->Update(); }
