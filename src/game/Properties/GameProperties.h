#pragma once
// The game's own component classes, added to the gameplay layer's class
// registry after its common classes: handlers that react to a named message
// (run a script, switch the prop on or off, pass everything on to another
// prop), a timer that runs a script after a fixed or random delay, a sender
// of message blocks, and the listener of a message relay.
#include "game/Messages/MessageBlock.h"
#include "gameplay/TZCommonProperties.h"

class QVProp;

// Installs the game's message-name lookup for the component layer and
// registers the common classes and the game's classes (once; calling it
// again changes nothing).
void GameProperties_RegisterAll();

// "MessageHandler": runs its script when the prop receives its message (the
// "message" value, or else its own name, looked up in the game's message
// table), unless a command has disabled it.
class MessageHandlerProperty : public TZMessageHandlerProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    bool bDefaultEnabled = true;

    void Init(const char* name) override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(bool); }
    unsigned int GetInstanceDataAlignment() const override { return 4; }
    void InitInstance() override;
    // 1 enables, 2 disables; anything else goes to the script.
    void Command(int command) override;
    void Message(QVMessage* msg) override;

    bool IsEnabled() const;
};

// "MessageForward": takes every message and passes it to its target with
// the forwarding prop as the sender; nothing without a target.
class MessageForwardProperty : public MessageHandlerProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    QVProp* pForwardTarget = nullptr;

    void Init(const char* name) override;
    void Message(QVMessage* msg) override;
    bool IsMessageHandled(QVMessage* msg) const override { return true; }
};

// "Enable" / "Disable": on their message (MSG_Enable / MSG_Disable unless a
// "message" line names another) switch the prop on / off, then run their script.
class EnableProperty : public TZMessageHandlerProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    void Init(const char* name) override;
    void Resolve(TZPropertySet* set) override;
    void Message(QVMessage* msg) override;
};

class DisableProperty : public TZMessageHandlerProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    void Init(const char* name) override;
    void Resolve(TZPropertySet* set) override;
    void Message(QVMessage* msg) override;
};

// The longest timer name: its instance keys are the name plus a suffix.
#define TIMER_MAX_NAME 32

// "Timer": once started, runs its script after minInterval seconds of frame
// time, or after a random time up to maxInterval when that is above 0; it
// then stops until started again.
class TimerProperty : public TZScriptProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    struct InstanceData {
        float currTime;  // seconds left; below 0: stopped
        float minInterval;
        float maxInterval;
        bool bActive;
    };

    float minInterval = 1.0f;
    float maxInterval = 0.0f;
    bool bActive = false;

    bool LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    int Query(int what) override { return what == 1; }
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(InstanceData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(InstanceData); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void LoadDoneInstance() override;
    void Update() override;
    // 1 and 2 (re)start the countdown, 3 stops it; anything else goes to the script.
    void Command(int command) override;

    const InstanceData* Instance() const { return Data<InstanceData>(); }
};

// "SendMessage": sends the message block of the prop's instance line named
// like the component on "send", unless disabled.
class SendMessageProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    struct InstanceData {
        EventMessage block;
        bool bEnabled;
    };

    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(InstanceData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(InstanceData); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void ResolveInstance() override {}
    void Command(int command) override;

    void SetMessageEnabled(bool on);
    const InstanceData* Instance() const { return Data<InstanceData>(); }
};

// "MessageRelayListener": registers the prop with the message relay whose
// unique id its instance line gives.
class MessageRelayListenerProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union InstanceData {
        int id;          // until resolved
        QVProp* pRelay;  // after: the relay found, or null
    };

    unsigned int GetInstanceDataSize() const override { return sizeof(InstanceData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(InstanceData); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void ResolveInstance() override;

    const InstanceData* Instance() const { return Data<InstanceData>(); }
};
