/*
 * Turns an attack's damage window into blows by testing spheres against the physics world every
 * frame. SetDamageEnabled opens and closes the window; while it is open, Update places a sphere at
 * each damage point of the model, or one given by the owner, and hands it to WeaponDamage. That
 * method sorts the contacts, works out the amount and delivers it through SendDamageMessage. The
 * damage filter, created in Init, remembers who was struck, so that an entity overlapping the
 * blade for many frames isn't hit in each of them.
 */
#include "game/Entities/AttachedItems/MeleeWeapon.h"

#include <algorithm>
#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/QVPhysics/PhysicsDefinition.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/Tools/DamageFilter.h"
#include "gameplay/QVSound.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(MeleeWeaponTemplateReflect, MELEEWEAPONTEMPLATEREFLECT_FIELDS,
                               AttachedItemTemplateReflect)

namespace {

constexpr int kContacts = 32;        // contacts one sphere sees
constexpr int kFilterEntries = 64;   // entities one window remembers
// Damage factor of an instant kill from behind: a blow of 5 becomes 500000.
constexpr float kRearKill = 100000.0f;

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// The entity a contact belongs to, when it is one.
GameEntity* ContactEntity(const QVCollisionResult& c) {
    // A contact without collision info counts as the world and yields null.
    QVProp* prop = c.pInfo ? c.pInfo->pProp : nullptr;
    return CollisionData::IsGameEntityProp(prop) ? static_cast<GameEntity*>(prop) : nullptr;
}

QVVector3 EntityPosition(GameEntity* e) {
    if (Actor* a = AsActor(e)) return a->GetPosition();
    return e && e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero;
}

// The template of the actor's mount, or its own when it rides none.
const ActorTemplateReflect* MountOrOwnTemplate(Actor* a) {
    Actor* mount = a->GetMount();
    return (mount ? mount : a)->GetTemplateReflect();
}

bool InState(Actor* a, int state) { return a->pSM && a->pSM->iState == state; }

// An owner whose active brain is an AI's.
bool HasNonPlayerBrain(Actor* a) { return a && a->pBrain && !a->pBrain->IsPlayerBrain(); }

// Puts the entity into the hit stop, unless it is paused already.
void HitStop(Actor* a, float time) {
    // A pause already running keeps its time, so further hits during it cannot prolong it.
    if (a->m_bPauseActor) return;
    a->m_AttackSystem_fHitSlowDownTime = time;
    a->m_bPauseActor = true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool MeleeWeaponDescriptor::CreateReflect() {
    pReflect = QV_NEW MeleeWeaponTemplateReflect;
    return pReflect != nullptr;
}

// ---------------------------------------------------------------------------
// The weapon

MeleeWeapon::~MeleeWeapon() { delete m_pFilter; }

bool MeleeWeapon::CreateReflect() {
    pReflect = QV_NEW MeleeWeaponReflect;
    return pReflect != nullptr;
}

// Null without a descriptor, which is why callers test the result before reading it.
MeleeWeaponTemplateReflect* MeleeWeapon::GetTemplateReflect() const {
    return pDescriptor ? static_cast<MeleeWeaponTemplateReflect*>(Desc()->pReflect) : nullptr;
}

void MeleeWeapon::Init() {
    LitGameProp::Init();
    m_bDamageEnabled = false;
    m_bTrailOn = false;
    fDamageMultiplier = 1.0f;
    eFlinchReaction = -1;
    iAttackFlags = -1;
    pAttackStateName = nullptr;
    m_pIgnoreProp = nullptr;
    // Freed before the new one is made, so a repeated Init does not leak the old filter and starts
    // with nobody marked as hit.
    delete m_pFilter;
    m_pFilter = new DamageFilter(kFilterEntries, 0.0f);
    pHitSound = nullptr;
    const MeleeWeaponTemplateReflect* t = GetTemplateReflect();
    if (t && t->pHitSoundName)
        if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&pHitSound, t->pHitSoundName);
}

void MeleeWeapon::Deinit() {
    AttachedItem::Deinit();
    delete m_pFilter;
    // Cleared because the destructor deletes the pointer again, and because the other methods take
    // null to mean that there is no filter.
    m_pFilter = nullptr;
}

// Looks up each damage point on the loaded model and stores its index and radius in the type's
// record. An index of -1, for a missing model, name or point, makes Update pass over the entry.
// Point types other than 1 and 2 leave the radius as it was.
void MeleeWeapon::Resolve() {
    GameEntity::Resolve();
    MeleeWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    for (int i = 0; i < t->refCount; i++) {
        MeleeDamagePoint& p = t->pRefPoint[i];
        p.refIndex = pModel && p.pRefName ? QVModel_GetRefPointIndex(pModel, p.pRefName) : -1;
        if (p.refIndex < 0) continue;
        const int type = QVModel_GetRefPointData(pModel, p.refIndex)->type;
        float s[3];
        PhysRefPoint_GetSizes(pModel, p.refIndex, s);
        // With sizes 4, 10 and 6, type 1 gives a radius of 4 and type 2 gives 10.
        if (type == 1) p.radius = fabsf(s[0]);
        else if (type == 2) p.radius = fabsf(std::max({s[0], s[1], s[2]}));
    }
}

void MeleeWeapon::Update() {
    LitGameProp::Update();
    if (m_pFilter) m_pFilter->Update();
    // Has to come before the early return, or the trail would stay on after the window closes.
    SwitchBladeTrail(m_bDamageEnabled);
    if (!m_bDamageEnabled) return;
    const MeleeWeaponTemplateReflect* t = GetTemplateReflect();
    Actor* owner = AsActor(pOwner);
    bool struck = false, stop = false;
    if (t && pModel) {
        // A multiplier of 0 counts as unset and leaves the radii at full size.
        const float scale =
            owner && owner->m_AttackSystem_fCollisionRadiusMultiplier != 0.0f ? owner->m_AttackSystem_fCollisionRadiusMultiplier
                                                                              : 1.0f;
        for (int i = 0; i < t->refCount && !stop; i++) {
            const MeleeDamagePoint& p = t->pRefPoint[i];
            if (p.refIndex < 0) continue;
            QVVector3 c;
            QVModel_CalculateRefPointWorldPosition(pModel, p.refIndex, &c);
            QVVector4 sphere(c.x, c.y, c.z, p.radius * scale);
            // When stop comes back set, the result is true as well, so a finished single-enemy
            // attack also skips the extra sphere below.
            struck = WeaponDamage(sphere, stop);
        }
    }
    // The attack's own sphere, placed from the owner's chest, when the last
    // point struck nothing.
    if (struck || !owner || owner->m_AttackSystem_vInstantAttackSphere.w <= 0.0f || gb.bBossFight) return;
    const QVVector4& v = owner->m_AttackSystem_vInstantAttackSphere;
    QVVector3 c = owner->GetChestPos();
    // The offset is given in the owner's axes: (0, 0, 50) moves the centre 50 along row 2 of its
    // matrix. Without a matrix the sphere stays at the chest.
    if (const Matrix* m = owner->pLocalToWorld) c += m->row[0] * v.x + m->row[1] * v.y + m->row[2] * v.z;
    QVVector4 sphere(c.x, c.y, c.z, v.w);
    WeaponDamage(sphere, stop);
}

// Opens or closes the damage window and sets what its blows carry. Closing empties the filter's
// list, so the next swing can strike the same entities again; a second opening without a close
// keeps the list. The state name is stored as a bare pointer and must outlive its use here.
void MeleeWeapon::SetDamageEnabled(bool enabled, float multiplier, int flinch, int attackFlags,
                                   const char* stateName) {
    m_bDamageEnabled = enabled;
    if (!enabled && m_pFilter) m_pFilter->m_damagedList.DestroyAll();
    fDamageMultiplier = multiplier;
    eFlinchReaction = flinch;
    iAttackFlags = attackFlags;
    pAttackStateName = stateName;
}

void MeleeWeapon::SetIgnoreProp(GameEntity* prop) {
    m_pIgnoreProp = prop;
    // The weapon keeps its own copy too, because SendDamageMessage names this entity as the
    // sender. Init makes a new filter and clears that copy, so the call must come after it.
    if (m_pFilter) m_pFilter->m_pIgnore = prop;
}

void MeleeWeapon::SetFilterTime(float seconds) {
    if (m_pFilter) m_pFilter->m_time = seconds;
}

void MeleeWeapon::ModifyDamage(float f) {
    // This writes to the type's record, so every weapon sharing the descriptor gets the new
    // factor, not just this one.
    if (MeleeWeaponTemplateReflect* t = GetTemplateReflect()) t->nonPlayerDamageModifier = f;
}

float MeleeWeapon::GetMessageRange() const {
    const MeleeWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->attackDistance : 0.0f;
}

void MeleeWeapon::OnHit(const QVVector3& pos, QVCollisionResult*, MsgDamage*) {
    if (!pHitSound) return;
    // Started at the contact, as the sound manager's PlaySound does.
    QVVector3 at = pos;
    pHitSound->Play(&at);
}

// Fills in the sender and the credited owner, delivers the message and returns the response type
// as it stands afterwards, so a change made by the receiver is seen. Neither pointer may be null.
unsigned int MeleeWeapon::SendDamageMessage(GameEntity* target, MsgDamage* msg) {
    msg->pSender = m_pIgnoreProp ? m_pIgnoreProp : pOwner;
    // A ridden robot's blows are credited to its rider.
    GameEntity* credited = pOwner;
    if (pOwner && pOwner->IsActor())
        if (GameEntity* driver = pOwner->GetDriver()) credited = driver;
    msg->pOwner = credited;
    msg->bIsMelee = true;
    target->Message(msg);
    return msg->responseType;
}

// Strikes what the sphere touches, at most once per entity while the filter remembers it. The
// result is true when at least one damage message went out; world contacts only make a sound and
// inform the owner. stop is set, never cleared, once a single-enemy attack has its victim, and
// tells Update to test no more points.
bool MeleeWeapon::WeaponDamage(QVVector4& sphere, bool& stop) {
    if (sphere.w <= 0.0f) return false;
    const MeleeWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t || !m_pFilter) return false;
    const QVVector3 centre(sphere.x, sphere.y, sphere.z);
    Actor* owner = AsActor(pOwner);
    const ActorTemplateReflect* ownerTemplate = owner ? owner->GetTemplateReflect() : nullptr;

    // The owner's own body is kept out of the query (and put back after it).
    QVPhysicsActor* own = pOwner && pOwner->pCollisionData ? pOwner->pCollisionData->PhysicsData : nullptr;
    QVCollisionResult contacts[kContacts];
    QVPhysicsActor* touched = nullptr;
    // The count is capped to the array, so a larger return value could not lead the loop past its
    // 32 entries.
    const int n = std::min(QVPhysics_SphereCollide(sphere, contacts, kContacts, own, QVCM_Static | QVCM_Dynamic, 0,
                                                   &touched),
                           kContacts);

    bool delivered = false;
    for (int i = 0; i < n; i++) {
        QVCollisionResult& contact = contacts[i];
        GameEntity* prop = ContactEntity(contact);
        // World contacts have no entity to remember, so they pass this test in every frame of the
        // window.
        if (prop && (prop == pOwner || m_pFilter->HasEntityBeenHit(prop))) continue;
        Actor* target = AsActor(prop);
        // Skipped ahead of the sound and the owner's message, so such a contact leaves no sign of
        // itself.
        if (target && target->pCloakingAbility && target->pCloakingAbility->m_state == 0) continue;
        if (!target) OnHit(centre, &contact, nullptr);
        const ActorTemplateReflect* targetTemplate = target ? target->GetTemplateReflect() : nullptr;
        if (target) {
            const CollisionData* cd = target->pCollisionData;
            if (targetTemplate && targetTemplate->bDisableBrandglowCollision == 1 && touched && cd &&
                touched == cd->PhysicsData)
                continue;
            // Actors dying or already dead take no further blows and trigger no hit message.
            if (InState(target, ACTORSTATE_Death) || InState(target, ACTORSTATE_Dead)) continue;
        }

        // A blow from behind.
        bool rear = false;
        float rearFactor = 1.0f;
        int flinch = eFlinchReaction;
        if (target && pOwner) {
            const ActorTemplateReflect* rider = MountOrOwnTemplate(target);
            // Targets with this ability, their own or their mount's, cannot be struck from behind.
            if (!(rider && (rider->defaultAbilities2 & AA2_TrispindleMekkan))) {
                QVVector3 facing = pOwner->GetFacing();
                facing.y = 0.0f;
                // An owner facing straight up or down has no horizontal direction left. The zero
                // vector avoids a division by almost nothing and makes the dot product 0, which is
                // not a rear hit.
                if (facing.MagSquared() < 1e-6f) facing = QVVector3::zero;
                else facing.Normalise();
                // Both facing the same way means that the owner stands behind: (0,0,1) against
                // (0,0,1) gives 1, while a target facing (0,0,-1) gives -1. Only directions are
                // compared, not positions.
                if (facing.Dot(target->GetFacing()) > 0.0f) {
                    rear = true;
                    if (targetTemplate)
                        rearFactor = targetTemplate->bRearAttack_KillInstantly
                                         ? kRearKill
                                         : targetTemplate->fRearAttack_DamageMultiplier;
                    // A factor of exactly 1 keeps the attack's own flinch.
                    if (rearFactor != 1.0f) flinch = FR_LargeForward;
                }
            }
        }

        // The owner hears of every contact, with its entity or none.
        MsgMyWeaponHit hit;
        hit.eType = MSG_MyWeaponHit;
        hit.pSender = this;
        hit.vHitPos = centre;
        // The normal and direction are fixed values, not measured from the contact, so a receiver
        // can't derive the surface from them.
        hit.vNormal = QVVector3(0.0f, 0.0f, -1.0f);
        hit.vHitDir = QVVector3(1.0f, 0.0f, 0.0f);
        hit.pWeapon = this;
        hit.pHitEntity = prop;
        if (pOwner) pOwner->Message(&hit);

        // The receiver takes the blow's direction from the contact position.
        contact.pos = EntityPosition(pOwner);
        MsgDamage msg(t->damageType, pOwner, &contact, nullptr);
        msg.bRearAttack = rear;
        // A rear factor of 2, a multiplier of 1.5 and a damage of 10 give 30; a non-player
        // modifier of 0.5 then brings that to 15.
        float amount = rearFactor * fDamageMultiplier * GetDamageAmount();
        if (HasNonPlayerBrain(owner)) amount *= t->nonPlayerDamageModifier;

        // A sabotage robot thrown at its target as a homing bomb.
        bool homing = false;
        const ActorTemplateReflect* bomber = owner ? MountOrOwnTemplate(owner) : nullptr;
        if (ownerTemplate && bomber && (bomber->defaultAbilities & AA_SabotageMekkan) &&
            InState(owner, ACTORSTATE_HomingBomb)) {
            homing = true;
            const HomingBomb* bomb = ownerTemplate->iHomingCount > 0 ? &ownerTemplate->pHomingBomb[0] : nullptr;
            const PlayerInfo* player = owner->pTempDriver ? owner->pTempDriver->pPlayerInfo : nullptr;
            const int level = player && const_cast<PlayerInfo*>(player)->HasBought(3, 5) ? 1 : 0;
            // The bomb's damage replaces the amount, so the rear factor and multipliers above no
            // longer count. Without an entry for the level, the ordinary amount stands.
            if (bomb && level < bomb->numLevels) amount = bomb->pLevel[level].fImpactDamage;
            msg.responseType = DR_IgnoreTeams;
            msg.bDATDamage = true;
            msg.iMekkanType = ownerTemplate->iMekkanType;
            // Counts only impacts on the world or on destructible entities that are not actors.
            if (!target && (!prop || prop->IsDestructable())) owner->m_shotCounter++;
        }
        if (owner && ownerTemplate && owner->GetDriver() && ownerTemplate->eGameActorType == GAT_PravikGuardMekkan)
            msg.bDATDamage = true;
        // The world takes no damage; its contacts had to come this far for the owner's message and
        // the bomb's counter.
        if (!prop) continue;

        // The one-hit cheat of a player's sword.
        if (owner && !HasNonPlayerBrain(owner)) {
            bool enabled = false;
            if (owner->WeaponInPlayerSlot(ItemLocation_Slot1, ItemType_Blade, enabled) && enabled &&
                (gb.m_cheatMask & 0x4) && !gb.bBossFight)
                amount *= 10000.0f;
        }

        msg.SetDamageAmount(amount);
        msg.eFlinchReaction = flinch;
        // Despite its name this is the offset from owner to victim, neither normalised nor divided
        // by time.
        msg.m_damageVel = EntityPosition(prop) - EntityPosition(pOwner);
        msg.iAttackFlags = iAttackFlags;
        msg.pAttackStateName = pAttackStateName;
        // A homing bomb keeps the DR_IgnoreTeams set above, which this would overwrite.
        if (!homing) msg.responseType = m_responseType;
        if (t->damageType == DamageType_Blade && pOwner) msg.vDamageDirection = pOwner->GetFacing();
        if (target) target->m_psLastCollisionPropertyDamaged = const_cast<char*>(target->CheckForACollisionProperty(touched));

        if (target) {
            if (iAttackFlags & AttackActionFlags_StunTarget) target->bAttackSystem_ReadyToStun = true;
            if (iAttackFlags & AttackActionFlags_SingleEnemyOnly) {
                // Only the attack's own target, or the first actor touched when it has none.
                const GameEntityHandle* aim =
                    owner && owner->pTargetting ? &owner->pTargetting->targetDataAttack.hCurrentTarget : nullptr;
                // Leaves before the filter is told, so an actor passed over here can still be
                // struck later in the same window if it becomes the target.
                if (aim && aim->IsValid() && aim->pEntity->IsActor() && aim->pEntity != target) continue;
                if (owner) {
                    owner->bAttackSystem_SingleEnemyObtained = true;
                    owner->hAttackSystem_SingleEnemyHandle = target;
                }
                stop = true;
            }
        }

        SendDamageMessage(prop, &msg);
        // Marked only once the message has gone out, so contacts skipped earlier use up none of
        // the filter's entries.
        m_pFilter->AddEntity(prop);
        OnHit(centre, &contact, &msg);
        // A time of -1 or less means no hit stop, while 0 still pauses both fighters. Contacts
        // that are not actors never cause one.
        if (owner && target && owner->m_AttackSystem_fLastHitSlowDownTime > -1.0f) {
            HitStop(owner, owner->m_AttackSystem_fLastHitSlowDownTime);
            HitStop(target, owner->m_AttackSystem_fLastHitSlowDownTime);
        }
        delivered = true;
        if (stop) return true;
    }
    return delivered;
}

// A swing lays the weapon's ribbon: its "BladeTrail" property (when the type
// has one) is switched on as the damage window opens and off as it closes.
void MeleeWeapon::SwitchBladeTrail(bool on) {
    // Update calls this every frame, so only a change gets through. The new state is stored before
    // the lookup, which spares a weapon without the property a search in each frame.
    if (on == m_bTrailOn) return;
    m_bTrailOn = on;
    Property* trail = FindProperty("BladeTrail");
    if (!trail) return;
    QVMessage m;
    m.eType = on ? MSG_On : MSG_Off;
    m.pSender = this;
    trail->Message(&m);
}
