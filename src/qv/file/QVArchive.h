#pragma once
// Archives (.rkv, also the packages' .bpk): registration, the in-memory table
// of contents of each, lookup of a file by name across all registered
// archives, whole-file loads and streamed opens. Every read goes through the
// file job layer.
#include <cstdint>

#include "qv/file/RkvFormat.h"

#define QVARCHIVE_MAX_ARCHIVES 8
#define QVARCHIVE_PATH_LENGTH 64
#define QVARCHIVE_NAME_LENGTH 32

struct RkvFileEntry {
    const char* name;  // into the archive's copy of the names block
    int size;
    int offset;        // absolute offset of the data in the opened disc file
    unsigned int stamp;
};

struct RkvTOC {
    char path[QVARCHIVE_PATH_LENGTH];  // the disc file to open
    char name[QVARCHIVE_NAME_LENGTH];
    int fileSlot;
    int count;                 // -1 until loaded
    RkvFileEntry* pEntries;    // entries followed by the names block
    int streamSlot;
    bool streamSlotFree;

    void Init(const char* path, const char* name);
    int AsyncRegUpdate();
};

// States of a registration.
enum {
    RKVREG_IDLE = 0,
    RKVREG_OPENED = 1,
    RKVREG_POSITIONED = 2,
    RKVREG_HEADER_READ = 3,
    RKVREG_AT_TABLE = 4,
    RKVREG_TABLE_READ = 5,
    RKVREG_FAILED = 6,
    RKVREG_DONE = 7,
};

// The load intercept: name, size out, caller's buffer or null, the buffer's
// capacity (negative: as large as the file), flag word. Returns the file's
// memory when it serves the load, else null.
typedef void* (*QVArchiveLoadIntercept)(const char* name, int* size, void* buffer, int capacity, int* flags);

extern const char* gpTempMemFilePatterns;

void QVArchive_InitModule();
void QVArchive_DeinitModule();
bool QVArchive_RegisterArchive(const char* name, bool async);
// 2 none running, 0 running, 1 just finished, -1 failed.
int QVArchive_GetAsyncRegistrationStatus();
bool QVArchive_DeregisterArchive(const char* name);
bool QVArchive_Exists(const char* name, int* size);
// Loads a whole file: into `buffer` (32-byte aligned, `capacity` bytes; a
// negative capacity means the file's size), or, without a buffer, into new
// memory with a zero byte behind the file. Null when no archive holds the
// name, when the file does not fit the caller's capacity, or when it cannot
// be read.
void* QVArchive_Load(const char* name, int* size, void* buffer, int capacity);
int QVArchive_Open(const char* name, int* size, bool streamed);
void QVArchive_Close(int slot);
int QVArchive_GetOffset(const char* name);
int QVArchive_Save(const char* name, bool flag, const void* data, int size);
QVArchiveLoadIntercept QVArchive_SetLoadInterceptHandler(QVArchiveLoadIntercept handler);
void QVArchive_Update();

// Host: gives back a buffer that QVArchive_Load allocated, to whichever heap
// holds it, or to the C library when no heap does.
void QVArchive_FreeBuffer(void* p);
// Host: takes memory as QVArchive_Load does (32-byte aligned; temporary
// memory of the main heap when `temp`, else the current heap; the C library
// when no heap is current).
void* QVArchive_AllocBuffer(int size, bool temp);

// Inspection (tests and diagnostics).
int QVArchive_GetCount();
const RkvTOC* QVArchive_GetArchive(int index);
// Host: the drive files the archives hold open for themselves (each one's
// own file, and its streaming file while no one reads it), for tests and
// tools that count the files a module leaves open.
int QVArchive_HostOwnOpenFiles();
const RkvTOC* QVArchive_GetMainArchive();
// The archive and entry a name resolves to, or null.
const RkvFileEntry* QVArchive_FindEntry(const char* name, const RkvTOC** archive);
