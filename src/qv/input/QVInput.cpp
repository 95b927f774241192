/*
 * Turns polled controller state into events and hands them to registered receivers. Receivers come
 * from a fixed pool built by QVInput_InitModule, which must run before any are added, and move
 * between a free list and the active chain. Each frame QVInput_Update polls the platform half and
 * arms one dispatch; QVInput_DespatchEvents then compares states with earlier ones and sends the
 * differences down the chain. QVInput_GetState and the pressed and released tests read the same
 * platform state directly, without events.
 */
#include "qv/input/QVInput.h"

#include <cmath>
#include <cstdlib>

#include "qv/core/QVHeap.h"

QVInputReceiver* pReceiverChain = nullptr;
bool eventsReady = false;
bool repeatEventsEnabled = false;
bool bDeviceAttachedLastFrame[QVIDEV_Max];

namespace {

// The module's own state.
struct InputState {
    QVInputReceiver* receiverPool = nullptr;
    // Remembers which allocator supplied the pool, so that QVInput_DeinitModule frees it the same
    // way even if the current heap has changed since.
    bool poolFromHeap = false;
    QVInputReceiver* freeReceivers = nullptr;
    // Last reported stick positions, per remote and stick pair (16/17, 18/19):
    // the platform half reports axes without a previous value.
    float lastStick[4][2][2];
};
InputState sInput;

bool IsLinked(const QVInputReceiver* r) { return r->pPrev || r->pNext || r == pReceiverChain; }

// Mask bit 0 selects keyboard events, bit 1 sticks and mouse, and bits 2 to 31 the buttons of
// devices 0 to 29. Device 3, for example, tests 1 << 5, or 32. The range check keeps the shift
// below 32. Attach events ignore the mask.
bool Accepts(const QVInputReceiver* r, const QVInputEvent* e) {
    switch (e->type) {
        case QVIEVENT_DeviceAttached:
            return true;
        case QVIEVENT_Control1:
        case QVIEVENT_Control2:
            return e->device >= 0 && e->device < 30 && (r->mask & (1u << (2 + e->device))) != 0;
        case QVIEVENT_Stick:
        case QVIEVENT_MouseMove:
        case QVIEVENT_MouseWheel:
            return (r->mask & 2u) != 0;
        case QVIEVENT_Keyboard:
            return (r->mask & 1u) != 0;
        default:
            return false;
    }
}

bool FullyPushed(float v) { return v >= 0.98f || v <= -0.98f; }

// The device number indexes lastStick, so it must be 0 to 3.
void DespatchRemote(int d) {
    QVInputDevices dev = (QVInputDevices)d;
    for (int idx = 0; idx < 40; idx++) {
        int kind = QVInput_GetButtonType(idx, dev);
        if (kind == 1 || kind == 2) {
            float prev = 0.0f;
            float v = QVInput_GetStatePlatformSpecific(idx, dev, &prev);
            // A button held at an unchanged positive value is sent again on each dispatch while
            // repeats are enabled.
            bool repeat = repeatEventsEnabled && v > 0.0f && v == prev;
            if (v != prev || repeat) {
                QVInputEvent e = {kind, d, idx, v, 0.0f, prev};
                QVInput_SendEvent(&e);
            }
        } else if (kind == 3 && (idx == 16 || idx == 18)) {
            // Sticks report their axes as pairs.
            int pair = idx == 16 ? 0 : 1;
            float x = QVInput_GetStatePlatformSpecific(idx, dev, nullptr);
            float y = QVInput_GetStatePlatformSpecific(idx + 1, dev, nullptr);
            float* last = sInput.lastStick[d][pair];
            bool changed = x != last[0] || y != last[1];
            // A held stick repeats only near its limit: resting at 0.5 sends nothing more, while
            // -1.0 keeps sending.
            bool repeat = repeatEventsEnabled && (FullyPushed(x) || FullyPushed(y));
            last[0] = x;
            last[1] = y;
            if (changed || repeat) {
                QVInputEvent e = {QVIEVENT_Stick, d, idx, x, y, 0.0f};
                QVInput_SendEvent(&e);
            }
        }
    }
}

}  // namespace

void QVInput_InitModule() {
    QVInput_InitModulePlatformSpecific();
    int bytes = (int)sizeof(QVInputReceiver) * QVINPUT_MAX_RECEIVERS;
    sInput.poolFromHeap = QVHeap::Current() != nullptr;
    sInput.receiverPool = (QVInputReceiver*)(sInput.poolFromHeap ? QVH_ALLOC(bytes, __FILE__, __LINE__) : malloc(bytes));
    sInput.freeReceivers = nullptr;
    // Filling from the end leaves the lowest entry at the head of the free list.
    for (int i = QVINPUT_MAX_RECEIVERS - 1; i >= 0; i--) {
        sInput.receiverPool[i] = QVInputReceiver{nullptr, 0, nullptr, nullptr, sInput.freeReceivers};
        sInput.freeReceivers = &sInput.receiverPool[i];
    }
    pReceiverChain = nullptr;
    for (bool& b : bDeviceAttachedLastFrame) b = false;
    for (auto& dev : sInput.lastStick)
        for (auto& pair : dev) pair[0] = pair[1] = 0.0f;
    repeatEventsEnabled = false;
    eventsReady = false;
}

void QVInput_DeinitModule() {
    if (sInput.receiverPool) {
        if (sInput.poolFromHeap) QVH_FREE(sInput.receiverPool, __FILE__, __LINE__);
        else free(sInput.receiverPool);
    }
    sInput.receiverPool = nullptr;
    sInput.freeReceivers = nullptr;
    pReceiverChain = nullptr;
    QVInput_DeinitModulePlatformSpecific();
}

// Returns null for a null callback or an exhausted pool. New receivers go to the head of the
// chain, so the newest sees events first.
QVInputReceiver* QVInput_AddReceiver(QVInputReceiverCallback callback, u32 mask, void* userData) {
    QVInputReceiver* r = sInput.freeReceivers;
    if (!r || !callback) return nullptr;
    // Must come before pNext is reused as the chain link.
    sInput.freeReceivers = r->pNext;
    r->callback = callback;
    r->mask = mask;
    r->userData = userData;
    r->pPrev = nullptr;
    r->pNext = pReceiverChain;
    if (pReceiverChain) pReceiverChain->pPrev = r;
    pReceiverChain = r;
    return r;
}

void QVInput_RemoveReceiver(QVInputReceiver* r) {
    if (!r || !IsLinked(r)) return;
    // No predecessor means this is the head, so the chain start moves instead.
    if (r->pPrev) r->pPrev->pNext = r->pNext;
    else pReceiverChain = r->pNext;
    if (r->pNext) r->pNext->pPrev = r->pPrev;
    r->pPrev = nullptr;
    r->callback = nullptr;
    r->pNext = sInput.freeReceivers;
    sInput.freeReceivers = r;
}

void QVInput_Update() {
    QVInput_UpdatePlatformSpecific();
    eventsReady = true;
}

float QVInput_GetState(int control, QVInputDevices device, float* previous, bool* flag) {
    if (flag) *flag = false;
    if (device != QVIDEV_JoyAll) return QVInput_GetStatePlatformSpecific(control, device, previous);
    for (int i = QVIDEV_Joy0; i <= QVIDEV_Joy3; i++) {
        float prev = 0.0f;
        float v = QVInput_GetStatePlatformSpecific(control, (QVInputDevices)i, &prev);
        // Checking prev too keeps releases visible: a remote going from 1 to 0 still answers here,
        // so QVInput_Released sees it. The lowest-numbered active remote wins.
        if (v != 0.0f || prev != 0.0f) {
            if (previous) *previous = prev;
            return v;
        }
    }
    if (previous) *previous = 0.0f;
    return 0.0f;
}

bool QVInput_Pressed(int control, QVInputDevices device) {
    float prev = 0.0f;
    float v = QVInput_GetState(control, device, &prev, nullptr);
    return v > 0.0f && prev == 0.0f;
}

bool QVInput_Released(int control, QVInputDevices device) {
    float prev = 0.0f;
    float v = QVInput_GetState(control, device, &prev, nullptr);
    return v == 0.0f && prev > 0.0f;
}

void QVInput_SendEvent(QVInputEvent* event) {
    for (QVInputReceiver* r = pReceiverChain; r; r = r->pNext) {
        if (!IsLinked(r) || !r->callback || !Accepts(r, event)) continue;
        // A callback returning false consumes the event; older receivers don't get it.
        if (!r->callback(event, r->userData)) break;
    }
}

void QVInput_DespatchEvents() {
    // Without a new QVInput_Update, a second call sends nothing.
    if (!eventsReady) return;
    eventsReady = false;
    for (int d = 0; d < QVIDEV_Max; d++) {
        if (d == QVIDEV_JoyAll) continue;
        bool attached = QVInput_GetStatus((QVInputDevices)d) == 0;
        if (attached && !bDeviceAttachedLastFrame[d]) {
            QVInputEvent e = {QVIEVENT_DeviceAttached, d, 0, 1.0f, 0.0f, 0.0f};
            QVInput_SendEvent(&e);
        }
        // Detaching sends no event, but clearing the entry lets the next attach be announced.
        bDeviceAttachedLastFrame[d] = attached;
        if (d <= QVIDEV_Joy3) DespatchRemote(d);
    }
    // This system has no mouse source; the keyboard source never fills.
    QVInputEvent key;
    while (QVInput_GetNextKeybEventPlatformSpecific(&key)) {
        key.type = QVIEVENT_Keyboard;
        QVInput_SendEvent(&key);
    }
}
