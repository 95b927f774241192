// The captured screen: a render target the frame is copied into while a
// capture is locked.
#include "game/Effects/Screen/GameCapture.h"

#include "qv/render/QVMaterial.h"
#include "qv/render/Texture.h"

void GameCapture::Init(int width, int height) {
    pScreenCapture = Texture::CreateRenderTarget("Capture", width, height, 0, true, false, 0);
    pCaptureMat = QVMaterial_Create("Capture");
    bLocked = false;
    bPersistLocked = false;
}

void GameCapture::Deinit() {
    if (pCaptureMat) QVMaterial_Destroy(pCaptureMat);
    pCaptureMat = nullptr;
    if (pScreenCapture) pScreenCapture->Destroy();
    pScreenCapture = nullptr;
    bLocked = false;
}

void GameCapture::Lock() {
    if (!bPersistLocked && !bLocked) bLocked = true;
}

// A capture target that could not be made (no capture memory) copies nothing.
void GameCapture::Capture() {
    if (bLocked && pScreenCapture) pScreenCapture->CaptureDrawBuffer();
}

void GameCapture::CapturePersist() {
    bPersistLocked = true;
    if (pScreenCapture) pScreenCapture->CaptureDrawBuffer();
}

void GameCapture::Unlock() {
    if (!bPersistLocked) bLocked = false;
}

void GameCapture::DisablePS2PersistentTexture() { bPersistLocked = false; }
