#pragma once
// The AI's unit of behaviour: one job a brain runs frame by frame until the
// job reports it has finished or failed (waiting, moving, attacking, a boss's
// whole fight). A brain keeps one object per kind for the actor's life and
// restarts it with Reset, its own parameter setter and Activate.
#include "game/Reflection/ReflectTables.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class AIBrain;
class AIMoveObject;
class Actor;
class GameEntity;

// The type ids by which a brain recognises an action without type information.
enum AIActionType : unsigned short {
    AIACTION_Wait = 0,
    AIACTION_Move = 1,  // also the squad move
    AIACTION_Attack = 2,
    AIACTION_Follow = 3,
    AIACTION_Emote = 4,
    AIACTION_Interact = 5,
    AIACTION_UseForce = 6,
    AIACTION_UseWeapon = 7,
    AIACTION_Guard = 8,  // also the basic and the cover guard
    AIACTION_VardanCombat = 9,
    AIACTION_OrvanDrask = 10,  // the first boss's fight and every sub-action of it
    AIACTION_Strafe = 11,
    AIACTION_MoveToActionPoint = 13,
    AIACTION_Varkos = 14,
    AIACTION_Mount = 15,
    AIACTION_Dismount = 16,
    AIACTION_ForceBlast = 17,
    AIACTION_ForceThrow = 18,
    AIACTION_MorrakLightning = 19,
    AIACTION_SwarmTarget = 20,
    AIACTION_FightToLocation = 21,
    AIACTION_FightFromCoverPoint = 22,
    AIACTION_Chameleon = 23,
    AIACTION_Panic = 24,
    AIACTION_MineDrop = 25,
    AIACTION_FallBack = 26,
    AIACTION_StrafingRun = 27,
    AIACTION_Orbit = 28,
    AIACTION_GLYD = 29,
    AIACTION_Alert = 30,
    AIACTION_Nyxa = 31,
    AIACTION_AttackHarrierMekkan = 32,
    AIACTION_AttackTrispindleMekkan = 33,
    AIACTION_SabotageCoverPointFight = 34,
    AIACTION_MoveOnCamera = 35,
};

class AIAction : public QVHeapObject {
public:
    enum Status { Active = 0, Inactive = 1, Finished = 2, Failed = 3 };

    AIBrain* m_pOwner;
    unsigned short m_type;
    Status m_status = Inactive;

    AIAction(unsigned short type, AIBrain* brain) : m_pOwner(brain), m_type(type) {}
    virtual ~AIAction() {}
    // Makes the action reusable: Inactive.
    virtual bool Reset();
    // Active; with bMakeCurrent the owner processes it from now on (an action
    // run inside another one is activated without).
    virtual bool Activate(bool bMakeCurrent);
    // The frame's work; Active to go on, Finished or Failed to end.
    virtual Status Process() = 0;
    virtual void Deactivate();
    virtual void DebugDraw() const {}
    virtual bool GetMovePos(QVVector3& out) const {
        out = QVVector3::zero;
        return false;
    }
    virtual QVVector3 GetNodePos() const { return QVVector3::zero; }
    virtual bool IsInterruptable() const { return true; }

    // The owner's actor plays an emote animation (its emote state).
    void Emote(const char* anim, GameEntity* target, float duration);
    // The owner's actor's active item, or null.
    class AttachedItem* GetActiveItem() const;
    // Where the brain wants its actor to go: its desired move direction.
    void SetDesiredMoveDirection(const QVVector3& v);

protected:
    // The owner's actor, or null.
    Actor* OwnerActor() const;
};

// The phases of an action (or of the move object): a row of optional member
// handlers of T per state index, and the current, last and time in state.
template <class T>
class StateMachine : public QVHeapObject {
public:
    struct State {
        void (T::*Enter)();
        void (T::*Exit)();
        void (T::*Update)();
        void (T::*StateChange)(int previous, int next);
    };

    int iState = -1;
    int iLastState = -1;
    float fTimeInState = 0.0f;
    T* pInstance = nullptr;
    const State* pStates = nullptr;

    void Init() {
        iState = iLastState = -1;
        fTimeInState = 0.0f;
        pStates = nullptr;
    }
    // Forgets the state without running a handler.
    void Reset() {
        iState = iLastState = -1;
        fTimeInState = 0.0f;
    }
    // The old state's Exit, then the new one's StateChange and Enter; a state
    // that is already current is entered again only when forced.
    void SetState(int s, bool force = false) {
        if (s == iState && !force) return;
        iLastState = iState;
        if (iState != -1) Run(pStates[iState].Exit);
        iState = s;
        fTimeInState = 0.0f;
        if (s == -1) return;
        if (pStates[s].StateChange) (pInstance->*pStates[s].StateChange)(iLastState, s);
        Run(pStates[s].Enter);
    }
    // The state's Update sees the time in state before this frame is counted.
    void Update() {
        if (iState != -1) Run(pStates[iState].Update);
        fTimeInState += gUpdateTimeDelta;
    }
    // Leaves the state; the last state and the time stay.
    void Exit() {
        if (iState != -1) Run(pStates[iState].Exit);
        iState = -1;
    }

private:
    void Run(void (T::*handler)()) {
        if (handler) (pInstance->*handler)();
    }
};

// Makes the action class T for a brain and its move object.
template <class Base, class T>
struct ActionCreatorHelper {
    static Base* Create(AIBrain* brain, AIMoveObject* move) { return new (__FILE__, __LINE__) T(brain, move); }
};
