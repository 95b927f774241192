#include "qv/file/QVPackage.h"

#include "qv/file/PkgFormat.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/core/FrameGlobals.h"

namespace {

#define RECORD_NAME_LENGTH 34

// The package module's state.
struct PackageModule {
    int state = PACKAGE_STATE_NONE;
    int step = 0;  // asynchronous reading step, 0 when none runs
    char packageName[PACKAGE_NAME_LENGTH + 8];
    char bpkName[PACKAGE_NAME_LENGTH + 8];  // the registered .bpk, empty when none
    char* listText = nullptr;
    int listSize = 0;
    PackageEntry entries[MAX_PACKAGE_ENTRIES];
    int entryCount = 0;
    int entriesLoaded = 0;
    int nextEntry = 0;
    int totalBytes = 0;
    int bytesLoaded = 0;
    int slot = -1;  // the streamed slot in use
    QVHeap* loadHeap = nullptr;
    bool cancelled = false;
    bool combinedFailed = false;
    bool refusedOverflow = false;
    PackageQEntry* queue = nullptr;
    PackageQEntry queueStore[PACKAGE_QUEUE_SIZE];
    int queueCount = 0;
    int nextHandle = 10000;
    int activeHandle = 0;
    QVArchiveLoadIntercept prevIntercept = nullptr;
    int misses = 0;
    bool lastResetState = false;  // the reset button as the last update saw it

    // Switches.
    bool disabled = false;
    bool noCombined = false;
    bool recording = false;
    bool keepListOrder = false;

    // Recording mode: names asked for while the package is in.
    char (*recorded)[RECORD_NAME_LENGTH] = nullptr;
    int recordedCount = 0;

    // The combined read in flight.
    void* runBuffer = nullptr;
    int runCount = 0;
    int runLength = 0;
};
PackageModule sPkg;

void* AllocEntry(const PackageEntry& e) {
    const int bytes = (e.size + 32) & ~31;
    if (e.temp) return QVArchive_AllocBuffer(bytes, true);
    if (e.mem2) {
        QVHeap* mem2 = QVHeap::Mem2OfCurrentPair();
        if (mem2) mem2->Push();
        void* p = QVArchive_AllocBuffer(bytes, false);
        if (mem2) QVHeap::Pop();
        return p;
    }
    return QVArchive_AllocBuffer(bytes, false);
}

void PushLoadHeap() {
    if (sPkg.loadHeap) sPkg.loadHeap->Push();
}
void PopLoadHeap() {
    if (sPkg.loadHeap) QVHeap::Pop();
}

int HandleAfter(int h) {
    int n = h + 1;
    if (n == 0) n = 1;  // 0 means no package
    return n;
}

static_assert(PKG_MAX_FILES == MAX_PACKAGE_ENTRIES - 1, "a list leaves one row of the entry table free");

// Adds one list line (changed in place). A list holds at most
// MAX_PACKAGE_ENTRIES - 1 files; further lines are refused with a message.
void AddLine(char* line) {
    while (*line == ' ' || *line == '\t') line++;
    bool temp = false, mem2 = false;
    if (*line == PKG_MARK_TEMP) {
        temp = true;
        line++;
    }
    if (*line == PKG_MARK_MEM2) {
        mem2 = true;
        line++;
    }
    int len = (int)strlen(line);
    while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t')) line[--len] = '\0';
    if (len == 0) return;
    for (int i = 0; i < sPkg.entryCount; i++)
        if (Str_CompareIgnoreCase(sPkg.entries[i].name, line) == 0) return;
    int size = 0;
    if (!QVArchive_Exists(line, &size)) return;
    if (sPkg.entryCount >= MAX_PACKAGE_ENTRIES - 1) {
        if (!sPkg.refusedOverflow)
            OSReport("QVPackage: %s lists more than %d files; %s and the rest are left out\n", sPkg.packageName,
                     MAX_PACKAGE_ENTRIES - 1, line);
        sPkg.refusedOverflow = true;
        return;
    }
    PackageEntry& e = sPkg.entries[sPkg.entryCount++];
    e.name = line;
    e.size = size;
    e.offset = QVArchive_GetOffset(line);
    e.data = nullptr;
    e.temp = temp || Util_WildcardPatternMatch(line, gpTempMemFilePatterns);
    e.mem2 = mem2;
    sPkg.totalBytes += size;
}

void ProcessList(bool async) {
    sPkg.recording = System_GetCommandLineParameter("OutputPackages", false) != nullptr;
    sPkg.keepListOrder = System_GetCommandLineParameter("OutputOrder", false) != nullptr;
    sPkg.entryCount = 0;
    sPkg.entriesLoaded = 0;
    sPkg.nextEntry = 0;
    sPkg.totalBytes = 0;
    sPkg.bytesLoaded = 0;
    sPkg.refusedOverflow = false;
    sPkg.combinedFailed = false;
    if (!sPkg.recording && sPkg.listText) {
        char* p = sPkg.listText;
        while (*p) {
            char* start = p;
            while (*p && *p != '\r' && *p != '\n') p++;
            if (*p) *p++ = '\0';
            AddLine(start);
        }
    }
    if (!sPkg.recording && !sPkg.keepListOrder)
        std::stable_sort(sPkg.entries, sPkg.entries + sPkg.entryCount,
                         [](const PackageEntry& a, const PackageEntry& b) { return a.offset < b.offset; });
    if (!async) {
        for (int i = 0; i < sPkg.entryCount; i++) {
            PackageEntry& e = sPkg.entries[i];
            e.data = QVArchive_Load(e.name, nullptr, nullptr, 0);
            sPkg.bytesLoaded += e.size;
        }
        sPkg.entriesLoaded = sPkg.entryCount;
        sPkg.nextEntry = sPkg.entryCount;
        sPkg.step = 0;
    } else {
        sPkg.step = sPkg.entryCount > 0 ? 5 : 0;
    }
    if (sPkg.recording) {
        sPkg.recorded = (char(*)[RECORD_NAME_LENGTH])QVArchive_AllocBuffer(MAX_PACKAGE_ENTRIES * RECORD_NAME_LENGTH, true);
        sPkg.recordedCount = 0;
    }
    sPkg.state = PACKAGE_STATE_LOADING;
    sPkg.cancelled = false;
    sPkg.misses = 0;
}

// Plans a combined read from sPkg.nextEntry: consecutive files of the .bpk within
// 1 MiB from the first one's start and with gaps of at most 64 KiB.
bool PlanRun() {
    if (sPkg.noCombined || sPkg.combinedFailed) return false;
    const PackageEntry& first = sPkg.entries[sPkg.nextEntry];
    if (first.offset < 0) return false;
    int count = 0;
    long long end = first.offset;
    for (int i = sPkg.nextEntry; i < sPkg.entryCount; i++) {
        const PackageEntry& e = sPkg.entries[i];
        if (e.offset < 0) break;
        if ((long long)e.offset + e.size - first.offset > PACKAGE_RUN_LIMIT) break;
        if (i > sPkg.nextEntry && (long long)e.offset - end > PACKAGE_GAP_LIMIT) break;
        end = std::max(end, (long long)e.offset + e.size);
        count++;
    }
    // The exact length: rounding it up could ask the drive for bytes past
    // the end of the disc file.
    const int length = (int)(end - first.offset);
    if (count == 0 || length == 0) return false;
    if (!sPkg.bpkName[0] && count < 3) return false;
    sPkg.runCount = count;
    sPkg.runLength = length;
    return true;
}

void CountLoaded(PackageEntry& e) {
    sPkg.entriesLoaded++;
    sPkg.bytesLoaded += e.size;
}

bool StartNextQueued();

}  // namespace

// ---------------------------------------------------------------------------

void QVPackage_InitModule() {
    sPkg.prevIntercept = QVArchive_SetLoadInterceptHandler(PackageIntercept);
    sPkg.disabled = System_GetCommandLineParameter("disablePackages", false) != nullptr;
    sPkg.noCombined = System_GetCommandLineParameter("outputOrder", false) != nullptr ||
                  System_GetCommandLineParameter("outputPackages", false) != nullptr;
    sPkg.state = PACKAGE_STATE_NONE;
    sPkg.step = 0;
    sPkg.bpkName[0] = '\0';
    sPkg.listText = nullptr;
    sPkg.entryCount = 0;
    sPkg.activeHandle = 0;
    sPkg.misses = 0;
    sPkg.nextHandle = 10000;
    sPkg.queue = nullptr;
    sPkg.lastResetState = gSystemReset;
    QVPackage_UseQ();
}

void QVPackage_DeinitModule() {
    QVArchive_SetLoadInterceptHandler(sPkg.prevIntercept);
    sPkg.prevIntercept = nullptr;
    sPkg.queue = nullptr;
    sPkg.queueCount = 0;
}

void QVPackage_UseQ() {
    if (sPkg.queue) return;
    memset(sPkg.queueStore, 0, sizeof sPkg.queueStore);
    sPkg.queue = sPkg.queueStore;
    sPkg.queueCount = 0;
}

namespace {

bool StartNextQueued() {
    if (sPkg.activeHandle != 0 || !sPkg.queue || sPkg.queueCount == 0) return false;
    PackageQEntry& q = sPkg.queue[0];
    sPkg.activeHandle = q.handle;
    if (q.heap) q.heap->Push();
    const bool override = QVHeap::GetTempMemOverrideStatus();
    QVHeap::SetTempMemOverrideStatus(q.tempOverride);
    if (q.dynamicList[0]) {
        sPkg.loadHeap = QVHeap::Current();
        sPkg.bpkName[0] = '\0';
        QVString_CopySafe(sPkg.packageName, q.name, sizeof sPkg.packageName);
        sPkg.listSize = (int)strlen(q.dynamicList);
        sPkg.listText = (char*)QVArchive_AllocBuffer((sPkg.listSize + 32) & ~31, true);
        memcpy(sPkg.listText, q.dynamicList, (size_t)sPkg.listSize + 1);
        ProcessList(true);
    } else {
        QVPackage_Load(q.name, true);
    }
    QVHeap::SetTempMemOverrideStatus(override);
    if (q.heap) QVHeap::Pop();
    return true;
}

int Enqueue(const char* name, const char* listText) {
    QVPackage_UseQ();
    if (sPkg.queueCount >= PACKAGE_QUEUE_SIZE) {
        OSReport("QVPackage: queue full, %s not queued\n", name);
        return 0;
    }
    PackageQEntry& q = sPkg.queue[sPkg.queueCount++];
    memset(&q, 0, sizeof q);
    q.handle = sPkg.nextHandle;
    sPkg.nextHandle = HandleAfter(sPkg.nextHandle);
    QVString_CopySafe(q.name, name, sizeof q.name);
    if (listText) QVString_CopySafe(q.dynamicList, listText, sizeof q.dynamicList);
    q.heap = QVHeap::Current();
    q.tempOverride = QVHeap::GetTempMemOverrideStatus();
    StartNextQueued();
    return q.handle;
}

}  // namespace

int QVPackage_QLoad(const char* name, int) {
    if (!name) return 0;
    return Enqueue(name, nullptr);
}

int QVPackage_QLoadDynamic(const char* listText, int, const char* name) {
    // An empty dynamic list is still a package: it loads as an empty one.
    return Enqueue(name ? name : "<Dynamic>", listText && *listText ? listText : " ");
}

bool QVPackage_QIsLoaded(int handle, float* progress, int* bytes) {
    if (progress) *progress = 0.0f;
    if (bytes) *bytes = 0;
    if (handle == 0 || handle != sPkg.activeHandle) return false;
    if (sPkg.state == PACKAGE_STATE_NONE) return true;
    if (sPkg.state == PACKAGE_STATE_READING_LIST) {
        QVPackage_Update();
        return false;
    }
    if (sPkg.entriesLoaded < sPkg.entryCount) QVPackage_Update();
    if (progress) *progress = sPkg.totalBytes > 0 ? (float)sPkg.bytesLoaded / (float)sPkg.totalBytes : 1.0f;
    if (bytes) *bytes = sPkg.bytesLoaded;
    return sPkg.entriesLoaded >= sPkg.entryCount && sPkg.step == 0;
}

int QVPackage_QFree(int handle) {
    int result = 0;
    if (handle != 0 && handle == sPkg.activeHandle) {
        result = QVPackage_Free();
        sPkg.activeHandle = 0;
    }
    if (sPkg.queue) {
        for (int i = 0; i < sPkg.queueCount; i++) {
            if (sPkg.queue[i].handle != handle) continue;
            for (int j = i; j + 1 < sPkg.queueCount; j++) sPkg.queue[j] = sPkg.queue[j + 1];
            sPkg.queueCount--;
            break;
        }
    }
    StartNextQueued();
    return result;
}

void QVPackage_Load(char* name, bool async) {
    sPkg.loadHeap = QVHeap::Current();
    sPkg.bpkName[0] = '\0';
    sPkg.listText = nullptr;
    sPkg.listSize = 0;
    QVString_CopySafe(sPkg.packageName, Str_Printf("%s.pkg", name), sizeof sPkg.packageName);
    int size = 0;
    if (!sPkg.disabled && QVArchive_Exists(sPkg.packageName, &size) && size != 0) {
        const char* bpk = Str_Printf("%s.bpk", name);
        char bpkName[PACKAGE_NAME_LENGTH + 8];
        QVString_CopySafe(bpkName, bpk, sizeof bpkName);
        bool registering = false;
        if (QVArchive_Exists(bpkName, nullptr)) {
            QVHeap::ActivateTempMemOverride();
            registering = QVArchive_RegisterArchive(bpkName, async);
            QVHeap::DeactivateTempMemOverride();
            if (registering) QVString_CopySafe(sPkg.bpkName, bpkName, sizeof sPkg.bpkName);
        }
        sPkg.listSize = size;
        sPkg.listText = (char*)QVArchive_AllocBuffer((size + 32) & ~31, true);
        if (!async) {
            if (!QVArchive_Load(sPkg.packageName, nullptr, sPkg.listText, (size + 32) & ~31)) sPkg.listSize = 0;
            sPkg.listText[sPkg.listSize] = '\0';
            ProcessList(false);
        } else {
            sPkg.state = PACKAGE_STATE_READING_LIST;
            sPkg.step = registering ? 1 : 2;
        }
        return;
    }
    ProcessList(async);
}

void QVPackage_Update() {
    // A loop that polls a package without waiting for the display would keep
    // the disc-error watch (the idle function) from running: give it a
    // retrace when the reset button changed or it has not run for a second.
    const bool reset = gSystemReset;
    const bool resetChanged = reset != sPkg.lastResetState;
    sPkg.lastResetState = reset;
    if (resetChanged || (u32)(OSGetTick() - gQVLastIdleTime) > (u32)OS_TIMER_CLOCK) VIWaitForRetrace();
    if (sPkg.state == PACKAGE_STATE_NONE || sPkg.step == 0) return;
    PushLoadHeap();
    for (;;) {
        if (File_IsAnyBusy()) break;
        bool wait = false;
        switch (sPkg.step) {
            case 1: {
                QVHeap::ActivateTempMemOverride();
                int status = QVArchive_GetAsyncRegistrationStatus();
                QVHeap::DeactivateTempMemOverride();
                if (status == 0) {
                    wait = true;
                } else {
                    if (status == -1) sPkg.bpkName[0] = '\0';
                    sPkg.step = 2;
                }
                break;
            }
            case 2:
                sPkg.slot = QVArchive_Open(sPkg.packageName, nullptr, true);
                sPkg.step = sPkg.slot >= 0 ? 3 : 4;
                break;
            case 3:
                File_Read(sPkg.slot, sPkg.listText, sPkg.listSize, (sPkg.listSize + 32) & ~31);
                sPkg.step = 4;
                break;
            case 4:
                if (sPkg.slot >= 0) {
                    if (File_GetLastCount(sPkg.slot) != sPkg.listSize) sPkg.listSize = 0;
                    QVArchive_Close(sPkg.slot);
                } else {
                    sPkg.listSize = 0;
                }
                sPkg.slot = -1;
                sPkg.listText[sPkg.listSize] = '\0';
                ProcessList(true);
                break;
            case 5: {
                if (sPkg.cancelled) {
                    sPkg.entriesLoaded = sPkg.entryCount;
                    sPkg.step = 0;
                    break;
                }
                PackageEntry& e = sPkg.entries[sPkg.nextEntry];
                sPkg.slot = QVArchive_Open(e.name, nullptr, true);
                if (sPkg.slot < 0) {
                    // The file went away: it is left out.
                    CountLoaded(e);
                    sPkg.nextEntry++;
                    sPkg.step = sPkg.nextEntry < sPkg.entryCount ? 5 : 0;
                    break;
                }
                sPkg.step = PlanRun() ? 8 : 6;
                break;
            }
            case 6: {
                PackageEntry& e = sPkg.entries[sPkg.nextEntry];
                if (!e.data) e.data = AllocEntry(e);
                File_Read(sPkg.slot, e.data, e.size, (e.size + 32) & ~31);
                sPkg.step = 7;
                break;
            }
            case 7: {
                PackageEntry& e = sPkg.entries[sPkg.nextEntry];
                if (File_GetLastCount(sPkg.slot) != e.size) {
                    QVArchive_FreeBuffer(e.data);
                    e.data = nullptr;
                } else {
                    ((char*)e.data)[e.size] = '\0';
                }
                QVArchive_Close(sPkg.slot);
                sPkg.slot = -1;
                CountLoaded(e);
                sPkg.nextEntry++;
                sPkg.step = sPkg.nextEntry < sPkg.entryCount ? 5 : 0;
                break;
            }
            case 8: {
                for (int i = 0; i < sPkg.runCount; i++) {
                    PackageEntry& e = sPkg.entries[sPkg.nextEntry + i];
                    if (!e.data) e.data = AllocEntry(e);
                }
                sPkg.runBuffer = QVH_TALLOC(sPkg.runLength + PACKAGE_RUN_SLACK, __FILE__, __LINE__, true);
                if (!sPkg.runBuffer) {
                    sPkg.combinedFailed = true;
                    sPkg.step = 6;
                    break;
                }
                File_Read(sPkg.slot, sPkg.runBuffer, sPkg.runLength, sPkg.runLength + PACKAGE_RUN_SLACK);
                sPkg.step = 9;
                break;
            }
            case 9: {
                const bool ok = File_GetLastCount(sPkg.slot) == sPkg.runLength;
                const int base = sPkg.entries[sPkg.nextEntry].offset;
                for (int i = 0; i < sPkg.runCount; i++) {
                    PackageEntry& e = sPkg.entries[sPkg.nextEntry + i];
                    if (ok) {
                        memcpy(e.data, (char*)sPkg.runBuffer + (e.offset - base), (size_t)e.size);
                        ((char*)e.data)[e.size] = '\0';
                    } else {
                        QVArchive_FreeBuffer(e.data);
                        e.data = nullptr;
                    }
                    CountLoaded(e);
                }
                QVArchive_FreeBuffer(sPkg.runBuffer);
                sPkg.runBuffer = nullptr;
                QVArchive_Close(sPkg.slot);
                sPkg.slot = -1;
                sPkg.nextEntry += sPkg.runCount;
                sPkg.step = sPkg.nextEntry < sPkg.entryCount ? 5 : 0;
                break;
            }
            default: sPkg.step = 0; break;
        }
        if (wait || sPkg.step == 0) break;
    }
    PopLoadHeap();
}

int QVPackage_Free() {
    int result = 0;
    if (sPkg.state != PACKAGE_STATE_NONE) {
        PushLoadHeap();
        // A package still loading stops before its next file.
        while (sPkg.step != 0) {
            sPkg.cancelled = true;
            QVPackage_Update();
            if (sPkg.step != 0) OSYieldThread();
        }
        for (int i = 0; i < sPkg.entryCount; i++) {
            if (sPkg.entries[i].data) QVArchive_FreeBuffer(sPkg.entries[i].data);
            sPkg.entries[i].data = nullptr;
        }
        if (sPkg.recording && sPkg.recorded) {
            if (!sPkg.cancelled && Str_CompareIgnoreCase(sPkg.packageName, "<Dynamic>") != 0) {
                std::string list, report;
                int total = 0, totalMem2 = 0, tempTotal = 0;
                for (int i = 0; i < sPkg.recordedCount; i++) {
                    const char* n = sPkg.recorded[i];
                    list += std::string(n) + "\r\n";
                    const char* bare = (n[0] == '+' || n[0] == '#') ? n + 1 : n;
                    int size = 0;
                    QVArchive_Exists(bare, &size);
                    const char* mark = n[0] == '+' ? "[TEMP]" : n[0] == '#' ? "[Mem2]" : "";
                    report += Str_Printf("[%-6d] %s %s\r\n", size, bare, mark);
                    (n[0] == '+' ? tempTotal : n[0] == '#' ? totalMem2 : total) += size;
                }
                QVArchive_Save(sPkg.packageName, false, list.data(), (int)list.size());
                if (!list.empty()) {
                    report += Str_Printf("Total %d, TotalMem2 %d, TempTotal %d", total, totalMem2, tempTotal);
                    QVArchive_Save(Str_Printf("%s.txt", sPkg.packageName), false, report.data(), (int)report.size());
                }
                result = 1;
            }
            QVArchive_FreeBuffer(sPkg.recorded);
            sPkg.recorded = nullptr;
        }
        PopLoadHeap();
        if (sPkg.bpkName[0]) QVArchive_DeregisterArchive(sPkg.bpkName);
        sPkg.bpkName[0] = '\0';
        if (sPkg.listText) QVArchive_FreeBuffer(sPkg.listText);
        sPkg.listText = nullptr;
        sPkg.entryCount = 0;
        sPkg.entriesLoaded = 0;
        sPkg.state = PACKAGE_STATE_NONE;
        sPkg.step = 0;
    } else if (sPkg.bpkName[0]) {
        QVArchive_DeregisterArchive(sPkg.bpkName);
        sPkg.bpkName[0] = '\0';
    }
    return result;
}

void QVPackage_ShowStatus(int) {}

void* PackageIntercept(const char* name, int* size, void* buffer, int capacity, int* flags) {
    if (sPkg.state == PACKAGE_STATE_NONE || !name)
        return sPkg.prevIntercept ? sPkg.prevIntercept(name, size, buffer, capacity, flags) : nullptr;
    if (sPkg.recording && sPkg.recorded && sPkg.recordedCount < MAX_PACKAGE_ENTRIES) {
        const char* mark = QVHeap::GetTempMemOverrideStatus() ? "+"
                           : (QVHeap::Current() && QVHeap::Current()->mem2) ? "#"
                                                                            : "";
        QVString_CopySafe(sPkg.recorded[sPkg.recordedCount++], Str_Printf("%s%s", mark, name), RECORD_NAME_LENGTH);
    }
    for (int i = 0; i < sPkg.entryCount; i++) {
        PackageEntry& e = sPkg.entries[i];
        if (Str_CompareIgnoreCase(e.name, name) != 0) continue;
        // Entries load in table order: from sPkg.nextEntry on, memory may already
        // be taken for a read that is still in flight (or not yet started,
        // after a combined read fell back to single reads), so it is not the
        // file yet.
        if (!e.data || i >= sPkg.nextEntry || (buffer && capacity >= 0 && e.size > capacity)) {
            // Not loaded, handed out already, or too large for the caller's buffer.
            sPkg.misses++;
            return nullptr;
        }
        void* result = e.data;
        if (buffer) {
            memcpy(buffer, e.data, (size_t)e.size);
            QVArchive_FreeBuffer(e.data);
            result = buffer;
        }
        e.data = nullptr;
        if (size) *size = e.size;
        if (flags) *flags = 2;
        return result;
    }
    sPkg.misses++;
    return sPkg.prevIntercept ? sPkg.prevIntercept(name, size, buffer, capacity, flags) : nullptr;
}

int QVPackage_GetMissCount() { return sPkg.misses; }
int QVPackage_GetState() { return sPkg.state; }
int QVPackage_GetEntryCount() { return sPkg.entryCount; }
const PackageEntry* QVPackage_GetEntry(int index) {
    return index >= 0 && index < sPkg.entryCount ? &sPkg.entries[index] : nullptr;
}
int QVPackage_GetActiveHandle() { return sPkg.activeHandle; }
