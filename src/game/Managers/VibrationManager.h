#pragma once
// Remote rumble effects as the rest of the game reaches them.
#include "game/GameSystems/ShellPlaceholder.h"
#include "qv/math/QVVector3.h"

enum GameInputVibrationEffect { GIVE_Rumble = 1 };

class VibrationManager {
    SHELL_MANAGER_BODY(VibrationManager)
    static VibrationManager* Get();
    void VibrationPlay(int player, int type, float magnitude, float speedMulti);
    void VibrationPlay3D(int player, int type, const QVVector3& playerPos, const QVVector3& sourcePos,
                         float maxDistance, float magnitude, float speedMulti);
};
