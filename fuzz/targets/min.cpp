// Material file (.min): the input is "Fuzz.min" inside the disc's data
// archive; the material "Fuzz" is created from it (merged over the defaults,
// its textures and overlay made as the record names them), drawn for one
// frame's passes with its updaters run, and destroyed.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    QVMaterial_InitModule();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("Fuzz.min", data, size)})) {
        if (QVMaterial* m = QVMaterial_Create("Fuzz")) {
            gUpdateTimeDelta = 0.1f;
            for (int frame = 0; frame < 3; frame++) {
                QVMaterialInternal_Update();
                QVMaterial_SetMaterial(m);
                for (int pass = 0; pass < 4 && QVMaterial_Begin(); pass++)
                    for (int internal = 0; internal < 16 && QVMaterial_BeginInternal(); internal++) {
                    }
            }
            QVMaterial_GetMaterialID(m);
            QVMaterial_SetMaterial(nullptr);
            QVMaterial_Destroy(m);
        }
    }
    QVMaterial_DeinitModule();
    GXHostClearLog();
    Fuzz_DiscEnd();
    return 0;
}
