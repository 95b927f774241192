/*
 * Holds one global flag, false until set, and its reader.
 */
#include "game/Tools/Vorbulons.h"

bool gVorbulons = false;

bool IsVorbulons() { return gVorbulons; }
