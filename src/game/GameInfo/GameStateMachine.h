#pragma once
// The top level of the game: a machine of states held in a static table. A
// switch is requested by index and carried out by the machine's next update:
// the old state's deinit, an optional wait of three frames, the heaps
// released to or marked at the states' boundaries, the new state's init.
#include "qv/core/QVHeap.h"

// Flags of a state.
enum {
    GSM_FLAG_MARK_HEAPS = 1,     // mark both heaps on entry
    GSM_FLAG_RELEASE_HEAPS = 2,  // release both heaps to their marks when the next state is entered
    GSM_FLAG_DELAY = 4,          // wait three frames between this state's deinit and the next init
};

#define GSM_DELAY_FRAMES 3

struct GameStateMachineState {
    int id;
    void (*pInit)();
    void (*pUpdate)();
    void (*pPreDrawScreen)();  // drawn while waiting to become current; null for the black screen
    void (*pDraw)();
    void (*pDeinit)();
    int flags;
    const char* pName;  // for the state-change line
};

class GameStateMachine {
public:
    GameStateMachineState* pLastState;
    GameStateMachineState* pCurrState;
    GameStateMachineState* pNextState;
    GameStateMachineState* pStates;
    int nmbrOfStates;
    int delayFramesRemaining;
    QVHeapPos heapMark;
    QVHeapPos mem2HeapMark;

    void Init(GameStateMachineState* states, int count, int initial);
    // Only records the request; the last one before the next Update wins.
    void SwitchState(int index);
    void Update();
    void Draw();
    // Leaves the current state without releasing any heap.
    void Deinit();
    void SwitchOutOfCurrent();
    void SwitchInToNext();

    // The current state's index, or -1 between states.
    int GetCurrentStateIndex() const { return pCurrState ? pCurrState->id : -1; }

    // The game's own machine (the game systems' `GSM`), registered by the
    // aggregate when it is built: the way the states and screens in folders
    // below the game systems reach it.
    static inline GameStateMachine* pInstance = nullptr;
    static GameStateMachine* Get() { return pInstance; }

private:
    void MarkHeaps();
    void Enter(GameStateMachineState* state);
};

// The MEM2 heap marked and released beside the current heap (the engine's
// "MainHeapMem2").
extern QVHeap gMem2Heap;
