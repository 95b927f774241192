#pragma once
// The gameplay layer's sounds.
#include "qv/math/QVVector3.h"

// Plays the sound event with that id at the position; the voice handle, or -1
// when the id names no sound event or the position is out of its range.
int TZSound_Play3D(int soundId, QVVector3* position, unsigned int flags, float volume, bool loop);
