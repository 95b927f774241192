#pragma once
// The screen views of the in-game frame: up to five, each a rectangle of the
// display given in fractions, an aspect factor, clear flags and a camera.
#include "game/Camera/ViewInfo.h"

class Camera;
class BasicCamera;

struct ViewParameters {
    ViewInfo* pInfo;
    Camera* pCamera;
};

#define VIEWMANAGER_MAX_VIEWS 5

class ViewManager {
public:
    ViewParameters views[VIEWMANAGER_MAX_VIEWS];
    QVRect currDimensions;
    int currView;

    void Init();
    void Clear();
    void Update() {}
    // Fills the first free slot with the full-screen view (wide screen) or
    // the letterbox (4:3) and the active camera; the slot index, or -1 when
    // all slots are taken. The arguments do not change the result.
    int Add(ViewInfo* info, BasicCamera* camera);
    int GetNumValid() const;
    // Makes view `index` the drawing view; clear flags in `skipMask` are not cleared.
    void Begin(int index, int skipMask);
    void End(bool);
};
