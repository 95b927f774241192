#pragma once
// File access of the sound module in one place: bank and music files are
// looked up, loaded and opened through the archives, and read and moved
// through the file job layer. Reads and seeks are queued and served in
// order; IsBusy says whether a file still has jobs outstanding. Read buffers
// are 32-byte aligned.
#include "platform/Types.h"

// The whole file, from the current heap; null when it does not exist.
void* SoundFile_Load(const char* name, u32* size);
void SoundFile_Unload(void* data);
bool SoundFile_Exists(const char* name);
// Opens for asynchronous reading; -1 when it does not exist.
s32 SoundFile_Open(const char* name, u32* size);
void SoundFile_Close(s32 file);
void SoundFile_Read(s32 file, void* buffer, u32 size);
// Moves the read position by `offset` bytes from where it is.
void SoundFile_Seek(s32 file, s32 offset);
bool SoundFile_IsBusy(s32 file);
