/*
 * Defines the frame loop's shared globals, starting with 60 Hz timing.
 */
#include "qv/core/FrameGlobals.h"

bool gSystemPowerOff = false;
bool gSystemReset = false;
float gUpdateTimeDelta = 1.0f / 60.0f;
int gFrameCounter = 0;
int gDrawCounter = 0;

Display gDisplay = {1, 0, 60.0f, 1.0f / 60.0f};
