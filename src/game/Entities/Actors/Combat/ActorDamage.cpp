// The actor's health and the damage pipeline of every character: a hit
// arrives as a MsgDamage that the sender reads back after the call, so each
// step below may write its answer into the record. The bosses' own handlers
// call MessageHandler_Damage for the hits they accept.
#include <cmath>

#include "game/AI/TeamData.h"
#include "game/Animation/Animator.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/FireRateController.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"
#include "qv/core/Debug.h"
#include "qv/render/QVAnimScript.h"

namespace {

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

bool PowerupActive(Actor* a, PowerUpType type) {
    PlayerProgressData* progress = a && a->pPlayerInfo ? a->pPlayerInfo->GetPlayerProgressData() : nullptr;
    return progress && progress->IsPowerupActive(type);
}

// The side that answers for an actor: its driver when it is a mount that has one.
Actor* TeamSide(Actor* a) {
    Actor* driver = AsActor(a->GetDriver());
    return driver ? driver : a;
}

Team* TeamOf(GameEntity* e) { return e && e->pTeamData ? e->pTeamData->pTeam : nullptr; }

// Explosions, wall impacts, shock waves and rocket blasts: several rules treat them alike.
bool IsAreaType(unsigned int type) {
    return type == DamageType_Explosion || type == DamageType_WorldCollision || type == DamageType_ShockWave ||
           type == DamageType_RocketExplosion;
}

bool IsBossSender(const Actor* sender) { return sender && sender->IsBoss(); }

// The horizontal unit vector of v (zero when it has next to no length).
QVVector3 Flat(QVVector3 v) {
    v.y = 0.0f;
    const float l2 = v.MagSquared();
    return l2 < 1e-6f ? QVVector3::zero : v * (1.0f / std::sqrt(l2));
}

}  // namespace

void Actor::AlterHealth(float amount, int damageType) {
    // The dead neither heal nor take damage; the invincible only heal.
    if (m_health <= 0.0f) return;
    if (amount < 0.0f && ((iActorFlags & 0x40) || m_fInvincibleTimer > 0.0f)) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->eGameActorType == GAT_HarrierMekkan && damageType == DamageType_Blaster) amount *= 0.1f;
    if (amount < 0.0f && pBrain) pBrain->Alert(true);
    if (t) m_healthRegenTimer = t->healthRegenPause;
    const float maxHealth = GetMaxHealth();
    lastDamageType = (unsigned int)damageType;
    float health = m_health + amount;
    if (health > maxHealth) health = maxHealth;
    if (health < 0.0f) health = 0.0f;
    m_health = health;
    m_lastDamageAmount = std::fabs(amount);
    m_netHealth = m_health;
    m_netLastDamageType = damageType;
    m_netAttackFlags = iAttackSystem_LastAttackFlagsApplied;
    m_netFlinchReaction = (int)eLastFlinchReaction;
    m_attacked = 2.0f;
    if (IsBoss()) actorFX.fHitFlashIntensity = 1.0f;
}

void Actor::MessageHandler_Damage(MsgDamage* msg) {
    Actor* sender = AsActor(msg->pSender);
    const unsigned int type = msg->type;
    const int state = pSM ? pSM->iState : -1;
    const bool heavy = (msg->iAttackFlags & AttackActionFlags_HeavyAttack) != 0;

    // The invincibility power-up shields a player (and the walker it drives) from actors.
    if (!(gb.bBossFight && type == DamageType_Electricity) && (sender || AsActor(msg->pOwner))) {
        if (pPlayerInfo && PowerupActive(this, PUT_Invincibility)) return;
        const ActorTemplateReflect* t = GetTemplateReflect();
        Actor* driver = AsActor(GetDriver());
        if (t && t->eGameActorType == GAT_RWLK && driver && driver->pPlayerInfo &&
            PowerupActive(driver, PUT_Invincibility))
            return;
    }
    // A driver's mount takes its hits; a ridden actor takes only some.
    if (state == ACTORSTATE_Driver)
        if (Actor* mount = GetMount()) {
            mount->Message(msg);
            return;
        }
    if (GetDriver() && !msg->bAlwaysTakeDamage && eActorType != AT_Vehicle && !(gameEntityFlags & GEFLAG_Behemoth))
        return;

    const QVVector3 facing = GetFacing();
    if (msg->pSender) {
        const QVVector3 d = GetPos() - msg->pSender->GetPos();
        const float l2 = d.MagSquared();
        hitDirection = l2 < 1e-12f ? QVVector3::zero : d * (1.0f / std::sqrt(l2));
    } else {
        hitDirection = -facing;
    }
    if (msg->m_bCustomHitDirection) hitDirection = msg->m_damageVel;
    m_bRearAttack = msg->m_damageVel.MagSquared() > 0.01f && msg->m_damageVel.Dot(facing) > 0.0f;

    // The dance bonus is added to the amount as it stands: a sender's
    // double-damage power-up has doubled it already and does not double the bonus.
    if (state == ACTORSTATE_Dance) msg->fDamageValue += 30.0f;

    if (IgnoreDamageMessage(msg) && type != DamageType_VarkosBeam) return;

    // A named attack scores in its sender's combo, which may award force points.
    if (sender && msg->pAttackStateName) {
        float multiplier = 0.0f, forceBonus = -1.0f;
        if (sender->AttackSystem_ComboAttackMade(msg->pAttackStateName, &multiplier, &forceBonus) &&
            sender->pPlayerInfo && sender->pPlayerInfo->m_pForcePower && forceBonus != -1.0f)
            if (PlayerProgressData* progress = sender->pPlayerInfo->GetPlayerProgressData())
                progress->AdjustForcePoints((int)forceBonus, false, false, false);
    }

    // A cloak that damage affects is disrupted while it cloaks in; once
    // cloaked it absorbs every hit but the disrupting kinds.
    if (pCloakingAbility && pCloakingAbility->m_bEffectedByDamage) {
        if (pCloakingAbility->m_state == 2) {
            pCloakingAbility->DeActivate();
        } else if (pCloakingAbility->m_state == 0) {
            if (type == DamageType_Explosion || type == DamageType_EMP || type == DamageType_RocketExplosion ||
                type == DamageType_Electricity) {
                pCloakingAbility->DeActivate();
            } else {
                msg->responseType = DR_Cloaked;
                return;
            }
        }
    }

    float damage = msg->fDamageValue;
    bool noFlinch = false, noForceAbsorb = false, friendly = false;
    // Players' teams (named "P…") do not hurt their own.
    Actor* victimSide = TeamSide(this);
    if (sender) {
        Team* team = TeamOf(victimSide);
        if (team && team == TeamOf(TeamSide(sender)) && team->pName && team->pName[0] == 'P' &&
            msg->pSender != victimSide)
            noFlinch = noForceAbsorb = friendly = true;
    }
    if (msg->iAttackFlags & AttackActionFlags_IgnoreForceShield) noForceAbsorb = true;

    // The force pool soaks the damage first.
    ForcePower* force = m_pForcePower;
    if (force && force->m_currentForcePower > 0.0f && (pPlayerInfo || HasAbility3(AA3_ForcePower)) &&
        msg->fDamageValue > 0.0f && !noForceAbsorb) {
        damage = msg->fDamageValue - force->m_currentForcePower;
        if (damage < 0.0f) damage = 0.0f;
        const bool blockerKeepsForce = HasAbility(AA_AutoBlock) && !HasAbility3(AA3_ForcePower) && !IsAreaType(type) &&
                                       !(iActorFlags & 0x80000) && state != ACTORSTATE_Attack;
        if (!blockerKeepsForce) force->AdjustForceLevel(-msg->fDamageValue, true);
        if (state == ACTORSTATE_Attack && force->m_currentForcePower > 0.0f && !heavy) noFlinch = true;
        if (!heavy && !(msg->iAttackFlags & AttackActionFlags_FlinchesThroughForceShield) && IsBossSender(sender) &&
            type != DamageType_Electricity && type != DamageType_ForcePower && type != DamageType_VarkosBeam &&
            type != DamageType_ShockWave && type != DamageType_Blade)
            noFlinch = true;
    } else if (msg->fDamageValue == 0.0f && IsBossSender(sender) && type == DamageType_Blaster) {
        noFlinch = true;
    }

    if (type == DamageType_ShockWave && msg->fForce > 0.0f) {
        hitDirection.y += 0.5f;
        pushTimer = 0.5f;
        hitDirection = hitDirection * msg->fForce;
    }

    // A player's flinch window: a heavy blow restarts a normal one.
    if (pPlayerInfo) {
        if (state == ACTORSTATE_Flinch || state == ACTORSTATE_ThrowBlade) noFlinch = true;
        if (m_fFlinchTimer > 0.0f) {
            if (m_eFlinchType == 0 && heavy) m_fFlinchTimer = m_fCurrentFlinchTime;
            else noFlinch = true;
        }
        if (pTargetting && pTargetting->targetDataInteract.hCurrentTarget.IsValid()) noFlinch = true;
        AttackSystem_ReduceCombo(2);
    }

    // Who hit.
    if (msg->pSender && msg->pSender->pTeamData) m_hLastActorToDamageThisActor = sender;
    m_hLastEntityToDamageThisActor = msg->pSender && !sender && msg->pSender->IsDestructable() ? msg->pSender : nullptr;
    iAttackSystem_LastAttackFlagsApplied = msg->iAttackFlags;
    m_bHitByWeaponProjectile = type == DamageType_Blaster;

    if (msg->responseType == DR_Blocked) noFlinch = true;
    if (state >= 0 && TestStateFlagsAny(ASF_Jumping | ASF_OnRail)) noFlinch = true;
    if (GetDriver() || !HasAbility(AA_Flinch) || GetMount()) noFlinch = true;
    if (state == ACTORSTATE_Dance) noFlinch = true;
    if (state == ACTORSTATE_JumpToActorLand && pJumpAbility && pJumpAbility->pSplineJump) {
        const GameEntityHandle& target = pJumpAbility->pSplineJump->hTarget;
        Actor* landedOn = target.IsValid() ? AsActor(target.pEntity) : nullptr;
        if (landedOn && landedOn->HasAbility(AA_SabotageMekkan)) noFlinch = true;
    }

    const float healthBefore = m_health;
    UpdateFlinchReaction(noFlinch, msg, damage, friendly);
    // One line for each blow that cost health, naming both sides by type and id
    // (a blow from no one, as a level script deals, names only the actor).
    if (m_health < healthBefore) {
        const GameEntity* by = msg->pSender ? msg->pSender : msg->pOwner;
        const char* name = QVProp_TypeName(this);
        if (by)
            OSReport("Actor: %s %d took %g damage from %s %d: health %g -> %g\n", name, uniqueID,
                     healthBefore - m_health, QVProp_TypeName(by), by->uniqueID,
                     healthBefore, m_health);
        else
            OSReport("Actor: %s %d took %g damage: health %g -> %g\n", name, uniqueID, healthBefore - m_health,
                     healthBefore, m_health);
    }

    if (damage > 0.0f && !noFlinch) actorFX.fHitFlashIntensity = 1.0f;
    if ((type == DamageType_Electricity || type == DamageType_EMP) && actorFX.pElectrocutedProperty) {
        actorFX.fElectrocutedTimer = 3.0f;
        actorFX.pElectrocutedProperty->On();
    }
}

bool Actor::IgnoreDamageMessage(MsgDamage* msg) {
    if (msg->bAlwaysTakeDamage) return false;
    const int state = pSM ? pSM->iState : -1;
    if ((state >= 0 && TestStateFlagsAny(ASF_IgnoreDamage)) || m_ignoreDamageTimer > 0.0f) return true;
    const unsigned int type = msg->type;
    const bool heavy = (msg->iAttackFlags & AttackActionFlags_HeavyAttack) != 0;
    Actor* sender = AsActor(msg->pSender);
    const QVVector3 facing = GetFacing();

    // The current attack state's directional shield.
    if (pCurrentAttackState && !heavy) {
        const unsigned int shield = pCurrentAttackState->flags & (AttackStateFlags_ShieldFront | AttackStateFlags_ShieldRear);
        if (shield) {
            const QVVector3 toSender = msg->pSender ? msg->pSender->GetPos() - GetPos() : QVVector3::zero;
            const bool front = toSender.Dot(facing) >= 0.0f;
            const bool blocked = shield == (AttackStateFlags_ShieldFront | AttackStateFlags_ShieldRear) ||
                                 ((shield & AttackStateFlags_ShieldFront) ? front : !front);
            if (blocked) {
                msg->responseType = DR_Blocked;
                return true;
            }
        }
    }

    // A player's fire-rate controller thins out the hits it takes. The
    // controller's amount replaces the message's as it stands: a sender's
    // double damage is in it already.
    FireRateController* frc = pPlayerInfo ? pPlayerInfo->m_gameData.pFireRateController : nullptr;
    if (frc && !(type == DamageType_Electricity && !(sender && sender->HasAbility(AA_SabotageMekkan)))) {
        float amount = msg->fDamageValue;
        if (!frc->Hit(&amount, (DamageType)type)) {
            if (!IsBossSender(sender)) return true;
            msg->fDamageValue = 0.0f;
        } else {
            msg->fDamageValue = amount;
        }
    }

    // The same team.
    if (msg->responseType != DR_IgnoreTeams && msg->pSender && msg->pSender->pTeamData) {
        Team* team = TeamOf(TeamSide(this));
        if (team && team == msg->pSender->pTeamData->pTeam) return true;
    }

    if (!IsAreaType(type) && !(msg->iAttackFlags & AttackActionFlags_IgnoreForceShield)) {
        // The sword fighter's shield blocks everything; what hits its front
        // quarter (±45°) other than a blade is reflected first.
        if (m_bVardanCombat_ShieldActive) {
            const QVVector3 d = Flat(msg->m_pContact ? msg->m_pContact->pos - GetPos() : -hitDirection);
            const QVVector3 negX = pLocalToWorld ? -pLocalToWorld->XAxis3() : QVVector3::zero;
            float a = d.Dot(facing);
            a = a > 1.0f ? 1.0f : a < -1.0f ? -1.0f : a;
            float angle = std::acos(a);
            if (d.Dot(negX) < 0.0f) angle = 2.0f * (float)M_PI - angle;
            const int sector = (int)((angle + 0.785398f) / 1.570796f);
            if ((sector == 0 || sector == 4) && type != DamageType_Blade) msg->ReflectOffCylinder(GetPos(), false);
            msg->responseType = DR_Blocked;
            return true;
        }
        // A blaster bolt meeting the start of a melee swing from the front goes straight back.
        if (state == ACTORSTATE_Attack && type == DamageType_Blaster && !m_bRearAttack && fAnimationPosition < 0.2f) {
            AttachedItem* item = GetActiveItem();
            if (item && item->GetAttachedType() == AIT_MeleeWeapon) {
                msg->ReflectOffCylinder(GetPos(), true);
                msg->responseType = DR_Blocked;
                return true;
            }
        }
        if (pPlayerInfo && AttackSystem_IsActorBlocking()) {
            msg->responseType = DR_Blocked;
            return true;
        }
        if (HasAbility(AA_AutoBlock) && pAutoBlockAbility) {
            const bool blocked = pAutoBlockAbility->Block(msg) && !(iActorFlags & 0x80000);
            if (heavy) {
                msg->eFlinchReaction = FR_LargeForward;
            } else if (blocked) {
                // One line for each hit the block turns, naming both sides by type and id
                // (a hit from no one, as a driverless mount's stomp deals, names only the actor).
                if (msg->pSender)
                    OSReport("Actor: %s %d blocked a hit from %s %d\n", QVProp_TypeName(this), uniqueID,
                             QVProp_TypeName(msg->pSender), msg->pSender->uniqueID);
                else
                    OSReport("Actor: %s %d blocked a hit\n", QVProp_TypeName(this), uniqueID);
                pushTimer = 0.25f;
                AttackSystem_ReduceCombo(1);
                if (IsBossSender(sender) && type == DamageType_Blade) return false;
                msg->responseType = DR_Blocked;
                if (state == ACTORSTATE_JumpLockIdle) return true;
            }
        }
    }

    if (AttackSystem_IsActorBlocking()) {
        if (pPlayerInfo) return true;
        if (!(type == DamageType_Electricity && eActorType == AT_Vardan)) {
            msg->responseType = DR_Blocked;
            return true;
        }
    }

    // A carried shield that is up takes the whole hit by its own rules.
    AttachedItem* shield = GetShield();
    if (shield && shield->IsReady()) {
        shield->Message(msg);
        if (!shield->IsReady()) m_ignoreDamageTimer = 0.25f;
        if (type == DamageType_WorldCollision) UpdateFlinchReaction(false, msg, 0.0f, false);
        msg->responseType = DR_Blocked;
        return true;
    }

    // The three-legged robot, held by the force, is hurt only by the players on its rails.
    if (HasAbility2(AA2_TrispindleMekkan) && state == ACTORSTATE_ForceControlled) {
        bool player1 = false, player2 = false;
        int railID = 0;
        if (!PlayerOnRails(player1, player2, &railID)) return false;
        PlayerManager* players = PlayerManager::Get();
        const int slot = player1 ? 0 : player2 ? 1 : -1;
        PlayerInfo* rider = players && slot >= 0 ? players->GetPlayerBySlot(slot) : nullptr;
        if (sender && rider && rider->hEntity.IsValid() && rider->hEntity.pActor == sender) return false;
        msg->responseType = DR_Blocked;
        return true;
    }
    return false;
}

void Actor::UpdateFlinchReaction(bool noFlinch, MsgDamage* msg, float damage, bool friendly) {
    eLastFlinchReaction = 0;
    if (!CheckForFlinch(msg, damage, noFlinch, friendly)) return;
    if (!(noFlinch && m_health > 0.0f)) SetDamagedState(msg);
    if (msg->type == DamageType_ForcePower) pushTimer = 0.5f;
}

bool Actor::CheckForFlinch(MsgDamage* msg, float damage, bool noFlinch, bool friendly) {
    const unsigned int reaction = msg->eFlinchReaction;
    // Stabs do not change health: they choose the stab flinch's direction.
    if (reaction == FR_ForwardStab || reaction == FR_BackwardStab) {
        bAttackSystem_ForwardStabReaction = true;
        if (msg->pSender) {
            float c = msg->pSender->GetFacing().Dot(GetFacing());
            c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
            const float angle = std::acos(c);
            const float half = (float)M_PI * 0.5f;
            if ((reaction == FR_ForwardStab && angle < half) || (reaction == FR_BackwardStab && angle > half))
                bAttackSystem_ForwardStabReaction = false;
        }
        if (HasAbility(AA_StabFlinch)) {
            SetState(ACTORSTATE_StabFlinch);
            return false;
        }
        return true;
    }
    eLastFlinchReaction = reaction;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const bool invulnerable =
        t && (t->bInvulnerableToStandardDamage || (t->bInvulnerableToBrandglows && msg->type == DamageType_Blade));
    if (!invulnerable || msg->bInvulnerabilityOverride) {
        if (damage > 0.0f) actorFX.fHitFlashIntensity = 1.0f;
        const int state = pSM ? pSM->iState : -1;
        if (!((noFlinch && state == ACTORSTATE_Attack) || friendly)) AlterHealth(-damage, (int)msg->type);
        msg->responseType = DR_Damaged;
    }
    if (msg->fDamageValue != 0.0f && m_health > 0.0f && HasAbility(AA_Sliceable) && msg->pSender) {
        const int before = SliceSystem_GetTotalPiecesRemoved(this);
        SliceSystem_SlicePieceOff(-1, (int)msg->type, false, msg->pAttackStateName, &msg->vDamageDirection,
                                  msg->bRearAttack, msg->pSender);
        SliceSystem_ReportCut(this, SliceSystem_GetTotalPiecesRemoved(this) - before);
    }
    return true;
}

void Actor::SetDamagedState(MsgDamage* msg) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    const int state = pSM ? pSM->iState : -1;
    const int lastState = pSM ? pSM->iLastState : -1;
    const bool mekkan = t && (t->gameEntityFlags & GEFLAG_Mekkan);
    if (m_health > 0.0f) {
        if (state == ACTORSTATE_WhirlWind) return;
        if (msg->type == DamageType_EMP && mekkan) {
            bAttackSystem_ReadyToStun = true;
            if (state != ACTORSTATE_Disabled && lastState != ACTORSTATE_Disabled) SetState(ACTORSTATE_Flinch);
            return;
        }
        if (!HasAbility(AA_Flinch) || state == ACTORSTATE_MountedDriver || GetDriver() || IsOnAWall()) return;
        if (t && t->iEnemyType == EnemyType_Massive && !(msg->iAttackFlags & AttackActionFlags_HeavyAttack)) return;
        // A player's running flinch goes on; anyone else's restarts.
        const bool playerSteered = pPlayerInfo && IsPlayerBrainActive();
        if (playerSteered)
            if (VibrationManager* vibration = VibrationManager::Get())
                vibration->VibrationPlay(pPlayerInfo->index, GIVE_Rumble, 1.0f, 1.0f);
        if (m_numFlinches >= 3) return;
        if (HasAbility2(AA2_TrispindleMekkan) && state == ACTORSTATE_ForceControlled) return;
        if (state == ACTORSTATE_FireSecondary) return;
        if (pPlayerInfo && IsVardan() &&
            (state == ACTORSTATE_Driver || state == ACTORSTATE_FallFromActorLand || state == ACTORSTATE_LedgeClimb))
            return;
        if (state == ACTORSTATE_Disabled || lastState == ACTORSTATE_Disabled) return;
        SetState(ACTORSTATE_Flinch, !playerSteered);
        return;
    }
    if (state >= 0 && TestStateFlagsAny(ASF_Dead)) return;  // the state handles its own death
    m_bPauseActor = false;
    CheckForDeathAnimationOverride(msg);
    const ActorDescriptor* d = Descriptor();
    if (state == ACTORSTATE_MountedDriverStart && d) {
        // Killed while stepping up onto a mount: the step-up's own deaths.
        const StepUpAnims* s = d->m_pStepUpAnims;
        QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
        const char* playing = script ? script->GetCurrentAnimName() : nullptr;
        const bool forward = s && playing && QVAnimDataSet_FindAnim(script, playing) == s->pForward;
        if (s && msg->responseType == DR_IgnoreTeams)
            pDeathAnimationOverride = forward ? s->pForwardDeath : s->pBackwardDeath;
        else if (s && msg->responseType == DR_Blocked)
            pDeathAnimationOverride = forward ? s->pForwardDeathAlt : s->pBackwardDeathAlt;
        else
            pDeathAnimationOverride = d->anims.pDeath;
    }
    bWasBladeDeath = msg->type == DamageType_Blade;
    if (state == ACTORSTATE_MountedGlyd) {
        KillMe(false, true, false);
        return;
    }
    if (t && t->eGameActorType == GAT_SabotageMekkan) {
        iActorFlags |= 0x40000;
    } else if (mekkan) {
        CreditKill(msg);
    }
    SetState(ACTORSTATE_Death);
}
