#pragma once
// Remote controllers, low level: connection, motor, pointer state, remote
// information, radio sensitivity and data formats.
//
// On the host the four remotes are driven by an input script
// (--input=FILE, or WPADHostLoadScript in tests). Without a script no remote
// is connected. The script is line-based text, one event per line:
//
//     FRAME REMOTE COMMAND [ARGUMENTS]
//
// '#' starts a comment that runs to the end of the line; blank lines are
// skipped. FRAME counts the reads of that remote from 1 (the n-th KPADRead
// of the remote, which the game makes once per frame); an event takes effect
// at the start of that read and its state holds until changed. REMOTE is
// 0 to 3. Commands:
//
//     connect                     the remote starts delivering samples
//     disconnect                  it stops (its extension is detached too)
//     press BUTTON...             buttons go down and stay down
//     release BUTTON...           buttons come up
//                                 remote: Left Right Down Up Plus 2 1 B A
//                                 Minus Home; nunchuk: Z C; classic
//                                 controller: cUp cLeft cZR cX cA cY cB cZL
//                                 cR cPlus cHome cMinus cL cDown cRight
//     stick X Y                   nunchuk stick, or the classic left stick
//     rstick X Y                  classic right stick
//     accel X Y Z                 the remote's accelerometer (g)
//     nunchuk-accel X Y Z         the nunchuk's accelerometer
//     pointer X Y                 pointer position, -1 to 1 on each axis,
//                                 with the sensor bar in view
//     pointer off                 the sensor bar out of view
//     horizon X Y                 the remote's roll direction
//     extension nunchuk|classic|none   attach or detach an extension
//     samples N                   samples delivered per read (1 to 16, default 1)
//     error N                     the samples' error code (0 good)
//     newest-error N              the error code of each frame's newest sample
//                                 only (0 good), when a frame has several
//     accel-step X Y Z            each sample of a frame has the accelerometer
//                                 of the one before plus this (the oldest has
//                                 the accel value)
//     battery N                   battery level (0 to 4, default 4) in
//                                 information answers
//
// Example: remote 0 connects at once, holds A for frames 10 to 12 and
// pushes the stick right from frame 20:
//
//     1 0 connect
//     10 0 press A
//     13 0 release A
//     20 0 extension nunchuk
//     20 0 stick 1 0
#include <string>
#include <vector>

#include "platform/Types.h"

#define WPAD_MAX_CONTROLLERS 4

// Results and callback reasons.
enum {
    WPAD_ERR_NONE = 0,
    WPAD_ERR_NO_CONTROLLER = -1,
    WPAD_ERR_BUSY = -2,
};

// Extension device types.
enum {
    WPAD_DEV_CORE = 0,
    WPAD_DEV_FREESTYLE = 1,  // nunchuk
    WPAD_DEV_CLASSIC = 2,
    WPAD_DEV_FUTURE = 251,
    WPAD_DEV_NOT_SUPPORTED = 252,
    WPAD_DEV_NOT_FOUND = 253,
};

// Data formats.
enum {
    WPAD_FMT_CORE_ACC_DPD = 2,
    WPAD_FMT_FREESTYLE_ACC_DPD = 5,
    WPAD_FMT_CLASSIC = 0,
};

// Remote button bits.
enum {
    WPAD_BUTTON_LEFT = 0x0001,
    WPAD_BUTTON_RIGHT = 0x0002,
    WPAD_BUTTON_DOWN = 0x0004,
    WPAD_BUTTON_UP = 0x0008,
    WPAD_BUTTON_PLUS = 0x0010,
    WPAD_BUTTON_2 = 0x0100,
    WPAD_BUTTON_1 = 0x0200,
    WPAD_BUTTON_B = 0x0400,
    WPAD_BUTTON_A = 0x0800,
    WPAD_BUTTON_MINUS = 0x1000,
    WPAD_BUTTON_Z = 0x2000,
    WPAD_BUTTON_C = 0x4000,
    WPAD_BUTTON_HOME = 0x8000,
};

// Classic controller button bits.
enum {
    WPAD_CL_BUTTON_UP = 0x0001,
    WPAD_CL_BUTTON_LEFT = 0x0002,
    WPAD_CL_TRIGGER_ZR = 0x0004,
    WPAD_CL_BUTTON_X = 0x0008,
    WPAD_CL_BUTTON_A = 0x0010,
    WPAD_CL_BUTTON_Y = 0x0020,
    WPAD_CL_BUTTON_B = 0x0040,
    WPAD_CL_TRIGGER_ZL = 0x0080,
    WPAD_CL_TRIGGER_R = 0x0200,
    WPAD_CL_BUTTON_PLUS = 0x0400,
    WPAD_CL_BUTTON_HOME = 0x0800,
    WPAD_CL_BUTTON_MINUS = 0x1000,
    WPAD_CL_TRIGGER_L = 0x2000,
    WPAD_CL_BUTTON_DOWN = 0x4000,
    WPAD_CL_BUTTON_RIGHT = 0x8000,
};

enum {
    WPAD_MOTOR_STOP = 0,
    WPAD_MOTOR_RUMBLE = 1,
};

// Answer of an information request.
struct WPADInfo {
    BOOL dpd;      // the pointer is on
    BOOL speaker;
    BOOL attach;   // an extension is attached
    BOOL lowBat;
    BOOL nearempty;
    u8 battery;    // 0 to 4
    u8 led;
};

// Remote speaker commands.
enum {
    WPAD_SPEAKER_OFF = 0,
    WPAD_SPEAKER_ON = 1,
    WPAD_SPEAKER_MUTE = 2,
    WPAD_SPEAKER_UNMUTE = 3,
    WPAD_SPEAKER_PLAY = 4,
};

typedef void* (*WPADAlloc)(u32 size);
typedef u8 (*WPADFree)(void* block);
typedef void (*WPADCallback)(s32 chan, s32 result);
typedef void (*WPADExtensionCallback)(s32 chan, s32 devType);

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
BOOL WPADIsMotorEnabled();
void WPADControlMotor(s32 chan, u32 command);
void WPADDisconnect(s32 chan);
// The minutes without input after which remotes fall asleep (0: never), and
// the restart of a channel's count. Remotes on the host never fall asleep, so
// both do nothing.
void WPADSetAutoSleepTime(u8 minutes);
void WPADResetAutoSleepTimeCount(s32 chan);
// Starts an information request; the answer and the callback come with the
// next read of the remote. Returns WPAD_ERR_NONE or WPAD_ERR_NO_CONTROLLER.
s32 WPADGetInfoAsync(s32 chan, WPADInfo* info, WPADCallback callback);
BOOL WPADIsDpdEnabled(s32 chan);
// WPAD_ERR_NONE with the device type (WPAD_DEV_*) when the remote is
// connected, WPAD_ERR_NO_CONTROLLER when not.
s32 WPADProbe(s32 chan, u32* type);
u8 WPADGetRadioSensitivity(s32 chan);
void WPADSetDataFormat(s32 chan, u32 format);
u32 WPADGetDataFormat(s32 chan);
WPADExtensionCallback WPADSetExtensionCallback(s32 chan, WPADExtensionCallback callback);

// The remote speaker. Commands complete at once and call their callback
// under the interrupt lock.
s32 WPADControlSpeaker(s32 chan, u32 command, WPADCallback callback);
BOOL WPADCanSendStreamData(s32 chan);
s32 WPADSendStreamData(s32 chan, void* p, u16 len);

// ---- host controls ------------------------------------------------------
// Loads a script (replacing any earlier one); false with a message naming
// the line for a malformed one, in which case no remote is scripted.
bool WPADHostLoadScript(const char* text, std::string* error);
// Loads gHostOptions.input when set; a file that cannot be read or parsed is
// reported on stderr (naming the line at fault), leaves the remotes
// unscripted and returns false: the run does not start.
bool WPADHostLoadScriptFromOptions();

struct WPADHostMotorChange {
    s64 time;  // system time of the change
    s32 chan;
    bool on;
};
// Every change of a motor's state, in order, and the current states.
const std::vector<WPADHostMotorChange>& WPADHostMotorLog();
bool WPADHostMotorOn(s32 chan);
void WPADHostSetMotorEnabled(bool enabled);
// Times the remote was disconnected by the game (WPADDisconnect).
int WPADHostDisconnectCount(s32 chan);
// Tests: forget the script, the callbacks, the motor log and the state.
void WPADHostReset();
// Connects or disconnects a remote at once, as a script's connect would.
void WPADHostSetConnected(s32 chan, bool connected);
bool WPADHostIsConnected(s32 chan);
// Speaker state: on, playing, muted; stream packets and bytes received by a
// remote's speaker since the reset.
bool WPADHostSpeakerOn(s32 chan);
bool WPADHostSpeakerPlaying(s32 chan);
bool WPADHostSpeakerMuted(s32 chan);
int WPADHostSpeakerPackets(s32 chan);
int WPADHostSpeakerBytes(s32 chan);
void WPADHostSpeakerReset();
// A disconnected remote's speaker turns off.
void WPADHostSpeakerDisconnected(s32 chan);

// Used by the KPAD stand-in: one frame's samples of a remote, newest first,
// after the script's events for this read took effect.
struct KPADStatus;
s32 WPADHostRead(s32 chan, KPADStatus* samples, u32 length);
void WPADHostSetConnectCallback(s32 chan, void (*callback)(s32, s32));
void WPADHostSetDpdCallback(s32 chan, void (*callback)(s32, s32));
void WPADHostSetDpd(s32 chan, bool on);
