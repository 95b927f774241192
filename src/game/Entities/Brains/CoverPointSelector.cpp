/*
 * Finds a cover point for an AI actor to use against a target. SetParameters stores the owner and
 * the limits, and FindNewCoverPoint then does the search, which yields null without an owner. Each
 * point of the regions around the target goes through EvaluateCoverPoint, which rejects or rates
 * it, and the rated ones land in a sorted list of ten. The physics test for occupation runs only
 * on that list, best first, so one search makes at most ten sphere queries. The result is kept in
 * m_pLastCoverPoint, which the next search by chance uses to avoid the same choice.
 */
#include "game/Entities/Brains/CoverPointSelector.h"

#include "game/AI/AIData.h"
#include "game/AI/NodeGraph.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/math/QVRand.h"

namespace {

// Only the order of ratings matters. Every factor below divides this start value.
constexpr float kStartRating = 10000.0f;
constexpr float kOccupiedRadius = 70.0f;
constexpr int kOccupiedContacts = 32;

// A null entity or one without a matrix counts as standing at the world origin.
QVVector3 PosOf(const GameEntity* e) {
    return e && e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero;
}

// The actor of the player nearest to pos, or null.
GameEntity* NearestPlayerActor(const QVVector3& pos) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->GetClosestPlayer(pos) : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The ten best

void OrderedDesiredCoverPoints::Clear() {
    // A null m_pCoverPoint marks an entry as empty. Entries fill from the front without gaps, so a
    // reader may stop at the first empty one.
    for (RatedCoverPointPair& e : m_entries) e = RatedCoverPointPair();
}

// The comparison is strict, so an equal rating goes behind those already there: a 5 inserted into
// 9, 5, 3 lands at index 2 and pushes the 3 to index 3.
void OrderedDesiredCoverPoints::Insert(CoverPoint* point, float rating) {
    for (int i = 0; i < kEntries; i++) {
        if (m_entries[i].m_pCoverPoint && !(m_entries[i].rating < rating)) continue;
        // Shifts from the back, so that no entry is overwritten before it has been copied.
        for (int k = kEntries - 1; k > i; k--) m_entries[k] = m_entries[k - 1];
        m_entries[i].m_pCoverPoint = point;
        m_entries[i].rating = rating;
        return;
    }
}

// ---------------------------------------------------------------------------
// The selector

void CoverPointSelector::SetParameters(Actor* owner, float minDistanceFromTarget, float maxRoamDistance,
                                       NNode* targetNode, float maxReDeploymentDistance,
                                       bool ignoreDistanceWeighting) {
    m_pOwner = owner;
    m_fMinDistanceFromTarget = minDistanceFromTarget;
    m_fMaxRoamDistance = maxRoamDistance;
    m_pTargetNode = targetNode;
    m_fMaxReDeploymentDistance = maxReDeploymentDistance;
    m_bIgnoreDistanceWeighting = ignoreDistanceWeighting;
    // Without a team manager the id is -1, and EvaluateCoverPoint then treats no owner as being on
    // the player's side.
    TeamManager* teams = TeamManager::Get();
    m_iPlayerTeamID = teams ? teams->GetTeamID("Player") : -1;
}

// Joins the bits of all attachment slots. An owner that ends with 0 finds no cover, because
// EvaluateCoverPoint wants at least one bit shared with the point.
unsigned int CoverPointSelector::Capabilities(Actor* owner) {
    if (!owner) return 0;
    const ActorTemplateReflect* t = owner->GetTemplateReflect();
    // With every bit set, a point needs just one cover flag of its own to pass.
    if (t && t->eGameActorType == GAT_SabotageMekkan) return 0xFFFFFFFFu;
    unsigned int caps = 0;
    if (!owner->pAttachments) return caps;
    for (int slot = 0; slot < AttachmentManager::kSlots; slot++) {
        const unsigned int type = owner->pAttachments->GetAnimType((ItemLocation)slot);
        if (type & ItemType_AnyProjectile) caps |= CT_Shoot;
        if (type & ItemType_Grenade) caps |= CT_Grenade;
        if (type & ItemType_Mine) caps |= CT_Mine;
        if (type & (ItemType_ChargeLaser | ItemType_Rocket | ItemType_MiniGun)) caps |= CT_Turret;
    }
    return caps;
}

// Runs all rejections first and writes the rating only after the last of them, so on false the
// caller's value is unchanged. Distances are compared squared throughout, which saves the roots.
bool CoverPointSelector::EvaluateCoverPoint(GameEntity* target, CoverPoint* cp, const QVVector3& ownerFromTarget,
                                            unsigned int capabilities, unsigned int actorTypeBit, float& rating) {
    if (!cp || !cp->m_pReflect || !m_pOwner) return false;
    const CoverPointReflect* r = cp->m_pReflect;
    // Side: a player's point only for the player's team, an enemy point for the rest.
    const int team = m_pOwner->pTeamData ? m_pOwner->pTeamData->teamID : -1;
    const bool playerSide = team >= 0 && team == m_iPlayerTeamID;
    if (r->eTeamType == CTT_Player && !playerSide) return false;
    if (r->eTeamType == CTT_Enemy && playerSide) return false;
    // A mask of 0 leaves the point open to every kind of actor.
    if (r->actorTypes && !(r->actorTypes & actorTypeBit)) return false;
    if (!(r->coverFlags & capabilities)) return false;
    const QVVector3 pos = cp->GetPos();
    const float d2 = (PosOf(m_pOwner) - pos).MagSquared();
    // Zero does not switch this limit off, unlike the roam limit: it would leave only points
    // exactly at the owner's position.
    if (d2 > m_fMaxReDeploymentDistance * m_fMaxReDeploymentDistance) return false;
    if (cp->GetLocked(m_pOwner, d2)) return false;
    // With neither a guard node nor a player actor to measure from, the roam limit is not applied.
    if (m_fMaxRoamDistance > 0.0f) {
        const float roam2 = m_fMaxRoamDistance * m_fMaxRoamDistance;
        if (m_pTargetNode) {
            if (!((pos - m_pTargetNode->GetCentre()).MagSquared() < roam2)) return false;
        } else if (GameEntity* player = NearestPlayerActor(pos)) {
            if (!((pos - PosOf(player)).MagSquared() < roam2)) return false;
        }
    }
    const QVVector3 v = pos - PosOf(target);
    // Keeps points on the owner's side of the target, so the owner need not run past it. With the
    // target at the origin and the owner at (10,0,0), the point (5,0,3) gives 50 and stays, while
    // (-5,0,3) gives -50 and goes.
    if (!m_bIgnoreDistanceWeighting && !(ownerFromTarget.Dot(v) > 0.0f)) return false;
    // Here v runs from the target to the point, so a positive product means the point's direction
    // leads away from the target. Points in the open skip this test.
    if (!(r->coverFlags & CT_InOpen) && v.Dot(cp->GetDirection()) > 0.0f) return false;

    const float t2 = v.MagSquared();
    rating = kStartRating;
    if (m_fMinDistanceFromTarget > 0.0f && t2 < m_fMinDistanceFromTarget * m_fMinDistanceFromTarget)
        rating = kStartRating / (1.0f + 0.2f * t2);
    if (!m_bIgnoreDistanceWeighting) {
        // Both squared distances lower the rating, the owner's with ten times the weight. With d2
        // = 100 and t2 = 400 the start value becomes 10000 / 101 / 41, about 2.4.
        rating = rating / (1.0f + d2) / (1.0f + 0.1f * t2);
    } else {
        // By chance, a point not rated down for nearness gets 5000 to 10000. The last choice falls
        // to 50 to 100, below even a point that loses the factor of ten for open ground, so it
        // comes up again only when little else is left.
        rating = rating / QVRand_Float(&gViewSeed, 1.0f, 2.0f);
        if (cp == m_pLastCoverPoint) rating /= 100.0f;
    }
    // The owner's liking for open ground.
    const ActorTemplateReflect* t = m_pOwner->GetTemplateReflect();
    const bool fightsInOpen = t && (t->AIGuardRandomMovement.guardFlags & AIG_FightsInOpen);
    const bool inOpen = (r->coverFlags & CT_InOpen) != 0;
    // A mismatch costs the factor either way: open points for an actor that prefers cover, and
    // covered points for one that fights in the open.
    if (inOpen != fightsInOpen) rating /= 10.0f;
    return true;
}

// Overlaps a sphere with the dynamic bodies around the point and looks for an entity that blocks
// it. Contacts that lead to no entity, and other kinds of entity, do not count.
bool CoverPointSelector::IsOccupied(CoverPoint* cp) {
    const QVVector3 pos = cp->GetPos();
    const float radius = kOccupiedRadius + cp->m_pReflect->mWorld.row[3].w;
    CollisionData* own = m_pOwner->GetPhysicsActor();
    QVPhysicsActor* body = own ? own->PhysicsData : nullptr;
    QVCollisionResult contacts[kOccupiedContacts];
    for (QVCollisionResult& c : contacts) c.Init();
    int n;
    {
        // The inner block limits the enabler's life to the query, so the owner's collision is
        // switched only for this one call.
        CollisionDataEnabler off(own, false, false);
        n = QVPhysics_SphereCollide(QVVector4(pos.x, pos.y, pos.z, radius), contacts, kOccupiedContacts, body,
                                    QVCM_Dynamic, 0, nullptr);
    }
    for (int i = 0; i < n; i++) {
        HandleTarget* h = contacts[i].pInfo ? HandleTarget::Of(contacts[i].pInfo->pProp) : nullptr;
        GameEntity* e = h ? h->HandleEntity() : nullptr;
        if (!e || e == m_pOwner) continue;
        if (e->gameEntityFlags & GEFLAG_Actor) return true;
        if (e->gameEntityFlags & GEFLAG_AttachedItem) {
            const AttachedItemTemplateReflect* t = static_cast<AttachedItem*>(e)->GetTemplateReflect();
            if (t && (t->attachedType & AIT_Mine)) return true;
        }
    }
    return false;
}

CoverPoint* CoverPointSelector::FindNewCoverPoint(GameEntity* target) {
    m_points.Clear();
    CoverPoint* found = nullptr;
    CoverRegionManager* regions = CoverRegionManager::Get();
    if (m_pOwner && target && regions) {
        const unsigned int caps = Capabilities(m_pOwner);
        const ActorTemplateReflect* t = m_pOwner->GetTemplateReflect();
        const int kind = t ? (int)t->eGameActorType : -1;
        // A kind outside the 32 bits matches only points open to every kind.
        const unsigned int kindBit = kind >= 0 && kind < 32 ? 1u << kind : 0u;
        const QVVector3 targetPos = PosOf(target);
        const QVVector3 ownerFromTarget = PosOf(m_pOwner) - targetPos;
        // Carries the place in the region walk from one call to the next, so it must start at 0
        // and stay outside the loop.
        int it = 0;
        while (CoverRegion* region = regions->IsPointInsideRegion(targetPos, it)) {
            for (int i = 0; i < region->GetCount(); i++) {
                CoverPoint* cp = region->GetPoint(i);
                float rating = 0.0f;
                if (EvaluateCoverPoint(target, cp, ownerFromTarget, caps, kindBit, rating)) m_points.Insert(cp, rating);
            }
        }
        for (const RatedCoverPointPair& e : m_points.m_entries) {
            if (!e.m_pCoverPoint) break;
            if (!IsOccupied(e.m_pCoverPoint)) {
                found = e.m_pCoverPoint;
                break;
            }
        }
    }
    // Stored even when null, so a failed search also forgets the earlier choice.
    m_pLastCoverPoint = found;
    return found;
}
