/*
 * Runs a hazard that cycles between On, Off and Disabled and hurts actors inside its damage zones.
 * Each Update applies the start mode once, counts down the current phase, raises or ends warnings
 * and then tracks player deaths. Switches travel as messages the trap sends to itself, so
 * GateEntity sees them too; whether the mode is set before or after such a message decides what
 * the handler does. m_fOnTime and m_fOffTime hold the time left, their ...Set partners the length
 * to reload, and -1 means a phase without end.
 */
#include "game/Entities/LevelProps/TrapProp.h"

#include <math.h>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Regions/DamageRegion.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Properties/Properties.h"
#include "game/Properties/Property.h"
#include "game/QVPhysics/PhysicsDefinition.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVResource.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

const EnumReflect OnOffStatusTable[] = {{"On", On}, {"Off", Off}, {"Disabled", Disabled}, {nullptr, 0}};
const int OnOffStatusFlags = 0;

REFLECT_RECORD_REFLECTALL(Warning, WARNING_FIELDS)
REFLECT_RECORD_REFLECTALL(DamageRegionList, DAMAGEREGIONLIST_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(TrapPropTemplateReflect, TRAPPROPTEMPLATEREFLECT_FIELDS, GateEntityTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(TrapPropReflect, TRAPPROPREFLECT_FIELDS, GateEntityReflect)

namespace {
constexpr float kDeathProtection = 8.0f;
constexpr float kEnemySearchRadius = 1000.0f;
constexpr int kEnemySearchHits = 32;
constexpr int kBoxRefPoint = 2;
constexpr unsigned long long kNoContactSoundFlag = 0x20;

// Null when the manager, the player or a valid actor is absent, so callers need a single check.
Actor* SlotActor(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}
// -1 stands for no actor or no state machine.
int StateOf(Actor* a) { return a && a->pSM ? a->pSM->iState : -1; }
}  // namespace

bool TrapPropDescriptor::CreateReflect() {
    pReflect = QV_NEW TrapPropTemplateReflect;
    return pReflect != nullptr;
}

bool TrapProp::CreateReflect() {
    pReflect = QV_NEW TrapPropReflect;
    return pReflect != nullptr;
}

TrapProp::~TrapProp() { FreeLists(); }

// Frees the two arrays but not the region entities they point to. Pointers and count are cleared,
// so the repeated calls from Prepare, Resolve, Deinit and the destructor do no harm.
void TrapProp::FreeLists() {
    delete[] m_ppDamageRegionList;
    m_ppDamageRegionList = nullptr;
    m_iTotalDamageRegions = 0;
    delete[] m_DamageRegionRefPointIndexList;
    m_DamageRegionRefPointIndexList = nullptr;
}

void TrapProp::Prepare(bool) {
    // Tells the first Update that the start mode has still to be applied.
    m_bStarted = true;
    m_eCurrentMode = Disabled;
    m_fOnTime = m_fOffTime = -1.0f;
    FreeLists();
    m_bActivateOnPropDestruction = false;
    for (int i = 0; i < kTrapMaxWarnings; i++) {
        m_bWarningOn[i] = m_bWarningApplied[i] = false;
        m_fWarningTime[i] = 0.0f;
    }
    m_fOnTimeSet = m_fOffTimeSet = m_fWarningTimeSet = -1.0f;
}

void TrapProp::LoadDone() {
    GateEntity::LoadDone();
    m_bLoopingSound = false;
    bLoopOn = 0;
    Prepare(false);
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    // Must follow Prepare, which clears this flag.
    m_bActivateOnPropDestruction = t && t->bActivateOnPropDestruction;
    m_bPreventDamage[0] = m_bPreventDamage[1] = false;
    m_fPlayerDeathTimer[0] = m_fPlayerDeathTimer[1] = -1.0f;
    // The type's two switch animations, found in the animation script of its
    // first instance (the script comes with the instance's animator).
    auto* d = static_cast<TrapPropDescriptor*>(pDescriptor);
    if (QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr; script && t) {
        if (!d->pDisabledToOnOffAnimation && t->DisabledToOnOffAnimationName)
            d->pDisabledToOnOffAnimation = QVAnimDataSet_FindAnim(script, t->DisabledToOnOffAnimationName);
        if (!d->pOnOffToDisabledAnimation && t->OnOffToDisabledAnimationName)
            d->pOnOffToDisabledAnimation = QVAnimDataSet_FindAnim(script, t->OnOffToDisabledAnimationName);
    }
    QVSound** sounds[] = {&m_TrapOnSound, &m_TrapOffSound, &m_TrapLoopingSound, &m_TrapWarningOnSound,
                          &m_TrapVardanContactSound};
    // Runs parallel to the array of sound pointers above: a new sound needs its entry at the same
    // place in both and a higher loop count below. A missing name leaves its pointer null, which
    // the playing code checks for.
    const char* names[] = {t ? t->pTrapOnSound : nullptr, t ? t->pTrapOffSound : nullptr,
                           t ? t->pTrapLoopingSound : nullptr, t ? t->pTrapWarningOnSound : nullptr,
                           t ? t->pTrapVardanContactSound : nullptr};
    for (int i = 0; i < 5; i++) {
        *sounds[i] = nullptr;
        if (names[i] && GetResourceTracker()) GetResourceTracker()->CreateSound(sounds[i], names[i]);
    }
}

void TrapProp::Deinit() {
    FreeLists();
    GateEntity::Deinit();
}

void TrapProp::Resolve() {
    TrapPropReflect* r = InstanceRecord();
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    if (r) {
        m_fOnTimeSet = m_fOnTime = r->fOnTime;
        m_fOffTimeSet = m_fOffTime = r->fOffTime;
        int total = 0;
        // The names of all lists go into one flat array, so they are counted first. Two lists with
        // 2 and 3 names give a total of 5 and iListIndex values of 0 and 2; CheckDamageRegions
        // uses these starts to find the list an entry came from.
        for (int i = 0; i < r->iDamageRegionCount; i++) total += r->pDamageRegionList[i].iDamageRegionNameCount;
        FreeLists();
        if (total > 0) m_ppDamageRegionList = new GameEntity*[total]();
        m_iTotalDamageRegions = total;
        int k = 0;
        for (int i = 0; i < r->iDamageRegionCount; i++) {
            DamageRegionList& l = r->pDamageRegionList[i];
            l.iListIndex = k;
            for (int j = 0; j < l.iDamageRegionNameCount; j++) m_ppDamageRegionList[k++] = World::Find(l.DamageRegionName[j]);
            // A list without a node name keeps the index it was loaded with.
            if (l.pRefNodeName) l.iRefNodeIndex = pModel ? QVModel_GetRefPointIndex(pModel, l.pRefNodeName) : -1;
        }
    }
    if (t && t->iDamageRegionRefPointNameCount > 0) {
        // Kept parallel to the type's name list. A point the model lacks is stored as -1 and
        // skipped later.
        m_DamageRegionRefPointIndexList = new int[t->iDamageRegionRefPointNameCount];
        for (int i = 0; i < t->iDamageRegionRefPointNameCount; i++) {
            int index = -1;
            if (!pModel || !QVModel_RefPointExists(pModel, t->pDamageRegionRefPointName[i], &index)) index = -1;
            m_DamageRegionRefPointIndexList[i] = index;
        }
    }
    Destructable::Resolve();
}

// Delivered by a direct call, so the handler has finished, and may have changed the mode, when
// this returns.
void TrapProp::SendSelf(int type) {
    QVMessage m{type, nullptr};
    Message(&m);
}

void TrapProp::PlayTrapSound(QVSound* sound) {
    if (!sound) return;
    QVVector3 pos = GetPos();
    sound->Play(&pos);
}

// Accepts null, so callers can pass the descriptor's animations unchecked.
void TrapProp::PlayTrapAnim(QVAnim* anim) {
    if (!anim || !pAnimator || !pAnimator->pAnimScr) return;
    pAnimator->pCurrentSequencer = nullptr;
    pAnimator->pAnimScr->SetAnim(anim, 1.0f, 0.0f, 0, -1);
}

// False for types without bRandomOnOffStart; otherwise true when the roll is above 50.
bool TrapProp::RandomStartOn() const {
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    return t && t->bRandomOnOffStart && QVRand_Int(&gViewSeed, 0, 100) > 50;
}

void TrapProp::Update() {
    GateEntity::Update();
    if (m_TrapLoopingSound) m_TrapLoopingSound->Update(gUpdateTimeDelta);
    const TrapPropReflect* r = InstanceRecord();
    if (m_bStarted && r) {
        const bool wait = m_bActivateOnPropDestruction;
        // With the mode still Disabled from Prepare, both handlers leave it alone, so it is set by
        // hand after the message. This also means that a trap which starts On plays no on sound
        // and starts no loop.
        if (r->StartMode == On && !wait) {
            SendSelf(MSG_TrapOn);
            m_eCurrentMode = On;
        } else {
            SendSelf(MSG_TrapOff);
            // A trap that waits for its destruction is Disabled at first, whatever its StartMode
            // says.
            m_eCurrentMode = r->StartMode == Off && !wait ? Off : Disabled;
        }
        m_bStarted = false;
    }
    ProcessCurrentMode();
    // Comes after the mode step so that warnings are judged by this frame's mode and time left.
    ProcessWarningMode(false);
    ReportMode();
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    if (t && t->bDeathTimerCheck) {
        for (int i = 0; i < 2; i++) {
            Actor* a = SlotActor(i);
            if (!a) continue;
            // Protection runs for 8 seconds from the death, not from the revival. A player who is
            // still dead when it runs out gets a new 8 seconds on the next update.
            if (StateOf(a) == ACTORSTATE_Dead && !m_bPreventDamage[i]) {
                m_bPreventDamage[i] = true;
                m_fPlayerDeathTimer[i] = kDeathProtection;
            } else if (m_bPreventDamage[i]) {
                m_fPlayerDeathTimer[i] -= gUpdateTimeDelta;
                if (m_fPlayerDeathTimer[i] < 0.0f) m_bPreventDamage[i] = false;
            }
        }
    }
}

void TrapProp::ProcessCurrentMode() {
    // Destruction silences a trap, except one that is meant to start by it.
    if (!m_bActivateOnPropDestruction && bPropDestroyed) return;
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    if (pAnimator) {
        // Animation events can switch the trap as well; if both are active, TrapOn wins.
        if (pAnimator->GetEventState("TrapOn"))
            SendSelf(MSG_TrapOn);
        else if (pAnimator->GetEventState("TrapOff"))
            SendSelf(MSG_TrapOff);
    }
    const float dt = gUpdateTimeDelta;
    switch (m_eCurrentMode) {
        case On:
            // The exact value -1 marks an endless phase, so its timer is never touched.
            if (m_fOnTime != -1.0f) {
                m_fOnTime -= dt;
                if (m_fOnTime < 0.0f) {
                    m_fOffTime = m_fOffTimeSet;
                    // The mode changes before the message, so the TrapOff handler finds the trap
                    // already Off: it plays no off sound and does not reload m_fOffTimeSet from
                    // the record. That is why the sound is played below.
                    m_eCurrentMode = Off;
                    SendSelf(MSG_TrapOff);
                    SyncSubObjects(false);
                    // Ends any warning of the finished phase and readies it for the next.
                    ProcessWarningMode(true);
                    PlayTrapSound(m_TrapOffSound);
                    PlayLoopSound(false);
                    if (t && t->bSetToDisableAfterOnTimeFinished) m_eCurrentMode = Disabled;
                }
            }
            // Asked again because the time may have run out just above.
            if (m_eCurrentMode == On) CheckDamageRegions();
            break;
        case Off:
            if (m_fOffTime != -1.0f) {
                m_fOffTime -= dt;
                if (m_fOffTime < 0.0f) {
                    // Has to come before the message, because the TrapOn handler overwrites
                    // m_fOnTimeSet with the record's time.
                    m_fOnTime = m_fOnTimeSet;
                    ProcessWarningMode(true);
                    // Here the mode is still Off when the message goes out, the one mode in which
                    // the TrapOn handler acts.
                    SendSelf(MSG_TrapOn);  // plays the on sound, starts the loop, mode On
                    SyncSubObjects(true);
                    // The handler played the on sound for this switch already:
                    // it plays once per switch.
                    PlayLoopSound(true);
                }
            }
            if (t && t->bEnableDamageRegionsWhenOff) CheckDamageRegions();
            break;
        case Disabled:
            if (m_bActivateOnPropDestruction && bPropDestroyed) {
                // The handler ignores TrapOn while Disabled, so the time and the mode are set
                // here.
                SendSelf(MSG_TrapOn);
                m_fOnTime = m_fOnTimeSet;
                m_eCurrentMode = On;
            }
            break;
        default:
            break;
    }
}

// Starts and ends the warnings that precede a switch. With reset true it starts none, but ends and
// clears those that are on; ProcessCurrentMode calls it that way at each timed switch.
void TrapProp::ProcessWarningMode(bool reset) {
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    const TrapPropReflect* r = InstanceRecord();
    if (!t) return;
    // The warning state lives in arrays of kTrapMaxWarnings entries, so further warnings in the
    // type are ignored.
    for (int i = 0; i < t->iWarningListCount && i < kTrapMaxWarnings; i++) {
        const Warning& w = t->pWarningList[i];
        auto tell = [&](int type) {
            for (int k = 0; k < w.iPropertyNameCount; k++)
                if (Property* p = FindProperty(w.PropertyName[k])) {
                    QVMessage m{type, nullptr};
                    p->Message(&m);
                }
        };
        if (!reset && r) {
            // A warning time given through EnableTrap or StartTrap overrides the lead of every
            // warning in the type.
            const float lead = m_fWarningTimeSet != -1.0f ? m_fWarningTimeSet : w.fTimeStarting;
            const bool inPhase = (m_eCurrentMode == Off && w.ModeStart == Off) || (m_eCurrentMode == On && w.ModeStart == On);
            const float length = m_eCurrentMode == On ? r->fOnTime : r->fOffTime;
            const float left = m_eCurrentMode == On ? m_fOnTime : m_fOffTime;
            // The phase length cancels out: the warning starts once the time left is no more than
            // the lead. With a length of 5 and a lead of 2, 1.9 seconds left gives 3.1 >= 3. An
            // endless phase has -1 left, so a lead of 0 or more warns at once.
            if (inPhase && lead != -1.0f && !m_bWarningOn[i] && length - left >= length - lead) {
                PlayTrapSound(m_TrapWarningOnSound);
                tell(MSG_WarningOn);
                m_bWarningOn[i] = true;
                m_fWarningTime[i] = 0.0f;
            }
        }
        if (!m_bWarningOn[i]) continue;
        if (!(reset && w.fTimeDuration == -1.0f)) m_fWarningTime[i] += gUpdateTimeDelta;
        // m_bWarningApplied keeps MSG_WarningOff from being sent on every later frame.
        // m_bWarningOn stays set after the warning has ended, so it cannot start again before a
        // reset.
        if (reset || (!m_bWarningApplied[i] && m_fWarningTime[i] >= w.fTimeDuration)) {
            m_bWarningApplied[i] = true;
            tell(MSG_WarningOff);
            if (reset) {
                m_bWarningOn[i] = m_bWarningApplied[i] = false;
                m_fWarningTime[i] = 0.0f;
            }
        }
    }
}

void TrapProp::PlayLoopSound(bool on) {
    // Requests that change nothing are dropped, so a handler and the timer code can both ask for
    // the same switch. bLoopOn is the state last asked for, m_bLoopingSound whether a started loop
    // still has to be stopped.
    if (!m_TrapLoopingSound || (bool)bLoopOn == on) return;
    bLoopOn = on;
    if (on) {
        QVVector3 pos = GetPos();
        m_TrapLoopingSound->Play(&pos);
        m_bLoopingSound = true;
    } else if (m_bLoopingSound) {
        const TrapPropTemplateReflect* t = GetTemplateReflect();
        m_TrapLoopingSound->FadeVolume(m_TrapLoopingSound->m_CurrentVolume, t && t->bFadeLoopingSound ? 1.0f : 0.0f, 1.0f);
        m_bLoopingSound = false;
    }
}

// Tests an actor against one box and deals the damage. True means the actor is inside, even if no
// damage was dealt. The chest flag is set for players: it adds the chest as a second test point
// and allows the contact sound to be muted.
bool TrapProp::HurtInZone(Actor* a, const Matrix& inverse, const QVVector3& h, bool chest) {
    const float pad = a->pMovementObject ? a->pMovementObject->fRadius : 0.0f;
    auto inside = [&](const QVVector3& p) {
        // Moving the point into the box's own frame turns a rotated box into three plain range
        // checks. The actor's radius widens each side: a half size of 50 and a radius of 20 accept
        // points up to 70 from the centre.
        const QVVector3 q = QVMath_ApplyMatrix(p, inverse);
        return fabsf(q.x) <= h.x + pad && fabsf(q.y) <= h.y + pad && fabsf(q.z) <= h.z + pad;
    };
    if (!inside(a->GetPos()) && !(chest && inside(a->GetChestPos()))) return false;
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    // A flinching actor is not hit again, which spaces out the hits of a trap that is tested every
    // frame. A damage of -1 means the type deals none.
    if (StateOf(a) == ACTORSTATE_Flinch || !t || t->fDamageToApply == -1.0f) return true;
    // A mounted player is judged by the mount's state flags.
    Actor* rider = chest && m_TrapVardanContactSound ? (a->GetMount() ? a->GetMount() : a) : nullptr;
    const bool quiet = rider && rider->pSM && rider->TestStateFlagsAny(kNoContactSoundFlag);
    if (m_TrapVardanContactSound && !quiet) {
        QVVector3 at = a->GetPos();
        m_TrapVardanContactSound->Play(&at);
    }
    MsgDamage d(DamageType_Region, this, nullptr, nullptr);
    d.SetDamageAmount(t->fDamageToApply);
    a->Message(&d);
    return true;
}

void TrapProp::CheckDamageRegions() {
    const TrapPropTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    // The damage-region entities the placement lists move with the trap: each
    // is tested in the frame of its list's reference point (the trap's own
    // frame when the list names none).
    const TrapPropReflect* r = InstanceRecord();
    // First kind of zone: separate DamageRegion entities, which do their own testing once given a
    // frame.
    for (int k = 0; r && k < m_iTotalDamageRegions; k++) {
        DamageRegion* region = dynamic_cast<DamageRegion*>(m_ppDamageRegionList[k]);
        // Skips entries that are null or of another type.
        if (!region) continue;
        // The trap's damage replaces the region's own.
        region->fDamageToApply = t->fDamageToApply;
        const DamageRegionList* list = nullptr;
        // The last list that starts at or before k owns the entry. With starts 0 and 2, k = 1
        // belongs to the first list and k = 3 to the second. An empty list shares its start with
        // the one after it, and the later one wins.
        for (int i = 0; i < r->iDamageRegionCount; i++)
            if (r->pDamageRegionList[i].iListIndex <= k) list = &r->pDamageRegionList[i];
        if (!list || !pLocalToWorld) continue;
        Matrix m = *pLocalToWorld;
        if (list->iRefNodeIndex >= 0 && pModel) QVModel_CalculateRefPointWorldMatrix(pModel, list->iRefNodeIndex, &m);
        QVVector3 offset = list->vOffset;
        region->CheckForRegionTrigger(&m, &offset, false);
    }
    // Second kind of zone: boxes defined by reference points of the trap's own model.
    if (!pModel || !m_DamageRegionRefPointIndexList) return;
    struct Zone {
        Matrix inverse;
        QVVector3 h;
    } zones[8];
    int zoneCount = 0;
    // At most 8 boxes are used. Their inverse matrices are built once here and shared by all the
    // actors tested below.
    for (int z = 0; z < t->iDamageRegionRefPointNameCount && zoneCount < 8; z++) {
        const int index = m_DamageRegionRefPointIndexList[z];
        const RefPoint* rp = index >= 0 ? QVModel_GetRefPointData(pModel, index) : nullptr;
        if (!rp || rp->type != kBoxRefPoint) continue;
        float s[3];
        PhysRefPoint_GetSizes(pModel, index, s);
        Matrix m;
        QVModel_CalculateRefPointWorldMatrix(pModel, index, &m);
        zones[zoneCount].inverse.InverseSimple(&m);
        // The sizes are full lengths, while HurtInZone wants half of each.
        zones[zoneCount++].h = QVVector3(s[0] * 0.5f, s[1] * 0.5f, s[2] * 0.5f);
    }
    Actor* players[2] = {SlotActor(0), SlotActor(1)};
    // Players are tested against every box, without stopping at the first hit; those under death
    // protection are left out.
    for (int z = 0; z < zoneCount; z++)
        for (int slot = 0; slot < 2; slot++)
            if (players[slot] && !m_bPreventDamage[slot]) HurtInZone(players[slot], zones[z].inverse, zones[z].h, true);
    if (!t->bEffectEnemies || zoneCount == 0) return;
    // Each other actor is tested once a frame, however many players there are
    // and however many of its shapes the search returns; its first zone counts.
    QVCollisionResult hits[kEnemySearchHits];
    const QVVector3 pos = GetPos();
    const int count = QVPhysics_SphereCollide(QVVector4(pos.x, pos.y, pos.z, kEnemySearchRadius), hits,
                                              kEnemySearchHits, nullptr, QVCM_Static | QVCM_Dynamic, 0, nullptr);
    Actor* tested[kEnemySearchHits];
    int testedCount = 0;
    for (int k = 0; k < count && k < kEnemySearchHits; k++) {
        QVProp* p = hits[k].pInfo ? hits[k].pInfo->pProp : nullptr;
        GameEntity* e = p ? dynamic_cast<GameEntity*>(p) : nullptr;
        if (!e || !e->IsActor()) continue;
        Actor* a = static_cast<Actor*>(e);
        // Players count as seen from the start. They had their turn above, and a protected player
        // must not be hurt here as an ordinary actor.
        bool seen = a == players[0] || a == players[1];
        for (int i = 0; i < testedCount && !seen; i++) seen = tested[i] == a;
        if (seen) continue;
        // Cannot overflow: each hit adds one actor at most, and the array is as long as the hit
        // list.
        tested[testedCount++] = a;
        for (int z = 0; z < zoneCount; z++)
            if (HurtInZone(a, zones[z].inverse, zones[z].h, false)) break;
    }
}

void TrapProp::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_TrapOn:
            MessageHandler_TrapOn();
            break;
        case MSG_TrapOff:
            MessageHandler_TrapOff();
            break;
        case MSG_Enable:
            MessageHandler_Enable();
            break;
        case MSG_Disable:
            MessageHandler_Disable();
            // MSG_Disable is not passed on to GateEntity. The handler sends MSG_TrapOff through
            // this method instead when the trap was running.
            return;
        default:
            break;
    }
    GateEntity::Message(msg);
}

void TrapProp::ReportMode() {
    // Logs a change once; several switches within one update show up as the final mode.
    if (m_eCurrentMode == m_iReportedMode) return;
    m_iReportedMode = m_eCurrentMode;
    const char* what = m_eCurrentMode == On ? "on" : m_eCurrentMode == Off ? "off" : "disabled";
    OSReport("Trap: %s %d %s\n", QVProp_TypeName(this), (int)uniqueID, what);
}

void TrapProp::MessageHandler_TrapOn() {
    // A Disabled trap has to be enabled first, and one that is already On ignores the message.
    if (m_eCurrentMode != Off) return;

    PlayTrapSound(m_TrapOnSound);
    PlayLoopSound(true);
    if (WaitsForDestruction()) return;
    const TrapPropReflect* r = InstanceRecord();
    m_fOnTimeSet = r ? r->fOnTime : -1.0f;
    m_eCurrentMode = On;
}

void TrapProp::MessageHandler_TrapOff() {
    // The off sound belongs to a real switch from On, whereas the loop is stopped in any mode.
    if (m_eCurrentMode == On) PlayTrapSound(m_TrapOffSound);
    PlayLoopSound(false);
    if (m_eCurrentMode == Off || m_eCurrentMode == Disabled) return;
    const TrapPropReflect* r = InstanceRecord();
    m_fOffTimeSet = r ? r->fOffTime : -1.0f;
    m_eCurrentMode = Off;
}

void TrapProp::MessageHandler_Enable() {
    if (m_eCurrentMode != Disabled || WaitsForDestruction()) return;
    const TrapPropReflect* r = InstanceRecord();
    // A true roll begins with a full Off phase, a false one with a full On phase, both timed by
    // the record.
    if (RandomStartOn()) {
        m_fOffTime = r ? r->fOffTime : -1.0f;
        m_eCurrentMode = Off;
    } else {
        m_fOnTime = r ? r->fOnTime : -1.0f;
        m_eCurrentMode = On;
    }
    PlayTrapAnim(static_cast<TrapPropDescriptor*>(pDescriptor)->pDisabledToOnOffAnimation);
}

void TrapProp::MessageHandler_Disable() {
    auto* d = static_cast<TrapPropDescriptor*>(pDescriptor);
    // The closing animation is used only when the type also has the opening one.
    const bool both = d->pDisabledToOnOffAnimation && d->pOnOffToDisabledAnimation;
    if (m_eCurrentMode == Disabled) {
        if (both) PlayTrapAnim(d->pOnOffToDisabledAnimation);
        return;
    }
    PlayTrapSound(m_TrapOffSound);
    PlayLoopSound(false);
    // Set before the message below, so the TrapOff handler finds the trap Disabled and leaves the
    // mode and the off sound alone.
    m_eCurrentMode = Disabled;
    if (both) PlayTrapAnim(d->pOnOffToDisabledAnimation);
    QVMessage off{MSG_TrapOff, nullptr};
    Message(&off);
    // The trap's properties are told directly as well.
    if (pProperties) pProperties->Message(&off);
}

void TrapProp::EnableTrap(float timeOn, float timeOff, float warningTime) {
    // The times are stored even if the trap is already running; they then take effect when a later
    // phase reloads them.
    m_fOnTimeSet = timeOn;
    m_fOffTimeSet = timeOff;
    m_fWarningTimeSet = warningTime;
    if (m_eCurrentMode != Disabled || WaitsForDestruction()) return;
    bool startOff = true;
    // A true roll starts the On phase at once.
    if (RandomStartOn()) {
        m_fOnTime = m_fOnTimeSet;
        m_eCurrentMode = On;
        startOff = false;
    }
    // With two endless times there is no Off phase to wait through. Unless the roll turned the
    // trap On, the mode then stays Disabled and just the animation plays.
    if (m_fOnTimeSet == -1.0f && m_fOffTimeSet == -1.0f) startOff = false;
    if (startOff) {
        m_fOffTime = m_fOffTimeSet;
        m_eCurrentMode = Off;
    } else {
        PlayTrapAnim(static_cast<TrapPropDescriptor*>(pDescriptor)->pDisabledToOnOffAnimation);
    }
}

// Restarts the timers in any mode, with no sound, animation or message. StartTrap(2, 3, 1) on a
// Disabled trap gives 3 seconds Off, with Off-phase warnings starting when 1 second is left, and
// then 2 seconds On.
void TrapProp::StartTrap(float timeOn, float timeOff, float warningTime) {
    m_fOnTimeSet = timeOn;
    m_fOffTimeSet = timeOff;
    m_fWarningTimeSet = warningTime;
    m_fOffTime = timeOff;
    m_fOnTime = timeOn;
    if (m_eCurrentMode == Disabled) m_eCurrentMode = Off;
}
