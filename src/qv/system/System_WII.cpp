// The console side of the program: power and reset buttons, the ways out of
// the program, the remote library's memory and the home-button hooks.
#include <cstdlib>

#include "platform/DVD.h"
#include "platform/GX.h"
#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/system/System.h"
#include "qv/sound/Sound.h"
#include "qv/video/Video.h"

extern QVHeap gMem2Heap;

void System_Blackout() {
    VISetBlack(TRUE);
    VISetGamma(VI_GM_1_0);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    VIFlush();
}

// The console suspends the main thread here. On the host the callbacks come
// in on the main thread itself, so the main thread is held by the idle
// function instead: at its next wait it stays in the disc-error watch,
// which carries out the power-off or reset.
namespace {

void HoldMainThread() {
    if (!initialisationComplete && !bMainThreadSuspended) bMainThreadSuspended = true;
}

}  // namespace

void System_Power() {
    gSystemPowerOff = true;
    HoldMainThread();
}

void System_Reset() {
    gSystemReset = true;
    HoldMainThread();
}

void System_LeaveForReset() {
    static DVDCommandBlock block;
    bool checkStarted = DVDCheckDiskAsync(&block, nullptr) != FALSE;
    System_Blackout();
    if (checkStarted) OSRestart(0);
    OSReturnToMenu();
}

void System_DoReset(bool toMenu, bool leave, bool shutSound) {
    if (!toMenu && !leave) {
        GXDrawDone();
        VISetBlack(TRUE);
        VIFlush();
        VIWaitForRetrace();
        Video_DeinitModule();
        if (shutSound) {
            resetSoundDeinit = true;
            Sound_DeinitModule();
        }
        OSRestart(0);
    }
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    if (shutSound) {
        resetSoundDeinit = true;
        Sound_DeinitModule();
    }
    if (toMenu) OSReturnToMenu();
    OSReturnToDataManager();
}

void* WPadAllocator(u32 size) {
    gMem2Heap.Push();
    void* p = QVHeap::Current() ? QVH_ALLOC((int)size, __FILE__, __LINE__) : malloc(size);
    QVHeap::Pop();
    return p;
}

u8 WPadFree(void* p) {
    QVHeap::FreeFromAnyHeap(p, __FILE__, __LINE__);
    return 1;
}

namespace {
bool sSavedLockTo30 = false;
}

// The home-button menu is never drawn at a rate locked to 30 frames a second.
void System_ActivateHBMCallback() {
    sSavedLockTo30 = gQVDefaults.sys.lockTo30;
    gQVDefaults.sys.lockTo30 = false;
}

void System_DeactivateHBMCallback() { gQVDefaults.sys.lockTo30 = sSavedLockTo30; }
