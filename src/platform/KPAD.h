#pragma once
// Remote controllers, high level: processed samples (buttons, accelerometer,
// pointer and extension) read once per frame, newest first.
#include "platform/Types.h"
#include "platform/WPAD.h"

struct KPADVec2 {
    f32 x, y;
};
struct KPADVec3 {
    f32 x, y, z;
};

struct KPADStatus {
    u32 hold;     // buttons held now
    u32 trig;     // buttons newly pressed
    u32 release;  // buttons newly released
    KPADVec3 acc;
    f32 acc_value;
    KPADVec2 pos;      // pointer position, -1 to 1
    KPADVec2 horizon;  // roll direction seen by the pointer
    f32 dist;
    u8 dev_type;       // WPAD_DEV_*
    s8 wpad_err;       // 0 for a good sample
    s8 dpd_valid_fg;   // above 0 while the pointer sees the sensor bar
    u8 data_format;
    union {
        struct {
            KPADVec2 stick;
            KPADVec3 acc;
            f32 acc_value;
        } fs;  // nunchuk
        struct {
            u32 hold;
            u32 trig;
            u32 release;
            KPADVec2 lstick;
            KPADVec2 rstick;
            f32 ltrigger;
            f32 rtrigger;
        } cl;  // classic controller
    } ex_status;
};

typedef void (*KPADConnectCallback)(s32 chan, s32 reason);
typedef void (*KPADControlDpdCallback)(s32 chan, s32 reason);

// Reason of a finished pointer switch.
#define KPAD_STATE_CTRL_DPD_FINISHED 1

void KPADInit();
void KPADReset();
// Fills up to `length` samples of this frame, newest first; returns how many.
s32 KPADRead(s32 chan, KPADStatus* samples, u32 length);
void KPADSetConnectCallback(s32 chan, KPADConnectCallback callback);
void KPADSetControlDpdCallback(s32 chan, KPADControlDpdCallback callback);
void KPADEnableDPD(s32 chan);
void KPADDisableDPD(s32 chan);
void KPADEnableAimingMode(s32 chan);
void KPADSetPosParam(s32 chan, f32 playRadius, f32 sensitivity);
void KPADSetHoriParam(s32 chan, f32 playRadius, f32 sensitivity);
