/*
 * Emulates the console's flash file system in a host folder. An asynchronous call only queues an
 * operation; NANDHostUpdate, driven by an alarm or called directly, later runs the queue in order
 * and hands each result to its callback. An open file lives wholly in memory: it is loaded at
 * open, changed by writes and put back on the disk at close through a temporary file and a rename.
 * Tests can replace the result of a chosen call by its number. The state behind S() is shared and
 * used under OSInterruptScope.
 */
#include "platform/NAND.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Host.h"
#include "platform/OS.h"

namespace fs = std::filesystem;

namespace {

// Begins with a dot, which ValidName refuses, so a caller's file cannot clash with a temporary
// one.
const char kTempPrefix[] = ".nandtmp.";
const u32 kDefaultCapacityBlocks = 2048;
const u32 kDefaultCapacityFiles = 1024;

// One open descriptor; its index in NandState::files is the fd. Reads and writes touch only data
// and pos, and the disk sees the result in DoClose.
struct OpenFile {
    bool used = false;
    std::string name;
    u8 access = 0;
    std::vector<u8> data;
    u32 pos = 0;
    bool dirty = false;   // written since the open
    bool failed = false;  // a write failed: the close keeps the old file
};

// One queued call. op does the work when its turn comes, unless injected is set: then code is
// delivered instead, and info or closing names the file whose state must still be adjusted.
struct Pending {
    std::function<s32()> op;
    NANDCallback cb;
    NANDCommandBlock* block;
    bool injected;
    s32 code;
    bool transfer;             // a read or a write
    NANDFileInfo* info;        // the file of a read or write
    NANDFileInfo* closing;     // the file of a close
};

// A planned result for one call. With onCompletion the call starts normally and code arrives
// through the callback; without it the starting function returns code itself and nothing is
// queued.
struct Injection {
    s32 code;
    bool onCompletion;
};

struct NandState {
    std::string root;
    bool rootReady = false;
    u32 capBlocks = kDefaultCapacityBlocks;
    u32 capFiles = kDefaultCapacityFiles;
    OpenFile files[NAND_MAX_FD];
    std::vector<Pending> pending;
    std::map<int, Injection> injections;
    // Number that the next queued call will get. It counts calls whose start is made to fail, and
    // NANDHostReset leaves it running.
    int calls = 0;
    OSAlarm pumpAlarm{};  // delivers completions while nothing else pumps
};

NandState& S() {
    static NandState s;
    return s;
}

// Stores the high byte first whatever the host's byte order: 0x1234 becomes 12 34.
void PutBE16(u8* p, u16 v) {
    p[0] = (u8)(v >> 8);
    p[1] = (u8)v;
}

// Accepts a single name directly under the root: 1 to NAND_MAX_NAME bytes, with no separators,
// control characters or leading dot. Bytes from 0x80 up pass, so UTF-8 names work.
bool ValidName(const char* path) {
    if (!path) return false;
    size_t n = strlen(path);
    if (n == 0 || n > NAND_MAX_NAME) return false;
    if (path[0] == '.') return false;  // ".", ".." and our temporary files
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)path[i];
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) return false;
    }
    return true;
}

// Clears temporary files left by a run that stopped in the middle of a commit. The error_code
// overloads keep a file system error from throwing.
void RemoveStaleTemporaries(const std::string& root) {
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(kTempPrefix, 0) == 0) fs::remove(it->path(), ec);
    }
}

// Prepares the folder on first need and remembers only success, so a failed attempt is repeated by
// the next call that needs it. A root that is already set wins over the host option.
bool EnsureRoot() {
    NandState& s = S();
    if (s.rootReady) return true;
    if (s.root.empty()) s.root = gHostOptions.nand;
    if (s.root.empty()) return false;
    std::error_code ec;
    fs::create_directories(s.root, ec);
    if (!fs::is_directory(s.root, ec)) return false;
    RemoveStaleTemporaries(s.root);
    s.rootReady = true;
    return true;
}

std::string PathOf(const std::string& name) { return S().root + "/" + name; }

// Rounds up to whole blocks: 0 bytes take none and 1 byte takes one. The 64-bit sum cannot wrap
// for sizes near the 32-bit limit.
u32 BlocksOf(u64 bytes) { return (u32)((bytes + NAND_FSBLOCK_SIZE - 1) / NAND_FSBLOCK_SIZE); }

// Blocks and files the folder holds.
void Usage(u32* blocks, u32* files) {
    *blocks = 0;
    *files = 0;
    std::error_code ec;
    for (fs::directory_iterator it(S().root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A commit's temporary file is not part of the emulated contents.
        if (name.rfind(kTempPrefix, 0) == 0) continue;
        (*files)++;
        std::error_code ec2;
        // A folder counts as one entry but takes no blocks.
        if (it->is_regular_file(ec2)) *blocks += BlocksOf(it->file_size(ec2));
    }
}

// Room left under the configured capacity, stopping at zero. The folder may hold more than the
// limit, for example after the capacity was lowered: 12 blocks used of 10 must give 0, not a
// wrapped 4294967294.
void FreeArea(u32* blocks, u32* files) {
    u32 ub, uf;
    Usage(&ub, &uf);
    NandState& s = S();
    *blocks = ub < s.capBlocks ? s.capBlocks - ub : 0;
    *files = uf < s.capFiles ? s.capFiles - uf : 0;
}

bool ReadWhole(const std::string& path, std::vector<u8>* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    u8 buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    // A short fread can mean the end or an error; only ferror tells them apart. On an error, out
    // may hold part of the file.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Seconds from 1970-01-01 (the host's file times) to 2000-01-01 (the system clock's start).
const s64 kClockEpochUnix = 946684800;

// Stamps an open host file with the system clock's time: files written in a
// headless run carry the fake clock's times, so runs stay repeatable.
void StampNow(int fd) {
    OSTime now = OSGetTime();
    OSTime secs = now / OS_TIMER_CLOCK, rem = now % OS_TIMER_CLOCK;
    // Division truncates towards zero, so a time before the clock's start leaves a negative
    // remainder, which tv_nsec does not allow. One tick before the start becomes second -1 plus
    // OS_TIMER_CLOCK - 1 ticks.
    if (rem < 0) {
        rem += OS_TIMER_CLOCK;
        secs--;
    }
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = (time_t)(secs + kClockEpochUnix);
    ts[0].tv_nsec = ts[1].tv_nsec = (long)(rem * 1000000000 / OS_TIMER_CLOCK);
    futimens(fd, ts);
}

// Writes the file next to its final name and renames it over the old one.
s32 CommitFile(const std::string& name, const std::vector<u8>& data) {
    // The temporary file sits in the same folder so that rename can replace the old file in one
    // step. Until then a failure leaves the old contents untouched.
    std::string tmp = PathOf(std::string(kTempPrefix) + name);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return NAND_RESULT_UNKNOWN;
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, hence the loop. An empty file skips it and is
        // still committed.
        ssize_t w = write(fd, data.data() + done, data.size() - done);
        if (w <= 0) {
            close(fd);
            unlink(tmp.c_str());
            return NAND_RESULT_UNKNOWN;
        }
        done += (size_t)w;
    }
    // Must follow the last write, which would set the modification time to the host's clock again.
    StampNow(fd);
    // The data is flushed before the rename, so the final name does not come to refer to contents
    // that are not yet on the disk.
    if (fsync(fd) != 0 || close(fd) != 0) {
        unlink(tmp.c_str());
        return NAND_RESULT_UNKNOWN;
    }
    if (rename(tmp.c_str(), PathOf(name).c_str()) != 0) {
        unlink(tmp.c_str());
        return NAND_RESULT_UNKNOWN;
    }
    return NAND_RESULT_OK;
}

// Finds the open slot of a handle, or null when the handle is closed or out of range. Operations
// call this when they run, not when they are queued.
OpenFile* FileOf(NANDFileInfo* info) {
    if (!info || info->fd < 0 || info->fd >= NAND_MAX_FD) return nullptr;
    OpenFile* f = &S().files[info->fd];
    return f->used ? f : nullptr;
}

// Commits the file if it was open for writing, was changed and had no failed write, then frees the
// slot. The slot goes even when the commit fails, so a failed close cannot be retried and its
// unsaved data is gone.
s32 DoClose(NANDFileInfo* info) {
    OpenFile* f = FileOf(info);
    if (!f) return NAND_RESULT_INVALID;
    s32 r = NAND_RESULT_OK;
    if ((f->access & NAND_ACCESS_WRITE) && f->dirty && !f->failed) {
        std::error_code ec;
        if (fs::is_regular_file(PathOf(f->name), ec))
            r = CommitFile(f->name, f->data);
        else
            r = NAND_RESULT_NOEXISTS;  // deleted while open: nothing to replace
    }
    *f = OpenFile();
    // Marks the handle closed; using it again gives NAND_RESULT_INVALID.
    info->fd = -1;
    return r;
}

// Queues a call; returns its start code.
s32 Start(std::function<s32()> op, NANDCallback cb, NANDCommandBlock* block, bool transfer = false,
          NANDFileInfo* info = nullptr) {
    NandState& s = S();
    int call = s.calls++;
    Pending p{std::move(op), cb, block, false, 0, transfer, info, nullptr};
    auto inj = s.injections.find(call);
    if (inj != s.injections.end()) {
        Injection j = inj->second;
        // An injection is used up by the one call it was meant for.
        s.injections.erase(inj);
        // The call is not queued, so its callback does not run.
        if (!j.onCompletion) return j.code;
        p.injected = true;
        p.code = j.code;
    }
    s.pending.push_back(std::move(p));
    return NAND_RESULT_OK;
}

// Starts a call on the file or folder `path`: `op(name)` runs in its turn,
// on a copy of the name, when the name is sound and so are the call's other
// arguments (`argsValid`); otherwise, or when the flash memory's folder
// cannot be made, the call ends with NAND_RESULT_INVALID.
s32 StartOnPath(const char* path, bool argsValid, std::function<s32(const std::string&)> op, NANDCallback cb,
                NANDCommandBlock* block) {
    const bool valid = ValidName(path) && argsValid;
    std::string name = valid ? path : "";
    // The folder is prepared when the operation runs. A bad argument is likewise reported through
    // the callback, while the call itself still starts with NAND_RESULT_OK.
    return Start([=]() -> s32 { return valid && EnsureRoot() ? op(name) : NAND_RESULT_INVALID; }, cb, block);
}

}  // namespace

// ---------------------------------------------------------------------------
// Banner

void NANDInitBanner(NANDBanner* banner, u32 flag, const u16* title, const u16* comment) {
    // The zero fill supplies the text terminators and leaves a null title or comment blank.
    memset(banner, 0, sizeof *banner);
    u32 sig = NAND_BANNER_SIGNATURE;
    for (int i = 0; i < 4; i++) {
        // Shifts of 24, 16, 8 and 0 store the highest byte first.
        banner->signature[i] = (u8)(sig >> (24 - 8 * i));
        banner->flag[i] = (u8)(flag >> (24 - 8 * i));
    }
    const u16* texts[2] = {title, comment};
    for (int t = 0; t < 2; t++) {
        if (!texts[t]) continue;
        // Stops one character short of the field, so the last one stays zero as the terminator.
        // Row 0 holds the title and row 1 the comment.
        for (int i = 0; i < NAND_BANNER_TITLE_MAX - 1 && texts[t][i]; i++)
            PutBE16(&banner->comment[t][i * 2], texts[t][i]);
    }
}

u16 NANDGetIconSpeed(const NANDBanner* banner) { return (u16)(banner->iconSpeed[0] << 8 | banner->iconSpeed[1]); }

void NANDSetIconSpeed(NANDBanner* banner, u16 speed) { PutBE16(banner->iconSpeed, speed); }

// ---------------------------------------------------------------------------
// Calls

namespace {
// Lets queued calls finish when the program merely waits for its callback.
void PumpAlarm(OSAlarm*, OSContext*) { NANDHostUpdate(); }
}  // namespace

s32 NANDInit() {
    OSInterruptScope lock;
    // Skipped while the alarm is armed, so repeated initialisation does not set it up twice. It
    // fires 60 times a second.
    if (!S().pumpAlarm.armed) {
        OSCreateAlarm(&S().pumpAlarm);
        OSTime period = OS_TIMER_CLOCK / 60;
        OSSetPeriodicAlarm(&S().pumpAlarm, OSGetTime() + period, period, PumpAlarm);
    }
    return EnsureRoot() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

s32 NANDOpenAsync(const char* path, NANDFileInfo* info, u8 access, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    if (!info) return NAND_RESULT_INVALID;
    // The handle stays invalid until the open has run. A read queued right behind it still works,
    // because it looks at info only in its own turn.
    info->fd = -1;
    return StartOnPath(
        path, access >= NAND_ACCESS_READ && access <= NAND_ACCESS_RW,
        [=](const std::string& name) -> s32 {
            NandState& s = S();
            std::error_code ec;
            fs::path p = PathOf(name);
            if (!fs::exists(p, ec)) return NAND_RESULT_NOEXISTS;
            if (!fs::is_regular_file(p, ec)) return NAND_RESULT_ACCESS;
            int fd = -1;
            // Goes through the whole table even once a free slot is found, because a later one may
            // hold the same file open for writing. Only two writers conflict; readers may share a
            // file with one another or with a writer.
            for (int i = 0; i < NAND_MAX_FD; i++) {
                if (s.files[i].used && s.files[i].name == name && (s.files[i].access & NAND_ACCESS_WRITE) &&
                    (access & NAND_ACCESS_WRITE))
                    return NAND_RESULT_OPENFD;
                if (fd < 0 && !s.files[i].used) fd = i;
            }
            if (fd < 0) return NAND_RESULT_MAXFD;
            // Filled in aside, so a failed load leaves the slot free.
            OpenFile f;
            if (!ReadWhole(p.string(), &f.data)) return NAND_RESULT_ACCESS;
            f.used = true;
            f.name = name;
            f.access = access;
            s.files[fd] = std::move(f);
            info->fd = fd;
            info->access = access;
            return NAND_RESULT_OK;
        },
        cb, block);
}

s32 NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    s32 r = Start([=]() -> s32 { return DoClose(info); }, cb, block);
    // An injected result replaces the operation, so DoClose would not run; noting the handle lets
    // NANDHostUpdate release the file anyway. The lock held here ensures that back() is the entry
    // Start has just added.
    if (r == NAND_RESULT_OK && !S().pending.empty() && S().pending.back().injected) S().pending.back().closing = info;
    return r;
}

s32 NANDClose(NANDFileInfo* info) {
    OSInterruptScope lock;
    // Runs at once, ahead of the queue. Reads and writes still waiting on this handle then end
    // with NAND_RESULT_INVALID.
    return DoClose(info);
}

s32 NANDReadAsync(NANDFileInfo* info, void* buffer, u32 length, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    // info and buffer are used when the operation runs, so both must stay alive until the
    // callback.
    return Start(
        [=]() -> s32 {
            OpenFile* f = FileOf(info);
            if (!f || !buffer) return NAND_RESULT_INVALID;
            if (!(f->access & NAND_ACCESS_READ)) return NAND_RESULT_ACCESS;
            // A read at the end returns 0, and one that crosses it is cut short: at position 90 of
            // 100 bytes, a request for 20 gives 10.
            u32 avail = f->pos < f->data.size() ? (u32)f->data.size() - f->pos : 0;
            u32 n = length < avail ? length : avail;
            if (n) memcpy(buffer, f->data.data() + f->pos, n);
            f->pos += n;
            return (s32)n;
        },
        cb, block, true, info);
}

s32 NANDWriteAsync(NANDFileInfo* info, const void* buffer, u32 length, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return Start(
        [=]() -> s32 {
            OpenFile* f = FileOf(info);
            if (!f || !buffer) return NAND_RESULT_INVALID;
            if (!(f->access & NAND_ACCESS_WRITE)) return NAND_RESULT_ACCESS;
            // Added in 64 bits, as position plus length may pass the 32-bit range.
            u64 end = (u64)f->pos + length;
            std::error_code ec;
            // FreeArea already counts the blocks of the copy on the disk, so only growth beyond it
            // needs room. Going from 1 block to 3 needs 2 free blocks.
            u64 onDisk = fs::file_size(PathOf(f->name), ec);
            if (ec) onDisk = 0;
            u64 newSize = end > f->data.size() ? end : f->data.size();
            u32 freeBlocks, freeFiles;
            FreeArea(&freeBlocks, &freeFiles);
            // The first comparison keeps the unsigned subtraction from wrapping when the file does
            // not grow.
            if (BlocksOf(newSize) > BlocksOf(onDisk) && BlocksOf(newSize) - BlocksOf(onDisk) > freeBlocks) {
                // One write without room spoils the whole session: the close will drop the earlier
                // writes too.
                f->failed = true;
                return NAND_RESULT_MAXBLOCKS;
            }
            // The buffer grows before the copy and does not shrink, so overwriting the start of a
            // file keeps its tail.
            if (end > f->data.size()) f->data.resize(end);
            if (length) memcpy(f->data.data() + f->pos, buffer, length);
            f->pos = (u32)end;
            f->dirty = true;
            return (s32)length;
        },
        cb, block, true, info);
}

s32 NANDGetLengthAsync(NANDFileInfo* info, u32* length, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return Start(
        [=]() -> s32 {
            // The length comes from memory, so it includes writes that are not yet on the disk.
            OpenFile* f = FileOf(info);
            if (!f || !length) return NAND_RESULT_INVALID;
            *length = (u32)f->data.size();
            return NAND_RESULT_OK;
        },
        cb, block);
}

s32 NANDGetTypeAsync(const char* path, u8* type, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return StartOnPath(
        path, type != nullptr,
        [=](const std::string& name) -> s32 {
            std::error_code ec;
            fs::file_status st = fs::status(PathOf(name), ec);
            if (!fs::exists(st)) return NAND_RESULT_NOEXISTS;
            *type = fs::is_directory(st) ? NAND_TYPE_DIR : NAND_TYPE_FILE;
            return NAND_RESULT_OK;
        },
        cb, block);
}

s32 NANDCreateAsync(const char* path, u8 perm, u8 attr, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return StartOnPath(
        path, true,
        [=](const std::string& name) -> s32 {
            std::error_code ec;
            if (fs::exists(PathOf(name), ec)) return NAND_RESULT_EXISTS;
            u32 freeBlocks, freeFiles;
            FreeArea(&freeBlocks, &freeFiles);
            // Only the file count matters here, since an empty file takes no blocks.
            if (freeFiles == 0) return NAND_RESULT_MAXFILES;
            // O_EXCL makes the creation fail rather than open a file that appeared after the check
            // above.
            int fd = open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) return NAND_RESULT_UNKNOWN;
            // Gives the new file the emulated clock's time, as a commit does.
            StampNow(fd);
            close(fd);
            return NAND_RESULT_OK;
        },
        cb, block);
}

s32 NANDDeleteAsync(const char* path, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return StartOnPath(
        path, true,
        [=](const std::string& name) -> s32 {
            std::error_code ec;
            fs::path p = PathOf(name);
            if (!fs::exists(p, ec)) return NAND_RESULT_NOEXISTS;
            // A folder must be empty to be deleted. A file may go while it is open: its data stays
            // readable in memory, and closing it after a write reports NAND_RESULT_NOEXISTS.
            if (fs::is_directory(p, ec) && !fs::is_empty(p, ec)) return NAND_RESULT_NOTEMPTY;
            return fs::remove(p, ec) ? NAND_RESULT_OK : NAND_RESULT_UNKNOWN;
        },
        cb, block);
}

s32 NANDCheckAsync(u32 blocks, u32 files, u32* answer, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return Start(
        [=]() -> s32 {
            if (!answer || !EnsureRoot()) return NAND_RESULT_INVALID;
            u32 freeBlocks, freeFiles;
            FreeArea(&freeBlocks, &freeFiles);
            // Lack of room is not an error: the call ends with NAND_RESULT_OK and the bits in
            // *answer tell what is short, both of them if need be.
            u32 a = 0;
            if (blocks > freeBlocks) a |= NAND_CHECK_HOME_NOSPACE;
            if (files > freeFiles) a |= NAND_CHECK_HOME_NOINODE;
            *answer = a;
            return NAND_RESULT_OK;
        },
        cb, block);
}

s32 NANDGetAvailableAreaAsync(u32* blocks, u32* files, NANDCallback cb, NANDCommandBlock* block) {
    OSInterruptScope lock;
    return Start(
        [=]() -> s32 {
            if (!blocks || !files || !EnsureRoot()) return NAND_RESULT_INVALID;
            FreeArea(blocks, files);
            return NAND_RESULT_OK;
        },
        cb, block);
}

s32 NANDGetFileTime(const char* path, OSTime* time) {
    OSInterruptScope lock;
    // Answers immediately, without the queue. The time is that of the file on the disk, so writes
    // to an open file show only after its close.
    if (!ValidName(path) || !time || !EnsureRoot()) return NAND_RESULT_INVALID;
    struct stat st;
    if (stat(PathOf(path).c_str(), &st) != 0) return NAND_RESULT_NOEXISTS;
    if (!S_ISREG(st.st_mode)) return NAND_RESULT_ACCESS;
    // Reverses StampNow: shifts to the emulated clock's start, then turns seconds and nanoseconds
    // into ticks.
    s64 secs = (s64)st.st_mtim.tv_sec - kClockEpochUnix;
    *time = secs * OS_TIMER_CLOCK + (OSTime)st.st_mtim.tv_nsec * OS_TIMER_CLOCK / 1000000000;
    return NAND_RESULT_OK;
}

// ---------------------------------------------------------------------------
// Host controls

void NANDHostUpdate() {
    std::vector<Pending> due;
    {
        OSInterruptScope lock;
        // The queue is taken over whole, so a call started from a callback waits for the next
        // update. It also keeps such a call from changing the vector being walked.
        due.swap(S().pending);
    }
    for (Pending& p : due) {
        // Held through one operation and its callback, then released before the next entry.
        OSInterruptScope lock;
        s32 r;
        if (p.injected) {
            r = p.code;
            // An interrupted transfer moves nothing, and the file it was
            // writing keeps its old contents when closed.
            if (p.transfer) {
                if (OpenFile* f = FileOf(p.info)) f->failed = f->failed || (f->access & NAND_ACCESS_WRITE);
            }
            // An interrupted close still lets go of the file, keeping its old contents.
            if (p.closing) {
                // Marked as failed first, so that DoClose releases the slot without committing.
                if (OpenFile* f = FileOf(p.closing)) f->failed = true;
                DoClose(p.closing);
            }
        } else {
            r = p.op();
        }
        // r is a result code or, for a read or write, the number of bytes moved.
        if (p.cb) p.cb(r, p.block);
    }
}

void NANDHostSetRoot(const char* dir) {
    OSInterruptScope lock;
    NandState& s = S();
    // Open files are dropped without being committed, and the queued calls cleared below get no
    // callback.
    for (OpenFile& f : s.files) f = OpenFile();
    s.pending.clear();
    s.root = dir ? dir : "";
    gHostOptions.nand = s.root;
    // Makes EnsureRoot create and tidy the new folder. With a null or empty dir it fails, and
    // calls on paths then end with NAND_RESULT_INVALID.
    s.rootReady = false;
    EnsureRoot();
}

void NANDHostSetCapacity(u32 blocks, u32 files) {
    OSInterruptScope lock;
    // Applies from the next check for room; files already stored stay even above the new limits.
    S().capBlocks = blocks;
    S().capFiles = files;
}

int NANDHostCallCount() {
    OSInterruptScope lock;
    return S().calls;
}

void NANDHostInjectResult(int call, s32 code, bool onCompletion) {
    OSInterruptScope lock;
    // call is a number on the scale of NANDHostCallCount: injecting at its current value hits the
    // next queued call. A second injection for the same number replaces the first.
    S().injections[call] = Injection{code, onCompletion};
}

void NANDHostReset() {
    OSInterruptScope lock;
    if (S().pumpAlarm.armed) OSCancelAlarm(&S().pumpAlarm);  // NANDInit arms it again
    NandState& s = S();
    // Drops unsaved data and queued calls, but the root folder and its files remain.
    for (OpenFile& f : s.files) f = OpenFile();
    s.pending.clear();
    s.injections.clear();
    s.capBlocks = kDefaultCapacityBlocks;
    s.capFiles = kDefaultCapacityFiles;
}

int NANDHostPendingCount() {
    OSInterruptScope lock;
    // Entries already taken by a running NANDHostUpdate are no longer counted.
    return (int)S().pending.size();
}
