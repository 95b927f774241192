/*
 * Serves disc requests from a folder on the host: opening a file puts a descriptor into the
 * caller's record, reads and seeks go through that record, and closing gives the descriptor back.
 * Requests share one drive state and one remembered folder check, both guarded by the same mutex,
 * and a condition variable holds reads back until the drive takes them. The host controls change
 * that shared state to force drive states, inject errors or hold reads. File data is copied
 * outside the lock, so a long read does not block status queries.
 */
#include "platform/DVD.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Host.h"
#include "platform/OS.h"

namespace {

// The drive's own state.
struct DVDState {
    // Guards the fields below and sFolder too. It is not recursive, so code holding it must not
    // call a function that locks it again, such as DVDGetDriveStatus.
    std::mutex mutex;
    std::condition_variable driveReady;
    s32 forcedState = DVD_STATE_END;  // END: the state follows the disc folder
    int errorCount = 0;
    s32 errorResult = DVD_RESULT_FATAL_ERROR;
    BOOL autoFatal = FALSE;
    int readsLeft = -1;    // reads that go through before the hold; -1: no hold
    int readsWaiting = 0;  // reads waiting for the disc or at the hold
    // Kept apart from stats so that clearing those does not lose the number; DVDHostGetStats
    // copies it in.
    int filesOpen = 0;
    DVDHostStats stats;
};
DVDState sDVD;

// Whether the disc folder is there. The drive's state is asked for several
// times a frame (the disc-error watch, every read), so the answer is kept and
// the folder looked at again only once a second, or at once when the folder
// named changes or a test changes the drive.
struct FolderCheck {
    std::string dir;
    bool present = false;
    bool valid = false;
    std::chrono::steady_clock::time_point at;
};
FolderCheck sFolder;
constexpr auto kFolderRecheck = std::chrono::seconds(1);

bool LookAtFolder() {
    struct stat st;
    const std::string& dir = gHostOptions.disc;
    sFolder.dir = dir;
    sFolder.present = !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    sFolder.valid = true;
    sFolder.at = std::chrono::steady_clock::now();
    return sFolder.present;
}

bool DiscFolderPresent() {
    // Comparing the names catches a change made directly to gHostOptions.disc, which does not
    // clear valid.
    if (!sFolder.valid || sFolder.dir != gHostOptions.disc ||
        std::chrono::steady_clock::now() - sFolder.at >= kFolderRecheck)
        return LookAtFolder();
    return sFolder.present;
}

// Needs sDVD.mutex held. A forced state wins, then a read stuck at the hold, and the folder
// decides last; readsLeft at 0 with no read waiting does not count as waiting.
s32 DriveStateLocked() {
    if (sDVD.forcedState != DVD_STATE_END) return sDVD.forcedState;
    if (sDVD.readsWaiting > 0 && sDVD.readsLeft == 0) return DVD_STATE_WAITING;
    return DiscFolderPresent() ? DVD_STATE_END : DVD_STATE_NO_DISK;
}

bool IsWaitState(s32 s) {
    return s == DVD_STATE_NO_DISK || s == DVD_STATE_WRONG_DISK || s == DVD_STATE_RETRY || s == DVD_STATE_COVER_OPEN;
}

void Log(char kind, s32 offset, s32 length, void* addr, s32 prio) {
    if (sDVD.stats.logged < DVD_HOST_LOG_SIZE) sDVD.stats.log[sDVD.stats.logged++] = {kind, offset, length, addr, prio};
}

// Widens to 64 bits before adding, so a large length cannot wrap: 33 gives 64, and 64 stays 64.
u64 RoundUp32(u32 v) { return ((u64)v + 31u) & ~(u64)31u; }

// Tests hostOpen and not hostFd, because a cleared record holds descriptor 0, which is a valid
// number.
void CheckOpen(const DVDFileInfo* fi, const char* what) {
    if (!fi || !fi->hostOpen) OSPanic(__FILE__, __LINE__, "%s: file is not open", what);
}

}  // namespace

void DVDInit() {}

BOOL DVDOpen(const char* fileName, DVDFileInfo* fi) {
    if (!fi) return FALSE;
    // Clearing comes first, so a failed open leaves a record that names no file. Close a record
    // before reusing it, since this forgets its descriptor.
    memset(fi, 0, sizeof *fi);
    fi->hostFd = -1;
    if (!Host_PathStaysInside(fileName) || strlen(fileName) >= DVD_PATH_MAX) {
        fi->cb.state = DVD_STATE_FATAL_ERROR;
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        sDVD.stats.opens++;
        // An open looks at the folder itself: the disc may have gone since.
        if (!LookAtFolder()) {
            fi->cb.state = DVD_STATE_NO_DISK;
            return FALSE;
        }
    }
    std::string full = gHostOptions.disc + "/" + fileName;
    int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // Offsets and read results are s32, so a larger file could not be addressed in full.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
        if (fd >= 0) close(fd);
        fi->cb.state = DVD_STATE_FATAL_ERROR;
        return FALSE;
    }
    fi->hostFd = fd;
    fi->hostOpen = TRUE;
    {
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        sDVD.filesOpen++;
    }
    fi->length = (u32)st.st_size;
    fi->cb.state = DVD_STATE_END;
    return TRUE;
}

BOOL DVDClose(DVDFileInfo* fi) {
    // Makes a second close harmless: the descriptor number may belong to another file by then.
    if (!fi || !fi->hostOpen) return FALSE;
    close(fi->hostFd);
    fi->hostFd = -1;
    fi->hostOpen = FALSE;
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    sDVD.filesOpen--;
    return TRUE;
}

s32 DVDReadPrio(DVDFileInfo* fi, void* addr, s32 length, s32 offset, s32 prio) {
    CheckOpen(fi, "DVDReadPrio");
    if (((uintptr_t)addr & 31u) != 0)
        OSPanic(__FILE__, __LINE__, "DVDReadPrio(): address must be aligned with 32 byte boundary");
    if (length <= 0 || (length & 31) != 0)
        OSPanic(__FILE__, __LINE__, "DVDReadPrio(): length must be a multiple of 32 (%d)", (int)length);
    if (offset < 0 || (offset & 3) != 0)
        OSPanic(__FILE__, __LINE__, "DVDReadPrio(): offset must be a multiple of 4 (%d)", (int)offset);
    // Added in 64 bits to avoid overflow. A 100-byte file rounds up to 128, so 64 bytes at offset
    // 64 pass, but at offset 68 they do not.
    if ((u64)(u32)offset + (u32)length > RoundUp32(fi->length)) {
        // Past the file's last 32-byte unit: the drive reports an error.
        {
            std::lock_guard<std::mutex> lock(sDVD.mutex);
            sDVD.stats.readsPastEnd++;
        }
        fi->cb.state = DVD_STATE_FATAL_ERROR;
        return DVD_RESULT_FATAL_ERROR;
    }
    {
        std::unique_lock<std::mutex> lock(sDVD.mutex);
        fi->cb.state = DVD_STATE_BUSY;
        fi->cb.offset = (u32)offset;
        fi->cb.length = (u32)length;
        fi->cb.addr = addr;
        fi->cb.transferredSize = 0;
        // The drive retries while the disc is missing, wrong or unreadable,
        // and a held read waits until the test lets it go.
        auto takesIt = [] { return !IsWaitState(sDVD.forcedState) && sDVD.readsLeft != 0; };
        if (!takesIt()) {
            sDVD.readsWaiting++;
            // The wait lets go of the mutex, so control calls can get in, and tests takesIt again
            // on each wake.
            sDVD.driveReady.wait(lock, takesIt);
            sDVD.readsWaiting--;
        }
        // Done under the same lock as the test, so two reads woken together cannot both take the
        // last free pass. -1 stays as it is.
        if (sDVD.readsLeft > 0) sDVD.readsLeft--;
        sDVD.stats.reads++;
        Log('r', offset, length, addr, prio);
        // An injected error strikes after the read was counted and logged, and leaves the buffer
        // untouched.
        if (sDVD.errorCount > 0) {
            sDVD.errorCount--;
            fi->cb.state = DVD_STATE_FATAL_ERROR;
            return sDVD.errorResult;
        }
    }
    s32 done = 0;
    while (done < length) {
        // pread may deliver less than asked, hence the loop. It takes its own offset and leaves
        // the descriptor's position alone.
        ssize_t n = pread(fi->hostFd, (char*)addr + done, (size_t)(length - done), (off_t)offset + done);
        if (n < 0) {
            fi->cb.state = DVD_STATE_FATAL_ERROR;
            return DVD_RESULT_FATAL_ERROR;
        }
        if (n == 0) break;
        done += (s32)n;
    }
    // The tail of the last 32-byte unit past the file's end reads as zeros.
    if (done < length) memset((char*)addr + done, 0, (size_t)(length - done));
    // The zero fill counts as transferred: 64 bytes at offset 64 of a 100-byte file are 36 from
    // the file and 28 zeros, and the result is 64.
    fi->cb.transferredSize = (u32)length;
    fi->cb.state = DVD_STATE_END;
    return length;
}

// Only checks and records the offset; the descriptor does not move, as each read brings its own.
// Seeking exactly to the rounded-up end is allowed.
s32 DVDSeekPrio(DVDFileInfo* fi, s32 offset, s32 prio) {
    CheckOpen(fi, "DVDSeekPrio");
    if ((offset & 3) != 0) OSPanic(__FILE__, __LINE__, "DVDSeekPrio(): offset must be a multiple of 4 (%d)", (int)offset);
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    sDVD.stats.seeks++;
    Log('s', offset, 0, nullptr, prio);
    fi->cb.offset = (u32)offset;
    if (offset < 0 || (u32)offset > RoundUp32(fi->length)) {
        fi->cb.state = DVD_STATE_FATAL_ERROR;
        return DVD_RESULT_FATAL_ERROR;
    }
    fi->cb.state = DVD_STATE_END;
    return DVD_RESULT_GOOD;
}

BOOL DVDSeekAsyncPrio(DVDFileInfo* fi, s32 offset, DVDCallback callback, s32 prio) {
    if (!fi) return FALSE;
    s32 result;
    if (!fi->hostOpen) {
        // A record that names no file: the drive just moves its head.
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        sDVD.stats.seeks++;
        Log('s', offset, 0, nullptr, prio);
        fi->cb.state = DVD_STATE_END;
        result = DVD_RESULT_GOOD;
    } else {
        result = DVDSeekPrio(fi, offset, prio);
    }
    // The mutex is free again here, so the callback may make further drive calls. A failed seek
    // shows in its result, not in the TRUE returned below.
    if (callback) {
        BOOL level = OSDisableInterrupts();
        callback(result, fi);
        OSRestoreInterrupts(level);
    }
    return TRUE;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block) { return block ? block->state : DVD_STATE_FATAL_ERROR; }
s32 DVDGetFileInfoStatus(const DVDFileInfo* fi) { return fi ? fi->cb.state : DVD_STATE_FATAL_ERROR; }

s32 DVDGetDriveStatus() {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    return DriveStateLocked();
}

// FALSE means the callback will not run. A forced DVD_STATE_NO_DISK differs from a missing folder:
// the check is accepted and the callback gets DVD_RESULT_FATAL_ERROR.
BOOL DVDCheckDiskAsync(DVDCommandBlock* block, DVDCBCallback callback) {
    s32 state;
    bool folderMissing;
    {
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        state = DriveStateLocked();
        folderMissing = sDVD.forcedState == DVD_STATE_END && state == DVD_STATE_NO_DISK;
    }
    // No drive command can start on a fatal drive or without any disc folder.
    if (state == DVD_STATE_FATAL_ERROR || folderMissing) return FALSE;
    s32 result = state == DVD_STATE_END ? DVD_RESULT_GOOD : DVD_RESULT_FATAL_ERROR;
    if (block) block->state = state == DVD_STATE_END ? DVD_STATE_END : state;
    if (callback) {
        BOOL level = OSDisableInterrupts();
        callback(result, block);
        OSRestoreInterrupts(level);
    }
    return TRUE;
}

void DVDSetAutoFatalMessaging(BOOL on) {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    sDVD.autoFatal = on;
}
BOOL DVDGetAutoFatalMessaging() {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    return sDVD.autoFatal;
}

void DVDHostSetDiscPath(const char* dir) {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    gHostOptions.disc = dir ? dir : "";
    sFolder.valid = false;
}
// Points into the string itself, so the pointer must not be kept once the path is set again.
const char* DVDHostGetDiscPath() { return gHostOptions.disc.c_str(); }

void DVDHostSetDriveStatus(s32 state) {
    {
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        sDVD.forcedState = state;
        sFolder.valid = false;
    }
    sDVD.driveReady.notify_all();
}

void DVDHostInjectReadErrors(int count, s32 result) {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    sDVD.errorCount = count;
    // Callers tell an error from a byte count by its sign, so a result that is not negative is
    // replaced.
    sDVD.errorResult = result < 0 ? result : DVD_RESULT_FATAL_ERROR;
}

void DVDHostHoldReads(int count) {
    {
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        // With a count of 2, two reads pass as readsLeft goes 2, 1, 0, and the third waits.
        sDVD.readsLeft = count < 0 ? -1 : count;
    }
    sDVD.driveReady.notify_all();
}

DVDHostStats DVDHostGetStats() {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    DVDHostStats st = sDVD.stats;
    st.filesOpen = sDVD.filesOpen;
    return st;
}

void DVDHostResetStats() {
    std::lock_guard<std::mutex> lock(sDVD.mutex);
    sDVD.stats = DVDHostStats{};
}

// Also frees reads that are waiting, hence the wake at the end. filesOpen and readsWaiting stay,
// as they describe files and requests still in use.
void DVDHostReset() {
    {
        std::lock_guard<std::mutex> lock(sDVD.mutex);
        sDVD.forcedState = DVD_STATE_END;
        sFolder.valid = false;
        sDVD.errorCount = 0;
        sDVD.readsLeft = -1;
        sDVD.stats = DVDHostStats{};
        sDVD.autoFatal = FALSE;
    }
    sDVD.driveReady.notify_all();
}
