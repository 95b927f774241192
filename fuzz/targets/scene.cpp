// The scene manager's walk over a level chunk's prop file, with the game's
// creation table: the input is the global model ini in text (types, their
// class reached through "alias" chains, the default section "*"), then
// "\n--\n" and the chunk's prop file in text (sections of placed props,
// pools, skipped sections); both are compiled as the data tools do. A
// deferred creation of the chunk's first section waits before the walk. The
// props made are resolved, reset, updated and sent messages, then torn down
// with their descriptors, all on heaps of their own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/TestScene.h"
#include "FuzzSupport.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 8 << 20;
const int kChunkMem = 1 << 20;

void Walk(QVIni* models, QVIni* chunk) {
    TestSceneManager mgr;
    QVSceneManager* saved = nullptr;
    TestLevelChunk* slot = Fuzz_BeginScene(&mgr, models, kChunkMem, 2, &saved);
    QVProp* deferred = nullptr;
    for (QVIniLine* l = chunk->GetFirstLine(); l; l = chunk->GetNextLine(l))
        if (l->GetSectionName()) {
            mgr.CreatePropDeferred(l->GetSectionName(), &deferred, nullptr, nullptr);
            break;
        }
    mgr.BeginChunkLoad(chunk);
    for (int i = 0; i < 1000 && !mgr.LoadChunk(); i++) {
    }
    slot->ResolveAllProps();
    slot->ResetAllProps();
    slot->UpdateProps();
    for (int id : {(int)MSG_Disable, (int)MSG_Enable, (int)MSG_Trigger}) {
        QVMessage m = {id, nullptr};
        slot->SendMessage(&m, 0, false, nullptr, 0.0f, false);
    }
    Fuzz_EndScene(&mgr, slot, saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    if (parts.size() != 2) return 0;
    Fuzz_StartGameModules();
    FuzzMainHeaps heaps(kArena);
    QVResource::sWorkingChunkID = -1;
    QVResource::sWorkingChunkIndex = -1;
    QVIni models, chunk;
    memset(&models, 0, sizeof models);
    memset(&chunk, 0, sizeof chunk);
    if (Fuzz_LoadIniText(&models, parts[0], "models") && Fuzz_LoadIniText(&chunk, parts[1], "Chunk.lv3")) Walk(&models, &chunk);
    chunk.Deinit();
    models.Deinit();
    return 0;
}
