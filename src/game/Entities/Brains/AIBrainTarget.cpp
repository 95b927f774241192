// The AI brain's choice of whom to fight and with what: the periodic enemy
// search over the team manager's line-of-sight table, the promotion of the
// possible target, the line-of-fire test, the weapon scores and the attack
// press of the frame, and the hold of a charging gun.
#include <algorithm>
#include <cfloat>

#include "game/AI/AIData.h"
#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "game/Entities/AttachedItems/PlacementWeapon.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

namespace {

// Brain flags beyond the named ones.
constexpr unsigned int kBrainHoldSearchTimer = 0x80;  // the search timer does not count down

// The companion's enemies must stand this near the first player (squared).
constexpr float kCompanionLeashSqr = 1600.0f * 1600.0f;
// The line of fire reaches this far past the target.
constexpr float kFireReachPastTarget = 50.0f;

GameEntity* Entity(const GameEntityHandle& h) { return h.IsValid() ? h.pEntity : nullptr; }
GameEntity* Entity(const GameActorHandle& h) { return h.IsValid() ? (GameEntity*)h.pActor : nullptr; }

// Null comes back for a null entity and for one without team data, so every caller tests the
// result before touching the attacker count.
TargetingData* Targeting(GameEntity* e) { return e && e->pTeamData ? &e->pTeamData->m_targetingData : nullptr; }

Team* TeamOf(const GameEntity* e) { return e && e->pTeamData ? e->pTeamData->pTeam : nullptr; }

// A null actor or one without a template reads as GAT_Unknown, so a comparison with a particular
// kind just fails and callers need no null test of their own.
int GameActorTypeOf(const Actor* a) {
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    return t ? (int)t->eGameActorType : GAT_Unknown;
}

// The LOS answer of the asker's view of the member (null when there is none).
LOSReadable* LosOf(TeamManager* tm, const TeamData* asker, int team, int member) {
    // The asker's view is found by its team and location id. The searches name the member by its
    // index in the team's list, UpdateTarget by its locationID.
    return asker ? tm->GetLosDataForTarget(asker->teamID, asker->locationID, team, member) : nullptr;
}

bool IsRangedKind(const AttachedItem* item) {
    const unsigned int kind = item ? item->GetAttachedType() : AIT_None;
    return kind == AIT_ProjectileWeapon || kind == AIT_PlacementWeapon;
}

// Calls each(team id, member index, member, entity) for the members of every
// team not allied with `own`'s that have an entity to aim at (a destructible
// one only when `destructibles`).
template <class Each>
void ForEachEnemy(TeamManager* tm, const TeamData* own, bool destructibles, Each each) {
    // The own team is dereferenced without a test, so the caller must have checked own->pTeam
    // first, as FindClosestEnemy does.
    const int teamCount = tm->GetNumTeams();
    for (int id = 0; id < teamCount; id++) {
        Team* team = tm->GetTeam((unsigned int)id);
        if (!team || own->pTeam->IsAlliedWith(team)) continue;
        for (int i = 0; i < team->numActivteMembers; i++) {
            // Members with bActive unset are passed on too; the callback has to test the flag if
            // it matters.
            const MemberData& m = team->pList[i];
            GameEntity* e = m.pProp;
            if (!e || (e->IsDestructable() && !destructibles)) continue;
            each(id, i, m, e);
        }
    }
}

// The slot whose weapon rates highest, above 0, against the brain's target:
// `score(slots, loc, item, dist)` rates the slot's item at the target's distance,
// below 0 passing the slot over. None without a target or attachments.
template <class Score>
ItemLocation BestScoredSlot(AIBrain* brain, Score score) {
    // The scorer is called for every slot, empty ones included, so it must cope with a null item.
    GameEntity* e = brain->GetTarget();
    AttachmentManager* slots = brain->GetActor() ? brain->GetActor()->pAttachments : nullptr;
    if (!e || !slots) return ItemLocation_None;
    const float dist = (e->GetPos() - brain->GetActor()->GetPos()).Magnitude();
    float best = 0.0f;
    ItemLocation bestLoc = ItemLocation_None;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        const ItemLocation loc = (ItemLocation)i;
        const float s = score(slots, loc, slots->m_slot[i].pItem, dist);
        // The strict comparison lets the lowest slot win a tie and keeps a score of exactly 0 from
        // ever being chosen.
        if (s > best) best = s, bestLoc = loc;
    }
    return bestLoc;
}

// The ranged targeting record follows the brain's target.
void LockRangedTarget(Actor* actor, GameEntity* e) {
    TargetDataAttack* ranged = actor ? actor->GetRangedTargetData() : nullptr;
    if (!ranged) return;
    ranged->hCurrentTarget = e;
    ranged->hLockedTarget = e;
}

}  // namespace

// ---------------------------------------------------------------------------
// Targets

void AIBrain::UpdateTargetOption() {
    const ActorTemplateReflect* t = GetActor() ? GetActor()->GetTemplateReflect() : nullptr;
    const float noTargetPeriod = t ? t->fAI_TargetSelectPeriodNoTarget : 0.5f;
    const float haveTargetPeriod = t ? t->fAI_TargetSelectPeriodHaveTarget : 2.5f;
    // Without a candidate the wait is cut to the shorter period, so losing one early does not
    // leave the brain idle: with the fallback values, 2.0 seconds left become 0.5.
    if (!Entity(possibleTarget.hTarget) && m_fTargetSelectTimeRemaining > noTargetPeriod)
        m_fTargetSelectTimeRemaining = noTargetPeriod;
    // While the flag is set the timer stands still, so a timer above zero puts off the next search
    // until the flag is cleared. The cut above still applies.
    if (!(pData && (pData->flags & kBrainHoldSearchTimer))) m_fTargetSelectTimeRemaining -= gUpdateTimeDelta;
    if (m_fTargetSelectTimeRemaining > 0.0f) return;
    GameEntity* e = FindClosestEnemy(FLT_MAX);
    // An actor that is not alert takes only a candidate in its field of view. bInFOV was just
    // written by FindClosestEnemy, so it must be read after that call. When the test fails the
    // earlier candidate stays.
    if (e && (IsAlert() || possibleTarget.bInFOV)) possibleTarget.hTarget = e;
    m_fTargetSelectTimeRemaining = Entity(possibleTarget.hTarget) ? haveTargetPeriod : noTargetPeriod;
}

// Picks an enemy without making it the target: the entity is returned, and what is known of it is
// left in possibleTarget's flags, from where SetTarget copies them on promotion. Despite the name,
// the general search ranks by a weighted distance, not by plain nearness.
GameEntity* AIBrain::FindClosestEnemy(float range) {
    if (!GetActor()) return nullptr;
    Actor* searcher = GetActor();
    GameEntity* driver = GetActor()->GetDriver();
    // With an actor driving this one, the team, the line-of-sight answers and the boss test are
    // the driver's, while the position, vision range and override target stay those of the brain's
    // own actor.
    if (driver && driver->IsActor()) searcher = static_cast<Actor*>(driver);
    TeamData* own = searcher->pTeamData;
    TeamManager* tm = TeamManager::Get();
    if (!own || !own->pTeam || !tm) return nullptr;

    // This branch uses neither the range argument nor the weights of the general search below.
    if (own->teamID == 0 && searcher->eActorType == AT_Vardan) {
        // The companion fights what threatens the first player.
        PlayerManager* players = PlayerManager::Get();
        GameEntity* player = players ? players->GetPlayerEntity(0) : nullptr;
        if (!player) return nullptr;
        const QVVector3 playerPos = player->GetPos();
        const QVVector3 myPos = GetActor()->GetPos();
        GameEntity* best = nullptr;
        float bestDistSqr = FLT_MAX;
        ForEachEnemy(tm, own, CanTargetDestructables(), [&](int id, int i, const MemberData& m, GameEntity* e) {
            MsgAreYouAttackable ask;
            e->Message(&ask);
            // The entity itself says which attacks it accepts; an empty mask means that none would
            // work, so it is no candidate.
            if (!ask.uAttackTypes) return;
            const LOSReadable* los = LosOf(tm, own, id, i);
            if (!los || !los->bVisible || !m.bActive) return;
            // An entity held by the Force is passed over, except for a Trispindle, which stays a
            // valid choice while held.
            if (e->IsBeingForceControlled() &&
                !(e->IsActor() && GameActorTypeOf(static_cast<Actor*>(e)) == GAT_Trispindle))
                return;
            if (e->GetDriver() || e->IsCloaked() || !Entity_IsEnabledInWorkingChunk(e)) return;
            const QVVector3 pos = e->GetPos();
            // Two distances count here: the leash is measured from the player, the ranking from
            // the companion. An enemy 100 units from the companion but 1700 from the player is
            // refused.
            if ((pos - playerPos).MagSquared() > kCompanionLeashSqr) return;
            const float d = (pos - myPos).MagSquared();
            if (d < bestDistSqr) best = e, bestDistSqr = d;
        });
        if (best) {
            // Visibility was tested above, but the field of view was not: it is simply set, so
            // that UpdateTargetOption accepts the choice even when the companion is not alert. If
            // nothing was found the flags keep their old values.
            possibleTarget.bVisible = possibleTarget.bInFOV = possibleTarget.bFound = true;
            possibleTarget.bSquadSpotted = false;
        }
        return best;
    }

    const ActorTemplateReflect* t = GetActor()->GetTemplateReflect();
    // The vision range can only widen the range asked for, and only for an actor that is neither
    // alert nor a boss.
    if (!IsAlert() && !GetActor()->IsBoss() && t && t->fVisionRange > range) range = t->fVisionRange;
    // For the FLT_MAX that UpdateTargetOption passes, the square overflows to infinity, so the
    // range test below refuses nobody.
    const float rangeSqr = range * range;
    const bool boss = searcher->IsBoss();
    GameEntity* current = Entity(target.hTarget);
    GameEntity* override = Entity(GetActor()->m_hOverrideTarget);
    // Cleared before the scan, so that a search without a result leaves no flags of an earlier
    // candidate behind.
    possibleTarget.bVisible = possibleTarget.bInFOV = possibleTarget.bFound = possibleTarget.bSquadSpotted = false;

    GameEntity* best = nullptr;
    float bestScore = FLT_MAX;
    ForEachEnemy(tm, own, CanTargetDestructables(), [&](int id, int i, const MemberData& m, GameEntity* e) {
        // A boss sees everyone, but only members with a record can be weighed.
        const LOSReadable* los = LosOf(tm, own, id, i);
        if (!los) return;
        const bool visible = los->bVisible, inView = los->bInFOV, bySquad = los->bVisibleBySquadMember;
        const float distSqr = los->distSqr;
        // Anyone but a boss needs a sighting, its own or a squad member's, of an active member
        // that is not Force-held, driven or cloaked. The working chunk test that follows binds
        // bosses as well.
        if (!boss && ((!visible && !bySquad) || !m.bActive || e->IsBeingForceControlled() || e->GetDriver() ||
                      e->IsCloaked()))
            return;
        if (!Entity_IsEnabledInWorkingChunk(e)) return;
        // Counts as spotted by the squad only when the searcher does not have the enemy both
        // visible and in view itself.
        const bool squadSpotted = bySquad && !(visible && inView);
        // The weights multiply the squared distance, and the lower score is better. An enemy out
        // of view counts triple, and 4.5 times if only the squad has spotted it.
        float w = inView ? 1.0f : 3.0f;
        if (squadSpotted) w *= 1.5f;
        // Favours the current target so the brain does not flip between near equals. At 1000 units
        // in view it scores 800,000 and holds against a rival at 900 with 810,000 (modifiers at
        // 1); with its line of fire blocked it scores 2,000,000 and loses.
        if (e == current) w *= target.bBlocked ? 2.0f : 0.8f;
        // The override target scores 0 whatever its distance, but it still has to pass the
        // sighting tests above and the range test below.
        if (e == override) w = 0.0f;
        TargetingData* td = Targeting(e);
        const float score = distSqr * w * (td ? td->GetTargetMofifier() : 1.0f);
        if (distSqr > rangeSqr) return;
        // There are two ways to become the choice: a lower score, or, while the brain's target is
        // out of its field of view, being in view, whatever the score. In the second case the
        // order of teams and members counts.
        if (score < bestScore || (!target.bInFOV && inView)) {
            best = e;
            bestScore = score;
            possibleTarget.bVisible = visible;
            possibleTarget.bInFOV = inView;
            possibleTarget.bSquadSpotted = squadSpotted;
            // Only the enemy already being fought can carry bFound over; a new one starts without
            // it.
            possibleTarget.bFound = e == current && visible;
        }
    });
    return best;
}

// Keeps the attacker counts of both entities in step with the change of target, then fills the
// target's flags from the candidate or from a new lookup.
void AIBrain::SetTarget(GameEntity* e) {
    GameEntity* old = Entity(target.hTarget);
    // The counts move only on a real change, so setting the same target again does not count this
    // brain twice. Clearing kModifierValid marks the modifier as out of date, because the number
    // of attackers has changed.
    if (e != old) {
        if (TargetingData* td = Targeting(old)) {
            td->m_attackers -= 1.0f;
            td->m_flags &= ~TargetingData::kModifierValid;
        }
        if (TargetingData* td = Targeting(e)) {
            td->m_attackers += 1.0f;
            td->m_flags &= ~TargetingData::kModifierValid;
        }
    }
    target.hTarget = e;
    if (e && e != old) Report("targets", e);
    // A promoted candidate brings the flags its search found. Its line of fire has not been tested
    // yet, so it starts unblocked until the next UpdateTarget.
    if (e && e == Entity(possibleTarget.hTarget)) {
        target.bVisible = possibleTarget.bVisible;
        target.bInFOV = possibleTarget.bInFOV;
        target.bFound = possibleTarget.bFound;
        target.bSquadSpotted = possibleTarget.bSquadSpotted;
        target.bBlocked = false;
    } else if (e) {
        // An entity that did not come from the search has no flags to copy. This call reads
        // target.hTarget, so the handle must be set before it.
        UpdateTarget();
    }
    if (target.bVisible) LockRangedTarget(GetActor(), e);
}

// An actor that has died: no target to take (it stays in its chunk while it
// plays its death and fades).
static bool DeadActor(GameEntity* e) { return e->IsActor() && static_cast<Actor*>(e)->IsDead(true); }

// Drops a candidate or target that is dead or outside the working chunk, promotes the candidate,
// and only then judges the result. The candidate must be checked first, since promotion would
// otherwise make a dead one the target.
GameEntity* AIBrain::AcquireTarget() {
    GameEntity* possible = Entity(possibleTarget.hTarget);
    if (possible && (!Entity_IsEnabledInWorkingChunk(possible) || DeadActor(possible)))
        possibleTarget.hTarget = nullptr, possible = nullptr;
    GameEntity* current = Entity(target.hTarget);
    if (current && !Entity_IsEnabledInWorkingChunk(current)) target.hTarget = nullptr;
    else if (current && DeadActor(current)) SetTarget(nullptr);
    // The candidate replaces even a valid current target; the preference for keeping the old one
    // lies in the weights of FindClosestEnemy.
    if (possible && !possibleTarget.bBlocked) SetTarget(possible);
    current = Entity(target.hTarget);
    if (!current) return nullptr;
    // Until the actor is alert, a target outside its field of view is given up again, through
    // SetTarget so that the attacker count is taken back.
    if (!IsAlert() && !target.bInFOV) {
        SetTarget(nullptr);
        return nullptr;
    }
    Alert(true);
    return current;
}

// Works in three stages: the flags from the line-of-sight table, a scan for friends in the line of
// fire, and a question to the target itself. The last two run only with a gun as the active item,
// so bBlocked stays false for other weapons.
void AIBrain::UpdateTarget() {
    GameEntity* e = Entity(target.hTarget);
    if (!e || !e->pTeamData || !GetActor()) return;
    TeamManager* tm = TeamManager::Get();
    TeamData* own = GetActor()->pTeamData;
    const LOSReadable* los = tm && tm->GetNumTeams() > 1
                             ? LosOf(tm, own, e->pTeamData->teamID, e->pTeamData->locationID)
                             : nullptr;
    target.bVisible = los && los->bVisible;
    target.bInFOV = los && los->bInFOV;
    // This function only ever sets bFound, so a target once seen in view stays found when it goes
    // behind cover.
    if (target.bVisible && target.bInFOV) target.bFound = true;
    target.bBlocked = false;

    ProjectileWeapon* gun = ProjectileWeapon::AsGun(GetActor()->GetActiveItem());
    if (!gun) return;
    const QVVector3 myPos = GetActor()->GetPos();
    QVVector3 d = e->GetPos() - myPos;
    const float len = d.Magnitude();
    d = Normalise(d);
    // Friends are considered up to a little behind the target: with the target at 300 units, those
    // nearer than 350.
    const float reachSqr = (len + kFireReachPastTarget) * (len + kFireReachPastTarget);
    const ActorTemplateReflect* t = GetActor()->GetTemplateReflect();
    const float losFOV = t ? t->losFOV : 0.9f;
    const float myRadius = GetActor()->GetLOSRadius();
    Team* ownTeam = own ? own->pTeam : nullptr;
    const int teamCount = tm ? tm->GetNumTeams() : 0;
    for (int id = 0; id < teamCount; id++) {
        Team* team = tm->GetTeam((unsigned int)id);
        // An actor without a team has no allies to go by, so the members of every team are
        // checked.
        if (!team || (ownTeam && !ownTeam->IsAlliedWith(team))) continue;
        for (int i = 0; i < team->numActivteMembers; i++) {
            const MemberData& m = team->pList[i];
            GameEntity* friendly = m.pProp;
            if (!m.bActive || !friendly || !friendly->IsActor() || friendly == GetActor() || friendly->GetHealth() <= 0.0f)
                continue;
            GameEntity* driver = friendly->GetDriver();
            // The mount this actor drives cannot block its own fire, and a mount driven by someone
            // of another team is not spared as a friend.
            if (driver == GetActor() || (driver && TeamOf(driver) != ownTeam)) continue;
            const QVVector3 v = friendly->GetPos() - myPos;
            const float vSqr = v.MagSquared();
            const float along = d.Dot(v);
            // Negative values lie behind the actor; up to 10 units behind still counts, so a
            // friend standing right beside it is not missed.
            if (vSqr >= reachSqr || along <= -10.0f) continue;
            const float across = (v - d * along).Magnitude();
            // A friend at exactly the same position would cause a division by zero; it is treated
            // as dead ahead instead.
            const float cosine = vSqr > 0.0f ? along / QVFastSqrtf(vSqr) : 1.0f;
            // Either test blocks: the friend's body touches the line, or it stands within the
            // cone. With the fallback of 0.9, a friend 200 ahead and 80 to the side has a cosine
            // of about 0.93 and blocks, even if the two radii add up to only 60.
            if (across < myRadius + friendly->GetLOSRadius() || cosine > losFOV) {
                target.bBlocked = true;
                // Leaving here skips the message below, so the gun keeps its earlier modifier and
                // the ranged record is not updated.
                return;
            }
        }
    }

    MsgFireControl msg;
    msg.eType = MSG_FireControl;
    msg.pSender = GetActor();
    // The answers are filled in beforehand, so a target that does not react to the message permits
    // fire at an unchanged accuracy.
    msg.m_bCanFire = true;
    msg.m_accuracyModifier = 1.0f;
    // This is the squared reach, including the 50 units past the target, not the bare distance.
    msg.m_distToTargetSqr = reachSqr;
    e->Message(&msg);
    if (!msg.m_bCanFire) target.bBlocked = true;
    gun->m_fireControlModifier = msg.m_accuracyModifier;
    if (target.bVisible) LockRangedTarget(GetActor(), e);
}

void AIBrain::SetCurrentAttacker(GameEntity* e, bool areaEffect) {
    attacker.hAttacker = e;
    // For a single attack only this brain's handle changes. The area flag is set in the loop
    // below, on the brains of the active actor members.
    if (!e || !areaEffect || !GetActor()) return;
    Team* team = TeamOf(GetActor());
    if (!team) return;
    for (int i = 0; i < team->numActivteMembers; i++) {
        const MemberData& m = team->pList[i];
        if (!m.bActive || !m.pProp || !m.pProp->IsActor()) continue;
        if (AIBrain* brain = static_cast<Actor*>(m.pProp)->pAIBrain) {
            brain->attacker.hAttacker = e;
            brain->attacker.bAreaEffect = true;
        }
    }
}

GameEntity* AIBrain::FindClosestGlyd(float range) {
    TeamManager* tm = TeamManager::Get();
    // Only the team named "Neutral" is searched, so a Glyd that belongs to another team is not
    // found.
    const int id = tm ? tm->GetTeamID("Neutral") : -1;
    Team* team = id >= 0 ? tm->GetTeam((unsigned int)id) : nullptr;
    if (!team || !GetActor()) return nullptr;
    const QVVector3 myPos = GetActor()->GetPos();
    GameEntity* best = nullptr;
    // Starting from the squared range makes one comparison serve for both range and nearness; a
    // Glyd exactly at the range is not taken.
    float bestDistSqr = range * range;
    for (int i = 0; i < team->numActivteMembers; i++) {
        GameEntity* e = team->pList[i].pProp;
        if (!e || !e->IsActor() || GameActorTypeOf(static_cast<Actor*>(e)) != GAT_Glyd) continue;
        const float d = (e->GetPos() - myPos).MagSquared();
        if (d < bestDistSqr) best = e, bestDistSqr = d;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Weapons

// Each scorer takes the item by its class: an item whose record names a kind
// its class is not scores 0, which never wins a slot.
float AIBrain::ProcessMeleeWeapon(AttachedItem* item, float dist) {
    const MeleeWeapon* sword = dynamic_cast<MeleeWeapon*>(item);
    if (!sword) return 0.0f;
    const MeleeWeaponTemplateReflect* t = sword->GetTemplateReflect();
    // Within reach the damage decides, up to a cap: 10 scores 0.5, and 20 or more scores 1.
    if (t && dist < t->attackDistance) return std::min(0.05f * item->GetDamageAmount(), 1.0f);
    // Out of reach a blade still scores just above 0, so it is chosen when nothing else is usable
    // but loses to nearly any working gun.
    return 0.0001f;
}

float AIBrain::ProcessProjectileWeapon(AttachedItem* item, float dist, bool linked) {
    ProjectileWeapon* gun = dynamic_cast<ProjectileWeapon*>(item);
    if (!gun) return 0.0f;
    // Tested before the range, so a gun in the middle of its charge is not dropped because the
    // target moved. 1.0 is also the most the sum below can reach.
    if (gun->IsCharging()) return 1.0f;
    const ProjectileWeaponTemplateReflect* t = gun->GetTemplateReflect();
    if (!t || !(t->minRange < dist && dist < t->range)) return 0.0f;
    // A magazine size of 0 would divide by zero; such a gun gets the full share of 0.1.
    const float rounds = t->magazineSize != 0 ? std::min(0.1f * (float)(gun->GetNumRounds() / t->magazineSize), 0.1f) : 0.1f;
    // A larger accuracy value lowers the score here. Damage 40 and accuracy 0.6 give 0.4 + 0.1,
    // plus at most 0.1 for the rounds.
    float s = std::min(0.01f * gun->GetDamageAmount(), 0.65f) + std::min(0.25f * (1.0f - t->accuracy), 0.25f) + rounds;
    // Guns with limited clips or indirect fire get a random factor, so their use varies and two
    // calls in a row may choose differently.
    if (t->numClips > 0 || !gun->IsDirectFire()) s *= QVRand_Float(&gViewSeed, 0.5f, 1.0f);
    // A gun that is not ready drops to a quarter, unless it has a linked partner.
    return s * (gun->IsReady() || linked ? 1.0f : 0.25f);
}

float AIBrain::ProcessPlacementWeapon(AttachedItem* item, float) {
    PlacementWeapon* layer = dynamic_cast<PlacementWeapon*>(item);
    if (!layer) return 0.0f;
    // Each mine already out lowers the chance: with 2 active the score reaches at most 4/6, and
    // from 6 on it is 0 or less, which never wins a slot.
    if (layer->GetNumClips() == -1)
        return QVRand_Float(&gViewSeed, 0.0f, 1.0f / 6.0f) * (float)(6 - layer->GetNumActiveMines());
    // A layer without a magazine has nothing to lay (and no share of it to score).
    const int magazine = layer->GetMagazineSize();
    if (magazine <= 0) return 0.0f;
    // The upper limit is the share of the magazine that is left: 3 rounds of 4 score at most 0.75.
    return QVRand_Float(&gViewSeed, 0.0f, 1.0f / (float)magazine) * (float)layer->GetNumRounds();
}

ItemLocation AIBrain::SelectBestWeapon() {
    return BestScoredSlot(this, [&](AttachmentManager* slots, ItemLocation loc, AttachedItem* item, float dist) {
        const unsigned int type = slots->GetAnimType(loc);
        if (!item || !(type & m_iEnabledWeaponTypes)) return -1.0f;
        // Unweighted scores do not exceed 1 as a rule, so the factor of 100 puts even a weak
        // preferred weapon first: 0.02 becomes 2. Melee weapons are returned without it.
        const float preference = (type & m_iPreferredWeapons) ? 100.0f : 1.0f;
        switch (item->GetAttachedType()) {
            case AIT_MeleeWeapon: return ProcessMeleeWeapon(item, dist);
            case AIT_ProjectileWeapon:
                return ProcessProjectileWeapon(item, dist, slots->GetLinkedItem(loc) != ItemLocation_None) * preference;
            case AIT_PlacementWeapon:
                if (!slots->m_slot[loc].bActive) return -1.0f;
                return ProcessPlacementWeapon(item, dist) * preference;
            default: return -1.0f;
        }
    });
}

ItemLocation AIBrain::SelectBestRangedWeapon() {
    return BestScoredSlot(this, [&](AttachmentManager* slots, ItemLocation loc, AttachedItem* item, float dist) {
        // Unlike SelectBestWeapon this respects the slot's enabled flag, so DisableItems narrows
        // the choice here and in SelectRangedWeapon.
        if (!slots->IsEnabled(loc) || !IsRangedKind(item)) return -1.0f;
        const ItemLocation partner = slots->GetLinkedItem(loc);
        if (partner != ItemLocation_None && partner < loc) return -1.0f;  // the second gun of a linked pair
        const unsigned int type = slots->GetAnimType(loc);
        if (!(type & m_iEnabledWeaponTypes)) return -1.0f;
        return (item->GetAttachedType() == AIT_PlacementWeapon
                    ? ProcessPlacementWeapon(item, dist)
                    : ProcessProjectileWeapon(item, dist, partner != ItemLocation_None)) *
               ((type & m_iPreferredWeapons) ? 100.0f : 1.0f);
    });
}

ItemLocation AIBrain::SelectRangedWeapon(ItemType type) {
    AttachmentManager* slots = GetActor() ? GetActor()->pAttachments : nullptr;
    if (!slots || !(type & m_iEnabledWeaponTypes)) return ItemLocation_None;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        const ItemLocation loc = (ItemLocation)i;
        // The first match wins, with no regard to ammunition or target. The type is compared for
        // equality, so a mask of several types can pass the test above and still match no slot
        // holding just one of them.
        if (slots->IsEnabled(loc) && IsRangedKind(slots->m_slot[i].pItem) && slots->GetAnimType(loc) == type)
            return loc;
    }
    return ItemLocation_None;
}

bool AIBrain::IsPrimaryWeapon(ItemLocation location) {
    if (!GetActor()) return false;
    // For a driver the question goes to the mount, and to the actor itself only if there is none.
    Actor* mount = GetActor()->IsDriver() ? GetActor()->GetMount() : nullptr;
    return mount ? mount->IsItemPrimary(location) : GetActor()->IsItemPrimary(location);
}

void AIBrain::DisableItems(int keep) {
    AttachmentManager* slots = GetActor() ? GetActor()->pAttachments : nullptr;
    if (!slots) return;
    // The kept slot is switched on even if it was off. A value outside the slots, such as -1,
    // keeps nothing and disables all ranged slots; melee slots are left alone either way.
    if (keep >= 0 && keep < AttachmentManager::kSlots) slots->m_slot[keep].bEnabled = true;
    for (int i = 0; i < AttachmentManager::kSlots; i++)
        if (i != keep && IsRangedKind(slots->m_slot[i].pItem)) slots->m_slot[i].bEnabled = false;
}

void AIBrain::SetEnabledWeaponType(unsigned int types, bool on) {
    if (on)
        m_iEnabledWeaponTypes |= types;
    else
        m_iEnabledWeaponTypes &= ~types;
}

void AIBrain::AdoptCoverPointBehaviour(CoverPoint* cp) {
    if (!cp || !GetActor()) return;
    const unsigned int flags = cp->GetCoverFlags();
    GetActor()->SetAvoidCrouching((flags & CT_NoCrouch) != 0);
    GetActor()->SetAvoidStanding((flags & CT_NoStand) != 0);
    // Each call switches its types on or off by the point's flag, so whatever the point does not
    // allow is taken away. Types not named here keep their state.
    SetEnabledWeaponType(ItemType_AnyProjectile | ItemType_LaserBeam, (flags & CT_Shoot) != 0);
    SetEnabledWeaponType(ItemType_Grenade, (flags & CT_Grenade) != 0);
    SetEnabledWeaponType(ItemType_Mine, (flags & CT_Mine) != 0);
    SetEnabledWeaponType(ItemType_Rocket | ItemType_ChargeLaser, (flags & CT_Turret) != 0);
    m_iPreferredWeapons = ItemType_AnySecondary;
}

void AIBrain::ClearCoverPointBehaviour() {
    if (GetActor()) GetActor()->ClearStandCrouchFlags();
    // Goes back to fixed defaults, everything but grenades and no preference, not to the masks
    // that held before the cover point was adopted.
    m_iEnabledWeaponTypes = ~(unsigned int)ItemType_Grenade;
    m_iPreferredWeapons = 0;
}

// ---------------------------------------------------------------------------
// The attack press

void AIBrain::ChooseAttack() {
    if (!GetActor()) return;
    if (Actor* mount = GetActor()->GetMount()) {
        m_fButtonPressTimer -= gUpdateTimeDelta;
        // Between presses the function leaves the attack as it stands; the timer spaces the
        // rider's presses 0.2 seconds apart.
        if (m_fButtonPressTimer > 0.0f) return;
        const int kind = GameActorTypeOf(mount);
        if (kind == GAT_Glyd || kind == GAT_RWLK) {
            // The hover platform and the walker shoot at a target whose team has not made the rider's its ally.
            GameEntity* e = GetTarget();
            Team* theirs = TeamOf(e);
            Team* mine = TeamOf(GetActor());
            // Without a target, or with one that has no team, there is no shot, yet the timer
            // below restarts all the same.
            if (theirs && !(mine && theirs->IsAlliedWith(mine))) attack = AttackType_Shoot;
        } else {
            attack = AttackType_Melee;
        }
        m_fButtonPressTimer = 0.2f;
        return;
    }
    GameEntity* e = GetTarget();
    // A running behaviour owns the press until EvaluateBehaviour ends it, so nothing new is chosen
    // meanwhile.
    if (!e || m_AttackBehaviour.m_eBehaviourType != BT_NONE) return;
    const ItemLocation active = GetActor()->activeItem;
    if (!GetActor()->pAttachments || active < 0 || active >= AttachmentManager::kSlots) {
        attack = AttackType_None;
        return;
    }
    const bool strafe = GetActor()->HasAbility(AA_Strafe);
    AttackType r = AttackType_None;
    ItemLocation loc = active;
    // Walks from the active item through its linked ones. The result is kept across the steps, so
    // it is enough that one gun of a pair bears on the target.
    do {
        AttachedItem* item = GetActor()->GetItem(loc);
        const unsigned int kind = item ? item->GetAttachedType() : AIT_None;
        if (kind == AIT_PlacementWeapon) {
            r = AttackType_ShootSecondary;
        } else if (ProjectileWeapon* gun = ProjectileWeapon::AsGun(item)) {
            attack = AttackType_None;
            // A strafing actor needs only to see the target; others must also have it in their
            // field of view.
            if (!target.bBlocked && (target.bInFOV || (strafe && target.bVisible)) && !gun->IsReloading()) {
                // From the target back to the muzzle: the gun, firing along its facing,
                // bears on the target while its facing is against this, and the actor
                // turns to face along its negation (toward the target).
                QVVector3 aim = gun->GetFirePos() - e->GetPos();
                QVVector3 flat;
                // The height is dropped for an actor that cannot strafe, so it only turns; a
                // strafing one keeps it in the face direction. The bearing test uses the flat
                // vector in both cases.
                if (!strafe) {
                    aim.y = 0.0f;
                    aim = Normalise(aim);
                    flat = aim;
                } else {
                    aim = Normalise(aim);
                    flat = QVVector3(aim.x, 0.0f, aim.z);
                    flat = Normalise(flat);
                }
                QVVector3 facing = gun->GetAttachmentFacing();
                facing.y = 0.0f;
                facing = Normalise(facing);
                const ProjectileWeaponTemplateReflect* t = gun->GetTemplateReflect();
                // A gun pointing straight at the target gives -1, because the aim runs backwards.
                // With a limit of -0.9, for example, 10 degrees off gives -0.98 and fires, while
                // 40 degrees off gives -0.77 and waits.
                if (t && facing.Dot(flat) < t->fTargetFacingAngle) {
                    // The button follows the active slot, not the linked one under test, so both
                    // guns of a pair answer to the same press.
                    r = IsPrimaryWeapon(active) ? AttackType_Shoot : AttackType_ShootSecondary;
                    if (GetActor()->GetItemType(loc) == ItemType_ChargeLaser)
                        m_AttackBehaviour.StartBehaviour(BT_SECONDARY_CHARGE_AND_HOLD, 1.0f, loc);
                }
                // Done even when the gun does not bear yet: the turn is what lets the test above
                // pass in a later frame.
                SetFaceDirection(-aim);
            }
        }
        // The links must lead back to the active slot or end in none, since only that stops the
        // loop.
        loc = GetActor()->GetLinkedItem(loc);
    } while (loc != ItemLocation_None && loc != active);
    attack = r;
}

void AIAttackBehaviour::StartBehaviour(BehaviourType type, float time, ItemLocation location) {
    m_eBehaviourType = type;
    m_Location = location;
    m_fDesiredTime = time;
    m_fElapsedTime = 0.0f;
}

// True means that the behaviour has decided this frame's press and written it to out; on false out
// is untouched and the choice is open again.
bool AIAttackBehaviour::EvaluateBehaviour(Actor* actor, AttackType* out) {
    if (m_eBehaviourType != BT_SECONDARY_CHARGE_AND_HOLD) return false;
    const bool inSlots = actor && actor->pAttachments && m_Location >= 0 && m_Location < AttachmentManager::kSlots;
    AttachedItem* item = inSlots ? actor->GetItem(m_Location) : nullptr;
    // The hold ends at once if the item has gone from the slot or is of a kind that needs no
    // charging.
    if (!item || !item->RequiresCharging()) {
        m_eBehaviourType = BT_NONE;
        return false;
    }
    *out = AttackType_ShootSecondary;
    if (item->HasCharged()) {
        // Time counts only once the charge is complete, so the desired time is the hold after
        // charging, not the whole press.
        m_fElapsedTime += gUpdateTimeDelta;
        // The comparison is strict: with a time of 1.0 and steps of 0.25, the fourth step still
        // holds and the fifth releases. That frame still returns true, with no attack pressed, and
        // so lets go of the button.
        if (m_fElapsedTime > m_fDesiredTime) {
            *out = AttackType_None;
            m_eBehaviourType = BT_NONE;
        }
    }
    return true;
}
