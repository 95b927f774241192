// Material-ID table ("[_lastupdate_].tmp"): the input is the table inside the
// disc's data archive; the material module loads it (or refuses it), every
// record's name (the first 64) and a few others are looked up, and the tool's
// dump reads it as `qvtool matid dump` does.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "MatIdTool.h"
#include "qv/render/MatIdFormat.h"
#include "qv/render/QVMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text, error;
    MatId_Dump(std::vector<uint8_t>(data, data + size), "in.tmp", &text, &error);
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File(MATID_FILE_NAME, data, size)})) {
        QVMaterial_InitMaterialIDs();
        for (size_t r = 0; r < 64 && (r + 1) * MATID_RECORD_SIZE <= size; r++) {
            const char* name = (const char*)data + r * MATID_RECORD_SIZE;
            QVMaterial_GetMaterialIDMask(std::string(name, strnlen(name, MATID_NAME_SIZE)).c_str());
        }
        for (const char* name : {"Metal", "NONE", "", "Wood"}) QVMaterial_GetMaterialIDMask(name);
        QVMaterial_DeinitMaterialIDs();
    }
    Fuzz_DiscEnd();
    return 0;
}
