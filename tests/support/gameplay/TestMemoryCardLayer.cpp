/*
 * Answers the save layer's calls from one shared record in place of a device. A request logs its
 * name and slot and sets the status to busy; nothing here finishes it, so the test sets the status
 * that ends it. Data a request reports is copied out at once, so the test has to fill the record
 * before the request is made.
 */
#include "support/gameplay/TestMemoryCardLayer.h"

#include <cstring>

TestMemoryCardLayer& TestCardLayer() {
    static TestMemoryCardLayer l;
    return l;
}

int TestMemoryCardLayer::Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
}

namespace {
void Call(const std::string& what) {
    TestCardLayer().calls.push_back(what);
    TestCardLayer().status = QVMC_STATUS_BUSY;  // every request starts busy
}
}  // namespace

void QVMemoryCard_InitModule() {}
// Logged without going through Call, so the status stays as it was.
void QVMemoryCard_SetAppInfo(const char*, const char*, int*) { TestCardLayer().calls.push_back("SetAppInfo"); }
void QVMemoryCard_Save(int, int slot, void*, int, const char*, TimerInfo* time) {
    Call("Save " + std::to_string(slot));
    // The stamp is written while the status is still busy, not when the save ends.
    if (time) *time = TestCardLayer().saveTime;
}
void QVMemoryCard_Load(int, int slot, void*, int) { Call("Load " + std::to_string(slot)); }
void QVMemoryCard_GetInfo(int, int* freeBlocks, int* freeFiles, int* type, int* formatted) {
    Call("GetInfo");
    TestMemoryCardLayer& l = TestCardLayer();
    *freeBlocks = l.freeBlocks;
    *freeFiles = l.freeFiles;
    *type = l.type;
    *formatted = l.formatted;
}
void QVMemoryCard_GetDirInfo(int, QVMemoryCardFileInfo* infos) {
    Call("GetDirInfo");
    // Copies the full table, so the caller's array needs room for QVMC_MAX_FILES entries.
    memcpy(infos, TestCardLayer().dir, sizeof TestCardLayer().dir);
}
void QVMemoryCard_IsPrepared(int) { Call("IsPrepared"); }
void QVMemoryCard_Delete(int, int slot) { Call("Delete " + std::to_string(slot)); }
void QVMemoryCard_IsAttached(int) { Call("IsAttached"); }
void QVMemoryCard_Prepare(int) { Call("Prepare"); }
void QVMemoryCard_Format(int) { Call("Format"); }
int QVMemoryCard_GetStatus(int) { return TestCardLayer().status; }
int QVMemoryCard_TotalFilesRequired() { return 4; }
int QVMemoryCard_CalculateFileSize() { return QVMC_HEADER_SIZE; }
void QVMemoryCard_Update() {}
bool QVMemoryCardInternal_IsIdle() { return TestCardLayer().status != QVMC_STATUS_BUSY; }
void NAND_Callback(s32, NANDCommandBlock*) {}
// Rounds size plus header up to a multiple of 32: a sum of 33 gives 64, a sum of 32 stays 32.
int QVMemoryCard_PaddedLength(int size) { return (size + QVMC_HEADER_SIZE + 31) / 32 * 32; }
const NANDBanner* QVMemoryCard_GetBanner(int* length) {
    static NANDBanner banner;
    if (length) *length = 0;
    return &banner;
}
