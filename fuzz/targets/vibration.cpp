// Vibration effects: the input is "Vibration.ini.bni" in the disc's data
// archive, read by the vibration manager as the game's start-up reads it;
// every effect type is then played on both players and run to its end.
#include <cstdint>

#include "FuzzSupport.h"
#include "game/Managers/VibrationManager.h"
#include "qv/core/FrameGlobals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("Vibration.ini.bni", data, size)})) {
        gVibrationNeighbours.IsPlayerActive = [](int) { return true; };
        gVibrationNeighbours.NmbrOfHumanPlayers = [] { return 1; };
        VibrationManager* manager = new VibrationManager;
        manager->Init();
        gUpdateTimeDelta = 0.25f;
        for (int type = GIVE_None; type <= GIVE_Max; type++) {
            manager->VibrationPlay(-1, (VibrationEffectType)type, 1.0f, 1.0f);
            // Effects longer than a few frames are cut short by the next type.
            for (int f = 0; f < 8; f++) manager->Update();
        }
        manager->VibrationStop();
        manager->Deinit();
        delete manager;
        gVibrationNeighbours = kVibrationNeighboursDefault;
        gUpdateTimeDelta = 0.0f;
    }
    Fuzz_DiscEnd();
    return 0;
}
