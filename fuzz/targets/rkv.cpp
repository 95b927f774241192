// Archives (.rkv): the input is a disc archive. It is registered as the
// start-up does (synchronously, then again through the asynchronous steps),
// every file it lists is loaded and opened, and its first file is registered
// as an archive nested inside it.
#include <cstdint>

#include "FuzzSupport.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

namespace {

const int kMaxFiles = 64;

void UseEntries() {
    const RkvTOC* toc = QVArchive_GetArchive(0);
    if (!toc) return;
    for (int i = 0; i < toc->count && i < kMaxFiles; i++) {
        const char* name = toc->pEntries[i].name;
        int size = 0;
        QVArchive_Exists(name, &size);
        if (void* p = QVArchive_Load(name, &size, nullptr, 0)) QVArchive_FreeBuffer(p);
        int slot = QVArchive_Open(name, &size, i & 1);
        QVArchive_Close(slot);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    Fuzz_DiscWrite("Data_WI.rkv", data, size);
    if (QVArchive_RegisterArchive("Data_WI.rkv", false)) {
        UseEntries();
        const RkvTOC* toc = QVArchive_GetArchive(0);
        if (toc->count > 0 && toc->pEntries[0].offset >= 0) {
            const char* inner = toc->pEntries[0].name;
            if (QVArchive_RegisterArchive(inner, false)) QVArchive_DeregisterArchive(inner);
        }
        QVArchive_DeregisterArchive("Data_WI.rkv");
    }
    if (QVArchive_RegisterArchive("Data_WI.rkv", true)) {
        int status;
        while ((status = QVArchive_GetAsyncRegistrationStatus()) == 0) {
        }
        if (status == 1) UseEntries();
    }
    Fuzz_DiscEnd();
    return 0;
}
