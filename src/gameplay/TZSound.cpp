#include "gameplay/TZSound.h"

#include "qv/core/Debug.h"

int TZSound_Play3D(int, QVVector3*, unsigned int, float, bool) {
    PLACEHOLDER();
    return -1;
}
int TZSound_Play3D(QVAnimScript*, QVVector3*, unsigned int, bool) {
    PLACEHOLDER();
    return -1;
}
int TZSound_Play3D(TZProp*, QVVector3*, unsigned int, bool) {
    PLACEHOLDER();
    return -1;
}
int TZSound_Play(int, unsigned int, float, float) {
    PLACEHOLDER();
    return -1;
}
void TZSound_Stop(int) { PLACEHOLDER(); }
int TZSound_ResolveSound(const char*, int*) {
    PLACEHOLDER();
    return -1;
}

void TZSoundFader::Init() {
    PLACEHOLDER();
    position = nullptr;
    volume = volumeTarget = 1.0f;
    volumeFadeDelta = 0.0f;
    originalVolume = 1.0f;
    matId = 0;
    channel = -1;
    soundId = -1;
    stopping = paused = playing = false;
    velocity = QVVector3::zero;
}
void TZSoundFader::Deinit() { PLACEHOLDER(); }
void TZSoundFader::Play(int, unsigned int, QVVector3*) { PLACEHOLDER(); }
void TZSoundFader::Stop() { PLACEHOLDER(); }
void TZSoundFader::Update(QVVector3*, QVVector3*) { PLACEHOLDER(); }
void TZSoundFader::SetVolume(float, float, bool) { PLACEHOLDER(); }
