/*
 * Passes sample reads, callbacks and the pointer switch on to the WPAD host functions for the same
 * channel; initialisation, reset, aiming mode and the position and horizon parameters do nothing
 * here.
 */
#include "platform/KPAD.h"

#include "platform/WPAD.h"

void KPADInit() {}
void KPADReset() {}

s32 KPADRead(s32 chan, KPADStatus* samples, u32 length) { return WPADHostRead(chan, samples, length); }

void KPADSetConnectCallback(s32 chan, KPADConnectCallback callback) { WPADHostSetConnectCallback(chan, callback); }
void KPADSetControlDpdCallback(s32 chan, KPADControlDpdCallback callback) { WPADHostSetDpdCallback(chan, callback); }
void KPADEnableDPD(s32 chan) { WPADHostSetDpd(chan, true); }
void KPADDisableDPD(s32 chan) { WPADHostSetDpd(chan, false); }
void KPADEnableAimingMode(s32 chan) {}
void KPADSetPosParam(s32 chan, f32 playRadius, f32 sensitivity) {}
void KPADSetHoriParam(s32 chan, f32 playRadius, f32 sensitivity) {}
