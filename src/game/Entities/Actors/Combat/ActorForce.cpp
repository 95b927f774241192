// The actor's force system: pushing other actors along a curved path, the
// scripted force hold events in which a player grabs a big robot, the force
// props offered to a push, the flight of a pushed actor, and the force meter.
#include <algorithm>
#include <cmath>
#include <new>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSpline.h"
#include "platform/OS.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"

namespace {

constexpr float kPi = 3.14159265f;
// Because the nearest-event search skips anything beyond this squared distance, an event about
// 3162 units away (the square root of 10,000,000) or farther cannot be grabbed.
constexpr float kBestHoldDistance = 10000000.0f;  // squared; the search starts here
constexpr float kPushedTurnSpeed = 80.0f;
constexpr float kEnemyVardanPushSpeed = 1000.0f;
constexpr float kFallFromEdgeDamage = 10000.0f;
constexpr float kForceMeterShake = 0.25f;

// The handle is checked before its pointer is read, and an entity that is not an actor gives null,
// so the cast is made only on real actors.
Actor* ValidActor(const GameEntityHandle& h) {
    return h.IsValid() && h.pEntity && h.pEntity->IsActor() ? static_cast<Actor*>(h.pEntity) : nullptr;
}
Actor* ValidActor(const GameActorHandle& h) { return h.IsValid() ? h.pActor : nullptr; }

// Gives a reference in every case: an actor that is null or has no template shares one static
// default record, so callers read the fields without a null check.
const ForcePowersData& PowersOf(const Actor* a) {
    static const ForcePowersData defaults;
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    return t ? t->forcePowers : defaults;
}

bool PowerupActive(const Actor* a, PowerUpType type) {
    PlayerProgressData* progress = a && a->pPlayerInfo ? a->pPlayerInfo->GetPlayerProgressData() : nullptr;
    return progress && progress->IsPowerupActive(type);
}

// The HUD keeps two player slots, so an index outside 0 and 1 gives null. The actor itself must
// not be null here.
PlayerHud* HudOfPlayer(const Actor* a) {
    PZHud* hud = PZHud::Get();
    if (!hud || !a->pPlayerInfo || a->pPlayerInfo->index < 0 || a->pPlayerInfo->index > 1) return nullptr;
    return &hud->m_player[a->pPlayerInfo->index];
}

void SetStickInput(Actor* a, bool on) {
    if (a->pPlayerBrain) a->pPlayerBrain->bStickInputEnabled = on;
}

bool OnFloor(const Actor* a) { return a->pMovementObject && (a->pMovementObject->flags & MOVE_OnFloor); }

int StateOf(const Actor* a) { return a->pSM ? a->pSM->iState : -1; }


// The hold events of the actor's template.
ForceHoldEvent* HoldEvents(const Actor* a, int* count) {
    // The returned list is the template's own array, not a copy, so what callers write to an event
    // (its availability, its resolved indices) stays there. The count is set to 0 when there is no
    // list, which lets callers loop without testing the pointer.
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    *count = t && t->pForceHoldEventList ? t->iForceHoldCount : 0;
    return *count > 0 ? t->pForceHoldEventList : nullptr;
}

// Where an event anchors on the held actor: its reference point, or the held
// actor itself when the event names none (or its model lacks it).
QVVector3 HoldAnchor(const Actor* held, const ForceHoldEvent* e) {
    QVVector3 p = held->GetPos();
    if (e->pRefPointName && e->iRefPointIndex >= 0 && held->pModel)
        QVModel_CalculateRefPointWorldPosition(held->pModel, e->iRefPointIndex, &p);
    return p;
}

// The event a link names, or null for none (links are checked when resolved).
const ForceHoldEvent* Linked(const ForceHoldEvent* list, int count, int link) {
    return link >= 0 && link < count ? &list[link] : nullptr;
}

QVAnim* CurrentAnim(const Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.pQVAnim : nullptr;
}

QVAnim* FindAnim(const Actor* a, const char* name) {
    if (!name || !a->pAnimator || !a->pAnimator->pAnimScr) return nullptr;
    return QVAnimDataSet_FindAnim(a->pAnimator->pAnimScr, name);
}

// A damage message from `from` (null: nobody) to `to`.
void SendDamage(GameEntity* to, unsigned int type, Actor* from, float amount, unsigned int flinch) {
    // The message is built on the stack and handed over directly, so a null target simply means no
    // damage.
    if (!to) return;
    MsgDamage msg(type, from, nullptr, from);
    msg.eFlinchReaction = flinch;
    msg.SetDamageAmount(amount);
    to->Message(&msg);
}

}  // namespace

const ForcePush* ForcePush_Record(const Actor* a) {
    // Only the first record of the list is used; an actor without records gives null, which
    // callers treat as zero damage.
    const ForcePowersData& f = PowersOf(a);
    return f.pForcePush && f.iForcePushCount > 0 ? &f.pForcePush[0] : nullptr;
}

bool ForcePush_Powered(const Actor* a, bool powered) {
    // Any one of three sources makes a push powered: the caller's flag, the player's active
    // power-up, or the actor's own push record.
    const ForcePush* rec = ForcePush_Record(a);
    return powered || PowerupActive(a, PUT_ForceBlast) || (rec && rec->bForceDamage_EnablePowerUp);
}

float ForceSpline_Length(const JumpSpline* spline) {
    // Measures the straight line from the first node to the last, not the length along the curve:
    // ends at (0,0,0) and (3,0,4) give 5 however the middle bends. Fewer than two nodes give 0.
    const PZSpline* c = spline ? spline->pSpline : nullptr;
    return c && c->nodeIndex >= 2 ? (c->list[c->nodeIndex - 1].pos - c->list[0].pos).Magnitude() : 0.0f;
}

// Set-up.

void Actor::ForceSystem_PrepareData() {
    // The assignment below overwrites the whole force state with defaults, pointer included, so
    // the spline is put aside first; otherwise the allocation would be lost.
    TZUniformSpline* spline = m_ForceSystem_pSpline;  // owned: kept across a reset
    static_cast<ActorForceState&>(*this) = ActorForceState();
    m_ForceSystem_pSpline = spline;
    m_bDisabledState_iAnimationIndex = -1;
}

void Actor::ForceSystem_ProcessForceHoldEvents() {
    // Turns the names in the template's events into indices and animation pointers once, so that
    // the per-frame code need not search by name. The model and animator must already exist:
    // without them the indices become -1 and the animations null.
    const ActorTemplateReflect* t = GetTemplateReflect();
    int count = 0;
    ForceHoldEvent* list = HoldEvents(this, &count);
    for (int i = 0; i < count; i++) {
        ForceHoldEvent& e = list[i];
        e.iRefPointIndex = e.pRefPointName && pModel ? QVModel_GetRefPointIndex(pModel, e.pRefPointName) : -1;
        e.pStartAnimation = FindAnim(this, e.pStartAnimationName);
        e.pHoldAnimation = FindAnim(this, e.pHoldAnimationName);
        e.pEndAnimation = FindAnim(this, e.pEndAnimationName);
        e.pHoldAnimation_Final = FindAnim(this, e.pHoldAnimationName_Final);
        e.pRequiredAnimation = FindAnim(this, e.pRequiredAnimationName);
        // A link must name another event of the list.
        for (int* link : {&e.iDisableLink, &e.iRelianceLink}) {
            // -1 means no link and passes. In a list of 3 events, links 0 to 2 pass, while 3 or -2
            // is reported and replaced by -1.
            if (*link == -1 || (*link >= 0 && *link < count)) continue;
            OSReport("Actor: force hold event %d (\"%s\") links to event %d, past its %d events: link refused\n", i,
                     e.pName ? e.pName : "", *link, count);
            *link = -1;
        }
        e.bAvailable = 1;
    }
    if (t && t->pForceTargetPositionOverride)
        for (int i = 0; i < t->iForceTargetPositionOverrideCount; i++) {
            ForceTargetPositionOverride& o = t->pForceTargetPositionOverride[i];
            o.iRefPointIndex = o.pRefPointName && pModel ? QVModel_GetRefPointIndex(pModel, o.pRefPointName) : -1;
        }
}

void Actor::ForceSystem_Init() {
    // The reset comes first because it would wipe anything set up before it. It keeps an existing
    // spline, so a repeated call does not allocate a second one.
    ForceSystem_PrepareData();
    ForceSystem_ProcessForceHoldEvents();
    if (!m_ForceSystem_pSpline) {
        const ActorDescriptor* d = Descriptor();
        const JumpSpline* s = d ? d->m_ForceSystem_pLocalSpline : nullptr;
        const int points = s && s->pSpline ? s->pSpline->nodeIndex : 0;
        void* mem = QVH_ALLOC((int)sizeof(TZUniformSpline), __FILE__, __LINE__);
        m_ForceSystem_pSpline = mem ? new (mem) TZUniformSpline : nullptr;
        // A built path holds the start, at most the inner control nodes, and the end. With no
        // control points that is 2 nodes, exactly points + 2; with 6 points it is at most 6 nodes
        // in a capacity of 8.
        if (m_ForceSystem_pSpline) m_ForceSystem_pSpline->Init(points + 2, false);
    }
    for (GameEntityHandle& h : m_ForcePropTargetList) h = nullptr;
    m_iTotalForcePropTargets = 0;
}

void Actor::ForceSystem_ResetForceHoldEvents() {
    int count = 0;
    ForceHoldEvent* list = HoldEvents(this, &count);
    for (int i = 0; i < count; i++) list[i].bAvailable = 1;
}

// Pushing another actor.

void Actor::ForceSystem_ForcePushActor(Actor* target, bool primary, bool fromAttack, bool powered) {
    Actor* T = target;
    // A target in the air, or one without a movement object, cannot be pushed or grabbed.
    if (!T || !OnFloor(T)) return;
    const ActorTemplateReflect* tt = T->GetTemplateReflect();
    // Must be stored before the check below, which reads the actor to grab from this handle rather
    // than from a parameter.
    m_ForceSystem_hActorHeld = T;
    const bool hold = ForceSystem_CheckForceHoldEvents(false);
    if (!hold && tt && tt->bDisableForcePullPushSystem) return;

    if (m_ForceSystem_bForceHoldEventActive) {
        // An actor that allows several hold events stays targetable while held.
        // ForceSystem_ReleaseForceEvent uses the same condition to turn targeting back on.
        if (!tt || !tt->bMultipleForceHoldEvents) T->SetForceTargetStatus(false);
        T->SetState(ACTORSTATE_ForceControlled);
        if (const ForceHoldEvent* e = T->m_ForceSystem_pForceHoldEvent) GroundPlay(T, e->pStartAnimation, 1.0f, 0.1f);
        // The player cannot steer during the hold; ForceSystem_ReleaseForceEvent gives the stick
        // back, as it also lifts the movement stop set on the target.
        SetStickInput(this, false);
        if (m_ForceSystem_pForceHoldEvent) {
            // The holder turns towards the event's anchor, which may lie far from the target's own
            // position on a large model. The height is dropped to turn about the vertical only,
            // and a zero vector has no direction to face.
            QVVector3 to = HoldAnchor(T, m_ForceSystem_pForceHoldEvent) - GetPos();
            to.y = 0.0f;
            if (to.MagSquared() > 0.0f) SetYaw(to);
        }
        T->bStopMovement = true;
        GroundPlay(this, GroundAnims(this).pForce_Lift, 1.0f, 0.1f);
    } else {
        m_ForceSystem_hActorHeld = nullptr;
    }

    const bool boosted = ForcePush_Powered(this, powered);
    // A secondary target is affected only by a powered push; an ordinary push stops here for it.
    if (!primary && !boosted && !m_ForceSystem_bForceHoldEventActive) return;
    // A grab ends the call here: the target is held, and neither thrown nor damaged.
    if (m_ForceSystem_bForceHoldEventActive) {
        SetState(ACTORSTATE_ForceUsing);
        m_ForceSystem_bForcePulse = true;
        return;
    }
    if ((PowersOf(this).ability & FP_ForcePush) && pForcePushPower && !fromAttack)
        ForcePushPower_ForcePush(pForcePushPower);

    const int lastState = StateOf(T);
    const bool resists = T->HasAbility2(AA2_ResistForcePush);
    // Being thrown needs the target's template to allow it or the push to be powered, and
    // resistance overrules both. Everyone else falls through to the checks and plain damage below.
    if (((tt && tt->bEnableForcePushOverride) || boosted) && !resists) {
        const QVVector3 facing = GetFacing();
        if (!boosted && tt && tt->eGameActorType == GAT_BastionMekkan) {
            AttachedItem* shield = T->GetShield();
            if (shield && shield->IsReady()) {
                // A ready shield absorbs an unpowered push: the target gets a message with zero
                // damage and a backward flinch, and is not thrown. A powered push skips this case.
                MsgDamage msg(DamageType_ForcePower, this, nullptr, this);
                msg.eFlinchReaction = FR_Back;
                msg.vDamageDirection = msg.m_damageVel = facing;
                msg.bAlwaysTakeDamage = true;
                msg.SetDamageAmount(0.0f);
                T->Message(&msg);
                return;
            }
        }
        // A positive dot product means the target looks the same way as the pusher, so it is
        // struck from behind: two facings of (0,0,1) give 1. Facing (0,0,-1) gives -1, a frontal
        // hit. The yaw is then lined up with, or exactly against, the push.
        const bool rear = T->GetFacing().Dot(facing) > 0.0f;
        T->SetYaw(rear ? facing : -facing);
        T->m_ForceSystem_bRearAttack = rear;
        T->SetState(ACTORSTATE_ForcePushed);
        T->fTurnSpeedOverride = kPushedTurnSpeed;
        T->m_ForceSystem_hActorWhoForcePushed = this;
        // These are locals because ForceSystem_CreateSpline takes them by reference and zeroes the
        // direction's height. The same flattened direction then becomes the throw direction,
        // without being normalised again.
        QVVector3 start = T->GetPos();
        QVVector3 dir = Normalise(start - GetPos());
        T->ForceSystem_CreateSpline(start, dir, nullptr);
        // ForceSystem_UpdateSplineMovement measures the distance travelled from this point to
        // decide when to brake.
        T->m_ForceSystem_vStartPushedPosition = T->GetPos();
        T->vThrownDirection = dir;
        T->fThrown_Gravity = tt ? tt->fForcePushedFallVelocity : 5.0f;
        // Read after ForceSystem_CreateSpline, which sets the push speed; read earlier, it would
        // be the speed of a previous push.
        T->fThrown_Speed = T->m_ForceSystem_fPushSpeed;
        // A player's push says whom it threw back.
        if (pPlayerInfo)
            OSReport("Actor: %s %d thrown back by the player's force push\n",
                     QVProp_TypeName(T), T->LogID());
        else
            OSReport("Actor: %s %d thrown back by the force push of %s %d\n", QVProp_TypeName(T), T->LogID(), QVProp_TypeName(this),
                     LogID());
        return;
    }

    if (resists && lastState == ACTORSTATE_ForceControlled) return;
    if (lastState == ACTORSTATE_WhirlWind || T->IsBoss() || T->HasAbility3(AA3_IgnoreForcePush)) return;
    if (resists && SliceSystem_ResistForcePush()) {
        // The resisting target is put in the controlled state, so while it stays there further
        // pushes that start no hold end at the first check above.
        T->m_ForceSystem_bResistingForcePush = true;
        GroundPlay(T, GroundAnims(T).pResistForcePushStart, 0.5f, 0.0f);
        T->SetState(ACTORSTATE_ForceControlled);
        return;
    }
    const ForcePush* rec = ForcePush_Record(this);
    const float amount = rec ? rec->fForceDamage : 0.0f;
    if (primary || boosted) {
        SendDamage(T, DamageType_ForcePower, this, amount, FR_None);
        T->bAttackSystem_ReadyToStun = true;
    } else {
        SendDamage(T, DamageType_WorldCollision, this, amount, FR_None);
    }
}

// Hold events.

bool Actor::ForceSystem_CheckForceHoldEvents(bool update) {
    // Works in two modes. Without update it picks an event and starts the hold; with update it
    // changes no hold and only moves, shows or hides the HUD marker.
    Actor* held = ValidActor(m_ForceSystem_hActorHeld);
    if (!held && !update) return false;
    if (!pPlayerInfo) return false;
    PlayerHud* hud = HudOfPlayer(this);
    bool borrowed = false;
    if (update && !held) {
        // With nobody held, the marker is offered for the actor the player currently targets with
        // the force. That actor is used for this call only and is not stored as held.
        GameEntity* f = pTargetting ? pTargetting->targetDataAttack.hCurrentForceTarget.pEntity : nullptr;
        if (f && pTargetting->targetDataAttack.hCurrentForceTarget.IsValid() && f->IsActor()) {
            held = static_cast<Actor*>(f);
            borrowed = true;
        } else if (hud) {
            hud->SetForceHoldStatus(false, nullptr);
        }
    }
    // During a hold the marker follows the anchor, and no new event is searched for. The false
    // result here does not mean that the hold has ended.
    if (update && m_ForceSystem_bForceHoldEventActive) {
        const ForceHoldEvent* e = m_ForceSystem_pForceHoldEvent;
        if (hud && held && e && e->pRefPointName) {
            const QVVector3 at = HoldAnchor(held, e);
            hud->SetForceHoldStatus(true, &at);
        }
        return false;
    }
    if (!held) return false;

    int count = 0;
    ForceHoldEvent* list = HoldEvents(held, &count);
    ForceHoldEvent* chosen = nullptr;
    QVVector3 chosenAnchor;
    float best = kBestHoldDistance;
    const Actor* otherHolder = held->m_ForceSystem_bForceHoldEventActive ? ValidActor(held->m_ForceSystem_hForceEventActor)
                                                                          : nullptr;
    const bool heldByAnother = otherHolder && otherHolder != this;
    for (int i = 0; i < count; i++) {
        ForceHoldEvent& e = list[i];
        if (!e.bAvailable) continue;
        // The two links work in opposite ways. A reliance link keeps this event shut until the
        // linked one has been taken; a disable link shuts it once the linked one has been taken.
        // If event 1 relies on event 0, it opens when event 0 is grabbed and shuts again when
        // event 0 is released.
        const ForceHoldEvent* reliance = Linked(list, count, e.iRelianceLink);
        if (reliance && reliance->bAvailable) continue;
        const ForceHoldEvent* disable = Linked(list, count, e.iDisableLink);
        if (disable && !disable->bAvailable) continue;
        // The name is tested rather than the pointer, so an animation that was named but not found
        // still blocks the event while another animation plays, instead of dropping the
        // requirement.
        if (e.pRequiredAnimationName && CurrentAnim(held) != e.pRequiredAnimation) continue;
        const QVVector3 anchor = HoldAnchor(held, &e);
        const float d2 = (GetPos() - anchor).MagSquared();
        // The nearest event wins, and of two equally near ones the later in the list, since only a
        // greater distance is skipped.
        if (d2 > best) continue;
        best = d2;
        // Such an event is open only while a different actor holds this one; grabbing it takes the
        // hold over.
        if (e.bNewPlayerNeeded && !heldByAnother) continue;
        chosen = &e;
        chosenAnchor = anchor;
    }

    if (!update && chosen) {
        if (held->m_ForceSystem_bForceHoldEventActive)
            if (Actor* holder = ValidActor(held->m_ForceSystem_hForceEventActor)) {
                // Must run before the fields below are set, because the old holder's release
                // clears the held actor's event, active flag and holder, and would otherwise undo
                // the new hold.
                holder->ForceSystem_ReleaseForceEvent(false);
                m_ForceSystem_hActorHeld = held;  // this actor may have been the holder
            }
        // Both sides keep the same event and an active flag, the holder has a handle to the held
        // actor, and the held actor has one back to its holder. ForceSystem_ReleaseForceEvent
        // clears them together.
        held->m_ForceSystem_pForceHoldEvent = chosen;
        held->m_ForceSystem_bForceHoldEventActive = true;
        held->m_ForceSystem_hForceEventActor = this;
        m_ForceSystem_pForceHoldEvent = chosen;
        m_ForceSystem_bForceHoldEventActive = true;
        // -1 means no time limit; the countdown in ForceSystem_Update tests the same value.
        if (chosen->fMaxTime != -1.0f) m_ForceSystem_fForceHoldTime = chosen->fMaxTime;
        // Marks the event as taken, which also opens or shuts the events linked to it. Releasing
        // the hold makes it available again.
        chosen->bAvailable = 0;
        OSReport("Actor: %s %d holds %s %d with the force (\"%s\")\n", QVProp_TypeName(this), LogID(), QVProp_TypeName(held),
                 held->LogID(), chosen->pName ? chosen->pName : "");
        if (chosen->bForceButtonSpamming) {
            m_ForceSystem_iTotalForceButtonPresses = 0.0f;
            m_ForceSystem_fForceButtonTimer = chosen->fForceButtonTime;
        }
    }
    if (update && hud) hud->SetForceHoldStatus(chosen != nullptr, chosen ? &chosenAnchor : nullptr);
    (void)borrowed;  // a borrowed target was never stored
    return m_ForceSystem_bForceHoldEventActive;
}

void Actor::ForceSystem_ReleaseForceEvent(bool fromHeld) {
    // The holder passes false and undoes both sides. The held actor passes true, which reopens the
    // event and passes the release on to its holder.
    if (!fromHeld) {
        Actor* held = ValidActor(m_ForceSystem_hActorHeld);
        if (held && m_ForceSystem_bForceHoldEventActive)
            OSReport("Actor: %s %d lets go of %s %d\n", QVProp_TypeName(this), LogID(), QVProp_TypeName(held), held->LogID());
        if (held) {
            const ActorTemplateReflect* ht = held->GetTemplateReflect();
            if (!ht || !ht->bMultipleForceHoldEvents) held->SetForceTargetStatus(true);
            held->bStopMovement = false;
            held->m_ForceSystem_bForceHoldEventActive = false;
            held->m_ForceSystem_pForceHoldEvent = nullptr;
            held->m_ForceSystem_hForceEventActor = nullptr;
        } else if (!m_ForceSystem_bForceHoldEventActive) {
            // With no held actor and no active hold there is nothing to undo, so a needless call
            // leaves the player's input alone.
            return;
        }
        // Without its held actor (gone meanwhile) the holder still lets go,
        // so that it does not stay in its hold for good.
        SetStickInput(this, true);
        if (m_ForceSystem_pForceHoldEvent) m_ForceSystem_pForceHoldEvent->bAvailable = 1;
        m_ForceSystem_bForceHoldEventActive = false;
        m_ForceSystem_pForceHoldEvent = nullptr;
        m_ForceSystem_hActorHeld = nullptr;
        m_ForceSystem_fForceHoldTime = -1.0f;
        return;
    }
    if (!m_ForceSystem_bForceHoldEventActive) return;
    if (m_ForceSystem_pForceHoldEvent) m_ForceSystem_pForceHoldEvent->bAvailable = 1;
    m_ForceSystem_bForceHoldEventActive = false;
    m_ForceSystem_pForceHoldEvent = nullptr;
    Actor* holder = ValidActor(m_ForceSystem_hForceEventActor);
    // The holder's event and flag are cleared before its own release is called. That call then
    // logs nothing, but through its handle to this actor it still restores the stick, targeting
    // and movement.
    if (holder && holder->m_ForceSystem_pForceHoldEvent) {
        holder->m_ForceSystem_pForceHoldEvent->bAvailable = 1;
        holder->m_ForceSystem_pForceHoldEvent = nullptr;
        holder->m_ForceSystem_bForceHoldEventActive = false;
        holder->ForceSystem_ReleaseForceEvent(false);
        m_ForceSystem_hForceEventActor = nullptr;
    }
}

void Actor::ForceSystem_Update() {
    // Runs for the player who holds; the held actor also carries the active flag, but without
    // player info it stops here.
    if (!m_ForceSystem_bForceHoldEventActive || !pPlayerInfo) return;
    const float dt = gUpdateTimeDelta;
    Actor* held = ValidActor(m_ForceSystem_hActorHeld);
    const ForceHoldEvent* heldEvent = held ? held->m_ForceSystem_pForceHoldEvent : nullptr;
    bool timeout = false;
    if (heldEvent && heldEvent->fMaxTime != -1.0f) {
        m_ForceSystem_fForceHoldTime -= dt;
        timeout = m_ForceSystem_fForceHoldTime < 0.0f;
    }
    const bool controlled = held && StateOf(held) == ACTORSTATE_ForceControlled;
    // A held actor that is gone or has left the controlled state, for example by dying, ends the
    // hold just as a timeout does.
    if (!controlled) timeout = true;

    const ForceHoldEvent* e = m_ForceSystem_pForceHoldEvent;
    bool holding = false;
    // Some events need repeated presses instead of a held button. With a window of 1 second and 5
    // presses required, 5 or more keep the hold for another window and 4 end it. Between window
    // ends the hold goes on whatever the count.
    if (e && e->bForceButtonSpamming) {
        holding = true;
        // Presses are counted before the window is checked, so one made in its last frame still
        // counts.
        if (pBrain && pBrain->Pressed(GIA_Force)) m_ForceSystem_iTotalForceButtonPresses += 1.0f;
        m_ForceSystem_fForceButtonTimer -= dt;
        if (m_ForceSystem_fForceButtonTimer < 0.0f) {
            if (m_ForceSystem_iTotalForceButtonPresses < (float)e->iTotalForceButtonPresses) holding = false;
            m_ForceSystem_fForceButtonTimer = e->fForceButtonTime;
            m_ForceSystem_iTotalForceButtonPresses = 0.0f;
        }
    } else {
        holding = pBrain && pBrain->Held(GIA_Force);
    }

    if (!holding || timeout) {
        // The end animation is played only while the actor is still in the controlled state, so an
        // actor that died or changed state keeps the animation it has.
        if (controlled && heldEvent) GroundPlay(held, heldEvent->pEndAnimation, 1.0f, 0.1f);
        ForceSystem_ReleaseForceEvent(false);
    } else if (held && heldEvent && GroundAnimFinished(held) && StateOf(held) != ACTORSTATE_Death &&
               StateOf(held) != ACTORSTATE_MountedDriverStart) {
        const TrispindleMekkanAbility* robot = held->pTrispindleMekkanAbility;
        // From the second destroyed gun on, such a robot uses the final hold animation, if its
        // event has one.
        const bool final = held->HasAbility2(AA2_TrispindleMekkan) && robot && robot->m_iGunsDestroyed >= 2 &&
                           heldEvent->pHoldAnimation_Final;
        // Reached when the current animation has finished, so the start animation leads into the
        // hold animation, which is then started again each time it ends.
        GroundPlay(held, final ? heldEvent->pHoldAnimation_Final : heldEvent->pHoldAnimation, 1.0f, 0.1f);
    }
    // If the hold goes on, this moves the marker; if it was just released above, it looks for an
    // event to offer on the current force target.
    ForceSystem_CheckForceHoldEvents(true);
}

// This actor's own push path.

void ForceSpline_Build(TZUniformSpline* path, const PZSpline* control, const QVVector3& start,
                       const QVVector3& direction, const QVVector3& end, float reach, float length) {
    // The control curve is authored in local space. This frame turns it towards the push direction
    // and places it at the start.
    Matrix frame = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&frame, direction, nullptr);
    frame.SetTranslation(start);
    // Horizontal steps scale by s, vertical ones by v. Up to the authored length both are equal;
    // beyond it the height grows by only a tenth of the excess, so long paths stay flat. A reach
    // of 5 over a length of 10 gives 0.5 for both; 30 over 10 gives s = 3 and v = 1.2.
    const float s = length > 0.0f ? reach / length : 0.0f;
    const float v = s <= 1.0f ? s : 1.0f + 0.1f * (s - 1.0f);
    // The spline object is reused for every push, so the old path is emptied first.
    path->nodeIndex = 0;
    path->maxDistance = 0.0f;
    path->AddNode(start);
    const int n = control ? control->nodeIndex : 0;
    QVVector3 lastPlaced = start, node = start;
    // The first and last control nodes are left out, because the exact start and end take their
    // place: 5 control nodes give inner nodes 1 to 3, and 2 or fewer give a straight line.
    for (int i = 1; i <= n - 2; i++) {
        const QVVector3 placed = ApplyMatrix(control->list[i].pos, &frame);
        const QVVector3 step = placed - lastPlaced;
        // Each step between neighbouring control nodes is scaled and added to the last path node,
        // so the shape is kept while its size changes.
        const QVVector3 next = node + QVVector3(step.x * s, step.y * v, step.z * s);
        // On an unstretched path, a node lying beyond the end would make the path double back to
        // reach it, so the remaining control nodes are dropped.
        if (s <= 1.0f && (end - next).Dot(direction) < 0.0f) break;
        path->AddNode(next);
        lastPlaced = placed;
        node = next;
    }
    path->AddNode(end);
    path->Smooth();
}

void Actor::ForceSystem_CreateSpline(QVVector3& start, QVVector3& direction, QVVector3* end) {
    // In any other status the existing path, time and speed stay as they are, and the caller's
    // direction is not flattened.
    if (m_ForceSystem_eStatus != ForcePropStatus_Ready && m_ForceSystem_eStatus != ForcePropStatus_Thrown) return;
    TZUniformSpline* path = m_ForceSystem_pSpline;
    const ActorDescriptor* d = Descriptor();
    if (!path || !d) return;
    // Changes the caller's variable too, which ForceSystem_ForcePushActor then uses as the throw
    // direction.
    direction.y = 0.0f;
    const float L = d->m_ForceSystem_fSplineLength;
    QVVector3 D = direction, E;
    if (end) {
        D = Normalise(*end - start);
        D.y = 0.0f;
        E = *end;
    } else {
        // Without a given end, the path reaches one spline length along the direction: (1,0,0)
        // with a length of 500 ends 500 units away in x.
        E = start + D * L;
    }
    const JumpSpline* js = d->m_ForceSystem_pLocalSpline;
    const PZSpline* control = js ? js->pSpline : nullptr;
    // The push's scale is its direction's length (its horizontal part) over the spline's.
    ForceSpline_Build(path, control, start, D, E, D.Magnitude(), L);
    // Path time is a fraction from 0 at the start to 1 at the end, not seconds.
    m_ForceSystem_fSplineTime = 0.0f;
    const ActorTemplateReflect* t = GetTemplateReflect();
    m_ForceSystem_fPushSpeed = eActorType == AT_Vardan && t && t->bEnemyVardan ? kEnemyVardanPushSpeed
                                                                                : (t ? t->fThrowForce : 200.0f);
}

void Actor::ForceSystem_UpdateSplineMovement(bool onFloor) {
    TZUniformSpline* path = m_ForceSystem_pSpline;
    MovementObject* mo = pMovementObject;
    if (!path || path->nodeIndex == 0 || !mo) return;
    const float dt = gUpdateTimeDelta;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float length = path->maxDistance;
    // Distance per frame becomes a share of the path: 200 units per second for 0.05 seconds on a
    // path of 100 adds 0.1. A path without length adds 1 and completes at once.
    m_ForceSystem_fSplineTime += length > 0.0f ? m_ForceSystem_fPushSpeed * dt / length : 1.0f;
    if (m_ForceSystem_fSplineTime >= 1.0f) {
        m_ForceSystem_fSplineTime = 1.0f;
        ForceSystem_PushCompleted(false, nullptr);
        return;
    }
    bool airborne = false;
    // The push measures its distance from the path point on the floor and
    // from the actor itself in the air, where it leaves the path.
    QVVector3 from;
    if (onFloor) {
        from = path->GetMeasure(m_ForceSystem_fSplineTime, TZSpline_PositionMixer, nullptr);
        // The move runs from the actor's real position to the path point, so any offset left by an
        // earlier move is made up. The floor flag is read after it to notice that the actor has
        // just gone over an edge.
        mo->Move(from - GetPos());
        airborne = !(mo->flags & MOVE_OnFloor);
    } else {
        // In the air the path no longer steers; the actor flies along its throw direction, bent
        // downwards below.
        mo->Move(vThrownDirection * fThrown_Speed * dt);
        airborne = true;
        from = GetPos();
    }
    if (airborne) {
        // With a gravity of 5 and frames of 0.02 seconds the direction drops by 0.1 a frame,
        // reaching -1 from level after 10 frames. The limit keeps the falling speed from exceeding
        // the throw speed.
        vThrownDirection.y = std::max(vThrownDirection.y - fThrown_Gravity * dt, -1.0f);
        // Once set, this stays set for the push, and ForceSystem_PushCompleted uses it to choose
        // the fall outcome even after landing.
        m_ForceSystem_bFellFromEdge = true;
        if (!m_ForceSystem_bRearAttack) {
            // An actor struck from the front tips one way and one struck from behind the other.
            // The target of a full turn only drives the motion, which stops once the pitch passes
            // 1.6 radians, about 92 degrees.
            if (fPitch > -1.6f) fPitch = TZMath_Smooth(fPitch, -2.0f * kPi, 3.0f, dt);
        } else if (fPitch < 1.6f) {
            fPitch = TZMath_Smooth(fPitch, 2.0f * kPi, 3.0f, dt);
        }
    }
    // The template's distance is scaled by 100, so the default of 10 means 1000 units.
    const float endDistance = 100.0f * (t ? t->fEndDistance : 10.0f);
    if ((from - m_ForceSystem_vStartPushedPosition).Magnitude() > endDistance) {
        // Past that distance the push brakes and ends when its speed runs out, even before the
        // path's end. At the default rate a speed of 200 is gone after two frames of 0.02 seconds.
        // The flight speed in the air is a separate value and is not reduced.
        m_ForceSystem_fPushSpeed -= (t ? t->fPushedDeceleration : 5000.0f) * dt;
        if (m_ForceSystem_fPushSpeed <= 0.0f) {
            m_ForceSystem_fSplineTime = 1.0f;
            ForceSystem_PushCompleted(false, nullptr);
        }
    }
}

void Actor::ForceSystem_PushCompleted(bool hitWall, Actor* pushedInto) {
    // The pusher may be gone by now; then the wall damage is 0 and the messages name nobody as
    // their source.
    Actor* pusher = ValidActor(m_ForceSystem_hActorWhoForcePushed);
    const ForcePush* rec = pusher ? ForcePush_Record(pusher) : nullptr;
    const float wallDamage = rec ? rec->fForceDamage_AppliedToActorsCollidingIntoWalls : 0.0f;
    const ActorTemplateReflect* t = GetTemplateReflect();
    MovementObject* mo = pMovementObject;
    const bool onFloor = OnFloor(this);
    const bool fell = m_ForceSystem_bFellFromEdge;
    if (hitWall && onFloor && !fell) {
        SendDamage(this, DamageType_WorldCollision, pusher, wallDamage, FR_WallCollision);
        bAttackSystem_ReadyToStun = true;
        ActivateShield(false);
        // The collision handle is cleared before the message goes out, so one collision is
        // reported once even if handling the message leads back here.
        if (mo && mo->m_hEntityCollidedWith.IsValid()) {
            MsgDamage msg(DamageType_ForcePushedActor, this, nullptr, this);
            msg.SetDamageAmount(t ? t->fForcePushed_DamageAppliedToProps : 20.0f);
            msg.iMekkanType = t ? (int)t->iMekkanType : -1;
            GameEntity* hit = mo->m_hEntityCollidedWith.pEntity;
            mo->m_hEntityCollidedWith = nullptr;
            hit->Message(&msg);
        }
    } else if (fell) {
        // A fall is punished only when it ends on the floor or against a wall; a push that
        // completes in mid-air deals nothing here.
        if (onFloor || hitWall) SendDamage(this, DamageType_WorldCollision, pusher, kFallFromEdgeDamage, FR_None);
    } else {
        if (onFloor) bAttackSystem_ReadyToStun = true;
        // An ordinary stop sends the actor a message with zero damage, used only to trigger the
        // flinch that ends the push.
        MsgDamage msg(DamageType_ForcePower, pusher, nullptr, pusher);
        msg.eFlinchReaction = FR_ForcePushEnd;
        if (pusher) msg.m_damageVel = pusher->GetFacing();
        msg.SetDamageAmount(0.0f);
        Message(&msg);
    }
    if (pushedInto) SendDamage(pushedInto, DamageType_WorldCollision, pusher, wallDamage, FR_None);
    // The messages above may already have moved the actor to another state, such as death, so the
    // default state is set only if it is still being pushed.
    if (StateOf(this) == ACTORSTATE_ForcePushed && !m_ForceSystem_bFellFromEdge) SetState_IdleWalkRunJumpAttackFall();
    // An actor with this ability that stopped without hitting anything keeps the handle to its
    // pusher; in all other cases the link ends here.
    if (!(HasAbility(AA_BastionMekkan) && !hitWall && !pushedInto)) m_ForceSystem_hActorWhoForcePushed = nullptr;
}

// Force props.

void Actor::ForceSystem_AddForcePropTarget(GameEntity* e) {
    // A full list ignores further props until ForceSystem_ForcePushPropTargets empties it.
    if (!e || m_iTotalForcePropTargets >= kMaxForcePropTargets) return;
    m_ForcePropTargetList[m_iTotalForcePropTargets++] = e;
}

void Actor::ForceSystem_ForcePushPropTargets(bool fromAttack) {
    const ForcePush* rec = ForcePush_Record(this);
    const int count = std::min(m_iTotalForcePropTargets, kMaxForcePropTargets);
    for (int i = 0; i < count; i++) {
        // The handle is copied and its slot cleared before the prop is told, so each entry is used
        // once. Props that have gone since they were added are skipped.
        GameEntityHandle h = m_ForcePropTargetList[i];
        m_ForcePropTargetList[i] = nullptr;
        if (!h.IsValid() || !h.pEntity) continue;
        MsgForceApplied msg(this);
        msg.fForceDamage = rec ? rec->fForceDamage : 0.0f;
        msg.bFromAttackSystem = fromAttack;
        h.pEntity->Message(&msg);
    }
    m_iTotalForcePropTargets = 0;
}

// The force meter.

void ForcePower::InitForcePower() {
    m_currentForcePower = (float)PowersOf(m_pOwner).iInitialForcePower;
    m_lastAdjustmentTimer = 0.0f;
}

void ForcePower::Update() {
    const int state = m_pOwner ? StateOf(m_pOwner) : -1;
    if (state == ACTORSTATE_Death || state == ACTORSTATE_Dead) return;
    const ForcePowersData& f = PowersOf(m_pOwner);
    const float full = (float)f.iInitialForcePower;
    // The initial amount is also the ceiling for regeneration. With 100 initially and a maximum of
    // 200, a meter raised to 150 is left as it is, and one at 80 climbs back to 100.
    if (m_currentForcePower >= full) return;
    if (m_lastAdjustmentTimer > 0.0f) {
        // The frame in which the pause runs out still returns, so regeneration starts with the
        // next update.
        m_lastAdjustmentTimer = std::max(m_lastAdjustmentTimer - gUpdateTimeDelta, 0.0f);
        return;
    }
    m_currentForcePower = std::min(m_currentForcePower + f.fForceRegenerationSpeed * gUpdateTimeDelta, full);
}

void ForcePower::AdjustForceLevel(float amount, bool pauseRegeneration) {
    const ForcePowersData& f = PowersOf(m_pOwner);
    const bool player = m_pOwner && m_pOwner->pPlayerInfo;
    if (player && amount < 0.0f)
        if (PlayerHud* hud = HudOfPlayer(m_pOwner)) hud->m_shaker.fShakeTimer = kForceMeterShake;
    // Each pausing change starts the full pause again instead of adding to what is left of it.
    if (pauseRegeneration) m_lastAdjustmentTimer = f.fForceRegenerationPause;
    // Doubled before the clamp, so a gain of 30 counts as 60 but still cannot lift the meter past
    // its maximum.
    if (player && PowerupActive(m_pOwner, PUT_ForceMultiplier)) amount *= 2.0f;
    // The sum is held to the meter's range.
    m_currentForcePower = std::clamp(m_currentForcePower + amount, 0.0f, (float)f.iMaxForce);
}

void ForcePower_AdjustForceLevel(Actor* player, float amount, bool flag) {
    if (!player) return;
    ForcePower* meter = player->m_pForcePower;
    // An actor without a meter of its own falls back to the one kept in its player info; with
    // neither, the call does nothing.
    if (!meter && player->pPlayerInfo) meter = player->pPlayerInfo->m_pForcePower;
    if (!meter) return;
    const float before = meter->m_currentForcePower;
    meter->AdjustForceLevel(amount, flag);
    OSReport("Actor: the force of %s %d goes from %g to %g\n", QVProp_TypeName(player), player->LogID(), before,
             meter->m_currentForcePower);
}
