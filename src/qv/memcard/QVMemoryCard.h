#pragma once
// Save files in flash memory: the save banner "banner.bin" and one framed data
// file "Data%d" per slot. One asynchronous request runs at a time, driven by
// QVMemoryCard_Update once per frame; callers poll QVMemoryCard_GetStatus
// until it is not QVMC_STATUS_BUSY. The card number of every call is ignored
// (flash memory is always there).
//
// A data file is a 12-byte header of big-endian words {size, header length 12,
// CRC-32 of the whole padded file with the CRC word taken as zero}, the
// payload, and zero bytes up to a multiple of 32. A blank file is all zero.
#include "platform/NAND.h"
#include "qv/core/Timer.h"
#include "qv/memcard/SaveFormat.h"

enum {
    QVMC_STATUS_BUSY = 1,
    QVMC_STATUS_OK = 0,
    QVMC_STATUS_FAILED = -1,
    QVMC_STATUS_NOFILE = -9,
    QVMC_STATUS_NOSPACE = -11,
    QVMC_STATUS_CORRUPT = -16,
};

enum {
    QVMC_REQ_NONE = 0,
    QVMC_REQ_SAVE = 1,
    QVMC_REQ_LOAD = 2,
    QVMC_REQ_SPACE = 4,
    QVMC_REQ_DIRINFO = 5,
    QVMC_REQ_PREPARED = 6,
    QVMC_REQ_DELETE = 9,
};

#define QVMC_WORK_BUFFER_SIZE 51200
#define QVMC_BLOCK_SIZE 16384
#define QVMC_MAX_FILES 14
#define QVMC_MAX_ICONS 8
#define QVMC_NAME_SIZE 13
#define QVMC_TITLE_CHARS 21
#define QVMC_BANNER_NAME "banner.bin"

struct QVMemoryCardFileInfo {
    unsigned char header[128];  // the 128 bytes after the file's header
    TimerInfo time;             // when the file was last written
    int size;                   // file length
    int blocks;                 // file length in flash blocks, rounded up
    signed char exists;
    signed char corrupt;
};

void QVMemoryCard_InitModule();
// `files`: the file count followed by each file's payload size (kept, not copied).
void QVMemoryCard_SetAppInfo(const char* title, const char* subtitle, int* files);
// `time` (may be null) receives the file's new time stamp when the save succeeds.
void QVMemoryCard_Save(int card, int slot, void* data, int size, const char* name, TimerInfo* time);
void QVMemoryCard_Load(int card, int slot, void* buffer, int size);
void QVMemoryCard_GetInfo(int card, int* freeBlocks, int* freeFiles, int* type, int* formatted);
void QVMemoryCard_GetDirInfo(int card, QVMemoryCardFileInfo* infos);
void QVMemoryCard_IsPrepared(int card);
void QVMemoryCard_Delete(int card, int slot);
void QVMemoryCard_IsAttached(int card);
void QVMemoryCard_Prepare(int card);
void QVMemoryCard_Format(int card);
int QVMemoryCard_GetStatus(int card);
int QVMemoryCard_TotalFilesRequired();
int QVMemoryCard_CalculateFileSize();
void QVMemoryCard_Update();
bool QVMemoryCardInternal_IsIdle();
// Completion callback of every flash call (the result is the platform's 32-bit code).
void NAND_Callback(s32 result, NANDCommandBlock* block);

// Padded length of a data file with `size` payload bytes.
int QVMemoryCard_PaddedLength(int size);
// The banner as built by QVMemoryCard_SetAppInfo, and its length in bytes.
const NANDBanner* QVMemoryCard_GetBanner(int* length);
