// The sword throw (ACTORSTATE_ThrowBlade): a hero throws the sword of its
// active slot round its chest, spinning and striking what it meets, for one
// lap or, with the throw upgrade, as many as the player globals allow, and
// catches it. A wall in its way ends the flight early.
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Properties/Property.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/Tools/GameEntityHandle.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {

// The throw upgrade: shop item 5 of category 2.
constexpr int kThrowUpgradeCategory = 2, kThrowUpgradeItem = 5;

// Gives 0 or 1, and 0 too when the actor has no player info. Callers index the player globals'
// arrays with level - 1, so they must rule out 0 first.
int ThrowLevel(Actor* a) { return a->pPlayerInfo && a->pPlayerInfo->HasBought(kThrowUpgradeCategory, kThrowUpgradeItem) ? 1 : 0; }

const PlayerGlobals* Globals() {
    PlayerManager* players = PlayerManager::Get();
    return players ? players->m_pPlayerGlobals : nullptr;
}

// Returns a reference in either case: the actor's own template data, or one shared set of
// defaults, filled by Init() on the first call and kept from then on.
const ThrowBladeData& Tuning(const Actor* a) {
    static const ThrowBladeData defaults = [] {
        ThrowBladeData d;
        d.Init();
        return d;
    }();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t ? t->ThrowBlade : defaults;
}

void StickInput(Actor* a, bool on) {
    if (a->pPlayerBrain) a->pPlayerBrain->bStickInputEnabled = on;
}

// Sends MSG_On or MSG_Off to the active item's "BladeTrail" property.
void BladeTrail(Actor* a, int message) {
    AttachedItem* item = a->GetActiveItem();
    Property* trail = item ? item->FindProperty("BladeTrail") : nullptr;
    if (!trail) return;
    QVMessage m;
    m.eType = message;
    m.pSender = a;
    trail->Message(&m);
}

// Null unless a player brain is driving the actor, so AI throws open no multi-kill session.
PlayerProgressData* HumanProgress(Actor* a) {
    return a->pPlayerInfo && a->IsPlayerBrainActive() ? a->pPlayerInfo->GetPlayerProgressData() : nullptr;
}

// Forward is the negated Z axis, taken from the model's world matrix or, without a model, from the
// actor's own. With neither it falls back to -Z.
QVVector3 Forward(const Actor* a) {
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? -m->ZAxis3() : QVVector3(0.0f, 0.0f, -1.0f);
}

// A hit of the ray that stops the sword: the world, or an entity that is
// not an actor and whose type is searched as an obstacle (bit 0x100).
bool BlocksFlight(const QVVector3& from, const QVVector3& to) {
    QVCollisionResult hit;
    hit.Init();
    if (!QVPhysics_RayCollide(from, to, &hit, (QVCollisionMode)7, 0)) return false;
    HandleTarget* h = hit.pInfo ? HandleTarget::Of(hit.pInfo->pProp) : nullptr;
    GameEntity* e = h ? h->HandleEntity() : nullptr;
    // A hit that leads to no entity counts as the world and blocks. Actors never block, so the
    // sword flies on through those it strikes.
    if (!e) return true;
    return !e->IsActor() && e->pDescriptor && (e->pDescriptor->searchMask & 0x100);
}

}  // namespace

void Actor::State_ThrowBlade_Enter() {
    StickInput(this, false);
    BladeTrail(this, MSG_On);
    bStopMovement = true;
    // Other actor types have no m_BladeThrow fields to set up; their first update leaves the state
    // again.
    if (eActorType == AT_Vardan) {
        Vardan* v = static_cast<Vardan*>(this);
        const int level = ThrowLevel(this);
        v->m_BladeThrow_fSpinRotation = 0.0f;
        // The same start angle for every throw, so the circle begins at the same place relative to
        // the throw point.
        v->m_BladeThrow_fCircleRotation = 800.0f;
        v->m_BladeThrow_bStarted = v->m_BladeThrow_bEnded = false;
        v->m_BladeThrow_iNumber = 0;
        const ThrowBladeData& tune = Tuning(this);
        // The tuned radius is scaled by 50: a value of 4 puts the throw point 200 units ahead of
        // the chest.
        const float r = (level ? tune.Level2_fRadius : tune.Level1_fRadius) * 100.0f * 0.5f;
        // Fixed for the whole throw. Update measures the circle's arm from this point to the
        // current chest position.
        v->m_BladeThrow_vPosition = GetChestPos() + Forward(this) * r;
        const PlayerGlobals* g = Globals();
        // Level 1 reads entry 0 of the multipliers; the count check keeps the index inside the
        // array. In all other cases damage stays at 1.0.
        const float multiplier = level == 1 && g && g->iDamageMultiplierCount >= level
                                     ? g->BladeThrow_fDamageMultiplier[level - 1]
                                     : 1.0f;
        SetWeaponDamageEnable(ItemLocation_Slot1, true, multiplier, 0, 0, nullptr);
    }
    if (PlayerProgressData* progress = HumanProgress(this)) progress->StartMultiKillSession(MULTIKILLFEAT_BladeThrow);
}

void Actor::State_ThrowBlade_Update() {
    if (eActorType != AT_Vardan) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    Vardan* v = static_cast<Vardan*>(this);
    const ThrowBladeData& tune = Tuning(this);
    const ActorAnims& anims = GroundAnims(this);
    AttachedItem* item = GetActiveItem();
    bool blocked = false;
    // The flight starts once the animation playing on entry has finished. After that bStarted
    // keeps this block running every frame, through later animations too, until bEnded is set.
    if ((GroundAnimFinished(this) || v->m_BladeThrow_bStarted) && !v->m_BladeThrow_bEnded && item) {
        QVVector3 chest = GetChestPos();
        if (!v->m_BladeThrow_bStarted) {
            // From here the flight places the item through SetWorldMatrix. The flag must be
            // cleared on every way out, which Update does at the catch and Exit does for an
            // interrupted throw.
            item->m_bDisableTransform = true;
            v->m_BladeThrow_bStarted = true;
            v->TurnBladeOn();
            if (v->m_pBladeThrowSound) v->m_pBladeThrowSound->Play(&chest);
        }
        Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
        m.SetTranslation(chest);
        // The arm of the circle, from the throw point to the chest, taken anew each frame.
        const QVVector3 offset = chest - v->m_BladeThrow_vPosition;
        v->m_BladeThrow_fSpinRotation += gUpdateTimeDelta * tune.fSpinSpeed;
        m.RotateYaw(&m, v->m_BladeThrow_fSpinRotation);
        // Replacing the translation after the spin keeps the spin angle out of the orbit: the
        // first yaw turns the sword about itself, the second swings it round on the arm, and the
        // last step moves the circle's centre to the chest.
        m.SetTranslation(offset);
        m.RotateYaw(&m, v->m_BladeThrow_fCircleRotation);
        v->m_BladeThrow_fCircleRotation += gUpdateTimeDelta * tune.fSpeed;
        m.Translate(chest);
        // Must come before SetWorldMatrix: the ray covers this frame's travel, from where the item
        // still is to where it is about to be.
        blocked = BlocksFlight(item->GetPos(), m.Translation3());
        item->SetWorldMatrix(m);
        QVVector3 at = m.Translation3();
        if (v->m_pBladeThrowSound) v->m_pBladeThrowSound->SetPosition(&at);
    }
    QVAnim* playing = GroundCurrentAnim(this);
    if (GroundAnimFinished(this) && playing != anims.pThrowBladeIdle && playing != anims.pThrowBladeEnd)
        GroundPlay(this, anims.pThrowBladeIdle, tune.fAnimationSpeed, 0.0f);
    // An idle animation just started above normally returns here; only a finished animation or a
    // blocked flight goes on to choose the next step.
    if (!GroundAnimFinished(this) && !blocked) return;
    // Read again because the idle animation may have replaced the earlier one a few lines up.
    playing = GroundCurrentAnim(this);
    // The catch has played out. A block cannot cut it short, since bEnded already keeps the ray
    // from being cast.
    if (playing && playing == anims.pThrowBladeEnd) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    const int level = ThrowLevel(this);
    const PlayerGlobals* g = Globals();
    const int laps = level && g && g->iTotalThrowsCount >= level ? g->BladeThrow_iTotalThrows[level - 1] : 0;
    // One play of the idle animation is one lap, and iNumber counts the repeats. With 3 laps
    // allowed it goes 0 to 1 to 2, then 2 < 2 fails and the catch begins. Without the upgrade laps
    // is 0, so the first lap is the last.
    if (level && !blocked && v->m_BladeThrow_iNumber < laps - 1) {
        v->m_BladeThrow_iNumber++;
        GroundPlay(this, anims.pThrowBladeIdle, tune.fAnimationSpeed, 0.0f);
        return;
    }
    GroundPlay(this, anims.pThrowBladeEnd, tune.fAnimationSpeed, 0.0f);
    if (item) item->m_bDisableTransform = false;
    // Stops the flight block from moving the item again while the catch animation plays, and tells
    // Exit that the item and sound are already dealt with.
    v->m_BladeThrow_bEnded = true;
    if (v->m_pBladeThrowSound) v->m_pBladeThrowSound->Stop();
}

void Actor::State_ThrowBlade_Exit() {
    StickInput(this, true);
    bStopMovement = false;
    if (eActorType == AT_Vardan) {
        Vardan* v = static_cast<Vardan*>(this);
        // The state was left before the catch, so the item is given back its normal transform and
        // the sound is stopped here instead.
        if (!v->m_BladeThrow_bEnded) {
            if (AttachedItem* item = GetActiveItem()) item->m_bDisableTransform = false;
            if (v->m_pBladeThrowSound) v->m_pBladeThrowSound->Stop();
        }
        // Enter switched the damage on for the whole state, so it goes off here whether or not the
        // sword ever left the hand.
        SetWeaponDamageEnable(ItemLocation_Slot1, false, 1.0f, 0, 0, nullptr);
    }
    BladeTrail(this, MSG_Off);
    if (PlayerProgressData* progress = HumanProgress(this)) progress->EndMultiKillSession();
}
