#pragma once
// The nunchuk's swing detector: the remote's rules on the extension's
// accelerometer, with its own rest band and axis scales.
#include "game/GameUser/WiiController.h"

class NunChuck : public WiiController {
public:
    float wait;

    void Init(QVInputDevices device, GameInput* input) override;
    void GetAcceleration(QVVector3& out) override;
    bool GetAccelerationSample(int n, QVVector3& out) override;
};
