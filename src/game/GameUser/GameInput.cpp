#include "game/GameUser/GameInput.h"

#include "qv/core/Debug.h"

void GameInput::InitModule() { PLACEHOLDER(); }
void GameInput::DeinitModule() { PLACEHOLDER(); }
void GameInput::UpdateActiveDevices() { PLACEHOLDER(); }

float GameInput::GetButtonState(const char*) {
    PLACEHOLDER();
    return 0.0f;
}

int GameInput::GetFirstBrokenDevice() {
    for (int d = 0; d < 7; d++)
        if (activeDevices & brokenDevices & (1u << d)) return d;
    return 7;
}

void GameInput::Init(QVInputDevices) { PLACEHOLDER(); }
float GameInput::ControlGetState(int) const {
    PLACEHOLDER();
    return 0.0f;
}
