#pragma once
// The disc drive as the program start, the frame loop's exits and the
// disc-error watch see it. Every call this layer makes into the disc library
// goes through here.
#include "platform/Types.h"

// Drive states (the disc library's numbering).
enum {
    DISCDRIVE_READY = 0,
    DISCDRIVE_BUSY = 1,
    DISCDRIVE_NO_DISK = 4,
    DISCDRIVE_COVER_OPEN = 5,
    DISCDRIVE_WRONG_DISK = 6,
    DISCDRIVE_RETRY = 11,
    DISCDRIVE_FATAL_ERROR = -1,
};

typedef void (*DiscDriveCallback)(s32 result);

s32 DiscDrive_GetStatus();
// Starts a disc check; false when it could not be started. The callback
// gets 0 when the disc is in and readable.
bool DiscDrive_CheckDiskAsync(DiscDriveCallback callback);
// Starts a seek to the start of the disc at drive priority 2.
bool DiscDrive_SeekAsync(DiscDriveCallback callback);
void DiscDrive_SetAutoFatalMessaging(bool on);

// Tests: force a drive state (a value below -1 gives the real state back).
void DiscDrive_HostSetStatus(s32 status);
