// The damage record and the target queries: receivers offer themselves by
// writing into the record; the sender reads the answer afterwards.
#include <cfloat>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/collision/QVCollisionTypes.h"

namespace {
// The actor's state machine reports a death state.
bool IsDead(const Actor* a) {
    // An actor without a state machine counts as alive.
    return a->pSM && (a->pSM->iState == ACTORSTATE_Death || a->pSM->iState == ACTORSTATE_Dead);
}
// The player behind the actor has the double-damage power-up.
bool HasDoubleDamage(const Actor* a) {
    PlayerProgressData* progress = a->pPlayerInfo ? a->pPlayerInfo->GetPlayerProgressData() : nullptr;
    return progress && progress->IsPowerupActive(PUT_DoubleDamage);
}
// The -1 for a missing template matches no actor type in the comparisons made here.
int TemplateType(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t ? t->eGameActorType : -1;
}

bool SameTeam(GameEntity* a, GameEntity* b) {
    // Both must be in a team: without the pTeam test, two entities in none would compare equal and
    // spare each other.
    return a && b && a->pTeamData && b->pTeamData && a->pTeamData->pTeam && a->pTeamData->pTeam == b->pTeamData->pTeam;
}
}  // namespace

MsgDamage::MsgDamage(unsigned int damageType, GameEntity* sender, QVCollisionResult* contact, GameEntity* owner) {
    eType = MSG_Damage;
    // The record has a pSender of its own that hides the one in QVMessage. The base one stays
    // null, so code that holds a plain QVMessage pointer does not see the sender.
    QVMessage::pSender = nullptr;
    vReflectVel = QVVector3::zero;
    m_damageVel = QVVector3::zero;
    m_pContact = contact;
    pSender = sender;
    // The owner falls back to the sender, so pOwner is null only if both are.
    pOwner = owner ? owner : sender;
    pMineOwner = nullptr;
    type = damageType;
    responseType = DR_None;
    eFlinchReaction = 0;
    iTeamFlags = 0;
    vDamageDirection = QVVector3::zero;
    iAttackFlags = 0;
    fExplosionForce = -1.0f;
    pAttackStateName = nullptr;
    eNetAttackStateName = 0;  // unset by the game; cleared here so it is never read undefined
    fForce = 0.0f;
    bInvulnerabilityOverride = bRearAttack = bDATDamage = bPlayerDamage = bAlwaysTakeDamage = bIsMelee = false;
    iMekkanType = -1;
    m_bCustomHitDirection = false;
    fDamageValue = 0.0f;
}

// Works out the velocity of a deflected hit. Below a speed of 0.1 (0.01 squared) there is no
// usable direction, so the response type and velocity are left as they were.
void MsgDamage::ReflectOffCylinder(const QVVector3& a_centre, bool straightBack) {
    if (m_damageVel.MagSquared() < 0.01f) return;
    if (straightBack || !m_pContact) {
        vReflectVel = -m_damageVel;
    } else {
        QVVector3 n = m_pContact->pos - a_centre;
        // The cylinder stands upright, so its surface normal has no vertical part.
        n.y = 0.0f;
        n.Normalize();
        QVVector3 d = -m_damageVel;
        const float s = d.Normalize();
        // Mirrors the reversed direction about the normal and restores the speed. With velocity
        // (-3, -4, 0) and normal (1, 0, 0), d is (0.6, 0.8, 0), s is 5 and the result is (3, -4,
        // 0): the sideways part turns round, the vertical part stays.
        vReflectVel = (n * (2.0f * d.Dot(n)) - d) * s;
    }
    responseType = DR_Reflected;
}

void MsgDamage::SetDamageAmount(float amount) {
    fDamageValue = amount;
    // Looks at the sender, not the owner. With the power-up, 50 becomes 100. The amount replaces
    // any earlier one, so calling this again does not double it twice.
    if (pSender && pSender->IsActor() && HasDoubleDamage(static_cast<Actor*>(pSender))) fDamageValue *= 2.0f;
}

void MsgFindAttackTarget::AddForceTarget(GameEntity* e) {
    if (iTotalForceTargets < MSGFINDATTACKTARGET_MAX_FORCE_TARGETS) pForceTargetList[iTotalForceTargets] = e;
    // Counts on after the list is full, so the total can exceed the stored entries; readers must
    // limit their loop to the array size. AddTarget() does the same.
    iTotalForceTargets++;
}

void MsgFindAttackTarget::AddTarget(GameEntity* e) {
    if (iTotalTargetsInRadius < MSGFINDATTACKTARGET_MAX_TARGETS) pTargetList[iTotalTargetsInRadius] = e;
    iTotalTargetsInRadius++;
}

void MsgFindAttackTarget::Respond(GameEntity* target, const QVVector3& targetPos, float fTargetRadius, bool a_2DTest,
                                  bool a_ignoreDistCheck) {
    QVVector3 d = targetPos - vPos;
    if (a_2DTest) d.y = 0.0f;
    // Normalize() returns the old length, so d is a unit direction from here on and dist the
    // range, without height in a 2D test.
    float dist = d.Normalize();
    const bool actor = target->IsActor();
    const Actor* a = actor ? static_cast<Actor*>(target) : nullptr;
    const Actor* sender = pSender && pSender->IsActor() ? static_cast<Actor*>(pSender) : nullptr;
    if (a && gb.bBossFight && a->IsBoss()) {
        // In a boss fight the boss counts as being at distance 0, and if it is in the front half
        // it also counts as dead ahead, which gets it through the arc test.
        dist = 0.0f;
        if (d.Dot(vDir) >= 0.0f) d = vDir;
    }
    if (a && IsDead(a)) return;
    if (actor && SameTeam(target, pSender)) return;
    const bool ignoreArc =
        a && TemplateType(a) == GAT_Trispindle && sender && sender->IsVardan() && !sender->IsPlayerBrainActive();
    // The target's radius shortens the reach: with fMaxDist 1000 and radius 100, a target must be
    // nearer than 900.
    const bool inRange = fMinDist <= dist && dist < fMaxDist - fTargetRadius;
    // fArcAngle is compared with a dot product, so it acts as a cosine: 0.5 accepts about 60
    // degrees to either side when vDir has unit length.
    if ((inRange || a_ignoreDistCheck) && (d.Dot(vDir) > fArcAngle || ignoreArc)) {
        if (dist < fBestWeight) {
            // The displaced best target moves to the force list, so that list holds the runners-up
            // and not the winner.
            if (pBestTarget) AddForceTarget(pBestTarget);
            pBestTarget = target;
            fBestWeight = dist;
        } else {
            AddForceTarget(target);
        }
    }
    // Targets behind the sender count here too, since this list ignores the arc.
    if (inRange) AddTarget(target);
}

void MsgFindSlicePropTarget::Respond(GameEntity* target, const QVVector3& targetPos, float fTargetRadius) {
    QVVector3 d = targetPos - vPos;
    const float dist = d.Normalize();
    if (dist < fMaxDist - fTargetRadius && d.Dot(vDir) > fArcAngle && dist < fBestWeight) {
        pBestTarget = target;
        fBestWeight = dist;
    }
}

void MsgFindForceTarget::Respond(GameEntity* target, bool a_2DTest) {
    QVVector3 d = target->GetPos() - vPos;
    float penalty = 0.0f;
    if (a_2DTest) {
        // Height is dropped from the range and arc tests but added to the weight. A target 30 away
        // and 40 up is tested at 30 and ranked at 70, so level targets are preferred.
        penalty = d.y < 0.0f ? -d.y : d.y;
        d.y = 0.0f;
    }
    const float dist = d.Normalize();
    if (!(dist < fMaxDist && d.Dot(vDir) > fArcAngle)) return;
    const float w = dist + penalty;
    Actor* sender = pSender && pSender->IsActor() ? static_cast<Actor*>(pSender) : nullptr;
    if (w < fBestWeight) {
        // Targets that lose, whether displaced or never best, are handed to the sending actor, if
        // there is one.
        if (pBestTarget && sender) sender->ForceSystem_AddForcePropTarget(pBestTarget);
        pBestTarget = target;
        fBestWeight = w;
    } else if (sender) {
        sender->ForceSystem_AddForcePropTarget(target);
    }
}

void MsgLightningBallTarget::Process(GameEntity* e, bool forced) {
    if (forced) {
        // With the range at zero, a later unforced candidate can win only if it is exactly at the
        // start position.
        m_curRangeSqr = 0.0f;
        m_pTarget = e;
        return;
    }
    const QVVector3 d = e->GetPos() - m_startPos;
    const float d2 = d.MagSquared();
    // m_curRangeSqr is both the limit and the best so far, so it must start as the square of the
    // greatest range. A tie goes to the later candidate.
    if (d2 <= m_curRangeSqr && m_startDir.Dot(Normalize(d)) >= m_curAngle) {
        m_curRangeSqr = d2;
        m_pTarget = e;
    }
}

void MsgOrvanThrowTarget::Process(GameEntity* e) {
    QVVector3 d = e->GetPos() - m_testPos;
    // Distance is measured on the ground plane, so height does not count.
    d.y = 0.0f;
    const float d2 = d.MagSquared();
    if (d2 < m_curRangeSqr) {
        m_curRangeSqr = d2;
        m_pTarget = e;
    }
}

MsgFindBestAIJumpPoint::MsgFindBestAIJumpPoint(Actor* actor) {
    eType = MSG_FindBestAIJumpPoint;
    QVMessage::pSender = nullptr;
    pSender = actor;
    vPos = actor ? actor->GetPos() : QVVector3::zero;
    // Starts at the greatest float, so a first candidate with a smaller weight is accepted.
    fBestWeight = FLT_MAX;
    bIsSoftLock = false;
    uid = -1;
}

MsgFindClosestValidJumpPoint::MsgFindClosestValidJumpPoint(Actor* actor) {
    eType = MSG_FindClosestValidJumpPoint;
    QVMessage::pSender = nullptr;
    pSender = actor;
    vPos = actor ? actor->GetPos() : QVVector3::zero;
    pTarget = nullptr;
    fBestWeight = FLT_MAX;
    bIsSoftLock = false;
    uid = -1;
}

MsgFindSlideTarget::MsgFindSlideTarget(Actor* sender, const QVVector3& pos, const QVVector3& dir,
                                       const QVVector3& joyDir, float joyMag, unsigned long long flags, float arc,
                                       float maxDist, GameEntity* ignore, const QVVector3& nodePos) {
    eType = MSG_FindSlideTarget;
    QVMessage::pSender = nullptr;
    pSender = sender;
    pIgnoreMe = ignore;
    vPos = pos;
    vDir = dir;
    vJoyDir = joyDir;
    vNodePos = nodePos;
    fJoyMag = joyMag;
    fArcAngle = arc;
    fMaxDist = maxDist;
    iFlags = flags;
    pBestTarget = nullptr;
    // Lower weights are better, so this high start lets the first reasonable candidate in; the -1
    // indices below mean that none has been found yet.
    fBestWeight = 10000000.0f;
    iTargetType = iTargetRefPointIndex = -1;
    vSlideEndPoint = QVVector3::zero;
    fMoveSpeed = 0.0f;
    bIsEnemy = false;
}
