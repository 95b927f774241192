#pragma once
// Movie playback.
void Video_InitModule();
void Video_DeinitModule();
void VideMute(bool mute);
// 1 when a disc error hit a playing movie; the disc-error watch sets 2 once
// the disc is back.
int Video_GetDiscErrorState();
void Video_SetDiscErrorState(int state);
