/*
 * Runs the body of a hovering boss: resolves its animations from template data, drives its four
 * jets, moves it and decides what each kind of damage does. The actor's own machine is held in one
 * override state; State_Override_Update steps a second machine, whose states decide the behaviour,
 * and SetOrvanState is the way into them. The damage handler reads the current state to choose
 * between ignoring a hit, taking health and forcing a new state. The descriptor owns the animation
 * table and the flame model that the boosters share, so it has to outlive them. LoadDone has to
 * run before state requests can take effect.
 */
#include "game/Entities/BossFight/OrvanDrask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Abilities/HoverAbility.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Properties/Property.h"
#include "game/Messages/MsgListType.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// Optional emitters are looked up by name and may be null, so the test here lets callers send
// without checking. The message lives on the stack and is gone once the call returns.
void SendTo(Property* p, int id) {
    if (!p) return;
    QVMessage m{id, nullptr};
    p->Message(&m);
}

QVVector3 Unit(QVVector3 v) {
    v.Normalize();
    return v;
}

QVAnim* FindOr(const ActorDescriptor* d, const char* name) { return name ? d->FindAnim(name) : nullptr; }

}  // namespace

// ---- descriptor --------------------------------------------------------------

bool OrvanDraskDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW OrvanDraskTemplateReflect); }

// The static_cast is unchecked: it relies on CreateReflect having adopted an
// OrvanDraskTemplateReflect for this descriptor.
const OrvanDraskTemplateReflect* OrvanDraskDescriptor::Data() const {
    return static_cast<const OrvanDraskTemplateReflect*>(ActorTemplate());
}

// Resolves names to animations once, so that the states work with pointers. A missing record, a
// short list or a null name leaves null in its slot, which users of the table have to expect.
void OrvanDraskDescriptor::LoadDone() {
    ActorDescriptor::LoadDone();
    // The 39 slots are 12 for hover, 12 for move and 3 for each of the five single sets. The
    // offsets below have to add up to the same total, so a new set means changing the size here,
    // the fill and the offsets together.
    m_pAnimTable = static_cast<QVAnim**>(QVH_ALLOC(39 * sizeof(QVAnim*), __FILE__, __LINE__));
    std::fill(m_pAnimTable, m_pAnimTable + 39, nullptr);
    ppHoverAnims = m_pAnimTable;
    ppMoveAnims = m_pAnimTable + 12;
    ppFallAnims = m_pAnimTable + 24;
    ppShieldAnims = m_pAnimTable + 27;
    ppMissileAnims = m_pAnimTable + 30;
    ppHarpoonAnims = m_pAnimTable + 33;
    ppChargeAnims = m_pAnimTable + 36;
    const OrvanDraskTemplateReflect* t = Data();
    if (!t) return;
    // Only the entries the data gives: a short list leaves its animations out.
    for (int i = 0; i < 4; i++) {
        if (const HoverAnims* h = OrvanDrask_Entry(t->pHoverAnims, t->haCount, i)) {
            // Each set takes three neighbouring slots in the order start, loop, end: the loop of
            // set 2 is at 2 * 3 + 1 = 7.
            ppHoverAnims[i * 3] = FindOr(this, h->pStart);
            ppHoverAnims[i * 3 + 1] = FindOr(this, h->pLoop);
            ppHoverAnims[i * 3 + 2] = FindOr(this, h->pEnd);
        }
        if (const VD_MoveAnims* m = OrvanDrask_Entry(t->pMoveAnims, t->iMoveAnimsCount, i)) {
            ppMoveAnims[i * 3] = FindOr(this, m->pStart);
            ppMoveAnims[i * 3 + 1] = FindOr(this, m->pLoop);
            ppMoveAnims[i * 3 + 2] = FindOr(this, m->pEnd);
        }
    }
    auto triple = [&](QVAnim** out, const char* a, const char* b, const char* c) {
        out[0] = FindOr(this, a);
        out[1] = FindOr(this, b);
        out[2] = FindOr(this, c);
    };
    if (const VD_MoveAnims* f = OrvanDrask_Entry(t->pFallAnims, t->iFallAnimsCount, 0)) triple(ppFallAnims, f->pStart, f->pLoop, f->pEnd);
    if (const VD_ShieldAnims* s = OrvanDrask_Entry(t->pShieldAnims, t->iShieldAnimsCount, 0))
        triple(ppShieldAnims, s->pIdle, s->pLight, s->pHeavy);
    if (const VD_MoveAnims* c = OrvanDrask_Entry(t->pChargeAnims, t->iChargeAnimsCount, 0))
        triple(ppChargeAnims, c->pStart, c->pLoop, c->pEnd);
    pMeleeAnim = FindOr(this, t->pAnimName_Melee);
    pMeleeTakeOffAnim = FindOr(this, t->pAnimName_MeleeTakeoff);
    // Drops the flinch animations that the base LoadDone may have filled in. Left and right come
    // back only with a flinch record; the back one is looked up separately below.
    anims.pFlinchLeft = anims.pFlinchRight = anims.pFlinchBack = nullptr;
    if (const Gattling* g = OrvanDrask_Entry(t->pGattling, t->iGattlingCount, 0)) {
        pGattlingStart = FindOr(this, g->pStart);
        pGattlingLoop = FindOr(this, g->pLoop);
        pGattlingEnd = FindOr(this, g->pEnd);
    }
    if (const Stunned* s = OrvanDrask_Entry(t->pStunned, t->iStunnedCount, 0)) pStunnedAnim = FindOr(this, s->pAnimName);
    if (const Shock* s = OrvanDrask_Entry(t->pGroundShockWave, t->iGroundShockWaveCount, 0)) {
        pShockWaveAnim = FindOr(this, s->pAnimName);
        pShockWaveLaunchAnim = FindOr(this, s->pAnimLaunchName);
    }
    if (const ChameleonAttack* c = OrvanDrask_Entry(t->pChameleon, t->iChameleonCount, 0)) {
        pChameleonAttack_Start = FindOr(this, c->pAnimName_Start);
        pChameleonAttack_Loop = FindOr(this, c->pAnimName_Loop);
        pChameleonAttack_End = FindOr(this, c->pAnimName_End);
        // The missile shower has no animation name of its own: it shares the start of the
        // chameleon attack and stays null without that record.
        pMissileShower = pChameleonAttack_Start;
    }
    if (const Graple* g = OrvanDrask_Entry(t->pGraple, t->iGrappleCount, 0)) {
        pGrapleOutAnim = FindOr(this, g->pOut);
        pGrapleInAnim = FindOr(this, g->pIn);
        pGrapleThrowAnim = FindOr(this, g->pThrow);
    }
    if (const Missile* m = OrvanDrask_Entry(t->pMissile, t->iMissileCount, 0)) triple(ppMissileAnims, m->pAnimStart, m->pAnimLoop, m->pAnimStop);
    if (const Harpoon* h = OrvanDrask_Entry(t->pHarpoon, t->iHarpoonCount, 0)) triple(ppHarpoonAnims, h->pStart, h->pLoop, h->pEnd);
    if (const Flinch* f = OrvanDrask_Entry(t->pFlinch, t->iFlinchCount, 0)) {
        anims.pFlinchLeft = FindOr(this, f->pLeft);
        anims.pFlinchRight = FindOr(this, f->pRight);
    }
    anims.pFlinchBack = FindOr(this, t->pAnimName_FlinchBack);
    anims.pCharge = FindOr(this, t->pAnimName_Charge);
    pHoverUpAnim = FindOr(this, t->pAnimName_HoverUp);
    if (QVModel_IsAvailable("FX_VDBooster")) pFootBooster = QVModel_Create("FX_VDBooster", nullptr, 0, nullptr);
}

// The seven set pointers point into the one table, so they are cleared with it. Clearing the flame
// and the table as well makes a second call harmless.
void OrvanDraskDescriptor::Deinit() {
    ActorDescriptor::Deinit();
    if (pFootBooster) QVModel_Destroy(pFootBooster);
    pFootBooster = nullptr;
    if (m_pAnimTable) QVH_FREE(m_pAnimTable, __FILE__, __LINE__);
    m_pAnimTable = nullptr;
    ppHoverAnims = ppMoveAnims = ppFallAnims = ppShieldAnims = ppMissileAnims = ppHarpoonAnims = ppChargeAnims = nullptr;
}

// ---- boosters ----------------------------------------------------------------

VDBooster::VDBooster(GameEntity* owner, QVModel* flame, const char* refName, bool foot, int number)
    : pModel(flame), pParentModel(owner->pModel), pOwner(owner), bFoot(foot) {
    // Random starting phases, drawn separately for each axis, keep the four flames from flickering
    // in step. The range of 0 to 7 covers a little more than one full turn of the sine (about
    // 6.28).
    vSinScale = QVVector3(QVRand_Float(&gViewSeed, 0.0f, 7.0f), QVRand_Float(&gViewSeed, 0.0f, 7.0f),
                          QVRand_Float(&gViewSeed, 0.0f, 7.0f));
    iRefPtIdx = pParentModel ? QVModel_GetRefPointIndex(pParentModel, refName) : -1;
    char name[32];
    // The number is padded to two digits, so foot jet 1 looks for "BoosterFootPS01" and
    // "BoosterFootLargePS01". The large emitter stays null on the other jets.
    snprintf(name, sizeof name, foot ? "BoosterFootPS%.2d" : "BoosterPS%.2d", number);
    pEmitter = owner->FindProperty(name);
    if (foot) {
        snprintf(name, sizeof name, "BoosterFootLargePS%.2d", number);
        pEmitterLarge = owner->FindProperty(name);
    }
}

// Switching on starts only the normal emitter; the large one follows the extra thrust in Update.
// Switching off has to stop both, because Update returns early for a disabled booster and would
// leave the large one running.
void VDBooster::Enable(bool on) {
    bEnabled = on;
    if (on) {
        SendTo(pEmitter, MSG_On);
        return;
    }
    SendTo(pEmitter, MSG_Off);
    SendTo(pEmitterLarge, MSG_Off);
}

void VDBooster::Update() {
    if (!bEnabled) return;
    // The phases advance 10 radians a second, which makes one flicker last about 0.63 seconds.
    const float step = 10.0f * gUpdateTimeDelta;
    vSinScale.x += step;
    vSinScale.y += step;
    vSinScale.z += step;
    if (pEmitterLarge) {
        SendTo(pEmitterLarge, fExtraBoostScalar > 0.0f ? MSG_On : MSG_Off);
    }
    // Extra thrust fades by 2 a second, so a full boost of 1 is gone after half a second. The
    // emitter was told before the fade, so it gets its Off on the update after the value reaches
    // zero.
    fExtraBoostScalar = std::max(0.0f, fExtraBoostScalar - 2.0f * gUpdateTimeDelta);
}

// Draws the flame for foot jets while extra thrust remains. The index test matters: a missing
// model or reference point leaves -1.
void VDBooster::Draw() {
    if (!bFoot || !bEnabled || fExtraBoostScalar <= 0.0f || !pModel || !pParentModel || iRefPtIdx < 0) return;
    Matrix m;
    QVModel_CalculateRefPointWorldMatrix(pParentModel, iRefPtIdx, &m);
    const float e = fExtraBoostScalar;
    // The flame grows mostly along its third axis: with full thrust and the sines at zero the
    // scales are 1.5, 1.5 and 3. Each axis swings by 0.2 around that.
    const float s[3] = {1.0f + 0.2f * std::sin(vSinScale.x) + 0.5f * e, 1.0f + 0.2f * std::sin(vSinScale.y) + 0.5f * e,
                        1.0f + 0.2f * std::sin(vSinScale.z) + 2.0f * e};
    // Rows 0 to 2 are the flame's own axes, so scaling them stretches it in its local space; row
    // 3, the position, is left alone and the flame stays on its jet.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m.m[r][c] *= s[r];
    QVModel_SetWorldMatrix(pModel, m);
    QVModel_Draw(pModel, nullptr);
}

// ---- the actor -----------------------------------------------------------------

const char* const OrvanDrask::StateNames[STATE_Max] = {
    "Idle",   "Move",     "Stunned",      "Shield",     "Shock",  "Flinch",   "Launch",        "Hover",
    "HoverIdle", "Land",  "Emote",        "Fall",       "ShockLaunch", "HoverUp", "HoverFlinch", "Melee",
    "Gattling", "Charge", "Chameleon",    "Graple",     "Missile", "MissileShower", "InvisMove", "Harpoon"};

bool OrvanDrask::CreateReflect() {
    pReflect = QV_NEW OrvanDraskReflect;
    return pReflect != nullptr;
}

OrvanDraskDescriptor* OrvanDrask::OrvanDescriptor() const {
    // The cast reads the descriptor's own header; kept, a frame reads only the boss.
    const QVPropDescriptor* d = pDescriptor;
    if (d != m_pDescriptorFrom) {
        m_pDescriptorFrom = d;
        m_pOrvanDescriptor = d ? dynamic_cast<OrvanDraskDescriptor*>(const_cast<QVPropDescriptor*>(d)) : nullptr;
    }
    return m_pOrvanDescriptor;
}

// Keeps the result of the cast together with the pointer it came from. A record of another class
// is remembered as null too, so a failed cast is not tried again each time.
const OrvanDraskTemplateReflect* OrvanDrask::Data() const {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t != m_pTypeDataFrom) {
        m_pTypeDataFrom = t;
        m_pTypeData = t ? dynamic_cast<const OrvanDraskTemplateReflect*>(t) : nullptr;
    }
    return m_pTypeData;
}

// The type tag is compared first, so the costlier dynamic_cast runs only for actions that carry
// the boss's tag. Callers get null while the brain is missing or busy with something else.
OrvanDrask_Action* OrvanDrask::FightGoal() const {
    AIAction* a = pAIBrain ? pAIBrain->pCurrentAction : nullptr;
    return a && a->m_type == AIACTION_OrvanDrask ? dynamic_cast<OrvanDrask_Action*>(a) : nullptr;
}

void OrvanDrask::LoadDone() {
    // The boss's machine is made before Actor::LoadDone, since SetOrvanState silently drops
    // requests while there is none.
    m_pSubSM = QV_NEW ::StateMachine<OrvanDrask>;
    m_pSubSM->Init();
    m_pSubSM->pInstance = this;
    m_pSubSM->pStates = m_states;
    Actor::LoadDone();
    OrvanDraskDescriptor* d = OrvanDescriptor();
    QVModel* flame = d ? d->pFootBooster : nullptr;
    // The booster constructor reads the owner's model and searches its properties at once, so
    // these are made after the base class has loaded. The flame is only borrowed from the
    // descriptor and may be null.
    pBoosters[0] = QV_NEW VDBooster(this, flame, "r_Foot_Jet01", true, 1);
    pBoosters[1] = QV_NEW VDBooster(this, flame, "r_Foot_Jet02", true, 2);
    pBoosters[2] = QV_NEW VDBooster(this, flame, "R_JET01", false, 1);
    pBoosters[3] = QV_NEW VDBooster(this, flame, "R_JET02", false, 2);
    m_lveModifier = m_AnimSpeedModifier = 1.0f;
    m_currentHoverAnim = 0;
    m_moveDistance = m_amountDamage = m_lastDamage = m_otherTimer = m_pauseToHover = 0.0f;
    m_stateStartPosition = m_positionModifier = m_movePos = m_groundSlamDir = m_targetPos = QVVector3::zero;
    m_bHitActor = m_bFireMissiles = m_bRetract = m_bUseElectricity = m_bAttach = false;
    m_blockCount = 0;
    m_attachMatrix = Matrix::identity;
    AttachedItem* slot8 = pAttachments ? GetItem(ItemLocation_Slot8) : nullptr;
    // The shield is whatever BlasterShield sits in slot 8. An empty slot or an item of another
    // class gives null, and each use of pShield tests for that.
    pShield = slot8 ? dynamic_cast<BlasterShield*>(slot8) : nullptr;
    if (pShield) pShield->Deactivate();
    m_pEmoteAnim = nullptr;
    m_stateFlagsOn &= ~kEmotingFlag;
    if (pCloakingAbility) {
        pCloakingAbility->m_bLockDecloaked = true;
        pCloakingAbility->m_state = CloakingAbility::Visible;
        pCloakingAbility->m_fCloakLevel = 0.0f;
    }
    if (pTurretAbility) {
        pTurretAbility->SetControlStatus(false);
        pTurretAbility->SetTargetMode(0);
    }
    const OrvanDraskTemplateReflect* t = Data();
    m_meleeSubObject = t && t->pMeleeSubObject && pModel ? QVModel_GetSubObjectIndex(pModel, SOT_Mesh, t->pMeleeSubObject) : -1;
    if (d && d->anims.pAttackIdle) Play(d->anims.pAttackIdle, 0.1f);
    // Reference points can be looked up only on a loaded model, so the boss fills in this
    // descriptor field itself. It is shared by bosses of the same descriptor; -1 means no attach
    // point.
    if (d) d->m_attachRefPoint = t && t->pAttachRefName && pModel ? QVModel_GetRefPointIndex(pModel, t->pAttachRefName) : -1;
}

void OrvanDrask::Resolve() {
    Actor::Resolve();
    EnterOverride();
}

// Goes to the actor's machine directly, because the boss's SetState ignores a request for the
// override state. Both Resolve and Spawn may come here; a boss that is already parked keeps its
// running state.
void OrvanDrask::EnterOverride() {
    if (pSM && pSM->pStates && pSM->iState != ACTORSTATE_Override) pSM->SetState(ACTORSTATE_Override, false);
}

void OrvanDrask::Deinit() {
    Actor::Deinit();
    if (m_pSubSM) {
        m_pSubSM->Reset();
        delete m_pSubSM;
        // With the pointer cleared, OrvanState reads -1 and later state requests are ignored
        // instead of reaching a deleted machine.
        m_pSubSM = nullptr;
    }
    for (VDBooster*& b : pBoosters) {
        delete b;
        b = nullptr;
    }
}

void OrvanDrask::Enable() {
    Actor::Enable();
    // The default start position is 400 units above where the boss is enabled; SetStartPos can
    // replace it afterwards.
    m_stateStartPosition = GetPosition() + QVVector3(0.0f, 400.0f, 0.0f);
    if (!pShield) return;
    pShield->SetState(0, false);
    // The boss's attached items are told to ignore the shield, which would otherwise be one more
    // prop in their way.
    for (int i = ItemLocation_Slot1; i <= ItemLocation_Slot8; i++)
        if (AttachedItem* item = GetItem((ItemLocation)i)) item->SetIgnoreProp(pShield);
}

void OrvanDrask::Update() {
    Actor::Update();
    const bool extra = pAnimator && pAnimator->GetEventState("ExtraBoost") != 0;
    for (VDBooster* b : pBoosters) {
        if (!b) continue;
        b->Update();
        // Set after the booster's update, so the fade does not eat into it: thrust is exactly 1 at
        // the end of each frame in which the animation event is on, and fades once the event
        // stops.
        if (extra) b->fExtraBoostScalar = 1.0f;
    }
}

void OrvanDrask::Draw() {
    Actor::Draw();
    for (VDBooster* b : pBoosters)
        if (b) b->Draw();
}

GameEntity* OrvanDrask::Spawn(const Matrix& m, bool snap, bool noCollisionTest, bool addObstruction) {
    // A boss made by its fight stage is never resolved with a chunk: its own
    // machine starts here, before the new life's idle request reaches it.
    EnterOverride();
    GameEntity* blocker = Actor::Spawn(m, snap, noCollisionTest, addObstruction);
    // A null result means that nothing blocked the spawn. Only then is the cloak reset, so that a
    // new life starts visible even if the last one ended cloaked.
    if (!blocker && pCloakingAbility) {
        pCloakingAbility->m_bLockDecloaked = true;
        pCloakingAbility->m_state = CloakingAbility::Visible;
        pCloakingAbility->m_fCloakLevel = 0.0f;
    }
    return blocker;
}

void OrvanDrask::CopyActor(Actor* other) {
    Actor::CopyActor(other);
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (d && d->anims.pAttackIdle && Finished()) Play(d->anims.pAttackIdle, 0.0f);
}

// Lists the states that count as hovering. The damage rules and the jet sound depend on it, so
// adding a state here also makes it open to being shot down. The missile shower is not in the list
// and has to be named separately where it matters.
bool OrvanDrask::IsHovering() const {
    switch (OrvanState()) {
        case STATE_Hover: case STATE_HoverIdle: case STATE_Emote: case STATE_Melee: case STATE_Chameleon:
        case STATE_Missile: return true;
        default: return false;
    }
}

void OrvanDrask::AIEmote(const char* name, GameEntity*, float) {
    // The taunt waits for the boss to hover idle: it is emoting from the
    // request, and its emote state ends it (the emote action waits on the flag).
    m_pEmoteAnim = pAnimator && name ? pAnimator->FindAnim(name) : nullptr;
    // A name that finds no animation requests no taunt: the flag is left as it was.
    if (m_pEmoteAnim) m_stateFlagsOn |= kEmotingFlag;
}

void OrvanDrask::UpdateEmote() {}

// Translates the actor's state requests into the boss's own states. Unlisted requests are dropped,
// which keeps the actor's machine parked in the override state. Death and cutscenes do go to the
// actor, and an idle request during a cutscene goes there too, as that is the way out of it.
void OrvanDrask::SetState(int s, bool reenter, bool switchDirection) {
    switch (s) {
        case ACTORSTATE_Idle:
            if (pSM && pSM->iState == ACTORSTATE_Cutscene) Actor::SetState(ACTORSTATE_Idle, reenter, switchDirection);
            else SetOrvanState(STATE_Idle);
            return;
        case ACTORSTATE_WalkRunStart:
        case ACTORSTATE_WalkRun: SetOrvanState(STATE_Move); return;
        case ACTORSTATE_Death:
        case ACTORSTATE_Dead:
        case ACTORSTATE_Cutscene: Actor::SetState(s, reenter, switchDirection); return;
        default: return;
    }
}

void OrvanDrask::SetOrvanState(State s, bool force) {
    if (!m_pSubSM) return;
    // The state is compared before and after, so a refused request or a forced restart of the same
    // state writes no line.
    const int before = m_pSubSM->iState;
    m_pSubSM->SetState(s, force);
    if (before == m_pSubSM->iState) return;
    // The boss's moves that a player sees, a line each.
    const char* what = nullptr;
    switch (s) {
        case STATE_Launch: what = "launches"; break;
        case STATE_Fall: what = "falls"; break;
        case STATE_Gattling: what = "fires its gattling"; break;
        case STATE_Charge: what = "charges"; break;
        case STATE_Graple: what = "throws its grapple"; break;
        case STATE_Harpoon: what = "fires its harpoon"; break;
        case STATE_Missile: what = "fires its missiles"; break;
        case STATE_MissileShower: what = "showers missiles"; break;
        case STATE_InvisMove: what = "moves unseen"; break;
        case STATE_Stunned: what = "lies stunned"; break;
        case STATE_Shield: what = "raises its shield"; break;
        case STATE_Shock: what = "shocks the ground"; break;
        default: break;
    }
    if (what) OSReport("OrvanDrask: %s %d %s\n", QVProp_TypeName(this), LogID(), what);
}

void OrvanDrask::State_Override_Enter() {
    SetPrimaryWeapon(ItemType_AnyProjectile);
    const QVVector3 p = GetPosition();
    // A boss on the floor, or within 0.1 unit of the world origin (squared length below 0.01),
    // begins by launching; one that is already in the air goes straight to hovering.
    SetOrvanState(p.MagSquared() < 0.01f || OnFloor() ? STATE_Launch : STATE_Hover);
}

void OrvanDrask::State_Override_Update() {
    // The sound is chosen before the boss's machine steps, so a state change made in this frame is
    // heard from the next one.
    if (IsHovering()) JetPackSoundOn();
    else JetPackSoundOff();
    if (m_pSubSM) m_pSubSM->Update();
    if (pHoverAbility) pHoverAbility->UpdateRefPoints();
}

void OrvanDrask::State_Override_Exit() {
    JetPackSoundOff();
    EnableBoosters(false);
    if (m_pSubSM) m_pSubSM->Exit();
}

// Builds this frame's displacement from the animation and the pending correction. An override of
// -1 means that the state's own move type counts. Type 3 uses the animation's motion, type 0
// leaves just the correction, and other types are handed to the actor whole, without the
// correction.
void OrvanDrask::Move_PostASMUpdate() {
    const int moveType = m_iMoveTypeOverride != -1 ? m_iMoveTypeOverride : GetStateData()->iMoveType;
    QVVector3 delta = QVVector3::zero;
    if (moveType == 3) {
        if (pAnimator && pLocalToWorld) {
            const QVVector3 lve = pAnimator->pLVE ? *pAnimator->pLVE : QVVector3::zero;
            const Matrix& m = *pLocalToWorld;
            // Turns the animation's local motion into world space with the three axis rows. The
            // position row is left out because this is a displacement, not a point.
            delta = QVVector3(lve.x * m.m[0][0] + lve.y * m.m[1][0] + lve.z * m.m[2][0],
                              lve.x * m.m[0][1] + lve.y * m.m[1][1] + lve.z * m.m[2][1],
                              lve.x * m.m[0][2] + lve.y * m.m[1][2] + lve.z * m.m[2][2]) *
                    m_AnimSpeedModifier;
        }
    } else if (moveType != 0) {
        Actor::Move_PostASMUpdate();
        return;
    }
    if (m_positionModifier.MagSquared() > 0.01f) {
        // Pays out the correction in shrinking steps: at 30 frames a second k is 0.05 and the step
        // is 1 - 0.95 * 0.95 = 0.0975 of what is left. What is paid is subtracted, so the total
        // stays exact. The limit of 1 makes a very long frame pay the whole rest; a larger k could
        // overshoot or turn the step backwards.
        const float k = std::min(1.5f * gUpdateTimeDelta, 1.0f);
        const QVVector3 step = m_positionModifier * (1.0f - (1.0f - k) * (1.0f - k));
        m_positionModifier = m_positionModifier - step;
        delta = delta + step;
    }
    if (pMovementObject) pMovementObject->Move(delta, false);
    // A frame of zero length keeps the last velocity instead of dividing by zero.
    if (gUpdateTimeDelta > 0.0f) vVelocity = delta * (1.0f / gUpdateTimeDelta);
}

// ---- messages ------------------------------------------------------------------

void OrvanDrask::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_Damage: MessageHandler_OrvanDamage(static_cast<MsgDamage*>(msg)); return;
        case MSG_Hit: {
            GameEntity* e = static_cast<MsgEntity*>(msg)->pEntity;
            // Notes that a primary weapon touched an actor, for the boss's states to read; the
            // message still goes on to the actor's handler.
            if (e && e->IsActor() && IsItemPrimary(activeItem)) m_bHitActor = true;
            break;
        }
        case MSG_AreYouAttackable: {
            const int s = OrvanState();
            // Close attacks are allowed only while the boss is stunned, behind its shield or
            // fallen and on the floor. In other states the attack types are cleared.
            const bool open = s == STATE_Stunned || s == STATE_Shield || (s == STATE_Fall && OnFloor());
            if (!open) static_cast<MsgAreYouAttackable*>(msg)->uAttackTypes = 0;
            return;
        }
        case MSG_FindAttackTarget:
            // A fully cloaked boss does not answer the search for targets; one that is still
            // fading does.
            if (pCloakingAbility && pCloakingAbility->m_state == CloakingAbility::Cloaked) return;
            GameEntity::MessageHandler_FindAttackTarget(static_cast<MsgFindAttackTarget*>(msg));
            return;
        case MSG_AttackIntent: {
            MsgAttackIntent* m = static_cast<MsgAttackIntent*>(msg);
            const OrvanDraskTemplateReflect* t = Data();
            if (m->m_pAttacker && !m->m_pAttacker->IsActor() && t && t->bUseShieldWhenInAir) {
                const int s = OrvanState();
                // Against a projectile or other non-actor, the shield goes up during missiles
                // while fewer than two hits have been blocked, and at any time during the shower.
                // With the count at 2 it stays down, so the third explosion can bring the boss
                // down.
                if (pShield && ((m_blockCount < 2 && s == STATE_Missile) || s == STATE_MissileShower)) pShield->Activate();
                return;
            }
            MessageHandler_AttackIntent(m);
            return;
        }
        case MSG_ReSpawn:
            if (pCloakingAbility) {
                // Starts the cloak at full level and updates the ability once at once, before the
                // unseen move begins.
                pCloakingAbility->m_state = CloakingAbility::Cloaking;
                pCloakingAbility->m_fCloakLevel = 1.0f;
                pCloakingAbility->Update();
            }
            SetOrvanState(STATE_InvisMove);
            return;
        default: break;
    }
    Actor::Message(msg);
}

// The template's list names the damage types that work; others are refused. Without a record
// nothing hurts the boss.
bool OrvanDrask::CanTakeDamage(int type) const {
    const OrvanDraskTemplateReflect* t = Data();
    if (!t) return false;
    for (int i = 0; i < t->damageCount; i++)
        if (t->pDamageType[i] == type) return true;
    return false;
}

// Points from the boss to the sender. A sender at the same spot gives zero, since such a vector
// cannot be normalised; with no sender the hit counts as coming from behind.
void OrvanDrask::SetHitDirection(GameEntity* sender) {
    if (sender) {
        QVVector3 d = sender->GetPos() - GetPosition();
        hitDirection = d.MagSquared() > 1e-12f ? Unit(d) : QVVector3::zero;
    } else {
        hitDirection = GetFacing() * -1.0f;
    }
}

// Takes a positive amount and measures the loss from the health itself, so the log shows what was
// really taken, and nothing if the health did not fall.
void OrvanDrask::Hurt(float v, int type) {
    const float before = m_health;
    AlterHealth(-v, type);
    if (m_health < before)
        OSReport("OrvanDrask: %s %d took %g damage (%s): health %g -> %g\n", QVProp_TypeName(this), LogID(), before - m_health,
                 Reflect_DumpEnumText(type, DamageTypeTable, DamageTypeFlags).c_str(), before, m_health);
}

void OrvanDrask::MessageHandler_OrvanDamage(MsgDamage* msg) {
    // Health before the hit, kept for the reward at the end.
    const float H = m_health;
    // Recorded before the type check, so even a hit that does nothing changes who is credited.
    if (msg->pSender && msg->pSender->IsActor()) m_hLastActorToDamageThisActor = static_cast<Actor*>(msg->pSender);
    if (!CanTakeDamage((int)msg->type)) return;
    // Not null from here on: CanTakeDamage has already returned false for a boss without a record.
    const OrvanDraskTemplateReflect* t = Data();
    const float X = msg->fDamageValue, M = GetMaxHealth();
    const int s = OrvanState();
    const bool hovering = IsHovering();
    auto sameTeam = [&]() {
        GameEntity* o = msg->pOwner;
        return o && o->pTeamData && pTeamData && o->pTeamData->pTeam && o->pTeamData->pTeam == pTeamData->pTeam;
    };
    switch (msg->type) {
        case DamageType_WorldCollision:
            if (s == STATE_Emote || s == STATE_Graple) {
                SetHitDirection(msg->pSender);
                // A crash during a taunt or grapple costs a fifth of full health whatever the
                // message says: 100 of 500.
                Hurt(M / 5.0f, (int)msg->type);
                SetOrvanState(STATE_Flinch);
            }
            break;
        case DamageType_Explosion:
        case DamageType_RocketExplosion:
            if (t->bSabotageType) {
                // This type is hurt only by explosives whose owner is on its own team, and not by
                // ones it sent itself. Ignoring hits during the flinch stops one mishap from
                // counting several times.
                if (sameTeam() && s != STATE_Flinch && msg->pSender != this) {
                    SetHitDirection(msg->pSender);
                    Hurt(0.2f * M, (int)msg->type);
                    SetOrvanState(STATE_Flinch);
                }
            } else if (t->bBlockMissile) {
                if (hovering && s != STATE_Chameleon && s != STATE_Emote) {
                    // The first two hits only make the boss flinch; the third resets the count,
                    // does its damage and knocks the boss out of the air.
                    if (++m_blockCount >= 3) {
                        m_blockCount = 0;
                        Hurt(X, (int)msg->type);
                        SetOrvanState(STATE_Fall);
                    } else {
                        SetOrvanState(STATE_Flinch);
                    }
                }
            } else if (hovering && s != STATE_Chameleon) {
                Hurt(X, (int)msg->type);
                SetOrvanState(STATE_Fall);
            }
            break;
        case DamageType_Blade:
            if (t->bSabotageType) {
                if (sameTeam() && s != STATE_Flinch) {
                    SetHitDirection(msg->pSender);
                    Hurt(0.2f * M, (int)msg->type);
                    SetOrvanState(STATE_Flinch);
                }
            } else if (s == STATE_Stunned) {
                // The first blow on the stunned boss counts in full and brings up the shield, so
                // the blows that follow take the halved branch below.
                Hurt(X, (int)msg->type);
                SetOrvanState(STATE_Shield);
            } else if (s == STATE_Shield) {
                Hurt(0.5f * X, (int)msg->type);
                // Halved damage also wears the shield down. With a stun damage of 40, two blows of
                // 20 add 10 each, and the shield shrinks to 1 - 20 / 40 = 0.5.
                m_amountDamage += 0.5f * X;
                const Stunned* st = OrvanDrask_Entry(t->pStunned, t->iStunnedCount, 0);
                const float full = st ? st->damage : 0.0f;
                // A stun record without damage leaves the shield used up at once, not divided by zero.
                if (pShield) pShield->Shrink(1.0f - (full > 0.0f ? std::min(1.0f, m_amountDamage / full) : 1.0f));
            } else if ((s == STATE_HoverIdle || s == STATE_Emote) && t->bStationaryType) {
                Hurt(X, (int)msg->type);
                SetOrvanState(STATE_Fall);
            }
            break;
        case DamageType_Blaster:
            if (s == STATE_Melee) break;
            // Blaster hits use the template's damage, not the message's. Hits while hovering add
            // up until 50 brings the boss down: at 10 each, the fifth does it. The shield's wear
            // uses the same counter, so a change to one affects the other.
            if (hovering) m_amountDamage += t->damageFromBlasters;
            Hurt(t->damageFromBlasters, (int)msg->type);
            if (m_amountDamage >= 50.0f) SetOrvanState(STATE_Fall);
            break;
        case DamageType_EMP:
            Hurt(X, (int)msg->type);
            if (hovering || s == STATE_MissileShower) SetOrvanState(STATE_Fall);
            break;
        default: break;
    }
    Actor* last = m_hLastActorToDamageThisActor.IsValid() ? m_hLastActorToDamageThisActor.pActor : nullptr;
    if (last && last->pPlayerInfo && last->pPlayerInfo->m_pForcePower && M > 0.0f) {
        // Force points are paid as the health goes, in proportion to the share lost: 250 of 1000
        // with an award of 40 gives 10. The fraction is cut off, so very small hits may pay
        // nothing. They go to the last actor recorded, who need not be the sender of this hit.
        const int points = (int)((H - m_health) / M * (float)t->iForceAwardedFromDeath);
        if (PlayerProgressData* p = last->pPlayerInfo->GetPlayerProgressData()) p->AdjustForcePoints(points, false, false, true);
    }
}

// ---- shared helpers --------------------------------------------------------------

void OrvanDrask::EnableBoosters(bool on) {
    for (VDBooster* b : pBoosters)
        if (b) b->Enable(on);
}

// Reads an event of the playing animation; it does not test for a floor.
bool OrvanDrask::FindGround() { return pAnimator && pAnimator->GetEventState("Ground") != 0; }

void OrvanDrask::SetTargetYaw() {
    GameEntity* t = pBrain ? pBrain->GetTarget() : nullptr;
    if (!t) return;
    QVVector3 d = t->GetPos() - GetPosition();
    // A target at the boss's own position gives no direction, so the old yaw is kept.
    if (d.MagSquared() <= 1e-12f) return;
    // The class name is needed: this function hides the actor's version that takes a direction.
    Actor::SetTargetYaw(Unit(d));
}

// Shows the ring and then sends the damage to actors around the boss. The two are independent, so
// the damage still goes out without an effects manager.
void OrvanDrask::SpawnShockWave(float, float size, float damage, float force, bool alwaysDamage) {
    if (VISFXManager* fx = VISFXManager::Get()) {
        EffectData e;
        e.mLTW = Matrix::identity;
        const QVVector3 p = GetPosition();
        e.mLTW.m[3][0] = p.x;
        e.mLTW.m[3][1] = p.y;
        e.mLTW.m[3][2] = p.z;
        fx->DoEffect(fx->ResolveEffectID("ShockRing"), e);
    }
    MsgDamage msg(DamageType_ShockWave, this, nullptr, this);
    msg.eFlinchReaction = 9;  // FR_LargeBack
    msg.iAttackFlags = 0x8000;
    msg.fExplosionForce = -1.0f;
    msg.fForce = force;
    msg.bInvulnerabilityOverride = true;
    msg.bAlwaysTakeDamage = alwaysDamage;
    msg.iMekkanType = -1;
    msg.SetDamageAmount(damage);
    const QVVector3 p = GetPosition();
    // The reach is 200 less than the given size, so a size of 700 hits within 500. Callers have to
    // pass more than 200 for a positive reach.
    if (World* w = World::Get()) w->BroadcastMessage(&msg, QVVector4(p.x, p.y, p.z, size - 200.0f), MLT_Actors, this);
}
