// Death: the credit for killing a robot, the choice of the death animation
// (overrides by attack state or damage type, slice deaths, the plain death),
// everything that entering the death state settles, the fade-out and removal
// of the computer's actors, and the dead state from which players respawn.
#include <strings.h>

#include <cmath>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/ActorFX.h"
#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerLevels.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Props/EntityContainer.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/Script/Language/ScriptManager.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "gameplay/QVSound.h"

namespace {

// State_Death_Update asks the animator for this event by index and not by name, so the number must
// follow any reordering of the name table.
enum { kEventDisableCollision = 25 };  // index of "DisableCollision" in Actor::pAnimScriptEventNames

// Actor flags of a death.
constexpr unsigned long long kKilledOutright = 0x400, kVanish = 0x40000, kControlledRobotKill = 0x100000;

// The cast is valid only because IsActor() has been asked first. A null entity or one of another
// kind gives null, which the credit code takes as nobody to reward.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// A player that a human steers.
bool IsHuman(const Actor* a) { return a && a->pPlayerInfo && !a->pPlayerInfo->IsAIControlled(); }

// Unlike IsHuman this also accepts a player that the computer steers, so a caller that wants
// people only has to test both.
PlayerProgressData* ProgressOf(const Actor* a) { return a && a->pPlayerInfo ? a->pPlayerInfo->GetPlayerProgressData() : nullptr; }

// Achievements are numbered from 1 (ACHIEVE_01 is 0).
void Award(const Actor* a, int number) {
    // Award(a, 7) hands over ACHIEVE_01 + 6. An actor without a player or a signed-on game user is
    // skipped, so callers need not check for one.
    if (a && a->pPlayerInfo && a->pPlayerInfo->m_gameUser)
        a->pPlayerInfo->m_gameUser->AwardAchievement((GameUserAchievementID)(ACHIEVE_01 + number - 1), 1);
}

int GameActorTypeOf(const Actor* a) {
    // An actor without a template counts as GAT_Unknown, so comparisons with a real type simply
    // fail.
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    return t ? (int)t->eGameActorType : (int)GAT_Unknown;
}

// Three-legged and harrier robots give their killers the bonus award.
bool BonusRobot(const Actor* a) {
    const int type = GameActorTypeOf(a);
    return type == GAT_Trispindle || type == GAT_HarrierMekkan;
}

Actor* LastAttacker(Actor* a) {
    // The handle is tested before its pointer is read; one that is no longer valid counts as no
    // attacker.
    return a->m_hLastActorToDamageThisActor.IsValid() ? a->m_hLastActorToDamageThisActor.pActor : nullptr;
}

// The actor's driver when it is an actor with a player: such a mount dies and respawns as its player does.
Actor* PlayerDriver(Actor* a) {
    Actor* driver = a->GetMountDriver();
    return driver && driver->pPlayerInfo ? driver : nullptr;
}

// The index of the level being played in the progress records, or -1.
int CurrentLevelIndex() {
    // The result indexes m_playerLevelData, so an id outside 0 to kSaveLevelCount - 1 becomes -1,
    // and callers must skip their count on it.
    LevelInfo* level = PlayerLevels_Current();
    const int id = level ? PlayerLevels_IDFromName(level->pName) : -1;
    return id >= 0 && id < kSaveLevelCount ? id : -1;
}

// Every item in the eight slots takes the alpha (with its override set while faded).
void SetItemsAlpha(Actor* a, float alpha, bool override) {
    if (!a->pAttachments) return;
    for (AttachmentManager::SlotData& s : a->pAttachments->m_slot)
        if (s.pItem) {
            s.pItem->alpha = alpha;
            s.pItem->overrideAlpha = override;
        }
}

bool AnimDoneOrWrapped(Actor* a) { return GroundAnimFinished(a); }

// The player that set off the destructible prop whose blast was the last to hurt the actor.
Actor* PropAttacker(Actor* a) {
    // Two handles are followed: from the actor to the prop that hurt it last, then from the prop
    // to whoever damaged that last. A break anywhere in the chain, or an actor without a player at
    // its end, gives null.
    const GameEntityHandle& h = a->m_hLastEntityToDamageThisActor;
    if (!h.IsValid() || !h.pEntity->IsDestructable()) return nullptr;
    const GameEntityHandle& attacker = static_cast<Destructable*>(h.pEntity)->hLastEntityToDamageProp;
    Actor* player = attacker.IsValid() ? AsActor(attacker.pEntity) : nullptr;
    return player && player->pPlayerInfo ? player : nullptr;
}

// True while the descriptor's forward or backward step-up death plays: such a
// body stays whole.
bool PlayingStepUpDeath(Actor* a) {
    // The test on the playing animation matters: with nothing playing, a descriptor that lacks a
    // step-up death would otherwise match null against null.
    const ActorDescriptor* d = a->Descriptor();
    const StepUpAnims* s = d ? d->m_pStepUpAnims : nullptr;
    const QVAnim* playing = GroundCurrentAnim(a);
    return s && playing && (playing == s->pForwardDeath || playing == s->pBackwardDeath);
}

// A dying sabotage robot gives up its place in the swarm round the sword hero
// (a line of the run's output when it held one).
void LeaveSwarm(Actor* robot, SabotageMekkanAbility* s) {
    // The cast lets through a target of the Vardan class only. The counter is touched only above
    // zero, so it can't go negative, and the robot's slot number 0, 1 or 2 picks which of the
    // hero's three radius flags is released.
    Vardan* hero = s->m_hTargetActor.IsValid() ? dynamic_cast<Vardan*>(s->m_hTargetActor.pActor) : nullptr;
    if (hero && hero->m_iTotalSabotageMekkansSwarming > 0) {
        OSReport("Sabotage: %s %d leaves the swarm round %s %d\n", QVProp_TypeName(robot), robot->uniqueID,
                 QVProp_TypeName(hero), hero->uniqueID);
        hero->m_iTotalSabotageMekkansSwarming--;
        if (s->m_iSwarmTargetPosition == 0) hero->m_bSwarmLevelRadius1Active = false;
        else if (s->m_iSwarmTargetPosition == 1) hero->m_bSwarmLevelRadius2Active = false;
        else if (s->m_iSwarmTargetPosition == 2) hero->m_bSwarmLevelRadius3Active = false;
    }
    // Cleared even when no hero was found, so a second call has no target left and doesn't lower
    // the counter twice.
    s->m_iSwarmTargetPosition = -1;
    s->m_hTargetActor = nullptr;
}

// One line for each step of a death that a run shows (the dying, the fade,
// the end).
void ReportDeathStep(const Actor* a, const char* step) { ActorReportStep(a, step); }

}  // namespace

// Kill credit.

void Actor::CreditKill(MsgDamage* msg) {
    // A robot killed by a mine that a player laid.
    Actor* mineOwner = AsActor(msg->pMineOwner);
    // Mine credit is for a human on foot: the owner may neither drive a mount nor sit on one.
    if (IsHuman(mineOwner) && !mineOwner->IsDriver() && !mineOwner->GetMount()) {
        if (PlayerProgressData* p = ProgressOf(mineOwner)) {
            p->IncrementDATKills(GAT_ChameleonMekkan);
            const ActorTemplateReflect* t = GetTemplateReflect();
            p->AdjustForcePoints(t ? t->iForceAwardedFromDeath : 0, false, true, BonusRobot(this));
        }
        iActorFlags |= kControlledRobotKill;
    }
    Actor* owner = AsActor(msg->pOwner);
    Actor* sender = AsActor(msg->pSender);
    if (owner) {
        // Here the robot that owns the damage is of the sabotage type and the player is the
        // sender, so the kill count goes to the sender and not to the owner.
        if (GameActorTypeOf(owner) == GAT_SabotageMekkan && sender && sender->pPlayerInfo &&
            sender->pPlayerInfo->m_gameUser) {
            if (PlayerProgressData* p = ProgressOf(sender)) p->IncrementDATKills(GAT_SabotageMekkan);
            iActorFlags |= kControlledRobotKill;
        }
        if (IsHuman(owner)) {
            // Award 7 needs the killer to be this robot's own driver and to be still in the
            // jump-to-actor state when the damage lands.
            if (GetMountDriver() == owner && owner->pSM && owner->pSM->iState == ACTORSTATE_JumpToActor) Award(owner, 7);
            if (PlayerProgressData* p = ProgressOf(owner)) p->IncrementMultiKillSessionCount((DamageType)msg->type);
        }
        if (msg->bIsMelee && IsHuman(owner) && owner->eActorType != AT_Vardan) Award(owner, 44);
    }
    if (sender && GameActorTypeOf(sender) == GAT_BastionMekkan && msg->bDATDamage) {
        iActorFlags |= kControlledRobotKill;
        if (IsHuman(owner)) Award(owner, 39);
    }
    // The flag also goes up when the last attacker is controlling a robot, even if the message
    // itself doesn't say so. State_Death_Enter lowers it again once the challenge count has seen
    // it.
    Actor* last = LastAttacker(this);
    if (msg->bDATDamage || (last && last->IsDATing())) iActorFlags |= kControlledRobotKill;
}

// The death animation.

void Actor::CheckForDeathAnimationOverride(MsgDamage* msg) {
    // Table order decides. The first row that matches ends the search, so a standard-death row,
    // which accepts everything, hides the rows below it. Without a template, a message or a match,
    // the fields keep what they held.
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !msg) return;
    for (int i = 0; i < t->iDeathAnimationOverrideCount; i++) {
        const DeathAnimationOverride& o = t->pDeathAnimationOverride[i];
        bool match = false;
        // A row with both an attack name and damage types is judged by the name alone, because the
        // branches exclude each other.
        if (o.pAttackStateName && !o.bStandardDeath) {
            match = msg->pAttackStateName && strcasecmp(o.pAttackStateName, msg->pAttackStateName) == 0;
            if (match && o.bSideAttack) {
                // The blow counts as sideways when its velocity lies more along the actor's X axis
                // than along its facing. With parts of 3 sideways and 1 forward, 1 < 3 matches;
                // with 1 and 3 it doesn't. Without a transform the side part is 0, and the row
                // can't match.
                const QVVector3 side = pLocalToWorld ? pLocalToWorld->XAxis3() : QVVector3::zero;
                match = std::fabs(msg->m_damageVel.Dot(GetFacing())) < std::fabs(msg->m_damageVel.Dot(side));
            }
        } else if (o.iDamageTypes && !o.bStandardDeath) {
            // Each damage type owns the bit of its number, so type 4 tests 1 << 4 = 16. The range
            // test keeps the shift within the mask; a type outside 1 to 15 can still match through
            // the all-types bit.
            const bool typed = msg->type >= 1 && msg->type <= 15 && (o.iDamageTypes & (1u << msg->type));
            match = typed || (o.iDamageTypes & DamageTypeBit_All);
        } else if (o.iDeathAnimationCount > 0 && o.bStandardDeath) {
            match = true;
        }
        if (!match) continue;
        // A matching row without animations still ends the search, and whatever override was set
        // before stays.
        if (o.iDeathAnimationCount <= 0) return;
        int index = 0;
        if (o.iDeathAnimationCount > 1) {
            index = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, o.iDeathAnimationCount);
            // Avoids the same animation twice running: with three animations, the last one 2 and a
            // draw of 2, the index becomes (2 + 1) % 3 = 0. The remembered number is one per
            // actor, shared by its rows, and a row with a single animation doesn't touch it.
            if (index == m_iLastSwitchAnimationPlayed) index = (index + 1) % o.iDeathAnimationCount;
            m_iLastSwitchAnimationPlayed = index;
        }
        if (o.bSwitchAnimated) {
            m_bSwitchAnimatedDeathOverride = true;
            m_pSwitchAnimatedDeathOverrideName = o.pDeathAnimationName ? o.pDeathAnimationName[index] : nullptr;
            // The switch-animated kind is passed on by name, so the plain override is cleared;
            // otherwise SelectDeathType would play a leftover one.
            pDeathAnimationOverride = nullptr;
        } else {
            pDeathAnimationOverride = o.ppDeathAnimation ? o.ppDeathAnimation[index] : nullptr;
        }
        return;
    }
}

int Actor::SelectDeathType(bool&, int* type) {
    // With the ignore flag set nothing is played and *type isn't written, so the caller must have
    // given it a value beforehand.
    if (iAttackSystem_LastAttackFlagsApplied & AttackActionFlags_Ignore) return 1;
    const ActorAnims& an = GroundAnims(this);
    // The order is a fixed priority: the override chosen by CheckForDeathAnimationOverride, then a
    // slice death, then the descriptor's plain death.
    if (QVAnim* anim = static_cast<QVAnim*>(pDeathAnimationOverride)) {
        const bool trispindle = HasAbility2(AA2_TrispindleMekkan) && pTrispindleMekkanAbility;
        GroundPlay(this, anim, 1.0f, trispindle ? 0.0f : 0.1f);
        // An override serves one death only. If it stayed, a respawned actor would repeat it at
        // its next death whatever killed it.
        pDeathAnimationOverride = nullptr;
    } else if (CheckForSliceDeath()) {
        GroundPlay(this, ChooseSliceDeathAnim(), 1.0f, 0.1f);
    } else {
        GroundPlay(this, an.pDeath, 1.0f, 0.1f);
    }
    if (type) *type = 0;
    return 1;
}

// Death.

void Actor::State_Death_Enter() {
    // The order is: penalties and credit first, then riders and mounts, then the world's
    // bookkeeping, and only then the death itself, which either skips straight to the dead state
    // or plays out. The lines after that branch run for both cases.
    ReportDeathStep(this, "dies");
    const ActorTemplateReflect* t = GetTemplateReflect();
    PlayerProgressData* progress = ProgressOf(this);
    // The cast drops the fraction before the points are taken away: a penalty of 12.7 costs 12.
    if (progress && t) progress->AdjustForcePoints(-(int)t->fForcePenaltyOnDeath, false, false, false);
    // Stays on until the animation's DisableCollision event or the exit from this state turns it
    // off.
    bEnablePushOut = true;
    // Whatever the actor was interacting with is told that the interaction stopped without
    // success, so it doesn't go on waiting for a dead partner. The message lives on the stack and
    // is valid only during the call.
    if (pTargetting && pTargetting->targetDataInteract.hCurrentTarget.IsValid()) {
        MsgInteracting stop;
        stop.eType = MSG_Interacting;
        stop.pSender = this;
        stop.m_pSender = this;
        stop.m_bSuccessful = false;
        stop.m_targetPos = QVVector3::zero;
        stop.m_bStopInteracting = true;
        pTargetting->targetDataInteract.hCurrentTarget.Message(&stop);
    }

    // A robot killed by a human player.
    Actor* killer = LastAttacker(this);
    const bool mekkan = t && (t->gameEntityFlags & GEFLAG_Mekkan);
    // IsHuman also rules out a null killer and one without a player, which is why the block below
    // uses killer and its pPlayerInfo without further tests. The progress data may still be null
    // and is checked each time.
    if (mekkan && IsHuman(killer)) {
        PlayerProgressData* kp = ProgressOf(killer);
        // This award goes to the player who set off the prop, who need not be the credited killer.
        if (Actor* player = PropAttacker(this)) Award(player, 46);
        if (t->bGoldMekkan) {
            Award(killer, 47);
            const int level = CurrentLevelIndex();
            if (kp && level >= 0) kp->m_playerLevelData[level].goldMekkanKills++;
        }
        // Award 40 is for a robot that was after another player when it was killed. The target is
        // read here, before the brain is disabled further down.
        if (pAIBrain)
            if (Actor* target = AsActor(pBrain ? pBrain->GetTarget() : nullptr);
                target && target != killer && target->pPlayerInfo)
                Award(killer, 40);
        // The machine is already in the death state, so the last state is the one in which the
        // robot was hit. Award 45 further needs the stun to have come from someone other than the
        // killer.
        const int previous = pSM->iLastState;
        if (previous == ACTORSTATE_Stunned && m_hEntityStunnedBy.IsValid() && m_hEntityStunnedBy.pEntity != killer)
            Award(killer, 45);
        if (previous == ACTORSTATE_Dance) Award(killer, 11);
        Award(killer, 37);
        if (kp) {
            kp->m_totalKills++;
            kp->AddIndivualStatistic(killer->eActorType == AT_Vardan ? STAT_MEKKANS_DESTROYED_AS_VARDAN
                                                                     : STAT_MEKKANS_DESTROYED_AS_VEXAN);
        }
        killer->pPlayerInfo->m_gameData.killsInLevel++;
        if (killer->IsDATing()) {
            Award(killer, 32);
            // The kill is counted under the type of the ridden robot, not of the victim.
            if (Actor* mount = killer->GetMount(); mount && kp) kp->IncrementDATKills((GameActorType)GameActorTypeOf(mount));
        }
        if (kp && t->eGameActorType != GAT_Unknown) kp->AddSpecialMekkanKill((GameActorType)t->eGameActorType);
    }

    // A dying player.
    if (pPlayerInfo) {
        if (progress) progress->AddIndivualStatistic(STAT_DEATH_COUNT);
        // The HUD entry is indexed by player number, so only 0 and 1 may reach it.
        if (PZHud* hud = PZHud::Get(); hud && pPlayerInfo->index >= 0 && pPlayerInfo->index < 2)
            hud->m_player[pPlayerInfo->index].ShowConsoleButtons(false, nullptr);
        // The death statistic above counts for every player with progress data, the count in the
        // level only for one steered by a human.
        if (IsHuman(this)) {
            const int level = CurrentLevelIndex();
            if (progress && level >= 0) progress->m_playerLevelData[level].diedInLevel++;
        }
    }

    // Riders and mounts.
    Actor* driver = GetMountDriver();
    const bool glyd = t && t->eGameActorType == GAT_Glyd;
    // The driver was fetched before the riders are removed, since it has to be reached afterwards.
    // Its mount handle is cleared before KillMe so that its own death doesn't lead back to this
    // dying mount.
    if ((driver && (driver->GetTemplateReflect() && (driver->GetTemplateReflect()->gameEntityFlags & GEFLAG_Mekkan))) ||
        glyd) {
        MountableAbility_RemoveRiders(this);
        if (driver) {
            driver->m_mount.hActor = nullptr;
            driver->KillMe(driver->pPlayerInfo != nullptr, true, false);
        }
    }
    // The opposite case: the dying actor was riding, so its mount lets go of its riders and the
    // link is cut.
    if (Actor* mount = GetMount(); mount && mount->pMountableAbility) MountableAbility_RemoveRiders(mount);
    m_mount.hActor = nullptr;

    // Glyds and sabotage robots explode.
    if (glyd || (t && t->eGameActorType == GAT_SabotageMekkan))
        if (VISFXManager* fx = VISFXManager::Get(); fx && pLocalToWorld) {
            EffectData data;
            data.mLTW = *pLocalToWorld;
            fx->DoEffect(fx->ResolveEffectID("ExplosionLarge"), data);
        }

    // Out of the world's bookkeeping.
    if (EntityContainer* c = m_portalAwareEntity.Container()) c->RemoveCustomData(&m_portalAwareEntity);
    if (pAIBrain && pBrain) pBrain->Disable();
    if (pSecondaryAbility) pSecondaryAbility->TweenOut();
    if (pHeadLookAtAbility) pHeadLookAtAbility->SetTarget(nullptr);
    // Gives the team location back, so that it no longer counts as occupied by this robot.
    if (pTeamData && pTeamData->pTeam) pTeamData->pTeam->SetActiveFlag(pTeamData->locationID, false);

    // Killed outright means no animation, no events, no script and no force reward: the actor is
    // hidden and goes to the dead state, whose update skips the respawn wait for this flag.
    if (iActorFlags & kKilledOutright) {
        gameEntityFlags |= GEFLAG_DisableDraw;
        SetState(ACTORSTATE_Dead);
        if (progress) progress->AddIndivualStatistic(STAT_FALLEN_OFF_EDGES);
    } else {
        // Just one of the two is told: the spawn point when the actor has one, else the actor's
        // own OnDeath event.
        if (pSpawnPoint) pSpawnPoint->Dead(this);
        else GenerateEvent("OnDeath");
        if (bHeroMomentTarget) {
            GenerateEvent("OnHeroTargetDeath");
            bHeroMomentTarget = false;
        }
        if (killer) {
            // The challenge count receives the actor while the controlled-kill flag is still up;
            // only then is the flag dropped. Without a killer neither happens.
            if (InstantChallengeManager* ic = InstantChallengeManager::Get()) ic->IncrementGoalCount(this);
            iActorFlags &= ~kControlledRobotKill;
        }
        if (m_pDeathScript) ScriptManager::Run(m_pDeathScript, this);
        bool ragdoll = false;
        int type = 0;
        // A thrown actor whose death animation is already running keeps it.
        if (!bThrown_DeathAnimationStarted) {
            SelectDeathType(ragdoll, &type);
            if (m_DeathSound && t && (t->bAlwaysUseDeathSound || type == 2 || type == 3)) {
                QVVector3 pos = GetPosition();
                m_DeathSound->Play(&pos);
            }
        }
        PlayerProgressData* kp = ProgressOf(killer);
        // Progress data implies a killer with a player, so the pointer needs no test of its own
        // here.
        if (kp && killer->pPlayerInfo->m_pForcePower && t) {
            kp->AdjustForcePoints(t->iForceAwardedFromDeath, false, false, BonusRobot(this));
            if (killer->IsDATing()) {
                float bonus;
                killer->AttackSystem_ComboActionAchieved(&bonus);
            }
        }
        fDeathDelay = pPlayerInfo || PlayerDriver(this) ? 1.0f : 3.0f;
        if (pPlayerInfo) AttackSystem_ComboReset();
        // The template's value replaces the default of 1 or 3 seconds, with exactly -1 meaning
        // none given. With 5, a robot whose animation has ended by then starts to fade after 5
        // seconds and is removed at 9.
        if (t && t->fDeathDelayTime != -1.0f) fDeathDelay = t->fDeathDelayTime;
        // Must come after SelectDeathType, because the step-up test looks at the animation now
        // playing. For such a death the slicing isn't even tried. When pieces were made, the whole
        // body is hidden.
        if (!PlayingStepUpDeath(this) && SliceSystem_ProcessSliceAndFragPieces(true, lastDamageType, true))
            m_bDisableDraw = true;
        // Collectable effects come only from ordinary computer-driven robots killed by a player
        // with force power: not from bosses, region deaths or a trooper level. They start 100
        // units above the actor's position.
        if (lastDamageType != DamageType_Region && !IsBoss() && pAIBrain && killer && killer->pPlayerInfo &&
            killer->pPlayerInfo->m_pForcePower) {
            PlayerManager* players = PlayerManager::Get();
            if (!players || !players->IsVexanTrooperLevel()) {
                const QVVector3 from = GetPosition() + QVVector3(0.0f, 100.0f, 0.0f);
                for (int i = 0; t && i < t->iForceEffectCount; i++) ForceCollectableFX::Spawn(from, killer, false);
            }
        }
    }

    ProcessParticleEventList();
    TurnBladeOff(false);
    AttackSystem_ComboReset();
    if (HasAbility(AA_SabotageMekkan, true) && pSabotageMekkanAbility) LeaveSwarm(this, pSabotageMekkanAbility);
    // Switched off again in State_Dead_Exit, when the player comes back.
    if (pPlayerInfo && !(iActorFlags & kKilledOutright) && actorFX.deathFX) actorFX.deathFX->Enable(true);
    // The vanishing kind has gone through the steps above, and only its body is taken away at
    // once: the cloak is set to full and the actor goes on to the dead state.
    if (iActorFlags & kVanish) {
        if (pCloakingAbility) {
            pCloakingAbility->m_state = 2;
            pCloakingAbility->m_fCloakLevel = 1.0f;
        }
        gameEntityFlags |= GEFLAG_DisableDraw;
        SetState(ACTORSTATE_Dead);
    }
    JetPackSoundOff();
}

void Actor::ProcessParticleEventList() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !t->ParticleEvent) return;
    for (int i = 0; i < t->iTotalParticleEvents; i++) {
        const ActorParticleEvent& e = t->ParticleEvent[i];
        QVVector3 offset = e.vOffset;
        // A zero offset is passed as null, meaning that none was given; any other goes as a
        // pointer to the local copy.
        QVVector3* at = offset == QVVector3::zero ? nullptr : &offset;
        for (int n = 0; n < e.iParticlePropertyNameCount; n++) {
            const char* name = e.ParticlePropertyName ? e.ParticlePropertyName[n] : nullptr;
            // A missing name, an unknown property or one that isn't a particle system ends up null
            // here and is skipped.
            if (auto* ps = dynamic_cast<Property_ParticleSystem*>(name ? FindProperty(name) : nullptr))
                ps->Burst(e.iTotalParticlesToEmit, nullptr, at);
        }
    }
}

void Actor::State_Death_Update() {
    // Asked before the delay test, so the body can stop blocking others while its animation still
    // plays.
    if (pAnimator && pAnimator->GetEventState(kEventDisableCollision)) {
        if (pMovementObject) pMovementObject->DisableCollision();
        bEnablePushOut = false;
    }
    const float time = pSM->fTimeInState;
    // Both must hold, the delay over and the animation finished, so a long animation puts off the
    // fade or the change to the dead state.
    if (!(time > fDeathDelay && AnimDoneOrWrapped(this))) return;
    if (pPlayerInfo || PlayerDriver(this)) {
        SetState(ACTORSTATE_Dead);
        return;
    }
    if (time < fDeathDelay + 4.0f) {
        // The fade runs over 4 seconds counted from the delay: with a delay of 3, alpha is 0.75 at
        // 4 seconds and 0.5 at 5, and at 7 the actor is despawned.
        const float alpha = 1.0f - (time - fDeathDelay) * 0.25f;
        // Alpha is still full only in the first frame of the fade, so the line is reported once.
        if (this->alpha >= 1.0f) ReportDeathStep(this, "fades out");
        this->alpha = alpha;
        SetItemsAlpha(this, alpha, true);
        return;
    }
    ReportDeathStep(this, "is gone");
    Despawn(false);
}

void Actor::State_Death_Exit() {
    bEnablePushOut = false;
    alpha = 1.0f;
    // With the override off the items follow their own alpha again. Without this, a respawned
    // actor could come back with faded items.
    SetItemsAlpha(this, 1.0f, false);
    if (pAttachments) pAttachments->SetColour(QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
}

// Dead.

void Actor::State_Dead_Enter() {
    if (EntityContainer* c = m_portalAwareEntity.Container()) c->RemoveCustomData(&m_portalAwareEntity);
    if (pAIBrain && pBrain) pBrain->Disable();
    if (pAttachments) {
        pAttachments->Reset();
        // State_Dead_Exit enables them again, so an actor has to leave this state through its exit
        // to get its items back.
        pAttachments->Disable();
    }
    Detach(true);
}

void Actor::State_Dead_Update() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    // Without a template the wait is 2 seconds.
    const float respawnTime = t ? t->fDeathRespawnTime : 2.0f;
    if (pSM->fTimeInState < respawnTime && !(iActorFlags & kKilledOutright)) return;
    if (pPlayerInfo) {
        if (ProgressCheckPointManager* checkpoints = ProgressCheckPointManager::Get()) checkpoints->RespawnPlayer(this);
    } else if (Actor* driver = PlayerDriver(this)) {
        // The driver was looked up before the mount is despawned. The mount goes first, then its
        // player is killed and respawned at the checkpoint, since the two die and return together.
        Despawn(true);
        driver->KillMe(true, false, true);
        if (ProgressCheckPointManager* checkpoints = ProgressCheckPointManager::Get()) checkpoints->RespawnPlayer(driver);
    } else {
        Despawn(false);
    }
}

void Actor::State_Dead_Exit() {
    if (actorFX.deathFX) actorFX.deathFX->Enable(false);
    if (pAttachments) pAttachments->Enable();
    gameEntityFlags &= ~GEFLAG_DisableDraw;
}

void Actor::ObtainDeathCapabilities() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    const unsigned int caps = t ? (unsigned int)t->iDeathCapabilities : 0u;
    iTotalDeathCapabilities = 0;
    for (int i = 0; i < 4; i++) {
        // One flag for each of the low four bits: capabilities of 5 (binary 0101) set flags 0 and
        // 2 and give a total of 2. Higher bits are ignored.
        bDeathCapabilities[i] = (caps & (1u << i)) != 0;
        if (bDeathCapabilities[i]) iTotalDeathCapabilities++;
    }
    // The first death type holds the whole weight, whatever the capabilities say.
    iDeathTypeRandomWeights[0] = 100;
    iDeathTypeRandomWeights[1] = iDeathTypeRandomWeights[2] = iDeathTypeRandomWeights[3] = 0;
}
