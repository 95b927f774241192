// Vibration effects: the input is "Vibration.ini.bni" in the disc's data
// archive, read by the vibration manager as the game's start-up reads it;
// every effect type is then played on both players and run to its end.
#include <cstdint>

#include "FuzzSupport.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "qv/core/FrameGlobals.h"

namespace {
// A player's actor whose active brain is its player brain, so that both
// slots are active and every effect plays on both.
struct PlayedActor : public Actor {
    char aiBrain = 0, playerBrain = 0;
    void* GetAIBrain() const override { return (void*)&aiBrain; }
    void* GetActiveBrain() const override { return (void*)&playerBrain; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("Vibration.ini.bni", data, size)})) {
        PlayerManager players;
        players.Init();
        static PlayedActor actors[2];
        for (int i = 0; i < 2; i++) {
            actors[i].uniqueID = 100 + i;
            players.GetPlayerBySlot(i)->SetEntity(&actors[i]);
        }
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
        gUpdateTimeDelta = 0.0f;
    }
    Fuzz_DiscEnd();
    return 0;
}
