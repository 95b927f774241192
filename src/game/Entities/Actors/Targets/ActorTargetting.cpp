// The actor's target finder: every record is recomputed each frame from a
// query message broadcast to one category of the world's props (or from the
// line lists for rails and 2D planes); answerers write themselves into the
// message when they beat the answer held there.
#include "game/Entities/Actors/Targets/ActorTargetting.h"

#include <cmath>
#include <cstdio>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Camera/TargetFrustumManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/MsgListType.h"
#include "game/Tools/LineManager.h"
#include "gameplay/TZMath.h"
#include "qv/render/QVModel.h"

namespace {

// Template angles are in degrees and are multiplied by this before going into a query, so 90
// becomes about 1.5708.
constexpr float kDegToRad = 0.017453292f;
// Starting weight of a query nobody has answered. A lower weight wins, so a real distance such as
// 300 replaces it.
constexpr float kNoWeight = 10000000.0f;
// Move searches: the arc (sin 120°), the distance and the sphere of the broadcast.
constexpr float kMoveArc = 0.866025f;  // sin(2.0943952)
constexpr float kMoveMaxDist = 3000.0f;
constexpr float kMoveSphere = 800.0f;
// Rail and 2D-plane probes: their length, the least distance along them and
// the height tolerances (the plane line's is the float just below 210).
constexpr float kProbeLength = 460.0f;
constexpr float kProbeMinDist = 50.0f;
constexpr float kRailHeightTol = 200.0f;
const float kPlaneHeightTol = std::nextafter(210.0f, 0.0f);

// An actor with no state machine, or one whose iState is still negative, counts as having no
// flags, so every ASF_ test on the result is false and GetStateFlags is not called without a
// current state.
unsigned long long StateFlags(const Actor* a) { return a->pSM && a->pSM->iState >= 0 ? a->GetStateFlags() : 0; }

// An actor without a brain has a zero direction and zero magnitude, so callers need no null check.
// A probe built from the direction then has its start and end at the same point.
QVVector3 MoveDirection(Actor* a) { return a->pBrain ? a->pBrain->GetMoveDirection() : QVVector3::zero; }
float MoveMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }

// Where a swinging actor hangs: the answer of MSG_GetSwingPos.
QVVector3 SwingPos(Actor* a) {
    // The zero vector is the answer if nothing fills the message in, so an unanswered query places
    // the actor at the world origin.
    MsgVector swing(MSG_GetSwingPos, QVVector3::zero);
    a->Message(&swing);
    return swing.vValue;
}

// Without a world nothing is sent and the message keeps the values it was built with. Callers then
// store its null best target, just as they do when no prop answers.
void Broadcast(QVMessage* msg, int category) {
    if (World* w = World::Get()) w->BroadcastMessage(msg, category);
}
void Broadcast(QVMessage* msg, const QVVector3& centre, float radius, int category) {
    // The sphere travels as one four-component vector, with the centre in x, y and z and the
    // radius in w.
    if (World* w = World::Get()) w->BroadcastMessage(msg, QVVector4(centre.x, centre.y, centre.z, radius), category, nullptr);
}

// The frustum name, under its low-gravity name while low gravity is on.
const char* FrustumName(const char* name, char (&buffer)[64]) {
    // The result is either the name passed in or the caller's buffer, so the buffer must live as
    // long as the returned pointer is used. RailEndPoint becomes RailEndPoint_LowGravity, 23
    // characters; snprintf would cut a name too long for the 64 bytes.
    if (!gb.bIsLowGravityEnabled) return name;
    snprintf(buffer, sizeof buffer, "%s_LowGravity", name);
    return buffer;
}

// A move query as the move and jump-lock searches send it: no answer yet.
template <class M>
void FillMoveQuery(M& msg, int id, Actor* a, const QVVector3& pos, unsigned long long flags) {
    msg.eType = id;
    // The message has two sender members: the one of the QVMessage base is cleared, and the one of
    // the query itself holds the actor. The qualified name is needed to reach the base member.
    msg.QVMessage::pSender = nullptr;
    msg.pSender = a;
    msg.pIgnoreMe = nullptr;
    msg.vPos = pos;
    msg.vDir = a->GetFacing();
    msg.vJoyDir = MoveDirection(a);
    msg.fJoyMag = MoveMagnitude(a);
    msg.vNodePos = a->GetChestPos();
    msg.fArcAngle = kMoveArc;
    msg.fMaxDist = kMoveMaxDist;
    msg.iFlags = flags;
    msg.bIgnoreJumpLockButton = false;
    msg.vTargetPos = QVVector3::zero;
    msg.vTargetNormal = QVVector3::zero;
    msg.pBestTarget = nullptr;
    // This must stay above any distance a target can have, since a candidate is accepted only when
    // its own weight is lower.
    msg.fBestWeight = kNoWeight;
    msg.iTargetType = -1;
    msg.iTargetRefPointIndex = -1;
    msg.m_pSetup = nullptr;
}

// An attack query: no answer yet, no targets listed.
MsgFindAttackTarget AttackQuery(Actor* a, const QVVector3& pos, const QVVector3& dir, float arc, float maxDist,
                                float minDist, bool bForceTarget) {
    // The empty braces clear every field not set below, including the target lists and the counts
    // that UpdateAttackTarget copies out afterwards.
    MsgFindAttackTarget msg = {};
    msg.eType = MSG_FindAttackTarget;
    msg.pSender = a;
    msg.vPos = pos;
    msg.vDir = dir;
    msg.fArcAngle = arc;
    msg.fMaxDist = maxDist;
    msg.fMinDist = minDist;
    msg.bForceTarget = bForceTarget;
    msg.fBestWeight = kNoWeight;
    return msg;
}

// A search in a quarter-turn arc ahead of the actor: no answer yet.
template <class M>
M ArcQuery(int id, Actor* a, float maxDist) {
    // Clearing the whole message first leaves pBestTarget null, which is what Take stores if
    // nobody answers.
    M msg = {};
    msg.eType = id;
    msg.pSender = a;
    msg.vPos = a->GetPosition();
    msg.vDir = a->GetFacing();
    msg.fArcAngle = 0.7853982f;
    msg.fMaxDist = maxDist;
    msg.fBestWeight = kNoWeight;
    return msg;
}

// A slide search from the actor's chest as it moves.
MsgFindSlideTarget SlideQuery(Actor* a, float maxDist) {
    return MsgFindSlideTarget(a, a->GetPosition(), a->GetFacing(), MoveDirection(a), MoveMagnitude(a), StateFlags(a),
                              0.7071068f /* sin 135° */, maxDist, nullptr, a->GetChestPos());
}

void TakeSlide(TargetDataSlide& rec, const MsgFindSlideTarget& msg) {
    // Copies only the slide's speed and points; the caller has already stored the target itself
    // through Take. The enemy record derives from the plain one, so both slide searches share
    // this.
    rec.fSlideSpeed = msg.fMoveSpeed;
    rec.vTargetPos = msg.vTargetPos;
    rec.vSlidePos = msg.vSlideEndPoint;
}

// Where an entity stands: an actor's body, else its world matrix.
QVVector3 EntityPos(GameEntity* e) {
    // The cast picks out actors at run time. Any other entity uses its matrix translation, and one
    // without a matrix counts as standing at the origin.
    if (Actor* a = dynamic_cast<Actor*>(e)) return a->GetPosition();
    return e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero;
}

QVVector3 Unit(const QVVector3& v) {
    // A zero vector comes back as zero instead of being divided by its length, so two entities at
    // the same spot give a dot product of 0 and not NaN. For example (3, 0, 4) has length 5 and
    // becomes (0.6, 0, 0.8).
    const float len = v.Magnitude();
    return len > 0.0f ? v * (1.0f / len) : QVVector3::zero;
}

}  // namespace

void ActorTargetting_FillAnyDirectionQuery(MsgFindMoveTarget& msg, int id, Actor* a, const QVVector3& pos,
                                           float maxDist, bool ignoreJumpLockButton) {
    // The shared fill has to come first, because the lines below overwrite the stick, arc,
    // distance and button fields it sets.
    FillMoveQuery(msg, id, a, pos, 0);
    msg.vJoyDir = msg.vDir;
    msg.fJoyMag = 1.0f;
    msg.fArcAngle = -3.14159265f;
    msg.fMaxDist = maxDist;
    msg.bIgnoreJumpLockButton = ignoreJumpLockButton;
    msg.fBestWeight = 10000000.0f;
}

// Stores a search result under the lock rule. With lockMask 0x005 the move and attack bits are
// set, so their hLockedTarget stays put while a slide result (0x002) updates both handles. A null
// target is stored like any other, which clears the current handle and, if unlocked, the locked
// one.
void ActorTargetting::Take(TargetData& record, GameEntity* target, unsigned int bit) {
    record.hCurrentTarget = target;
    if (!(lockMask & bit)) record.hLockedTarget = target;
}

void ActorTargetting::Update(Actor* pActor) {
    IBrain* brain = pActor->pBrain;
    // An actor with no brain at all also takes this branch, with a null target. The return keeps
    // it away from the frustum, move, slide, interact, slice and ranged searches below.
    if (!brain || !brain->IsPlayerBrain()) {
        GameEntity* target = brain ? brain->GetTarget() : nullptr;
        targetDataAttack.hCurrentTarget = target;
        targetDataAttack.hLockedTarget = target;
        UpdateAttackTarget(pActor, false, false, -1.0f, true);
        return;
    }
    // While the player brain is inactive, the frustums and the move and slide records are not
    // refreshed and keep their last contents; the searches after this block still run.
    if (pActor->IsPlayerBrainActive()) {
        const unsigned long long flags = StateFlags(pActor);
        const Matrix* world = pActor->pModel ? QVModel_GetWorldMatrix(pActor->pModel) : pActor->pLocalToWorld;
        // A copy, so that turning or moving it for the frustums leaves the actor's own matrix
        // untouched.
        Matrix m = world ? *world : Matrix::identity;
        if (flags & ASF_TargetAwayFromWall) {
            // Turned half round about the vertical, in place.
            m.SetXAxis(-m.XAxis3());
            m.SetZAxis(-m.ZAxis3());
        } else if (flags & ASF_TargetByMoveDirection) {
            // With the stick at 0.1 or less its direction is not used and the yaw comes from the
            // facing, so the frustums do not swing round on a nearly centred stick.
            const float yaw = TZMath_GetYaw(MoveMagnitude(pActor) > 0.1f ? MoveDirection(pActor) : pActor->GetFacing());
            m = Matrix::identity;
            m.SetRotationYaw(yaw);
            m.SetTranslation(pActor->GetPosition());
        }
        // Applied after both branches above, so the swing position replaces whichever translation
        // they left while their rotation is kept.
        if (flags & ASF_Swinging) m.SetTranslation(SwingPos(pActor));
        // Has to run before UpdateMoveTarget, because FindRailTarget reads the RailEndPoint
        // frustum from the same manager.
        if (TargetFrustumManager* frustums = TargetFrustumManager::Get()) frustums->CalculateFrustums(pActor->pModel, m);
        UpdateMoveTarget(pActor);
        UpdateSlideTarget(pActor);
        UpdateSlideEnemyTarget(pActor);
    }
    UpdateForceTarget(pActor);
    UpdateAttackTarget(pActor, false, false, -1.0f, false);
    UpdateInteractTarget(pActor);
    UpdateSlicePropTarget(pActor);
    UpdateRangedTarget(pActor);
}

void ActorTargetting::UpdateMoveTarget(Actor* pActor) {
    // The records are reset before the mask test, so a kind that has been switched off reads as
    // having no target instead of holding an old one.
    targetDataAutoMove.Reset();
    targetDataMove.Reset();
    if (!(targetTypeMask & (TTM_Move | TTM_AutoMove))) return;
    const unsigned long long flags = StateFlags(pActor);
    const QVVector3 vActorPos = (flags & ASF_Swinging) ? SwingPos(pActor) : pActor->GetPosition();

    MsgFindMoveTarget msg;
    FillMoveQuery(msg, MSG_FindMoveTarget, pActor, vActorPos, flags);
    // The wall search writes straight into the records, and a null pointer stands for a kind the
    // mask leaves out. It must come before the broadcast, since its result becomes the answer to
    // beat.
    pActor->GetWallTargets((targetTypeMask & TTM_Move) ? &targetDataMove : nullptr,
                           (targetTypeMask & TTM_AutoMove) ? &targetDataAutoMove : nullptr);
    // Held to a 2D plane, a wall target stays the move target.
    if (pActor->IsAttachedTo2DPlane() && targetDataMove.iType != TMT_None) return;
    if (targetDataMove.iType != TMT_None) {
        // Seeds the query with the wall target, weighted by its distance. A wall point 250 units
        // away gives a weight of 250, so a rail or plane point found below at 300 loses and one at
        // 200 replaces it.
        msg.iTargetType = targetDataMove.iType;
        msg.fBestWeight = (targetDataMove.vTargetPos - vActorPos).Magnitude();
        msg.vTargetPos = targetDataMove.vTargetPos;
        msg.vTargetNormal = targetDataMove.vTargetNormal;
    }

    if (targetTypeMask & TTM_Move) {
        Broadcast(&msg, vActorPos, kMoveSphere, MLT_MoveTargets);

        // A second message with no answer in it, so the wall target and the winner of the first
        // broadcast do not compete with the jump-lock candidates.
        MsgFindMoveTargetJumpLock lock;
        FillMoveQuery(lock, MSG_FindMoveTargetJumpLock, pActor, vActorPos, flags);
        Broadcast(&lock, vActorPos, kMoveSphere, MLT_MoveTargets);
        // This record is not reset at the top with the other two. All its fields are overwritten
        // here instead, and an unanswered query leaves type -1 and a zero point. It shares the
        // TTM_Move lock bit with targetDataMove, so one bit freezes both.
        Take(targetDataMoveJumpLock, lock.pBestTarget, TTM_Move);
        targetDataMoveJumpLock.iType = lock.iTargetType;
        targetDataMoveJumpLock.vTargetPos = lock.vTargetPos;
        targetDataMoveJumpLock.vTargetNormal = lock.vTargetNormal;
        targetDataMoveJumpLock.iTargetRefPointIndex = lock.iTargetRefPointIndex;
        targetDataMoveJumpLock.pSetup = lock.m_pSetup;

        LineFindResult linePoint;
        // A swing target found by the first query, or a driver target found by the jump-lock
        // query, rules out a rail however near it is.
        if (FindRailTarget(pActor, linePoint, flags, true) && msg.iTargetType != TMT_SwingTarget &&
            lock.iTargetType != TMT_DriverTarget) {
            const float dist = (linePoint.vPoint - vActorPos).Magnitude();
            if (dist < msg.fBestWeight) {
                msg.iTargetType = TMT_RailTarget;
                msg.fBestWeight = dist;
                msg.vTargetPos = linePoint.vPoint;
                msg.vTargetNormal = linePoint.vNormal;
            }
        }
        // Runs after the rail test and compares with the weight that test may have lowered, so a
        // plane line must be nearer than the rail too. Only a swing target rules it out
        // beforehand.
        if (FindPlane2DTarget(pActor, linePoint, flags) && msg.iTargetType != TMT_SwingTarget) {
            const float dist = (linePoint.vPoint - vActorPos).Magnitude();
            if (dist < msg.fBestWeight) {
                msg.iTargetType = TMT_Plane2DTarget;
                msg.fBestWeight = dist;
                msg.vTargetPos = linePoint.vPoint;
                msg.vTargetNormal = linePoint.vNormal;
            }
        }
    }

    // Also reached when only TTM_AutoMove is set. The query was never sent then, so the move
    // record gets a null target, type -1 and a zero point.
    Take(targetDataMove, msg.pBestTarget, TTM_Move);
    targetDataMove.iType = msg.iTargetType;
    targetDataMove.vTargetPos = msg.vTargetPos;
    targetDataMove.vTargetNormal = msg.vTargetNormal;
    targetDataMove.iTargetRefPointIndex = msg.iTargetRefPointIndex;
    targetDataMove.pSetup = msg.m_pSetup;
}

bool ActorTargetting::FindRailTarget(Actor* pActor, LineFindResult& linePoint, unsigned long long iFlags,
                                     bool bForwardOnly) {
    // Actors without a rail ability never get a rail target. The pointer is also read further down
    // for the line list the actor is on.
    RailAbility* rail = pActor->pRailAbility;
    if (!rail) return false;
    QVVector3 start, end;
    // Swinging takes priority over bForwardOnly: the probe starts at the hanging point and follows
    // the facing, not the stick.
    if (iFlags & ASF_Swinging) {
        start = SwingPos(pActor);
        end = start + pActor->GetFacing() * kProbeLength;
    } else if (bForwardOnly) {
        start = pActor->GetPosition();
        end = start + MoveDirection(pActor) * kProbeLength;
    } else {
        // The backward case keeps the far end at the actor and puts the start one probe length
        // behind it, so the sphere searches below are centred on the actor itself.
        end = pActor->GetPosition();
        start = end - MoveDirection(pActor) * kProbeLength;
    }

    // The tries from here on run in order and the first hit returns, so the actor's present line
    // list is preferred to any other line. The rail flag is read afresh from the actor and does
    // not depend on iFlags.
    if ((StateFlags(pActor) & ASF_OnRail) && rail->m_pLineList) {
        const float r = gb.bIncreaseLockAngle ? 300.0f : 100.0f;
        if (rail->m_pLineList->GetClosestLineInSphere(QVVector4(end.x, end.y, end.z, r), linePoint, LT_WalkLine))
            return true;
    }
    LineManager* lines = LineManager::Get();
    if (!lines) return false;
    if (lines->PlaneToLineIntersect(start, end, kProbeMinDist, kRailHeightTol, linePoint, LT_WalkLine)) return true;
    // The sphere sits at the end of the probe. Going forward with a unit direction, it covers 360
    // to 560 units ahead of the start; going backward, it covers 500 units around the actor.
    const float r = bForwardOnly ? 100.0f : 500.0f;
    if (lines->GetClosestLineInSphere(QVVector4(end.x, end.y, end.z, r), linePoint, LT_WalkLine, rail->m_pLineList))
        return true;

    char buffer[64];
    TargetFrustumInfo info;
    TargetFrustumManager* frustums = TargetFrustumManager::Get();
    // The last try needs a frustum computed earlier by the manager. If the manager, the named
    // entry or its shape is missing, the search ends with no rail.
    if (!frustums || !frustums->GetFrustum(FrustumName("RailEndPoint", buffer), &info) || !info.pFrustum)
        return false;
    return lines->GetClosestLineEndPtInFrustum(QVVector4(start.x, start.y, start.z, 0.0f), info.pFrustum, linePoint,
                                               LT_WalkLine);
}

bool ActorTargetting::FindPlane2DTarget(Actor* pActor, LineFindResult& linePoint, unsigned long long iFlags) {
    LineManager* lines = LineManager::Get();
    if (!pActor->pRailAbility || !lines) return false;
    QVVector3 start, end;
    if (iFlags & ASF_Swinging) {
        start = SwingPos(pActor);
        end = start + pActor->GetFacing() * kProbeLength;
    } else {
        start = pActor->GetPosition();
        end = start + MoveDirection(pActor) * kProbeLength;
    }
    // Unlike the rail search this is a single probe, with no sphere or frustum to fall back on,
    // and it asks for plane lines instead of walk lines.
    return lines->PlaneToLineIntersect(start, end, kProbeMinDist, kPlaneHeightTol, linePoint, LT_PlaneLine);
}

void ActorTargetting::UpdateSlideTarget(Actor* pActor) {
    targetDataSlide.Reset();
    if (!(targetTypeMask & TTM_Slide)) return;
    // Slides reach 3000 units here but 1500 in the enemy search below; otherwise the two queries
    // are built alike.
    MsgFindSlideTarget msg = SlideQuery(pActor, 3000.0f);
    Broadcast(&msg, MLT_SlideTargets);
    Take(targetDataSlide, msg.pBestTarget, TTM_Slide);
    TakeSlide(targetDataSlide, msg);
}

void ActorTargetting::UpdateSlideEnemyTarget(Actor* pActor) {
    targetDataSlideEnemy.Reset();
    if (!(targetTypeMask & TTM_SlideEnemy)) return;
    MsgFindSlideTarget msg = SlideQuery(pActor, 1500.0f);
    Broadcast(&msg, MLT_SlideEnemyTargets);
    Take(targetDataSlideEnemy, msg.pBestTarget, TTM_SlideEnemy);
    TakeSlide(targetDataSlideEnemy, msg);
    // Copied separately because TakeSlide handles only the fields both slide records share.
    targetDataSlideEnemy.bIsEnemy = msg.bIsEnemy;
}

void ActorTargetting::UpdateForceTarget(Actor* pActor) {
    targetDataForce.Reset();
    if (!(targetTypeMask & TTM_Force)) return;
    pActor->m_iTotalForcePropTargets = 0;
    const ActorTemplateReflect* t = pActor->GetTemplateReflect();
    MsgFindForceTarget msg = {};
    msg.eType = MSG_FindForceTarget;
    msg.pSender = pActor;
    msg.vPos = pActor->GetPosition();
    msg.vDir = pActor->GetFacing();
    // Without a template the arc and distance are zero, but the query is still sent. The template
    // radius is scaled by 100, so a value of 6 searches out to 600 units.
    msg.fArcAngle = t ? t->forcePowers.fForceAngle * kDegToRad : 0.0f;
    msg.fMaxDist = t ? t->forcePowers.fForceRadius * 100.0f : 0.0f;
    msg.fBestWeight = kNoWeight;
    Broadcast(&msg, MLT_ForceTargets);
    Take(targetDataForce, msg.pBestTarget, TTM_Force);
}

void ActorTargetting::UpdateAttackTarget(Actor* pActor, bool bUseYawDirection, bool bForceBlast, float fUpgradeAngle,
                                         bool bForceOnly) {
    TargetDataAttack& rec = targetDataAttack;
    rec.Reset();
    if (!(targetTypeMask & TTM_Attack)) return;
    const ActorTemplateReflect* t = pActor->GetTemplateReflect();
    if (!t) return;
    const QVVector3 pos = pActor->GetPosition();
    const QVVector3 facing = pActor->GetFacing();
    // Only the melee query uses this direction; the force query further down always searches along
    // the facing.
    const QVVector3 dir = bUseYawDirection ? TZMath_GetDirection(pActor->fYaw) : facing;

    if (!bForceBlast && !bForceOnly) {
        // The template range is scaled by 100 but the additional range is added as it stands: 2.5
        // with 50 extra gives 300 units. The arc passed below, 0.08726646 radians, is 5 degrees.
        const float range = t->fAttackTargetRange * 100.0f + fAttack_AdditionalRange;
        MsgFindAttackTarget melee = AttackQuery(pActor, pos, dir, 0.08726646f, range, 0.0f, false);
        Broadcast(&melee, MLT_BladeTargets);
        Take(rec, melee.pBestTarget, TTM_Attack);
        rec.iTotalTargetsInRadius = melee.iTotalTargetsInRadius;
        // The bound matches the four slots of hTargetList. Unused slots come out null because
        // AttackQuery cleared the message.
        for (int i = 0; i < 4; i++) rec.hTargetList[i] = melee.pTargetList[i];
    }

    const ForcePowersData& fp = t->forcePowers;
    const LevelInfo* level = World::Get() ? World::Get()->pCurrLevel : nullptr;
    // Each step can replace the one before. A template radius of 6 gives 600, a level override of
    // 8 makes it 800, and an actor override of 5 makes it 500. A blast radius of 10 then raises it
    // to 1000, but a blast never narrows the search.
    float radius = (level && level->overrideForceRadius > 0.0f ? level->overrideForceRadius : fp.fForceRadius) * 100.0f;
    // -1 is the mark for no override and is compared exactly, so an override of 0 does count and
    // gives a zero radius.
    if (pActor->m_fForceRadiusOverride != -1.0f) radius = pActor->m_fForceRadiusOverride * 100.0f;
    if (bForceBlast && radius < fp.fForceBlastRadius * 100.0f) radius = fp.fForceBlastRadius * 100.0f;
    MsgFindAttackTarget force = AttackQuery(pActor, pos, facing, fp.fForceAngle * kDegToRad, radius, 0.0f, true);
    Broadcast(&force, MLT_ActorForceTargets);

    if (bForceBlast && force.pBestTarget) {
        // The threshold is the angle in radians itself, compared with a dot product.
        const float threshold = (fUpgradeAngle > 0.0f ? fUpgradeAngle : fp.fForceBlastAngle) * kDegToRad;
        // Candidates are measured against the direction to the best target, not against the
        // actor's facing, so the list gathers around whoever won the query.
        const QVVector3 toBest = Unit(EntityPos(force.pBestTarget) - pos);
        rec.iTotalForceTargets = 0;
        for (GameEntity* e : force.pForceTargetList) {
            // The limit of 16 is the size of hForceTargetList; without it a longer answer list
            // would write past the end of the array.
            if (!e || rec.iTotalForceTargets >= 16) continue;
            if (Unit(EntityPos(e) - pos).Dot(toBest) > threshold) rec.hForceTargetList[rec.iTotalForceTargets++] = e;
        }
    }
    // The force target has its own pair of handles, which Take does not know about, so the lock
    // rule is repeated here with the same attack bit.
    rec.hCurrentForceTarget = force.pBestTarget;
    if (!(lockMask & TTM_Attack)) rec.hLockedForceTarget = force.pBestTarget;
}

bool TargetDataAttack::FindNewTarget(QVVector3& vPosition, QVVector3& vDirection, float fAngleOverride,
                                     bool bForceTarget) {
    GameEntityHandle* list = bForceTarget ? hForceTargetList : hTargetList;
    const GameEntityHandle& current = bForceTarget ? hCurrentForceTarget : hCurrentTarget;
    // The override is a cosine, not an angle: 0.5 allows 60 degrees to either side. The default of
    // 0.5235988 gives about 1.02 radians, or 58.4 degrees.
    const float limit = std::acos(fAngleOverride != -1.0f ? fAngleOverride : 0.5235988f);
    float best = 100000.0f;
    int winner = -1;
    for (int i = 0; i < 4; i++) {
        // Leaving out the current target makes the call move on to someone else instead of
        // choosing the same one again.
        if (!list[i].IsValid() || !list[i].pEntity || list[i].pEntity == current.pEntity) continue;
        float dot = Unit(EntityPos(list[i].pEntity) - vPosition).Dot(vDirection);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN. Both comparisons below would then fail and a candidate straight ahead would
        // be lost.
        dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
        const float angle = std::acos(dot);
        // Both tests are strict, so of two candidates at the same angle the earlier list entry
        // wins.
        if (angle < limit && angle < best) {
            best = angle;
            winner = i;
        }
    }
    // With no winner the record is left as it was, so the caller keeps its present target.
    if (winner < 0) return false;
    hCurrentTarget = list[winner];
    return true;
}

void ActorTargetting::UpdateInteractTarget(Actor* pActor) {
    targetDataInteract.Reset();
    if (!(targetTypeMask & TTM_Interact)) return;
    MsgFindInteractTarget msg = ArcQuery<MsgFindInteractTarget>(MSG_FindInteractTarget, pActor, 3000.0f);
    Broadcast(&msg, MLT_InteractTargets);
    Take(targetDataInteract, msg.pBestTarget, TTM_Interact);
}

void ActorTargetting::UpdateSlicePropTarget(Actor* pActor) {
    targetDataSliceProp.Reset();
    if (!(targetTypeMask & TTM_SliceProp)) return;
    MsgFindSlicePropTarget msg = ArcQuery<MsgFindSlicePropTarget>(MSG_FindSlicePropTarget, pActor, 500.0f);
    Broadcast(&msg, MLT_SlicePropTargets);
    Take(targetDataSliceProp, msg.pBestTarget, TTM_SliceProp);
}

void ActorTargetting::UpdateRangedTarget(Actor* pActor) {
    TargetDataAttack& rec = targetDataRanged;
    rec.Reset();
    if (!(targetTypeMask & TTM_Ranged)) return;
    TeamData* own = pActor->pTeamData;
    if (!own || !own->pTeam) return;
    // A valid override target is taken as it is and ends the search, with no team, sight or range
    // test.
    if (pActor->m_hOverrideTarget.IsValid()) {
        rec.iTotalTargetsInRadius++;
        Take(rec, pActor->m_hOverrideTarget.pActor, TTM_Ranged);
        return;
    }

    Actor* mount = pActor->GetMount();
    // A mounted actor is judged by the mount's active item, even if that is null; its own item
    // counts only when it has no mount.
    AttachedItem* item = mount ? mount->GetActiveItem() : pActor->GetActiveItem();
    const ActorTemplateReflect* t = pActor->GetTemplateReflect();
    const float range = item ? item->GetMessageRange() : (t ? t->fAttackTargetRange * 100.0f : 0.0f);
    const QVVector3 aim = item ? pActor->GetAimFacing() : pActor->GetFacing();
    // Nothing is in reach of a weapon without range (the score divides by it).
    if (!(range > 0.0f)) return;

    TeamManager* teams = TeamManager::Get();
    if (!teams) return;
    const QVVector3 pos = pActor->GetPosition();
    float bestScore = -1.0f;
    const int numTeams = teams->GetNumTeams();
    for (int ti = 0; ti < numTeams; ti++) {
        Team* team = teams->GetTeam((unsigned int)ti);
        // Teams marked 1 in the own team's alliance table are skipped. Without a table no team is
        // left out on that ground.
        if (!team || (own->pTeam->pAlliance && own->pTeam->pAlliance[team->uniqueID] == 1)) continue;
        for (int mi = 0; mi < team->numActivteMembers; mi++) {
            GameEntity* member = team->pList ? team->pList[mi].pProp : nullptr;
            // The sight record is looked up with the same team and member indices as the list
            // entry, so the two loops must keep counting in step with those tables.
            LOSReadable* los = teams->GetLosDataForTarget(own->teamID, own->locationID, ti, mi);
            // Sight by the actor or by a squad member is enough, but the field-of-view flag is
            // required in both cases.
            if (!los || !member || !(los->bVisible || los->bVisibleBySquadMember) || !los->bInFOV) continue;
            if (member == mount || member->IsCloaked()) continue;
            rec.iTotalTargetsInRadius++;
            QVVector3 to = EntityPos(member) - pos;
            // Height is dropped before scoring, so a target on a ledge is not marked down for the
            // steeper angle.
            to.y = 0.0f;
            const float flat = to.Magnitude();
            // Direction dominates and distance shifts the score by at most 6 percent within range.
            // With a range of 1000, a target dead ahead scores 0.97 at 500 units and 0.94 at 1000,
            // which still beats a close one 30 degrees off the aim at about 0.87.
            const float score = Unit(to).Dot(aim) * (0.94f + (0.06f - 0.06f * flat / range));
            // The range is compared squared with the distance in the sight record, which saves a
            // square root. The strict comparison keeps the earlier member on equal scores.
            if (score > bestScore && los->distSqr <= range * range) {
                Take(rec, member, TTM_Ranged);
                bestScore = score;
            }
        }
    }
}
