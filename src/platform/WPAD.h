#pragma once
// Remote-controller library: only the remote speaker so far. Commands
// complete at once and call their callback under the interrupt lock.
#include "platform/Types.h"

#define WPAD_MAX_CONTROLLERS 4

#define WPAD_ERR_NONE 0
#define WPAD_ERR_NO_CONTROLLER (-1)
#define WPAD_ERR_BUSY (-2)

#define WPAD_SPEAKER_OFF 0
#define WPAD_SPEAKER_ON 1
#define WPAD_SPEAKER_MUTE 2
#define WPAD_SPEAKER_UNMUTE 3
#define WPAD_SPEAKER_PLAY 4

typedef void (*WPADCallback)(s32 chan, s32 result);

s32 WPADControlSpeaker(s32 chan, u32 command, WPADCallback callback);
BOOL WPADCanSendStreamData(s32 chan);
s32 WPADSendStreamData(s32 chan, void* p, u16 len);

// ---- host ---------------------------------------------------------------
// Remotes start disconnected.
void WPADHostSetConnected(s32 chan, bool connected);
bool WPADHostIsConnected(s32 chan);
// Speaker state: on, playing, muted.
bool WPADHostSpeakerOn(s32 chan);
bool WPADHostSpeakerPlaying(s32 chan);
bool WPADHostSpeakerMuted(s32 chan);
// Stream packets and bytes received by a remote's speaker since the reset.
int WPADHostSpeakerPackets(s32 chan);
int WPADHostSpeakerBytes(s32 chan);
// Forgets every remote's state.
void WPADHostReset();
