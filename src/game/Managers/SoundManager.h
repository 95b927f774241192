#pragma once
// The game module through which entities start and stop the game sound
// objects (QVSound) they own. It holds no data of its own.
#include "game/Tools/GameModule.h"

class GameEntity;
class QVSound;
class QVVector3;
class SoundEmitterBase;

class SoundManager : public GameModule, public Singleton<SoundManager> {
public:
    SoundManager() { pInstance = this; }

    // Starts the sound at the position when both are given; 0.
    int PlaySound(QVSound* sound, int unused, QVVector3* position, GameEntity* entity, bool unused2);
    // Starts the sound at the entity's position when the sound is given;
    // returns no emitter.
    SoundEmitterBase* GetSoundEmitter3D(QVSound* sound, GameEntity* entity);
    // Stops the sound when it is given; 1.
    int StopSound(QVSound* sound, GameEntity* entity);
};

// The emitters of this system do nothing of their own.
class SoundEmitterBase {
public:
    virtual ~SoundEmitterBase() {}
    void Stop(bool) {}
};
