// Packages: the input is split at "\n--\n" into the list "Fuzz.pkg" (in the
// disc's data archive, beside a few files it may name) and the package
// archive "Fuzz.bpk" (in the package archive; none when the part is
// missing). The package is loaded through the queue as a level loads it,
// its files are taken through the load intercept, and it is freed; then the
// list is loaded again as a dynamic list.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "qv/core/QVCommandLine.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"

namespace {

const char* const kFiles[] = {"a.txt", "b.bin", "Sub/c.ini.bni", "English.loc", "x.gsb"};

void Run(int handle) {
    for (int i = 0; i < 20000 && handle; i++) {
        if (QVPackage_QIsLoaded(handle, nullptr, nullptr)) break;
        while (File_IsAnyBusy()) {
        }
        QVPackage_Update();
    }
    // Every file the package holds, then each again (served from the disc).
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < QVPackage_GetEntryCount() + 2; i++) {
            const PackageEntry* e = QVPackage_GetEntry(i);
            const char* name = e ? e->name : kFiles[i % 5];
            int size = 0;
            if (void* p = QVArchive_Load(name, &size, nullptr, 0)) QVArchive_FreeBuffer(p);
        }
    }
    QVPackage_QFree(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    Fuzz_DiscBegin();
    static char noArgs[1] = "";
    System_InitCommandLineArgs(noArgs);
    std::vector<RkvInputFile> files;
    for (const char* name : kFiles) {
        std::string content = std::string(name) + std::string(40, '.');
        files.push_back(Fuzz_File(name, (const uint8_t*)content.data(), content.size()));
    }
    files.push_back(Fuzz_File("Fuzz.pkg", parts[0].data(), parts[0].size()));
    bool ok = true;
    if (parts.size() > 1) {
        RkvInputFile bpk = Fuzz_File("Fuzz.bpk", parts[1].data(), parts[1].size());
        ok = Fuzz_DiscArchive("Bpkdata_WI.rkv", {bpk});
    }
    if (ok && Fuzz_DiscArchive("Data_WI.rkv", files)) {
        QVPackage_InitModule();
        Run(QVPackage_QLoad("Fuzz", 0));
        std::string list((const char*)parts[0].data(), parts[0].size());
        Run(QVPackage_QLoadDynamic(list.c_str(), 0));
        QVPackage_Free();
        QVPackage_DeinitModule();
    }
    Fuzz_DiscEnd();
    return 0;
}
