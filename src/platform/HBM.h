#pragma once
// Home-button menu stand-in. The console delivers the menu as a module loaded
// at run time; the host links a small menu of its own instead, reached through
// the same eleven functions, found by name with HBMHostFindSymbol.
//
// The menu: it fades in, offers three buttons (back to the game, return to
// the console's menu, reset), moved between with left/right or the pointer
// and chosen with A; Home or B means back to the game. A choice fades the
// menu out, and only then does HBMGetSelectBtnNum report it.
#include "platform/Types.h"

struct KPADStatus;

struct HBMVec2 {
    f32 x, y;
};

struct HBMDataInfo {
    void* layoutBuf;
    void* spkSeBuf;
    void* msgBuf;
    void* configBuf;
    void* mem;
    void* sound_callback;
    int backFlag;  // 0: the game's picture is drawn behind the menu
    int region;
    int cursor;
    int messageFlag;
    u32 configBufSize;
    u32 memSize;
    f32 frameDelta;  // menu time units per frame
    HBMVec2 adjust;
    void* pAllocator;
};

struct HBMKPadData {
    KPADStatus* kpad;  // null: no remote
    HBMVec2 pos;       // pointer position, -1 to 1
    u32 use_devtype;
};

#define HBM_MAX_REMOTES 4
struct HBMControllerData {
    HBMKPadData wiiCon[HBM_MAX_REMOTES];
};

enum HBMSelectBtnNum {
    HBM_SELECT_NULL = -1,
    HBM_SELECT_HOMEBTN = 0,  // back to the game
    HBM_SELECT_BTN1 = 1,     // return to the console's menu
    HBM_SELECT_BTN2 = 2,     // reset
    HBM_SELECT_BTN3 = 3,
    HBM_SELECT_BTN4 = 4,
};

// Menu time units a fade takes (a frame is `frameDelta` units).
#define HBM_FADE_UNITS 12.0f

void HBMCreate(const HBMDataInfo* info);
void HBMDelete();
void HBMInit();
// 1: laid out for 16:9, 0: for 4:3.
void HBMSetAdjustFlag(BOOL wide);
void HBMCreateSound(void* soundData, void* buffer, u32 size);
void HBMDeleteSound();
void HBMUpdateSound();
// Advances the menu by one frame with the remotes' data.
int HBMCalc(const HBMControllerData* controllers);
void HBMDraw();
int HBMGetSelectBtnNum();
BOOL HBMIsReassignedControllers();

// ---- host controls ------------------------------------------------------
// The address of one of the functions above by its name, or null.
void* HBMHostFindSymbol(const char* name);
struct HBMHostState {
    bool created;
    bool soundOn;
    bool wide;
    int cursor;      // 0 back, 1 console menu, 2 reset
    float alpha;     // 0 to 1: how far faded in
    int draws;       // HBMDraw calls since HBMCreate
    int soundFrames; // HBMUpdateSound calls since HBMCreateSound
    HBMDataInfo info;
};
const HBMHostState* HBMHostGetState();
void HBMHostReset();
