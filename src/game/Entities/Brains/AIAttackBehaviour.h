#pragma once
// A brain's held attack: a secondary weapon aimed and fired, or charged and
// held, over several frames.
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Reflection/ReflectTables.h"

class Actor;

enum BehaviourType { BT_NONE = 0, BT_SECONDARY_AIM_AND_SHOOT = 1, BT_SECONDARY_CHARGE_AND_HOLD = 2 };

class AIAttackBehaviour {
public:
    BehaviourType m_eBehaviourType = BT_NONE;
    ItemLocation m_Location = ItemLocation_None;
    float m_fDesiredTime = 0.0f;
    float m_fElapsedTime = 0.0f;

    void StartBehaviour(BehaviourType type, float time, ItemLocation location);
    // Holds the press of the behaviour in *out; false when none runs.
    bool EvaluateBehaviour(Actor* actor, AttackType* out);
};
