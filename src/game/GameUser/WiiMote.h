#pragma once
// The remote's swing detector, which also smooths the pointer position.
#include "game/GameUser/WiiController.h"

class WiiMote : public WiiController {
public:
    QVVector3 DPDHistory[3];
    int currDPDHistory;
    QVVector3 vLastDPDScreenPos;
    QVVector3 vLastDPDUpVector;

    void Init(QVInputDevices device, GameInput* input) override;
    // The pointer position; unchanged while the sensor bar is out of view.
    // Smoothed, small jitter is damped and moves of 0.2 or more pass through.
    QVVector3& GetDPDPosition(bool smooth);
    void GetAvgDPDHistory(QVVector3& out);
    void InsertDPDHistory(const QVVector3& pos);
};
