#include "qv/sound/SoundFile.h"

#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

// The engine's file access: archives for lookups, whole loads and opens, the
// file job layer for the queued reads and seeks.
namespace {

void* ArchiveLoad(const char* name, u32* size) {
    int n = 0;
    void* p = QVArchive_Load(name, &n, nullptr, 0);
    if (size) *size = p ? (u32)n : 0;
    return p;
}

void ArchiveUnload(void* p) { QVArchive_FreeBuffer(p); }

bool ArchiveExists(const char* name) { return QVArchive_Exists(name, nullptr); }

s32 ArchiveOpen(const char* name, u32* size) {
    int n = 0;
    int slot = QVArchive_Open(name, &n, true);
    if (size) *size = slot >= 0 ? (u32)n : 0;
    return slot;
}

void ArchiveClose(s32 slot) { QVArchive_Close(slot); }
void FileRead(s32 slot, void* buffer, u32 size) { File_Read(slot, buffer, (int)size, (int)size); }
void FileSeek(s32 slot, s32 offset) { File_Seek(slot, offset, FILE_SEEK_CUR); }
bool FileIsBusy(s32 slot) { return File_IsBusy(slot) != 0; }

const SoundFileOps kEngineOps = {ArchiveLoad, ArchiveUnload, ArchiveExists, ArchiveOpen,
                                 ArchiveClose, FileRead,      FileSeek,      FileIsBusy};
const SoundFileOps* sOps = &kEngineOps;

}  // namespace

void SoundFile_SetOps(const SoundFileOps* ops) { sOps = ops ? ops : &kEngineOps; }

void* SoundFile_Load(const char* name, u32* size) { return sOps->load(name, size); }
void SoundFile_Unload(void* data) {
    if (data) sOps->unload(data);
}
bool SoundFile_Exists(const char* name) { return sOps->exists(name); }
s32 SoundFile_Open(const char* name, u32* size) { return sOps->open(name, size); }
void SoundFile_Close(s32 file) {
    if (file >= 0) sOps->close(file);
}
void SoundFile_Read(s32 file, void* buffer, u32 size) { sOps->read(file, buffer, size); }
void SoundFile_Seek(s32 file, s32 offset) { sOps->seek(file, offset); }
bool SoundFile_IsBusy(s32 file) { return file >= 0 && sOps->isBusy(file); }
