#include "qv/sound/SoundFile.h"

#include "qv/core/Debug.h"

// The archives and the file job layer are not in the engine yet: until they
// are, every file is missing.
namespace {

void* ArchiveLoad(const char*, u32* size) {
    PLACEHOLDER();
    if (size) *size = 0;
    return nullptr;
}
void ArchiveUnload(void*) { PLACEHOLDER(); }
bool ArchiveExists(const char*) {
    PLACEHOLDER();
    return false;
}
s32 ArchiveOpen(const char*, u32* size) {
    PLACEHOLDER();
    if (size) *size = 0;
    return -1;
}
void ArchiveClose(s32) { PLACEHOLDER(); }
void FileRead(s32, void*, u32) { PLACEHOLDER(); }
void FileSeek(s32, s32) { PLACEHOLDER(); }
bool FileIsBusy(s32) {
    PLACEHOLDER();
    return false;
}

const SoundFileOps kEngineOps = {ArchiveLoad, ArchiveUnload, ArchiveExists, ArchiveOpen, ArchiveClose, FileRead, FileSeek, FileIsBusy};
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
