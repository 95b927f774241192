/*
 * Sets the remote's swing thresholds and damps its pointer: a smoothed request blends the new
 * position with the mean of the last three, and the result is kept as the answer while there is no
 * signal.
 */
#include "game/GameUser/WiiMote.h"

namespace {
const float kDPDPassThrough = 0.2f;  // pointer moves this large are not damped
}

void WiiMote::Init(QVInputDevices device, GameInput* input) {
    // Must come first, since the base writes its own defaults into fields set below.
    WiiController::Init(device, input);
    fMagnitudeDownMin = 0.8f;
    fMagnitudeDownMax = 1.2f;
    fCentrifugal_minSwingAmt = 0.45f;
    fCentrifugal_incr = 0.45f;
    fNonCentrifugalThreshold = 0.4f;
    fNonCentrifugalThreshold_UpDown = 0.45f;
    controllerType = Controller_WiiMote;
    fBlockTimer = 1.0f;
    bThrewWhileADown = false;
    vDirMultiplier = QVVector3(1.0f, 1.0f, 1.0f);
    for (QVVector3& h : DPDHistory) h = QVVector3::zero;
    currDPDHistory = 0;
    vLastDPDScreenPos = vLastDPDUpVector = QVVector3::zero;
}

QVVector3& WiiMote::GetDPDPosition(bool smooth) {
    if (!QVInput_HasDPDSignal(controller)) return vLastDPDScreenPos;
    const QVVector3 p = QVInput_GetDPDPosition(controller);
    if (!smooth) {
        vLastDPDScreenPos = p;
        return vLastDPDScreenPos;
    }
    InsertDPDHistory(p);
    QVVector3 avg;
    GetAvgDPDHistory(avg);
    const QVVector3 d = p - avg;
    // On one axis, with 0 and 0 stored and a new 0.1, the mean is 0.033, t is 0.33 and the answer
    // about 0.056.
    float t = d.Magnitude() / kDPDPassThrough;
    if (t > 1.0f) t = 1.0f;
    vLastDPDScreenPos = avg + d * t;
    return vLastDPDScreenPos;
}

void WiiMote::GetAvgDPDHistory(QVVector3& out) {
    out = (DPDHistory[0] + DPDHistory[1] + DPDHistory[2]) * (1.0f / 3.0f);
}

void WiiMote::InsertDPDHistory(const QVVector3& pos) {
    DPDHistory[currDPDHistory] = pos;
    currDPDHistory = (currDPDHistory + 1) % 3;
}
