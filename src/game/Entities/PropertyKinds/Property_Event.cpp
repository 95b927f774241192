/*
 * Compiles each component's scripts in Init, runs them through one helper when the trigger comes
 * and destroys them in Deinit. Named events, chosen messages and damage arrive through Message,
 * while the timer and the animation events are polled in Update. The script variable works the
 * other way round: scripts reach it through two callbacks that find the component by the
 * variable's user data, so the variable has to be deregistered before the component goes away.
 */
#include "game/Entities/PropertyKinds/Property_Event.h"

#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/QVRand.h"

namespace {

// A null script is skipped, so callers need not check whether theirs was given or compiled.
void Run(Script* script, Property* p) {
    if (script) ScriptManager::Run(script, p->pEntity, p);
}

// Ignores case, so "OpenDoor" equals "opendoor". A null matches nothing, not even another null, so
// an event without a name cannot trigger a component without one.
bool Same(const char* a, const char* b) { return a && b && QVString_CaseCompare(a, b) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Event

bool Property_Event::CreateReflect() { return MakeReflect<PropertyReflect_Event>(); }

void Property_Event::Init() { m_pScript = ScriptManager::Compile(Record()->pScript); }

void Property_Event::Deinit() { ScriptManager::Destroy(&m_pScript); }

// The cast is unchecked: whoever sends MSG_Event must send a MsgString. The base sees the message
// afterwards, whether or not the name matched.
void Property_Event::Message(QVMessage* msg) {
    if (msg->eType == MSG_Event) MessageHandler_Event(static_cast<MsgString*>(msg));
    Property::Message(msg);
}

void Property_Event::MessageHandler_Event(MsgString* msg) {
    if (Same(msg->pStr, Record()->pEventName)) Run(m_pScript, this);
}

// ---------------------------------------------------------------------------
// Message event and damage event

bool Property_MessageEvent::CreateReflect() { return MakeReflect<PropertyReflect_MessageEvent>(); }

// The name is looked up once and its id kept in the record, so Message compares two integers
// instead of strings.
void Property_MessageEvent::Init() {
    PropertyReflect_MessageEvent* r = Record();
    m_pScript = ScriptManager::Compile(r->pScript);
    // A name missing from the table keeps an id no message carries.
    const GameMessageStringLookup* row = r->pMessageName ? GameMessages_FindMessage(r->pMessageName) : nullptr;
    r->messageID = row ? (int)row->eType : -1;
}

void Property_MessageEvent::Deinit() { ScriptManager::Destroy(&m_pScript); }

void Property_MessageEvent::Message(QVMessage* msg) {
    if (msg->eType == Record()->messageID) Run(m_pScript, this);
}

bool Property_DamageEvent::CreateReflect() { return MakeReflect<PropertyReflect_DamageEvent>(); }

// Init and Deinit come from Property_MessageEvent, which compiles and frees the script; the
// message id set there plays no part here. The type test must come before the cast, as only
// MSG_Damage carries a MsgDamage.
void Property_DamageEvent::Message(QVMessage* msg) {
    if (msg->eType != MSG_Damage) return;
    if (static_cast<MsgDamage*>(msg)->type == (unsigned int)Record()->damageType) Run(m_pScript, this);
}

// ---------------------------------------------------------------------------
// Timer

bool Property_Timer::CreateReflect() { return MakeReflect<PropertyReflect_Timer>(); }

// The timer is zeroed first because SetTime keeps a delay that has time left. A delay is drawn
// even for an inactive timer, and the first MSG_On then uses it.
void Property_Timer::Init() {
    m_timer = 0.0f;
    m_bActive = Record()->bActive != 0;
    m_pScript = ScriptManager::Compile(Record()->pScript);
    SetTime();
}

void Property_Timer::Deinit() { ScriptManager::Destroy(&m_pScript); }

// An interval of 2 to 5 gives a random delay in that range; 3 to 3, or a maximum below the
// minimum, gives exactly the minimum.
void Property_Timer::SetTime() {
    if (m_timer > 0.0f) return;
    const PropertyReflect_Timer* r = Record();
    m_timer = r->minInterval < r->maxInterval ? QVRand_Float(&gViewSeed, r->minInterval, r->maxInterval)
                                              : r->minInterval;
}

void Property_Timer::Update() {
    if (!m_bActive) return;
    m_timer -= gUpdateTimeDelta;
    if (m_timer > 0.0f) return;
    // Cleared before the script runs, so that a script which sends MSG_On to this component arms
    // it again without the flag being wiped afterwards.
    m_bActive = false;
    Run(m_pScript, this);
}

// MSG_Off pauses rather than resets: a delay of 5 seconds switched off after 2 goes on with 3 left
// at the next MSG_On. MSG_On during a running countdown changes nothing.
void Property_Timer::Message(QVMessage* msg) {
    if (msg->eType == MSG_On) {
        m_bActive = true;
        SetTime();
    } else if (msg->eType == MSG_Off) {
        m_bActive = false;
    }
    Property::Message(msg);
}

// ---------------------------------------------------------------------------
// Animation events

bool Property_AnimEvent::CreateReflect() { return MakeReflect<PropertyReflect_AnimEvent>(); }

void Property_AnimEvent::Init() {
    const PropertyReflect_AnimEvent* r = Record();
    m_pScript = ScriptManager::Compile(r->pScript);
    m_pOnEndScript = ScriptManager::Compile(r->pOnEndScript);
    pEventActive = nullptr;
    // Without event names the array stays null, and Update takes that as nothing to do.
    if (r->iEventNameCount > 0) {
        pEventActive = (bool*)QV_ALLOC(r->iEventNameCount);
        for (int i = 0; i < r->iEventNameCount; i++) pEventActive[i] = false;
    }
}

void Property_AnimEvent::Deinit() {
    ScriptManager::Destroy(&m_pScript);
    ScriptManager::Destroy(&m_pOnEndScript);
    if (pEventActive) QVH_FREE(pEventActive, __FILE__, __LINE__);
    pEventActive = nullptr;
}

// An event that is on, on, off, off over four updates runs the script twice, then the end script
// once, then nothing. Names are handled separately but share both scripts, so two events on at
// once run the script twice in one update.
void Property_AnimEvent::Update() {
    Animator* animator = pEntity ? pEntity->pAnimator : nullptr;
    if (!animator || !pEventActive) return;
    const PropertyReflect_AnimEvent* r = Record();
    for (int i = 0; i < r->iEventNameCount; i++) {
        const char* name = r->pEventName[i];
        if (name && animator->GetEventState(name)) {
            Run(m_pScript, this);
            pEventActive[i] = true;
            continue;
        }
        if (pEventActive[i]) Run(m_pOnEndScript, this);
        pEventActive[i] = false;
    }
}

// ---------------------------------------------------------------------------
// Script variable

bool Property_ScriptVariable::CreateReflect() { return MakeReflect<PropertyReflect_ScriptVariable>(); }

void Property_ScriptVariable::Init() {
    const PropertyReflect_ScriptVariable* r = Record();
    m_pOnZeroScript = ScriptManager::Compile(r->pOnZero);
    m_pOnChangeScript = ScriptManager::Compile(r->pOnChange);
    // Stored directly and not through SetValue, so an initial value of 0 does not run the zero
    // script.
    m_fValue = r->fInitialValue;
    char text[64];
    // Entity 12 with the name "speed" gives "PROPERTYVAR 12:speed"; snprintf cuts a longer text to
    // 63 characters and ends it.
    snprintf(text, sizeof(text), "PROPERTYVAR %d:%s", pEntity ? pEntity->uniqueID : 0, r->pName ? r->pName : "");
    QVString_CopyN(m_description, text, (int)sizeof(m_description));
    m_pVariable = nullptr;
    ScriptManager* m = ScriptManager::pInstance;
    // Without a manager or a name the component still holds its value, but no script can reach it.
    if (!m || !r->pName) return;
    m_pVariable = QV_NEW ScriptVariable(r->pName, m_description, Property_ScriptVariable_get,
                                        Property_ScriptVariable_set, SPT_Float, 0.0f, this);
    if (m_pVariable) m->RegisterVariable(m_pVariable);
}

// The manager must let go of the variable before it is deleted, or it would keep a dangling
// pointer. If the manager is already gone, deleting is enough.
void Property_ScriptVariable::Deinit() {
    if (m_pVariable) {
        if (ScriptManager* m = ScriptManager::pInstance) m->DeregisterVariable(m_pVariable);
        delete m_pVariable;
        m_pVariable = nullptr;
    }
    ScriptManager::Destroy(&m_pOnZeroScript);
    ScriptManager::Destroy(&m_pOnChangeScript);
}

// The value is stored first so that both scripts read the new one. Going from 3 to 0 runs the
// change script, then the zero script; setting 0 again runs only the zero script. The zero test
// reads the member afresh, so it sees a value the change script may have set.
void Property_ScriptVariable::SetValue(float v) {
    const bool changed = v != m_fValue;
    m_fValue = v;
    if (changed) Run(m_pOnChangeScript, this);
    if (m_fValue == 0.0f) Run(m_pOnZeroScript, this);
}

void Property_ScriptVariable_get(ScriptInstance*, ScriptVariable* var, ScriptParam* out) {
    out->SetFloat(static_cast<Property_ScriptVariable*>(var->pUserData)->m_fValue);
}

// The parameter is evaluated in the calling script's instance, and SetValue then runs this
// component's own scripts before the assignment returns.
void Property_ScriptVariable_set(ScriptInstance* inst, ScriptVariable* var, const ScriptParam* in) {
    static_cast<Property_ScriptVariable*>(var->pUserData)->SetValue(in->EvaluateFloat(inst));
}
