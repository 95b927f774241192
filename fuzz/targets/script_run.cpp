// Script text compiled with the game's parser and commands and then run: on
// a pooled instance for a placed entity, stepped frame by frame (delays,
// loops, jumps, gosub, game commands acting on a few placed entities), and on
// a private instance that is resumed whenever it suspends. Steps are bounded;
// every instance ends or is dropped with the script, and the text is
// compiled a second time so that a second script stands beside the first.
// The text is also a file of the disc, so that "loadscript in.txt" runs it.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Script/GameScript.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

namespace {

const int kEntities = 4;    // placed with unique ids 10 to 13
const int kFrames = 120;    // pooled steps after the first run
const int kPrivateSteps = 64;

struct Placed : public GameEntity {
    int messages = 0;
    void Message(QVMessage*) override { messages++; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const std::string text = Fuzz_Text(data, size);
    Fuzz_DiscBegin();
    // "loadscript in.txt" finds the text itself (its nesting is bounded by the pool).
    Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("in.txt", data, size)});
    QVSceneManager::PropResolver_Init();
    QVResource::sWorkingChunkIndex = 0;
    Placed entities[kEntities];
    for (int i = 0; i < kEntities; i++) {
        entities[i].uniqueID = 10 + i;
        entities[i].parentChunkID = 0;
        QVSceneManager::PropResolver_Add(&entities[i], "e");
    }
    ScriptManager manager;
    manager.Init();
    GameScript game;
    game.Init();

    Script* script = GameScript::Create(text.c_str());
    Script* again = GameScript::Create(text.c_str());
    ScriptParam result;
    game.Execute(script, 0, &result, &entities[0], nullptr, nullptr, (QVInputDevices)0);
    game.Execute(again, 0, &result, nullptr, nullptr, nullptr, (QVInputDevices)0);
    for (int frame = 0; frame < kFrames && (manager.IsScriptRunning(script) || manager.IsScriptRunning(again));
         frame++) {
        manager.Update(frame % 7 == 0 ? 0.0f : 0.25f);
    }
    if (ScriptInstance* inst = GameScript::CreateInstance(script, &entities[1], nullptr)) {
        for (int step = 0; step < kPrivateSteps; step++) {
            ScriptParam r;
            if (!inst->Update(0.5f, &r)) break;
            inst->bSuspend = false;
        }
        GameScript::DestroyInstance(&inst);
    }
    GameScript::DestroyDeferred(&again);
    GameScript::Destroy(&script);

    game.Deinit();
    manager.Deinit();
    for (Placed& e : entities) QVSceneManager::PropResolver_Remove(&e);
    QVSceneManager::PropResolver_Deinit();
    QVResource::sWorkingChunkIndex = -1;
    Fuzz_DiscEnd();
    return 0;
}
