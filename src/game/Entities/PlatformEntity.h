#pragma once
// Moving platforms. Not built yet: what other parts of the game call on a
// platform does the least until the platform module lands.
class GameEntity;

// Sets the platform's move speed (its instance record's fMoveSpeed and its m_fSpeed).
void PlatformEntity_SetSpeed(GameEntity* platform, float speed);
