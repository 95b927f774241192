/*
 * Implements the game's components and adds them to the class registry. Init, LoadLine and Resolve
 * fill a component's own settings, while InitInstance and the other instance methods work on the
 * data reached through Data, which is checked for null before use. ResolveCommand turns a script
 * word into a number that the same class's Command understands, so the two must change together.
 * Message overrides decide what a received message does before, or instead of, the base class's
 * handling.
 */
#include "game/Properties/GameProperties.h"

#include <cstdio>
#include <cstring>

#include "game/Messages/GameMessages.h"
#include "game/Props/MessageRelayProp.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZPropEx.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVRand.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVSceneManager.h"

// The last argument is the class info of the C++ base class, or null where the base is TZProperty
// itself; keep it in step with the class declaration.
TZPROPERTY_DEFINE_CLASS(MessageHandlerProperty, "MessageHandler", &TZMessageHandlerProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TimerProperty, "Timer", &TZScriptProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(SendMessageProperty, "SendMessage", nullptr);
TZPROPERTY_DEFINE_CLASS(DisableProperty, "Disable", &TZMessageHandlerProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(EnableProperty, "Enable", &TZMessageHandlerProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(MessageRelayListenerProperty, "MessageRelayListener", nullptr);
TZPROPERTY_DEFINE_CLASS(MessageForwardProperty, "MessageForward", &MessageHandlerProperty::classInfo);

void GameProperties_RegisterAll() {
    TZCommonProperties_SetResolvePropMessageCB(GameMessages_ResolveMessage);
    TZPropertyClassRegistry* registry = &TZPropExDescriptor::propertyClassRegistry;
    TZCommonProperties_RegisterAll(registry);
    TZPropertyClassInfo* const classes[] = {
        &MessageHandlerProperty::classInfo, &TimerProperty::classInfo,
        &SendMessageProperty::classInfo,    &DisableProperty::classInfo,
        &EnableProperty::classInfo,         &MessageRelayListenerProperty::classInfo,
        &MessageForwardProperty::classInfo,
    };
    for (TZPropertyClassInfo* c : classes) registry->Add(c);
}

namespace {

// A null first argument matches nothing; the second must be a real string.
bool Is(const char* a, const char* b) { return a && Str_CompareIgnoreCase(a, b) == 0; }

// An "Enable" or "Disable" handler whose "message" line named a message: the
// name is not turned into an id, so the handler answers nothing.
void DropNamedMessage(TZMessageHandlerProperty* h) {
    if (!h->pMessageName) return;
    OSReport("%s: \"%s\" takes no \"message\" line; it answers no message\n", TZProperty_TypeName(),
             h->pName ? h->pName : "?");
    h->messageID = TZMSG_UNRESOLVED;
}

}  // namespace

// ---------------------------------------------------------------------------
// Message handler

void MessageHandlerProperty::Init(const char* name) {
    TZMessageHandlerProperty::Init(name);
    bDefaultEnabled = true;
}

bool MessageHandlerProperty::LoadLine(QVIniLine* line) {
    // The base class sees the line first, so a field it accepts never reaches the checks below.
    if (TZMessageHandlerProperty::LoadLine(line)) return true;
    if (line->IsField("bEnabled")) {
        bDefaultEnabled = line->GetBool(0);
        return true;
    }
    return false;
}

void MessageHandlerProperty::Resolve(TZPropertySet* set) {
    TZMessageHandlerProperty::Resolve(set);
    // The name on a "message" line wins over the component's own name.
    const char* name = pMessageName ? pMessageName : pName;
    if (GameMessageStringLookup* row = GameMessages_FindMessage(name)) {
        // Replaces whatever id the base class's Resolve left.
        messageID = row->eType;
        return;
    }
    // No such message: a handler named after none answers MSG_None only; one
    // whose "message" line names none answers nothing.
    if (!pMessageName) messageID = MSG_None;
    OSReport("%s: message handler \"%s\": no message named \"%s\"\n", TZProperty_TypeName(), pName ? pName : "?",
             name ? name : "");
}

int MessageHandlerProperty::ResolveCommand(const char* name) const {
    if (Is(name, "enable")) return 1;
    if (Is(name, "disable")) return 2;
    return TZMessageHandlerProperty::ResolveCommand(name);
}

void MessageHandlerProperty::InitInstance() {
    // Each instance starts from the loaded default; later commands change the instance's flag and
    // leave the default alone.
    if (bool* on = Data<bool>()) *on = bDefaultEnabled;
}

bool MessageHandlerProperty::IsEnabled() const {
    const bool* on = Data<bool>();
    // Without instance data the handler counts as disabled and lets no message through.
    return on && *on;
}

void MessageHandlerProperty::Command(int command) {
    bool* on = Data<bool>();
    // 1 and 2 end here even without instance data, so the base class never sees them from this
    // method.
    if (command == 1 || command == 2) {
        if (on) *on = command == 1;
        return;
    }
    TZMessageHandlerProperty::Command(command);
}

void MessageHandlerProperty::Message(QVMessage* msg) {
    if (IsEnabled()) TZMessageHandlerProperty::Message(msg);
}

// ---------------------------------------------------------------------------
// Message forward

void MessageForwardProperty::Init(const char* name) {
    MessageHandlerProperty::Init(name);
    pForwardTarget = nullptr;
}

void MessageForwardProperty::Message(QVMessage* msg) {
    QVProp* self = TZProperty_CurrentProp();
    // A prop forwarding to itself would never return.
    if (!msg || !pForwardTarget || pForwardTarget == self) return;
    // The caller's message is changed in place: the target sees this prop as the sender, and so
    // does the caller once the call returns.
    msg->pSender = self;
    pForwardTarget->Message(msg);
}

// ---------------------------------------------------------------------------
// Enable and disable

void EnableProperty::Init(const char* name) {
    TZMessageHandlerProperty::Init(name);
    // Set after the base Init, so that this id is the one that stands.
    messageID = MSG_Enable;
}

void EnableProperty::Resolve(TZPropertySet* set) {
    TZMessageHandlerProperty::Resolve(set);
    DropNamedMessage(this);
}

void EnableProperty::Message(QVMessage* msg) {
    // The prop is switched on before the base class handles the message, so a script run from
    // there finds it already enabled. The base class gets the message whether or not it matched.
    if (IsMessageHandled(msg))
        if (QVProp* p = TZProperty_CurrentProp()) p->Enable();
    TZMessageHandlerProperty::Message(msg);
}

void DisableProperty::Init(const char* name) {
    TZMessageHandlerProperty::Init(name);
    messageID = MSG_Disable;
}

void DisableProperty::Resolve(TZPropertySet* set) {
    TZMessageHandlerProperty::Resolve(set);
    DropNamedMessage(this);
}

void DisableProperty::Message(QVMessage* msg) {
    // The same order as for enabling: the prop is switched off first, then the base class handles
    // the message.
    if (IsMessageHandled(msg))
        if (QVProp* p = TZProperty_CurrentProp()) p->Disable();
    TZMessageHandlerProperty::Message(msg);
}

// ---------------------------------------------------------------------------
// Timer

bool TimerProperty::LoadLine(QVIniLine* line) {
    if (TZScriptProperty::LoadLine(line)) return true;
    // "interval" and "minInterval" set the same value, so the later of two such lines wins.
    if (line->IsField("interval") || line->IsField("minInterval")) {
        minInterval = line->GetFloat(0);
        return true;
    }
    if (line->IsField("maxInterval")) {
        maxInterval = line->GetFloat(0);
        return true;
    }
    if (line->IsField("bActive")) {
        bActive = line->GetBool(0);
        return true;
    }
    return false;
}

void TimerProperty::LoadDone() {
    TZScriptProperty::LoadDone();
    if (pName && strlen(pName) > TIMER_MAX_NAME)
        OSReport("%s: timer \"%s\": names longer than %d characters take no instance keys\n", TZProperty_TypeName(),
                 pName, TIMER_MAX_NAME);
}

int TimerProperty::ResolveCommand(const char* name) const {
    // These numbers are the cases of Command: 2 starts the countdown, 3 stops it. Other words keep
    // the base class's numbering.
    if (Is(name, "Enable") || Is(name, "Activate")) return 2;
    if (Is(name, "Disable") || Is(name, "Deactivate")) return 3;
    return TZScriptProperty::ResolveCommand(name);
}

void TimerProperty::InitInstance() {
    InstanceData* d = Data<InstanceData>();
    if (!d) return;
    // Starts out stopped. The intervals are copied so that instance lines can override them
    // without touching the component's defaults.
    d->currTime = -1.0f;
    d->minInterval = minInterval;
    d->maxInterval = maxInterval;
    d->bActive = bActive;
}

bool TimerProperty::LoadLineInstance(QVIniLine* line) {
    InstanceData* d = Data<InstanceData>();
    const char* field = line->GetFieldName();
    // The length limit also protects the fixed buffer below, which holds TIMER_MAX_NAME characters
    // and a terminator.
    if (!d || !pName || !field || strlen(pName) > TIMER_MAX_NAME) return false;
    // The keys are the name, in any case, followed by a suffix.
    const size_t n = strlen(pName);
    // A field no longer than the name has no suffix. The check also keeps the copy below within
    // the field's text.
    if (strlen(field) <= n) return false;
    char head[TIMER_MAX_NAME + 1];
    memcpy(head, field, n);
    head[n] = 0;
    if (Str_CompareIgnoreCase(head, pName) != 0) return false;
    // For a timer "Door" and the field "doorInterval", n is 4, the head "door" matches and the
    // suffix is "Interval".
    const char* suffix = field + n;
    if (Is(suffix, "Interval") || Is(suffix, "MinInterval")) {
        d->minInterval = line->GetFloat(0);
        return true;
    }
    if (Is(suffix, "MaxInterval")) {
        d->maxInterval = line->GetFloat(0);
        return true;
    }
    if (Is(suffix, "bActive")) {
        d->bActive = line->GetBool(0);
        return true;
    }
    return false;
}

void TimerProperty::LoadDoneInstance() {
    const InstanceData* d = Data<InstanceData>();
    // Started here rather than in InitInstance, so that the intervals and bActive read from
    // instance lines take effect.
    if (d && d->bActive) Command(2);
}

void TimerProperty::Command(int command) {
    InstanceData* d = Data<InstanceData>();
    switch (command) {
    case 1:
    case 2:
        // With a minimum of 2 and a maximum of 0 the delay is exactly 2 seconds; with a maximum of
        // 5 it is drawn between 2 and 5. Starting a running timer draws again and drops the time
        // left.
        if (d)
            d->currTime = d->maxInterval > 0.0f ? QVRand_Float(&gViewSeed, d->minInterval, d->maxInterval)
                                                : d->minInterval;
        return;
    case 3:
        if (d) d->currTime = -1.0f;
        // Unlike a start, a stop is passed on to the base class as well.
        TZScriptProperty::Command(3);
        return;
    default: TZScriptProperty::Command(command); return;
    }
}

void TimerProperty::Update() {
    InstanceData* d = Data<InstanceData>();
    if (!d || d->currTime < 0.0f) return;
    // With 0.01 seconds left and a frame of 0.016 the timer falls to -0.006 and fires. A result of
    // exactly 0 waits for the next update, and the overshoot is not carried into a later start.
    d->currTime -= gUpdateTimeDelta;
    if (d->currTime >= 0.0f) return;
    // Stopped before the script runs, so that a script may start it again.
    d->currTime = -1.0f;
    Trigger();
}

// ---------------------------------------------------------------------------
// Send message

int SendMessageProperty::ResolveCommand(const char* name) const {
    if (Is(name, "send")) return 1;
    if (Is(name, "enable")) return 2;
    if (Is(name, "disable")) return 3;
    // Command ignores 0, so an unknown word does nothing.
    return 0;
}

void SendMessageProperty::InitInstance() {
    InstanceData* d = Data<InstanceData>();
    if (!d) return;
    // An empty block sends nothing, which covers a prop that has no instance line for this
    // component.
    d->block.Init();
    d->bEnabled = true;
}

bool SendMessageProperty::LoadLineInstance(QVIniLine* line) {
    InstanceData* d = Data<InstanceData>();
    // The line must be named like the component, so two senders on one prop need different names.
    return d && d->block.LoadLine(line, pName);
}

void SendMessageProperty::SetMessageEnabled(bool on) {
    if (InstanceData* d = Data<InstanceData>()) d->bEnabled = on;
}

void SendMessageProperty::Command(int command) {
    InstanceData* d = Data<InstanceData>();
    if (!d) return;
    switch (command) {
    case 1:
        // Disabling skips the send but keeps the block, so enabling again makes it usable without
        // reloading.
        if (d->bEnabled) d->block.Send(TZProperty_CurrentProp());
        return;
    case 2: SetMessageEnabled(true); return;
    case 3: SetMessageEnabled(false); return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// Message relay listener

void MessageRelayListenerProperty::InitInstance() {
    if (InstanceData* d = Data<InstanceData>()) {
        // The two members share storage; the pointer is cleared first and the id, the member in
        // use until ResolveInstance, is written last.
        d->pRelay = nullptr;
        d->id = 0;
    }
}

bool MessageRelayListenerProperty::LoadLineInstance(QVIniLine* line) {
    InstanceData* d = Data<InstanceData>();
    if (!d || !IsOwnLine(line)) return false;
    d->id = line->GetInt(0);
    return true;
}

void MessageRelayListenerProperty::ResolveInstance() {
    InstanceData* d = Data<InstanceData>();
    if (!d) return;
    // The id is copied out because writing pRelay overwrites it. Resolving a second time would
    // read the pointer's bits as an id.
    const int id = d->id;
    // An id of 0 or less is not looked up, and the cast gives null for a prop that is not a relay;
    // either way the prop is registered nowhere.
    MessageRelayProp* relay = id > 0 ? dynamic_cast<MessageRelayProp*>(QVSceneManager::PropResolver_Resolve(id)) : nullptr;
    if (relay) relay->AddListener(TZProperty_CurrentProp());
    d->pRelay = relay;
}
