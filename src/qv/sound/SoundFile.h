#pragma once
// File access of the sound module in one place: bank and music files go
// through these functions to the archives and the file job layer (or to a
// stand-in that a test installs). Reads and seeks are queued and served in
// order; IsBusy says whether a file still has jobs outstanding. Read buffers
// are 32-byte aligned.
#include "platform/Types.h"

struct SoundFileOps {
    // The whole file, from the current heap; null when it does not exist.
    void* (*load)(const char* name, u32* size);
    void (*unload)(void* data);
    bool (*exists)(const char* name);
    // Opens for asynchronous reading; -1 when it does not exist.
    s32 (*open)(const char* name, u32* size);
    void (*close)(s32 file);
    void (*read)(s32 file, void* buffer, u32 size);
    // Moves the read position by `offset` bytes from where it is.
    void (*seek)(s32 file, s32 offset);
    bool (*isBusy)(s32 file);
};

// Replaces the file access (tests); null restores the engine's.
void SoundFile_SetOps(const SoundFileOps* ops);

void* SoundFile_Load(const char* name, u32* size);
void SoundFile_Unload(void* data);
bool SoundFile_Exists(const char* name);
s32 SoundFile_Open(const char* name, u32* size);
void SoundFile_Close(s32 file);
void SoundFile_Read(s32 file, void* buffer, u32 size);
void SoundFile_Seek(s32 file, s32 offset);
bool SoundFile_IsBusy(s32 file);
