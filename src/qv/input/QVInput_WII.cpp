// The console half of the input module: the remotes through KPAD/WPAD, their
// frame records, presence, pointer and battery, and the vibration motors.
#include <cstring>

#include "platform/KPAD.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVCommandLine.h"
#include "qv/input/QVInput.h"
#include "qv/sound/Sound.h"

#define FRAMES_OF_NO_READS_MAX 20
#define NUNCHUK_MISSING_MAX 30
// Upper limit on samples taken per remote per frame; it sizes the sample buffers and is also the
// count passed to KPADRead, so both change together.
#define KPAD_SAMPLES 16
#define STICK_DEAD_ZONE 0.075f
// Equals 1 minus STICK_DEAD_ZONE, so that full deflection still maps to exactly 1; change the two
// as a pair.
#define STICK_RESCALE 0.925f
#define BATTERY_POLL_SECONDS 30.0f

namespace {

// The console half's own state: the remotes and their motors.
struct RemoteState {
    // remotes
    KPADStatus kpadStatus[4][KPAD_SAMPLES];
    // Number of valid entries in kpadStatus, where entry 0 is the newest. Never negative after an
    // update, and set to 1 while an old sample is being held.
    int kpadReads[4];
    KPADStatus oldKpadStatus[4];
    KPADStatus s_avgWiimoteStatus[4];
    KPADStatus s_avgNunchukStatus[4];
    KPADStatus s_avgClassicStatus[4];
    // Consecutive updates without samples. Reaching FRAMES_OF_NO_READS_MAX is what turns a silent
    // remote into an absent one.
    u32 s_framesOfNoReads[4];
    // Goes up by one for each record build that finds no usable nunchuk sample, however many
    // samples that build looked at, and returns to zero on the first build that finds one.
    int s_nunchukDisconnectedSamples[4];
    u8 s_nunchukConnected[4];
    u8 s_classicConnected[4];
    // A request count rather than a flag: the pointer is wanted while this is above zero.
    int gDPDDesired[4];
    // Set while a switch of the pointer is pending, as is gDPDDisabling; gDPDEnabled holds the
    // last known actual state. A pending switch holds back both a new switch and a battery probe.
    u8 gDPDEnabling[4];
    u8 gDPDDisabling[4];
    u8 gDPDEnabled[4];
    u8 gProbing[4];
    WPADInfo gProbeInfo[4];
    float gTimeSinceProbing[4];
    int gBatteryLevel[4];
    int gMaxControllers = 4;
    // The keyboard's key states; no source fills them in this system.
    u8 keyState[256];

    // vibration
    float s_largeVibrationAmt[4];
    float s_extraVibration[4];
    float s_extraVibrationDuration[4];
    // Fractional accumulator, not a frame count: each alarm tick adds the wanted strength, and the
    // motor runs on ticks where the sum reaches 1.
    float s_framesOfRumble[4];
    // Last command sent to the motor, kept so that WPADControlMotor is called only when the state
    // changes.
    u8 s_vibrationWasOn[4];
    int s_vibrationPauseLevel;
    OSAlarm VibrationAlarm;
};
RemoteState sRemotes;

// Masks of the engine input indices 0-35 (0: no button or an axis).
const u32 kIndexMask[36] = {
    0,      0,      0,      0,      0x0008, 0x0002, 0x0004, 0x0001, 0x0010, 0x0100, 0x0200, 0x0400,
    0x0800, 0x1000, 0x8000, 0x2000, 0x4000, 0,      0,      0x0001, 0x0002, 0x0004, 0x0008, 0x0010,
    0x0020, 0x0040, 0x0080, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000, 0,      0,
};

bool ValidRemote(int i) { return i >= 0 && i < 4; }

// Presence test for the remote itself. It differs from RecentlyRead in one way: during a power-off
// or reset every remote counts as present, even a silent one.
bool IsActive(int i) {
    return gSystemPowerOff || gSystemReset || sRemotes.kpadReads[i] > 0 ||
           sRemotes.s_framesOfNoReads[i] < FRAMES_OF_NO_READS_MAX;
}

// Samples this frame, or fewer than 20 frames without.
bool RecentlyRead(int i) { return sRemotes.kpadReads[i] > 0 || sRemotes.s_framesOfNoReads[i] < FRAMES_OF_NO_READS_MAX; }

// Removes the dead zone without a jump at its edge: 0.075 gives 0, 0.5 gives (0.5 - 0.075) /
// 0.925, about 0.46, and 1 gives 1. Negative values mirror this.
float DeadZone(float v) {
    if (v < STICK_DEAD_ZONE && v > -STICK_DEAD_ZONE) return 0.0f;
    return v > 0.0f ? (v - STICK_DEAD_ZONE) / STICK_RESCALE : (v + STICK_DEAD_ZONE) / STICK_RESCALE;
}

float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

void AddVec3(KPADVec3* a, const KPADVec3& b) {
    a->x += b.x;
    a->y += b.y;
    a->z += b.z;
}

void ScaleVec3(KPADVec3* a, float s) {
    a->x *= s;
    a->y *= s;
    a->z *= s;
}

void AddVec2(KPADVec2* a, const KPADVec2& b) {
    a->x += b.x;
    a->y += b.y;
}

void ScaleVec2(KPADVec2* a, float s) {
    a->x *= s;
    a->y *= s;
}

// Rebuilds the remote's three frame records from this frame's samples,
// oldest to newest.
void BuildFrameRecords(int i) {
    int n = sRemotes.kpadReads[i];
    // Cleared ahead of the early return, so a call with no samples still drops the classic
    // controller. The nunchuk flag is left alone in that case, and its readers check RecentlyRead
    // as well.
    sRemotes.s_classicConnected[i] = 0;
    if (n <= 0) return;
    KPADStatus work;
    int count = 0;

    // The remote itself.
    for (int k = n - 1; k >= 0; k--) {
        const KPADStatus& s = sRemotes.kpadStatus[i][k];
        // Samples with an error or without a recognised device are left out of both the sum and
        // the count, so they can't pull the average towards stale values.
        if (s.dev_type == WPAD_DEV_NOT_SUPPORTED || s.dev_type == WPAD_DEV_NOT_FOUND || s.wpad_err != 0) continue;
        // The oldest usable sample is copied whole and later ones add only their acceleration.
        // Buttons, pointer and horizon in the record therefore come from that one sample.
        if (count++ == 0) work = s;
        else AddVec3(&work.acc, s.acc);
    }
    if (count) {
        ScaleVec3(&work.acc, 1.0f / (float)count);
        sRemotes.s_avgWiimoteStatus[i] = work;
    } else {
        // With no usable sample the old record stays, but its edge bits must go, or the same press
        // or release would be reported again.
        sRemotes.s_avgWiimoteStatus[i].trig = 0;
        sRemotes.s_avgWiimoteStatus[i].release = 0;
    }

    // The nunchuk.
    sRemotes.s_nunchukConnected[i] = 0;
    count = 0;
    for (int k = n - 1; k >= 0; k--) {
        const KPADStatus& s = sRemotes.kpadStatus[i][k];
        // Only samples taken with a nunchuk plugged in count here, so a frame in which it was
        // attached halfway averages just the later part.
        if (s.dev_type != WPAD_DEV_FREESTYLE || s.wpad_err != 0) continue;
        if (count++ == 0) {
            work = s;
        } else {
            AddVec3(&work.acc, s.acc);
            AddVec3(&work.ex_status.fs.acc, s.ex_status.fs.acc);
            AddVec2(&work.ex_status.fs.stick, s.ex_status.fs.stick);
        }
    }
    if (count) {
        float inv = 1.0f / (float)count;
        ScaleVec3(&work.acc, inv);
        ScaleVec3(&work.ex_status.fs.acc, inv);
        ScaleVec2(&work.ex_status.fs.stick, inv);
        // Clamping comes after averaging and before the dead zone, which keeps the result within
        // -1 to 1. The dead zone works on the average, so single noisy samples near its edge
        // matter less.
        KPADVec2& st = work.ex_status.fs.stick;
        st.x = DeadZone(Clamp1(st.x));
        st.y = DeadZone(Clamp1(st.y));
        sRemotes.s_nunchukConnected[i] = 1;
        sRemotes.s_nunchukDisconnectedSamples[i] = 0;
        sRemotes.s_avgNunchukStatus[i] = work;
    } else {
        sRemotes.s_nunchukDisconnectedSamples[i]++;
    }

    // The classic controller.
    count = 0;
    for (int k = n - 1; k >= 0; k--) {
        const KPADStatus& s = sRemotes.kpadStatus[i][k];
        // The classic controller's record averages only the two sticks; its buttons come from the
        // oldest matching sample.
        if (s.dev_type != WPAD_DEV_CLASSIC || s.wpad_err != 0) continue;
        if (count++ == 0) {
            work = s;
        } else {
            AddVec2(&work.ex_status.cl.lstick, s.ex_status.cl.lstick);
            AddVec2(&work.ex_status.cl.rstick, s.ex_status.cl.rstick);
        }
    }
    if (count) {
        float inv = 1.0f / (float)count;
        ScaleVec2(&work.ex_status.cl.lstick, inv);
        ScaleVec2(&work.ex_status.cl.rstick, inv);
        sRemotes.s_classicConnected[i] = 1;
        KPADVec2& l = work.ex_status.cl.lstick;
        KPADVec2& r = work.ex_status.cl.rstick;
        l.x = DeadZone(l.x);
        l.y = DeadZone(l.y);
        r.x = DeadZone(r.x);
        r.y = DeadZone(r.y);
        sRemotes.s_avgClassicStatus[i] = work;
    }
}

// Turns button bits into a current and a previous value: pressed gives 1 and 0, held 1 and 1,
// released 0 and 1, idle 0 and 0. The trig test must come before hold, because a newly pressed
// button is normally in both sets and would otherwise look held already. A zero mask always reads
// as idle.
float ReadButton(u32 hold, u32 trig, u32 release, u32 mask, float* previous) {
    float v = 0.0f, p = 0.0f;
    if (mask && (trig & mask)) {
        v = 1.0f;
    } else if (mask && (hold & mask)) {
        v = 1.0f;
        p = 1.0f;
    } else if (mask && (release & mask)) {
        p = 1.0f;
    }
    if (previous) *previous = p;
    return v;
}

}  // namespace

// ---- module start and stop -------------------------------------------------

void QVInput_InitModulePlatformSpecific() {
    memset(sRemotes.kpadStatus, 0, sizeof sRemotes.kpadStatus);
    memset(sRemotes.kpadReads, 0, sizeof sRemotes.kpadReads);
    memset(sRemotes.oldKpadStatus, 0, sizeof sRemotes.oldKpadStatus);
    memset(sRemotes.s_avgWiimoteStatus, 0, sizeof sRemotes.s_avgWiimoteStatus);
    memset(sRemotes.s_avgNunchukStatus, 0, sizeof sRemotes.s_avgNunchukStatus);
    memset(sRemotes.s_avgClassicStatus, 0, sizeof sRemotes.s_avgClassicStatus);
    memset(sRemotes.s_framesOfNoReads, 0, sizeof sRemotes.s_framesOfNoReads);
    memset(sRemotes.s_nunchukDisconnectedSamples, 0, sizeof sRemotes.s_nunchukDisconnectedSamples);
    memset(sRemotes.s_nunchukConnected, 0, sizeof sRemotes.s_nunchukConnected);
    memset(sRemotes.s_classicConnected, 0, sizeof sRemotes.s_classicConnected);
    memset(sRemotes.gDPDDesired, 0, sizeof sRemotes.gDPDDesired);
    memset(sRemotes.gDPDEnabling, 0, sizeof sRemotes.gDPDEnabling);
    memset(sRemotes.gDPDDisabling, 0, sizeof sRemotes.gDPDDisabling);
    memset(sRemotes.gDPDEnabled, 0, sizeof sRemotes.gDPDEnabled);
    memset(sRemotes.gProbing, 0, sizeof sRemotes.gProbing);
    memset(sRemotes.gProbeInfo, 0, sizeof sRemotes.gProbeInfo);
    memset(sRemotes.keyState, 0, sizeof sRemotes.keyState);
    for (int i = 0; i < 4; i++) {
        // Starts above BATTERY_POLL_SECONDS, and the level starts as unknown, so a battery probe
        // is due on the first update.
        sRemotes.gTimeSinceProbing[i] = 100.0f;
        sRemotes.gBatteryLevel[i] = -1;
        sRemotes.s_largeVibrationAmt[i] = 0.0f;
        sRemotes.s_extraVibration[i] = 0.0f;
        sRemotes.s_extraVibrationDuration[i] = 0.0f;
        sRemotes.s_framesOfRumble[i] = 0.0f;
        sRemotes.s_vibrationWasOn[i] = 0;
    }
    sRemotes.gMaxControllers = 4;
    sRemotes.s_vibrationPauseLevel = 0;
    for (int i = 0; i < 4; i++) KPADSetConnectCallback(i, ConnectCallback);
    // The alarm is armed last, because its handler reads the vibration fields set above.
    OSCreateAlarm(&sRemotes.VibrationAlarm);
    // One hundredth of a second in timer ticks. UpdateVibration subtracts 0.01 per call from burst
    // durations, so changing this period alone would make bursts run too long or too short.
    OSTime period = (OSTime)((double)OS_TIMER_CLOCK * 0.01);
    OSSetPeriodicAlarm(&sRemotes.VibrationAlarm, OSGetTime() + period, period, UpdateVibration);
}

void QVInput_DeinitModulePlatformSpecific() {
    // Stops the periodic calls to UpdateVibration, after which stored amounts no longer reach the
    // motors.
    OSCancelAlarm(&sRemotes.VibrationAlarm);
    // No keyboard source to close on this system.
}

// ---- the frame read ---------------------------------------------------------

void QVInput_UpdatePlatformSpecific() {
    // The keyboard's state would be refreshed here; nothing fills it.
    for (int i = 0; i < 4; i++) {
        int lastReads = sRemotes.kpadReads[i];
        // Saves the newest sample before KPADRead overwrites the buffer; the hold step further
        // down needs it when this frame brings nothing.
        sRemotes.oldKpadStatus[i] = sRemotes.kpadStatus[i][0];
        sRemotes.kpadReads[i] = KPADRead(i, sRemotes.kpadStatus[i], KPAD_SAMPLES);
        if (sRemotes.kpadReads[i] < 0) sRemotes.kpadReads[i] = 0;
        // Remotes beyond the allowed number are disconnected as soon as they deliver samples. The
        // rest of the loop body is skipped, so their samples never reach the frame records.
        if (sRemotes.kpadReads[i] > 0 && i >= sRemotes.gMaxControllers) {
            WPADDisconnect(i);
            continue;
        }
        if (sRemotes.kpadReads[i] > 0) {
            sRemotes.s_framesOfNoReads[i] = 0;
            BuildFrameRecords(i);
        } else {
            // A silent frame keeps the averaged records but clears the press and release bits. On
            // the remote's own buttons, a press seen last frame then reads as held instead of
            // firing again.
            sRemotes.s_framesOfNoReads[i]++;
            sRemotes.s_avgWiimoteStatus[i].trig = sRemotes.s_avgWiimoteStatus[i].release = 0;
            sRemotes.s_avgNunchukStatus[i].trig = sRemotes.s_avgNunchukStatus[i].release = 0;
            sRemotes.s_avgClassicStatus[i].trig = sRemotes.s_avgClassicStatus[i].release = 0;
            // From the twentieth silent frame the hold ends: kpadReads stays 0, and the build call
            // has no samples to work on, so it only clears the classic flag.
            if (sRemotes.s_framesOfNoReads[i] >= FRAMES_OF_NO_READS_MAX) {
                BuildFrameRecords(i);
            } else if (lastReads > 0) {
                // Hold the last sample: held buttons stay held, nothing new.
                sRemotes.kpadReads[i] = 1;
                sRemotes.kpadStatus[i][0] = sRemotes.oldKpadStatus[i];
            }
        }
        sRemotes.gTimeSinceProbing[i] += gUpdateTimeDelta;
        if (!IsActive(i)) {
            // Forgetting the level makes a probe due at once when the remote comes back, rather
            // than showing the old charge.
            sRemotes.gBatteryLevel[i] = -1;
            continue;
        }
        // A probe is due when the level is unknown or over 30 seconds old, but it waits while a
        // sound plays on the remote or a pointer switch is pending. The result arrives in
        // QVInput_ProbeCallback through gProbeInfo, which has to stay valid until then.
        if ((sRemotes.gBatteryLevel[i] == -1 || sRemotes.gTimeSinceProbing[i] > BATTERY_POLL_SECONDS) &&
            g_soundsPlayingOnRemote[i] <= 0 && !sRemotes.gDPDEnabling[i] && !sRemotes.gDPDDisabling[i]) {
            WPADGetInfoAsync(i, &sRemotes.gProbeInfo[i], QVInput_ProbeCallback);
            sRemotes.gTimeSinceProbing[i] = 0.0f;
            sRemotes.gProbing[i] = 1;
        }
        // Compares the requested pointer state with the actual one and starts at most one switch
        // at a time. A request made during a probe or another switch isn't lost: the difference
        // remains and is picked up by a later update.
        bool wanted = sRemotes.gDPDDesired[i] > 0;
        if (wanted != (sRemotes.gDPDEnabled[i] != 0) && !sRemotes.gProbing[i] && !sRemotes.gDPDEnabling[i] &&
            !sRemotes.gDPDDisabling[i]) {
            if (wanted) {
                // Set before the request goes out, because QVInput_EnableDPDCallback reads this
                // flag to learn which way the switch went.
                sRemotes.gDPDEnabling[i] = 1;
                KPADSetControlDpdCallback(i, QVInput_EnableDPDCallback);
                KPADEnableDPD(i);
                KPADEnableAimingMode(i);
                KPADSetPosParam(i, 0.01f, 1.0f);
                KPADSetHoriParam(i, 0.01f, 1.0f);
            } else {
                sRemotes.gDPDDisabling[i] = 1;
                KPADSetControlDpdCallback(i, QVInput_EnableDPDCallback);
                KPADDisableDPD(i);
            }
        }
        // Asks WPAD for the state while a switch is pending, and ends the switch once the state
        // matches its direction.
        if (sRemotes.gDPDEnabling[i] || sRemotes.gDPDDisabling[i]) {
            sRemotes.gDPDEnabled[i] = WPADIsDpdEnabled(i) ? 1 : 0;
            if (sRemotes.gDPDEnabling[i] && sRemotes.gDPDEnabled[i]) sRemotes.gDPDEnabling[i] = 0;
            if (sRemotes.gDPDDisabling[i] && !sRemotes.gDPDEnabled[i]) sRemotes.gDPDDisabling[i] = 0;
        }
    }
}

// ---- queries ------------------------------------------------------------------

float QVInput_GetStatePlatformSpecific(int index, QVInputDevices device, float* previous) {
    if (previous) *previous = 0.0f;
    if (!ValidRemote(device)) return 0.0f;
    int i = device;
    // The remote's record uses the wider IsActive test, while extension records also need their
    // connected flag. A null pointer here makes the matching controls read 0.
    const KPADStatus* remote = IsActive(i) ? &sRemotes.s_avgWiimoteStatus[i] : nullptr;
    const KPADStatus* nunchuk =
        RecentlyRead(i) && sRemotes.s_nunchukConnected[i] ? &sRemotes.s_avgNunchukStatus[i] : nullptr;
    const KPADStatus* classic =
        RecentlyRead(i) && sRemotes.s_classicConnected[i] ? &sRemotes.s_avgClassicStatus[i] : nullptr;
    float v = 0.0f;
    switch (index) {
        // Axes report the current value as previous too, so a caller can't detect stick movement
        // by comparing the two. The nunchuk's stick takes precedence over the classic's left one.
        // Note the order: 18 is x and 17 is y, just as 35 is x and 34 is y.
        case 18:
            v = nunchuk ? nunchuk->ex_status.fs.stick.x : (classic ? classic->ex_status.cl.lstick.x : 0.0f);
            if (previous) *previous = v;
            return v;
        case 17:
            v = nunchuk ? nunchuk->ex_status.fs.stick.y : (classic ? classic->ex_status.cl.lstick.y : 0.0f);
            if (previous) *previous = v;
            return v;
        case 35:
            v = classic ? classic->ex_status.cl.rstick.x : 0.0f;
            if (previous) *previous = v;
            return v;
        case 34:
            v = classic ? classic->ex_status.cl.rstick.y : 0.0f;
            if (previous) *previous = v;
            return v;
        default:
            break;
    }
    // Guards the kIndexMask lookup, which has 36 entries. Below 19 the mask applies to the
    // remote's buttons, from 19 to the classic's, so equal masks such as 0x0008 at 4 and 22 mean
    // different buttons.
    if (index < 0 || index > 35) return 0.0f;
    if (index < 19) {
        if (!remote) return 0.0f;
        return ReadButton(remote->hold, remote->trig, remote->release, kIndexMask[index], previous);
    }
    if (!classic) return 0.0f;
    return ReadButton(classic->ex_status.cl.hold, classic->ex_status.cl.trig, classic->ex_status.cl.release,
                      kIndexMask[index], previous);
}

int QVInput_GetStatus(QVInputDevices device) {
    if (ValidRemote(device)) return IsActive(device) ? 0 : 2;
    // The combined device is present as soon as one of the four remotes is.
    if (device == QVIDEV_JoyAll) {
        for (int i = 0; i < 4; i++)
            if (IsActive(i)) return 0;
        return 2;
    }
    return 2;
}

int QVInput_GetButtonType(int index, QVInputDevices device) {
    if ((int)device > 4) return 0;
    if (index < 0 || index > 20) return 0;
    if (index <= 2 || index == 8 || index == 20) return 0;
    if (index == 10 || index == 11) return 2;
    if (index >= 16 && index <= 19) return 3;
    return 1;  // 3-7, 9, 12-15
}

bool QVInput_GetNextKeybEventPlatformSpecific(QVInputEvent* event) { return false; }

bool QVInput_GetAcceleration(QVInputDevices remote, QVVector3* out) {
    if (!ValidRemote(remote) || !IsActive(remote)) {
        out->Set(0.0f, -1.0f, 0.0f);
        return false;
    }
    // The record outlives its samples: in silent frames before the remote counts as absent, this
    // returns the last average and still reports true.
    const KPADVec3& a = sRemotes.s_avgWiimoteStatus[remote].acc;
    out->Set(a.x, a.y, a.z);
    return true;
}

bool QVInput_GetAcceleration2(QVInputDevices remote, QVVector3* out) {
    if (!ValidRemote(remote) || !RecentlyRead(remote) || !sRemotes.s_nunchukConnected[remote]) {
        out->Set(0.0f, -1.0f, 0.0f);
        return false;
    }
    const KPADVec3& a = sRemotes.s_avgNunchukStatus[remote].ex_status.fs.acc;
    out->Set(a.x, a.y, a.z);
    return true;
}

bool QVInput_GetAccelerationSample(QVInputDevices remote, int n, QVVector3* out) {
    if (!ValidRemote(remote) || n < 0 || n >= sRemotes.kpadReads[remote]) {
        out->Set(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Samples are stored newest first but numbered oldest first, so the index is reversed: with 5
    // reads, n = 0 takes entry 4 and n = 4 takes entry 0.
    const KPADVec3& a = sRemotes.kpadStatus[remote][sRemotes.kpadReads[remote] - 1 - n].acc;
    out->Set(a.x, a.y, a.z);
    return true;
}

bool QVInput_GetAcceleration2Sample(QVInputDevices remote, int n, QVVector3* out) {
    if (!ValidRemote(remote) || n < 0 || n >= sRemotes.kpadReads[remote]) {
        out->Set(0.0f, 0.0f, 0.0f);
        return false;
    }
    const KPADStatus& s = sRemotes.kpadStatus[remote][sRemotes.kpadReads[remote] - 1 - n];
    // The extension data is only nunchuk data when the sample says so. This is checked per sample,
    // so within one frame some numbers can succeed and others fail.
    if (s.dev_type != WPAD_DEV_FREESTYLE) {
        out->Set(0.0f, 0.0f, 0.0f);
        return false;
    }
    out->Set(s.ex_status.fs.acc.x, s.ex_status.fs.acc.y, s.ex_status.fs.acc.z);
    return true;
}

QVVector3 QVInput_GetDPDPosition(QVInputDevices remote) {
    if (!ValidRemote(remote) || !IsActive(remote)) return QVVector3(0.0f, 0.0f, 0.0f);
    const KPADVec2& p = sRemotes.s_avgWiimoteStatus[remote].pos;
    // Maps -1..1 to 0..1, so -1 gives 0, 0 gives 0.5 and 0.5 gives 0.75. Nothing is clamped: a
    // position outside -1..1 lands outside 0..1.
    return QVVector3((1.0f + p.x) / 2.0f, (1.0f + p.y) / 2.0f, 0.0f);
}

QVVector3 QVInput_GetDPDUpDirection(QVInputDevices remote) {
    if (!ValidRemote(remote) || !IsActive(remote)) return QVVector3(0.0f, 0.0f, 0.0f);
    const KPADVec2& h = sRemotes.s_avgWiimoteStatus[remote].horizon;
    // The horizon vector turned by a quarter: a horizon of (1, 0) gives (0, -1).
    return QVVector3(h.y, -h.x, 0.0f);
}

int QVInput_GetAccelerationSampleCount(QVInputDevices remote) {
    return ValidRemote(remote) && IsActive(remote) ? sRemotes.kpadReads[remote] : 0;
}

bool QVInput_HasDPDSignal(QVInputDevices remote) {
    return ValidRemote(remote) && IsActive(remote) && sRemotes.s_avgWiimoteStatus[remote].dpd_valid_fg > 0;
}

void QVInput_EnableDPD(QVInputDevices device, bool enable) {
    // Requests are counted, so each enable needs its own disable: after two enables and one
    // disable the pointer stays on. Only the wish changes here; the next updates carry out the
    // switch.
    int step = enable ? 1 : -1;
    if (device == QVIDEV_JoyAll) {
        for (int i = 0; i < 4; i++) sRemotes.gDPDDesired[i] += step;
    } else if (ValidRemote(device)) {
        sRemotes.gDPDDesired[device] += step;
    }
}

bool QVInput_DPDEnabled(QVInputDevices remote) { return ValidRemote(remote) && sRemotes.gDPDEnabled[remote]; }

bool QVInput_NunchukAttached(QVInputDevices remote) {
    // Tolerates short dropouts: the nunchuk counts as attached through 30 builds in a row without
    // it and is reported gone on the 31st. Acceleration and stick queries use s_nunchukConnected
    // and so react at once.
    return ValidRemote(remote) && sRemotes.s_nunchukDisconnectedSamples[remote] <= NUNCHUK_MISSING_MAX;
}

bool QVInput_ClassicAttached(QVInputDevices remote) {
    if (!ValidRemote(remote) || !RecentlyRead(remote)) return false;
    return sRemotes.s_classicConnected[remote] != 0;
}

int QVInput_GetBatteryLevel(QVInputDevices remote) { return ValidRemote(remote) ? sRemotes.gBatteryLevel[remote] : -1; }

u8 QVInput_GetWirelessSignalStrength(QVInputDevices remote) {
    return ValidRemote(remote) ? WPADGetRadioSensitivity(remote) : 0;
}

// Takes effect in the next updates: with 2, channels 2 and 3 are disconnected once they send
// samples.
void QVInput_SetMaxControllers(int count) { sRemotes.gMaxControllers = count; }

KPADStatus* QVInput_GetKPADStatusInternal(int remote) {
    // Points at the live buffer of raw samples, newest first. The next update overwrites it, so
    // copy whatever must last longer.
    return ValidRemote(remote) ? sRemotes.kpadStatus[remote] : nullptr;
}

// ---- platform callbacks --------------------------------------------------------

void ConnectCallback(s32 channel, s32 reason) {
    OSReport("ConnectCallback(%d) : %s\n", (int)channel, reason >= 0 ? "connect" : "disconnect");
    QVSound_ControllerConnectCallback(channel, reason);
    // Only these two reasons change the registrations. The extension callback is installed per
    // connection, since it is removed again when the controller goes.
    if (reason == WPAD_ERR_NONE) {
        KPADSetControlDpdCallback(channel, QVInput_EnableDPDCallback);
        WPADSetExtensionCallback(channel, ExtensionConnectCallback);
    } else if (reason == WPAD_ERR_NO_CONTROLLER) {
        KPADSetControlDpdCallback(channel, nullptr);
        WPADSetExtensionCallback(channel, nullptr);
    }
}

void ExtensionConnectCallback(s32 channel, s32 deviceType) {
    if (!ValidRemote(channel)) return;
    switch (deviceType) {
        case WPAD_DEV_CORE:
            // The data format has to follow the attached extension, or the samples won't carry its
            // data. The flags set here hold until the next record build derives them from the
            // samples.
            WPADSetDataFormat(channel, WPAD_FMT_CORE_ACC_DPD);
            sRemotes.s_nunchukConnected[channel] = 0;
            sRemotes.s_classicConnected[channel] = 0;
            break;
        case WPAD_DEV_FREESTYLE:
            WPADSetDataFormat(channel, WPAD_FMT_FREESTYLE_ACC_DPD);
            sRemotes.s_nunchukConnected[channel] = 1;
            sRemotes.s_classicConnected[channel] = 0;
            break;
        case WPAD_DEV_CLASSIC:
            WPADSetDataFormat(channel, WPAD_FMT_CLASSIC);
            sRemotes.s_nunchukConnected[channel] = 0;
            sRemotes.s_classicConnected[channel] = 1;
            break;
        case WPAD_DEV_FUTURE:
        case WPAD_DEV_NOT_SUPPORTED:
        case WPAD_DEV_NOT_FOUND:
            sRemotes.s_nunchukConnected[channel] = 0;
            sRemotes.s_classicConnected[channel] = 0;
            break;
        default:
            break;
    }
}

void QVInput_EnableDPDCallback(s32 channel, s32 reason) {
    if (!ValidRemote(channel)) return;
    // During an enable gDPDEnabling is 1 and during a disable it is 0, so it doubles as the new
    // state. It must be copied before the lines below clear it.
    if (reason == KPAD_STATE_CTRL_DPD_FINISHED) sRemotes.gDPDEnabled[channel] = sRemotes.gDPDEnabling[channel];
    sRemotes.gDPDEnabling[channel] = 0;
    sRemotes.gDPDDisabling[channel] = 0;
}

void QVInput_ProbeCallback(s32 channel, s32 result) {
    if (!ValidRemote(channel)) return;
    // Cleared on failure as well, because a set flag blocks pointer switches. A failed probe keeps
    // the previous battery level.
    sRemotes.gProbing[channel] = 0;
    sRemotes.gTimeSinceProbing[channel] = 0.0f;
    if (result != WPAD_ERR_NONE) return;
    sRemotes.gBatteryLevel[channel] = sRemotes.gProbeInfo[channel].battery;
    u8 dpd = sRemotes.gProbeInfo[channel].dpd ? 1 : 0;
    // The probe also reports the real pointer state. If it disagrees with the record, the report
    // wins and pending switches are dropped; a later update starts a new one if the request still
    // differs.
    if (dpd != sRemotes.gDPDEnabled[channel]) {
        sRemotes.gDPDEnabling[channel] = 0;
        sRemotes.gDPDDisabling[channel] = 0;
        sRemotes.gDPDEnabled[channel] = dpd;
    }
}

// ---- vibration motors ------------------------------------------------------------

namespace {

void SetAmount(int i, float large, float small) {
    // A motor is only on or off, so the two strengths merge into the larger: 0.3 and 0.7 store
    // 0.7. Zero is stored when WPADIsMotorEnabled says no.
    float a = large > small ? large : small;
    sRemotes.s_largeVibrationAmt[i] = WPADIsMotorEnabled() ? a : 0.0f;
}

bool RumbleOn() { return System_GetCommandLineParameter("Rumble", true) != nullptr; }

}  // namespace

void QVInput_Vibrate(QVInputDevices device, float large, float small) {
    // A device that names no remote (an idle vibration slot names
    // QVIDEV_Max) changes nothing.
    if (device != QVIDEV_JoyAll && !ValidRemote(device)) return;
    // UpdateVibration runs from the alarm interrupt and reads these fields, so interrupts stay off
    // while they change. The other vibration setters do the same.
    BOOL level = OSDisableInterrupts();
    if (device == QVIDEV_JoyAll) {
        for (int i = 0; i < 4; i++)
            if (RumbleOn()) SetAmount(i, large, small);
    } else if (RumbleOn()) {
        SetAmount(device, large, small);
    }
    OSRestoreInterrupts(level);
}

void QVInput_AddVibration(QVInputDevices device, float amount, float duration) {
    if (device != QVIDEV_JoyAll && !ValidRemote(device)) return;
    BOOL level = OSDisableInterrupts();
    for (int i = 0; i < 4; i++) {
        if (device != QVIDEV_JoyAll && i != device) continue;
        if (sRemotes.s_extraVibrationDuration[i] > 0.0f) continue;  // the running burst stays
        // The burst is kept apart from the lasting amount, which applies again by itself once the
        // duration, in seconds, has run out.
        sRemotes.s_extraVibration[i] = amount;
        sRemotes.s_extraVibrationDuration[i] = duration;
    }
    OSRestoreInterrupts(level);
}

void QVInput_PauseVibration() {
    BOOL level = OSDisableInterrupts();
    // Pauses nest. Motors are stopped here because the alarm handler returns early from now on and
    // would leave a running one on. Amounts and remaining burst times are kept, so vibration
    // carries on after the last unpause.
    sRemotes.s_vibrationPauseLevel++;
    for (int i = 0; i < 4; i++) {
        if (sRemotes.s_vibrationWasOn[i]) {
            WPADControlMotor(i, WPAD_MOTOR_STOP);
            sRemotes.s_vibrationWasOn[i] = 0;
        }
    }
    OSRestoreInterrupts(level);
}

void QVInput_UnpauseVibration() {
    BOOL level = OSDisableInterrupts();
    // Stops at zero, so an extra unpause can't cancel a later pause.
    if (sRemotes.s_vibrationPauseLevel > 0) sRemotes.s_vibrationPauseLevel--;
    OSRestoreInterrupts(level);
}

// Alarm handler, run every 10 ms, that gives an on/off motor a variable strength by pulsing it. At
// 0.25 the sum goes 0.25, 0.5, 0.75, 1, so the motor runs one tick in four; at 1 it never stops.
void UpdateVibration(OSAlarm* alarm, OSContext* context) {
    if (sRemotes.s_vibrationPauseLevel > 0) return;
    for (int i = 0; i < 4; i++) {
        float a = sRemotes.s_largeVibrationAmt[i];
        if (sRemotes.s_extraVibrationDuration[i] > 0.0f) {
            sRemotes.s_extraVibrationDuration[i] -= 0.01f;
            // The stronger of burst and lasting amount wins; they aren't added together.
            if (sRemotes.s_extraVibration[i] > a) a = sRemotes.s_extraVibration[i];
        }
        // With at most 1 added per tick and 1 taken off on reaching it, the sum stays below 1
        // between ticks, so no backlog keeps the motor running after the amount drops.
        if (a > 1.0f) a = 1.0f;
        sRemotes.s_framesOfRumble[i] += a;
        if (sRemotes.s_framesOfRumble[i] >= 1.0f) {
            sRemotes.s_framesOfRumble[i] -= 1.0f;
            if (!sRemotes.s_vibrationWasOn[i]) {
                WPADControlMotor(i, WPAD_MOTOR_RUMBLE);
                sRemotes.s_vibrationWasOn[i] = 1;
            }
        } else if (sRemotes.s_vibrationWasOn[i]) {
            WPADControlMotor(i, WPAD_MOTOR_STOP);
            sRemotes.s_vibrationWasOn[i] = 0;
        }
    }
}

float QVInput_HostVibrationAmount(int remote) {
    // Reports the lasting amount only; a running burst isn't included.
    return ValidRemote(remote) ? sRemotes.s_largeVibrationAmt[remote] : 0.0f;
}
int QVInput_HostVibrationPauseLevel() { return sRemotes.s_vibrationPauseLevel; }
