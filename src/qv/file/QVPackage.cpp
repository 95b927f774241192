#include "qv/file/QVPackage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/OS.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

namespace {

#define RECORD_NAME_LENGTH 34

// Module state.
int sState = PACKAGE_STATE_NONE;
int sStep = 0;
char sPackageName[PACKAGE_NAME_LENGTH + 8];
char sBpkName[PACKAGE_NAME_LENGTH + 8];
char* sListText = nullptr;
int sListSize = 0;
PackageEntry sEntries[MAX_PACKAGE_ENTRIES];
int sEntryCount = 0;
int sEntriesLoaded = 0;
int sNextEntry = 0;
int sTotalBytes = 0;
int sBytesLoaded = 0;
int sSlot = -1;
QVHeap* sLoadHeap = nullptr;
bool sCancelled = false;
bool sCombinedFailed = false;
bool sRefusedOverflow = false;
PackageQEntry* sQueue = nullptr;
PackageQEntry sQueueStore[PACKAGE_QUEUE_SIZE];
int sQueueCount = 0;
int sNextHandle = 10000;
int sActiveHandle = 0;
QVArchiveLoadIntercept sPrevIntercept = nullptr;
int sMisses = 0;

// Switches.
bool sDisabled = false;
bool sNoCombined = false;
bool sRecording = false;
bool sKeepListOrder = false;

// Recording mode: names asked for while the package is in.
char (*sRecorded)[RECORD_NAME_LENGTH] = nullptr;
int sRecordedCount = 0;

// The combined read in flight.
void* sRunBuffer = nullptr;
int sRunCount = 0;
int sRunLength = 0;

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
    if (sLoadHeap) sLoadHeap->Push();
}
void PopLoadHeap() {
    if (sLoadHeap) QVHeap::Pop();
}

int HandleAfter(int h) {
    int n = h + 1;
    if (n == 0) n = 1;  // 0 means no package
    return n;
}

// Adds one list line (changed in place). A list holds at most
// MAX_PACKAGE_ENTRIES - 1 files; further lines are refused with a message.
void AddLine(char* line) {
    while (*line == ' ' || *line == '\t') line++;
    bool temp = false, mem2 = false;
    if (*line == '+') {
        temp = true;
        line++;
    }
    if (*line == '#') {
        mem2 = true;
        line++;
    }
    int len = (int)strlen(line);
    while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t')) line[--len] = '\0';
    if (len == 0) return;
    for (int i = 0; i < sEntryCount; i++)
        if (Str_CompareIgnoreCase(sEntries[i].name, line) == 0) return;
    int size = 0;
    if (!QVArchive_Exists(line, &size)) return;
    if (sEntryCount >= MAX_PACKAGE_ENTRIES - 1) {
        if (!sRefusedOverflow)
            OSReport("QVPackage: %s lists more than %d files; %s and the rest are left out\n", sPackageName,
                     MAX_PACKAGE_ENTRIES - 1, line);
        sRefusedOverflow = true;
        return;
    }
    PackageEntry& e = sEntries[sEntryCount++];
    e.name = line;
    e.size = size;
    e.offset = QVArchive_GetOffset(line);
    e.data = nullptr;
    e.temp = temp || Util_WildcardPatternMatch(line, gpTempMemFilePatterns);
    e.mem2 = mem2;
    sTotalBytes += size;
}

void ProcessList(bool async) {
    sRecording = System_GetCommandLineParameter("OutputPackages", false) != nullptr;
    sKeepListOrder = System_GetCommandLineParameter("OutputOrder", false) != nullptr;
    sEntryCount = 0;
    sEntriesLoaded = 0;
    sNextEntry = 0;
    sTotalBytes = 0;
    sBytesLoaded = 0;
    sRefusedOverflow = false;
    sCombinedFailed = false;
    if (!sRecording && sListText) {
        char* p = sListText;
        while (*p) {
            char* start = p;
            while (*p && *p != '\r' && *p != '\n') p++;
            if (*p) *p++ = '\0';
            AddLine(start);
        }
    }
    if (!sRecording && !sKeepListOrder)
        std::stable_sort(sEntries, sEntries + sEntryCount,
                         [](const PackageEntry& a, const PackageEntry& b) { return a.offset < b.offset; });
    if (!async) {
        for (int i = 0; i < sEntryCount; i++) {
            PackageEntry& e = sEntries[i];
            e.data = QVArchive_Load(e.name, nullptr, nullptr, 0);
            sBytesLoaded += e.size;
        }
        sEntriesLoaded = sEntryCount;
        sNextEntry = sEntryCount;
        sStep = 0;
    } else {
        sStep = sEntryCount > 0 ? 5 : 0;
    }
    if (sRecording) {
        sRecorded = (char(*)[RECORD_NAME_LENGTH])QVArchive_AllocBuffer(MAX_PACKAGE_ENTRIES * RECORD_NAME_LENGTH, true);
        sRecordedCount = 0;
    }
    sState = PACKAGE_STATE_LOADING;
    sCancelled = false;
    sMisses = 0;
}

// Plans a combined read from sNextEntry: consecutive files of the .bpk within
// 1 MiB from the first one's start and with gaps of at most 64 KiB.
bool PlanRun() {
    if (sNoCombined || sCombinedFailed) return false;
    const PackageEntry& first = sEntries[sNextEntry];
    if (first.offset < 0) return false;
    int count = 0;
    long long end = first.offset;
    for (int i = sNextEntry; i < sEntryCount; i++) {
        const PackageEntry& e = sEntries[i];
        if (e.offset < 0) break;
        if ((long long)e.offset + e.size - first.offset > PACKAGE_RUN_LIMIT) break;
        if (i > sNextEntry && (long long)e.offset - end > PACKAGE_GAP_LIMIT) break;
        end = std::max(end, (long long)e.offset + e.size);
        count++;
    }
    // The exact length: rounding it up could ask the drive for bytes past
    // the end of the disc file.
    const int length = (int)(end - first.offset);
    if (count == 0 || length == 0) return false;
    if (!sBpkName[0] && count < 3) return false;
    sRunCount = count;
    sRunLength = length;
    return true;
}

void CountLoaded(PackageEntry& e) {
    sEntriesLoaded++;
    sBytesLoaded += e.size;
}

bool StartNextQueued();

}  // namespace

// ---------------------------------------------------------------------------

void QVPackage_InitModule() {
    sPrevIntercept = QVArchive_SetLoadInterceptHandler(PackageIntercept);
    sDisabled = System_GetCommandLineParameter("disablePackages", false) != nullptr;
    sNoCombined = System_GetCommandLineParameter("outputOrder", false) != nullptr ||
                  System_GetCommandLineParameter("outputPackages", false) != nullptr;
    sState = PACKAGE_STATE_NONE;
    sStep = 0;
    sBpkName[0] = '\0';
    sListText = nullptr;
    sEntryCount = 0;
    sActiveHandle = 0;
    sMisses = 0;
    sNextHandle = 10000;
    sQueue = nullptr;
    QVPackage_UseQ();
}

void QVPackage_DeinitModule() {
    QVArchive_SetLoadInterceptHandler(sPrevIntercept);
    sPrevIntercept = nullptr;
    sQueue = nullptr;
    sQueueCount = 0;
}

void QVPackage_UseQ() {
    if (sQueue) return;
    memset(sQueueStore, 0, sizeof sQueueStore);
    sQueue = sQueueStore;
    sQueueCount = 0;
}

namespace {

bool StartNextQueued() {
    if (sActiveHandle != 0 || !sQueue || sQueueCount == 0) return false;
    PackageQEntry& q = sQueue[0];
    sActiveHandle = q.handle;
    if (q.heap) q.heap->Push();
    const bool override = QVHeap::GetTempMemOverrideStatus();
    QVHeap::SetTempMemOverrideStatus(q.tempOverride);
    if (q.dynamicList[0]) {
        sLoadHeap = QVHeap::Current();
        sBpkName[0] = '\0';
        QVString_CopySafe(sPackageName, q.name, sizeof sPackageName);
        sListSize = (int)strlen(q.dynamicList);
        sListText = (char*)QVArchive_AllocBuffer((sListSize + 32) & ~31, true);
        memcpy(sListText, q.dynamicList, (size_t)sListSize + 1);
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
    if (sQueueCount >= PACKAGE_QUEUE_SIZE) {
        OSReport("QVPackage: queue full, %s not queued\n", name);
        return 0;
    }
    PackageQEntry& q = sQueue[sQueueCount++];
    memset(&q, 0, sizeof q);
    q.handle = sNextHandle;
    sNextHandle = HandleAfter(sNextHandle);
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
    if (handle == 0 || handle != sActiveHandle) return false;
    if (sState == PACKAGE_STATE_NONE) return true;
    if (sState == PACKAGE_STATE_READING_LIST) {
        QVPackage_Update();
        return false;
    }
    if (sEntriesLoaded < sEntryCount) QVPackage_Update();
    if (progress) *progress = sTotalBytes > 0 ? (float)sBytesLoaded / (float)sTotalBytes : 1.0f;
    if (bytes) *bytes = sBytesLoaded;
    return sEntriesLoaded >= sEntryCount && sStep == 0;
}

int QVPackage_QFree(int handle) {
    int result = 0;
    if (handle != 0 && handle == sActiveHandle) {
        result = QVPackage_Free();
        sActiveHandle = 0;
    }
    if (sQueue) {
        for (int i = 0; i < sQueueCount; i++) {
            if (sQueue[i].handle != handle) continue;
            for (int j = i; j + 1 < sQueueCount; j++) sQueue[j] = sQueue[j + 1];
            sQueueCount--;
            break;
        }
    }
    StartNextQueued();
    return result;
}

void QVPackage_Load(char* name, bool async) {
    sLoadHeap = QVHeap::Current();
    sBpkName[0] = '\0';
    sListText = nullptr;
    sListSize = 0;
    QVString_CopySafe(sPackageName, Str_Printf("%s.pkg", name), sizeof sPackageName);
    int size = 0;
    if (!sDisabled && QVArchive_Exists(sPackageName, &size) && size != 0) {
        const char* bpk = Str_Printf("%s.bpk", name);
        char bpkName[PACKAGE_NAME_LENGTH + 8];
        QVString_CopySafe(bpkName, bpk, sizeof bpkName);
        bool registering = false;
        if (QVArchive_Exists(bpkName, nullptr)) {
            QVHeap::ActivateTempMemOverride();
            registering = QVArchive_RegisterArchive(bpkName, async);
            QVHeap::DeactivateTempMemOverride();
            if (registering) QVString_CopySafe(sBpkName, bpkName, sizeof sBpkName);
        }
        sListSize = size;
        sListText = (char*)QVArchive_AllocBuffer((size + 32) & ~31, true);
        if (!async) {
            if (!QVArchive_Load(sPackageName, nullptr, sListText, (size + 32) & ~31)) sListSize = 0;
            sListText[sListSize] = '\0';
            ProcessList(false);
        } else {
            sState = PACKAGE_STATE_READING_LIST;
            sStep = registering ? 1 : 2;
        }
        return;
    }
    ProcessList(async);
}

void QVPackage_Update() {
    if (sState == PACKAGE_STATE_NONE || sStep == 0) return;
    // Let the disc-error watch run, as a retrace wait would.
    OSHostRunIdle();
    PushLoadHeap();
    for (;;) {
        if (File_IsAnyBusy()) break;
        bool wait = false;
        switch (sStep) {
            case 1: {
                QVHeap::ActivateTempMemOverride();
                int status = QVArchive_GetAsyncRegistrationStatus();
                QVHeap::DeactivateTempMemOverride();
                if (status == 0) {
                    wait = true;
                } else {
                    if (status == -1) sBpkName[0] = '\0';
                    sStep = 2;
                }
                break;
            }
            case 2:
                sSlot = QVArchive_Open(sPackageName, nullptr, true);
                sStep = sSlot >= 0 ? 3 : 4;
                break;
            case 3:
                File_Read(sSlot, sListText, sListSize, (sListSize + 32) & ~31);
                sStep = 4;
                break;
            case 4:
                if (sSlot >= 0) {
                    if (File_GetLastCount(sSlot) != sListSize) sListSize = 0;
                    QVArchive_Close(sSlot);
                } else {
                    sListSize = 0;
                }
                sSlot = -1;
                sListText[sListSize] = '\0';
                ProcessList(true);
                break;
            case 5: {
                if (sCancelled) {
                    sEntriesLoaded = sEntryCount;
                    sStep = 0;
                    break;
                }
                PackageEntry& e = sEntries[sNextEntry];
                sSlot = QVArchive_Open(e.name, nullptr, true);
                if (sSlot < 0) {
                    // The file went away: it is left out.
                    CountLoaded(e);
                    sNextEntry++;
                    sStep = sNextEntry < sEntryCount ? 5 : 0;
                    break;
                }
                sStep = PlanRun() ? 8 : 6;
                break;
            }
            case 6: {
                PackageEntry& e = sEntries[sNextEntry];
                if (!e.data) e.data = AllocEntry(e);
                File_Read(sSlot, e.data, e.size, (e.size + 32) & ~31);
                sStep = 7;
                break;
            }
            case 7: {
                PackageEntry& e = sEntries[sNextEntry];
                if (File_GetLastCount(sSlot) != e.size) {
                    QVArchive_FreeBuffer(e.data);
                    e.data = nullptr;
                } else {
                    ((char*)e.data)[e.size] = '\0';
                }
                QVArchive_Close(sSlot);
                sSlot = -1;
                CountLoaded(e);
                sNextEntry++;
                sStep = sNextEntry < sEntryCount ? 5 : 0;
                break;
            }
            case 8: {
                for (int i = 0; i < sRunCount; i++) {
                    PackageEntry& e = sEntries[sNextEntry + i];
                    if (!e.data) e.data = AllocEntry(e);
                }
                sRunBuffer = QVH_TALLOC(sRunLength + PACKAGE_RUN_SLACK, __FILE__, __LINE__, true);
                if (!sRunBuffer) {
                    sCombinedFailed = true;
                    sStep = 6;
                    break;
                }
                File_Read(sSlot, sRunBuffer, sRunLength, sRunLength + PACKAGE_RUN_SLACK);
                sStep = 9;
                break;
            }
            case 9: {
                const bool ok = File_GetLastCount(sSlot) == sRunLength;
                const int base = sEntries[sNextEntry].offset;
                for (int i = 0; i < sRunCount; i++) {
                    PackageEntry& e = sEntries[sNextEntry + i];
                    if (ok) {
                        memcpy(e.data, (char*)sRunBuffer + (e.offset - base), (size_t)e.size);
                        ((char*)e.data)[e.size] = '\0';
                    } else {
                        QVArchive_FreeBuffer(e.data);
                        e.data = nullptr;
                    }
                    CountLoaded(e);
                }
                QVArchive_FreeBuffer(sRunBuffer);
                sRunBuffer = nullptr;
                QVArchive_Close(sSlot);
                sSlot = -1;
                sNextEntry += sRunCount;
                sStep = sNextEntry < sEntryCount ? 5 : 0;
                break;
            }
            default: sStep = 0; break;
        }
        if (wait || sStep == 0) break;
    }
    PopLoadHeap();
}

int QVPackage_Free() {
    int result = 0;
    if (sState != PACKAGE_STATE_NONE) {
        PushLoadHeap();
        // A package still loading stops before its next file.
        while (sStep != 0) {
            sCancelled = true;
            QVPackage_Update();
            if (sStep != 0) OSYieldThread();
        }
        for (int i = 0; i < sEntryCount; i++) {
            if (sEntries[i].data) QVArchive_FreeBuffer(sEntries[i].data);
            sEntries[i].data = nullptr;
        }
        if (sRecording && sRecorded) {
            if (!sCancelled && Str_CompareIgnoreCase(sPackageName, "<Dynamic>") != 0) {
                std::string list, report;
                int total = 0, totalMem2 = 0, tempTotal = 0;
                for (int i = 0; i < sRecordedCount; i++) {
                    const char* n = sRecorded[i];
                    list += std::string(n) + "\r\n";
                    const char* bare = (n[0] == '+' || n[0] == '#') ? n + 1 : n;
                    int size = 0;
                    QVArchive_Exists(bare, &size);
                    const char* mark = n[0] == '+' ? "[TEMP]" : n[0] == '#' ? "[Mem2]" : "";
                    report += Str_Printf("[%-6d] %s %s\r\n", size, bare, mark);
                    (n[0] == '+' ? tempTotal : n[0] == '#' ? totalMem2 : total) += size;
                }
                QVArchive_Save(sPackageName, false, list.data(), (int)list.size());
                if (!list.empty()) {
                    report += Str_Printf("Total %d, TotalMem2 %d, TempTotal %d", total, totalMem2, tempTotal);
                    QVArchive_Save(Str_Printf("%s.txt", sPackageName), false, report.data(), (int)report.size());
                }
                result = 1;
            }
            QVArchive_FreeBuffer(sRecorded);
            sRecorded = nullptr;
        }
        PopLoadHeap();
        if (sBpkName[0]) QVArchive_DeregisterArchive(sBpkName);
        sBpkName[0] = '\0';
        if (sListText) QVArchive_FreeBuffer(sListText);
        sListText = nullptr;
        sEntryCount = 0;
        sEntriesLoaded = 0;
        sState = PACKAGE_STATE_NONE;
        sStep = 0;
    } else if (sBpkName[0]) {
        QVArchive_DeregisterArchive(sBpkName);
        sBpkName[0] = '\0';
    }
    return result;
}

void QVPackage_ShowStatus(int) {}

void* PackageIntercept(const char* name, int* size, void* buffer, int capacity, int* flags) {
    if (sState == PACKAGE_STATE_NONE || !name)
        return sPrevIntercept ? sPrevIntercept(name, size, buffer, capacity, flags) : nullptr;
    if (sRecording && sRecorded && sRecordedCount < MAX_PACKAGE_ENTRIES) {
        const char* mark = QVHeap::GetTempMemOverrideStatus() ? "+"
                           : (QVHeap::Current() && QVHeap::Current()->mem2) ? "#"
                                                                            : "";
        QVString_CopySafe(sRecorded[sRecordedCount++], Str_Printf("%s%s", mark, name), RECORD_NAME_LENGTH);
    }
    for (int i = 0; i < sEntryCount; i++) {
        PackageEntry& e = sEntries[i];
        if (Str_CompareIgnoreCase(e.name, name) != 0) continue;
        // Entries load in table order: from sNextEntry on, memory may already
        // be taken for a read that is still in flight (or not yet started,
        // after a combined read fell back to single reads), so it is not the
        // file yet.
        if (!e.data || i >= sNextEntry || (buffer && capacity >= 0 && e.size > capacity)) {
            // Not loaded, handed out already, or too large for the caller's buffer.
            sMisses++;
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
    sMisses++;
    return sPrevIntercept ? sPrevIntercept(name, size, buffer, capacity, flags) : nullptr;
}

int QVPackage_GetMissCount() { return sMisses; }
int QVPackage_GetState() { return sState; }
int QVPackage_GetEntryCount() { return sEntryCount; }
const PackageEntry* QVPackage_GetEntry(int index) {
    return index >= 0 && index < sEntryCount ? &sEntries[index] : nullptr;
}
int QVPackage_GetActiveHandle() { return sActiveHandle; }
