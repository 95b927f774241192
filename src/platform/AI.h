#pragma once
// Audio interface: the output stage behind the voice library.
#include "platform/Types.h"

#define AI_SAMPLERATE_32KHZ 32000

void AIInit(u8* stack);
bool AIIsInit();
u32 AIGetDSPSampleRate();
