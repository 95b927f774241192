#pragma once
// The game's view of its controllers: which devices are in use, which are
// missing or broken, and which have the attachment they need.
#include "qv/input/QVInput.h"

class GameInput {
public:
    static inline unsigned int activeDevices = 0;
    static inline unsigned int brokenDevices = 0;
    static inline unsigned int validAttachments = 0;

    static void InitModule();
    static void DeinitModule();
    static void UpdateActiveDevices();
    // The lowest device 0..6 both active and broken, or 7 when none is.
    static int GetFirstBrokenDevice();
    // How far the action's control is pressed (0 released, 1 full).
    float GetButtonState(const char* action);
    // Reads the controls of that controller from now on.
    void Init(QVInputDevices device);
    // The value of a numbered game control (0 at rest).
    float ControlGetState(int control) const;
};
