/*
 * Starts and stops sounds for entities by calling the QVSound directly. The position comes from
 * the caller or from the entity's matrix, and nothing plays if the sound or position is missing.
 * The return values are fixed, so they don't show whether anything played.
 */
#include "game/Managers/SoundManager.h"

#include "gameplay/QVSound.h"
#include "qv/scene/QVProp.h"

#include "game/Entities/Core/GameEntity.h"

namespace {

// The translation of the entity's local-to-world matrix; false without one.
bool EntityPosition(GameEntity* entity, QVVector3* out) {
    QVProp* prop = entity;
    if (!prop || !prop->pLocalToWorld) return false;
    *out = prop->pLocalToWorld->Translation3();
    return true;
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
