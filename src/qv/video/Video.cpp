/*
 * Stub bodies for part of the movie interface: each runs PLACEHOLDER, and the disc-state query
 * answers 0, VIDEO_DISC_OK.
 */
#include "qv/video/Video.h"
#include "qv/core/Debug.h"

void Video_InitModule() { PLACEHOLDER(); }
void Video_DeinitModule() { PLACEHOLDER(); }
void VideMute(bool) { PLACEHOLDER(); }
int Video_GetDiscErrorState() {
    PLACEHOLDER();
    return 0;
}
void Video_SetDiscErrorState(int) { PLACEHOLDER(); }
