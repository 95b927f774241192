/*
 * Runs one state at a time through the function pointers of a state table. SwitchState only stores
 * the target; Update runs the current state first, then its deinit, and enters the target at once
 * or after the delay. In between pCurrState is null, and Draw shows the target's pre-draw screen
 * or a cleared view with the wipe. Init must come first, since it sets the table that the indices
 * refer to.
 */
#include "game/GameInfo/GameStateMachine.h"

#include "game/Effects/Screen/ScreenWipeFX.h"
#include "qv/render/QVView.h"
#include "platform/OS.h"
#include "qv/math/QVVector4.h"

void GameStateMachine::MarkHeaps() {
    QVHeap* current = QVHeap::Current();
    // A mark of 0 stands for no mark, and SwitchInToNext skips the release for it.
    heapMark = current ? current->Mark() : 0;
    mem2HeapMark = gMem2Heap.startOfMem ? gMem2Heap.Mark() : 0;
}

void GameStateMachine::Enter(GameStateMachineState* state) {
    pCurrState = state;
    OSReport("Game: state %d (%s)\n", state->id, state->pName ? state->pName : "");
    state->pInit();
}

void GameStateMachine::Init(GameStateMachineState* states, int count, int initial) {
    pStates = states;
    nmbrOfStates = count;
    pLastState = nullptr;
    pNextState = nullptr;
    delayFramesRemaining = 0;
    heapMark = 0;
    mem2HeapMark = 0;
    if (states[initial].flags & GSM_FLAG_MARK_HEAPS) MarkHeaps();
    Enter(&states[initial]);
}

void GameStateMachine::SwitchState(int index) { pNextState = &pStates[index]; }

void GameStateMachine::SwitchOutOfCurrent() {
    pCurrState->pDeinit();
    pLastState = pCurrState;
    pCurrState = nullptr;
}

void GameStateMachine::SwitchInToNext() {
    // The old state's memory goes before new marks are taken; otherwise the marks would sit above
    // it.
    if (pLastState && (pLastState->flags & GSM_FLAG_RELEASE_HEAPS)) {
        QVHeap* current = QVHeap::Current();
        if (current && heapMark) current->Release(heapMark);
        if (gMem2Heap.startOfMem && mem2HeapMark) gMem2Heap.Release(mem2HeapMark);
        heapMark = 0;
        mem2HeapMark = 0;
    }
    if (pNextState->flags & GSM_FLAG_MARK_HEAPS) MarkHeaps();
    GameStateMachineState* next = pNextState;
    // Cleared before Enter, because the new state's init may itself call SwitchState and that
    // request must survive.
    pNextState = nullptr;
    Enter(next);
}

void GameStateMachine::Update() {
    if (delayFramesRemaining > 0) {
        // From a delay of 3, two updates return here at 2 and 1; the third reaches 0, enters the
        // state and also runs its first update.
        if (--delayFramesRemaining > 0) return;
        SwitchInToNext();
    }
    if (pCurrState) pCurrState->pUpdate();
    if (!pNextState) return;
    if (pCurrState) {
        SwitchOutOfCurrent();
        if (pLastState->flags & GSM_FLAG_DELAY) {
            delayFramesRemaining = GSM_DELAY_FRAMES;
            return;
        }
    }
    SwitchInToNext();
}

void GameStateMachine::Draw() {
    if (pCurrState) {
        pCurrState->pDraw();
        return;
    }
    if (pNextState && pNextState->pPreDrawScreen) {
        pNextState->pPreDrawScreen();
        return;
    }
    QVView_Clear(7, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0);
    ScreenWipeFX::Draw();
}

void GameStateMachine::Deinit() {
    if (pCurrState) SwitchOutOfCurrent();
}
