// Jumps onto other actors: onto a robot to ride, stab or slice it, onto a
// mount to drive it, onto an ally to spring off again. The flight, the
// landing with the robot prompt, the choices made standing on the actor
// (jump on, jump off, stab, slice, dance, or be thrown off after a while),
// the stomp kill and the drop off it.
#include <cstdio>

#include "game/AI/TeamData.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesJumpToActor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/TZMath.h"
#include "qv/render/QVAnimScript.h"

namespace {

// Half a turn in radians, which the flight takes off the grapple yaw when the target faces against
// the jump.
constexpr float kPi = 3.14159265359f;
// The shield's bounce hurts the jumper this much.
constexpr float kShieldBounceDamage = 10.0f;
// The slice kill is sure to kill; the three-legged robot's lifts the hero this high.
constexpr float kSliceKillDamage = 100000.0f;
constexpr float kSliceKillLift = 220.0f;
// An ally lets the hero go after this long, an enemy robot throws it off after this.
constexpr float kAllyHoldTime = 0.2f;
// Compared with a strict greater-than against the time in the landing state. Step-up set 2 is
// exempt from this limit.
constexpr float kEnemyHoldTime = 1.0f;
// Robots of bought dance sets within this distance dance along.
constexpr float kDanceRadius = 1500.0f;
// Passed to HasBought by both the prompt and SetDanceMode; the two must agree, or the button shown
// would not match the dances that can start.
constexpr int kDanceCategory = 4;
// The message category of the robots that answer the dance.
constexpr int kDanceListeners = 16;
// The step-up set of the three-legged robot: its rider is never thrown off.
constexpr int kTrispindleSet = 2;
// How a robot dies under the slice kill (MountData::deathType, and the response type of its damage).
constexpr int kSliceDeath = 5;
// The hero's iActorFlags bit while its sword is disabled: no robot prompt, no robot toy.
constexpr unsigned long long kNoToyFlag = 0x80000;

// Null for an actor without a jump ability, so callers test the result before using it.
ActorSplineJump* SplineJump(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

// Null for an actor without team data. Two teamless actors therefore compare equal where the
// landing update compares teams.
Team* TeamOf(const Actor* a) { return a->pTeamData ? a->pTeamData->pTeam : nullptr; }

// The jumper and the other actor are on the same side: a player, or a team
// the jumper's team is allied with.
bool Allied(Actor* jumper, Actor* other) {
    // No actor counts as not allied. A player counts as allied before any team is asked.
    if (!other) return false;
    GameActorHandle h = other;
    return other->pPlayerInfo || jumper->IsAlliedWith(h);
}

// Passes a null actor through as a null template, so the helpers built on it accept null. The
// flight relies on this when its target is an entity but not an actor.
const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }

bool IsMekkan(const Actor* a) {
    const ActorTemplateReflect* t = TemplateOf(a);
    return t && (t->gameEntityFlags & GEFLAG_Mekkan);
}

GameActorType ActorKind(const Actor* a) {
    const ActorTemplateReflect* t = TemplateOf(a);
    return t ? (GameActorType)t->eGameActorType : GAT_Unknown;
}

// Only the value 1 switches the turn off. A null actor or a missing template gives false, and the
// grapple message is then still sent.
bool NoGrappleTurn(const Actor* a) {
    const ActorTemplateReflect* t = TemplateOf(a);
    return t && t->JumpTarget_DisableYawRotationFromJump == 1;
}

// Both answer false for an actor without a brain. The landing update only peeks at the jump press
// and leaves the pop to JumpDismountActor.
bool PeekPressed(Actor* a, GameInputAction b) { return a->pBrain && a->pBrain->PeekPressed(b); }
bool PopPressed(Actor* a, GameInputAction b) { return a->pBrain && a->pBrain->PopPressed(b); }

// Drops the riders of the mount the actor stands on and forgets it.
void LeaveMount(Actor* a) {
    // The riders go first, because the mount is reached through GetMount and clearing the handle
    // gives up that link.
    MountDropRiders(a->GetMount());
    a->m_mount.hActor = nullptr;
}

const ActorAnims& Anims(const Actor* a) { return GroundAnims(a); }

// Plays the animation with the sequencer cleared; nothing for a null one.
void Play(Actor* a, QVAnim* anim, float tween) { GroundPlay(a, anim, 1.0f, tween); }

bool AnimEvent(Actor* a, const char* name) { return a->pAnimator && a->pAnimator->GetEventState(name); }

// Zero without a state machine, so the hold limits never run out for such an actor.
float TimeInState(Actor* a) { return a->pSM ? a->pSM->fTimeInState : 0.0f; }

// The slice kill's blow: a sure kill by the sword, answered by the sliced death.
void SendSliceKill(Actor* a, Actor* mount) {
    MsgDamage kill(DamageType_Blade, a, nullptr, a);
    kill.responseType = kSliceDeath;
    kill.pAttackStateName = "JumpSlice";
    kill.bAlwaysTakeDamage = true;
    kill.SetDamageAmount(kSliceKillDamage);
    mount->Message(&kill);
}

// The landing that follows the current attack jump, or null.
QVAnim* AttackJumpLanding(Actor* a) {
    const ActorAnims& an = Anims(a);
    QVAnim* cur = GroundCurrentAnim(a);
    // Without this check a missing current clip would equal any attack jump that is null in the
    // table and pick its landing. The clips are matched by pointer, so the call must come before
    // the landing clip replaces the jump.
    if (!cur) return nullptr;
    if (cur == an.pAttackJump) return an.pAttackJumpLand;
    if (cur == an.pAttackJump180) return an.pAttackJump180Land;
    if (cur == an.pAttackJumpBack) return an.pAttackJumpBackLand;
    if (cur == an.pAttackJumpBack180) return an.pAttackJumpBack180Land;
    return nullptr;
}

// The robot prompt over a player standing on an enemy robot: the melee
// button (circle on the blaster controller, else square) and, when the
// robot's dance was bought, the dance button.
void ShowRobotPrompt(Actor* a, Actor* mount) {
    PZHud* hud = PZHud::Get();
    // Reads pPlayerInfo unchecked, so the caller must have made sure that the jumper is a player.
    // The HUD is only addressed for slots 0 and 1.
    const int slot = a->pPlayerInfo->index;
    if (!hud || slot < 0 || slot > 1) return;
    const ActorTemplateReflect* t = TemplateOf(mount);
    ButtonInfo info{};
    info.fHeight = 0.0f;
    info.buttonToSpam = CB_None;
    info.pAttachedTo = a;
    info.vPos = a->pMovementObject ? a->pMovementObject->GetPosition() : a->GetPosition();
    // The template gives metres and the offset is a hundred times that: 1.5 becomes 150. Without a
    // template it is 0.
    info.fHeightOffset = 100.0f * (t ? t->jumpTargetHudInfo.fMetersAbovePlayer : 0.0f);
    info.fScaleFactor = 2.5f;
    info.bDraw3D = true;
    info.bShowBackground = false;
    // Every button starts at -1, and the ones to show are then set to 1.
    for (int& b : info.activeButtons) b = -1;
    PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
    info.activeButtons[settings && settings->bWiiBlaster[slot] ? CB_CircleOrB : CB_SquareOrX] = 1;
    // -1 means this kind of robot has no dance, and it must be ruled out before HasBought is
    // asked.
    const int dance = PlayerInfo::MekkanToDance(ActorKind(mount));
    if (dance != -1 && a->pPlayerInfo->HasBought(kDanceCategory, dance)) info.activeButtons[CB_TriangleOrY] = 1;
    hud->m_player[slot].ShowConsoleButtons(true, &info);
}

}  // namespace

GameEntity* SplineJumpTarget(Actor* a) {
    ActorSplineJump* sj = SplineJump(a);
    return sj && sj->hTarget.IsValid() ? sj->hTarget.pEntity : nullptr;
}

int SplineJumpGroup(Actor* a) {
    ActorSplineJump* sj = SplineJump(a);
    return sj ? sj->iJumpTargetGroup : -1;
}

// The end is an exact comparison: 0.999 is still in flight. An actor with no spline jump counts as
// ended, so a state waiting on the spline does not hang.
bool SplineJumpEnded(Actor* a) {
    ActorSplineJump* sj = SplineJump(a);
    return !sj || sj->fSplineTime == 1.0f;
}

// The cast is made only after IsActor agrees; an entity of another kind gives null, which callers
// treat as a target without health, shield or abilities.
Actor* EntityActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// Returns true when the shield threw the jumper back. The jumper's state has then already been
// changed, so the caller must return at once and not set a state of its own.
bool JumpShieldBounce(Actor* jumper, Actor* target, int group) {
    AttachedItem* shield = target ? target->GetShield() : nullptr;
    if (!shield || !shield->IsReady()) return false;
    MsgDamage bounce(DamageType_Mount, target, nullptr, target);
    bounce.SetDamageAmount(kShieldBounceDamage);
    jumper->Message(&bounce);
    LeaveMount(jumper);
    jumper->ReleaseJumpTarget(target, group, true);
    if (PeekPressed(jumper, GIA_Jump)) {
        // Set before the state change so that the landing's enter finds it: that is where it
        // selects the mount boost instead of the flinch.
        jumper->bLaunch = true;
        jumper->SetState(ACTORSTATE_JumpToActorLand, false, false);
    } else {
        jumper->SetStateJump(AJT_Normal, nullptr, nullptr);
    }
    return true;
}

void MountDropRiders(Actor* mount) {
    if (mount && mount->pMountableAbility) MountableAbility_RemoveRiders(mount);
}

// Null when the set is 3 or higher, has no clips, or holds too few. With a count of 5, k = 4 is
// the last clip and k = 5 gives null. A negative k is not checked; the callers here pass 3 to 5.
QVAnim* StepUpJumpAnim(Actor* a, int k) {
    ActorDescriptor* d = a->Descriptor();
    const int set = a->m_mount.stepupAnimSet;
    if (!d || !d->m_pStepUpJumpAnims || set >= 3) return nullptr;
    const StepupJumpAnims& s = *d->m_pStepUpJumpAnims;
    return s.pAnim[set] && k < s.iCount[set] ? s.pAnim[set][k] : nullptr;
}

// The event counts players from one: index 0 sends "Player1Mounted". The rider must have a
// pPlayerInfo.
void GenerateMountedEvent(Actor* rider, Actor* mount) {
    char name[32];
    snprintf(name, sizeof name, "Player%dMounted", rider->pPlayerInfo->index + 1);
    mount->GenerateEvent(name);
}

// State 0 of the ability is the cloaked one; an actor without the ability is never cloaked.
bool Actor::IsCloaked() const { return pCloakingAbility && pCloakingAbility->m_state == 0; }

// Only the first entry of the template's list is used. With no entries the answer is 0, which
// SetToyMode handles as the ride with the stab.
int Actor::GetStepupAnimSet() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    return t && t->pStepupAnims && t->iStepupAnimsCount > 0 ? (unsigned short)t->pStepupAnims[0].type : 0;
}

void Actor::PlayFlinchDownAnimation() { Play(this, Anims(this).pFlinchDown, 0.0f); }

void Actor::SetStateJumpToActor(TargetDataMove& td) {
    // Nothing to jump to: the request is dropped.
    GameEntity* e = td.hCurrentTarget.IsValid() ? td.hCurrentTarget.pEntity : nullptr;
    if (!e) return;
    // Without a set-up the target point is reserved here and a normal jump starts. With one, the
    // mount data is stored first and MountSetup_Run starts the move.
    if (!td.pSetup) {
        ReserveJumpTarget(e, td.iTargetRefPointIndex);
        SetStateJump(AJT_Normal, &td.vTargetPos, nullptr);
    } else {
        SetMountData(td.pSetup);
        MountSetup_Run(td.pSetup, this, e, &td.vTargetPos, td.iTargetRefPointIndex, 0);
    }
    SetFrustumTargetPos(e->GetPos());
    // Stored once the jump has been started. The flight and landing states find their target
    // through this handle, by way of SplineJumpTarget.
    if (ActorSplineJump* sj = SplineJump(this)) sj->hTarget = e;
}

// The flight onto the actor.

void Actor::State_JumpToActor_Enter() {}

void Actor::State_JumpToActor_Update() {
    GameEntity* t = SplineJumpTarget(this);
    Actor* a = EntityActor(t);
    const int group = SplineJumpGroup(this);
    if (!t || (a && a->GetHealth() <= 0.0f)) {
        SetState(ACTORSTATE_Fall, false, false);
        return;
    }
    if (a && a->IsCloaked()) {
        SetState(ACTORSTATE_Fall, false, false);
        ReleaseJumpTarget(t, group, true);
        return;
    }
    // The target turns to face the jumper.
    ActorSplineJump* sj = SplineJump(this);
    // No null check is needed: a target was found above, and SplineJumpTarget only finds one
    // through an existing spline jump.
    float yaw = sj->GetYaw();
    // A negative dot product means the target faces against the jump's starting direction. Half a
    // turn is then taken off: a yaw of 1.0 becomes about -2.14. Nothing wraps the result here.
    if (t->GetFacing().Dot(sj->mInitialMatrix.ZAxis3()) < 0.0f) yaw -= kPi;
    if (!NoGrappleTurn(a)) {
        MsgActorJumpGrappleEnter grapple(this, yaw);
        t->Message(&grapple);
    }
    // Launched above the rolling robot: a melee press on the way down slams it.
    if (bLaunch && a && a->HasAbility(AA_BastionMekkan)) {
        // Attacks stay off until the state's exit turns them on again, whichever way the flight
        // ends.
        AttackSystem_SetActive(false);
        if (vVelocity.y < 0.0f && PeekPressed(this, GIA_Melee)) {
            SetState(ACTORSTATE_SlamRQ, false, false);
            return;
        }
    }
    if (!SplineJumpEnded(this)) return;
    // The shield is asked before the landing. If it bounced the jumper, a new state is already
    // set, and going on would overwrite it.
    if (JumpShieldBounce(this, a, group)) return;
    SetState(ACTORSTATE_JumpToActorLand, false, false);
}

void Actor::State_JumpToActor_Exit() { AttackSystem_SetActive(true); }

// Standing on the actor.

void Actor::State_JumpToActorLand_Enter() {
    GameEntity* t = SplineJumpTarget(this);
    Actor* a = EntityActor(t);
    const int group = SplineJumpGroup(this);
    const bool allied = a && Allied(this, a);
    // A jump press already waiting on arrival turns down the ride on a rolling robot: the ordinary
    // landing plays instead of pRQ_JumpLand, and the update starts the ride only from that clip.
    const bool jumpPending = PeekPressed(this, GIA_Jump);
    const bool rolling = a && a->HasAbility(AA_BastionMekkan);
    const ActorAnims& an = Anims(this);

    QVAnim* landing;
    if (rolling && !jumpPending) {
        landing = an.pRQ_JumpLand;
    } else {
        landing = an.pJumpLand;
        if (a && !allied) {
            // Read before Play below replaces the clip, since the flight's clip decides the
            // landing. After the two plain jumps the facings decide: hero and robot face to face
            // give a negative dot product and the 180 landing.
            QVAnim* cur = GroundCurrentAnim(this);
            if (cur && (cur == an.pJumpToActorFromGround || cur == an.pJumpLockForw))
                landing = a->GetFacing().Dot(GetFacing()) < 0.0f ? an.pAttackJump180Land : an.pAttackJumpLand;
            else if (HasAbility2(AA2_AttackJump))
                if (QVAnim* attack = AttackJumpLanding(this)) {
                    landing = attack;
                    OSReport("Actor: %s %d lands an attack jump on %s %d\n", QVProp_TypeName(this), uniqueID,
                             QVProp_TypeName(a), a->uniqueID);
                }
        }
    }
    Play(this, landing, 0.0f);
    if (!a) return;

    if (allied && pPlayerInfo) {
        PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
        if (IsMekkan(a)) progress->AddIndivualStatistic(STAT_JUMPED_ON_MEKKANS);
        else if (ActorKind(a) == GAT_Vardan || ActorKind(a) == GAT_Vexan) progress->AddIndivualStatistic(STAT_JUMPED_ON_ALLY);
    }
    // A rolling robot that is about to be ridden neither flinches nor boosts.
    if (!(rolling && !jumpPending)) {
        if (bLaunch && Anims(a).pMountBoost) a->SetState(ACTORSTATE_MountBoost, true, false);
        else a->PlayFlinchDownAnimation();
    }
    if (rolling && pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);

    // Set for allies too, because the update stops early without a valid handle. It must also come
    // before GetMount is used for the prompt.
    m_mount.hActor = a;
    // Allies get no mount message, which is why the dismount methods skip dropping riders for
    // them.
    if (!allied) {
        MsgMountActor mount(this, group, 0.15f, false);
        a->Message(&mount);
        m_mount.stepupAnimSet = (unsigned short)a->GetStepupAnimSet();
    }
    Actor* mount = GetMount();
    // A robot sent into the mount boost just above gets no prompt, and neither does a hero whose
    // toy is switched off.
    if (pPlayerInfo && mount && mount->pSM && mount->pSM->iState != ACTORSTATE_MountBoost &&
        !IsAlliedWith(m_mount.hActor) && !(iActorFlags & kNoToyFlag))
        ShowRobotPrompt(this, mount);
    if (a->HasAbility2(AA2_TrispindleMekkan)) {
        Play(a, Anims(a).pStartDeathAnimation, 0.1f);
        MsgMountActor mountTrispindle(this, group, 0.0f, false);
        a->Message(&mountTrispindle);
    }
    if (IsMekkan(a) && pPlayerInfo) {
        GenerateMountedEvent(this, a);
        float forceBonus = 0.0f;  // the stab's force is given by the riding that follows, not here
        AttackSystem_ComboActionAchieved(&forceBonus);
    }
    if (ActorKind(a) == GAT_HarrierMekkan && a->pHeadLookAtAbility) a->pHeadLookAtAbility->SetTarget(nullptr);
}

void Actor::State_JumpToActorLand_Update() {
    GameEntity* t = SplineJumpTarget(this);
    const int group = SplineJumpGroup(this);
    Actor* mount = GetMount();
    const bool allied = mount && Allied(this, mount);

    // Jump presses wait until the "Landing" event has passed, and a launched hero skips this block
    // altogether.
    if (!AnimEvent(this, "Landing") && !bLaunch) {
        if (mount && !mount->HasAbility2(AA2_TrispindleMekkan)) {
            // Tried before the plain jump, so a reachable next target wins over jumping off.
            // JumpDismountToNextActor sets no state itself; it only lets go of the actor left
            // behind.
            if (UpdateTargetActions(false, false, true)) {
                JumpDismountToNextActor(t, group, allied);
                return;
            }
            if (PeekPressed(this, GIA_Jump)) {
                JumpDismountActor(t, group, allied);
                return;
            }
        }
        // A mount whose chunk is no longer enabled is left at once, whatever the hold time says.
        // This check also covers the three-legged robot.
        if (mount && !Entity_IsEnabledInWorkingChunk(mount)) {
            DismountActor(t, group, allied);
            return;
        }
    }

    Actor* m = EntityActor(t);
    // A dead target is turned into null, so that CheckMountHealth makes the hero drop off. Past
    // that call m is non-null and alive.
    if (m && m->GetHealth() <= 0.0f) m = nullptr;
    if (!m_mount.hActor.IsValid()) return;
    if (!CheckMountHealth(m, group)) return;

    const bool landingEvent = AnimEvent(this, "Landing");
    // This compares team pointers and not alliances. An actor of another but allied team therefore
    // takes this branch, yet still lets the hero go after the shorter ally time.
    if (!m->pPlayerInfo && TeamOf(m) != TeamOf(this)) {
        // A foreign actor: the prompt's answers.
        if (GroundCurrentAnim(this) && GroundCurrentAnim(this) == Anims(this).pRQ_JumpLand) {
            // The end of the clip also counts, so the ride starts even if the "Mounted" event is
            // never seen.
            if (AnimEvent(this, "Mounted") || GroundAnimFinished(this)) {
                m->GenerateEvent("DATActivated");
                StartRidingMount(m, group);
                return;
            }
        } else if (!landingEvent && !m->HasAbility(AA_BastionMekkan) && IsMekkan(m) && !(iActorFlags & kNoToyFlag)) {
            // Melee is asked before dance, so when both are pressed the toy wins.
            if (PopPressed(this, GIA_Melee)) {
                SetToyMode(m, group);
                return;
            }
            Actor* r = GetMount();
            if (HasAbility2(AA2_Dance, true) && PopPressed(this, GIA_Dance) && r && r->HasAbility2(AA2_Dance) &&
                SetDanceMode())
                return;
        }
    } else if (!landingEvent) {
        // A player or an actor of the jumper's own team: straight off again.
        SetState(ACTORSTATE_FallFromActorLand, false, false);
        ReleaseJumpTarget(t, group, true);
        LeaveMount(this);
        return;
    }

    // A robot being ridden cannot cloak.
    if (Actor* r = GetMount(); r && r->pCloakingAbility) r->pCloakingAbility->DeActivate();

    const float time = TimeInState(this);
    // After 0.5 an ally has already let go, while an enemy robot holds on until past 1.0. An enemy
    // robot of step-up set 2 has no limit.
    if ((allied && time > kAllyHoldTime) || (time > kEnemyHoldTime && m_mount.stepupAnimSet != kTrispindleSet))
        DismountActor(t, group, allied);
}

void Actor::State_JumpToActorLand_Exit() {
    Actor* t = EntityActor(SplineJumpTarget(this));
    if (!t || bLaunch) return;
    const bool rolling = t->HasAbility(AA_BastionMekkan);
    if (rolling && t->pSM && t->pSM->iState != ACTORSTATE_RQTumbleRush && pWeaponLookAtAbility)
        WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
    const ActorTemplateReflect* tt = TemplateOf(t);
    // If the target stands on a mount of its own, that mount is checked for death instead of the
    // target.
    Actor* deadCheck = t->GetMount() ? t->GetMount() : t;
    if (rolling || (tt && tt->pMineLayerToy) || deadCheck->TestStateFlags(ASF_Dead)) return;
    // The second flinch, as the hero pushes off; the first came with the landing.
    t->PlayFlinchDownAnimation();
}

// When this returns false the fall has been started and the mount given up, so the caller must
// return. The mount may be null: LeaveMount works from the stored handle and not from this
// parameter.
bool Actor::CheckMountHealth(Actor* mount, int group) {
    if (mount && mount->GetHealth() > 0.0f) return true;
    SetState(ACTORSTATE_FallFromActorLand, false, false);
    LeaveMount(this);
    ReleaseJumpTarget(mount, group, true);
    return false;
}

void Actor::JumpDismountToNextActor(GameEntity* t, int group, bool allied) {
    if (pPlayerInfo) pPlayerInfo->GetPlayerProgressData()->AddIndivualStatistic(STAT_ACTOR_ACTOR_JUMP);
    // The next jump's set-up may have named the next mount already (the hover
    // tank's hatch does): only the mount left behind is dropped and forgotten.
    Actor* left = EntityActor(t) ? EntityActor(t) : GetMount();
    if (!allied) MountDropRiders(left);
    if (GetMount() == left) m_mount.hActor = nullptr;
    ReleaseJumpTarget(t, group, true);
}

void Actor::JumpDismountActor(GameEntity* t, int group, bool allied) {
    // Both presses are used up here, so neither the jump press that led here nor a waiting melee
    // press is left over for the new jump.
    PopPressed(this, GIA_Melee);
    PopPressed(this, GIA_Jump);
    bool boost = false;
    if (Actor* mount = GetMount())
        OSReport("Actor: %s %d jumps off %s %d\n", QVProp_TypeName(this), uniqueID, QVProp_TypeName(mount),
                 mount->uniqueID);
    if (!allied) {
        if (Actor* mount = GetMount()) {
            MountDropRiders(mount);
            const ActorTemplateReflect* mt = TemplateOf(mount);
            // Read while the mount is still known, because the handle is cleared before the jump
            // starts. Jumping off an ally never boosts; it sets m_bJumpedFromPlayer instead.
            boost = mt && mt->bEnableBoostJump == 1;
        }
    } else {
        m_bJumpedFromPlayer = true;
    }
    m_mount.hActor = nullptr;
    ReleaseJumpTarget(t, group, true);
    SetStateJump(boost ? AJT_Boost : AJT_Normal, nullptr, nullptr);
}

void Actor::DismountActor(GameEntity* t, int group, bool allied) {
    // Kept in a local because the step-up set 2 branch still needs the robot after its riders and
    // the jump target are released.
    Actor* mount = GetMount();
    if (!allied) MountDropRiders(mount);
    ReleaseJumpTarget(t, group, true);
    if (m_mount.stepupAnimSet == kTrispindleSet && mount) {
        mount->ForceSystem_ReleaseForceEvent(true);
        mount->SetState(ACTORSTATE_Idle, false, false);
    }
    SetState(ACTORSTATE_FallFromActorLand, false, false);
    m_mount.hActor = nullptr;
}

void Actor::SetToyMode(Actor* mount, int group) {
    if (!mount) return;
    mount->GenerateEvent("DATActivated");
    // The step-up set picks the answer: 0 rides and stabs, 1 kills by slicing, 2 does the same and
    // lifts the hero, and any other set is only ridden by a hero with the sabotage ability.
    switch (m_mount.stepupAnimSet) {
        case 0:
            PopPressed(this, GIA_Melee);
            StartRidingMount(mount, group);
            mount->GenerateEvent("JumpStab");
            break;
        case 1:
            PopPressed(this, GIA_Melee);
            // The mount is forgotten before the kill state starts, unlike in the next case.
            // State_JumpKill_Enter thus finds no mount here and picks move type 3, not 16.
            LeaveMount(this);
            ReleaseJumpTarget(mount, group, false);
            // Must be set before the state change: the kill state's enter and update both choose
            // their clip by it.
            m_mount.deathType = kSliceDeath;
            SendSliceKill(this, mount);
            SetState(ACTORSTATE_JumpKill, false, false);
            break;
        case kTrispindleSet: {
            if (mount->HasAbility2(AA2_TrispindleMekkan) && mount->pTrispindleMekkanAbility) {
                mount->pTrispindleMekkanAbility->m_bBanterGunFlicked = false;
                mount->pTrispindleMekkanAbility->m_fTimeGunFlicked = 0.0f;
            }
            PopPressed(this, GIA_Melee);
            MountDropRiders(GetMount());
            ReleaseJumpTarget(mount, group, false);
            m_mount.deathType = kSliceDeath;
            SendSliceKill(this, mount);
            // The kill's enter still sees the mount (it picks the move that follows the robot).
            SetState(ACTORSTATE_JumpKill, false, false);
            m_mount.hActor = nullptr;
            // Without a matrix only the lift is left out; the kill has already been sent.
            if (!pLocalToWorld) break;
            // Works on a copy, then gives the same raised place to the movement object and to the
            // transform, so that the two do not disagree.
            Matrix lifted = *pLocalToWorld;
            lifted.Translate(QVVector3(0.0f, kSliceKillLift, 0.0f));
            if (pMovementObject) pMovementObject->Teleport(lifted.Translation3(), 0x1FF);
            TeleportTransform(lifted, true);
            break;
        }
        default:
            if (HasAbility(AA_SabotageMekkan, false)) {
                PopPressed(this, GIA_Melee);
                StartRidingMount(mount, group);
            }
            break;
    }
}

// Each refusal comes before anything is changed, so after false the hero still stands on the robot
// and the landing update can go on.
bool Actor::SetDanceMode() {
    Actor* r = GetMount();
    if (!r || !pPlayerInfo) return false;
    const int set = PlayerInfo::MekkanToDance(ActorKind(r));
    if (set == -1 || !pPlayerInfo->HasBought(kDanceCategory, set)) return false;
    PlayerManager* players = PlayerManager::Get();
    const int slot = players ? players->GetPlayerSlot(this) : pPlayerInfo->index;
    if (r->pDanceAbility) r->pDanceAbility->m_discoMode = slot;
    r->SetState(ACTORSTATE_Dance, false, false);
    MsgInt dance(MSG_EveryBodyDanceNow, slot);
    const QVVector3 pos = GetPosition();
    // The sphere is packed into one vector: the hero's position in x, y and z, the radius in w.
    if (World* w = World::Get()) w->BroadcastMessage(&dance, QVVector4(pos.x, pos.y, pos.z, kDanceRadius), kDanceListeners, this);
    MountDropRiders(r);
    m_mount.hActor = nullptr;
    ReleaseJumpTarget(r, SplineJumpGroup(this), false);
    SetState(ACTORSTATE_FallFromActorLand, false, false);
    return true;
}

// Off the actor.

void Actor::State_FallFromActorLand_Enter() {
    bLaunch = false;
    ActorSplineJump* sj = SplineJump(this);
    ActorDescriptor* d = Descriptor();
    // Without the data no new arc is set up. An actor with no spline jump at all counts as ended,
    // so the next update leaves this state.
    if (!sj || !d || !d->pJumpSplines) return;
    // Each spline comes as a pair: entry 0 for normal gravity, 1 for low.
    const int low = gb.bIsLowGravityEnabled ? 1 : 0;
    QVAnim* cur = GroundCurrentAnim(this);
    JumpSpline* spline = d->pJumpSplines->pFallFromActorLand[low];
    unsigned int index = 0;
    // The clip still current tells which move came before. After kill clip 3 the big dismount is
    // used with index 0, after clip 4 with index 1; otherwise the plain fall stays, except after
    // the one landing named below.
    if (cur && d->m_pStepUpJumpAnims && cur == StepUpJumpAnim(this, 3)) {
        spline = d->pJumpSplines->pBigDismount[low];
    } else if (cur && d->m_pStepUpJumpAnims && cur == StepUpJumpAnim(this, 4)) {
        spline = d->pJumpSplines->pBigDismount[low];
        index = 1;
    } else if (cur && d->pAnimScr && cur == QVAnimDataSet_FindAnim(d->pAnimScr, "Attack_Land_K7_1A")) {
        spline = d->pJumpSplines->pBigDismount[low];
    }
    QVVector3 dir = TZMath_GetDirection(fYaw);
    sj->Init(this, index, spline, &dir, 0, 1.0f, nullptr);
}

void Actor::State_FallFromActorLand_Update() {
    if (SplineJumpEnded(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_FallFromActorLand_Exit() {}

// The stomp and the slice kill: the hero's kill animation on the robot.

void Actor::State_JumpKill_Enter() {
    const int k = m_mount.deathType;
    if (k == 3 || k == 4) {
        Play(this, StepUpJumpAnim(this, k), 0.1f);
    } else if (k == kSliceDeath) {
        Actor* mount = GetMount();
        // Reads the mount on entry, so the slice of the three-legged robot must keep its handle
        // until this has run.
        m_iMoveTypeOverride = mount && mount->HasAbility2(AA2_TrispindleMekkan) ? 16 : 3;
        Play(this, StepUpJumpAnim(this, kSliceDeath), 0.1f);
        // Only the slice kill arms the weapon; the other kills leave it as it is. The exit disarms
        // it in either case.
        SetWeaponDamageEnable(activeItem, true, 2.0f, 0, 0, nullptr);
    }
}

void Actor::State_JumpKill_Update() {
    const int k = m_mount.deathType;
    Actor* mount = GetMount();
    if (k == 4 && mount && mount->HasAbility(AA_Sliceable) && AnimEvent(this, "Slice"))
        mount->SliceSystem_SlicePieceOff(-1, 1, false, "JumpKill", nullptr, false, nullptr);
    // For a death type outside 3 to 5 no clip was started on entry, so null is passed instead of a
    // clip.
    if (!GroundAnimDone(this, k >= 3 && k <= kSliceDeath ? StepUpJumpAnim(this, k) : nullptr)) return;
    // Types 3 and 4 go on to the drop, which recognises their clip. After the slice the floor flag
    // decides, since the hero may have been lifted into the air; without a movement object it
    // falls.
    if (k != kSliceDeath) SetState(ACTORSTATE_FallFromActorLand, false, false);
    else SetState(pMovementObject && (pMovementObject->flags & MOVE_OnFloor) ? ACTORSTATE_Idle : ACTORSTATE_Fall, false, false);
}

void Actor::State_JumpKill_Exit() {
    SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
    // Also fine after the slice kills, which have already cleared the handle: MountDropRiders
    // ignores a null mount.
    LeaveMount(this);
}
