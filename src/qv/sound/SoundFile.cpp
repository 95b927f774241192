/*
 * Forwards sound file access to the archive and file job layers, with a failed load or open
 * reporting size 0 when the caller asks for it.
 */
#include "qv/sound/SoundFile.h"

#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

void* SoundFile_Load(const char* name, u32* size) {
    int n = 0;
    void* p = QVArchive_Load(name, &n, nullptr, 0);
    if (size) *size = p ? (u32)n : 0;
    return p;
}

void SoundFile_Unload(void* data) {
    if (data) QVArchive_FreeBuffer(data);
}

bool SoundFile_Exists(const char* name) { return QVArchive_Exists(name, nullptr); }

s32 SoundFile_Open(const char* name, u32* size) {
    int n = 0;
    int slot = QVArchive_Open(name, &n, true);
    // Slot 0 is a valid file, so only a negative slot means failure.
    if (size) *size = slot >= 0 ? (u32)n : 0;
    return slot;
}

void SoundFile_Close(s32 file) {
    if (file >= 0) QVArchive_Close(file);
}

void SoundFile_Read(s32 file, void* buffer, u32 size) { File_Read(file, buffer, (int)size, (int)size); }
void SoundFile_Seek(s32 file, s32 offset) { File_Seek(file, offset, FILE_SEEK_CUR); }
// The -1 of a failed open counts as idle, so waiting on it ends at once.
bool SoundFile_IsBusy(s32 file) { return file >= 0 && File_IsBusy(file) != 0; }
