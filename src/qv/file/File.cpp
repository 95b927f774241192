#include "qv/file/File.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/DVD.h"
#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/core/Debug.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVString.h"

namespace {

enum { SLOT_FREE = -1, SLOT_OPENING = 1, SLOT_OPEN = 2 };
// A read at a position (JOB_READ_AT) is a seek from the file's start and a
// read carried out as one job, so that a whole-file load costs one round trip.
enum { JOB_OPEN = 0, JOB_CLOSE = 1, JOB_READ = 2, JOB_WRITE = 3, JOB_SEEK = 4, JOB_READ_AT = 5 };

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
    unsigned long long seq;  // order of queueing, counted from 1
};

// The file module's state. The job thread is never stopped, so what it
// touches must outlive the program's static destructors: the record is made
// once and never destroyed.
struct FileModule {
    FileSlot slots[FILE_MAX_SLOTS];
    FileJob jobs[FILE_MAX_JOBS];
    int head = 0;                  // next job to fill (callers)
    int tail = 0;                  // next job to carry out (job thread)
    std::atomic<int> queued{0};    // jobs queued and not yet carried out
    std::atomic<bool> inJob{false};  // the thread is between taking a job and its last touch of the slot
    std::atomic<int> sleepers{0};  // callers blocked on `done`
    OSSemaphore semaJobCount;
    OSThread jobThread;
    alignas(32) unsigned char threadStack[4096];
    alignas(32) unsigned char bounce[FILE_BOUNCE_SIZE];
    bool threadStarted = false;
    std::mutex doneMutex;
    std::condition_variable done;  // a job was carried out
    std::mutex executor;           // held while a job is carried out
    // Lockstep (headless runs): the thread carries out a job only once the
    // main thread has released it, which it does where it waits for jobs and
    // at each retrace; so what a frame sees of its reads never depends on
    // how the host schedules the two threads.
    std::atomic<bool> lockstep{false};
    std::atomic<unsigned long long> issued{0};
    std::atomic<unsigned long long> released{0};
    std::mutex gateMutex;
    std::condition_variable gate;
};

FileModule& sFile = *new FileModule;

// How long the job thread looks for the next job, and a caller for the end of
// its job, before going to sleep: most jobs are short reads, and handing them
// over between two awake threads costs far less than waking one up.
constexpr auto kSpinTime = std::chrono::microseconds(50);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until `ready` holds or the spin time is over; true when it holds.
// After the first short round it also yields, so that on a busy machine the
// thread it waits for can have this processor.
template <class Ready>
bool SpinFor(Ready ready) {
    if (ready()) return true;
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int round = 0;; round++) {
        for (int i = 0; i < 64; i++) {
            CpuRelax();
            if (ready()) return true;
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
        if (round > 0) std::this_thread::yield();
    }
}

// Lets the job thread carry out every job queued so far.
void ReleaseAll() {
    {
        std::lock_guard<std::mutex> lock(sFile.gateMutex);
        sFile.released.store(sFile.issued.load());
    }
    sFile.gate.notify_all();
}

// The job thread, in lockstep, waits here until its next job is released.
void WaitForRelease(unsigned long long seq) {
    if (!sFile.lockstep.load()) return;
    std::unique_lock<std::mutex> lock(sFile.gateMutex);
    sFile.gate.wait(lock, [&] { return !sFile.lockstep.load() || sFile.released.load() >= seq; });
}

// A drive that waits for the player (no disc, wrong disc, cover open, retry)
// or has failed holds its job until the disc-error screen is dealt with.
bool DriveHoldsJobs() {
    s32 state = DVDGetDriveStatus();
    return state != DVD_STATE_END && state != DVD_STATE_BUSY;
}

// Lockstep: releases every queued job and waits until all are carried out,
// or until the drive holds them. Returns without running the idle function,
// so a wait takes the same steps however long the reads take.
void Drain() {
    ReleaseAll();
    auto drained = [] { return sFile.queued.load() == 0 && !sFile.inJob.load(); };
    while (!drained() && !DriveHoldsJobs()) {
        std::unique_lock<std::mutex> lock(sFile.doneMutex);
        sFile.sleepers.fetch_add(1);
        sFile.done.wait_for(lock, std::chrono::milliseconds(1), drained);
        sFile.sleepers.fetch_sub(1);
    }
}

// Blocks the caller until `ready` holds, waking at least every millisecond;
// the main thread lets the idle function (the disc-error watch) run between
// checks, as a retrace wait would.
template <class Ready>
void SleepUntil(Ready ready) {
    if (sFile.lockstep.load() && !ready()) Drain();
    while (!ready()) {
        OSHostRunIdle();
        std::unique_lock<std::mutex> lock(sFile.doneMutex);
        sFile.sleepers.fetch_add(1);
        sFile.done.wait_for(lock, std::chrono::milliseconds(1), ready);
        sFile.sleepers.fetch_sub(1);
    }
}

bool ValidSlot(int slot) { return slot >= 0 && slot < FILE_MAX_SLOTS; }
bool InUse(int slot) { return ValidSlot(slot) && sFile.slots[slot].state.load() != SLOT_FREE; }

// Waits until the slot has no job left: briefly awake, then asleep.
void WaitForSlot(int slot) {
    FileSlot& s = sFile.slots[slot];
    auto done = [&] { return s.pending.load() == 0; };
    if (sFile.lockstep.load() || !SpinFor(done)) SleepUntil(done);
}

// Fills the job at the head and signals the thread. The ring never holds more
// than FILE_MAX_JOBS jobs: a further job waits for the thread to make room
// (running the idle function meanwhile, as every wait of the main thread
// does), never written over one that has not run and never dropped, since
// callers of asynchronous slots do not look at the result of a queued read
// or seek.
void QueueJob(const FileJob& job) {
    auto room = [] { return sFile.queued.load() < FILE_MAX_JOBS; };
    if (!room()) SleepUntil(room);
    if (job.type != JOB_CLOSE) sFile.slots[job.slot].pending.fetch_add(1, std::memory_order_acq_rel);
    sFile.jobs[sFile.head] = job;
    sFile.jobs[sFile.head].seq = sFile.issued.fetch_add(1) + 1;
    sFile.head = (sFile.head + 1) % FILE_MAX_JOBS;
    sFile.queued.fetch_add(1, std::memory_order_acq_rel);
    OSSignalSemaphore(&sFile.semaJobCount);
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
        s32 got = DVDReadPrio(&s.fileInfo, sFile.bounce, span, start, 2);
        if (got < span) {
            s.error = got;
            s.lastCount = got;
            return;
        }
        memcpy(buffer, sFile.bounce + head, (size_t)size);
    } else {
        s32 got = DVDReadPrio(&s.fileInfo, buffer, first, start, 2);
        if (got < first) {
            s.error = got;
            s.lastCount = got;
            return;
        }
        int copy = first - head < size ? first - head : size;
        if (head != 0) memmove(buffer, buffer + head, (size_t)copy);
        const int rest = span - first;
        if (rest != 0) {
            QV_ASSERT(rest <= FILE_BOUNCE_SIZE, "File read tail %d too large for the bounce buffer", rest);
            got = DVDReadPrio(&s.fileInfo, sFile.bounce, rest, start + first, 2);
            if (got < rest) {
                s.error = got;
                s.lastCount = got;
                return;
            }
            memcpy(buffer + copy, sFile.bounce, (size_t)(size - copy));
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

// Carries out one job, on the job thread or, for an idle thread, on the
// caller's (see RunInline). The caller holds `executor`.
void Execute(FileSlot& s, const FileJob& job) {
    const int state = s.state.load();
    if (job.type != JOB_OPEN && (state == SLOT_FREE || state == SLOT_OPENING)) {
        s.error = -1;
        return;
    }
    switch (job.type) {
        case JOB_OPEN: DoOpen(s, job); break;
        case JOB_CLOSE: DoClose(s); break;
        case JOB_READ: DoRead(s, job); break;
        case JOB_WRITE: break;
        case JOB_SEEK: DoSeek(s, job); break;
        case JOB_READ_AT:
            // The read addresses the drive itself: no separate seek request.
            s.position = job.offset;
            DoRead(s, job);
            break;
        default: break;
    }
}

void* File_JobThread(void*) {
    for (;;) {
        // Look for the next job awhile before sleeping on the semaphore.
        SpinFor([] { return sFile.queued.load() != 0; });
        OSWaitSemaphore(&sFile.semaJobCount);
        WaitForRelease(sFile.jobs[sFile.tail].seq);
        std::lock_guard<std::mutex> executing(sFile.executor);
        sFile.inJob.store(true);
        const FileJob job = sFile.jobs[sFile.tail];
        FileSlot& s = sFile.slots[job.slot];
        Execute(s, job);
        sFile.tail = (sFile.tail + 1) % FILE_MAX_JOBS;
        sFile.queued.fetch_sub(1);
        // A close added nothing to the count, so it takes nothing off.
        if (job.type != JOB_CLOSE) s.pending.fetch_sub(1);
        sFile.inJob.store(false);
        // Only a caller that went to sleep needs waking (one that is still
        // spinning sees the count drop by itself).
        if (sFile.sleepers.load() > 0) {
            { std::lock_guard<std::mutex> lock(sFile.doneMutex); }
            sFile.done.notify_all();
        }
    }
    return nullptr;
}

// A synchronous job whose caller would only wait for an idle job thread is
// carried out by the caller itself: the same work in the same order, without
// waking the thread and being woken in turn. Not while the drive reports an
// error: then the job goes to the thread, and the caller waits running the
// idle function (the disc-error watch), which holds the game until the disc
// is back.
bool RunInline(FileSlot& s, const FileJob& job) {
    if (s.async || sFile.queued.load() != 0) return false;
    std::unique_lock<std::mutex> executing(sFile.executor, std::try_to_lock);
    if (!executing.owns_lock() || sFile.queued.load() != 0 || DVDGetDriveStatus() != DVD_STATE_END) return false;
    Execute(s, job);
    return true;
}

}  // namespace

void File_InitModule() {
    // The thread lives until the program ends; a second start-up (tests) waits
    // for its queued jobs, and for the thread to let go of the last one's
    // slot, before clearing the slots.
    SleepUntil([] { return sFile.queued.load() == 0 && !sFile.inJob.load(); });
    for (FileSlot& s : sFile.slots) {
        if (sFile.threadStarted && s.state.load() == SLOT_OPEN && !s.writeOnly) DVDClose(&s.fileInfo);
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
    if (sFile.threadStarted) return;
    sFile.head = sFile.tail = 0;
    OSInitSemaphore(&sFile.semaJobCount, 0);
    OSCreateThread(&sFile.jobThread, File_JobThread, nullptr, sFile.threadStack + sizeof sFile.threadStack,
                   sizeof sFile.threadStack, 15, OS_THREAD_ATTR_DETACH);
    OSResumeThread(&sFile.jobThread);
    sFile.threadStarted = true;
}

void File_DeinitModule() {}

void File_SetLockstep(bool on) {
    sFile.lockstep.store(on);
    ReleaseAll();
    VIHostSetSettleHook(on ? File_Settle : nullptr);
}

void File_Settle() {
    if (sFile.lockstep.load()) Drain();
}

int File_Open(const char* path, int mode) {
    int slot = -1;
    for (int i = 0; i < FILE_MAX_SLOTS; i++) {
        if (sFile.slots[i].state.load() == SLOT_FREE) {
            slot = i;
            break;
        }
    }
    if (slot < 0 || !path) return -1;
    FileSlot& s = sFile.slots[slot];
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

namespace {

// Queues a read (at the slot's position, or at `offset` from the file's start
// for JOB_READ_AT) and, on a synchronous slot, waits for it.
int QueueRead(int type, int slot, void* buffer, int size, int capacity, int offset) {
    if (!InUse(slot)) return -1;
    FileSlot& s = sFile.slots[slot];
    FileJob job{};
    job.type = type;
    job.slot = slot;
    job.buffer = buffer;
    job.size = size;
    job.capacity = capacity < size ? size : capacity;
    job.offset = offset;
    s.error = 0;
    if (RunInline(s, job)) return s.lastCount;
    QueueJob(job);
    if (s.async) return 0;
    WaitForSlot(slot);
    return s.lastCount;
}

// Queues a seek or write on an open slot and, on a synchronous slot, waits
// for it.
void Submit(const FileJob& job) {
    FileSlot& s = sFile.slots[job.slot];
    s.error = 0;
    QueueJob(job);
    if (!s.async) WaitForSlot(job.slot);
}

}  // namespace

int File_Read(int slot, void* buffer, int size, int capacity) {
    return QueueRead(JOB_READ, slot, buffer, size, capacity, 0);
}

int File_ReadAt(int slot, void* buffer, int size, int capacity, int offset) {
    return QueueRead(JOB_READ_AT, slot, buffer, size, capacity, offset);
}

int File_Seek(int slot, int offset, int origin) {
    if (!InUse(slot)) return -1;
    Submit(FileJob{.type = JOB_SEEK, .slot = slot, .offset = offset, .origin = origin});
    return -1;
}

int File_Write(int slot, const void* data, int size) {
    if (!InUse(slot)) return -1;
    Submit(FileJob{.type = JOB_WRITE, .slot = slot, .size = size, .source = data});
    return 0;
}

int File_IsBusy(int slot) {
    if (sFile.lockstep.load()) Drain();
    return InUse(slot) ? sFile.slots[slot].pending.load(std::memory_order_acquire) : 0;
}

int File_Sync(int slot, int) {
    if (ValidSlot(slot)) WaitForSlot(slot);
    return 0;
}

int File_IsAnyBusy() {
    if (sFile.lockstep.load()) Drain();
    OSYieldThread();
    int busy = 0;
    for (int i = 0; i < FILE_MAX_SLOTS; i++)
        if (InUse(i)) busy += sFile.slots[i].pending.load(std::memory_order_acquire);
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

int File_GetError(int slot) { return ValidSlot(slot) ? sFile.slots[slot].error.load() : -1; }
int File_GetLastCount(int slot) { return ValidSlot(slot) ? sFile.slots[slot].lastCount : -1; }
int File_GetPosition(int slot) { return ValidSlot(slot) ? sFile.slots[slot].position : -1; }
int File_GetQueuedJobs() { return sFile.queued.load(); }
