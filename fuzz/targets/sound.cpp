// Sound event databases: the input is a compiled ".sound" file and, after
// "\n--\n", a compiled "audioeffects.ini" (an empty one when the input has
// no separator). Both go into the disc's data archive and are loaded by name
// as a level loads them; a database that loads is looked through by id and
// by name, with every preset.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "IniCompiler.h"
#include "gameplay/TZSoundGlobalData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    if (parts.size() < 2) {
        std::string err;
        parts.resize(2);
        if (!Ini_Compile("", "audioeffects.ini", &parts[1], &err)) return 0;
    }
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("fuzz.sound.bni", parts[0].data(), parts[0].size()),
                                         Fuzz_File("audioeffects.ini.bni", parts[1].data(), parts[1].size())})) {
        if (gsData.Init("fuzz.sound", 0) == 1) {
            volatile float sum = 0.0f;
            for (int i = -1; i <= gsData.numSoundEvents; i++) {
                TZSoundEvent* e = gsData.GetSoundEvent(i);
                if (!e) continue;
                if (gsData.FindSound(e->pName) == nullptr) __builtin_trap();
                for (int m = 0; m < e->numMaterials; m++)
                    for (int v = 0; v < e->pMaterials[m].numVariations; v++)
                        sum = sum + e->pMaterials[m].pVariations[v].chance + (float)e->pMaterials[m].pVariations[v].pName[0];
            }
            for (int i = 0; i < gsData.numReverbPresets; i++) sum = sum + gsData.GetReverbPreset(i)->outGain;
        }
        gsData.Deinit();
    }
    Fuzz_DiscEnd();
    return 0;
}
