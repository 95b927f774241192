// The dance, side-step, disabled and cutscene states, the cutscene messages,
// the two weapon messages cutscene scripts send, and the attack state names.
#include "game/Entities/Actors/States/ActorStatesDance.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "platform/OS.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"

namespace {

constexpr float kBlend = 0.1f;
// Cleared when a cutscene stops, so an actor hidden during the scene is seen again.
constexpr unsigned long long kActorFlagCutsceneHidden = 0x800;

void Play(Actor* a, QVAnim* anim) { GroundPlay(a, anim, 1.0f, kBlend); }

// The set the actor dances, null when its type has none.
const DanceAnims* CurrentDanceSet(Actor* a) {
    const ActorDescriptor* d = a->Descriptor();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    const DanceAbility* dance = a->pDanceAbility;
    // The descriptor's array is indexed using the template's count, so the two records must list
    // the same number of sets.
    if (!d || !d->m_pDanceAnims || !t || !dance || dance->m_danceSet < 0 || dance->m_danceSet >= t->danceSetCount)
        return nullptr;
    return &d->m_pDanceAnims[dance->m_danceSet];
}

// A null set or an index outside it gives null, so callers need no range check of their own.
QVAnim* DanceAnim(const DanceAnims* set, int index) {
    return set && index >= 0 && index < set->animCount ? set->ppAnims[index] : nullptr;
}

void SetWeaponLookAt(Actor* a, bool on) {
    if (a->pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(a->pWeaponLookAtAbility, on);
}

// The first sword slot, -1 when the actor carries no sword.
int SwordSlot(Actor* a) {
    // The search starts at slot 0 and the found slot is written back through the pointer, so slot
    // is meaningful only when the call succeeds.
    int slot = 0;
    return a->pAttachments && a->pAttachments->GetNextItemType(ItemType_Blade, &slot) ? slot : -1;
}

void OverrideWeaponNode(Actor* a, const char* refPoint, int slot) {
    MsgWeaponNodeOverride msg(refPoint, slot);
    a->Message(&msg);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dance: the set's intro, random loop dances until the time runs out (or the
// dancer dies), then its outro.

void Actor::State_Dance_Enter() {
    // Both indices return to 0, the first set and its intro. Without any set the timer is 0 and no
    // animation is found, and the first update leaves the state.
    DanceAbility* d = pDanceAbility;
    if (!d) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    d->m_danceSet = 0;
    d->m_danceAnim = 0;
    d->m_timer = t && t->danceSetCount > 0 ? t->pDanceSet[0].danceTime : 0.0f;
    d->m_bQuit = false;
    ActorReportStep(this, "dances");
    Play(this, DanceAnim(CurrentDanceSet(this), 0));
    SetWeaponLookAt(this, false);
    // A negative mode means the dance has no disco lighting.
    if (d->m_discoMode >= 0)
        if (World* w = World::Get()) w->EnableDiscoMode(d->m_discoMode);
}

void Actor::State_Dance_Update() {
    DanceAbility* d = pDanceAbility;
    const DanceAnims* set = CurrentDanceSet(this);
    if (!d || !set) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    d->m_timer -= gUpdateTimeDelta;
    // This only marks the dance as ending. The animation now playing runs to its end before the
    // outro begins.
    if (d->m_timer <= 0.0f || m_health <= 0.0f) d->m_bQuit = true;
    if (!GroundAnimFinished(this)) return;
    // A set without a loop dance between its intro and outro goes straight to the outro.
    if (set->animCount < 3) d->m_bQuit = true;
    if (d->m_bQuit) {
        // The outro is the last animation of the set. With two, the dance goes from 0 to 1 and
        // then leaves; with one, intro and outro are the same and it leaves after playing once;
        // with none, outro is -1 and it leaves at once.
        const int outro = set->animCount - 1;
        if (d->m_danceAnim == outro || outro < 0) {
            SetState_IdleWalkRunJumpAttackFall();
            return;
        }
        d->m_danceAnim = outro;
    } else {
        d->m_danceAnim = 1 + QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, set->animCount - 2);
    }
    Play(this, DanceAnim(set, d->m_danceAnim));
}

void Actor::State_Dance_Exit() {
    ActorReportStep(this, "stops dancing");
    if (DanceAbility* d = pDanceAbility) {
        // The mode switched off must be the one switched on, so it is reset only afterwards. With
        // -1 stored, the next dance has no disco lighting unless a mode is set for it again.
        if (d->m_discoMode >= 0)
            if (World* w = World::Get()) w->DisableDiscoMode(d->m_discoMode);
        d->m_discoMode = -1;
    }
    SetWeaponLookAt(this, true);
}

// ---------------------------------------------------------------------------
// Side-step: left, right or back, chosen beforehand (at random when not).

void Actor::State_SideStep_Enter() {
    // -1 stands for no choice made. The values run 0 left, 1 right and 2 back, and anything else
    // gives a null animation and no direction in the printed line.
    if (m_sideStepAnim == -1) m_sideStepAnim = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2);
    const ActorAnims& an = GroundAnims(this);
    QVAnim* anim = m_sideStepAnim == 0 ? an.pSSLeft : m_sideStepAnim == 1 ? an.pSSRight : m_sideStepAnim == 2 ? an.pSSBack
                                                                                                            : nullptr;
    Play(this, anim);
    // One line of the run's output for each side-step.
    static const char* const kSides[] = {"to the left", "to the right", "back"};
    OSReport("Actor: %s %d side-steps %s\n", QVProp_TypeName(this), uniqueID,
             m_sideStepAnim >= 0 && m_sideStepAnim <= 2 ? kSides[m_sideStepAnim] : "");
}

void Actor::State_SideStep_Update() {
    SetHeadLookAtTarget(true);
    // The state has no timer: the step lasts exactly as long as its animation.
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_SideStep_Exit() {}

void Actor::SideStep(SideStepAnim anim) {
    // The side must be stored before the state changes, because State_SideStep_Enter reads it. It
    // is stored even when the actor lacks the ability.
    m_sideStepAnim = anim;
    if (HasAbility2(AA2_SideStep)) SetState(ACTORSTATE_SideStep);
}

// ---------------------------------------------------------------------------
// Disabled: a robot cut down to its disabled pose, looping the animation the
// slicing chose; the third lets its leg rails out once.

void Actor::State_Disabled_Enter() {
    // Reset on each entry, so the rails message can go out once for each time the actor is
    // disabled.
    m_bRailsActivated = false;
    OSReport("Actor: %s %d is disabled\n", QVProp_TypeName(this), uniqueID);
}

void Actor::State_Disabled_Update() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->eGameActorType == GAT_HarrierMekkan) AttackSystem_CheckForAnimationEvents();
    UpdateWeapons(true, false, false, false);
    if (m_bDisabledState_iAnimationIndex == 2 && !m_bRailsActivated) {
        if (Property* rails = FindProperty("LegRails")) {
            QVMessage on{MSG_RailOn, this};
            rails->Message(&on);
        }
        // Set even when there is no LegRails property, so the search is not repeated on every
        // update.
        m_bRailsActivated = true;
    }
    // The pose is looked up again each time the animation ends, which makes it loop. A changed
    // index therefore shows only once the current animation has finished.
    if (GroundAnimFinished(this)) {
        const ActorAnims& an = GroundAnims(this);
        const int i = m_bDisabledState_iAnimationIndex;
        Play(this, i == 0 ? an.pDisabledOne : i == 1 ? an.pDisabledTwo : i == 2 ? an.pDisabledThree : nullptr);
    }
    SetHeadLookAtTarget(true);
}

void Actor::State_Disabled_Exit() {}

// ---------------------------------------------------------------------------
// Cutscene: the script's animation drives the model; swords are holstered.

void Actor::State_Cutscene_Enter() {
    if (pAnimator) pAnimator->EnableControls(false);
    if (pAttachments) {
        pAttachments->CutsceneEnable(true);
        const int slot = SwordSlot(this);
        // An actor without a sword skips this; the rest of the cutscene setup still applies.
        if (slot >= 0) {
            TurnBladeOff(false);
            OverrideWeaponNode(this, "r_holster", slot);
        }
    }
    QVMessage cloth{MSG_ResetCloth, this};
    Message(&cloth);
}

// Nothing to do here: while the script runs, the actor's position arrives through
// MessageHandler_CutsceneUpdate.
void Actor::State_Cutscene_Update() {}

// The mirror of State_Cutscene_Enter: controls come back and the sword returns from the holster to
// the hand. The blade is not switched on again here.
void Actor::State_Cutscene_Exit() {
    if (pAnimator) pAnimator->EnableControls(true);
    if (pAttachments) {
        pAttachments->CutsceneEnable(false);
        const int slot = SwordSlot(this);
        if (slot >= 0) OverrideWeaponNode(this, "r_Weapon01", slot);
    }
}

void Actor::MessageHandler_CutsceneStart() {
    // The actor is detached before the script takes over, so that nothing it was attached to goes
    // on moving it.
    Detach(true);
    if (pPlayerInfo && HasAbility2(AA2_HeadLookAt) && pHeadLookAtAbility) pHeadLookAtAbility->SnapOff();
    SetState(ACTORSTATE_Cutscene);
}

void Actor::MessageHandler_CutsceneStop() {
    // Both marks are cleared whether or not the scene set them, so the actor cannot stay invisible
    // after it. The change to idle then runs State_Cutscene_Exit, which gives the controls back.
    gameEntityFlags &= ~GEFLAG_DisableDraw;
    iActorFlags &= ~kActorFlagCutsceneHidden;
    SetState(ACTORSTATE_Idle);
}

void Actor::MessageHandler_CutsceneUpdate() {
    const Matrix* world = pModel ? QVModel_GetWorldMatrix(pModel) : nullptr;
    if (!world) return;
    // Copied by value because the pointer leads into the model, whose matrix may change while the
    // actor is being teleported.
    const Matrix m = *world;
    TeleportTransform(m, true);
    // The movement object holds a position of its own. If it were not moved too, it would still be
    // at the old place when the cutscene ends.
    if (pMovementObject) pMovementObject->Teleport(m.Translation3(), 0x1ff);
}

void Actor::MessageHandler_WeaponNodeOverride(MsgWeaponNodeOverride* msg) {
    // activeItem indexes the slot array directly, so a value outside its range must be turned away
    // here.
    if (!pAttachments || activeItem < 0 || activeItem >= AttachmentManager::kSlots) return;
    pAttachments->m_slot[activeItem].overrideIndex =
        pModel && msg->m_pRefPointName ? Tools_GetMatchingRefPointIndex(pModel, msg->m_pRefPointName) : -1;
}

void Actor::MessageHandler_FireWeapon(MsgFireWeapon* msg) {
    // The weapon is made active before the shot is fired; a location of -1 keeps the current one.
    if (msg->m_itemlocation != -1) ActivateWeapon(msg->m_itemlocation);
    if (pAttachments) pAttachments->FireAtTargetPos(msg->m_pTargetPos);
}

// ---------------------------------------------------------------------------

int ConvertASNToEnum(const char* name) {
    static const struct {
        const char* name;
        int value;
    } kNames[] = {
        {"None", ASN_None},
        {"Blade_Attack_1A", ASN_Blade_Attack_1A},
        {"Blade_Attack_2A", ASN_Blade_Attack_2A},
        {"Blade_Attack_3A", ASN_Blade_Attack_3A},
        {"Blade_Attack_3B", ASN_Blade_Attack_3B},
        {"Blade_Attack_4B", ASN_Blade_Attack_4A},
        {"Sprint_Attack", ASN_Sprint_Attack},
        {"Jump_Attack_End", ASN_Jump_Attack_End},
        {"JumpSlice", ASN_JumpSlice},
        {"JumpKill", ASN_JumpKill},
        {"Spin_Attack", ASN_Spin_Attack},
        {"Slide_Attack_1A", ASN_Slide_Attack_1A},
        {"Slide_Attack_1B", ASN_Slide_Attack_1B},
    };
    if (!name) return ASN_None;
    // The match ignores case and the first entry wins. A null name, an unknown one and "None" all
    // give ASN_None, so a caller cannot tell a misspelt name from a deliberate none.
    for (const auto& n : kNames)
        if (QVString_CaseCompare(name, n.name) == 0) return n.value;
    return ASN_None;
}
