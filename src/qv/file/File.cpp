#include "qv/file/File.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/DVD.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVString.h"

namespace {

enum { SLOT_FREE = -1, SLOT_OPENING = 1, SLOT_OPEN = 2 };
enum { JOB_OPEN = 0, JOB_CLOSE = 1, JOB_READ = 2, JOB_WRITE = 3, JOB_SEEK = 4 };

struct FileSlot {
    DVDFileInfo fileInfo;
    std::atomic<int> state;
    std::atomic<int> pending;
    // Written by the caller when it queues a job and by the thread when a job
    // fails, possibly at the same time on an asynchronous slot.
    std::atomic<int> error;
    int lastCount;
    bool async;
    bool writeOnly;  // opened for development output: nothing on the disc
    int position;
};

struct FileJob {
    int type;
    int slot;
    char path[FILE_PATH_LENGTH];
    int mode;
    void* buffer;
    int size;
    int capacity;
    const void* source;
    int offset;
    int origin;
};

FileSlot sSlots[FILE_MAX_SLOTS];
FileJob sJobs[FILE_MAX_JOBS];
int sHead = 0;                     // next job to fill (callers)
int sTail = 0;                     // next job to carry out (job thread)
std::atomic<int> sQueued{0};       // jobs queued and not yet carried out
std::atomic<bool> sInJob{false};   // the thread is between taking a job and its last touch of the slot
OSSemaphore semaJobCount;
OSThread sJobThread;
alignas(32) unsigned char sThreadStack[4096];
alignas(32) unsigned char sBounce[FILE_BOUNCE_SIZE];
bool sThreadStarted = false;

// The job thread is never stopped, so what it touches must outlive the
// program's static destructors: these two are made once and never destroyed.
std::mutex& sDoneMutex = *new std::mutex;
std::condition_variable& sDone = *new std::condition_variable;

bool ValidSlot(int slot) { return slot >= 0 && slot < FILE_MAX_SLOTS; }
bool InUse(int slot) { return ValidSlot(slot) && sSlots[slot].state.load() != SLOT_FREE; }

// Waits until the slot has no job left. The main thread lets the idle
// function (the disc-error watch) run between checks, as a retrace wait would.
void WaitForSlot(int slot) {
    FileSlot& s = sSlots[slot];
    while (s.pending.load(std::memory_order_acquire) != 0) {
        OSHostRunIdle();
        std::unique_lock<std::mutex> lock(sDoneMutex);
        sDone.wait_for(lock, std::chrono::milliseconds(1),
                       [&] { return s.pending.load(std::memory_order_acquire) == 0; });
    }
}

// Fills the job at the head and signals the thread. The ring never holds more
// than FILE_MAX_JOBS jobs: a further job waits for the thread to make room
// (running the idle function meanwhile, as every wait of the main thread
// does), never written over one that has not run and never dropped, since
// callers of asynchronous slots do not look at the result of a queued read
// or seek.
void QueueJob(const FileJob& job) {
    while (sQueued.load(std::memory_order_acquire) >= FILE_MAX_JOBS) {
        OSHostRunIdle();
        std::unique_lock<std::mutex> lock(sDoneMutex);
        sDone.wait_for(lock, std::chrono::milliseconds(1), [] { return sQueued.load() < FILE_MAX_JOBS; });
    }
    if (job.type != JOB_CLOSE) sSlots[job.slot].pending.fetch_add(1, std::memory_order_acq_rel);
    sJobs[sHead] = job;
    sHead = (sHead + 1) % FILE_MAX_JOBS;
    sQueued.fetch_add(1, std::memory_order_acq_rel);
    OSSignalSemaphore(&semaJobCount);
}

int RoundDown32(int v) { return v & ~31; }
int RoundUp32(int v) { return (v + 31) & ~31; }

void DoOpen(FileSlot& s, const FileJob& job) {
    char path[DVD_PATH_MAX];
    memset(path, 0, sizeof path);
    QVString_CopySafe(path, job.path, sizeof path);
    for (char* p = path; *p; p++)
        if (*p == '\\') *p = '/';
    if (job.mode == FILE_MODE_READ_ASYNC) s.async = true;
    if (job.mode == FILE_MODE_WRITE || job.mode == FILE_MODE_WRITE_APPEND) {
        // Development output: accepted, and every write on it does nothing.
        s.writeOnly = true;
        s.position = 0;
        s.state.store(SLOT_OPEN);
        return;
    }
    if (DVDOpen(path, &s.fileInfo)) {
        s.position = 0;
        s.state.store(SLOT_OPEN);
    } else {
        s.error = DVDGetCommandBlockStatus(&s.fileInfo.cb);
        if (s.error == 0) s.error = -1;
        s.position = -1;
        s.state.store(SLOT_FREE);
    }
}

void DoClose(FileSlot& s) {
    if (!s.writeOnly && !DVDClose(&s.fileInfo)) s.error = DVDGetCommandBlockStatus(&s.fileInfo.cb);
    s.writeOnly = false;
    s.state.store(SLOT_FREE);
}

// Reads size bytes at the slot's position. The drive moves whole 32-byte units
// from 32-byte boundaries: as much as the caller's capacity allows goes
// straight into its buffer, the unaligned tail through the bounce buffer.
void DoRead(FileSlot& s, const FileJob& job) {
    const int pos = s.position;
    const int size = job.size;
    if (size <= 0) {
        s.lastCount = 0;
        return;
    }
    if (pos < 0 || (long long)pos + size > 0x7FFFFFE0LL) {
        // A position before the file's start (a seek too far back) or past
        // what the drive can address: the read fails as a drive error would.
        s.error = DVD_RESULT_FATAL_ERROR;
        s.lastCount = DVD_RESULT_FATAL_ERROR;
        return;
    }
    const int start = RoundDown32(pos);
    const int end = RoundUp32(pos + size);
    const int span = end - start;
    const int head = pos & 31;
    const int first = span < RoundDown32(job.capacity) ? span : RoundDown32(job.capacity);
    unsigned char* buffer = (unsigned char*)job.buffer;
    if (first <= head) {
        // A capacity below one drive unit: the whole span (at most 64 bytes)
        // goes through the bounce buffer.
        QV_ASSERT(span <= FILE_BOUNCE_SIZE, "File read span %d too large for the bounce buffer", span);
        s32 got = DVDReadPrio(&s.fileInfo, sBounce, span, start, 2);
        if (got < span) {
            s.error = got;
            s.lastCount = got;
            return;
        }
        memcpy(buffer, sBounce + head, (size_t)size);
    } else {
        s32 got = DVDReadPrio(&s.fileInfo, buffer, first, start, 2);
        if (got < first) {
            s.error = got;
            s.lastCount = got;
            return;
        }
        int copy = first - head < size ? first - head : size;
        memmove(buffer, buffer + head, (size_t)copy);
        const int rest = span - first;
        if (rest != 0) {
            QV_ASSERT(rest <= FILE_BOUNCE_SIZE, "File read tail %d too large for the bounce buffer", rest);
            got = DVDReadPrio(&s.fileInfo, sBounce, rest, start + first, 2);
            if (got < rest) {
                s.error = got;
                s.lastCount = got;
                return;
            }
            memcpy(buffer + copy, sBounce, (size_t)(size - copy));
        }
    }
    s.lastCount = size;
    s.position += size;
}

void DoSeek(FileSlot& s, const FileJob& job) {
    switch (job.origin) {
        case FILE_SEEK_SET: s.position = job.offset; break;
        case FILE_SEEK_CUR: s.position += job.offset; break;
        case FILE_SEEK_END: s.position = (int)s.fileInfo.length + job.offset; break;
        default: break;
    }
    s.lastCount = s.position;
    if (s.writeOnly) return;
    if (DVDSeekPrio(&s.fileInfo, s.position & ~3, 2) < 0) s.error = DVDGetCommandBlockStatus(&s.fileInfo.cb);
}

void* File_JobThread(void*) {
    for (;;) {
        OSWaitSemaphore(&semaJobCount);
        sInJob.store(true);
        const FileJob job = sJobs[sTail];
        FileSlot& s = sSlots[job.slot];
        const int state = s.state.load();
        if (job.type != JOB_OPEN && (state == SLOT_FREE || state == SLOT_OPENING)) {
            s.error = -1;
        } else {
            switch (job.type) {
                case JOB_OPEN: DoOpen(s, job); break;
                case JOB_CLOSE: DoClose(s); break;
                case JOB_READ: DoRead(s, job); break;
                case JOB_WRITE: break;
                case JOB_SEEK: DoSeek(s, job); break;
                default: break;
            }
        }
        sTail = (sTail + 1) % FILE_MAX_JOBS;
        sQueued.fetch_sub(1, std::memory_order_acq_rel);
        // A close added nothing to the count, so it takes nothing off.
        if (job.type != JOB_CLOSE) s.pending.fetch_sub(1, std::memory_order_acq_rel);
        sInJob.store(false);
        {
            std::lock_guard<std::mutex> lock(sDoneMutex);
        }
        sDone.notify_all();
    }
    return nullptr;
}

}  // namespace

void File_InitModule() {
    // The thread lives until the program ends; a second start-up (tests) waits
    // for its queued jobs, and for the thread to let go of the last one's
    // slot, before clearing the slots.
    auto idle = [] { return sQueued.load() == 0 && !sInJob.load(); };
    while (!idle()) {
        std::unique_lock<std::mutex> lock(sDoneMutex);
        sDone.wait_for(lock, std::chrono::milliseconds(1), idle);
    }
    for (FileSlot& s : sSlots) {
        if (sThreadStarted && s.state.load() == SLOT_OPEN && !s.writeOnly) DVDClose(&s.fileInfo);
        memset(&s.fileInfo, 0, sizeof s.fileInfo);
        s.fileInfo.hostFd = -1;
        s.state.store(SLOT_FREE);
        s.pending.store(0);
        s.error = 0;
        s.lastCount = 0;
        s.async = false;
        s.writeOnly = false;
        s.position = 0;
    }
    if (sThreadStarted) return;
    sHead = sTail = 0;
    OSInitSemaphore(&semaJobCount, 0);
    OSCreateThread(&sJobThread, File_JobThread, nullptr, sThreadStack + sizeof sThreadStack, sizeof sThreadStack, 15,
                   OS_THREAD_ATTR_DETACH);
    OSResumeThread(&sJobThread);
    sThreadStarted = true;
}

void File_DeinitModule() {}

int File_Open(const char* path, int mode) {
    int slot = -1;
    for (int i = 0; i < FILE_MAX_SLOTS; i++) {
        if (sSlots[i].state.load() == SLOT_FREE) {
            slot = i;
            break;
        }
    }
    if (slot < 0 || !path) return -1;
    FileSlot& s = sSlots[slot];
    s.pending.store(0);
    s.async = false;
    s.writeOnly = false;
    s.state.store(SLOT_OPENING);
    FileJob job{};
    job.type = JOB_OPEN;
    job.slot = slot;
    QVString_CopySafe(job.path, path, FILE_PATH_LENGTH);
    job.mode = mode;
    s.error = 0;
    QueueJob(job);
    WaitForSlot(slot);
    return s.state.load() == SLOT_OPEN ? slot : -1;
}

int File_Close(int slot) {
    if (!InUse(slot)) return 0;
    FileJob job{};
    job.type = JOB_CLOSE;
    job.slot = slot;
    QueueJob(job);
    return 0;
}

int File_Read(int slot, void* buffer, int size, int capacity) {
    if (!InUse(slot)) return -1;
    FileSlot& s = sSlots[slot];
    FileJob job{};
    job.type = JOB_READ;
    job.slot = slot;
    job.buffer = buffer;
    job.size = size;
    job.capacity = capacity < size ? size : capacity;
    s.error = 0;
    QueueJob(job);
    if (s.async) return 0;
    WaitForSlot(slot);
    return s.lastCount;
}

int File_Seek(int slot, int offset, int origin) {
    if (!InUse(slot)) return -1;
    FileJob job{};
    job.type = JOB_SEEK;
    job.slot = slot;
    job.offset = offset;
    job.origin = origin;
    sSlots[slot].error = 0;
    QueueJob(job);
    if (!sSlots[slot].async) WaitForSlot(slot);
    return -1;
}

int File_Write(int slot, const void* data, int size) {
    if (!InUse(slot)) return -1;
    FileJob job{};
    job.type = JOB_WRITE;
    job.slot = slot;
    job.source = data;
    job.size = size;
    sSlots[slot].error = 0;
    QueueJob(job);
    if (!sSlots[slot].async) WaitForSlot(slot);
    return 0;
}

int File_IsBusy(int slot) { return InUse(slot) ? sSlots[slot].pending.load(std::memory_order_acquire) : 0; }

int File_Sync(int slot, int) {
    if (ValidSlot(slot)) WaitForSlot(slot);
    return 0;
}

int File_IsAnyBusy() {
    OSYieldThread();
    int busy = 0;
    for (int i = 0; i < FILE_MAX_SLOTS; i++)
        if (InUse(i)) busy += sSlots[i].pending.load(std::memory_order_acquire);
    return busy;
}

int File_Length(const char* path) {
    if (!path) return 0;
    char name[DVD_PATH_MAX];
    QVString_CopySafe(name, path, sizeof name);
    for (char* p = name; *p; p++)
        if (*p == '\\') *p = '/';
    DVDFileInfo fi;
    if (!DVDOpen(name, &fi)) return 0;
    int length = (int)fi.length;
    DVDClose(&fi);
    return length;
}

const char* File_FileServerFilename(const char* name) { return name; }

const char* File_FileServerOutputFilename(const char* name) {
    const char* dir = gQVDefaults.sys.pFileServerOutDir;
    return Str_Printf("%s%s", dir ? dir : "", name ? name : "");
}

int File_GetError(int slot) { return ValidSlot(slot) ? sSlots[slot].error.load() : -1; }
int File_GetLastCount(int slot) { return ValidSlot(slot) ? sSlots[slot].lastCount : -1; }
int File_GetPosition(int slot) { return ValidSlot(slot) ? sSlots[slot].position : -1; }
int File_GetQueuedJobs() { return sQueued.load(); }
