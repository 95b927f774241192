#pragma once
// The record of the animation player: a small state machine of the entity's
// animations, each state played a number of times, then held for a delay,
// then left along a transition drawn at random by weight.
#include "game/Properties/PropertyReflect.h"

struct QVAnim;
struct AnimPlayer_State;

#define ANIMPLAYER_TRANSITION_FIELDS(X)  \
    X(STR, pToState, _, _, _)            \
    X(FLOAT, fWeight, 1.0f, _, _, 1.0f)  \
    X(FLOAT, fTweenTime, 0.1f, _, _, 0.1f)
class AnimPlayer_Transition : public EntityReflect {
public:
    ANIMPLAYER_TRANSITION_FIELDS(REFLECT_FIELD)
    AnimPlayer_State* pResolvedState = nullptr;  // the target, found at Resolve
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define ANIMPLAYER_STATE_FIELDS(X)                                  \
    X(STR, pStateName, _, _, _)                                     \
    X(STR, pAnimName, _, _, _)                                      \
    X(RECORDS, pTransitions, _, AnimPlayer_Transition, iTransitionCount) \
    X(STR, pScriptOnEnter, _, _, _)                                 \
    X(STR, pScriptOnExit, _, _, _)                                  \
    X(INT, iPlayCount, 1, _, _, 1)                                  \
    X(FLOAT, fDelayTime, 0.0f, _, _)                                \
    X(FLOAT, fDelayRandomTime, 0.0f, _, _)                          \
    X(FLOAT, fSpeedMultiplier, 1.0f, _, _, 1.0f)                    \
    X(BYTE, bStopAtEnd, 0, _, _)
struct AnimPlayer_State : public EntityReflect {
    ANIMPLAYER_STATE_FIELDS(REFLECT_FIELD)
    float fTransitionWeightTotal = 0.0f;  // set at Resolve
    QVAnim* pAnim = nullptr;              // found at Resolve (the same for every entity of the type)
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    // The state's name: "pStateName", else "pAnimName".
    const char* Name() const { return pStateName ? pStateName : pAnimName; }
};

#define PROPERTYREFLECT_ANIMPLAYER_FIELDS(X)                            \
    X(RECORDS, pStates, _, AnimPlayer_State, iStateCount)               \
    X(RECORDS, pTransitions, _, AnimPlayer_Transition, iTransitionCount) \
    X(FLOAT, fPhaseMin, 0.0f, _, _)                                     \
    X(FLOAT, fPhaseMax, 1.0f, _, _, 1.0f)                               \
    X(FLOAT, fMessageTweenTime, 0.1f, _, _, 0.1f)                       \
    X(BOOLTYPE, bPlayFromLastAnimationPosition, 1, _, _, 1)             \
    X(BOOLTYPE, bAnimationsPlayedWithMessageHandlers, 0, _, _)
class PropertyReflect_AnimPlayer : public PropertyReflect {
public:
    PROPERTYREFLECT_ANIMPLAYER_FIELDS(REFLECT_FIELD)
    float fTransitionWeightTotal = 0.0f;  // sum of the global weights, set at Resolve
    PropertyReflect_AnimPlayer() { type = PRT_PropertyReflect_AnimPlayer; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pStates = nullptr;
        iStateCount = 0;
        pTransitions = nullptr;
        iTransitionCount = 0;
    }
};
