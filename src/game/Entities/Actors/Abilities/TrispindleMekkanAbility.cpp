// The three-legged robot's ability: body contact, banter and death timers,
// the crush under its body and the firing of its guns.
#include "game/Entities/Actors/Abilities/TrispindleMekkanAbility.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Room for the hits of one sphere query. The array is a local of the sphere loop, so it is
// initialised again for each sphere tested.
constexpr int kBodyContacts = 32;

// The sphere's radius from its reference point: a sphere's radius, the
// largest extent of another shaped point (its two shape values and its
// radius), 0 for any other kind.
float SphereRadius(const RefPoint* rp) {
    // The absolute values keep a negative shape number from giving a negative radius: for type 2,
    // shape values of -30 and 20 with a position.w of 25 give 30.
    if (!rp) return 0.0f;
    if (rp->type == 1) return std::fabs(rp->shape[0]);
    if (rp->type == 2) return std::max({std::fabs(rp->shape[0]), std::fabs(rp->shape[1]), std::fabs(rp->position.w)});
    return 0.0f;
}

QVVector3 RefPointWorld(const QVModel* model, int index) {
    QVVector3 p;
    QVModel_CalculateRefPointWorldPosition(model, index, &p);
    return p;
}

}  // namespace

// Ref point names are looked up once here so that the per-frame code can work with indices. An
// index of -1 marks a point that could not be resolved, and both UpdateBodyContact and UpdateCrush
// test for it before use.
TrispindleMekkanAbility::TrispindleMekkanAbility(Actor* owner) {
    m_hOwner = owner;
    const QVModel* model = owner ? owner->pModel : nullptr;
    m_iCrushedRefIndex = model ? QVModel_GetRefPointIndex(model, "r_BodyAttack01") : -1;
    const ActorTemplateReflect* t = owner ? owner->GetTemplateReflect() : nullptr;
    if (!t || !t->pTrispindleCollisionSphereList) return;
    // The records are the type's, shared by all its robots: each robot writes the same values.
    for (int i = 0; i < t->iTrispindleSphereCollisionListCount; i++) {
        TrispindleCollisionSphere& s = t->pTrispindleCollisionSphereList[i];
        // Cleared first, so a sphere whose name does not resolve ends with radius 0 and index -1
        // instead of values left in the shared record.
        s.fRadius = 0.0f;
        s.iRefIndex = model && s.pRefName ? QVModel_GetRefPointIndex(model, s.pRefName) : -1;
        if (s.iRefIndex >= 0) s.fRadius = SphereRadius(QVModel_GetRefPointData(model, s.iRefIndex));
    }
}

// Made by its actor and gone with it: the owner through every life and id.
Actor* TrispindleMekkanAbility::Owner() const { return m_hOwner.pActor; }

// Tests the resolved spheres in turn and stops at the first hit that belongs to an entity, since
// one contact is enough to set the flag.
void TrispindleMekkanAbility::UpdateBodyContact(Actor* robot) {
    const ActorTemplateReflect* t = robot->GetTemplateReflect();
    if (!t || t->iTrispindleSphereCollisionListCount <= 0 || !t->pTrispindleCollisionSphereList || !robot->pModel)
        return;
    QVPhysicsActor* own = robot->OwnPhysicsBody();
    bool touching = false;
    for (int i = 0; i < t->iTrispindleSphereCollisionListCount && !touching; i++) {
        const TrispindleCollisionSphere& s = t->pTrispindleCollisionSphereList[i];
        if (s.iRefIndex < 0) continue;
        const QVVector3 c = RefPointWorld(robot->pModel, s.iRefIndex);
        QVCollisionResult hits[kBodyContacts];
        for (QVCollisionResult& h : hits) h.Init();
        int n;
        {
            // The inner block ends this guard's life right after the query, before the hits are
            // read.
            QVPhysicsBodyOff off(own);
            n = QVPhysics_SphereCollide(QVVector4(c.x, c.y, c.z, s.fRadius), hits, kBodyContacts, own, QVCM_All, 0,
                                        nullptr);
        }
        for (int k = 0; k < n && !touching; k++) {
            // A hit without collision data, or with data but no entity behind it, does not count
            // as contact.
            CollisionData* data = CollisionData::Get(hits[k]);
            touching = data && data->GetEntity();
        }
    }
    // Written for both outcomes, so the flag drops by itself on the first pass that finds no
    // contact.
    robot->m_bDisableLVE = touching;
}

// Polls the animation event, so the test is repeated on every update in which the event is up, and
// a player who walks in late is still caught.
void TrispindleMekkanAbility::UpdateCrush(Actor* robot) {
    if (!robot->pAnimator || !robot->pAnimator->GetEventState("InnerStompCrushed")) return;
    if (m_iCrushedRefIndex < 0 || !robot->pModel) return;
    const QVVector3 p = RefPointWorld(robot->pModel, m_iCrushedRefIndex);
    PlayerManager* players = PlayerManager::Get();
    if (!players) return;
    for (int slot = 0; slot < 2; slot++) {
        PlayerInfo* info = players->GetPlayerBySlot(slot);
        // A slot may have no player or a handle that is no longer valid; the actor pointer is
        // taken only after that check.
        Actor* hero = info && info->hEntity.IsValid() ? info->hEntity.pActor : nullptr;
        if (!hero) continue;
        const QVVector3 d = hero->GetPosition() - p;
        // Height is ignored and squares are compared, which saves a root. An offset of 60 in x and
        // 70 in z gives 8500, below 10000, and kills; 80 and 60 give exactly 10000 and spare the
        // player.
        if (d.x * d.x + d.z * d.z < kCrushRadius * kCrushRadius) hero->KillMe(false, false, false);
    }
}

// The three delayed actions share one pattern: a raised flag lets its timer run, and once the wait
// is over the action happens and both flag and timer are reset, ready for another round.
void TrispindleMekkanAbility::Update() {
    Actor* robot = Owner();
    if (!robot) return;
    const float dt = gUpdateTimeDelta;
    UpdateBodyContact(robot);
    if (m_bPlayerOnGun) m_fTimeOnGun += dt;
    if (m_bGunDestroyed) {
        m_fTimeGunDestroyed += dt;
        // The wait must be exceeded, not just reached: with steps of 0.5 the timer stands at 1.5
        // after three updates and the line plays on the fourth.
        if (m_fTimeGunDestroyed > kGunDestroyedBanterDelay) {
            robot->PlayBanter("SensorAndGunDestroyed");
            m_bGunDestroyed = false;
            m_fTimeGunDestroyed = 0.0f;
            m_bGunDestroyedBanterPlayed = true;
        }
    }
    if (m_bBanterGunFlicked) {
        // A driver cancels the pending line and its elapsed time, so a later flick starts its wait
        // from zero.
        if (robot->GetDriver()) {
            m_bBanterGunFlicked = false;
            m_fTimeGunFlicked = 0.0f;
        } else {
            m_fTimeGunFlicked += dt;
            if (m_fTimeGunFlicked > kGunFlickedBanterDelay) {
                robot->PlayBanter(m_bHeadMissedFirstTimeBanterPlayed ? "SecondLaunchMissJumpTarget"
                                                                     : "FirstLaunchMissJumpTarget");
                m_bHeadMissedFirstTimeBanterPlayed = true;
                m_bBanterGunFlicked = false;
                m_fTimeGunFlicked = 0.0f;
            }
        }
    }
    if (m_bDeathEventStarted) {
        m_fDeathEventTimer += dt;
        const ActorTemplateReflect* t = robot->GetTemplateReflect();
        if (m_fDeathEventTimer > (t ? t->fTrispindleDeathEventTime : 100.0f)) {
            // Flag and timer are reset before the event goes out, so whatever the event sets in
            // motion finds them already cleared.
            m_bDeathEventStarted = false;
            m_fDeathEventTimer = 0.0f;
            robot->GenerateEvent("TrispindleDeathEvent");
        }
    }
    UpdateCrush(robot);
}

// Takes one step per call: an empty item is reloaded, a loaded one is charged, and only a charged
// one is fired. The calling state therefore has to keep calling it for a shot to come out.
void TrispindleMekkanAbility::IdleFireUpdate() {
    Actor* robot = Owner();
    AttachedItem* item = robot ? robot->GetActiveItem() : nullptr;
    if (!item) return;
    if (item->IsEmpty()) item->Reload(true);
    else if (!item->HasCharged()) item->Charge();
    else robot->UpdateWeapons(true, false, true, false);
}

// The robot's own animation state: it plays what it was given, then goes back
// to the ordinary states once the main animation has ended or was stopped.
void Actor::State_Trispindle_Enter() { OSReport("Actor: %s %d settles\n", QVProp_TypeName(this), LogID()); }
void Actor::State_Trispindle_Exit() {}
void Actor::State_Trispindle_Update() {
    // Without an animator or script there is no finished flag to read, and the actor stays in this
    // state until something else changes it.
    if (pAnimator && pAnimator->pAnimScr &&
        (pAnimator->pAnimScr->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished))
        SetState_IdleWalkRunJumpAttackFall();
}
