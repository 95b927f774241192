#pragma once
// Disc drive. The disc is a host folder (gHostOptions.disc); paths are the
// disc's own, relative to its root. Requests keep the drive's rules: the
// destination of a read is 32-byte aligned, its length a multiple of 32 and its
// disc offset a multiple of 4 (a broken rule stops the program, so layout bugs
// show at once).
#include "platform/Types.h"

// Drive and command-block states.
enum {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,
    DVD_STATE_BUSY = 1,
    DVD_STATE_WAITING = 2,
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
};

// Results of synchronous requests.
enum {
    DVD_RESULT_GOOD = 0,
    DVD_RESULT_FATAL_ERROR = -1,
    DVD_RESULT_IGNORED = -2,
    DVD_RESULT_CANCELED = -3,
};

#define DVD_PATH_MAX 512

struct DVDCommandBlock;
struct DVDFileInfo;
typedef void (*DVDCBCallback)(s32 result, DVDCommandBlock* block);
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

struct DVDCommandBlock {
    s32 state;            // DVD_STATE_*
    u32 offset;           // disc offset of the last request
    u32 length;           // length of the last request
    void* addr;           // destination of the last read
    u32 transferredSize;  // bytes moved by the last request
    DVDCBCallback callback;
    void* userData;
};

struct DVDFileInfo {
    DVDCommandBlock cb;
    u32 startAddr;  // where the file lies on the disc (host: 0)
    u32 length;     // length of the file in bytes
    DVDCallback callback;
    // Host: the open file. A record cleared to zero names no file.
    int hostFd;
    BOOL hostOpen;
};

void DVDInit();
// Opens a file of the disc. Refuses names that leave the disc folder (".."
// components, absolute paths) and every name while no disc is in the drive.
BOOL DVDOpen(const char* fileName, DVDFileInfo* fileInfo);
BOOL DVDClose(DVDFileInfo* fileInfo);
// Reads `length` bytes at `offset` of the file into `addr`. Returns the bytes
// read, or a negative result on a drive error (also for an area beyond the
// file's last 32-byte unit; bytes past the file's end inside it read as 0). The request waits while the
// drive reports no disc, a wrong disc or retrying, and goes on once it is ready.
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
s32 DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32 prio);
// Asynchronous seek: the callback runs before the call returns on the host.
BOOL DVDSeekAsyncPrio(DVDFileInfo* fileInfo, s32 offset, DVDCallback callback, s32 prio);
s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block);
s32 DVDGetFileInfoStatus(const DVDFileInfo* fileInfo);
// The drive: DVD_STATE_END when a disc is in and ready.
s32 DVDGetDriveStatus();
// Starts a check of the disc; false when the drive cannot take it now (no disc
// folder, or an error state). The callback gets 0 for a good disc.
BOOL DVDCheckDiskAsync(DVDCommandBlock* block, DVDCBCallback callback);
// Whether fatal drive errors are left to the system's own error screen.
void DVDSetAutoFatalMessaging(BOOL on);
BOOL DVDGetAutoFatalMessaging();

// ---- host controls ------------------------------------------------------
// Points the drive at a disc folder (tests); same as --disc=DIR.
void DVDHostSetDiscPath(const char* dir);
const char* DVDHostGetDiscPath();
// Forces the drive state (DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK,
// DVD_STATE_RETRY ...); DVD_STATE_END gives the drive back to the disc folder.
void DVDHostSetDriveStatus(s32 state);
// The next `count` reads fail with `result` (a negative drive result).
void DVDHostInjectReadErrors(int count, s32 result);
// Holds reads back, as the console's slow drive does (tests): the next
// `count` reads go through and each one after them waits until a later call
// lets it go; a negative count lets every read through again. While a read
// waits here the drive reports DVD_STATE_WAITING (its request is queued), so
// that whoever waits for the drive can tell it will not finish by itself.
void DVDHostHoldReads(int count);
// Log of the drive requests carried out since the last reset (tests): the
// first DVD_HOST_LOG_SIZE are kept, the counts go on.
#define DVD_HOST_LOG_SIZE 64
struct DVDHostRequest {
    char kind;  // 'r' read, 's' seek
    s32 offset;
    s32 length;
    void* addr;
    s32 prio;   // the drive priority asked for
};
struct DVDHostStats {
    int reads;
    int seeks;
    int opens;
    // Reads refused because they reach past the last 32-byte unit of their file.
    int readsPastEnd;
    // Files open now: a state rather than a count, so resets leave it alone.
    int filesOpen;
    int logged;
    DVDHostRequest log[DVD_HOST_LOG_SIZE];
};
DVDHostStats DVDHostGetStats();
void DVDHostResetStats();
// Forgets forced states, held reads, injected errors and counters.
void DVDHostReset();
