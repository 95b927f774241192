#include "game/Managers/SoundManager.h"

#include "gameplay/QVSound.h"
#include "qv/scene/QVProp.h"

#if __has_include("game/Entities/GameEntity.h")
#include "game/Entities/GameEntity.h"
#define SOUNDMANAGER_HAS_ENTITIES 1
#endif

namespace {

// The translation of the entity's local-to-world matrix; false without one.
bool EntityPosition(GameEntity* entity, QVVector3* out) {
#ifdef SOUNDMANAGER_HAS_ENTITIES
    QVProp* prop = entity;
    if (!prop || !prop->pLocalToWorld) return false;
    *out = prop->pLocalToWorld->Translation3();
    return true;
#else
    (void)entity;
    (void)out;
    return false;  // no entity can exist before the entity class does
#endif
}

}  // namespace

int SoundManager::PlaySound(QVSound* sound, int, QVVector3* position, GameEntity*, bool) {
    if (sound && position) sound->Play(position);
    return 0;
}

SoundEmitterBase* SoundManager::GetSoundEmitter3D(QVSound* sound, GameEntity* entity) {
    QVVector3 pos;
    if (sound && EntityPosition(entity, &pos)) sound->Play(&pos);
    return nullptr;
}

int SoundManager::StopSound(QVSound* sound, GameEntity*) {
    if (sound) sound->Stop();
    return 1;
}
