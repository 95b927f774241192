/*
 * Feeds the inherited swing logic from the second accelerometer by overriding both read methods,
 * and gives it its own limits in Init.
 */
#include "game/GameUser/NunChuck.h"

void NunChuck::Init(QVInputDevices device, GameInput* input) {
    // The base Init runs first, so the values set below replace its own.
    WiiController::Init(device, input);
    fMagnitudeDownMin = 0.9f;
    fMagnitudeDownMax = 1.1f;
    fCentrifugal_minSwingAmt = 0.45f;
    fCentrifugal_incr = 0.45f;
    fNonCentrifugalThreshold = 0.4f;
    fNonCentrifugalThreshold_UpDown = 0.45f;
    controllerType = Controller_NunChuck;
    vDirMultiplier = QVVector3(1.45f, 1.6f, 1.35f);
    wait = 0.0f;
}

void NunChuck::GetAcceleration(QVVector3& out) { QVInput_GetAcceleration2(controller, &out); }

bool NunChuck::GetAccelerationSample(int n, QVVector3& out) {
    return QVInput_GetAcceleration2Sample(controller, n, &out);
}
