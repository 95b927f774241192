#pragma once
// Full-motion movies: one movie at a time, streamed from the disc file
// "video/%s.bik" through the movie codec, decoded into plane memory of our
// own, kept at the game's volume, dropping frames to keep time, and closed
// and reopened at the same frame around a disc error.
#include "platform/Bink.h"
#include "qv/render/Texture.h"

struct QVMaterial;

struct Video {
    bool playing;
    HBINK bink;  // null while closed
    VideoFrameBuffers fb;
    u32 track;
    QVMaterial* material;
    Texture* texture;
    bool ownsMaterial;
};

enum {
    VIDEO_DISC_OK = 0,
    VIDEO_DISC_READ_ERROR = 1,  // a read error closed the movie
    VIDEO_DISC_BACK = 2,        // the disc is back: reopen
};
// Set to VIDEO_DISC_BACK by the disc-error watch when the disc returns.
extern int Video_BinkDiscErrorState;
int Video_GetDiscErrorState();
void Video_SetDiscErrorState(int state);

#define VIDEO_OPEN_ATTEMPTS 180
#define VIDEO_PATH_SIZE 256
#define VIDEO_MAX_LUMA_PITCH 1024

void Video_InitModule();
void Video_DeinitModule();
Video* Video_CreateStreaming(const char* name, bool loop, int track, void* unused, int unusedSize);
bool Video_Update(Video* video);
void Video_Draw(Video* video, float x0, float y0, float x1, float y1, float z);
void Video_Destroy(Video* video, int* unused);
void Video_Pause(bool pause);
float Video_GetRemainingTime(Video* video);
int Video_GetCurrentFrame(Video* video);
void VideMute(bool mute);

// The codec's volume for a game video volume of 0 to 127.
s32 Video_KitVolume(int videoVolume);
// The path of the movie playing or last opened.
const char* Video_GetPath();
// Draws still to be skipped after a disc error.
int Video_GetBlackFramesToDraw();
