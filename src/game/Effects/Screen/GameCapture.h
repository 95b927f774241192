#pragma once
// The captured screen behind the captured-screen loading state: the world's
// draw copies the frame into it while a capture is locked, and a persistent
// capture holds it until released.
#include "game/Tools/Singleton.h"

class Texture;
struct QVMaterial;

class GameCapture : public Singleton<GameCapture> {
public:
    Texture* pScreenCapture = nullptr;
    QVMaterial* pCaptureMat = nullptr;
    bool bLocked = false;
    bool bPersistLocked = false;

    GameCapture() { pInstance = this; }
    void Init(int width, int height);
    void Deinit();
    void Lock();
    void Capture();
    void CapturePersist();
    void Unlock();
    void DisablePS2PersistentTexture();
};
