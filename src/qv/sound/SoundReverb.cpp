// Reverb on auxiliary bus A, with the effects library's memory in a pool of
// its own.
#include <cstring>

#include "platform/AX.h"
#include "platform/AXFX.h"
#include "qv/core/QVHeap.h"
#include "qv/sound/SoundInternal.h"

// Runs one of two reverb effects on the auxiliary bus, chosen by s_ReverbMode, and gives the
// effects library its memory from a fixed pool through SoundAlloc and SoundFree. SoundReverb_Init
// must come first, since it sets up the pool and hooks. Sound_SetReverb then passes the settings
// to the library and registers the callback through which the mixer hands over the bus.
QVMemoryPoolManager gReverbPool;

namespace {

const u32 kReverbPoolSize = 177920;

// The reverb's own state.
struct ReverbState {
    AXFX_REVERBSTD_EXP reverbStd;
    AXFX_REVERBSTD_EXP_DPL2 reverbDpl2;
    void* poolMemory = nullptr;
};
ReverbState sReverb;

template <class R>
void SetDefaults(R* r) {
    // Clears the library's own fields too, so this is only for a block that the library has not
    // set up yet. SetPreset leaves those fields alone.
    memset(r, 0, sizeof *r);
    r->earlyMode = 5;
    r->preDelayTimeMax = 0.05f;
    r->preDelayTime = 0.03f;
    r->fusedMode = 0;
    r->fusedTime = 1.5f;
    r->coloration = 0.5f;
    r->damping = 0.5f;
    r->earlyGain = 0.0f;
    r->fusedGain = 0.5f;
    r->busIn = nullptr;
    r->busOut = nullptr;
    r->outGain = 1.0f;
    r->sendGain = 0.0f;
}

template <class R>
void SetPreset(R* r, const Wii_ReverbParams& p, f32 volume) {
    r->earlyMode = p.earlyMode;
    r->preDelayTimeMax = p.preDelayTimeMax;
    r->preDelayTime = p.preDelayTime;
    r->fusedMode = p.fusedMode;
    r->fusedTime = p.fusedTime;
    r->coloration = p.coloration;
    r->damping = p.damping;
    r->earlyGain = p.earlyGain;
    r->fusedGain = p.fusedGain;
    r->busIn = nullptr;
    r->busOut = nullptr;
    r->outGain = volume;
    r->sendGain = 0.0f;
}

// Picks the block by the current s_ReverbMode, so the mode must still be the one the reverb was
// set up with.
void ShutdownReverb() {
    if (s_ReverbMode) AXFXReverbStdExpShutdownDpl2(&sReverb.reverbDpl2);
    else AXFXReverbStdExpShutdown(&sReverb.reverbStd);
    AXRegisterAuxACallback(nullptr, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The reverb pool

void* SoundAlloc(u32 size) { return size > 0x7FFFFFFFu ? nullptr : gReverbPool.MemAlloc((s32)size); }
void SoundFree(void* p) { gReverbPool.MemFree(p); }

void Sound_ReverbCallbackStd(void* data, void* context) {
    AXFXReverbStdExpCallback((AXFX_BUFFERUPDATE*)data, (AXFX_REVERBSTD_EXP*)context);
}

void Sound_ReverbCallbackDpl2(void* data, void* context) {
    AXFXReverbStdExpCallbackDpl2((AXFX_BUFFERUPDATE_DPL2*)data, (AXFX_REVERBSTD_EXP_DPL2*)context);
}

// A null preset turns the reverb off. Otherwise both blocks take the preset, but only the one for
// the current mode reaches the library. The result is 0 either way.
s32 Sound_SetReverb(const Wii_ReverbParams* preset, f32 volume) {
    if (!preset) {
        ShutdownReverb();
        return 0;
    }
    SetPreset(&sReverb.reverbStd, *preset, volume);
    SetPreset(&sReverb.reverbDpl2, *preset, volume);
    if (s_ReverbMode) {
        AXFXReverbStdExpSettingsDpl2(&sReverb.reverbDpl2);
        AXRegisterAuxACallback(Sound_ReverbCallbackDpl2, &sReverb.reverbDpl2);
    } else {
        AXFXReverbStdExpSettings(&sReverb.reverbStd);
        AXRegisterAuxACallback(Sound_ReverbCallbackStd, &sReverb.reverbStd);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down (from Sound_InitModule / Sound_DeinitModule)

void SoundReverb_Init() {
    sReverb.poolMemory = QVHeap::Current()->TAlloc((int)kReverbPoolSize, __FILE__, __LINE__, false);
    gReverbPool.Init(sReverb.poolMemory, kReverbPoolSize, "Reverb");
    AXFXSetHooks(SoundAlloc, SoundFree);
    AXRegisterAuxACallback(nullptr, nullptr);
    SetDefaults(&sReverb.reverbStd);
    SetDefaults(&sReverb.reverbDpl2);
}

void SoundReverb_Deinit() {
    // The library returns its memory through SoundFree during shutdown, so the pool and the hooks
    // must still be in place here.
    ShutdownReverb();
    if (sReverb.poolMemory) QVHeap::Main()->TFree(sReverb.poolMemory, __FILE__, __LINE__);
    sReverb.poolMemory = nullptr;
    gReverbPool.Deinit();
    AXFXSetHooks(nullptr, nullptr);
}

