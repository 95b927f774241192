// Vibration effects: the input is "Vibration.ini.bni" in the disc's data
// archive, read by the vibration manager as the game's start-up reads it;
// every effect type is then played on both players and run to its end.
#include <cstdint>

#include "FuzzSupport.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Managers/VibrationManager.h"
#include "qv/core/FrameGlobals.h"

// This program's own player manager: one human player in slot 0 and both
// slots active, so that every effect plays (it takes the place of the
// module's placeholder operations at link time).
bool PlayerManager::IsMultiplayer() { return false; }
PlayerInfo* PlayerManager::GetPlayerBySlot(int) { return nullptr; }
GameEntity* PlayerManager::GetPlayerEntity(int) { return nullptr; }
bool PlayerManager::HasPlayerRecord(int) { return false; }
bool PlayerManager::IsPlayerActive(int slot) { return slot == 0 || slot == 1; }
int PlayerManager::GetNmbrOfHumanPlayers() { return 1; }
void PlayerManager::LockPlayerControls() {}
void PlayerManager::UnlockPlayerControls() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("Vibration.ini.bni", data, size)})) {
        PlayerManager players;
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
