#pragma once
// Effects library: the expanded reverb on the auxiliary bus, in a standard
// (stereo) and a Dolby Pro Logic II variant. Its delay memory comes through
// the allocation hooks.
#include "platform/Types.h"

typedef void* (*AXFXAllocFunc)(u32 size);
typedef void (*AXFXFreeFunc)(void* p);

void AXFXSetHooks(AXFXAllocFunc alloc, AXFXFreeFunc free);
void AXFXGetHooks(AXFXAllocFunc* alloc, AXFXFreeFunc* free);

// The bus buffers handed to an auxiliary callback, AX_SAMPLES_PER_FRAME each.
struct AXFX_BUFFERUPDATE {
    s32* left;
    s32* right;
    s32* surround;
};
struct AXFX_BUFFERUPDATE_DPL2 {
    s32* left;
    s32* right;
    s32* leftSurround;
    s32* rightSurround;
};
struct AXFX_BUS {
    s32* left;
    s32* right;
    s32* surround;
};
struct AXFX_BUS_DPL2 {
    s32* left;
    s32* right;
    s32* leftSurround;
    s32* rightSurround;
};

struct AXFXReverbState;

#define AXFX_REVERB_EARLY_MODES 7
#define AXFX_REVERB_FUSED_MODES 6

// User parameters then the effect's own state (set by the library).
struct AXFX_REVERBSTD_EXP {
    u32 earlyMode;
    f32 preDelayTimeMax;  // seconds
    f32 preDelayTime;     // seconds
    u32 fusedMode;
    f32 fusedTime;  // seconds
    f32 coloration;
    f32 damping;
    f32 earlyGain;
    f32 fusedGain;
    AXFX_BUS* busIn;
    AXFX_BUS* busOut;
    f32 outGain;
    f32 sendGain;
    AXFXReverbState* state;
};

struct AXFX_REVERBSTD_EXP_DPL2 {
    u32 earlyMode;
    f32 preDelayTimeMax;
    f32 preDelayTime;
    u32 fusedMode;
    f32 fusedTime;
    f32 coloration;
    f32 damping;
    f32 earlyGain;
    f32 fusedGain;
    AXFX_BUS_DPL2* busIn;
    AXFX_BUS_DPL2* busOut;
    f32 outGain;
    f32 sendGain;
    AXFXReverbState* state;
};

// Applies the settings, taking the delay memory through the hooks (again
// when one is already running). FALSE when a parameter is out of range or
// the memory is not there; the effect then does not run.
BOOL AXFXReverbStdExpSettings(AXFX_REVERBSTD_EXP* reverb);
BOOL AXFXReverbStdExpShutdown(AXFX_REVERBSTD_EXP* reverb);
void AXFXReverbStdExpCallback(AXFX_BUFFERUPDATE* bus, AXFX_REVERBSTD_EXP* reverb);

BOOL AXFXReverbStdExpSettingsDpl2(AXFX_REVERBSTD_EXP_DPL2* reverb);
BOOL AXFXReverbStdExpShutdownDpl2(AXFX_REVERBSTD_EXP_DPL2* reverb);
void AXFXReverbStdExpCallbackDpl2(AXFX_BUFFERUPDATE_DPL2* bus, AXFX_REVERBSTD_EXP_DPL2* reverb);

// Host: the number of bytes the running effect holds (0 when none).
u32 AXFXHostReverbMemory(const AXFXReverbState* state);
