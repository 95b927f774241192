// The actor's handlers of animation requests, the hero-target marker, the
// collection of weapons, artefacts and power-ups, its own weapon's hits,
// named events and the attack queries.
#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Effects/VISFXManager.h"
#include "game/Reflection/VISFXReflect.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/Entities/PropertyKinds/Property_Rail.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "platform/OS.h"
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
    // Sizes outside 1 to 3 give nothing, so an odd size in a message leaves the points as they
    // are.
    switch (size) {
        case 1: return 1;
        case 2: return 3;
        case 3: return 10;
        default: return 0;
    }
}
// Force a force-crystal pick-up of the size gives.
int ForceCrystalAmount(int size) {
    // Ten times the points of the same energy size: size 2 gives 30 here and 3 there.
    switch (size) {
        case 1: return 10;
        case 2: return 30;
        case 3: return 100;
        default: return 0;
    }
}

// The HUD icon of a collected weapon's item type, or -1 for none.
int CollectableIcon(ItemType type) {
    switch (type) {
        case ItemType_MiniGun: return 0;
        case ItemType_Rocket: return 1;
        case ItemType_Grenade: return 2;
        default: return -1;
    }
}

// The player's HUD block of the actor's player, or null.
PlayerHud* HudOf(const Actor* a) {
    PZHud* hud = PZHud::Get();
    // Only slots 0 and 1 have a HUD block here. The test keeps any other index, negative ones
    // included, out of the array.
    if (!hud || !a->pPlayerInfo || a->pPlayerInfo->index < 0 || a->pPlayerInfo->index > 1) return nullptr;
    return &hud->m_player[a->pPlayerInfo->index];
}

void ShowCount(PlayerHud* hud, int count) {
    char text[16];
    // Sixteen bytes hold the longest 32-bit number, eleven characters with its sign, and the
    // terminator.
    std::snprintf(text, sizeof text, "%d", count);
    hud->SetCollectableText(text);
}

// Shop purchase of the combat category that doubles collected ammunition.
const int kCombatCategory = 2, kDoubleAmmoPurchase = 2;
const int kMaxShownRounds = 9999;
// The enabled-cheat bit that keeps each timed power-up on (0: none).
const unsigned int kPowerUpCheat[PUT_MaxTimedPowerUps] = {0x8, 0x10, 0x20, 0, 0x40, 0};
const int kMaxSparks = 30;
// 825 units, the top speed of a spark; MessageHandler_MyWeaponHit scales it down by a random
// factor for each one.
const float kSparkSpeed = 0.75f * 1100.0f;
// The three-legged robot's fourth turret turns to this angle while one gun is gone.
const float kOneGunTurretAngle = 5.2359877f;
const float kHarrierRefPointDrop = 250.0f;

// The world position of a force hold event's reference point, or false when it names none.
bool HoldEventRefPoint(Actor* a, const ForceHoldEvent* e, QVVector3* out, float drop) {
    // On false the output is untouched, so a caller that has a default in it keeps that default.
    if (!e || !e->pRefPointName || !a->pModel) return false;
    Matrix m;
    QVModel_CalculateRefPointWorldMatrix(a->pModel, e->iRefPointIndex, &m);
    // The drop is measured along the reference point's own Y axis and not the world's, so it
    // follows the tilt of the model. Zero skips it.
    if (drop != 0.0f) m.Translate(-m.YAxis3() * drop);
    *out = m.Translation3();
    return true;
}

void EnableHeroTargetParticles(Actor* a, bool on) {
    // The flag is set even if the actor has no particle property to switch.
    a->bHeroMomentTarget = on;
    if (Property* p = a->FindProperty("HeroTargetParticles")) {
        if (on) p->Enable();
        else p->Disable();
    }
}

}  // namespace

// Starts a named animation on the actor's script. A missing name, animator or script ends it with
// no effect.
void Actor::MessageHandler_PlayAnimation(MsgPlayAnimation* msg) {
    QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
    if (!msg->pAnim || !script) return;
    if (!msg->bRestart) {
        const char* current = script->GetCurrentAnimName();
        // Without a restart, a request for the animation already playing is dropped, so repeated
        // messages do not keep setting it back. The comparison ignores case.
        if (current && QVString_CaseCompare(current, msg->pAnim) == 0) return;
    }
    QVAnim* anim = QVAnimDataSet_FindAnim(script, msg->pAnim);
    // An unknown name returns before the sequencer is touched, so whatever is playing goes on.
    if (!anim) return;
    // The sequencer is dropped first; otherwise it would remain the current one while the script
    // plays an animation it did not choose.
    pAnimator->pCurrentSequencer = nullptr;
    script->SetAnim(anim, 1.0f, 0.1f, 0, -1);
    OSReport("Actor: %s %d plays %s\n", QVProp_TypeName(this), LogID(), msg->pAnim);
}

void Actor::MessageHandler_EnableHeroTarget() { EnableHeroTargetParticles(this, true); }
void Actor::MessageHandler_DisableHeroTarget() { EnableHeroTargetParticles(this, false); }

void Actor::MessageHandler_CollectArtefact(MsgCollectArtefact* msg) {
    if (!pPlayerInfo) return;
    // The cast to unsigned lets one comparison refuse negative ids too: -1 becomes a huge number
    // and fails it.
    if (static_cast<unsigned int>(msg->m_artefactID) >= kArtefactIdLimit) return;
    PlayerCollectiveData* data = PlayerInfo::GetPlayerCollectiveData();
    // The list is full: the artefact is not recorded (an artefact prop the
    // player has disables itself, so only a 51st distinct id gets here).
    if (data->m_numCollectedArtefacts >= 0 && data->m_numCollectedArtefacts < kSaveMaxArtefacts) {
        // The record goes in at the old count, which is then raised: with 3 collected, index 3 is
        // filled and the count becomes 4.
        ArtefactData& rec = data->m_artefacts[data->m_numCollectedArtefacts++];
        rec.eArtefactID = static_cast<unsigned int>(msg->m_artefactID);
        // Unlockable ids from 5 up are left out of the record, though the step below still
        // collects them.
        if (msg->m_unlockableID < kArtefactUnlockableLimit) rec.eUnlockableID = msg->m_unlockableID;
    }
    // Outside the test for room, so the unlockable is collected even when the artefact list is
    // full.
    if (msg->m_unlockableID != UT_None) data->CollectUnlockable(static_cast<UnlockableID>(msg->m_unlockableID));
}

// Works in two steps: the pick-up sound, which any actor can play, then the effect, which needs a
// player's progress. Timed kinds are started in the progress and counted down by UpdatePowerUps,
// while energy and crystals act at once.
void Actor::MessageHandler_CollectPowerUp(MsgCollectPowerUp* msg) {
    const PowerUpType type = static_cast<PowerUpType>(msg->m_powerUpType);
    QVSound* sound = type == PUT_DoubleDamage    ? m_PowerupDamageX2Sound
                     : type == PUT_Invincibility ? m_PowerupInvincibleSound
                                                 : nullptr;
    if (sound) {
        // Only one power-up sound is tracked at a time, so the previous one is stopped before its
        // pointer is overwritten.
        if (pCurrentPowerupSound) pCurrentPowerupSound->Stop();
        pCurrentPowerupSound = sound;
        QVVector3 pos = GetPosition();
        sound->Play(&pos);
        // Set together with the sound, so that UpdatePowerUps can tell when to stop it. Kinds
        // without a sound leave both as they were.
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
            // For any other actor type this pick-up has no effect.
            if (vardan) progress->CollectPowerUp(type, msg->m_time);
            break;
        case PUT_Speed:
            if (vardan) {
                // The multiplier stays on the actor until UpdatePowerUps sees the timer run out
                // and puts it back to 1.
                m_sprintSpeedMultiplier = msg->m_multiplier;
                progress->CollectPowerUp(type, msg->m_time);
            }
            break;
        case PUT_ForceEnergy:
            progress->AdjustForcePoints(ForceEnergyPoints(msg->m_size), false, false, false);
            break;
        case PUT_ForceCrystal:
            // Adds the crystal to the player's pool within 0 and the maximum. With the multiplier
            // active a size 3 crystal is worth 200, so a pool of 900 with a maximum of 1000
            // reaches 1100 and is cut to 1000.
            if (ForcePower* force = pPlayerInfo->m_pForcePower) {
                const ActorTemplateReflect* t = GetTemplateReflect();
                float amount = (float)ForceCrystalAmount(msg->m_size);
                if (progress->IsPowerupActive(PUT_ForceMultiplier)) amount *= 2.0f;
                const float maxForce = t ? (float)t->forcePowers.iMaxForce : 1000.0f;
                float level = force->m_currentForcePower + amount;
                force->m_currentForcePower = level < 0.0f ? 0.0f : level > maxForce ? maxForce : level;
                // Each crystal restarts the adjustment timer with the template's regeneration
                // pause, or 5 without a template.
                force->m_lastAdjustmentTimer = t ? t->forcePowers.fForceRegenerationPause : 5.0f;
            }
            break;
        default:
            break;
    }
}

// The sender passes a mask of attack types and the actor takes away those that cannot work. Bits
// are cleared and none is added, so the order of the tests does not matter.
void Actor::MessageHandler_AreYouAttackable(MsgAreYouAttackable* msg) {
    if (AttachedItem* shield = GetShield())
        if (shield->IsReady()) msg->uAttackTypes &= ~1u;
    // On a wall, or while blocking, no attack type is left. The state is tested first because the
    // flags mean nothing without a valid one.
    if ((pSM && pSM->iState >= 0 && TestStateFlagsAny(ASF_OnWall | ASF_WallMount)) || AttackSystem_IsActorBlocking())
        msg->uAttackTypes = 0;
}

// Answers where to aim at this actor. Two robot types use reference points of their force hold
// events; the rest use their position raised by a target height.
void Actor::MessageHandler_GetAttackPos(MsgVector* msg) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    const bool holding = m_ForceSystem_bForceHoldEventActive && m_ForceSystem_pForceHoldEvent;
    const ForceHoldEvent* list = t->pForceHoldEventList;
    // A missing list counts as empty, whatever number the template gives.
    const int count = list ? t->iForceHoldCount : 0;
    // The robots answer with a reference point of their force hold events;
    // none found leaves the sender's default.
    if (t->eGameActorType == GAT_HarrierMekkan) {
        if (holding) {
            // During a hold the active event's own point is used, lowered by 250; outside a hold
            // no drop applies.
            HoldEventRefPoint(this, m_ForceSystem_pForceHoldEvent, &msg->vValue, kHarrierRefPointDrop);
            return;
        }
        // A disabled Harrier that has lost a piece may use only events marked available; otherwise
        // any event that names a point will do.
        const bool cut = pSM && pSM->iState == ACTORSTATE_Disabled && SliceSystem_AnyPieceSlicedOff();
        for (int i = 0; i < count; i++)
            if (list[i].pRefPointName && (!cut || list[i].bAvailable)) {
                // The first suitable event settles the answer, and later ones are not tried even
                // if this one yields no point.
                HoldEventRefPoint(this, &list[i], &msg->vValue, 0.0f);
                return;
            }
        return;
    }
    if (t->eGameActorType == GAT_Trispindle) {
        // The list is read by position: entry 1 during a hold, entry 0 otherwise. A list too short
        // for the entry leaves the sender's value.
        const int i = holding ? 1 : 0;
        if (i < count) HoldEventRefPoint(this, &list[i], &msg->vValue, 0.0f);
        return;
    }
    const bool crouching = pSM && pSM->iState == ACTORSTATE_CrouchingFire;
    QVVector3 pos = GetPos();
    // A standing height of 150 on an actor at y 20 gives an aim point at y 170.
    pos.y += crouching ? t->fCrouchTargetHeight : t->fStandTargetHeight;
    msg->vValue = pos;
}

// Puts a collected weapon into the slot the message names. A temporary weapon of the same type is
// refilled in place; otherwise the slot is emptied first and the new item added, counted on the
// HUD and set up.
void Actor::MessageHandler_CollectWeapon(MsgCollectWeapon* msg) {
    AttachmentManager* am = pAttachments;
    // The location indexes the slot array directly, so a value out of range has to stop here.
    if (!am || msg->m_location < 0 || msg->m_location >= AttachmentManager::kSlots) return;
    const ItemLocation loc = (ItemLocation)msg->m_location;
    const ItemType type = (ItemType)msg->m_type;
    // The HUD shows only a player's collection.
    PlayerHud* hud = HudOf(this);
    if (AttachedItem* held = am->m_slot[loc].pItem) {
        // Both must hold: the same type in a slot that holds a permanent weapon takes the
        // replacement path instead.
        if (am->GetAnimType(loc) == type && held->IsTemp()) {
            held->Refill();
            if (hud) ShowCount(hud, held->GetNumRounds());
            return;
        }
        am->RemoveTemp();
        am->RemoveItem(loc, true);
    } else {
        am->RemoveTemp();
    }
    AttachedItem* item = static_cast<AttachedItem*>(msg->m_pEntity);
    // Called even when the message brings no entity; what follows needs an item and is skipped
    // then.
    am->AddItem(loc, item, type, ItemLocation_None);
    if (!item) return;
    if (pPlayerInfo) {
        // Comes before the rounds are read further down, so the count on the HUD includes the
        // purchase.
        if (pPlayerInfo->HasBought(kCombatCategory, kDoubleAmmoPurchase)) item->DoubleAmmo();
        if (hud) {
            hud->RemoveCollectable();
            // The type is read back from the slot, so this has to follow AddItem. The old icon is
            // gone by then, and a weapon without one leaves the place empty.
            const int icon = CollectableIcon(am->GetAnimType(loc));
            if (icon >= 0) hud->AddCollectable(icon);
        }
    }
    // The type is tested as a set of bits. Melee weapons show no count and are not set up here.
    if (!(type & ItemType_AnyMelee)) {
        if (hud) {
            const int rounds = item->GetNumRounds();
            // Just the shown number is capped: 12000 rounds appear as 9999 and the item keeps them
            // all.
            ShowCount(hud, rounds > kMaxShownRounds ? kMaxShownRounds : rounds);
        }
        item->Setup(this);
    }
    if (item->HasModel()) item->Enable();
}

// Advances the actor's timed power-ups by one update: it silences the sound of one that has ended,
// keeps those held by a cheat, counts down the others and undoes what the speed one changed.
void Actor::UpdatePowerUps() {
    PlayerProgressData* progress = pPlayerInfo ? pPlayerInfo->GetPlayerProgressData() : nullptr;
    // Timed power-ups live in a player's progress; other actors have none.
    if (!progress) return;
    // Runs ahead of the countdown, so the sound of a power-up that ends in the loop below is
    // stopped at the next update at the earliest.
    if (currentPowerupType != PUT_None && !progress->IsPowerupActive((PowerUpType)currentPowerupType)) {
        if (pCurrentPowerupSound) pCurrentPowerupSound->Stop();
        currentPowerupType = PUT_None;
        pCurrentPowerupSound = nullptr;
    }
    const bool playerBrain = IsPlayerBrainActive();
    for (int t = 0; t < PUT_MaxTimedPowerUps; t++) {
        // A zero in the table means no cheat exists for that power-up. Cheats count only while a
        // player's brain steers the actor.
        const bool cheat = playerBrain && kPowerUpCheat[t] && (gb.m_cheatMask & kPowerUpCheat[t]);
        if (!cheat && !progress->IsPowerupActive((PowerUpType)t)) continue;
        PowerUp* p = progress->GetPowerUp((PowerUpType)t);
        if (!p) continue;
        // The timer is set anew on each update and not counted down. After the cheat is switched
        // off, the power-up still has its last 1.0 to run.
        if (cheat) p->fTimer = 1.0f;
        else p->fTimer -= gUpdateTimeDelta;
        // During a combo both counters are held at the players' maximum for as long as the
        // power-up lasts, so hits need not build them up.
        if (t == PUT_Combo && m_AttackSystem_pCurrentAttackCombo) {
            PlayerManager* players = PlayerManager::Get();
            const int points = players ? players->GetMaxComboPoints() : 0;
            m_AttackSystem_iCurrentComboAttack = points;
            pPlayerInfo->m_gameData.comboPoints = points;
        }
        if (p->fTimer <= 0.0f) {
            if (t == PUT_Speed) {
                // The sprint multiplier and the animation speed go back to 1 together, or the
                // actor would keep one of them after the power-up.
                m_sprintSpeedMultiplier = 1.0f;
                if (pAnimator && pAnimator->pAnimScr) pAnimator->pAnimScr->speedMultiplier = 1.0f;
            }
            // A step may overshoot: 0.01 less 0.03 is -0.02, which is put back to exactly 0.
            p->fTimer = 0.0f;
        }
    }
}

// Plays what follows a hit by this actor's weapon: a flash, sparks, vibration and a sound. Each
// part checks its own needs, so a missing effects manager does not silence the rest.
void Actor::MessageHandler_MyWeaponHit(MsgMyWeaponHit* msg) {
    QVVector3 at = msg->vHitPos;
    // When an entity was hit, the flash appears by this actor and not at the contact point: 100
    // ahead, forward being minus Z, and 100 up. An unturned actor at the origin gets (0, 100,
    // -100).
    if (msg->pHitEntity && pLocalToWorld)
        at = GetPosition() + (-pLocalToWorld->ZAxis3()) * 100.0f + QVVector3(0.0f, 100.0f, 0.0f);
    VISFXManager* fx = VISFXManager::Get();
    if (fx) {
        EffectData data;
        data.mLTW = Matrix::identity;
        data.mLTW.SetTranslation(at);
        data.vVelocity = QVVector3::zero;
        data.vColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
        data.vScale = QVVector3(1.0f, 1.0f, 1.0f);
        data.vRot = QVVector3::zero;
        data.fTime = 1.0f;
        data.pModel = nullptr;
        data.iRefPtIdx = -1;
        data.iNodeIdx = -1;
        fx->DoEffect(actorFX.iHitFlashEffectID, data);
    }
    // Sparks fly when this actor hit a player that it was the last to damage.
    GameEntity* hit = msg->pHitEntity;
    PlayerManager* players = PlayerManager::Get();
    if (fx && fx->pGenericSparks && fx->pVISFXReflect && hit && hit->IsActor() && players && players->GetPlayerByEntity(hit) &&
        static_cast<Actor*>(hit)->m_hLastActorToDamageThisActor.pActor == this) {
        for (int i = 0; i < kMaxSparks; i++) {
            TrailParticle* spark = fx->pGenericSparks->CreateParticle();
            // The particle system may run out, in which case fewer than 30 sparks fly.
            if (!spark) break;
            const float x = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
            // A height of at least 0.5 sends the sparks upward and keeps the vector from being
            // zero, which could not be normalised.
            const float y = QVRand_Float(&gViewSeed, 0.5f, 4.5f);
            const float z = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
            const float s = QVRand_Float(&gViewSeed, 0.25f, 1.0f);
            spark->colour = fx->pVISFXReflect->bladeSparkData.damagedColour;
            spark->pos = msg->vHitPos;
            // The random factor spreads the speeds between 206.25 and 825, so the sparks do not
            // move as one shell.
            spark->vel = Normalise(QVVector3(x, y, z)) * kSparkSpeed * s;
            spark->scale = QVRand_Float(&gViewSeed, 10.0f, 14.0f);
        }
    }
    // The hit strikes the remote of the player steering this actor.
    VibrationManager* vibration = VibrationManager::Get();
    if (vibration && pPlayerInfo && IsPlayerBrainActive())
        vibration->VibrationPlay(pPlayerInfo->index, GIVE_Strike, 1.0f, 2.0f);
    if (m_pBladeImpactSound) {
        QVVector3 pos = GetPosition();
        m_pBladeImpactSound->Play(&pos);
    }
    // In the homing bomb state, a hit on an entity of the actor's own team raises the counter. Two
    // entities whose team data hold a null team compare as equal as well.
    if (pSM && pSM->iState == ACTORSTATE_HomingBomb && hit && hit->pTeamData && pTeamData &&
        hit->pTeamData->pTeam == pTeamData->pTeam)
        m_shotCounter++;
}

namespace {
// One row of what the loss of a gun does to the three-legged robot. MessageHandler_Event finds the
// row by name and applies its columns, so the effects are changed here and not in the code.
struct GunEvent {
    const char* name;
    int gun;          // entry of m_GunsDestroyed
    int railGroup;    // rail group disabled
    int slotOff;      // slot disabled
    int slotOn;       // slot enabled and made active; -1 none
    // When set, the loss of this gun also kills the robot.
    bool kill;
};
// Reading the first row: gun 0 is marked, rail group 4 goes off, slot 0 is disabled and slot 1
// takes over. The second names no successor and is the one that kills.
const GunEvent kGunEvents[] = {
    {"Gun1Destroyed", 0, 4, 0, 1, false},
    {"Gun2Destroyed", 1, 6, 2, -1, true},
    {"Gun3Destroyed", 2, 5, 1, 2, false},
};
}  // namespace

// Serves two robots. On the three-legged one a gun event strips the gun, its rails and its slot;
// on the Harrier a sliced leg sends the slicing player away. Other events pass without effect
// here.
void Actor::MessageHandler_Event(MsgString* msg) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !msg->pStr) return;
    TrispindleMekkanAbility* tri = pTrispindleMekkanAbility;
    // With three guns gone the block is skipped. Below that it handles the event completely and
    // returns.
    if (HasAbility2(AA2_TrispindleMekkan) && tri && tri->m_iGunsDestroyed < 3) {
        const GunEvent* e = nullptr;
        for (const GunEvent& g : kGunEvents)
            if (QVString_CaseCompare(msg->pStr, g.name) == 0) e = &g;
        if (!e) return;
        bool p1 = false, p2 = false;
        int railID = -1;
        // Asked before the rail group is switched off below, so the rider is found on the rails as
        // they still stand.
        PlayerOnRails(p1, p2, &railID);
        PlayerManager* players = PlayerManager::Get();
        // Slot 1 is also looked up when nobody rides; the next line discards it then. With both
        // players on the rails, the one in slot 0 is taken.
        PlayerInfo* rider = players ? players->GetPlayerBySlot(p1 ? 0 : 1) : nullptr;
        Actor* riding = (p1 || p2) && rider && rider->hEntity.IsValid() ? rider->hEntity.pActor : nullptr;
        Property_Rail* rails = dynamic_cast<Property_Rail*>(FindProperty("LegRailsTrispindle"));

        tri->m_GunsDestroyed[e->gun] = true;
        if (rails) rails->SetRailGroupStatus(e->railGroup, false);
        if (pAttachments) {
            pAttachments->m_slot[e->slotOff].bEnabled = false;
            // The successor is enabled before ActivateWeapon makes it the active slot.
            if (e->slotOn >= 0) pAttachments->m_slot[e->slotOn].bEnabled = true;
        }
        if (e->slotOn >= 0) ActivateWeapon(e->slotOn);
        if (riding) riding->m_bRailPositionUpdateDisabled = true;
        if (tri->m_bCameraAttached) {
            // Cleared before the event goes out, so a further gun event does not report the same
            // detachment again.
            tri->m_bCameraAttached = false;
            GenerateEvent("OnPlayerDetach");
        }
        // The handler carries on after the kill: a held actor still has to be released and the gun
        // counted.
        if (e->kill) KillMe(false, false, false);
        if (m_ForceSystem_hForceEventActor.IsValid()) {
            Actor* held = m_ForceSystem_hForceEventActor.pActor;
            // The robot's end animation is started while the hold event is at hand, ahead of the
            // release. As in MessageHandler_PlayAnimation, the sequencer is dropped first.
            if (m_ForceSystem_pForceHoldEvent && m_ForceSystem_pForceHoldEvent->pEndAnimation && pAnimator &&
                pAnimator->pAnimScr) {
                pAnimator->pCurrentSequencer = nullptr;
                pAnimator->pAnimScr->SetAnim(m_ForceSystem_pForceHoldEvent->pEndAnimation, 1.0f, 0.1f, 0, -1);
            }
            held->ForceSystem_ReleaseForceEvent(false);
        }
        tri->m_iGunsDestroyed++;
        // The fourth turret has index 3, so it exists only with more than three. The count already
        // includes this gun: the first loss sets the special angle, later ones return it to 0.
        if (pTurretAbility && t->numTurrets > 3)
            pTurretAbility[3].m_fOverrideTargetAngle = tri->m_iGunsDestroyed == 1 ? kOneGunTurretAngle : 0.0f;
        return;
    }
    if (t->eGameActorType == GAT_HarrierMekkan && QVString_CaseCompare(msg->pStr, "HarrierLegSliced") == 0) {
        Actor* slicer = m_SliceSystem_hLastActorToTriggerASliceEvent.IsValid()
                            ? m_SliceSystem_hLastActorToTriggerASliceEvent.pActor
                            : nullptr;
        // Only an actor steered by a player is pushed away; a slice by anyone else has no effect
        // here.
        if (!slicer || !slicer->IsPlayerBrainActive()) return;
        const QVVector3 facing = pLocalToWorld ? -pLocalToWorld->ZAxis3() : QVVector3(0, 0, -1);
        // The slicer is turned against the robot's facing, and before the dash starts, so the dash
        // goes that way. Without a matrix the facing is (0, 0, -1) and the slicer heads for (0, 0,
        // 1).
        slicer->pBrain->SetAbsoluteDirection(-facing);
        if (slicer->HasAbility2(AA2_Dash)) slicer->SetState(ACTORSTATE_Dash, false, false);
    }
}
