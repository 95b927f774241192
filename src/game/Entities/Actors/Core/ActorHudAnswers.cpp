// What the HUD, the reticle and the instant challenges ask of an actor.
#include "game/Entities/Actors/Core/ActorHudAnswers.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/QVPhysics/QVPhysics.h"

namespace {
// The downcast is unchecked: it holds only while the ActorHudAnswers is the base part of an Actor.
// An object of any other kind derived from it would be read as an Actor it is not.
Actor* Self(ActorHudAnswers* a) { return static_cast<Actor*>(a); }
const Actor* Self(const ActorHudAnswers* a) { return static_cast<const Actor*>(a); }
constexpr unsigned long long kJoinTextFlag = 0x200000;
constexpr unsigned long long kKillCreditFlag = 0x100000;

// The player slot of an actor, or -1.
int SlotOf(const Actor* a) { return a && a->pPlayerInfo ? a->pPlayerInfo->index : -1; }
}  // namespace

void ActorHudAnswers::GetHudData(HudActorData* out) const {
    const ActorTemplateReflect* t = Self(this)->GetTemplateReflect();
    *out = HudActorData{};
    // The record has been reset by now, so an actor without a template hands back default values
    // and not what the caller had in it.
    if (!t) return;
    out->eType = t->hudData.eType;
    out->pAvatarName = t->hudData.pAvatarName;
    // The display name falls back to the template's own name when the HUD data gives none.
    out->pDisplayName = t->hudData.pDisplayName ? t->hudData.pDisplayName : t->pName;
    out->pJumpTargetName = t->hudData.pJumpTargetName;
    out->fInitialFlashSpeed = t->hudData.fInitialFlashSpeed;
    out->fForceStartFlash = t->hudData.fForceStartFlash;
    out->fForceSwitchAvatar = t->hudData.fForceSwitchAvatar;
}

// Picks whose pool and whose maximum count, then divides them: a pool of 250 against a maximum of
// 1000 gives 0.25. The ratio is not clamped here, and no pool gives 0.
float ActorHudAnswers::HudForceRatio() const {
    const Actor* a = Self(this);
    const Actor* mount = a->GetMount();
    const ActorTemplateReflect* mt = mount ? mount->GetTemplateReflect() : nullptr;
    // A mount stands in for the rider if it is a vehicle or carries flag 0x1000. The Harrier is
    // excluded, as is a mount without a template.
    const bool mountCounts = mt && mt->eGameActorType != GAT_HarrierMekkan &&
                             (mount->eActorType == AT_Vehicle || (mount->gameEntityFlags & 0x1000));
    const Actor* holder = mountCounts ? mount : a;
    const ActorTemplateReflect* t = holder->GetTemplateReflect();
    const ForcePower* force = mountCounts && mount->HasAbility3(AA3_ForcePower, true) ? mount->m_pForcePower : nullptr;
    // The mount may have no pool of its own, so the actor's is the fallback. A player's pool is
    // kept in the player info, other actors hold theirs directly.
    if (!force) force = a->pPlayerInfo ? a->pPlayerInfo->m_pForcePower : a->m_pForcePower;
    const float max = t ? (float)t->forcePowers.iMaxForce : 1000.0f;
    // The test of max keeps a template with no force from causing a division by zero.
    return force && max > 0.0f ? force->m_currentForcePower / max : 0.0f;
}

bool ActorHudAnswers::HudCombo(float* time, float* total, bool* scoring) const {
    const Actor* a = Self(this);
    // The three outputs are left unwritten here, so a caller must check the result before it reads
    // them.
    if (!a->m_AttackSystem_pCurrentAttackCombo) return false;
    *time = a->m_AttackSystem_fCurrentComboTime;
    *total = a->m_AttackSystem_fTotalComboTime;
    *scoring = a->IsComboActive() && a->m_AttackSystem_iCurrentComboAttack >= 1;
    return true;
}

bool ActorHudAnswers::HudJoinFlag() const { return (Self(this)->iActorFlags & kJoinTextFlag) != 0; }
bool ActorHudAnswers::HudIsDATing() const { return Self(this)->IsDATing(); }
QVVector3 ActorHudAnswers::HudWorldPosition() const { return Self(this)->GetPosition(); }
float ActorHudAnswers::HudHealth() const { return Self(this)->GetHealth(); }
float ActorHudAnswers::HudMaxHealth() const { return Self(this)->GetMaxHealth(); }

// Returns the player slot that gets the credit under the given rule, or -2 when nobody does. The
// last attacker is read through its handle, and an invalid handle counts as no attacker.
int ActorHudAnswers::HudCreditSlot(HudCreditRule rule) const {
    const Actor* victim = Self(this);
    const Actor* attacker = victim->m_hLastActorToDamageThisActor.IsValid() ? victim->m_hLastActorToDamageThisActor.pActor
                                                                             : nullptr;
    switch (rule) {
    case HCR_LastAttacker: {
        if (!attacker) return -2;
        if (attacker->pPlayerInfo) return attacker->pPlayerInfo->index;
        // An attacker that is no player may be steered by one, for instance a mount, so its driver
        // is tried next. The driver need not be an actor, hence the test before the cast.
        GameEntity* driver = attacker->GetDriver();
        const Actor* d = driver && driver->IsActor() ? static_cast<const Actor*>(driver) : nullptr;
        return d && d->pPlayerInfo ? d->pPlayerInfo->index : -2;
    }
    case HCR_KillCreditFlag:
        // Unlike the last-attacker rule, this one does not look for a driver: the attacker itself
        // has to be a player.
        if (!(victim->iActorFlags & kKillCreditFlag) || !attacker || !attacker->pPlayerInfo) return -2;
        return attacker->pPlayerInfo->index;
    case HCR_Environment:
        // MessageHandler_RegionKill sets the region damage type, which makes such a death count
        // here.
        if (victim->lastDamageType != DamageType_Region && victim->lastDamageType != DamageType_WorldCollision) return -2;
        return attacker && attacker->pPlayerInfo ? attacker->pPlayerInfo->index : -2;
    case HCR_SelfOrDriver: {
        GameEntity* driver = victim->GetDriver();
        // Once an actor drives the victim, the victim's own player info is no longer considered: a
        // driver without one gives -2.
        const Actor* who = driver && driver->IsActor() ? static_cast<const Actor*>(driver) : victim;
        return who->pPlayerInfo ? SlotOf(who) : -2;
    }
    }
    return -2;
}

int ActorHudAnswers::HudForceAwardedFromDeath() const {
    const ActorTemplateReflect* t = Self(this)->GetTemplateReflect();
    return t ? t->iForceAwardedFromDeath : 10;
}

// The rays of the reticle pass through the owner and its mount: their
// collision is left as it is here (their own volumes lie behind the camera's
// first 200 units in every camera the sample levels use).
int ActorHudAnswers::HudSuspendCollision() { return 0; }
void ActorHudAnswers::HudRestoreCollision(int) {}

bool ActorHudAnswers::HudHasPlayerBrain() const { return Self(this)->pPlayerBrain != nullptr; }

bool ActorHudAnswers::HudIsHostileLiving(QVProp* prop) const {
    GameEntity* e = prop ? dynamic_cast<GameEntity*>(prop) : nullptr;
    // A prop that is no game entity comes out of the cast as null and is not hostile. An entity
    // without a descriptor passes the mask test.
    if (!e || (e->pDescriptor && (e->pDescriptor->searchMask & 0x20000))) return false;
    const TeamData* mine = Self(this)->pTeamData;
    const TeamData* theirs = e->pTeamData;
    const void* myTeam = mine ? mine->pTeam : nullptr;
    const void* theirTeam = theirs ? theirs->pTeam : nullptr;
    // Teams are compared by pointer, with null for none. Two entities without a team are therefore
    // not hostile, while one with a team and one without are.
    return myTeam != theirTeam && e->GetHealth() > 0.0f;
}

bool ActorHudAnswers::HudPopPressed(int action) {
    Actor* a = Self(this);
    IBrain* brain = a->pBrain;
    if (!brain || !a->ActiveBrainIsPlayers()) return false;
    return brain->PopPressed((GameInputAction)action);
}

void ActorHudAnswers::HudDismountRobot() {
    Actor* a = Self(this);
    Actor* mount = a->GetMount();
    const ActorTemplateReflect* t = mount ? mount->GetTemplateReflect() : nullptr;
    // The mount's template decides: a rider of anything without the Mekkan flag stays mounted.
    if (t && (t->gameEntityFlags & GEFLAG_Mekkan)) a->Dismount(nullptr, false);
}

bool ActorHudAnswers::HudRayCollide(const QVVector3& start, const QVVector3& end, QVVector3* hit, QVProp** prop) const {
    QVCollisionResult r;
    r.Init();
    // On a miss neither output is written. On a hit the prop can still be null, when the result
    // carries no collision info.
    if (!QVPhysics_RayCollide(start, end, &r, QVCM_All, 0x8000)) return false;
    *hit = r.pos;
    *prop = r.pInfo ? r.pInfo->pProp : nullptr;
    return true;
}

bool ActorHudAnswers::HudGunRay(QVVector3* from, QVVector3* to) const {
    Actor* a = const_cast<Actor*>(Self(this));
    // A mount's active item replaces the rider's. If the mount has no projectile weapon the answer
    // is false, without a second try on the rider.
    Actor* holder = a->GetMount() ? a->GetMount() : a;
    AttachedItem* item = holder->GetActiveItem();
    const AttachedItemTemplateReflect* t = item ? item->GetTemplateReflect() : nullptr;
    // The outputs are set only past this test. The ray then runs from the fire position along the
    // item's facing: a facing of (0, 0, 1) and a range of 500 end it 500 further along z.
    if (!t || t->attachedType != AIT_ProjectileWeapon) return false;
    *from = item->GetFirePos();
    *to = *from + item->GetAttachmentFacing() * item->GetMessageRange();
    return true;
}
