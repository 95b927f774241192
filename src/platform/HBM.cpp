/*
 * Runs a small menu as a state machine over one shared record, sMenu. HBMCreate fills the record,
 * HBMInit starts the fade in, and HBMCalc then has to be called once a frame to move the fades on
 * and read the remotes. A choice made while the menu is open is held in the record until the fade
 * out ends. The host can read the record at any time, or clear it between runs.
 */
#include "platform/HBM.h"

#include <cstring>

#include "platform/KPAD.h"
#include "platform/WPAD.h"

namespace {

// HBMCalc changes nothing in the closed and done phases, so a finished menu keeps its answer until
// it is initialised, created, deleted or reset again.
enum Phase { PHASE_CLOSED, PHASE_FADE_IN, PHASE_OPEN, PHASE_FADE_OUT, PHASE_DONE };

struct Menu {
    HBMHostState state;
    Phase phase;
    int choice;    // made by the user, reported once faded out
};

Menu sMenu;

// Buttons pressed this frame on one remote.
u32 PressedButtons(const HBMKPadData& pad) { return pad.kpad ? pad.kpad->trig : 0; }

const u32 kLeft = WPAD_BUTTON_LEFT, kRight = WPAD_BUTTON_RIGHT, kB = WPAD_BUTTON_B, kA = WPAD_BUTTON_A,
          kHome = WPAD_BUTTON_HOME;

// Leaving PHASE_OPEN also ends HBMCalc's loop over the remotes, so the first remote to choose in a
// frame wins.
void Choose(int choice) {
    sMenu.choice = choice;
    sMenu.phase = PHASE_FADE_OUT;
}

}  // namespace

void HBMCreate(const HBMDataInfo* info) {
    sMenu = Menu();
    sMenu.state.created = true;
    // The struct is copied, its pointers are not followed. With null info the frame delta stays 0,
    // which HBMCalc counts as 1.
    if (info) sMenu.state.info = *info;
    sMenu.phase = PHASE_CLOSED;
    sMenu.choice = HBM_SELECT_NULL;
}

void HBMDelete() {
    sMenu.state.created = false;
    sMenu.phase = PHASE_CLOSED;
    sMenu.state.alpha = 0.0f;
}

void HBMInit() {
    sMenu.phase = PHASE_FADE_IN;
    sMenu.state.alpha = 0.0f;
    sMenu.state.cursor = 0;
    sMenu.choice = HBM_SELECT_NULL;
}

void HBMSetAdjustFlag(BOOL wide) { sMenu.state.wide = wide != 0; }

void HBMCreateSound(void*, void*, u32) {
    sMenu.state.soundOn = true;
    sMenu.state.soundFrames = 0;
}

void HBMDeleteSound() { sMenu.state.soundOn = false; }

void HBMUpdateSound() {
    if (sMenu.state.soundOn) sMenu.state.soundFrames++;
}

int HBMCalc(const HBMControllerData* controllers) {
    if (!sMenu.state.created) return HBM_SELECT_NULL;
    // With a delta of 1 the step is 1/12, about twelve calls for a fade; with 2, about six. A
    // delta of 0 or less would never end the fade, hence the fallback.
    float step = (sMenu.state.info.frameDelta > 0.0f ? sMenu.state.info.frameDelta : 1.0f) / HBM_FADE_UNITS;
    switch (sMenu.phase) {
    case PHASE_FADE_IN:
        sMenu.state.alpha += step;
        if (sMenu.state.alpha >= 1.0f) {
            sMenu.state.alpha = 1.0f;
            sMenu.phase = PHASE_OPEN;
        }
        break;
    case PHASE_OPEN:
        for (int i = 0; controllers && i < HBM_MAX_REMOTES && sMenu.phase == PHASE_OPEN; i++) {
            const HBMKPadData& pad = controllers->wiiCon[i];
            if (!pad.kpad) continue;
            u32 pressed = PressedButtons(pad);
            // The pointer, when it sees the sensor bar, picks the button under it.
            if (pad.kpad->dpd_valid_fg > 0)
                sMenu.state.cursor = pad.pos.x < -1.0f / 3 ? 0 : pad.pos.x < 1.0f / 3 ? 1 : 2;
            // The pointer has already moved the cursor, so A takes the button under it. Home and B
            // win over the other buttons pressed in the same frame.
            if (pressed & (kHome | kB)) {
                Choose(HBM_SELECT_HOMEBTN);
            } else if (pressed & kLeft) {
                // Adding 2 modulo 3 steps left without going negative: 0 wraps to 2.
                sMenu.state.cursor = (sMenu.state.cursor + 2) % 3;
            } else if (pressed & kRight) {
                sMenu.state.cursor = (sMenu.state.cursor + 1) % 3;
            } else if (pressed & kA) {
                Choose(sMenu.state.cursor);
            }
        }
        break;
    case PHASE_FADE_OUT:
        sMenu.state.alpha -= step;
        if (sMenu.state.alpha <= 0.0f) {
            sMenu.state.alpha = 0.0f;
            sMenu.phase = PHASE_DONE;
        }
        break;
    default:
        break;
    }
    return HBMGetSelectBtnNum();
}

void HBMDraw() {
    if (!sMenu.state.created) return;
    sMenu.state.draws++;
}

int HBMGetSelectBtnNum() { return sMenu.phase == PHASE_DONE ? sMenu.choice : HBM_SELECT_NULL; }

BOOL HBMIsReassignedControllers() { return FALSE; }

// Names must match exactly, and the caller has to cast the address back to the function's own type
// before calling it.
void* HBMHostFindSymbol(const char* name) {
    struct Symbol {
        const char* name;
        void* address;
    } static const symbols[] = {
        {"HBMCalc", (void*)&HBMCalc},
        {"HBMCreate", (void*)&HBMCreate},
        {"HBMCreateSound", (void*)&HBMCreateSound},
        {"HBMDelete", (void*)&HBMDelete},
        {"HBMDeleteSound", (void*)&HBMDeleteSound},
        {"HBMDraw", (void*)&HBMDraw},
        {"HBMGetSelectBtnNum", (void*)&HBMGetSelectBtnNum},
        {"HBMInit", (void*)&HBMInit},
        {"HBMIsReassignedControllers", (void*)&HBMIsReassignedControllers},
        {"HBMSetAdjustFlag", (void*)&HBMSetAdjustFlag},
        {"HBMUpdateSound", (void*)&HBMUpdateSound},
    };
    if (!name) return nullptr;
    for (const Symbol& s : symbols)
        if (strcmp(s.name, name) == 0) return s.address;
    return nullptr;
}

const HBMHostState* HBMHostGetState() { return &sMenu.state; }

void HBMHostReset() { sMenu = Menu(); }
