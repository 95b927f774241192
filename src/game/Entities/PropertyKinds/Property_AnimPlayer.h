#pragma once
// The animation player: drives the entity's main animation script through the
// states of its record, playing each state's animation its number of times,
// waiting out its delay and then taking a transition drawn by weight. "On"
// messages resume play (from the position the last "off" stored), "off"
// messages pause it, and MsgPlayAnimation sends it to a named state.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_AnimPlayer.h"

struct MsgPlayAnimation;
struct Script;

class Property_AnimPlayer : public Property {
public:
    int m_iCycleCounter = 0;      // plays of the current state's animation still to go
    float m_fDelayTimer = 0.0f;   // wait left before a transition is chosen
    AnimPlayer_State* m_pCurrentState = nullptr;
    float m_fAnimationPosition = 0.0f;      // the main script's position, copied every update
    float m_fLastAnimationPosition = 0.0f;  // where play resumes: the start phase, then the last pause
    float m_fTweenTime = 0.0f;              // blend used to enter the current state
    bool m_bIsResolved = false;
    // This entity's compiled enter and exit scripts, two per state (the record
    // is shared by the type; each entity owns its own scripts).
    Script** m_ppScripts = nullptr;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;

    AnimPlayer_State* FindState(const char* name);
    static AnimPlayer_Transition* SelectTransition(AnimPlayer_Transition* transitions, int count, float total);
    void ResolveTransition(AnimPlayer_Transition* transitions, int count, float* total);
    void PlayState(AnimPlayer_State* state, float tween, float phase);
    void MessageHandler_On();
    void MessageHandler_Off();
    void MessageHandler_PlayAnimation(MsgPlayAnimation* msg);
    PropertyReflect_AnimPlayer* Record() const { return static_cast<PropertyReflect_AnimPlayer*>(pReflect); }

private:
    Script* EnterScript(const AnimPlayer_State* s) const;
    Script* ExitScript(const AnimPlayer_State* s) const;
};
