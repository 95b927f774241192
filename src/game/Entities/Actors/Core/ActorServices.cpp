// The actor's per-frame services and small operations: reactions to the
// events its animations fire, weapon fire on the "Fire" event, the hero's
// head look-at, health regeneration, the reticle, emotes, banter, chatter,
// jet-pack sounds, target locks, pushability and the slice-death choice.
#include <cstdlib>
#include <cstring>

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UI/Hud/Reticle.h"
#include "gameplay/QVSound.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// Animation event ids (positions in the registered event names).
enum {
    // CheckAnimEvents and EventWeaponFire query the animator by these numbers, so they must keep
    // step with the registered order; a shifted id would react to a different event.
    kEventDisableAttachment = 10,
    kEventWeaponNodeOverride = 11,
    kEventFire = 12,
    kEventToggle = 13,
    kEventDismount = 14,
    kEventDisableLookAt = 33,
    kEventEnableLookAt = 34,
    kEventShakeCamera = 38,
};

// One "DisableAttachment" item: the 17 letters of the event name and the slot's digit.
constexpr size_t kAttachmentItemLength = 18;
constexpr int kTempDisableSlots = 6;
// Together with the terminator this fills the 128-character name buffer exactly.
constexpr int kShakeNameMax = 127;
constexpr float kHeadLookDistance = 20000.0f;

// An actor faces along its negative Z axis; without a world matrix the world's own negative Z is
// used.
QVVector3 Facing(const Actor* a) { return a->pLocalToWorld ? -a->pLocalToWorld->ZAxis3() : QVVector3(0, 0, -1); }

// The number after the next blank from *p, moving *p past that blank; false
// when no blank follows.
bool NextNumber(const char** p, float* out) {
    // The search starts at the current position, so the first call skips the shake's name and
    // later calls skip the number just read. Text that is not a number reads as 0.
    const char* blank = std::strchr(*p, ' ');
    if (!blank) return false;
    *p = blank + 1;
    *out = std::strtof(*p, nullptr);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Readers of event parameters.

unsigned int Actor::ReadDisableAttachmentParameter(const char* pParameter) {
    if (!pParameter) return 0;
    unsigned int slots = 0;
    // Only whole items: a trailing item cut short has no digit to read.
    const size_t length = std::strlen(pParameter);
    // For "DisableAttachment1DisableAttachment3" the length is 36: end 18 reads '1' and sets bit
    // 0, end 36 reads '3' and sets bit 2, giving 5.
    for (size_t end = kAttachmentItemLength; end <= length; end += kAttachmentItemLength) {
        const int slot = pParameter[end - 1] - '0';
        // Digits count from 1 while bits and attachment slots count from 0. A digit outside 1 to 6
        // is ignored.
        if (slot >= 1 && slot <= kTempDisableSlots) slots |= 1u << (slot - 1);
    }
    return slots;
}

unsigned int Actor::ReadToggleParameter(const char* pParameter) {
    if (!pParameter) return 0;
    // The -3 is the difference of the first letters, 'P' (80) minus 'S' (83). This case therefore
    // depends on QVString_Compare returning that difference and not merely a sign.
    switch (QVString_Compare("Primary", pParameter)) {
        case 0: return ItemType_AnyProjectile;
        case -3: return ItemType_AnySecondary;  // what "Secondary" gives
        default: return 0;
    }
}

// Reads a name followed by up to three numbers in fixed order, and numbers left out keep 1. "Big
// 0.5 2" gives the name "Big", duration 0.5, magnitude scale 2 and rotation scale 1.
void Actor::ReadShakeCameraParameter(const char* pParameter, char (&name)[128], float* duration,
                                     float* magnitudeScale, float* rotationScale) {
    *duration = *magnitudeScale = *rotationScale = 1.0f;
    if (!pParameter) {
        std::strcpy(name, "ShortSmall");
        return;
    }
    size_t n = std::strcspn(pParameter, " ");
    if (n > (size_t)kShakeNameMax) n = kShakeNameMax;  // a longer name is cut
    std::memcpy(name, pParameter, n);
    name[n] = '\0';
    const char* p = pParameter;
    for (float* out : {duration, magnitudeScale, rotationScale})
        if (!NextNumber(&p, out)) break;
}

// ---------------------------------------------------------------------------
// Animation events.

void Actor::CheckAnimEvents() {
    Animator* anim = pAnimator;
    if (!anim) return;
    if (pAttachments) {
        const int state = pSM ? pSM->iState : -1;
        IBrain* brain = static_cast<IBrain*>(GetActiveBrain());
        // The slot is hidden only in the standing or crouching fire states, or when the active
        // brain may fire while moving; in other states the event is passed over.
        if (anim->GetEventState(kEventDisableAttachment) &&
            (state == ACTORSTATE_StrafeIdle || state == ACTORSTATE_CrouchingFire || state == ACTORSTATE_IdleFire ||
             (brain && brain->CanFireWhileMoving())))
            DisableAttachmentEvent(anim->GetEventParameter(kEventDisableAttachment, 0));
        // The active item indexes the slot array, so it is range-checked first. With no model to
        // search, the override is set to -1.
        if (anim->GetEventState(kEventWeaponNodeOverride) && activeItem >= 0 && activeItem < AttachmentManager::kSlots)
            if (const char* ref = anim->GetEventParameter(kEventWeaponNodeOverride, 0))
                pAttachments->m_slot[activeItem].overrideIndex = pModel ? Tools_GetMatchingRefPointIndex(pModel, ref) : -1;
        // One event may carry several parameters; they are read in turn until the first null.
        // Unknown words give type 0 and toggle nothing.
        if (anim->GetEventState(kEventToggle))
            for (int i = 0;; i++) {
                const char* p = anim->GetEventParameter(kEventToggle, i);
                if (!p) break;
                if (const ItemType type = (ItemType)ReadToggleParameter(p)) ToggleWeaponActive(type, type);
            }
        // Dismounting clears every rider from the mount, not just this actor. The actor's own link
        // is then dropped even if the mount is already gone or has no mountable ability.
        if (anim->GetEventState(kEventDismount)) {
            if (Actor* mount = GetMount())
                if (mount->pMountableAbility) MountableAbility_RemoveAllRiders(mount->pMountableAbility);
            m_mount.hActor = nullptr;
        }
    }
    if (pHeadLookAtAbility) {
        if (anim->GetEventState(kEventDisableLookAt)) {
            const char* p = anim->GetEventParameter(kEventDisableLookAt, 0);
            const float tween = p ? std::strtof(p, nullptr) : 0.0f;
            pHeadLookAtAbility->m_UserDisabled = true;
            // Both the full tween time and the running one are set, so the blend starts from its
            // beginning. A missing parameter gives a time of 0.
            pHeadLookAtAbility->m_tweenTime = pHeadLookAtAbility->m_currentTweenTime = tween;
        } else if (anim->GetEventState(kEventEnableLookAt)) {
            pHeadLookAtAbility->m_UserDisabled = false;
        }
    }
    if (anim->GetEventState(kEventShakeCamera)) {
        CameraManager* cameras = CameraManager::Get();
        if (Camera* camera = cameras ? cameras->GetCamera(CID_Player) : nullptr) {
            char name[kShakeNameMax + 1];
            float duration, magnitude, rotation;
            ReadShakeCameraParameter(anim->GetEventParameter(kEventShakeCamera, 0), name, &duration, &magnitude,
                                     &rotation);
            MsgCameraShake shake(name, duration, magnitude, rotation);
            camera->Message(&shake);
        }
    }
}

// Only raises the flags; slots not named in the parameter keep whatever they had.
void Actor::DisableAttachmentEvent(const char* pParameter) {
    if (!pAttachments) return;
    const unsigned int slots = ReadDisableAttachmentParameter(pParameter);
    for (int i = 0; i < kTempDisableSlots; i++)
        if (slots & (1u << i)) pAttachments->m_slot[i].bTempDisable = true;
}

void Actor::EventWeaponFire() {
    if (!pAnimator || !pAnimator->GetEventState(kEventFire) || !pAttachments) return;
    IBrain* brain = static_cast<IBrain*>(GetActiveBrain());
    GameEntity* target = brain ? brain->GetTarget() : nullptr;
    QVVector3 direction;
    QVVector3* pDirection = nullptr;
    // In the secondary fire state the ability's stored aim replaces the brain's target, and an
    // explicit direction is passed. Otherwise the direction stays null and only the target is
    // handed on.
    if (pSM && pSM->iState == ACTORSTATE_FireSecondary && pSecondaryAbility) {
        direction = pSecondaryAbility->m_targetDir;
        pDirection = &direction;
        target = pSecondaryAbility->GetTargetProp();
        AttachedItem* item = GetActiveItem();
        // A mine has to be enabled before the Fire call below.
        if (item && item->GetAttachedType() == AIT_Mine) item->Enable();
        // A charge laser is fired with neither direction nor target, undoing the choice made just
        // above.
        if (pAttachments->GetAnimType(activeItem) & ItemType_ChargeLaser) {
            pDirection = nullptr;
            target = nullptr;
        }
    }
    pAttachments->Fire(pDirection, target, activeItem);
    // A player's secondary weapon shows its rounds left.
    if (!pPlayerInfo || !(pAttachments->GetAnimType(activeItem) & ItemType_AnySecondary)) return;
    AttachedItem* item = GetActiveItem();
    PZHud* hud = PZHud::Get();
    // The HUD holds entries for slots 0 and 1 only, so the index is checked before it is used.
    if (!item || !hud || pPlayerInfo->index < 0 || pPlayerInfo->index > 1) return;
    PlayerHud& playerHud = hud->m_player[pPlayerInfo->index];
    char text[16];
    // The rounds are read after Fire, so the text reflects the shot. Sixteen characters hold any
    // 32-bit int, which needs at most 11 and a terminator.
    snprintf(text, sizeof text, "%d", item->GetNumRounds());
    playerHud.SetCollectableText(text);
    if (item->IsEmpty()) playerHud.RemoveCollectable();
}

// ---------------------------------------------------------------------------
// Per-frame services.

QVVector3 Actor::GetAimFacing() {
    // The aim is taken from the secondary ability while it fires, then from the active item, and
    // from the actor's own facing when there is neither.
    if (pSM && pSM->iState == ACTORSTATE_FireSecondary && pSecondaryAbility) return pSecondaryAbility->m_targetDir;
    if (AttachedItem* item = GetActiveItem()) {
        QVVector3 f = item->GetAttachmentFacing();
        // Dropping the height keeps the aim level, but shortens the vector, hence the normalising:
        // (0.6, 0.8, 0) becomes (0.6, 0, 0) and then (1, 0, 0).
        f.y = 0.0f;
        return Normalise(f);
    }
    return Facing(this);
}

void Actor::UpdateHeadLookAt() {
    HeadLookAtAbility* look = pHeadLookAtAbility;
    if (!pPlayerInfo || !look || !HasAbility2(AA2_HeadLookAt)) return;
    // Blocking or throwing the blade takes the head over at once, ahead of the jump-lock look
    // below.
    if ((HasAbility(AA_AutoBlock) && pAutoBlockAbility && pAutoBlockAbility->IsBlocking()) ||
        (pSM && pSM->iState == ACTORSTATE_ThrowBlade)) {
        look->SnapOff();
        return;
    }
    IBrain* brain = static_cast<IBrain*>(GetActiveBrain());
    if (brain && brain->Held(GIA_JumpLock) && TestStateFlagsAny(ASF_JumpLockLook)) {
        // With the stick at rest the move direction says nothing, so the actor's own facing is
        // used.
        const QVVector3 dir = brain->GetMoveMagnitude() != 0.0f ? brain->GetFaceDirection() : Facing(this);
        vHeadLookAtPosition = GetPosition() + dir * kHeadLookDistance;
        // The ability keeps a pointer to the position, so it must live in a member; a local
        // variable would dangle after the return.
        look->m_pvTargetPositionOverride = &vHeadLookAtPosition;
        look->m_Enabled = true;
        return;
    }
    look->m_pvTargetPositionOverride = nullptr;
    look->m_Enabled = true;
    look->SetTarget(nullptr);
}

Matrix Actor::GetNodeWorldMatrix(int node) {
    ActorDescriptor* d = Descriptor();
    // The descriptor has three bone entries, so a node outside 0 to 2 is treated like a missing
    // bone.
    const int index = d && node >= 0 && node < 3 ? d->iBoneIndex[node] : 0xffff;
    // A node the model lacks (or not looked up) stands at the identity.
    if (index == 0xffff || index < 0 || !pModel) return Matrix::identity;
    Matrix m;
    QVModel_CalculateNodeWorldMatrix(pModel, index, &m);
    return m;
}

void Actor::UpdateReticle() {
    Reticle* r = m_reticle;
    if (!r) return;
    // The unique id is the player slot plus 1, so slot 0 gets the blue reticle and any other id
    // the orange one.
    r->m_reticleColour = uniqueID == 1 ? QVVector4(0.27f, 0.65f, 0.96f, 1.0f) : QVVector4(0.96f, 0.65f, 0.27f, 1.0f);
    r->m_isHidden = false;
    r->Lock(Reticle::LockType_None);
    QVVector3 stick;
    // The stick moves the reticle only while the player brain is active and GetRightStick reports
    // success; otherwise the position is left alone.
    if (IsPlayerBrainActive() && pPlayerBrain->GetRightStick(stick)) r->SetScreenPos(stick);
    r->Update(pCamera);
}

void Actor::UpdateEmote() {
    // A requested emote stays pending until the state allows it. It is cleared once started, so
    // one request plays once.
    if (!m_pEmoteAnim || !pSM || pSM->iState < 0 || !TestStateFlagsAny(ASF_AllowEmote)) return;
    if (pAnimator && pAnimator->pAnimScr) {
        pAnimator->pCurrentSequencer = nullptr;
        pAnimator->pAnimScr->SetAnim(m_pEmoteAnim, 1.0f, 0.1f, 0, -1);
    }
    m_pEmoteAnim = nullptr;
    SetState(ACTORSTATE_Emote, false, false);
}

// A null or unknown name ends up as a null property, which the overload below ignores.
void Actor::PlayBanter(const char* name) { PlayBanter(name ? FindProperty(name) : nullptr); }

void Actor::PlayBanter(Property* p) {
    if (!p) return;
    QVMessage play;
    play.eType = MSG_Play;
    play.pSender = nullptr;
    p->Message(&play);
}

void Actor::PlayChatter(int a_phraseType) {
    // The template has one descriptor per phrase kind; other kinds say nothing.
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || a_phraseType < 0 || a_phraseType >= AP_Count) return;
    const ChatterDescriptor& d = t->phrases[a_phraseType];
    PhrasePlayer::PlayChatter(d.pMask, d.pActorCode, d.count, d.playChance);
}

void Actor::JetPackSoundOn() {
    // A channel other than -1 is taken to mean the loop is already playing, so repeated calls
    // don't restart it or replay the blast.
    if (!Entity_IsEnabledInWorkingChunk(this) || !m_pJetpackLPSound || m_pJetpackLPSound->channel != -1) return;
    QVVector3 pos = GetPosition();
    if (m_pJetpackBlastSound) m_pJetpackBlastSound->Play(&pos);
    m_pJetpackLPSound->Play(&pos);
    m_jetpackOn = true;
}

void Actor::JetPackSoundOff() {
    // The flag set by JetPackSoundOn makes the release sound play once per start, however often
    // this is called.
    if (!m_jetpackOn) return;
    if (m_pJetpackLPSound) m_pJetpackLPSound->Stop();
    QVVector3 pos = GetPosition();
    if (m_pJetpackReleaseSound) m_pJetpackReleaseSound->Play(&pos);
    m_jetpackOn = false;
}

// The invincibility timer runs down for every actor, but only a living, wounded player heals.
// Healing waits for the regeneration timer, and zero health is never raised here.
void Actor::RegenerateHealth() {
    const float dt = gUpdateTimeDelta;
    if (m_fInvincibleTimer > 0.0f) m_fInvincibleTimer -= dt;
    const float maxHealth = GetMaxHealth();
    if (m_health >= maxHealth || m_health <= 0.0f || !pPlayerInfo) return;
    if (m_healthRegenTimer > 0.0f) {
        // The call that ends the delay does not heal yet: with 0.02 left and a step of 0.03 the
        // timer becomes 0, and healing begins on the next call.
        m_healthRegenTimer = m_healthRegenTimer - dt > 0.0f ? m_healthRegenTimer - dt : 0.0f;
        return;
    }
    const ActorTemplateReflect* t = GetTemplateReflect();
    // At a speed of 10 and a step of 0.5 the gain is 5, so 97 of 100 would reach 102 and is capped
    // at 100.
    m_health += (t ? t->healthRegenSpeed : 10.0f) * dt;
    if (m_health > maxHealth) m_health = maxHealth;
}

// ---------------------------------------------------------------------------
// Small operations.

void Actor::LockTarget(int bit) {
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so other bit
    // numbers are ignored here and in the two functions below.
    if (pTargetting && bit >= 0 && bit < 32) pTargetting->lockMask |= 1u << bit;
}
void Actor::UnlockTarget(int bit) {
    if (pTargetting && bit >= 0 && bit < 32) pTargetting->lockMask &= ~(1u << bit);
}
bool Actor::IsTargetLocked(int bit) {
    return pTargetting && bit >= 0 && bit < 32 && (pTargetting->lockMask & (1u << bit)) != 0;
}

bool Actor::IsPushable() const {
    if (m_bBoss) return false;
    if (!IsPlayerBrainActive() && HasAbility3(AA3_Respawnable)) return false;
    if (IsDead(false) || !pSM || pSM->iState < 0) return false;
    // bEnablePushOut overrides both the state flag and bDisablePushOut, but not the boss, respawn,
    // death and state checks above.
    return (TestStateFlagsAny(ASF_Pushable) && !bDisablePushOut) || bEnablePushOut;
}

bool Actor::CanPush() const {
    // A boss pushes even when dead or without a state, as this comes before those tests.
    if (m_bBoss) return true;
    return pSM && pSM->iState >= 0 && TestStateFlagsAny(ASF_CanPush) && !IsDead(false) && !bDisablePushOut;
}

void Actor::DisableSubObjects() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !t->pSubObject || t->subObjectCount <= 0 || !pModel) return;
    const int count = QVModel_GetNmbrOfSubObjects(pModel, SOT_Mesh);
    // Everything is switched on first and the template's listed meshes then switched off, so the
    // result doesn't depend on what was hidden before. An empty list returns earlier and changes
    // nothing.
    for (int i = 0; i < count; i++) QVModel_EnableSubObject(pModel, SOT_Mesh, i, true, 0xf);
    for (int i = 0; i < t->subObjectCount; i++) {
        int index = -1;
        if (t->pSubObject[i] && QVModel_SubObjectExists(pModel, SOT_Mesh, t->pSubObject[i], &index))
            QVModel_EnableSubObject(pModel, SOT_Mesh, index, false, 0xf);
    }
}

void Actor::SetTargetedPriority(unsigned int priority) {
    // The assignment replaces the whole field, so bits outside the priority mask end up cleared.
    if (pTeamData) pTeamData->m_targetingData.m_flags = priority & TargetingData::kPriorityMask;
}

// Without a model the answer is the world origin, not the actor's position.
QVVector3 Actor::GetVolumeCenterPos() {
    QVVector3 centre = QVVector3::zero;
    if (pModel) QVModel_CalculateCentre(pModel, &centre);
    return centre;
}

bool Actor::CheckForSliceDeath() {
    ActorDescriptor* d = Descriptor();
    if (!bWasBladeDeath || !d || !d->bHasSliceDeathAnims) return false;
    // The random number is drawn only once the other conditions hold, so ineligible deaths leave
    // the shared seed untouched.
    return QVRand_Float(&gViewSeed, 0.0f, 1.0f) <= 0.5f;
}

QVAnim* Actor::ChooseSliceDeathAnim() {
    ActorDescriptor* d = Descriptor();
    if (!d) return nullptr;
    if (!d->bHasSliceDeathAnims) return d->anims.pDeath;
    // The search starts at a random entry and wraps, taking the first animation present: a start
    // of 3 tries 3, 4, 0, 1, 2. The modulo also folds a drawn 5 back to 0. If all five are
    // missing, the ordinary death is used.
    const int start = QVRand_Int(&gViewSeed, 0, 5);
    for (int k = 0; k < 5; k++)
        if (QVAnim* a = d->anims.pSliceDeathLG[(start + k) % 5]) return a;
    return d->anims.pDeath;
}

const char* Actor::CheckForACollisionProperty(QVPhysicsActor* pPhysicsActor) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !t->bDisableCollisionsBetweenCollisionProperties) return nullptr;
    for (int i = 0; i < t->iCollisionPropertyCount; i++) {
        const char* name = t->pCollisionPropertyList[i];
        Property* p = name ? FindProperty(name) : nullptr;
        // The first listed property that owns this physics actor decides, and its name comes from
        // the template's list, not from a copy.
        if (p && p->GetPhysicsActor() == pPhysicsActor) return name;
    }
    return nullptr;
}

void Actor::EnableCheatMove() { SetState(ACTORSTATE_CheatMove, false, false); }
void Actor::DisableCheatMove() { SetState_IdleWalkRunJumpAttackFall(); }

AnimatorLayer* Actor::CreateAnimationLayer(const char* name) { return pAnimator ? pAnimator->CreateLayer(name) : nullptr; }
QVAnimScript* Actor::GetAnimActor() { return pAnimator ? pAnimator->pAnimScr : nullptr; }
// The result points inside the targetting object, so it must not be kept beyond that object's
// life.
TargetDataAttack* Actor::GetRangedTargetData() { return pTargetting ? &pTargetting->targetDataRanged : nullptr; }
