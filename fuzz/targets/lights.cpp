// A chunk's light file and the level-availability table: the input is a
// compiled ini placed as both "fz_lights.ini.bni" and
// "levelavailability.ini.bni", read into a light set of a chunk slot (lights
// chosen at a few points, with and without a hint) and into the level selector.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/GameInfo/LevelSelector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("fz_lights.ini.bni", data, size),
                                         Fuzz_File("levelavailability.ini.bni", data, size)})) {
        GameLightManager::InitModule();
        ChunkInfo info;
        memset(&info, 0, sizeof info);
        info.pName = "fz";
        ChunkSlot slot;
        slot.pCurrInfo = &info;
        slot.msgPool.Init();
        slot.msgPool.ReserveSpace(16 * 1024);
        GameLightManager::PreLoadIni(info.pName);
        GameLightManager::AddLights(&slot, &slot.msgPool, info.pName, nullptr);
        GameLightHint hint;
        hint.Init();
        const QVVector3 points[] = {QVVector3(0, 0, 0), QVVector3(60, 120, -60), QVVector3(-1e6f, 5, 1e6f)};
        for (const QVVector3& p : points) {
            GameLightManager::SetLights(p, QVVector4(0.2f, 0.2f, 0.2f, 1.0f), nullptr, &hint, true);
            GameLightManager::SetLights(p, QVVector4(1, 1, 1, 1), nullptr, nullptr, false);
        }
        GameLightManager::RemoveLights(&slot);
        slot.msgPool.Deinit();
        GameLightManager::DeinitModule();

        LevelSelector selector;
        selector.Init("levelavailability.ini");
        selector.GetStartLevel();
        selector.Deinit();
    }
    Fuzz_DiscEnd();
    return 0;
}
