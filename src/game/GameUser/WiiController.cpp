/*
 * Turns the accelerometer readings of one motion device into a swing direction, once a frame.
 * UpdateController stores the reading, runs the timers and calls DetectSwingDirection2, which ages
 * the per-direction peaks and picks limits and a test order from the direction accepted last.
 * RunPeakTests then lets the first matching axis decide and writes the shared peak records and the
 * last direction, which steer the next frame. DetectSwingDirection and ClassifySwing form a
 * second, self-contained detector that works on a ring of samples with gravity removed; both
 * detectors feed the same gravity estimate through AddRestSample.
 */
#include "game/GameUser/WiiController.h"

#include <algorithm>
#include <cmath>

#include "game/GameUser/PlayerActor.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"

namespace {

const float kPeakTime = 0.1f;            // a peak blocks the crossing directions this long
const float kReversalTime = 0.225f;      // a same-sign peak until then reads as the opposite direction
const float kFollowUpTime = 0.1f;        // the follow-up tests apply this long after a direction

enum PeakTestId { PT_YNeg, PT_YPos, PT_XNeg, PT_XPos, PT_ZNeg, PT_ZPos };

struct PeakTest {
    int axis;  // 0 x, 1 y, 2 z
    bool positive;
    SwingDirection dir;
    SwingDirection opposite;  // SD_None: no reversal on this axis
    unsigned int guard;       // bit d: peak d must not be detected
};

// SD_None is -1 and must not come in here, since a shift by a negative count is undefined.
constexpr unsigned int Bit(SwingDirection d) { return 1u << d; }

// Rows stand in the order of PeakTestId, because the id indexes this table and the limits alike. A
// guard never holds the row's own direction, so a pulse that lasts several frames keeps passing
// its own test.
const PeakTest kTests[6] = {
    {1, false, SD_Up, SD_Down, Bit(SD_Down) | Bit(SD_Left) | Bit(SD_Right) | Bit(SD_Forward)},
    {1, true, SD_Down, SD_Up, Bit(SD_Up) | Bit(SD_Left) | Bit(SD_Right) | Bit(SD_Forward)},
    {0, false, SD_Left, SD_Right, Bit(SD_Right) | Bit(SD_Up) | Bit(SD_Down) | Bit(SD_Forward)},
    {0, true, SD_Right, SD_Left, Bit(SD_Left) | Bit(SD_Up) | Bit(SD_Down) | Bit(SD_Forward)},
    {2, false, SD_Forward, SD_None, Bit(SD_Backward) | Bit(SD_Up) | Bit(SD_Down)},
    {2, true, SD_Backward, SD_None, Bit(SD_Forward) | Bit(SD_Up) | Bit(SD_Down)},
};

// Thresholds per test, indexed by PeakTestId.
struct PeakThresholds {
    float value[6];
};
// Used right after a left or right: the y limits are nearer than in kUnknown (-1.5925 against
// -1.8525), so a turn into up or down needs less force.
const PeakThresholds kHoriz = {{-1.5925f, 0.8775f, -1.4625f, 1.4625f, -1.04f, 1.235f}};
// Used right after an up or down: here the x limits are the nearer ones, 1.2675 against 1.4625.
const PeakThresholds kVert = {{-1.8525f, 1.1375f, -1.2675f, 1.2675f, -1.04f, 1.235f}};
// The limits apply to readings that still contain gravity. From a resting y of -1, Up needs
// another -0.8525 and Down a rise of 2.1375.
const PeakThresholds kUnknown = {{-1.8525f, 1.1375f, -1.4625f, 1.4625f, -1.04f, 1.235f}};

// The order decides when two axes pass at once. With x -1.5 and y -1.6 and no guard set, this
// order with kHoriz gives Up, while kOrderOther with kUnknown gives Left.
const PeakTestId kOrderHoriz[6] = {PT_YNeg, PT_YPos, PT_XNeg, PT_XPos, PT_ZNeg, PT_ZPos};
const PeakTestId kOrderOther[6] = {PT_XNeg, PT_XPos, PT_YNeg, PT_YPos, PT_ZNeg, PT_ZPos};

float Axis(const QVVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Runs the six tests in order on a; the first whose condition and guard
// hold decides. False when none does.
bool RunPeakTests(WiiController* c, const QVVector3& a, const PeakThresholds& limits, const PeakTestId (&order)[6]) {
    for (PeakTestId id : order) {
        const PeakTest& t = kTests[id];
        const float v = Axis(a, t.axis);
        const float limit = limits.value[id];
        // A value exactly on the limit is no peak.
        if (t.positive ? !(v > limit) : !(v < limit)) continue;
        bool blocked = false;
        for (int d = 0; d < SD_Count; d++)
            if ((t.guard & (1u << d)) && c->inputDetection[d].bPeakDetected) blocked = true;
        // A blocked test does not end the search; a later axis may still decide.
        if (blocked) continue;
        InputPeaks& peak = c->inputDetection[t.dir];
        SwingDirection accepted = t.dir;
        // The life counts from the first frame of the pulse. Left accepted at 0 s and seen again
        // at 0.15 s is answered as Right; at 0.3 s it is a fresh Left.
        if (t.opposite != SD_None && peak.fLife > kPeakTime && peak.fLife < kReversalTime) {
            // A second pulse of the same sign just after the first: the swing's far end.
            InputPeaks& back = c->inputDetection[t.opposite];
            back.bPeakDetected = true;
            // For an upward pulse read as Down, Down's life runs on, so its flag falls at the next
            // ageing if that life is already past 0.1 s.
            if (id != PT_YNeg) back.fLife = 0.0f;
            accepted = t.opposite;
        } else {
            // The life restarts only when the flag was down. Restarting it in every frame of a
            // long pulse would keep it from ever reaching the reversal window.
            if (!peak.bPeakDetected) peak.fLife = 0.0f;
            peak.bPeakDetected = true;
        }
        c->iLastInputDirection = accepted;
        c->fLastInputDirectionTime = 0.0f;
        return true;
    }
    // One frame without a peak clears the answer, so the follow-up limits apply only when the
    // frame before accepted a direction.
    c->iLastInputDirection = SD_None;
    return false;
}

}  // namespace

// No constructor sets the plain members, so this must run before the first update. The gravity
// ring starts filled with straight down, which gives a usable estimate before the first rest
// sample arrives.
void WiiController::Init(QVInputDevices device, GameInput* input) {
    controller = device;
    pInput = input;
    iAccelIndex = iAccelSamples = iDownIndex = 0;
    fExclusiveDirectionTestTime = fDelayAfterSwingTimer = 0.0f;
    fMaxCentrifugal = 2.0f;
    fTimerSinceSwing = 2.0f;
    fMagnitudeDownMin = 0.8f;
    fMagnitudeDownMax = 1.2f;
    fCentrifugal_minSwingAmt = fCentrifugal_incr = 0.0f;
    fNonCentrifugalThreshold = fNonCentrifugalThreshold_UpDown = 0.0f;
    controlAbilities = controlFlags = 0;
    controllerType = Controller_None;
    pOwner = nullptr;
    accelHistory.historyHeadIndex = accelHistory.historyCount = 0;
    accelHistory.historyValid = false;
    for (QVVector3& h : accelHistory.history) h = QVVector3::zero;
    bSwingInProgress = false;
    eLastSwingDirection = eExculsiveDirection = eCurrentSwingDirection = SD_None;
    for (QVVector3& d : vAccelerationDown) d = QVVector3(0.0f, -1.0f, 0.0f);
    vAvgAccelDown = QVVector3(0.0f, -1.0f, 0.0f);
    for (QVVector3& a : vAcceleration) a = QVVector3::zero;
    avgOrientation.SetIdentity();
    fBlockTimer = 0.0f;
    bThrewWhileADown = false;
    for (InputPeaks& p : inputDetection) p = InputPeaks{false, 0.0f};
    iLastInputDirection = SD_None;
    fLastInputDirectionTime = 0.0f;
    vDirMultiplier = QVVector3(1.0f, 1.0f, 1.0f);
}

void WiiController::Deinit() { accelHistory.historyHeadIndex = accelHistory.historyCount = 0; }

void WiiController::UpdateController(PlayerActor* actor) {
    pOwner = actor;
    QVVector3 a;
    GetAcceleration(a);
    // StoreHistory leaves the head where it is, so during detection the head slot holds this
    // frame's reading; IncrementIndex moves on only afterwards.
    accelHistory.StoreHistory(a);
    if (fExclusiveDirectionTestTime > 0.0f) {
        fExclusiveDirectionTestTime -= gUpdateTimeDelta;
        if (fExclusiveDirectionTestTime <= 0.0f) {
            fExclusiveDirectionTestTime = 0.0f;
            eExculsiveDirection = SD_None;
        }
    }
    fTimerSinceSwing += gUpdateTimeDelta;
    // This timer is meant to run below zero: ClassifySwing reads its negative value as the time
    // since the delay ended.
    fDelayAfterSwingTimer -= gUpdateTimeDelta;
    DetectSwingDirection2();
    accelHistory.IncrementIndex();
}

void WiiController::GetAcceleration(QVVector3& out) { QVInput_GetAcceleration(controller, &out); }

bool WiiController::GetAccelerationSample(int n, QVVector3& out) {
    return QVInput_GetAccelerationSample(controller, n, &out);
}

// Length alone decides whether a sample counts as rest. The newest replaces the oldest of four and
// the normalized sum is the estimate: three of (0,-1,0) and one of (0,0,-1) give about
// (0,-0.95,-0.32).
bool WiiController::AddRestSample(const QVVector3& s) {
    const float len = s.Magnitude();
    if (!(len > fMagnitudeDownMin && len < fMagnitudeDownMax)) return false;
    vAccelerationDown[iDownIndex] = s;
    iDownIndex = (iDownIndex + 1) % kWiiAccelDown;
    QVVector3 sum = QVVector3::zero;
    for (const QVVector3& d : vAccelerationDown) sum += d;
    vAvgAccelDown = QVMath_Normalize(sum);
    TZMath_BuildMatrixFromUp(&avgOrientation, vAvgAccelDown, QVVector3(0.0f, 0.0f, 1.0f));
    return true;
}

void WiiController::UpdateAverageAcceleration() {
    const int count = QVInput_GetAccelerationSampleCount(controller);
    for (int n = 0; n < count; n++) {
        QVVector3 s;
        if (GetAccelerationSample(n, s)) AddRestSample(s);
    }
}

namespace {

// Compared with the components of the unit gravity vector. With y and z both under sin 25, x must
// be at least about 0.80.
const float kSin25 = 0.42261826f, kSin30 = 0.5f, kSin50 = 0.76604444f;
const int kRemoteButtonA = 12, kRemoteButtonB = 15;  // the input layer's remote button states
const unsigned long long kAbilityRemoteSwings = 0x4000;
const unsigned int kSearchBlocksWithRemote = 0x400;

bool ButtonDown(QVInputDevices device, int button) {
    return QVInput_GetState(button, device, nullptr, nullptr) > 0.5f;
}

}  // namespace

// Works on the ring alone, so the caller must have stored the current sample first. The signed
// extremes pick the axis and its sign, with x preferred over y when they are close.
SwingDirection WiiController::ClassifySwing(float deviation, float size) {
    // The ring newest first: the largest x, y and z, the mean planar size of
    // the newest five, and how many of the newest lean forward.
    float bx = 0.0f, by = 0.0f, bz = 0.0f, planar = 0.0f;
    int hardForward = 0, forward = 0;
    bool hardRun = true, run = true;
    for (int k = 0; k < iAccelSamples; k++) {
        const QVVector3& a = vAcceleration[(iAccelIndex - 1 - k + kWiiAccelHistory) % kWiiAccelHistory];
        if (std::fabs(a.x) > std::fabs(bx)) bx = a.x;
        if (std::fabs(a.y) > std::fabs(by)) by = a.y;
        if (std::fabs(a.z) > std::fabs(bz)) bz = a.z;
        // The divisor stays 5 while the ring holds fewer samples, which makes the mean smaller
        // then.
        if (k < 5) planar += std::sqrt(a.x * a.x + a.y * a.y) / 5.0f;
        // Each count is an unbroken run from the newest sample back; the first sample that fails
        // ends it for good.
        hardRun = hardRun && a.z < -0.555f;
        run = run && a.z < -0.05f;
        if (hardRun) hardForward++;
        if (run) forward++;
    }
    // Also true while the delay still runs, as the negated timer is then below zero. With an
    // upward swing's delay of 0.3 s this holds for 0.5 s after the swing.
    const bool upJustEnded = eLastSwingDirection == SD_Up && -fDelayAfterSwingTimer < 0.2f;
    if (hardForward >= 5 && forward >= 16 && !(deviation > 1.25f || planar > 1.25f) &&
        std::fabs(bx) + 0.5f > std::fabs(by) && !(vAvgAccelDown.z > kSin50) && !upJustEnded)
        return SD_Forward;
    if (!(deviation > 0.0f)) return SD_None;
    // x wins unless y leads by 0.1 or more: 1.0 against 1.05 is still sideways. A by of zero
    // always leaves through this branch.
    if (std::fabs(bx) + 0.1f > std::fabs(by)) {
        if (size >= fNonCentrifugalThreshold && bx != 0.0f) return bx < 0.0f ? SD_Left : SD_Right;
        return SD_None;
    }
    if (size < fNonCentrifugalThreshold_UpDown) return SD_None;
    // With by -1.5, a bz of 0.8 gives the ratio 0.53 and Up, a bz of 1.0 gives 0.67 and Down.
    // Whatever is not Up here is Down, weaker negative y included.
    const bool up = by < -2.0f || (by < -1.25f && std::fabs(bz) / std::fabs(by) < 0.6f);
    return up ? SD_Up : SD_Down;
}

// It feeds the gravity estimate itself, so running it in the same frame as DetectSwingDirection2
// would enter the rest samples twice.
void WiiController::DetectSwingDirection() {
    // The remote is held level: its block timer runs for an owner that blocks so.
    if (controllerType == Controller_WiiMote && pOwner && (pOwner->SearchMask() & kSearchBlocksWithRemote)) {
        // A running timer gets the wider limit, so a small wobble near 25 degrees does not reset
        // it.
        const float limit = fBlockTimer > 0.0f ? kSin30 : kSin25;
        if (std::fabs(vAvgAccelDown.y) < limit && std::fabs(vAvgAccelDown.z) < limit) fBlockTimer += gUpdateTimeDelta;
        else fBlockTimer = 0.0f;
    }
    if (bSwingInProgress && fDelayAfterSwingTimer <= 0.0f) bSwingInProgress = false;
    // Oldest sample first, so that the ring's newest entry is the latest.
    for (int n = QVInput_GetAccelerationSampleCount(controller) - 1; n >= 0; n--) {
        QVVector3 s;
        if (!GetAccelerationSample(n, s)) continue;
        AddRestSample(s);
        const QVVector3 moved = s - vAvgAccelDown;
        vAcceleration[iAccelIndex] = moved;
        iAccelIndex = (iAccelIndex + 1) % kWiiAccelHistory;
        if (iAccelSamples < kWiiAccelHistory) iAccelSamples++;
        const float deviation = s.z - vAvgAccelDown.z;
        // During a swing the samples still fill the ring, but neither the threshold nor the
        // direction changes.
        if (bSwingInProgress) continue;
        // With the remote's 0.45 for step and floor: from 2.0, a deviation of 0.3 lowers the
        // threshold to 0.75, then 0 lowers it to 0.45, and a swing now needs more than 0.9. Values
        // inside the band leave it alone.
        if (!(deviation > fMaxCentrifugal + fCentrifugal_incr)) {
            // Below the band the threshold follows the deviation down to its floor.
            if (deviation < fMaxCentrifugal - fCentrifugal_incr)
                fMaxCentrifugal = std::max(fCentrifugal_minSwingAmt, deviation + fCentrifugal_incr);
            continue;
        }
        SwingDirection d = ClassifySwing(deviation, moved.Magnitude());
        // An unclassified rise starts no swing and keeps the threshold, so the next sample may try
        // again.
        if (d == SD_None) continue;
        if (fExclusiveDirectionTestTime > 0.0f && eExculsiveDirection != SD_None && d != eExculsiveDirection) continue;
        if (controllerType == Controller_WiiMote) {
            if (!(controlAbilities & kAbilityRemoteSwings)) continue;
            // B alone suppresses an upward swing; the others are suppressed only while A and B are
            // held together.
            if (d == SD_Up ? ButtonDown(controller, kRemoteButtonB)
                           : ButtonDown(controller, kRemoteButtonA) && ButtonDown(controller, kRemoteButtonB))
                continue;
        }
        eLastSwingDirection = d;
        fTimerSinceSwing = 0.0f;
        // The next swing must exceed this one by the step, unless the deviation falls below the
        // band first.
        fMaxCentrifugal = deviation;
        bSwingInProgress = true;
        fDelayAfterSwingTimer = d == SD_Forward ? 0.8f : 0.3f;
        SetSwingDirection(d);
    }
}

// Ageing comes before the tests, so a peak found now keeps life 0 until the next frame.
void WiiController::DetectSwingDirection2() {
    UpdateAverageAcceleration();
    for (InputPeaks& p : inputDetection) {
        p.fLife += gUpdateTimeDelta;
        // Only the flag falls; the life goes on, because the reversal window opens just where the
        // flag ends.
        if (p.bPeakDetected && p.fLife > kPeakTime) p.bPeakDetected = false;
    }
    fLastInputDirectionTime += gUpdateTimeDelta;
    const bool recent = fLastInputDirectionTime < kFollowUpTime;
    if (recent && (iLastInputDirection == SD_Left || iLastInputDirection == SD_Right))
        DoInputIfLastWasHoriz();
    else if (recent && (iLastInputDirection == SD_Up || iLastInputDirection == SD_Down))
        DoInputIfLastWasVert();
    else
        DoInputIfLastWasUnknown();
    // The time was advanced above, so with a nonzero frame time it is exactly zero only if a test
    // accepted a direction in this frame.
    if (fLastInputDirectionTime == 0.0f) SetSwingDirection((SwingDirection)iLastInputDirection);
}

void WiiController::DoInputIfLastWasHoriz() {
    QVVector3 a;
    GetAcceleration(a);
    RunPeakTests(this, a, kHoriz, kOrderHoriz);
}

void WiiController::DoInputIfLastWasVert() {
    QVVector3 a;
    GetAcceleration(a);
    RunPeakTests(this, a * vDirMultiplier, kVert, kOrderOther);
}

void WiiController::DoInputIfLastWasUnknown() {
    QVVector3 a;
    GetAcceleration(a);
    RunPeakTests(this, a * vDirMultiplier, kUnknown, kOrderOther);
}
