/*
 * Finds files by name in registered archives and loads them whole or hands out a file slot
 * positioned on them. Registering an archive runs a small state machine that reads its header and
 * table of contents and builds a sorted entry table; an asynchronous registration advances only
 * when its status is asked for. The functions share sArc, which has room for one registration at a
 * time. Lookups go through FindBestEntry in registration order, and entry offsets count from the
 * start of the file the archive is read from.
 */
#include "qv/file/QVArchive.h"

#include <cstdlib>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/file/File.h"
#include "qv/file/RkvFormat.h"

const char* gpTempMemFilePatterns = "*.gsb;*.qsm";

namespace {

struct AsyncRegistration {
    // File_Read fills this directly and needs a 32-byte aligned buffer.
    alignas(32) unsigned char header[RKV_HEADER_SIZE];
    int state;
    // Where the archive starts in the opened file: 0 for a file of its own, the entry's offset
    // when it lies inside another archive.
    int baseOffset;
    int size;
    void* tocBuffer;
    int tocSize;
    bool async;
    bool allocTemp;  // the entry table goes into temporary memory
};

// The archive module's state.
struct ArchiveModule {
    // The element at count is filled during a registration and joins the searches only once
    // FinishRegistration raises count.
    RkvTOC archives[QVARCHIVE_MAX_ARCHIVES];
    int count = 0;                             // registered archives
    RkvTOC* main = nullptr;                    // the registered "Data_" archive
    QVArchiveLoadIntercept intercept = nullptr;
    AsyncRegistration asyncReg;                // the registration running, if any
};
ArchiveModule sArc;

int EntryCompare(const void* key, const void* entry) {
    return Str_CompareIgnoreCase((const char*)key, ((const RkvFileEntry*)entry)->name);
}

// An archive may hold names that differ only in case (they sort next to each
// other); a lookup then finds the first of them in table order, and that
// entry alone decides (when it counts as absent, so does the name).
const RkvFileEntry* FindInArchive(const RkvTOC& toc, const char* name) {
    if (toc.count <= 0 || !toc.pEntries) return nullptr;
    const RkvFileEntry* e =
        (const RkvFileEntry*)Util_BinarySearch(name, toc.pEntries, toc.count, sizeof(RkvFileEntry), EntryCompare);
    while (e && e > toc.pEntries && EntryCompare(name, e - 1) == 0) e--;
    return e && e->offset >= 0 ? e : nullptr;
}

// The first archive holding the name gives the entry; a later archive takes
// over only with a copy of equal size and stamp (the same file).
const RkvFileEntry* FindBestEntry(const char* name, RkvTOC** where) {
    const RkvFileEntry* best = nullptr;
    RkvTOC* bestToc = nullptr;
    if (name) {
        for (int i = 0; i < sArc.count; i++) {
            const RkvFileEntry* e = FindInArchive(sArc.archives[i], name);
            if (!e) continue;
            if (!best || (e->size == best->size && e->stamp == best->stamp)) {
                best = e;
                bestToc = &sArc.archives[i];
            }
        }
    }
    if (where) *where = bestToc;
    return best;
}

void FreeRegistrationBuffers(RkvTOC& toc) {
    if (sArc.asyncReg.tocBuffer) QVArchive_FreeBuffer(sArc.asyncReg.tocBuffer);
    sArc.asyncReg.tocBuffer = nullptr;
    if (toc.pEntries) QVArchive_FreeBuffer(toc.pEntries);
    toc.pEntries = nullptr;
    toc.count = -1;
}

// Marks and reports the failure; slot and buffers are given back later by FinishRegistration. The
// result is always false so that BuildEntries can return it directly.
bool Fail(RkvTOC& toc, const char* why) {
    OSReport("QVArchive: cannot register %s (%s)\n", toc.name, why);
    sArc.asyncReg.state = RKVREG_FAILED;
    return false;
}

// Builds the entry table from the table of contents just read, checking that
// every name and every file lies inside the archive.
bool BuildEntries(RkvTOC& toc) {
    const unsigned char* h = sArc.asyncReg.header;
    const uint32_t count = RkvGet32(h, RKV_HEADER_COUNT);
    const uint32_t namesSize = RkvGet32(h, RKV_HEADER_NAMES_SIZE);
    const unsigned char* table = (const unsigned char*)sArc.asyncReg.tocBuffer;
    const unsigned char* names = table + (size_t)count * RKV_ENTRY_SIZE;
    const size_t entriesBytes = (size_t)count * sizeof(RkvFileEntry);
    // Entries and names share one block, so freeing pEntries frees the names too. The extra byte
    // is the zero put behind the last name.
    const size_t blockSize = entriesBytes + namesSize + 1;
    void* block;
    if (sArc.asyncReg.allocTemp) {
        block = QVH_TALLOC((int)blockSize, __FILE__, __LINE__, true);
    } else {
        // With a MEM2 heap the table is allocated there by making it current for this one
        // allocation; Pop runs only if Push did, which keeps the two paired.
        QVHeap* mem2 = QVHeap::Mem2OfCurrentPair();
        if (mem2) mem2->Push();
        block = QV_ALLOC(blockSize);
        if (mem2) QVHeap::Pop();
    }
    if (!block) return Fail(toc, "no memory for its table");
    memset(block, 0, blockSize);
    RkvFileEntry* entries = (RkvFileEntry*)block;
    char* nameCopy = (char*)block + entriesBytes;
    memcpy(nameCopy, names, namesSize);
    nameCopy[namesSize] = '\0';
    // Set before the checks below, so that a failing one leaves the block where
    // FreeRegistrationBuffers finds it.
    toc.pEntries = entries;
    for (uint32_t i = 0; i < count; i++) {
        const unsigned char* r = table + (size_t)i * RKV_ENTRY_SIZE;
        const int32_t nameOff = (int32_t)RkvGet32(r, RKV_ENTRY_NAME_OFFSET);
        const int32_t size = (int32_t)RkvGet32(r, RKV_ENTRY_FILE_SIZE);
        const uint32_t dataOff = RkvGet32(r, RKV_ENTRY_DATA_OFFSET);
        // The offset must fall inside the names and a zero must follow before namesSize, so a name
        // cannot lean on the byte added behind them.
        if (nameOff < 0 || (uint32_t)nameOff >= namesSize || !memchr(nameCopy + nameOff, 0, namesSize - nameOff))
            return Fail(toc, "entry name out of range");
        RkvFileEntry& e = entries[i];
        e.name = nameCopy + nameOff;
        e.size = size;
        // Made relative to the opened file: an archive at 4096 with a file at 160 gives 4256. A
        // negative result marks an entry that counts as absent; with base 0, 0xFFFFFFFF becomes
        // -1.
        e.offset = (int32_t)((uint32_t)sArc.asyncReg.baseOffset + dataOff);
        e.stamp = RkvGet32(r, RKV_ENTRY_STAMP);
        if (e.offset >= 0) {
            // A present entry must lie inside the archive.
            if (size < 0 || (uint64_t)dataOff + (uint64_t)size > (uint64_t)sArc.asyncReg.size)
                return Fail(toc, "entry data out of range");
        }
        // The binary search needs this order, under the same case-blind comparison. Equal
        // neighbours pass, since names may differ only in case.
        if (i > 0 && Str_CompareIgnoreCase(entries[i - 1].name, e.name) > 0)
            return Fail(toc, "entries not sorted by name");
    }
    toc.count = (int)count;
    return true;
}

}  // namespace

void* QVArchive_AllocBuffer(int size, bool temp) {
    return temp ? QVH_TALLOC(size, __FILE__, __LINE__, false) : QV_ALLOC(size);
}

void QVArchive_FreeBuffer(void* p) {
    if (!p) return;
    // Heap memory and what the heap module took from the C library go back
    // to their owner; anything else is an image a host tool took from the C
    // library itself and handed over.
    if (QVHeap::FindHeapOf(p) || QVHeap::IsLibraryBlock(p))
        QVH_FREE(p, __FILE__, __LINE__);
    else
        free(p);
}

// ---------------------------------------------------------------------------
// Registration

void RkvTOC::Init(const char* p, const char* n) {
    QVString_CopySafe(path, p, sizeof path);
    QVString_CopySafe(name, n, sizeof name);
    fileSlot = -1;
    count = -1;
    pEntries = nullptr;
    streamSlot = -1;
    streamSlotFree = false;
}

// One step of the registration. Returns the new state.
int RkvTOC::AsyncRegUpdate() {
    // A busy slot leaves the state unchanged, while each step of a running registration changes
    // it; QVArchive_GetAsyncRegistrationStatus relies on that to tell waiting from progress.
    if (fileSlot >= 0 && File_IsBusy(fileSlot)) return sArc.asyncReg.state;
    switch (sArc.asyncReg.state) {
        case RKVREG_OPENED:
            File_Seek(fileSlot, sArc.asyncReg.baseOffset, FILE_SEEK_SET);
            sArc.asyncReg.state = RKVREG_POSITIONED;
            break;
        case RKVREG_POSITIONED:
            File_Read(fileSlot, sArc.asyncReg.header, RKV_HEADER_SIZE, RKV_HEADER_SIZE);
            sArc.asyncReg.state = RKVREG_HEADER_READ;
            break;
        case RKVREG_HEADER_READ: {
            if (File_GetLastCount(fileSlot) != RKV_HEADER_SIZE || sArc.asyncReg.size < RKV_HEADER_SIZE) {
                Fail(*this, "header unreadable");
                break;
            }
            const unsigned char* h = sArc.asyncReg.header;
            const uint64_t count = RkvGet32(h, RKV_HEADER_COUNT), namesSize = RkvGet32(h, RKV_HEADER_NAMES_SIZE);
            const uint64_t tocOffset = RkvGet32(h, RKV_HEADER_TOC_OFFSET), tocSize = RkvGet32(h, RKV_HEADER_TOC_SIZE);
            // The sums are made in 64 bits so that large header values cannot wrap and pass: an
            // offset of 0xFFFFFFF0 and a size of 0x20 give 0x100000010, not 0x10.
            if (count * RKV_ENTRY_SIZE + namesSize > tocSize || tocOffset + tocSize > (uint64_t)sArc.asyncReg.size ||
                tocSize > 0x7FFFFFF0u) {
                Fail(*this, "table of contents out of range");
                break;
            }
            sArc.asyncReg.tocSize = (int)tocSize;
            // The header read left the position right behind the header, so a table that starts
            // there needs no seek.
            if (tocOffset != RKV_HEADER_SIZE)
                File_Seek(fileSlot, sArc.asyncReg.baseOffset + (int)tocOffset, FILE_SEEK_SET);
            sArc.asyncReg.state = RKVREG_AT_TABLE;
            break;
        }
        case RKVREG_AT_TABLE: {
            const int size = sArc.asyncReg.tocSize;
            // Rounded up to the drive's 32-byte blocks: 100 bytes give 128, 64 stay 64.
            const int cap = (size + 31) & ~31;
            sArc.asyncReg.tocBuffer = QVH_TALLOC(cap, __FILE__, __LINE__, true);
            if (!sArc.asyncReg.tocBuffer) {
                Fail(*this, "no memory for its table of contents");
                break;
            }
            // An empty table queues no read; the next step then skips the count check, since the
            // last count is still the header's.
            if (size > 0) File_Read(fileSlot, sArc.asyncReg.tocBuffer, size, cap);
            sArc.asyncReg.state = RKVREG_TABLE_READ;
            break;
        }
        case RKVREG_TABLE_READ:
            if (sArc.asyncReg.tocSize > 0 && File_GetLastCount(fileSlot) != sArc.asyncReg.tocSize) {
                Fail(*this, "table of contents unreadable");
                break;
            }
            if (!BuildEntries(*this)) break;
            // The names were copied into the entry block, so nothing points into the raw table any
            // more.
            QVArchive_FreeBuffer(sArc.asyncReg.tocBuffer);
            sArc.asyncReg.tocBuffer = nullptr;
            if (sArc.asyncReg.async) {
                // Whole-file loads wait for their reads: reopen synchronously.
                File_Close(fileSlot);
                fileSlot = File_Open(path, FILE_MODE_READ);
                if (fileSlot < 0) {
                    Fail(*this, "cannot reopen it");
                    break;
                }
            }
            sArc.asyncReg.state = RKVREG_DONE;
            break;
        default: break;
    }
    return sArc.asyncReg.state;
}

namespace {

// Ends a registration that reached done or failed: 1 registered, -1 failed.
int FinishRegistration() {
    RkvTOC& toc = sArc.archives[sArc.count];
    if (sArc.asyncReg.state == RKVREG_DONE) {
        sArc.asyncReg.state = RKVREG_IDLE;
        // Case is ignored, and a later archive with this prefix takes over as the main one.
        if (strnicmp(toc.name, "Data_", 5) == 0) sArc.main = &toc;
        sArc.count++;
        return 1;
    }
    if (toc.fileSlot >= 0) File_Close(toc.fileSlot);
    toc.fileSlot = -1;
    FreeRegistrationBuffers(toc);
    sArc.asyncReg.state = RKVREG_IDLE;
    return -1;
}

}  // namespace

bool QVArchive_RegisterArchive(const char* name, bool async) {
    if (!name) return false;
    if (sArc.asyncReg.state != RKVREG_IDLE) {
        OSReport("QVArchive: %s not registered, another registration is running\n", name);
        return false;
    }
    if (sArc.count >= QVARCHIVE_MAX_ARCHIVES) {
        OSReport("QVArchive: %s not registered, the table holds %d archives\n", name, QVARCHIVE_MAX_ARCHIVES);
        return false;
    }
    RkvTOC* holder = nullptr;
    // An archive may itself lie inside a registered one. It is then read through the holder's
    // path, and since entry offsets count from that file's start, deeper nesting needs no further
    // sums.
    const RkvFileEntry* nested = FindBestEntry(name, &holder);
    RkvTOC& toc = sArc.archives[sArc.count];
    int size;
    if (nested) {
        toc.Init(holder->path, name);
        sArc.asyncReg.baseOffset = nested->offset;
        size = nested->size;
    } else {
        // Ends up behind the last separator, so "disc:/a/Data_x.rkv" is registered as
        // "Data_x.rkv", the name QVArchive_DeregisterArchive compares with.
        const char* base = name;
        for (const char* p = name; *p; p++)
            if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
        toc.Init(name, base);
        sArc.asyncReg.baseOffset = 0;
        size = File_Length(name);
    }
    sArc.asyncReg.async = async;
    sArc.asyncReg.allocTemp = async;
    sArc.asyncReg.size = size;
    sArc.asyncReg.tocBuffer = nullptr;
    if (size <= 0) {
        sArc.asyncReg.state = RKVREG_FAILED;
    } else {
        toc.fileSlot = File_Open(toc.path, async ? FILE_MODE_READ_ASYNC : FILE_MODE_READ);
        sArc.asyncReg.state = toc.fileSlot >= 0 ? RKVREG_OPENED : RKVREG_FAILED;
    }
    // True means only that the registration was accepted; even a file that did not open is
    // reported through QVArchive_GetAsyncRegistrationStatus, which has to be called until it stops
    // returning 0.
    if (async) return true;
    while (sArc.asyncReg.state != RKVREG_DONE && sArc.asyncReg.state != RKVREG_FAILED) {
        // Each step looks at the outcome of the one before, so the slot's jobs must be finished
        // first.
        File_Sync(toc.fileSlot, 0);
        toc.AsyncRegUpdate();
    }
    return FinishRegistration() == 1;
}

// Returns 2 with no registration running, 0 while one waits, 1 once registered and -1 once failed.
// A 1 or -1 is given a single time, because FinishRegistration returns the state to idle.
int QVArchive_GetAsyncRegistrationStatus() {
    if (sArc.asyncReg.state == RKVREG_IDLE) return 2;
    RkvTOC& toc = sArc.archives[sArc.count];
    while (sArc.asyncReg.state != RKVREG_DONE && sArc.asyncReg.state != RKVREG_FAILED) {
        int before = sArc.asyncReg.state;
        toc.AsyncRegUpdate();
        if (sArc.asyncReg.state == before) return 0;  // the slot is still busy
        if (sArc.asyncReg.state != RKVREG_DONE && sArc.asyncReg.state != RKVREG_FAILED && toc.fileSlot >= 0 &&
            File_IsBusy(toc.fileSlot))
            return 0;
    }
    return FinishRegistration();
}

bool QVArchive_DeregisterArchive(const char* name) {
    if (!name) return false;
    for (int i = 0; i < sArc.count; i++) {
        RkvTOC& toc = sArc.archives[i];
        if (Str_CompareIgnoreCase(toc.name, name) != 0) continue;
        // A stream slot still lent out is left open for its user; once the archive is gone,
        // QVArchive_Close no longer recognises it and closes it for real.
        if (toc.streamSlot >= 0 && toc.streamSlotFree) File_Close(toc.streamSlot);
        if (toc.fileSlot >= 0) File_Close(toc.fileSlot);
        if (toc.pEntries) QVArchive_FreeBuffer(toc.pEntries);
        if (sArc.main == &toc) sArc.main = nullptr;
        // Shifting keeps the search order of the remaining archives. Archive pointers handed out
        // earlier may now show another archive.
        for (int j = i; j + 1 < sArc.count; j++) sArc.archives[j] = sArc.archives[j + 1];
        // The pointer into the array must follow its archive: from index 2 it moves to 1 when
        // index 0 goes.
        if (sArc.main && sArc.main > &toc) sArc.main--;
        sArc.count--;
        // The vacated last element still names slots and a table that were moved down or released
        // above, so it is blanked without closing or freeing.
        sArc.archives[sArc.count].Init("", "");
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Module

void QVArchive_InitModule() {
    sArc.count = 0;
    sArc.main = nullptr;
    sArc.intercept = nullptr;
    memset(&sArc.asyncReg, 0, sizeof sArc.asyncReg);
    for (RkvTOC& t : sArc.archives) t.Init("", "");
}

void QVArchive_DeinitModule() {
    sArc.main = nullptr;
    for (int i = 0; i < sArc.count; i++) {
        RkvTOC& toc = sArc.archives[i];
        if (toc.streamSlot >= 0 && toc.streamSlotFree) File_Close(toc.streamSlot);
        if (toc.fileSlot >= 0) File_Close(toc.fileSlot);
        if (toc.pEntries) QVArchive_FreeBuffer(toc.pEntries);
        toc.Init("", "");
    }
    sArc.count = 0;
}

void QVArchive_Update() {}

QVArchiveLoadIntercept QVArchive_SetLoadInterceptHandler(QVArchiveLoadIntercept handler) {
    QVArchiveLoadIntercept old = sArc.intercept;
    sArc.intercept = handler;
    return old;
}

bool QVArchive_Exists(const char* name, int* size) {
    const RkvFileEntry* e = FindBestEntry(name, nullptr);
    if (!e) return false;
    if (size) *size = e->size;
    return true;
}

void* QVArchive_Load(const char* name, int* size, void* buffer, int capacity) {
    RkvTOC* toc = nullptr;
    const RkvFileEntry* e = FindBestEntry(name, &toc);
    if (sArc.intercept) {
        int flags = 0;
        // The handler is asked before a missing entry is acted on, so it can also serve names that
        // no archive holds; null falls through to the archives.
        if (void* served = sArc.intercept(name, size, buffer, capacity, &flags)) return served;
    }
    if (!e) return nullptr;
    if (size) *size = e->size;
    bool allocated = false;
    if (!buffer) {
        // Leaves at least one byte for the closing zero: 63 bytes give 64, while 64 give 96.
        const int bytes = (e->size + 32) & ~31;
        const bool temp = Util_WildcardPatternMatch(e->name, gpTempMemFilePatterns);
        buffer = QVArchive_AllocBuffer(bytes, temp);
        if (!buffer) return nullptr;
        capacity = bytes;
        allocated = true;
    } else if (capacity < 0) {
        // A negative capacity means the caller vouches for the buffer, which must then hold the
        // whole file.
        capacity = e->size;
    } else if (capacity < e->size) {
        // The read would run past the caller's buffer.
        OSReport("QVArchive: %s (%d bytes) does not fit a buffer of %d\n", e->name, e->size, capacity);
        return nullptr;
    }
    if (e->size > 0) {
        // The slot is in synchronous mode even after an asynchronous registration, which is why
        // the result can be compared with the size.
        int got = File_ReadAt(toc->fileSlot, buffer, e->size, capacity, e->offset);
        if (got != e->size) {
            // A failed read is reported, never handed out as the file.
            OSReport("QVArchive: reading %s failed (%d)\n", e->name, got);
            if (allocated) QVArchive_FreeBuffer(buffer);
            return nullptr;
        }
    }
    // The zero behind the file goes in after the read: the drive may have
    // filled the rest of the buffer with the bytes that follow on the disc.
    if (allocated) ((char*)buffer)[e->size] = '\0';
    return buffer;
}

int QVArchive_Open(const char* name, int* size, bool streamed) {
    RkvTOC* toc = nullptr;
    const RkvFileEntry* e = FindBestEntry(name, &toc);
    if (!e) return -1;
    int slot;
    if (streamed) {
        // One stream slot per archive is kept for reuse. If it is lent out, a new one is opened
        // and remembered instead: with slots 3 and then 4 lent, closing 3 really closes it, while
        // closing 4 parks it.
        if (!toc->streamSlotFree || toc->streamSlot < 0) {
            toc->streamSlot = File_Open(toc->path, FILE_MODE_READ_ASYNC);
            if (toc->streamSlot < 0) return -1;
        }
        toc->streamSlotFree = false;
        slot = toc->streamSlot;
    } else {
        slot = File_Open(toc->path, FILE_MODE_READ);
        if (slot < 0) return -1;
    }
    if (size) *size = e->size;
    // The slot covers the whole archive file, so reads do not stop at the entry's end; the caller
    // has to keep within its size.
    File_Seek(slot, e->offset, FILE_SEEK_SET);
    return slot;
}

void QVArchive_Close(int slot) {
    if (slot < 0) return;
    for (int i = 0; i < sArc.count; i++) {
        if (sArc.archives[i].streamSlot == slot) {
            sArc.archives[i].streamSlotFree = true;
            return;
        }
    }
    File_Close(slot);
}

int QVArchive_GetOffset(const char* name) {
    RkvTOC* toc = nullptr;
    const RkvFileEntry* e = FindBestEntry(name, &toc);
    // Answers just for the archive registered last; when the entry is taken from another one the
    // result is -1, even though the name exists.
    if (!e || sArc.count == 0 || toc != &sArc.archives[sArc.count - 1]) return -1;
    return e->offset;
}

int QVArchive_Save(const char* name, bool flag, const void* data, int size) {
    int slot = File_Open(File_FileServerOutputFilename(name), flag ? FILE_MODE_WRITE_APPEND : FILE_MODE_WRITE);
    if (slot < 0) return -1;
    File_Write(slot, data, size);
    File_Close(slot);
    return 0;
}

int QVArchive_GetCount() { return sArc.count; }
const RkvTOC* QVArchive_GetArchive(int index) { return index >= 0 && index < sArc.count ? &sArc.archives[index] : nullptr; }
const RkvTOC* QVArchive_GetMainArchive() { return sArc.main; }

int QVArchive_HostOwnOpenFiles() {
    int n = 0;
    for (int i = 0; i < sArc.count; i++) {
        const RkvTOC& t = sArc.archives[i];
        n += t.fileSlot >= 0;
        // A lent stream slot belongs to its user and is not counted.
        n += t.streamSlot >= 0 && t.streamSlotFree;
    }
    return n;
}

// Both pointers hold only until an archive is deregistered, which frees its entry table and moves
// later archives. With no match, the archive pointer is set to null.
const RkvFileEntry* QVArchive_FindEntry(const char* name, const RkvTOC** archive) {
    RkvTOC* toc = nullptr;
    const RkvFileEntry* e = FindBestEntry(name, &toc);
    if (archive) *archive = toc;
    return e;
}
