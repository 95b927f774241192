/*
 * Turns blows, beams and lightning on a sword boss into a running count, m_numHits, and rewrites
 * m_health from that count. Messages enter through Varkos::Message; damage goes on to
 * MessageHandler_Damage, which raises the count and can push the boss into the Flinch, Override or
 * ForceBlast state. Entering Flinch raises m_numFlinches, which the damage handler and the force
 * blast read. Override sends a bolt out through Reflect, aimed while m_bHitByLightning is false
 * and into the air afterwards. The SwordBoss_ functions take a plain Actor and use nothing of
 * Varkos.
 */
#include "game/Entities/Actors/Kinds/Varkos.h"

#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Effects/VardanFX.h"
#include "game/Entities/Actors/Abilities/StrafeAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/BossFight/BossFight.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "gameplay/QVSound.h"

namespace {

// A reflected bolt of the boss: blue, full width, a quarter second.
const QVVector4 kReflectColour(0.1f, 0.1f, 1.0f, 1.0f);
constexpr float kReflectRange = 5000.0f;
constexpr float kReflectMissLength = 3000.0f;
constexpr float kReflectDamage = 10.0f;

// Without a state machine the state reads as -1, which stands for no state. MessageHandler_Damage
// turns away counted hits other than the beam in these states, so adding one here also shields the
// boss during it.
bool InStunnedState(const Actor* a) {
    const int s = a->pSM ? a->pSM->iState : -1;
    return s == ACTORSTATE_Flinch || s == ACTORSTATE_Override || s == ACTORSTATE_MorrakLightning ||
           s == ACTORSTATE_ForceBlast;
}

}  // namespace

REFLECT_RECORD_REFLECTALL(VarkosFightData, VARKOSFIGHTDATA_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(VarkosTemplateReflect, VARKOSTEMPLATEREFLECT_FIELDS, VardanTemplateReflect)

// --- what both sword bosses share ---

GameEntity* SwordBoss_FightEntity(FightStage* stage) {
    return stage && stage->m_hOwner.IsValid() ? stage->m_hOwner.pEntity : nullptr;
}

// Reads m_health as the value after the hit, so call it once the new health is written. With a
// maximum of 200, a drop from 200 to 150 and an award of 1000, the player gets 250 points. The
// check on maxHealth also guards the division.
void SwordBoss_AwardForcePoints(Actor* boss, float healthBefore) {
    const GameActorHandle& h = boss->m_hLastActorToDamageThisActor;
    Actor* by = h.IsValid() ? h.pActor : nullptr;
    const float maxHealth = boss->GetMaxHealth();
    const ActorTemplateReflect* t = boss->GetTemplateReflect();
    if (!by || !by->pPlayerInfo || !t || maxHealth <= 0.0f) return;
    PlayerProgressData* progress = by->pPlayerInfo->GetPlayerProgressData();
    const int points = (int)(((healthBefore - boss->m_health) / maxHealth) * (float)t->iForceAwardedFromDeath);
    if (progress && points != 0) progress->AdjustForcePoints(points, false, false, true);
}

void SwordBoss_ReSpawn(Actor* boss, MsgReSpawn* msg) {
    if (boss->m_RespawnSound) boss->m_RespawnSound->Play(&msg->vSpawnPos);
    boss->Detach(false);
    Matrix m = Matrix::identity;
    m.SetTranslation(msg->vSpawnPos);
    const QVVector3 up = m.YAxis3();
    QVCollisionResult hit{};
    // The probe runs from 50 above the spawn point to 100 below it. When it finds nothing, the
    // message's point is kept as it is.
    if (QVPhysics_RayCollide(msg->vSpawnPos + up * 50.0f, msg->vSpawnPos - up * 100.0f, &hit, (QVCollisionMode)7, 0))
        m.SetTranslation(hit.pos);
    const QVVector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    if (boss->pModel) QVModel_SetColor(boss->pModel, white);
    if (boss->pAttachments) boss->pAttachments->SetColour(white);
    boss->TeleportTransform(m, true);
    const QVVector3 back = -m.ZAxis3();
    // The movement object, the brain and the strafe ability hold a position or direction of their
    // own, so each is set along with the actor. One left out would carry on from where the boss
    // was before the respawn.
    if (boss->pMovementObject) boss->pMovementObject->Teleport(m.Translation3(), 0x1ff);
    if (boss->pAIBrain) boss->pAIBrain->SetAbsoluteDirection(back);
    if (boss->pBrain) boss->pBrain->Enable();
    boss->SetYaw(back);
    boss->m_pEmoteAnim = nullptr;
    if (boss->pStrafeAbility) boss->pStrafeAbility->vSmoothFaceDir = boss->pStrafeAbility->vSmoothMoveDir = back;
    boss->SetState(ACTORSTATE_Idle);
    boss->iActorFlags &= ~0x400ull;
    if (boss->pMovementObject) boss->pMovementObject->Move(QVVector3::zero, false);
    boss->GamePropSetColorToGround();
    boss->lightHint.bResample = true;
    if (boss->actorFX.respawnFX) boss->actorFX.respawnFX->Enable(true);
    // Comes last because the earlier SetYaw would overwrite it. A zero vector has no yaw, so the
    // boss then keeps the default facing along negative Z.
    if (msg->vFaceDir.MagSquared() != 0.0f) boss->SetYaw(TZMath_GetYaw(msg->vFaceDir));
}

// --- descriptor ---

bool VarkosDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW VarkosTemplateReflect); }

// Resolves the animation name once, so entering Override needs only a pointer test. A missing
// template or name leaves the pointer null, and that state then starts no animation of its own.
void VarkosDescriptor::LoadDone() {
    VardanDescriptor::LoadDone();
    const VarkosTemplateReflect* t = static_cast<const VarkosTemplateReflect*>(ActorTemplate());
    pReflectAnim = t && t->pReflectAnimName ? FindAnim(t->pReflectAnimName) : nullptr;
    // The large backward flinch is the actor type's own ("pAnimName_FlinchLargeBack").
}

// --- the boss ---

bool Varkos::CreateReflect() {
    pReflect = QV_NEW VarkosReflect;
    return pReflect != nullptr;
}

VarkosDescriptor* Varkos::VarkosType() const { return dynamic_cast<VarkosDescriptor*>(pDescriptor); }

// The static cast rests on the VarkosType() test, since that descriptor adopts a
// VarkosTemplateReflect. Callers must handle null; they fall back on values such as 3 hits and 3
// flinches.
const VarkosTemplateReflect* Varkos::GetVarkosTemplateReflect() const {
    return VarkosType() ? static_cast<const VarkosTemplateReflect*>(GetTemplateReflect()) : nullptr;
}

void Varkos::LoadDone() {
    Vardan::LoadDone();
    const VarkosTemplateReflect* t = GetVarkosTemplateReflect();
    m_bAttacked = false;
    m_numHits = 0.0f;
    // A nonzero bHint leaves the flag false, so the first visit to Override aims its bolt. With 0,
    // or without a template, bolts go into the air from the start.
    m_bHitByLightning = !t || t->bHint == 0;
    m_numFlinches = 0;
    // The index is kept on the descriptor, not on the boss. It is -1 when the model, the template
    // or the name is missing, and Reflect then starts the bolt at the boss's own position.
    if (VarkosDescriptor* d = VarkosType())
        d->reflectRef = pModel && t && t->pReflectRefName ? QVModel_GetRefPointIndex(pModel, t->pReflectRefName) : -1;
    m_fightStage = nullptr;
}

void Varkos::Update() {
    Vardan::Update();
    // Cleared after the base update, so a hit taken since the last update can still be read while
    // Vardan::Update runs.
    m_bAttacked = false;
}

// Looks at the animation now playing, not at the state. Without a large backward flinch it is
// false, so the checks built on it fall away.
bool Varkos::PlayingLargeFlinch() {
    const QVAnim* large = GroundAnims(this).pFlinchLargeBack;
    return large && GroundCurrentAnim(this) == large;
}

// A jump asked for during the large flinch is dropped, not queued, and the caller gets no sign of
// it.
void Varkos::SetStateJump(ActorJumpType type, QVVector3* pTargetPos, QVVector3* pNormal) {
    if (PlayingLargeFlinch()) return;
    Actor::SetStateJump(type, pTargetPos, pNormal);
}

// An emote would cut off the Override animation, and with it the event that fires the bolt. An
// ordinary flinch may be replaced by an emote; only the large one may not.
void Varkos::AIEmote(const char* anim, GameEntity* target, float duration) {
    const int s = pSM ? pSM->iState : -1;
    if (s == ACTORSTATE_Override || (s == ACTORSTATE_Flinch && PlayingLargeFlinch())) return;
    SetStateEmote(anim, target, duration);
}

// Messages with a case here do not reach Vardan::Message; the default case alone passes them on. A
// boss without a template counts as attackable.
void Varkos::Message(QVMessage* msg) {
    const VarkosTemplateReflect* t = GetVarkosTemplateReflect();
    const bool attackable = !t || t->bAttackable != 0;
    switch (msg->eType) {
        case MSG_Damage: MessageHandler_Damage(static_cast<MsgDamage*>(msg)); return;
        case MSG_LightningBallTarget:
            // The flag is the inverse of m_bHitByLightning, so it is false once the boss has left
            // Override for the first time.
            static_cast<MsgLightningBallTarget*>(msg)->Process(this, !m_bHitByLightning);
            return;
        case MSG_AreYouAttackable: {
            MsgAreYouAttackable* m = static_cast<MsgAreYouAttackable*>(msg);
            // The general handler fills in the reply first and the attack types are wiped
            // afterwards; in the other order the handler could put them back.
            MessageHandler_AreYouAttackable(m);
            const int s = pSM ? pSM->iState : -1;
            if (!attackable || s == ACTORSTATE_MorrakLightning || s == ACTORSTATE_Override || s == ACTORSTATE_ForceBlast)
                m->uAttackTypes = 0;
            return;
        }
        case MSG_FindAttackTarget:
            // A boss that is not attackable leaves the search message untouched and so does not
            // offer itself as a target.
            if (attackable) MessageHandler_FindAttackTarget(static_cast<MsgFindAttackTarget*>(msg));
            return;
        case MSG_ReSpawn: SwordBoss_ReSpawn(this, static_cast<MsgReSpawn*>(msg)); return;
        default: Vardan::Message(msg); return;
    }
}

// Works in a fixed order: the EMP reaction, the stun check, the count for the damage type, then
// the health formula, which overwrites whatever the base handler subtracted. Types that land in
// the default case stop before the formula.
void Varkos::MessageHandler_Damage(MsgDamage* msg) {
    const VarkosTemplateReflect* t = GetVarkosTemplateReflect();
    const int numHits = t ? t->numHits : 3;
    m_bAttacked = true;
    const unsigned int type = msg->type;
    // Stands before the stun check, so an EMP hit is noted even in the middle of a flinch. Its
    // sender is remembered because a later beam hit is credited to that actor. Control then runs
    // on, and this type ends in the switch's default case.
    if (type == DamageType_EMP) {
        if (GameEntity* fight = SwordBoss_FightEntity(m_fightStage)) fight->GenerateEvent("LightningTriggered");
        if (msg->pSender && msg->pSender->IsActor()) m_hLastActorTriggeringLaser = static_cast<Actor*>(msg->pSender);
        Actor::MessageHandler_Damage(msg);
    }
    // The beam still counts while the boss is stunned. A blade blow that lands during a flinch is
    // dropped, so a quick run of blows does not add up until the flinch is over.
    if ((InStunnedState(this) || PlayingLargeFlinch()) && type != DamageType_VarkosBeam) return;

    switch (type) {
        case DamageType_Blade: {
            // Health is saved so that only a blow the base handler let through is counted. At the
            // default of 0.05, twenty such blows make about one whole hit.
            const float h = m_health;
            Actor::MessageHandler_Damage(msg);
            // The base handler may just have started another flinch. Once the count of flinches
            // reaches maxFlinches, the boss goes over to the force blast instead of sitting that
            // flinch out.
            if (t && m_numFlinches >= t->maxFlinches && pSM && pSM->iState == ACTORSTATE_Flinch)
                SetState(ACTORSTATE_ForceBlast);
            if (m_health < h) m_numHits += t ? t->percentBladeHit : 0.05f;
            break;
        }
        case DamageType_WorldCollision:
        case DamageType_Explosion:
            Actor::MessageHandler_Damage(msg);
            // These hits add nothing to the count, so the formula below sets the health back to
            // what the count says. What they do is prompt the brain's custom attack.
            if (pAIBrain) pAIBrain->DoCustomAttack();
            break;
        case DamageType_Electricity:
            // Reflect finds its target by broadcasting on the lightning ball list, so without that
            // list the state is not entered. A boss already in Override does not start it again.
            if (World* w = World::Get())
                if (w->BroadcastListExists(this, MLT_LightningBall) && pSM && pSM->iState != ACTORSTATE_Override)
                    SetState(ACTORSTATE_Override);
            break;
        case DamageType_VarkosBeam:
            // Credits the actor whose EMP hit was noted, so the force points go there and not to
            // the beam's sender.
            m_hLastActorToDamageThisActor = m_hLastActorTriggeringLaser;
            m_numHits += 1.0f;
            // Must be set before the flinch state is entered: State_Flinch_Enter chooses the large
            // backward flinch by it and then clears it.
            lastDamageType = DamageType_VarkosBeam;
            OSReport("Varkos: %s %d hit by the beam of %s %d (hit %g of %d)\n", QVProp_TypeName(this), uniqueID,
                     QVProp_TypeName(msg->pSender), msg->pSender ? msg->pSender->uniqueID : 0, m_numHits, numHits);
            SetState(ACTORSTATE_Flinch);
            msg->responseType = DR_Damaged;
            if (m_numHits >= (float)numHits) m_health = 0.0f;
            break;
        case DamageType_None:
            // Damage of 10000 or more is worth one whole hit, however large it is; anything less
            // leaves the count alone.
            if (msg->fDamageValue >= 10000.0f) m_numHits += 1.0f;
            if (m_numHits >= (float)numHits) m_health = 0.0f;
            break;
        default: return;
    }

    // At the full count the health stays as the case above left it. A numHits of 0 also leaves
    // here, before the division.
    if (m_numHits >= (float)numHits) return;
    actorFX.fHitFlashIntensity = 1.0f;
    const float old = m_health;
    // With a maximum of 300 and 3 hits, one hit gives 300 * 2/3 - 0.5 = 199.5 and two give 99.5.
    m_health = GetMaxHealth() * (1.0f - m_numHits / (float)numHits) - 0.5f;
    if (type == DamageType_VarkosBeam) OSReport("Varkos: %s %d health %g\n", QVProp_TypeName(this), uniqueID, m_health);
    SwordBoss_AwardForcePoints(this, old);
}

// Flinch: the beam plays the large backward flinch; other hits choose by side.
void Varkos::State_Flinch_Enter() {
    const ActorAnims& an = GroundAnims(this);
    if (eLastFlinchReaction == FR_Shock) {
        Actor::State_Flinch_Enter();
    } else if (lastDamageType == DamageType_VarkosBeam) {
        if (an.pFlinchLargeBack) GroundPlay(this, an.pFlinchLargeBack, 1.0f, 0.1f);
        OSReport("Varkos: %s %d flinches from the beam\n", QVProp_TypeName(this), uniqueID);
    } else if (!m_bHitByWeaponProjectile) {
        // The axis on which the hit is stronger picks the pair, with ties going to front and back.
        // For a = -0.9 and b = 0.3 the first pair wins, and the negative sign gives pFlinchBack.
        const QVVector3 d = hitDirection, facing = GetFacing();
        const QVVector3 x = pLocalToWorld ? pLocalToWorld->XAxis3() : QVVector3(1, 0, 0);
        const float a = d.Dot(facing), b = d.Dot(x);
        QVAnim* anim = std::fabs(a) >= std::fabs(b) ? (a < 0.0f ? an.pFlinchBack : an.pFlinchForward)
                                                    : (b < 0.0f ? an.pFlinchLeft : an.pFlinchRight);
        if (anim) GroundPlay(this, anim, 1.0f, 0.1f);
    } else {
        Actor::State_Flinch_Enter();
    }
    // Cleared so that a later flinch is not taken for one from the beam. The flinch counts toward
    // the force blast whichever branch played it.
    lastDamageType = 0;
    m_numFlinches++;
}

void Varkos::State_Flinch_Update() {
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Varkos::State_Flinch_Exit() { Actor::State_Flinch_Exit(); }

// Reflect: the lightning the boss took goes back out of its reference point.
void Varkos::State_Override_Enter() {
    VarkosDescriptor* d = VarkosType();
    if (d && d->pReflectAnim) GroundPlay(this, d->pReflectAnim, 1.0f, 0.1f);
    OSReport("Varkos: %s %d turns the lightning ball back\n", QVProp_TypeName(this), uniqueID);
}

// Leaving the state uses up the aimed bolt, whether or not one was fired; from then on Reflect
// shoots into the air.
void Varkos::State_Override_Exit() { m_bHitByLightning = true; }

void Varkos::State_Override_Update() {
    // Tested before the finish check, so an event on the animation's last update still fires.
    // Reflect runs on each update in which the event is up.
    if (pAnimator && pAnimator->GetEventState("Reflect")) Reflect();
    if (GroundAnimFinished(this)) SetState(ACTORSTATE_Idle);
}

void Varkos::Reflect() {
    VarkosDescriptor* d = VarkosType();
    QVVector3 start = GetPosition();
    if (pModel && d && d->reflectRef >= 0) QVModel_CalculateRefPointWorldPosition(pModel, d->reflectRef, &start);
    actorFX.vElecStart = start;
    if (!m_bHitByLightning) {
        QVVector3 dir = GetFacing();
        if (pBrain && pBrain->GetMoveMagnitude() > 0.0f) dir = pBrain->GetMoveDirection();
        MsgLightningBallTarget ask{};
        ask.eType = MSG_LightningBallTarget;
        ask.pSender = this;
        ask.m_startPos = GetPosition();
        ask.m_startDir = dir;
        ask.m_curRangeSqr = kReflectRange * kReflectRange;
        ask.m_curAngle = 0.0f;
        ask.m_pTarget = nullptr;
        const QVVector3 p = GetPosition();
        // The answer comes back inside the message: listeners compare against the squared range,
        // 5000 * 5000 = 25,000,000, and set m_pTarget. If none does, no damage is dealt and no
        // bolt is drawn.
        if (World* w = World::Get()) w->BroadcastMessage(&ask, QVVector4(p.x, p.y, p.z, kReflectRange), MLT_LightningBall, this);
        GameEntity* target = ask.m_pTarget;
        if (!target) return;
        MsgDamage hurt(DamageType_Electricity, this, nullptr, this);
        hurt.fExplosionForce = -1.0f;
        hurt.iMekkanType = -1;
        hurt.SetDamageAmount(kReflectDamage);
        target->Message(&hurt);
        MsgGetElectricityTarget el{};
        el.eType = MSG_GetElectricityTarget;
        el.pSender = this;
        el.pTarget = nullptr;
        target->Message(&el);
        QVMessage on;
        on.eType = MSG_On;
        on.pSender = this;
        target->Message(&on);
        QVVector3 end = target->pLocalToWorld ? target->pLocalToWorld->Translation3() : p;
        if (target->pModel)
            if (const BoundingVolume* v = QVModel_GetBoundingVolume(target->pModel, SOT_Mesh, -1)) end.y += v->v1.w * 0.5f;
        // The bolt's ends are kept in actorFX because SpawnTree also gets their addresses; locals
        // would be gone once this function returns.
        actorFX.vElecEnd = end;
        ElectricityFX::SpawnTree(actorFX.vElecStart, actorFX.vElecEnd, &actorFX.vElecStart, &actorFX.vElecEnd, kReflectColour,
                                 1.0f, 0.25f, el.pTarget);
        OSReport("Varkos: %s %d reflects the lightning at %s %d\n", QVProp_TypeName(this), uniqueID,
                 QVProp_TypeName(target), target->uniqueID);
        return;
    }
    QVVector3 dir(QVRand_Float(&gViewSeed, -1.0f, 1.0f), QVRand_Float(&gViewSeed, -1.0f, 1.0f),
                  QVRand_Float(&gViewSeed, -1.0f, 1.0f));
    // A draw of exactly zero cannot be normalised and becomes straight up. A downward draw is
    // mirrored, so (0.6, -0.8, 0) turns into (0.6, 0.8, 0) and the bolt ends 1800 across from and
    // 2400 above its start.
    dir = dir.MagSquared() > 0.0f ? QVMath_Normalize(dir) : QVVector3(0, 1, 0);
    if (dir.y < 0.0f) dir.y = -dir.y;
    actorFX.vElecEnd = start + dir * kReflectMissLength;
    ElectricityFX::SpawnTree(actorFX.vElecStart, actorFX.vElecEnd, &actorFX.vElecStart, &actorFX.vElecEnd, kReflectColour, 1.0f,
                             0.25f, nullptr);
    OSReport("Varkos: %s %d sends the lightning into the air\n", QVProp_TypeName(this), uniqueID);
}

// Force blast: after maxFlinches flinches the count restarts, and lightning
// follows with chance 1 in useLightning (always when it is 0 or 1: no draw).
void Varkos::State_ForceBlast_Enter() { Actor::State_ForceBlast_Enter(); }
void Varkos::State_ForceBlast_Exit() { Actor::State_ForceBlast_Exit(); }

void Varkos::State_ForceBlast_Update() {
    const VarkosTemplateReflect* t = GetVarkosTemplateReflect();
    const int maxFlinches = t ? t->maxFlinches : 3;
    // The count is cleared before the draw, so the next flinches start from zero whichever way it
    // falls. The return keeps the base update from running after the state has been changed.
    if (GroundAnimFinished(this) && m_numFlinches >= maxFlinches) {
        m_numFlinches = 0;
        const int chance = t ? t->useLightning : 5;
        if (chance <= 1 || QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, chance) == 0) {
            SetState(ACTORSTATE_MorrakLightning);
            return;
        }
    }
    Actor::State_ForceBlast_Update();
}
