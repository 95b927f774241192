#pragma once
// The developer's fly camera: while off it shadows the player camera; while
// on (CF_Active) it is the camera drawn and its Free, Orbit or Manual state
// moves it.
//
// Its switch is the developer's second remote, and only when the game's
// command line holds "DebugCamera": the remote's "1" switches the camera on
// and off, its "2" steps its state (Free, Orbit, Manual, then Free again).
// The Free state flies with the free-camera controls of the first remote
// ("freeCameraMoveUp" and the others of "controls.ini").
#include "game/Camera/Camera.h"

class CameraDebug : public Camera {
public:
    explicit CameraDebug(const char* name);
    ~CameraDebug() override {}
    void Update(bool paused) override;

    // The developer's switch: on/off and the next state, read once a frame.
    void ReadSwitch(bool toggle, bool nextState);

private:
    bool m_bSwitchable = false;  // "DebugCamera" on the command line
};
