#pragma once
// The developer's fly camera: while off it shadows the player camera; while
// on (CF_Active) it is the camera drawn and its Free, Orbit or Manual state
// moves it.
#include "game/Camera/Camera.h"

class CameraDebug : public Camera {
public:
    explicit CameraDebug(const char* name);
    ~CameraDebug() override {}
    void Update(bool paused) override;
};
