#pragma once
// Swing detection for one motion device: the accelerometer readings of a
// remote or a nunchuk are turned, frame by frame, into a swing direction that
// the action mapper (GameInput) reads as the swing and melee actions.
#include "qv/input/QVInput.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class PlayerActor;
class GameInput;

enum SwingDirection {
    SD_None = -1,
    SD_Right = 0,
    SD_Down = 1,
    SD_Left = 2,
    SD_Up = 3,
    SD_Forward = 4,
    SD_Backward = 5,
    SD_Count = 6,
};

enum ControllerType {
    Controller_None = 0,
    Controller_WiiMote = 1,
    Controller_NunChuck = 2,
};

// One acceleration peak of a direction: detected for 0.1 s after it was
// (re)started; its life keeps counting after that.
struct InputPeaks {
    bool bPeakDetected;
    float fLife;
};

// The last three per-frame readings in a ring.
struct VectorHistory {
    int historyHeadIndex;
    int historyCount;
    bool historyValid;
    QVVector3 history[3];

    void StoreHistory(QVVector3 v) { history[historyHeadIndex] = v; }
    void IncrementIndex() {
        historyHeadIndex = (historyHeadIndex + 1) % 3;
        if (historyCount < 3) historyCount++;
    }
};

constexpr int kWiiAccelHistory = 30;
constexpr int kWiiAccelDown = 4;

class WiiController {
public:
    QVVector3 vAcceleration[kWiiAccelHistory];
    int iAccelIndex;
    int iAccelSamples;
    QVVector3 vAccelerationDown[kWiiAccelDown];
    QVVector3 vAvgAccelDown;  // the gravity direction
    int iDownIndex;
    float fMaxCentrifugal;
    float fExclusiveDirectionTestTime;
    float fDelayAfterSwingTimer;
    float fTimerSinceSwing;
    bool bSwingInProgress;
    SwingDirection eLastSwingDirection;
    SwingDirection eExculsiveDirection;
    SwingDirection eCurrentSwingDirection;
    QVInputDevices controller;
    float fMagnitudeDownMin, fMagnitudeDownMax;  // a sample strictly between counts as taken at rest
    float fCentrifugal_minSwingAmt;
    float fCentrifugal_incr;
    float fNonCentrifugalThreshold;
    float fNonCentrifugalThreshold_UpDown;
    unsigned long long controlAbilities;
    unsigned long long controlFlags;
    ControllerType controllerType;
    PlayerActor* pOwner;  // the actor the detector was last updated for
    GameInput* pInput;
    VectorHistory accelHistory;
    Matrix avgOrientation;
    float fBlockTimer;
    bool bThrewWhileADown;
    InputPeaks inputDetection[SD_Count];
    int iLastInputDirection;  // a SwingDirection; what GetSwingDirection answers
    float fLastInputDirectionTime;
    QVVector3 vDirMultiplier;

    virtual ~WiiController() {}
    virtual void Init(QVInputDevices device, GameInput* input);
    virtual void Deinit();
    // Once a frame, before the brain reads the actions.
    virtual void UpdateController(PlayerActor* actor);
    // The alternative detector: this frame's samples, gravity removed, into
    // the ring; a rise of the z deviation above the adaptive threshold is a
    // swing, classified from the ring. The frame update does not run it.
    virtual void DetectSwingDirection();
    virtual void DetectSwingDirection2();
    virtual void GetAcceleration(QVVector3& out);
    virtual int GetSwingDirection() { return iLastInputDirection; }
    // Sample n of this frame; false when it is not valid.
    virtual bool GetAccelerationSample(int n, QVVector3& out);
    virtual void SetSwingDirection(SwingDirection) {}

    // The gravity estimate from this frame's samples taken at rest.
    void UpdateAverageAcceleration();
    // One sample into the gravity estimate when taken at rest; true when it was.
    bool AddRestSample(const QVVector3& sample);
    // The alternative detector's direction for the rise just seen, or SD_None.
    SwingDirection ClassifySwing(float deviation, float size);
    void DoInputIfLastWasHoriz();
    void DoInputIfLastWasVert();
    void DoInputIfLastWasUnknown();
};
