/*
 * Holds the controller module's entry points and its search for a broken device.
 */
#include "game/GameSystems/GameInput.h"

#include "game/GameSystems/ShellNeighbours.h"

void GameInput::InitModule() { ShellPlaceholder("GameInput::InitModule"); }
void GameInput::DeinitModule() { ShellPlaceholder("GameInput::DeinitModule"); }
void GameInput::UpdateActiveDevices() { PLACEHOLDER(); }

float GameInput::GetButtonState(const char*) {
    PLACEHOLDER();
    return 0.0f;
}

// Lowest of devices 0 to 6 set in both masks, or 7 for none.
int GameInput::GetFirstBrokenDevice() {
    for (int d = 0; d < 7; d++)
        if (activeDevices & brokenDevices & (1u << d)) return d;
    return 7;
}
