/*
 * Keeps a small set of view slots and turns one into the current drawing view. The slots are
 * refilled for a frame by Clear and Add, then Begin and End bracket the drawing.
 */
#include "game/GameSystems/ViewManager.h"

#include "game/Camera/CameraManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVView.h"
#include "qv/system/Display.h"

namespace {

// The camera manager's active camera.
Camera* ActiveCamera() {
    CameraManager* cameras = CameraManager::Get();
    return cameras ? cameras->GetActiveCamera() : nullptr;
}
void SetProjection(Camera* camera) {
    // Without a camera the projection is left as it was.
    if (camera) camera->SetProjectionMatrix(nullptr, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void ViewManager::Init() { Clear(); }

void ViewManager::Clear() {
    for (ViewParameters& v : views) {
        // A null pInfo is what marks a slot as free for Add and GetNumValid.
        v.pInfo = nullptr;
        v.pCamera = nullptr;
    }
    currView = -1;
}

int ViewManager::Add(ViewInfo*, BasicCamera*) {
    for (int i = 0; i < VIEWMANAGER_MAX_VIEWS; i++) {
        if (views[i].pInfo) continue;
        views[i].pInfo = &preDefinedView[System_IsWideScreenEnabled() ? 0 : 11];
        // The camera active at this moment is stored, so a later change of camera needs a new Add.
        views[i].pCamera = ActiveCamera();
        return i;
    }
    return -1;
}

int ViewManager::GetNumValid() const {
    int n = 0;
    for (const ViewParameters& v : views) n += v.pInfo != nullptr;
    return n;
}

void ViewManager::Begin(int index, int skipMask) {
    const ViewInfo* info = views[index].pInfo;
    // Nothing has been pushed yet here, while End pops without a test, so call Begin with a filled
    // slot.
    if (!info) return;  // an empty slot has nothing to draw into
    float w = (float)gDisplay.displayWidth;
    float h = (float)gDisplay.displayHeight;
    currDimensions = QVRect{info->viewPercent.x * w, info->viewPercent.y * h, info->viewPercent.width * w,
                            info->viewPercent.height * h};
    QVView_Push();
    QVView_SetViewport(&currDimensions);
    // 16:9 times the view's factor: 0.75 gives 1.3333, which is 4:3.
    QVView_SetAspectRatio(1.7777778f * info->aspectRatio);
    int clear = info->clearFlags & ~skipMask;
    if (clear) QVView_Clear(clear, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0);
    SetProjection(views[index].pCamera);
    currView = index;
}

void ViewManager::End(bool) { QVView_Pop(); }
