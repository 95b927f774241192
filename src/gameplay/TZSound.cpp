#include "gameplay/TZSound.h"

#include "qv/core/Debug.h"

int TZSound_Play3D(int, QVVector3*, unsigned int, float, bool) {
    PLACEHOLDER();
    return -1;
}
