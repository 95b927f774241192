#pragma once
// The engine's input module: per-frame update, control queries, the event
// dispatcher, and the console half that reads the remotes and drives their
// vibration motors.
#include "platform/KPAD.h"
#include "platform/OS.h"
#include "platform/Types.h"
#include "qv/math/QVVector3.h"

enum QVInputDevices {
    QVIDEV_Joy0 = 0,
    QVIDEV_Joy1 = 1,
    QVIDEV_Joy2 = 2,
    QVIDEV_Joy3 = 3,
    QVIDEV_JoyAll = 4,
    QVIDEV_Keyboard = 5,
    QVIDEV_Mouse = 6,
    QVIDEV_Max = 7,
};

// Event types.
enum {
    QVIEVENT_DeviceAttached = 0,
    QVIEVENT_Control1 = 1,  // a control of kind 1 changed (or repeats)
    QVIEVENT_Control2 = 2,  // a control of kind 2 changed (or repeats)
    QVIEVENT_Stick = 3,     // a stick moved: value and value2 are x and y
    QVIEVENT_MouseMove = 4,
    QVIEVENT_MouseWheel = 5,
    QVIEVENT_Keyboard = 6,
};

struct QVInputEvent {
    int type;
    int device;     // QVInputDevices, or the key for keyboard events
    int control;    // the control; for sticks the first index of the pair
    float value;    // current value (stick: x)
    float value2;   // stick: y
    float previous; // value at the previous frame (buttons)
};

typedef bool (*QVInputReceiverCallback)(QVInputEvent* event, void* userData);

struct QVInputReceiver {
    QVInputReceiverCallback callback;
    u32 mask;  // bit 0 keyboard, bit 1 analogue, bit 2 + d button events of device d
    void* userData;
    QVInputReceiver* pPrev;
    QVInputReceiver* pNext;
};

#define QVINPUT_MAX_RECEIVERS 6

extern QVInputReceiver* pReceiverChain;
extern bool eventsReady;
extern bool repeatEventsEnabled;
extern bool bDeviceAttachedLastFrame[QVIDEV_Max];

// ---- the core -------------------------------------------------------------
void QVInput_InitModule();
void QVInput_DeinitModule();
void QVInput_Update();
float QVInput_GetState(int control, QVInputDevices device, float* previous, bool* flag);
bool QVInput_Pressed(int control, QVInputDevices device);
bool QVInput_Released(int control, QVInputDevices device);
void QVInput_DespatchEvents();
void QVInput_SendEvent(QVInputEvent* event);
// Links a receiver from the pool at the head of the chain; null when the pool
// is used up. Unlinking returns it to the pool.
QVInputReceiver* QVInput_AddReceiver(QVInputReceiverCallback callback, u32 mask, void* userData);
void QVInput_RemoveReceiver(QVInputReceiver* receiver);

// ---- the console half -----------------------------------------------------
void QVInput_InitModulePlatformSpecific();
void QVInput_DeinitModulePlatformSpecific();
void QVInput_UpdatePlatformSpecific();
float QVInput_GetStatePlatformSpecific(int index, QVInputDevices device, float* previous);
// 0 when the device is present, 2 when not.
int QVInput_GetStatus(QVInputDevices device);
int QVInput_GetButtonType(int index, QVInputDevices device);
bool QVInput_GetNextKeybEventPlatformSpecific(QVInputEvent* event);

// The remote's frame-averaged accelerometer; false and (0, -1, 0) when the
// remote is not present.
bool QVInput_GetAcceleration(QVInputDevices remote, QVVector3* out);
// The nunchuk's; false and (0, -1, 0) without a nunchuk.
bool QVInput_GetAcceleration2(QVInputDevices remote, QVVector3* out);
int QVInput_GetAccelerationSampleCount(QVInputDevices remote);
// Sample n of this frame, 0 the oldest; false and (0, 0, 0) out of range.
bool QVInput_GetAccelerationSample(QVInputDevices remote, int n, QVVector3* out);
bool QVInput_GetAcceleration2Sample(QVInputDevices remote, int n, QVVector3* out);
// Pointer position mapped to 0..1 on each axis, and the pointer's up
// direction; (0, 0, 0) when the remote is not present.
QVVector3 QVInput_GetDPDPosition(QVInputDevices remote);
QVVector3 QVInput_GetDPDUpDirection(QVInputDevices remote);
bool QVInput_HasDPDSignal(QVInputDevices remote);
void QVInput_EnableDPD(QVInputDevices device, bool enable);
bool QVInput_DPDEnabled(QVInputDevices remote);
bool QVInput_NunchukAttached(QVInputDevices remote);
bool QVInput_ClassicAttached(QVInputDevices remote);
int QVInput_GetBatteryLevel(QVInputDevices remote);
u8 QVInput_GetWirelessSignalStrength(QVInputDevices remote);
void QVInput_SetMaxControllers(int count);
KPADStatus* QVInput_GetKPADStatusInternal(int remote);

// Platform callbacks.
void ConnectCallback(s32 channel, s32 reason);
void ExtensionConnectCallback(s32 channel, s32 deviceType);
void QVInput_EnableDPDCallback(s32 channel, s32 reason);
void QVInput_ProbeCallback(s32 channel, s32 result);

// ---- vibration motors -----------------------------------------------------
void QVInput_Vibrate(QVInputDevices device, float large, float small);
void QVInput_AddVibration(QVInputDevices device, float amount, float duration);
void QVInput_PauseVibration();
void QVInput_UnpauseVibration();
void UpdateVibration(OSAlarm* alarm, OSContext* context);

// Host: the motor driver's per-remote amount and the pause level.
float QVInput_HostVibrationAmount(int remote);
int QVInput_HostVibrationPauseLevel();
