// The actor's handlers of animation requests, the hero-target marker, the
// collection of weapons, artefacts and power-ups, its own weapon's hits,
// named events and the attack queries.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorTemplateReflect.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "gameplay/QVSound.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/render/QVAnimScript.h"

namespace {

// Artefact ids the collection takes (0 to 50), and unlockables it records with one.
const unsigned int kArtefactIdLimit = 51;
const int kArtefactUnlockableLimit = 5;

// Force points a force-energy pick-up of the size gives.
int ForceEnergyPoints(int size) {
    switch (size) {
        case 1: return 1;
        case 2: return 3;
        case 3: return 10;
        default: return 0;
    }
}
void EnableHeroTargetParticles(Actor* a, bool on) {
    a->bHeroMomentTarget = on;
    if (Property* p = a->FindProperty("HeroTargetParticles")) {
        if (on) p->Enable();
        else p->Disable();
    }
}

}  // namespace

void Actor::MessageHandler_PlayAnimation(MsgPlayAnimation* msg) {
    QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
    if (!msg->pAnim || !script) return;
    if (!msg->bRestart) {
        const char* current = script->GetCurrentAnimName();
        if (current && QVString_CaseCompare(current, msg->pAnim) == 0) return;
    }
    QVAnim* anim = QVAnimDataSet_FindAnim(script, msg->pAnim);
    if (!anim) return;
    pAnimator->pCurrentSequencer = nullptr;
    script->SetAnim(anim, 1.0f, 0.1f, 0, -1);
}

void Actor::MessageHandler_EnableHeroTarget() { EnableHeroTargetParticles(this, true); }
void Actor::MessageHandler_DisableHeroTarget() { EnableHeroTargetParticles(this, false); }

void Actor::MessageHandler_CollectArtefact(MsgCollectArtefact* msg) {
    if (!pPlayerInfo) return;
    if (static_cast<unsigned int>(msg->m_artefactID) >= kArtefactIdLimit) return;
    PlayerCollectiveData* data = PlayerInfo::GetPlayerCollectiveData();
    // The list is full: the artefact is not recorded (an artefact prop the
    // player has disables itself, so only a 51st distinct id gets here).
    if (data->m_numCollectedArtefacts >= 0 && data->m_numCollectedArtefacts < kSaveMaxArtefacts) {
        ArtefactData& rec = data->m_artefacts[data->m_numCollectedArtefacts++];
        rec.eArtefactID = static_cast<unsigned int>(msg->m_artefactID);
        if (msg->m_unlockableID < kArtefactUnlockableLimit) rec.eUnlockableID = msg->m_unlockableID;
    }
    if (msg->m_unlockableID != UT_None) data->CollectUnlockable(static_cast<UnlockableID>(msg->m_unlockableID));
}

void Actor::MessageHandler_CollectPowerUp(MsgCollectPowerUp* msg) {
    const PowerUpType type = static_cast<PowerUpType>(msg->m_powerUpType);
    QVSound* sound = type == PUT_DoubleDamage    ? m_PowerupDamageX2Sound
                     : type == PUT_Invincibility ? m_PowerupInvincibleSound
                                                 : nullptr;
    if (sound) {
        if (pCurrentPowerupSound) pCurrentPowerupSound->Stop();
        pCurrentPowerupSound = sound;
        QVVector3 pos = GetPosition();
        sound->Play(&pos);
        currentPowerupType = type;
    }
    // Power-ups go to players; collectables send them to player actors only.
    if (!pPlayerInfo) return;
    PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
    if (!progress) return;
    const bool vardan = eActorType == AT_Vardan;
    switch (type) {
        case PUT_DoubleDamage:
        case PUT_Invincibility:
            progress->CollectPowerUp(type, msg->m_time);
            break;
        case PUT_Combo:
        case PUT_ForceMultiplier:
        case PUT_ForceBlast:
            if (vardan) progress->CollectPowerUp(type, msg->m_time);
            break;
        case PUT_Speed:
            if (vardan) {
                m_sprintSpeedMultiplier = msg->m_multiplier;
                progress->CollectPowerUp(type, msg->m_time);
            }
            break;
        case PUT_ForceEnergy:
            progress->AdjustForcePoints(ForceEnergyPoints(msg->m_size), false, false, false);
            break;
        default:
            break;
    }
}

void Actor::MessageHandler_AreYouAttackable(MsgAreYouAttackable* msg) {
    if (pSM && pSM->iState >= 0 && TestStateFlagsAny(ASF_OnWall | ASF_WallMount)) msg->uAttackTypes = 0;
}

void Actor::MessageHandler_GetAttackPos(MsgVector* msg) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    // The harrier and the three-legged robot answer with the ref points of
    // their force hold events, which come with the force system.
    if (t->eGameActorType == GAT_HarrierMekkan || t->eGameActorType == GAT_Trispindle) return;
    const bool crouching = pSM && pSM->iState == ACTORSTATE_CrouchingFire;
    QVVector3 pos = GetPos();
    pos.y += crouching ? t->fCrouchTargetHeight : t->fStandTargetHeight;
    msg->vValue = pos;
}

void Actor::MessageHandler_CollectWeapon(MsgCollectWeapon*) { PLACEHOLDER(); }
void Actor::MessageHandler_MyWeaponHit(MsgMyWeaponHit*) { PLACEHOLDER(); }
void Actor::MessageHandler_Event(MsgString*) { PLACEHOLDER(); }
