#pragma once
// File jobs: opens, reads, seeks and closes on numbered file slots, carried
// out by one file job thread through the disc drive. Reads may start at any
// byte and have any length; the layer keeps the drive's 32-byte rules.

#define FILE_MAX_SLOTS 20
#define FILE_MAX_JOBS 16
#define FILE_PATH_LENGTH 64
#define FILE_BOUNCE_SIZE 128

enum FileOpenMode {
    FILE_MODE_READ = 0,        // synchronous reading
    FILE_MODE_READ_ASYNC = 1,  // asynchronous reading
    FILE_MODE_WRITE = 2,       // development output (writes nothing)
    FILE_MODE_WRITE_APPEND = 3,
};

enum FileSeekOrigin { FILE_SEEK_SET = 0, FILE_SEEK_CUR = 1, FILE_SEEK_END = 2 };

void File_InitModule();
void File_DeinitModule();

// Lockstep, for headless runs: queued jobs are carried out only where the
// caller waits for one or asks after them (a synchronous call, File_Sync,
// File_IsBusy, File_IsAnyBusy, a full ring) and at each retrace (File_Settle,
// hooked into the display's retrace wait), every job queued before then being
// finished by then. A run then reads the same
// data in the same frames however the host schedules the job thread. Off by
// default: asynchronous jobs then finish whenever the thread gets to them.
void File_SetLockstep(bool on);
// Finishes every queued job (lockstep only; a drive waiting for the disc
// holds its jobs, and the caller goes on).
void File_Settle();

// Every call that queues a job waits for room when the ring already holds
// FILE_MAX_JOBS jobs.
// Returns the slot, or -1 (no free slot, or the open failed).
int File_Open(const char* path, int mode);
int File_Close(int slot);
// `buffer` is 32-byte aligned and holds `capacity` bytes (raised to `size`
// when smaller). Synchronous slots return the bytes read or the drive's
// result; asynchronous slots return 0 once the read is queued. -1 for a bad
// slot.
int File_Read(int slot, void* buffer, int size, int capacity);
// File_Seek to `offset` from the file's start and File_Read, as one job (one
// round trip to the job thread; the drive gets no separate seek request).
int File_ReadAt(int slot, void* buffer, int size, int capacity, int offset);
int File_Seek(int slot, int offset, int origin);
int File_Write(int slot, const void* data, int size);
int File_IsBusy(int slot);
int File_Sync(int slot, int unused);
int File_IsAnyBusy();
int File_Length(const char* path);
const char* File_FileServerFilename(const char* name);
const char* File_FileServerOutputFilename(const char* name);

// ---- inspection (tests and diagnostics) ---------------------------------
// The slot's error (0 after a queued job, the drive's result after a failed
// one, -1 for a job on a slot that was not open), last count and position.
int File_GetError(int slot);
int File_GetLastCount(int slot);
int File_GetPosition(int slot);
// Jobs queued and not yet carried out.
int File_GetQueuedJobs();
