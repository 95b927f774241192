// Save files in the console's flash memory.
#include <cstdio>
#include <cstring>

#include "platform/OS.h"
#include "platform/TPL.h"
#include "qv/core/Crc.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/Timer.h"
#include "qv/file/QVArchive.h"
#include "qv/memcard/QVMemoryCard.h"
#include "platform/ByteOrder.h"
#include "qv/memcard/SaveFormat.h"

namespace {

// Steps of a request: one flash call each.
enum {
    STEP_OPEN = 1,
    STEP_CLOSE = 2,
    STEP_READ = 3,
    STEP_WRITE = 4,
    STEP_CHECK = 5,
    STEP_LENGTH = 6,
    STEP_TYPE = 7,
    STEP_CREATE = 8,
    STEP_BANNER_TYPE = 9,
    STEP_BANNER_CREATE = 10,
    STEP_BANNER_OPEN = 11,
    STEP_BANNER_WRITE = 12,
    STEP_BANNER_CLOSE = 13,
    STEP_AREA = 14,
    STEP_BANNER_DELETE = 15,
    STEP_DELETE = 16,
};

const float kRetryDelay = 0.1f;
// The count runs over the whole request, not over one step: five busy answers are retried and the
// sixth ends the request as failed.
const int kMaxRetries = 5;
const u8 kFilePerm = NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE;  // 0x30
// Data files must fit 51,200 bytes; the buffer is larger so that a banner
// with all eight icons can be read back for comparison.
const int kWorkBufferBytes = NAND_BANNER_SIZE(NAND_BANNER_ICON_MAX) > QVMC_WORK_BUFFER_SIZE
                                 ? NAND_BANNER_SIZE(NAND_BANNER_ICON_MAX)
                                 : QVMC_WORK_BUFFER_SIZE;

// The module's whole state, shared between the main code and NAND_Callback. The callback writes
// the results, the waiting flag, the in-flight count and the spoilt flag, and in one case the
// status, request and step. StartStep, ClearRequest and QVMemoryCard_Update therefore handle these
// with interrupts disabled.
struct MemoryCardState {
    int blockSize;
    int fileCount;
    // Points just past the count in the caller's array, so element i is the payload size of slot
    // i; the array has to stay valid as long as the module is used.
    int* fileSizes;
    int status;
    int request;
    int step;
    float retryTimer;
    int retryCount;
    // These two remember what is known of the banner file, and the second counts once the first is
    // set. While no banner exists, a save also makes the other slots' blank files and the banner.
    bool bannerExamined;
    bool bannerPrepared;
    bool waiting;
    bool slotFileExists;
    bool fileOpen;
    s32 lastResult;
    // Bytes moved by the last read or write. Completions of other calls leave it alone, so a close
    // step can still judge the read before it.
    s32 lastCount;
    u32 freeBlocks;
    u32 freeFiles;
    int* pFreeBlocks;
    int* pFreeFiles;
    void* pLoadBuffer;
    QVMemoryCardFileInfo* pInfos;
    NANDFileInfo fileInfo;
    u8 pathType;
    u32 checkBlocks;
    u32 checkFiles;
    u32 checkAnswer;
    u32 fileLength;
    // In a save, -1 while the slot's own file is handled and then the index of the blank file
    // being made; in a directory request, the slot being examined.
    int currentFile;
    int savingSlot;
    TimerInfo* pSaveTime;  // receives the saved file's new time stamp
    int expectedSize;
    int dataSize;
    const char* fileName;
    int paddedLength;
    int readLength;
    int header[3];
    int iconCount;
    int bannerLength;
    u32 serial;  // tells completions of an abandoned request from current ones
    // Calls started and not yet completed (0 or 1, or 2 right after a
    // request was abandoned), the step of the last one started, and the step
    // held back until an abandoned call has come in.
    int inFlight;
    int inFlightStep;
    int deferredStep;
    // An abandoned read landed in the work buffer after the request that
    // waits for it had framed its image there.
    bool imageSpoilt;
    NANDCommandBlock block;
    char names[QVMC_MAX_FILES][QVMC_NAME_SIZE];
};

MemoryCardState sMC;
alignas(32) u8 sWorkBuffer[kWorkBufferBytes];
alignas(32) NANDBanner sBanner;

// Both round upwards and expect a length that is not negative: RoundUp(112, 32) is 143 / 32 * 32 =
// 128, and Blocks(16385) is 2 while Blocks(16384) is 1.
int RoundUp(int v, int to) { return (v + to - 1) / to * to; }
int Blocks(int bytes) { return (bytes + QVMC_BLOCK_SIZE - 1) / QVMC_BLOCK_SIZE; }

// ---- neighbours ------------------------------------------------------------

// Frame time of the current frame, for the retry timer.
float FrameTime() { return gUpdateTimeDelta; }

// Loads a whole file from the archives; null when it is not there.
void* LoadArchiveFile(const char* name, int* size) {
    *size = 0;
    return QVArchive_Load(name, size, nullptr, 0);
}

void FreeArchiveFile(void* file) { QVArchive_FreeBuffer(file); }

// ---- text --------------------------------------------------------------------

// Turns text into at most `max` 16-bit code units plus a terminating zero.
// UTF-8 text is decoded (characters outside the 16-bit range become '?');
// a byte that is not part of valid UTF-8 stands for itself (Latin-1).
void TextToUnits(const char* text, u16* out, int max) {
    // Null text counts as empty. The output needs room for max + 1 units because of the
    // terminator.
    int n = 0;
    const unsigned char* p = (const unsigned char*)(text ? text : "");
    while (*p && n < max) {
        unsigned c = *p;
        // The lead byte tells how many continuation bytes follow. Bytes from 0x80 to 0xC1 cannot
        // start a sequence and give 0, so they are copied as they stand.
        int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c < 0x80 || extra == 0) {
            out[n++] = (u16)c;
            p++;
            continue;
        }
        // Keeps the value bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F, so v
        // starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
        unsigned v = c & (0x3F >> extra);
        bool ok = true;
        for (int i = 1; i <= extra; i++) {
            // The terminating zero fails this test too, so a sequence cut off by the end of the
            // text is not read past it.
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            v = v << 6 | (p[i] & 0x3F);
        }
        if (!ok) {
            out[n++] = (u16)c;
            p++;
            continue;
        }
        out[n++] = v > 0xFFFF || (v >= 0xD800 && v < 0xE000) ? (u16)'?' : (u16)v;
        p += 1 + extra;
    }
    out[n] = 0;
}

// ---- request machine -------------------------------------------------------

// The time a file was last written, as the save screens compare it; zero
// when it cannot be told.
void FileTime(const char* name, TimerInfo* out) {
    memset(out, 0, sizeof *out);
    OSTime t;
    if (NANDGetFileTime(name, &t) != NAND_RESULT_OK) return;
    Timer_FromTicks(t, out);
}

// The normal end of a request, successful or failed. The status becomes the answer that callers
// poll, and clearing the request lets BeginRequest accept the next one.
void EndRequest(int status) {
    if (sMC.fileOpen) {
        NANDClose(&sMC.fileInfo);
        sMC.fileOpen = false;
    }
    sMC.status = status;
    sMC.request = QVMC_REQ_NONE;
    sMC.waiting = false;
    sMC.deferredStep = 0;
    sMC.retryTimer = 0.0f;
}

int StatusOfCode(s32 code) {
    switch (code) {
    case NAND_RESULT_NOEXISTS:
        return QVMC_STATUS_NOFILE;
    case NAND_RESULT_MAXBLOCKS:
    case NAND_RESULT_MAXFILES:
        return QVMC_STATUS_NOSPACE;
    default:
        return QVMC_STATUS_FAILED;
    }
}

// The result rule: true to go on; otherwise a retry is armed or the request ended.
// The flash memory was busy or short of memory: the step is to be tried again.
bool Busy(s32 code) { return code == NAND_RESULT_BUSY || code == NAND_RESULT_ALLOC_FAILED; }

// A close's answer: the file is let go unless the close is to be tried again.
void NoteClosed(s32 code) {
    // After a busy close the flag must stay set, so that EndRequest or ClearRequest still closes
    // the file if the retries are given up.
    if (!Busy(code)) sMC.fileOpen = false;
}

// Judges a step's result after the update functions have turned expected errors into
// NAND_RESULT_OK. A busy answer leaves the step unchanged, so QVMemoryCard_Update starts the same
// one again when the timer runs out. On false the caller must start no further step, as the
// request may have ended.
bool Proceed(s32 code) {
    if (code == NAND_RESULT_OK) return true;
    if (Busy(code)) {
        if (++sMC.retryCount <= kMaxRetries) {
            sMC.waiting = false;
            sMC.retryTimer = kRetryDelay;
            return false;
        }
        OSReport("QVMemoryCard: flash memory stayed busy, request %d abandoned\n", sMC.request);
        EndRequest(QVMC_STATUS_FAILED);
        return false;
    }
    if (code != NAND_RESULT_NOEXISTS)
        OSReport("QVMemoryCard: request %d step %d failed with %d\n", sMC.request, sMC.step, (int)code);
    EndRequest(StatusOfCode(code));
    return false;
}

// Starts the flash call of one step. The parameters come from the state, so callers fill in the
// file name and lengths first, and a retry can issue the same step again. The answer arrives
// through NAND_Callback and is acted on by a later QVMemoryCard_Update.
void StartStep(int step) {
    MemoryCardState& m = sMC;
    BOOL level = OSDisableInterrupts();
    // The steps of one request follow one another, so a call still out at this point belongs to an
    // earlier request.
    bool abandonedOut = m.inFlight > 0;
    m.step = step;
    if (abandonedOut) {
        // A call of an abandoned request is still on its way and shares the
        // command block, the file record and the work buffer with this one:
        // this step starts once it has come in.
        m.deferredStep = step;
        m.waiting = false;
        OSRestoreInterrupts(level);
        return;
    }
    m.deferredStep = 0;
    // Set before the call is issued, because its completion may arrive before the call returns; a
    // completion that finds the waiting flag clear drops the request.
    m.waiting = true;
    m.inFlight++;
    m.inFlightStep = step;
    m.block.userData = (void*)(uintptr_t)m.serial;
    OSRestoreInterrupts(level);
    s32 r;
    switch (step) {
    case STEP_OPEN:
        r = NANDOpenAsync(m.fileName, &m.fileInfo, m.request == QVMC_REQ_SAVE ? NAND_ACCESS_WRITE : NAND_ACCESS_READ,
                          NAND_Callback, &m.block);
        break;
    case STEP_CLOSE:
    case STEP_BANNER_CLOSE:
        r = NANDCloseAsync(&m.fileInfo, NAND_Callback, &m.block);
        break;
    case STEP_READ:
        // The buffer holds whatever was framed or read before; once it is cleared, a short read
        // leaves zeros instead of another file's bytes.
        memset(sWorkBuffer, 0, (size_t)m.readLength);
        r = NANDReadAsync(&m.fileInfo, sWorkBuffer, (u32)m.readLength, NAND_Callback, &m.block);
        break;
    case STEP_WRITE:
        r = NANDWriteAsync(&m.fileInfo, sWorkBuffer, (u32)m.paddedLength, NAND_Callback, &m.block);
        break;
    case STEP_CHECK:
        r = NANDCheckAsync(m.checkBlocks, m.checkFiles, &m.checkAnswer, NAND_Callback, &m.block);
        break;
    case STEP_LENGTH:
        r = NANDGetLengthAsync(&m.fileInfo, &m.fileLength, NAND_Callback, &m.block);
        break;
    case STEP_TYPE:
        r = NANDGetTypeAsync(m.fileName, &m.pathType, NAND_Callback, &m.block);
        break;
    case STEP_CREATE:
        r = NANDCreateAsync(m.fileName, kFilePerm, 0, NAND_Callback, &m.block);
        break;
    case STEP_BANNER_TYPE:
        r = NANDGetTypeAsync(QVMC_BANNER_NAME, &m.pathType, NAND_Callback, &m.block);
        break;
    case STEP_BANNER_CREATE:
        r = NANDCreateAsync(QVMC_BANNER_NAME, kFilePerm, 0, NAND_Callback, &m.block);
        break;
    case STEP_BANNER_OPEN:
        r = NANDOpenAsync(QVMC_BANNER_NAME, &m.fileInfo,
                          m.request == QVMC_REQ_SAVE ? NAND_ACCESS_WRITE : NAND_ACCESS_RW, NAND_Callback, &m.block);
        break;
    case STEP_BANNER_WRITE:
        r = NANDWriteAsync(&m.fileInfo, &sBanner, (u32)m.bannerLength, NAND_Callback, &m.block);
        break;
    case STEP_AREA:
        r = NANDGetAvailableAreaAsync(&m.freeBlocks, &m.freeFiles, NAND_Callback, &m.block);
        break;
    case STEP_BANNER_DELETE:
        r = NANDDeleteAsync(QVMC_BANNER_NAME, NAND_Callback, &m.block);
        break;
    case STEP_DELETE:
        r = NANDDeleteAsync(m.fileName, NAND_Callback, &m.block);
        break;
    default:
        Debug_RetailAssert("known step", Str_Printf("step %d", step), __FILE__, __LINE__);
        return;
    }
    // A refused call is treated as one that gets no completion, so the count and the waiting flag
    // set above are taken back here.
    if (r != NAND_RESULT_OK) {
        level = OSDisableInterrupts();
        m.waiting = false;
        m.inFlight--;
        OSRestoreInterrupts(level);
        Proceed(r);
    }
}

// Claims the state for a new request, or returns false and leaves the running one alone. Callers
// must not touch the work buffer or the request's fields before this succeeds.
bool BeginRequest(int request) {
    if (sMC.request != QVMC_REQ_NONE) {
        OSReport("QVMemoryCard: request %d refused, request %d is running\n", request, sMC.request);
        return false;
    }
    sMC.serial++;
    sMC.request = request;
    sMC.status = QVMC_STATUS_BUSY;
    sMC.step = 0;
    sMC.retryCount = 0;
    sMC.retryTimer = 0.0f;
    sMC.waiting = false;
    sMC.imageSpoilt = false;
    sMC.pSaveTime = nullptr;
    return true;
}

// Until QVMemoryCard_SetAppInfo has run the file count is zero, so every slot is refused.
bool SlotValid(int slot) { return slot >= 0 && slot < sMC.fileCount && sMC.fileSizes; }

// Frames the image of a data file in the work buffer (data null: blank).
void FrameImage(const void* data, int size, int padded) {
    // The padding has to be zero because the CRC covers it. Without data the whole image stays
    // zero, which the directory reads as an unused slot.
    memset(sWorkBuffer, 0, (size_t)padded);
    if (!data) {
        sMC.header[0] = sMC.header[1] = sMC.header[2] = 0;
        return;
    }
    u32 crc = SaveFormat_Frame(sWorkBuffer, padded, data, size);
    sMC.header[0] = size;
    sMC.header[1] = QVMC_HEADER_SIZE;
    sMC.header[2] = (int)crc;
}

// Starts a save of the image framed in the work buffer.
void StartSave(int slot, int size, int padded) {
    sMC.savingSlot = slot;
    sMC.currentFile = -1;  // blank-file counter
    sMC.dataSize = size;
    sMC.paddedLength = padded;
    sMC.fileName = sMC.names[slot];
    StartStep(sMC.bannerExamined ? STEP_TYPE : STEP_BANNER_TYPE);
}

// Next blank file of a first save: prepares its image and returns the step
// that creates it, or the banner step when all are done.
int NextBlankFile() {
    // Slots are taken in order, leaving out the one just saved: with three files and slot 1 saved,
    // successive calls pick 0, then 2, then return the banner step. The buffer is overwritten
    // here, so the saved slot's image must already have been written.
    MemoryCardState& m = sMC;
    do {
        m.currentFile++;
    } while (m.currentFile == m.savingSlot);
    if (m.currentFile >= m.fileCount) return STEP_BANNER_CREATE;
    m.fileName = m.names[m.currentFile];
    m.paddedLength = QVMemoryCard_PaddedLength(m.fileSizes[m.currentFile]);
    memset(sWorkBuffer, 0, (size_t)m.paddedLength);
    return STEP_CREATE;
}

void SetSpaceNeeded() {
    MemoryCardState& m = sMC;
    if (m.bannerPrepared) {
        m.checkFiles = 1;
        m.checkBlocks = (u32)Blocks(m.paddedLength);
        return;
    }
    // A first save makes the whole set, so room for all of it is asked for before the first file
    // is created. Files are rounded to whole blocks one by one: payloads of 20000 and 100 bytes
    // pad to 20032 and 128 bytes and need 2 + 1 blocks, plus the banner's.
    m.checkFiles = (u32)m.fileCount + 1;
    int blocks = 0;
    for (int i = 0; i < m.fileCount; i++) blocks += Blocks(QVMemoryCard_PaddedLength(m.fileSizes[i]));
    m.checkBlocks = (u32)(blocks + Blocks(m.bannerLength));
}

// Takes the result of the completed step and starts the next. An ordinary save runs type, open,
// write and close, with check and create before the open when the slot has no file. A first save
// then repeats create, open, write and close for missing blank files and finishes with the banner.
// As the banner comes last, a first save that stops before it is treated as a first save again
// next time.
void UpdateSave(s32 r) {
    MemoryCardState& m = sMC;
    int next = 0;
    switch (m.step) {
    case STEP_BANNER_TYPE:
        if (r == NAND_RESULT_NOEXISTS || r == NAND_RESULT_INVALID) {
            m.bannerExamined = true;
            m.bannerPrepared = false;
            r = NAND_RESULT_OK;
        } else if (r == NAND_RESULT_OK) {
            if (m.pathType == NAND_TYPE_FILE) {
                m.bannerExamined = true;
                m.bannerPrepared = true;
            } else {
                r = NAND_RESULT_NOEXISTS;
            }
        }
        next = STEP_TYPE;
        break;
    case STEP_TYPE:
        if (r == NAND_RESULT_NOEXISTS) {
            m.slotFileExists = false;
            r = NAND_RESULT_OK;
        } else if (r == NAND_RESULT_OK) {
            if (m.pathType == NAND_TYPE_FILE)
                m.slotFileExists = true;
            else
                r = NAND_RESULT_EXISTS;  // a folder in the file's place
        }
        if (r == NAND_RESULT_OK && !m.slotFileExists) SetSpaceNeeded();
        next = m.slotFileExists ? STEP_OPEN : STEP_CHECK;
        break;
    case STEP_CHECK:
        if (r == NAND_RESULT_OK && m.checkAnswer != 0) {
            EndRequest(QVMC_STATUS_NOSPACE);
            return;
        }
        next = STEP_CREATE;
        break;
    case STEP_CREATE:
        next = STEP_OPEN;
        // The slot's own file, marked by currentFile being -1, is opened and overwritten even if
        // it exists by now.
        if (r == NAND_RESULT_EXISTS) {
            r = NAND_RESULT_OK;
            // A blank file is only made where none is: an existing file may
            // hold another slot's save.
            if (m.currentFile >= 0) next = NextBlankFile();
        }
        break;
    case STEP_OPEN:
    case STEP_BANNER_OPEN:
        if (r == NAND_RESULT_OK) m.fileOpen = true;
        next = m.step == STEP_OPEN ? STEP_WRITE : STEP_BANNER_WRITE;
        break;
    case STEP_WRITE:
        // A short write comes back as a byte count, not as an error code, so it has to be compared
        // here.
        if (r == NAND_RESULT_OK && m.lastCount != m.paddedLength) {
            OSReport("QVMemoryCard: short write of %s (%d of %d bytes)\n", m.fileName, (int)m.lastCount,
                     m.paddedLength);
            EndRequest(QVMC_STATUS_FAILED);
            return;
        }
        next = STEP_CLOSE;
        break;
    case STEP_CLOSE:
        NoteClosed(r);
        // On an error next is still 0, but Proceed returns false for it and next goes unused.
        if (r != NAND_RESULT_OK) break;
        if (m.bannerPrepared) {
            EndRequest(QVMC_STATUS_OK);
            return;
        }
        next = NextBlankFile();
        break;
    case STEP_BANNER_CREATE:
        if (r == NAND_RESULT_EXISTS) r = NAND_RESULT_OK;
        next = STEP_BANNER_OPEN;
        break;
    case STEP_BANNER_WRITE:
        if (r == NAND_RESULT_OK && m.lastCount != m.bannerLength) {
            OSReport("QVMemoryCard: short write of the banner (%d of %d bytes)\n", (int)m.lastCount, m.bannerLength);
            EndRequest(QVMC_STATUS_FAILED);
            return;
        }
        next = STEP_BANNER_CLOSE;
        break;
    case STEP_BANNER_CLOSE:
        NoteClosed(r);
        if (r == NAND_RESULT_OK) {
            // Set after the close, so that a banner whose writing failed is not remembered as
            // complete.
            m.bannerExamined = true;
            m.bannerPrepared = true;
            EndRequest(QVMC_STATUS_OK);
            return;
        }
        break;
    default:
        EndRequest(QVMC_STATUS_FAILED);
        return;
    }
    if (Proceed(r)) StartStep(next);
}

// Checks the data file image read into the work buffer. Returns the payload
// size, or -1 when the frame or the CRC is wrong. The CRC covers the frame:
// the payload with its header, padded (what a save writes); the load and the
// directory both judge a file by this one rule.
int CheckImage(int readLength, const char* what) {
    if (readLength < QVMC_HEADER_SIZE) {
        // Not even a header was read: the buffer's first bytes are not this file's.
        OSReport("QVMemoryCard: %s is %d bytes, too short for its header\n", what, readLength);
        return -1;
    }
    s32 size = (s32)SaveGet32(sWorkBuffer, QVMC_HEADER_PAYLOAD_SIZE);
    s32 headerLength = (s32)SaveGet32(sWorkBuffer, QVMC_HEADER_LENGTH);
    u32 stored = SaveGet32(sWorkBuffer, QVMC_HEADER_CRC);
    // The sum is taken in 64 bits, since two large header words would overflow an int. The earlier
    // tests also bound size before it is padded. A payload of 100 bytes takes 112 with its header
    // and 128 padded, so at least 128 bytes must have been read.
    if (size < 0 || headerLength < 0 || (s64)size + headerLength > readLength ||
        size > readLength - QVMC_HEADER_SIZE || QVMemoryCard_PaddedLength(size) > readLength) {
        OSReport("QVMemoryCard: %s has a bad frame (size %d, header %d, %d bytes)\n", what, (int)size,
                 (int)headerLength, readLength);
        return -1;
    }
    // The CRC was computed with its own word as zero. This changes the image in the buffer, so the
    // check cannot be repeated on it; the other header words stay readable.
    SavePut32(sWorkBuffer, QVMC_HEADER_CRC, 0);
    u32 crc = Crc_Calculate(sWorkBuffer, QVMemoryCard_PaddedLength(size));
    if (crc != stored) {
        OSReport("QVMemoryCard: %s fails its CRC check\n", what);
        return -1;
    }
    return size;
}

// Runs open, length, read and close, then checks the image. The caller's buffer is written as the
// last act, so a load that fails leaves it untouched.
void UpdateLoad(s32 r) {
    MemoryCardState& m = sMC;
    int next = 0;
    switch (m.step) {
    case STEP_OPEN:
        if (r == NAND_RESULT_OK) m.fileOpen = true;
        next = STEP_LENGTH;
        break;
    case STEP_LENGTH:
        if (r == NAND_RESULT_OK && m.fileLength > (u32)QVMC_WORK_BUFFER_SIZE) {
            OSReport("QVMemoryCard: %s is %u bytes, more than a save file can be\n", m.fileName, m.fileLength);
            EndRequest(QVMC_STATUS_CORRUPT);
            return;
        }
        m.readLength = RoundUp((int)m.fileLength, QVMC_FILE_ALIGN);
        next = STEP_READ;
        break;
    case STEP_READ:
        // The length asked for was rounded up to the alignment, so a file whose length is not a
        // multiple of it also comes back short and fails here.
        if (r == NAND_RESULT_OK && m.lastCount != m.readLength) {
            OSReport("QVMemoryCard: short read of %s (%d of %d bytes)\n", m.fileName, (int)m.lastCount, m.readLength);
            EndRequest(QVMC_STATUS_FAILED);
            return;
        }
        next = STEP_CLOSE;
        break;
    case STEP_CLOSE: {
        NoteClosed(r);
        if (!Proceed(r)) return;
        int size = CheckImage(m.readLength, m.fileName);
        if (size < 0) {
            EndRequest(QVMC_STATUS_CORRUPT);
            return;
        }
        // A payload smaller than asked for is accepted, and the caller's buffer keeps its old
        // bytes beyond it.
        if (size > m.expectedSize) {
            OSReport("QVMemoryCard: %s holds %d bytes, more than the %d asked for\n", m.fileName, size,
                     m.expectedSize);
            EndRequest(QVMC_STATUS_CORRUPT);
            return;
        }
        // The payload is found by the header length stored in the file; CheckImage has made sure
        // that both together lie within the bytes read.
        s32 headerLength = (s32)SaveGet32(sWorkBuffer, QVMC_HEADER_LENGTH);
        if (size > 0) memcpy(m.pLoadBuffer, sWorkBuffer + headerLength, (size_t)size);
        EndRequest(QVMC_STATUS_OK);
        return;
    }
    default:
        EndRequest(QVMC_STATUS_FAILED);
        return;
    }
    if (Proceed(r)) StartStep(next);
}

void StartDirFile() {
    MemoryCardState& m = sMC;
    if (m.currentFile >= m.fileCount) {
        EndRequest(QVMC_STATUS_OK);
        return;
    }
    m.fileName = m.names[m.currentFile];
    StartStep(STEP_OPEN);
}

// Examines the slots in order by open, length, read and close. Oversized, blank and damaged files
// are noted in their entry and the walk goes on, while other flash errors end the whole request. A
// missing file's entry stays as the caller passed it, so the array should come in cleared.
void UpdateDirInfo(s32 r) {
    MemoryCardState& m = sMC;
    QVMemoryCardFileInfo* info = &m.pInfos[m.currentFile];
    int next = 0;
    switch (m.step) {
    case STEP_OPEN:
        if (r == NAND_RESULT_NOEXISTS) {
            m.currentFile++;
            StartDirFile();
            return;
        }
        if (r == NAND_RESULT_OK) {
            m.fileOpen = true;
            info->exists = 1;
            FileTime(m.fileName, &info->time);
        }
        next = STEP_LENGTH;
        break;
    case STEP_LENGTH:
        if (r == NAND_RESULT_OK) {
            info->size = (int)m.fileLength;
            info->blocks = (int)((m.fileLength + QVMC_BLOCK_SIZE - 1) / QVMC_BLOCK_SIZE);
            if (m.fileLength > (u32)QVMC_WORK_BUFFER_SIZE) {
                OSReport("QVMemoryCard: %s is %u bytes, more than a save file can be\n", m.fileName, m.fileLength);
                info->corrupt = 1;
                NANDClose(&m.fileInfo);
                m.fileOpen = false;
                m.currentFile++;
                StartDirFile();
                return;
            }
            m.readLength = RoundUp((int)m.fileLength, QVMC_FILE_ALIGN);
        }
        next = STEP_READ;
        break;
    case STEP_READ:
        // Unlike in a load, a short count does not end the request; it is judged after the close,
        // and just this file's entry is marked corrupt.
        next = STEP_CLOSE;
        break;
    case STEP_CLOSE:
        NoteClosed(r);
        if (!Proceed(r)) return;
        if (m.lastCount != m.readLength || m.readLength < QVMC_HEADER_SIZE) {
            info->corrupt = 1;
        } else {
            s32 size = (s32)SaveGet32(sWorkBuffer, QVMC_HEADER_PAYLOAD_SIZE);
            s32 headerLength = (s32)SaveGet32(sWorkBuffer, QVMC_HEADER_LENGTH);
            u32 stored = SaveGet32(sWorkBuffer, QVMC_HEADER_CRC);
            // A blank file, made by a first save or a delete, is shown as an unused slot although
            // the file is there. This comes before CheckImage, which expects a framed image.
            if (size == 0 && headerLength == 0 && stored == 0) {
                info->exists = 0;
                info->corrupt = 0;
            } else if (CheckImage(m.readLength, m.fileName) < 0) {
                info->corrupt = 1;
            } else {
                memcpy(info->header, sWorkBuffer + QVMC_HEADER_SIZE, sizeof info->header);
            }
        }
        m.currentFile++;
        StartDirFile();
        return;
    default:
        EndRequest(QVMC_STATUS_FAILED);
        return;
    }
    if (Proceed(r)) StartStep(next);
}

// Compares the stored banner with the one built by QVMemoryCard_SetAppInfo. An equal banner ends
// in success and a missing one in failure, which makes the next save a first save; a differing one
// is deleted and written anew.
void UpdatePrepared(s32 r) {
    MemoryCardState& m = sMC;
    int next = 0;
    switch (m.step) {
    case STEP_BANNER_TYPE:
        if (r == NAND_RESULT_NOEXISTS || r == NAND_RESULT_INVALID ||
            (r == NAND_RESULT_OK && m.pathType != NAND_TYPE_FILE)) {
            m.bannerExamined = true;
            m.bannerPrepared = false;
            EndRequest(QVMC_STATUS_FAILED);
            return;
        }
        if (r != NAND_RESULT_OK && !Busy(r)) r = NAND_RESULT_ACCESS;
        next = STEP_BANNER_OPEN;
        break;
    case STEP_BANNER_OPEN:
        if (r == NAND_RESULT_OK) m.fileOpen = true;
        next = STEP_LENGTH;
        break;
    case STEP_LENGTH:
        m.readLength = RoundUp((int)m.fileLength, QVMC_FILE_ALIGN);
        next = STEP_READ;
        if (r == NAND_RESULT_OK && m.readLength > kWorkBufferBytes) {
            // Longer than any banner: replace it.
            NANDClose(&m.fileInfo);
            m.fileOpen = false;
            next = STEP_BANNER_DELETE;
        }
        break;
    case STEP_READ:
        next = STEP_BANNER_CLOSE;
        break;
    case STEP_BANNER_CLOSE:
        NoteClosed(r);
        // Length and contents must both match. The count still comes from the read, as the close
        // does not change it.
        if (r == NAND_RESULT_OK && m.lastCount == m.bannerLength &&
            memcmp(sWorkBuffer, &sBanner, (size_t)m.bannerLength) == 0) {
            m.bannerExamined = true;
            m.bannerPrepared = true;
            EndRequest(QVMC_STATUS_OK);
            return;
        }
        next = STEP_BANNER_DELETE;
        break;
    case STEP_BANNER_DELETE:
        if (r == NAND_RESULT_NOEXISTS) r = NAND_RESULT_OK;
        if (r == NAND_RESULT_OK) {
            // Write a fresh banner: the rest of a first save.
            m.request = QVMC_REQ_SAVE;
            // UpdateSave handles the remaining steps, since the request now counts as a save, and
            // the caller goes on seeing QVMC_STATUS_BUSY. The retries start over.
            m.retryCount = 0;
            m.bannerPrepared = false;
            StartStep(STEP_BANNER_CREATE);
            return;
        }
        break;
    default:
        EndRequest(QVMC_STATUS_FAILED);
        return;
    }
    if (Proceed(r)) StartStep(next);
}

// Handles the single step of a delete, then turns the request into a save of a blank image. The
// slot's file is thus made again at its full padded size, and the directory reports the slot as
// unused.
void UpdateDelete(s32 r) {
    MemoryCardState& m = sMC;
    if (Busy(r)) {
        Proceed(r);
        return;
    }
    if (r != NAND_RESULT_OK) {
        OSReport("QVMemoryCard: deleting %s failed with %d\n", m.fileName, (int)r);
        EndRequest(QVMC_STATUS_FAILED);
        return;
    }
    int padded = QVMemoryCard_PaddedLength(m.fileSizes[m.savingSlot]);
    FrameImage(nullptr, 0, padded);
    m.request = QVMC_REQ_SAVE;
    StartSave(m.savingSlot, 0, padded);
}

}  // namespace

// ---------------------------------------------------------------------------

int QVMemoryCard_PaddedLength(int size) { return RoundUp(size + QVMC_HEADER_SIZE, QVMC_FILE_ALIGN); }

const NANDBanner* QVMemoryCard_GetBanner(int* length) {
    if (length) *length = sMC.bannerLength;
    return &sBanner;
}

void QVMemoryCard_InitModule() {
    // The serial outlives the clearing, so a completion of a call started before it does not
    // match.
    u32 serial = sMC.serial;
    memset(&sMC, 0, sizeof sMC);
    sMC.serial = serial + 1;
    sMC.blockSize = QVMC_BLOCK_SIZE;
    sMC.fileInfo.fd = -1;
    sMC.bannerLength = NAND_BANNER_SIZE(0);
    memset(&sBanner, 0, sizeof sBanner);
    if (NANDInit() != NAND_RESULT_OK) OSReport("QVMemoryCard: flash memory is not available\n");
}

// Sets up slot names and sizes and builds the banner in memory, without writing to flash. It must
// run after QVMemoryCard_InitModule, which clears all of this. A missing or damaged picture is
// reported but does not stop the set-up.
void QVMemoryCard_SetAppInfo(const char* title, const char* subtitle, int* files) {
    MemoryCardState& m = sMC;
    QV_ASSERT(files && files[0] >= 0 && files[0] <= QVMC_MAX_FILES, "bad save file count");
    m.fileCount = files[0];
    m.fileSizes = files + 1;
    for (int i = 0; i < m.fileCount; i++) {
        QV_ASSERT(m.fileSizes[i] >= 0 && QVMemoryCard_PaddedLength(m.fileSizes[i]) <= QVMC_WORK_BUFFER_SIZE,
                  "save file %d of %d bytes does not fit the work buffer", i, m.fileSizes[i]);
        snprintf(m.names[i], QVMC_NAME_SIZE, "Data%u", (unsigned)i % 100u);
    }

    u16 title16[QVMC_TITLE_CHARS + 1], subtitle16[QVMC_TITLE_CHARS + 1];
    TextToUnits(title, title16, QVMC_TITLE_CHARS);
    TextToUnits(subtitle, subtitle16, QVMC_TITLE_CHARS);
    NANDInitBanner(&sBanner, 0, title16, subtitle16);

    int size = 0;
    if (void* tpl = LoadArchiveFile("Banner.tpl", &size)) {
        TPLImage img;
        if (TPLBind(tpl, (u32)size) && TPLGetImage(tpl, 0, &img)) {
            u32 n = img.size < NAND_BANNER_TEXTURE_SIZE ? img.size : NAND_BANNER_TEXTURE_SIZE;
            memcpy(sBanner.bannerTexture, TPLGetImageData(tpl, 0), n);
        } else {
            OSReport("QVMemoryCard: Banner.tpl is damaged\n");
        }
        FreeArchiveFile(tpl);
    } else {
        OSReport("QVMemoryCard: Banner.tpl is missing\n");
    }

    m.iconCount = 0;
    u16 speed = 0;
    if (void* tpl = LoadArchiveFile("Icons.tpl", &size)) {
        if (TPLBind(tpl, (u32)size)) {
            u32 count = TPLGetImageCount(tpl);
            if (count > QVMC_MAX_ICONS) count = QVMC_MAX_ICONS;
            for (u32 i = 0; i < count; i++) {
                TPLImage img;
                TPLGetImage(tpl, i, &img);
                u32 n = img.size < NAND_BANNER_ICON_SIZE ? img.size : NAND_BANNER_ICON_SIZE;
                memcpy(sBanner.iconTexture[i], TPLGetImageData(tpl, i), n);
                // Two bits per icon, set to 2: three icons give 2 + 8 + 32 = 0x2A. The pair after
                // the last icon stays zero; with eight icons all 16 bits are in use.
                speed = (u16)(speed | 2u << (2 * i));
            }
            m.iconCount = (int)count;
            if (count < 8) speed = (u16)(speed & ~(3u << (2 * count)));
        } else {
            OSReport("QVMemoryCard: Icons.tpl is damaged\n");
        }
        FreeArchiveFile(tpl);
    } else {
        OSReport("QVMemoryCard: Icons.tpl is missing\n");
    }
    NANDSetIconSpeed(&sBanner, speed);
    m.bannerLength = NAND_BANNER_SIZE(m.iconCount);
}

// The data are copied into the work buffer before this returns, so the caller may reuse them at
// once; the time pointer must stay valid until the request ends.
void QVMemoryCard_Save(int card, int slot, void* data, int size, const char* name, TimerInfo* time) {
    if (!SlotValid(slot) || size < 0 || (size > 0 && !data) ||
        QVMemoryCard_PaddedLength(size) > QVMC_WORK_BUFFER_SIZE) {
        OSReport("QVMemoryCard: save of %d bytes to slot %d refused\n", size, slot);
        // While another request runs, the status belongs to it and is left alone, so the refusal
        // shows up just in the report.
        if (sMC.request == QVMC_REQ_NONE) sMC.status = QVMC_STATUS_FAILED;
        return;
    }
    if (!BeginRequest(QVMC_REQ_SAVE)) return;
    int padded = QVMemoryCard_PaddedLength(size);
    FrameImage(data, size, padded);
    sMC.pSaveTime = time;
    StartSave(slot, size, padded);
}

// The buffer must hold size bytes and stay valid until the status is no longer QVMC_STATUS_BUSY,
// since the payload is copied in a later QVMemoryCard_Update.
void QVMemoryCard_Load(int card, int slot, void* buffer, int size) {
    if (!SlotValid(slot) || !buffer || size < 0) {
        OSReport("QVMemoryCard: load from slot %d refused\n", slot);
        if (sMC.request == QVMC_REQ_NONE) sMC.status = QVMC_STATUS_FAILED;
        return;
    }
    if (!BeginRequest(QVMC_REQ_LOAD)) return;
    sMC.pLoadBuffer = buffer;
    sMC.expectedSize = size;
    sMC.fileName = sMC.names[slot];
    StartStep(STEP_OPEN);
}

// The type and the formatted flag are answered at once, even when the request is refused. The free
// counts are filled in when it succeeds, so those pointers must stay valid until then.
void QVMemoryCard_GetInfo(int card, int* freeBlocks, int* freeFiles, int* type, int* formatted) {
    if (type) *type = 4;
    if (formatted) *formatted = 1;
    if (!BeginRequest(QVMC_REQ_SPACE)) return;
    sMC.pFreeBlocks = freeBlocks;
    sMC.pFreeFiles = freeFiles;
    StartStep(STEP_AREA);
}

void QVMemoryCard_GetDirInfo(int card, QVMemoryCardFileInfo* infos) {
    if (!infos) return;
    if (!BeginRequest(QVMC_REQ_DIRINFO)) return;
    sMC.pInfos = infos;
    sMC.currentFile = 0;
    StartDirFile();
}

void QVMemoryCard_IsPrepared(int card) {
    // A known answer is given at once without a flash call. While a request runs this is passed
    // over and BeginRequest refuses the call.
    if (sMC.bannerExamined && sMC.request == QVMC_REQ_NONE) {
        sMC.status = sMC.bannerPrepared ? QVMC_STATUS_OK : QVMC_STATUS_FAILED;
        sMC.step = 0;
        return;
    }
    if (!BeginRequest(QVMC_REQ_PREPARED)) return;
    StartStep(STEP_BANNER_TYPE);
}

void QVMemoryCard_Delete(int card, int slot) {
    if (!SlotValid(slot)) {
        OSReport("QVMemoryCard: delete of slot %d refused\n", slot);
        if (sMC.request == QVMC_REQ_NONE) sMC.status = QVMC_STATUS_FAILED;
        return;
    }
    if (!BeginRequest(QVMC_REQ_DELETE)) return;
    sMC.savingSlot = slot;
    sMC.fileName = sMC.names[slot];
    StartStep(STEP_DELETE);
}

namespace {
// Abandons whatever runs: a completion still on its way is ignored.
void ClearRequest(bool retries) {
    if (sMC.fileOpen) {
        NANDClose(&sMC.fileInfo);
        sMC.fileOpen = false;
    }
    if (retries) sMC.retryCount = 0;
    BOOL level = OSDisableInterrupts();
    // The in-flight count is kept on purpose: a call already issued goes on using the shared block
    // and buffer. StartStep holds the next step back until it has come in, and the new serial
    // makes NAND_Callback discard its answer.
    sMC.serial++;
    sMC.status = QVMC_STATUS_OK;
    sMC.request = QVMC_REQ_NONE;
    sMC.step = 0;
    sMC.waiting = false;
    sMC.deferredStep = 0;
    sMC.retryTimer = 0.0f;
    OSRestoreInterrupts(level);
}
}  // namespace

// These three start no request. They abandon a running one and leave QVMC_STATUS_OK to be polled;
// QVMemoryCard_Format erases nothing.
void QVMemoryCard_IsAttached(int card) { ClearRequest(true); }
void QVMemoryCard_Prepare(int card) { ClearRequest(true); }
void QVMemoryCard_Format(int card) { ClearRequest(false); }

int QVMemoryCard_GetStatus(int card) { return sMC.status; }
int QVMemoryCard_TotalFilesRequired() { return sMC.fileCount + 1; }
int QVMemoryCard_CalculateFileSize() { return QVMC_HEADER_SIZE; }
bool QVMemoryCardInternal_IsIdle() { return sMC.request == QVMC_REQ_NONE; }

void NAND_Callback(s32 result, NANDCommandBlock* block) {
    BOOL level = OSDisableInterrupts();
    MemoryCardState& m = sMC;
    // Late completions count down too, since they are what a deferred step waits for.
    if (block == &m.block && m.inFlight > 0) m.inFlight--;
    if (block != &m.block || (u32)(uintptr_t)block->userData != m.serial) {
        // A completion of an abandoned request: a file it opened is let go.
        if (block == &m.block && result == NAND_RESULT_OK &&
            (m.inFlightStep == STEP_OPEN || m.inFlightStep == STEP_BANNER_OPEN))
            NANDClose(&m.fileInfo);
        if (block == &m.block && m.inFlightStep == STEP_READ && m.request == QVMC_REQ_SAVE) m.imageSpoilt = true;
        OSRestoreInterrupts(level);
        return;
    }
    if (!m.waiting) {
        // Nothing was being waited for: drop the request rather than take
        // the answer for a step it does not belong to.
        if (m.request != QVMC_REQ_NONE) m.status = QVMC_STATUS_FAILED;
        m.request = QVMC_REQ_NONE;
        m.step = 0;
    } else {
        bool transfer = m.step == STEP_READ || m.step == STEP_WRITE || m.step == STEP_BANNER_WRITE;
        // A read or write answers with its byte count. Splitting this into a plain success and the
        // count lets the update functions test the result of all steps alike.
        if (transfer && result >= 0) {
            m.lastResult = NAND_RESULT_OK;
            m.lastCount = result;
        } else {
            m.lastResult = result;
            if (transfer) m.lastCount = 0;
        }
        m.waiting = false;
    }
    OSRestoreInterrupts(level);
}

// Moves the request on by at most one step per call: it acts on a completed step, counts down a
// retry or starts a deferred step.
void QVMemoryCard_Update() {
    MemoryCardState& m = sMC;
    // The fields are copied with interrupts off, so a completion arriving meanwhile cannot mix old
    // and new values.
    BOOL level = OSDisableInterrupts();
    bool idle = m.request == QVMC_REQ_NONE || m.waiting || (m.deferredStep && m.inFlight > 0);
    int deferred = m.deferredStep;
    bool spoilt = m.imageSpoilt;
    s32 r = m.lastResult;
    OSRestoreInterrupts(level);
    if (idle) return;
    // Taken before the result is looked at, because the last result belongs to an earlier request.
    if (deferred) {
        if (spoilt) {
            // Writing what is in the buffer now would put another file's
            // bytes into this slot.
            OSReport("QVMemoryCard: save abandoned, its image was overwritten by an earlier read\n");
            EndRequest(QVMC_STATUS_FAILED);
            return;
        }
        StartStep(deferred);
        return;
    }
    if (m.retryTimer > 0.0f) {
        m.retryTimer -= FrameTime();
        if (m.retryTimer <= 0.0f) {
            m.retryTimer = 0.0f;
            StartStep(m.step);
        }
        return;
    }
    if (m.step == 0) return;
    switch (m.request) {
    case QVMC_REQ_SAVE:
        UpdateSave(r);
        // The time is read once the file has been closed. The pointer is null when the save grew
        // out of a delete or a banner check, since BeginRequest cleared it.
        if (m.request == QVMC_REQ_NONE && m.status == QVMC_STATUS_OK && m.pSaveTime) {
            FileTime(m.names[m.savingSlot], m.pSaveTime);
            m.pSaveTime = nullptr;
        }
        break;
    case QVMC_REQ_LOAD:
        UpdateLoad(r);
        break;
    case QVMC_REQ_SPACE:
        if (Proceed(r)) {
            if (m.pFreeBlocks) *m.pFreeBlocks = (int)m.freeBlocks;
            if (m.pFreeFiles) *m.pFreeFiles = (int)m.freeFiles;
            EndRequest(QVMC_STATUS_OK);
        }
        break;
    case QVMC_REQ_DIRINFO:
        UpdateDirInfo(r);
        break;
    case QVMC_REQ_PREPARED:
        UpdatePrepared(r);
        break;
    case QVMC_REQ_DELETE:
        UpdateDelete(r);
        break;
    default:
        EndRequest(QVMC_STATUS_FAILED);
        break;
    }
}
