/*
 * Records initialisation and reports a fixed 32 kHz output rate.
 */
#include "platform/AI.h"

namespace {
bool sInit = false;
}

void AIInit(u8*) { sInit = true; }
bool AIIsInit() { return sInit; }
u32 AIGetDSPSampleRate() { return AI_SAMPLERATE_32KHZ; }
