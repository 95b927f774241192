#pragma once
// The actor's flat state machine over one static table of states shared by
// every actor: the state ids, the per-state data and flag bits, and the
// machine itself (a template over the owning class and the data type; the
// actor's is the one instance).
#include "game/Entities/Actors/Core/ActorStateList.h"
#include "qv/core/FrameGlobals.h"

#define ACTOR_STATE_ENUM(N) ACTORSTATE_##N,
enum ActorStates {
    ACTOR_STATE_LIST(ACTOR_STATE_ENUM, ACTOR_STATE_ENUM)
    ACTORSTATE_MaxStates  // a count, not a state
};
#undef ACTOR_STATE_ENUM
static_assert(ACTORSTATE_MaxStates == 194, "one row per actor state");

// Whether a state number (as data gives it) is a row of the table.
inline bool ActorState_IsState(int state) { return state >= 0 && state < ACTORSTATE_MaxStates; }

// The bits of a state's flag word.
enum ActorStateFlags : unsigned long long {
    ASF_Jumping = 0x2ull,
    ASF_InAir = 0x4ull,
    ASF_Falling = 0x10ull,
    ASF_Dead = 0x20ull,
    ASF_LineAttach = 0x40ull,
    ASF_FilteredInput = 0x80ull,
    ASF_OnWall = 0x100ull,
    ASF_JumpLockTarget = 0x200ull,
    ASF_Attacking = 0x400ull,
    ASF_Emoting = 0x800ull,
    ASF_Reloading = 0x1000ull,
    ASF_CanAutoBlock = 0x2000ull,
    ASF_FiringPrimary = 0x4000ull,
    ASF_FiringSecondary = 0x8000ull,
    ASF_NoEdgeRedirect = 0x10000ull,
    ASF_CanPush = 0x20000ull,
    ASF_Pushable = 0x40000ull,
    ASF_SwingSwitchDirection = 0x80000ull,
    ASF_Swinging = 0x100000ull,
    ASF_CameraFrustumTarget = 0x400000ull,
    ASF_OnRail = 0x800000ull,
    ASF_TargetByMoveDirection = 0x1000000ull,
    ASF_IgnoreDamage = 0x2000000ull,
    ASF_SlopeSliding = 0x8000000ull,
    ASF_WallJumpStart = 0x10000000ull,
    ASF_Interacting = 0x40000000ull,
    ASF_SafePoint = 0x80000000ull,
    ASF_RespawnRegionCheck = 0x100000000ull,
    ASF_Mounting = 0x200000000ull,
    ASF_TargetAwayFromWall = 0x400000000ull,
    ASF_ShieldOff = 0x800000000ull,
    ASF_WallMount = 0x1000000000ull,
    ASF_KeepGroundHeight = 0x4000000000ull,
    ASF_KeepAttackState = 0x8000000000ull,
    ASF_LedgeGrabInSplineJump = 0x10000000000ull,
    ASF_OnJumpPoint = 0x40000000000ull,
    ASF_AllowEmote = 0x100000000000ull,
    ASF_JumpLockLook = 0x200000000000ull,
};

// What the rest of the game reads of a state while an actor is in it.
struct ActorStateData {
    unsigned long long iFlags;
    int iMoveType;         // movement rule, 0 to 16
    int iRotateType;       // rotation rule, 0 to 6
    float fAnimTweenRate;  // tween of the entry animation; 0 updates the animator at once
    const char* pAFSMName;  // attack state made current on entry, or null
    const char* pAnimName;  // animation started on entry, or null

    ActorStateData(int moveType, int rotateType, unsigned long long flags, const char* afsmName, const char* animName,
                   float tween)
        : iFlags(flags), iMoveType(moveType), iRotateType(rotateType), fAnimTweenRate(tween), pAFSMName(afsmName),
          pAnimName(animName) {}
};


// One flat state machine. Handlers are members of Owner; the owner's
// OnStateEnter applies the new row's data on every entry. A handler pointer
// may name a virtual member, which then runs the override of the owner's class.
template <class Owner, class Data>
class ActorStateMachine {
public:
    typedef void (Owner::*Handler)();
    typedef void (Owner::*ChangeHandler)(int previous, int next);

    struct State {
        Handler pEnterFunc;
        Handler pExitFunc;
        Handler pUpdateFunc;
        ChangeHandler pStateChangeFunc;
        Data stateData;

        State(Handler enter, Handler exit, Handler update, ChangeHandler change, const Data& data)
            : pEnterFunc(enter), pExitFunc(exit), pUpdateFunc(update), pStateChangeFunc(change), stateData(data) {}
    };

    int iState = -1;
    int iLastState = -1;
    int iNextState = -1;  // valid only while the old state's exit handler runs
    float fTimeInState = 0.0f;
    Owner* pInstance = nullptr;
    State* pStates = nullptr;

    // Leaves the current state and enters iNewState (-1: none); a request for
    // the current state is ignored unless bReenterState.
    void SetState(int iNewState, bool bReenterState) {
        if (!bReenterState && iState == iNewState) return;
        iNextState = iNewState;
        Exit();
        iState = iNewState;
        fTimeInState = 0.0f;
        if (iNewState == -1) return;
        pInstance->OnStateEnter();
        if (State* s = &pStates[iState]; s->pStateChangeFunc) (pInstance->*s->pStateChangeFunc)(iLastState, iState);
        // The state change handler may itself have moved on.
        if (iState != -1 && pStates[iState].pEnterFunc) (pInstance->*pStates[iState].pEnterFunc)();
    }
    // The current state's update, then the time runs on (also without a state).
    void Update() {
        if (iState != -1 && pStates[iState].pUpdateFunc) (pInstance->*pStates[iState].pUpdateFunc)();
        fTimeInState += gUpdateTimeDelta;
    }
    // Leaves the current state without entering another.
    void Exit() {
        if (iState != -1 && pStates[iState].pExitFunc) (pInstance->*pStates[iState].pExitFunc)();
        iLastState = iState;
        iState = -1;
        iNextState = -1;
    }
    // No state, no table; no handler runs.
    void Reset() {
        iState = iLastState = iNextState = -1;
        fTimeInState = 0.0f;
        pStates = nullptr;
    }
    const Data* GetPrevStateData() const { return &pStates[iLastState].stateData; }
};
