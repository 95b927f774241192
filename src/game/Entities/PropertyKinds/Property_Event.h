#pragma once
// The script event components: each runs a level designer's script with its
// entity and itself as the script's context, on a named event, on a given
// message, on damage of one type, after a random delay, while and after
// animation events fire, or when a script-visible number changes or reaches
// zero. Each component compiles its own scripts and frees them again.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Event.h"

struct MsgString;
struct Script;
class ScriptVariable;
class ScriptInstance;
struct ScriptParam;

class Property_Event : public Property {
public:
    Script* m_pScript = nullptr;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_Event(MsgString* msg);
    PropertyReflect_Event* Record() const { return static_cast<PropertyReflect_Event*>(pReflect); }
};

class Property_MessageEvent : public Property {
public:
    Script* m_pScript = nullptr;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    // Its message runs the script; nothing goes on to the base.
    void Message(QVMessage* msg) override;
    PropertyReflect_MessageEvent* Record() const { return static_cast<PropertyReflect_MessageEvent*>(pReflect); }
};

class Property_DamageEvent : public Property_MessageEvent {
public:
    bool CreateReflect() override;
    // Damage of the record's type runs the script; nothing goes on to the base.
    void Message(QVMessage* msg) override;
    PropertyReflect_DamageEvent* Record() const { return static_cast<PropertyReflect_DamageEvent*>(pReflect); }
};

class Property_Timer : public Property {
public:
    float m_timer = 0.0f;  // seconds left
    bool m_bActive = false;
    Script* m_pScript = nullptr;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    // Runs the script once when the time is up; MSG_On arms it again.
    void Update() override;
    void Message(QVMessage* msg) override;
    // A new delay, unless time is still left.
    void SetTime();
    PropertyReflect_Timer* Record() const { return static_cast<PropertyReflect_Timer*>(pReflect); }
};

class Property_AnimEvent : public Property {
public:
    bool* pEventActive = nullptr;  // per event name: fired on the previous update
    Script* m_pScript = nullptr;
    Script* m_pOnEndScript = nullptr;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Update() override;
    PropertyReflect_AnimEvent* Record() const { return static_cast<PropertyReflect_AnimEvent*>(pReflect); }
};

class Property_ScriptVariable : public Property {
public:
    Script* m_pOnZeroScript = nullptr;
    Script* m_pOnChangeScript = nullptr;
    ScriptVariable* m_pVariable = nullptr;
    float m_fValue = 0.0f;
    char m_description[64] = {};

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    // Stores the value; runs the change script when it differs and the zero
    // script whenever it is 0.
    void SetValue(float v);
    PropertyReflect_ScriptVariable* Record() const { return static_cast<PropertyReflect_ScriptVariable*>(pReflect); }
};

// The script variable's callbacks: its value as a float, and a new value.
void Property_ScriptVariable_get(ScriptInstance* inst, ScriptVariable* var, ScriptParam* out);
void Property_ScriptVariable_set(ScriptInstance* inst, ScriptVariable* var, const ScriptParam* in);
