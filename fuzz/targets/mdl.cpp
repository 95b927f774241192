// Feeds arbitrary bytes to the model loader: the input is split in two at
// its first four bytes (big-endian length of the ".mdl" part), the rest being
// the ".mdg"; the loaded model is then drawn, explored and its shadow volume
// built.
#include <cstddef>
#include <initializer_list>
#include <cstdint>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/OSCache.h"
#include "qv/core/QVDefaults.h"
#include "qv/file/QVArchive.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVShadow.h"
#include "qv/render/QVView.h"

namespace {

const uint8_t* gMdl = nullptr;
size_t gMdlSize = 0;
const uint8_t* gMdg = nullptr;
size_t gMdgSize = 0;

void* Serve(const char* name, int* size, void*, int, int*) {
    const uint8_t* d = strcmp(name, "fuzz.mdl") == 0 ? gMdl : strcmp(name, "fuzz.mdg") == 0 ? gMdg : nullptr;
    size_t n = d == gMdl ? gMdlSize : gMdgSize;
    if (!d) return nullptr;
    void* copy = QVArchive_AllocBuffer((int)n + 1, false);
    if (!copy) return nullptr;
    if (n) memcpy(copy, d, n);
    ((uint8_t*)copy)[n] = 0;
    if (size) *size = (int)n;
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 24)) return 0;
    size_t split = ReadBE32(data);
    if (split > size - 4) return 0;
    gMdl = data + 4;
    gMdlSize = split;
    gMdg = data + 4 + split;
    gMdgSize = size - 4 - split;
    static bool started = false;
    if (!started) {
        started = true;
        LCEnable();
        gQVDefaults.mdl.maxShadowEdges = 1024;
        QVShadow_InitModule();
        QVView_InitModule();
    }
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(Serve);
    for (int flags : {2, 0x200}) {
        if (QVModel* m = QVModel_Create("fuzz", nullptr, flags, nullptr)) {
            QVModel_Draw(m, nullptr);
            MeshChunkExplorer* e = QVModel_ExploreBegin(m);
            for (int mat = 0; mat < QVModel_GetNmbrOfMaterials(m); mat++)
                for (int s = 0; s < QVModel_GetNmbrOfSubObjects(m, SOT_Mesh); s++) {
                    QVModel_ExploreMeshChunk(e, mat, s, 15);
                    do {
                        for (int i = 0; i < e->vertexCount; i++) QVModel_ExploreCalculateVertex(e, i);
                    } while (QVModel_ExploreNextStrip(e));
                }
            const QVVector3 down(0.0f, -1.0f, 0.0f);
            QVShadow_BeginScene();
            QVShadow_Render(m, QVVector3(0.0f, 100.0f, 0.0f), 50.0f, QVVector3(), &down, false);
            QVShadow_EndScene(false, false, nullptr, nullptr, 0);
            QVModel_Destroy(m);
        }
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    }
    QVArchive_SetLoadInterceptHandler(old);
    return 0;
}
