/*
 * Turns the input of two controllers into menu presses, auto-repeating directions and pointer
 * positions, and swaps button tags in text for icon glyphs. UIControls_Setup ties a tracker to
 * each device and must run first; UIControls_Update then refreshes both trackers, and the query
 * functions and UIControls_Draw read what it left. The trackers, current controller, cursor and
 * icon buffer live in one shared record. A direction press lasts until the next update, so it
 * should be read once per update.
 */
#include "ui/UIControls.h"

#include <cmath>
#include <cstring>

#include "qv/core/FrameGlobals.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/system/Display.h"

namespace {

// The controls' one state record.
struct UIControlsState {
    UIInputTracker allControllers[2];
    int currentController = 0;
    UICursor* gCursor = nullptr;
    bool bRumble = true;
    char iconBuffer[UI_ICON_BUFFER_SIZE];
};
UIControlsState gControls;

// Values other than 0 and 1 mean the current controller, so the result stays inside
// allControllers. The pointer functions differ: there such a value means both controllers.
int Index(int controller) { return controller == 0 || controller == 1 ? controller : gControls.currentController; }

// Tag names and the glyph of each, tested in this order.
const char* const pUIInput_StringToCatch[] = {"Select", "L3", "R3",   "Start",  "Up",      "Right", "Down", "Left",
                                              "L2",     "R2", "L1",   "R1",     "Back",    "Circle", "Confirm", "Skip"};
// Paired by position with the names above: "Confirm" is entry 14 and gives 'A'. Both tables must
// keep the same order and the 16 entries the parser loops over.
const char pUITools_StringsSwapTo[] = {'O', 'E', 'I', 'L', 'J', 'P', 'M', 'N', 'D', 'H', 'C', 'G', 'B', 'F', 'A', 'K'};

}  // namespace

TZInput* UIInput(int controller) { return &gControls.allControllers[Index(controller)].controller; }
UIInputTracker* UITracker(int controller) { return &gControls.allControllers[Index(controller)]; }
void UIControls_SetDevice(QVInputDevices device) { gControls.currentController = device == QVIDEV_Joy1 ? 1 : 0; }
int UIControls_GetDeviceNumber() { return gControls.currentController; }

// ---- trackers ---------------------------------------------------------------------------

void UIInputTracker::Init(QVInputDevices device) {
    controller.device = device;
    controller.bNull = false;
    for (int i = 0; i < 4; i++) {
        counter[i] = 0.0f;
        pressed[i] = false;
    }
    bJustReset = false;
    screenX = screenY = 0.0f;
    screenPoint = hadUpdate = false;
}

float UIInputTracker::Held(int control) const {
    if (controller.bNull) return 0.0f;
    return QVInput_GetState(control, controller.device, nullptr, nullptr);
}

// Handles one pair of opposite directions. A counter of -1 means released; a positive one is the
// wait until the next repeat.
void UIInputTracker::CheckDirection(int positive, int negative, float axis) {
    const float pv = Held(positive), nv = Held(negative);
    float& cp = counter[positive - FC_Up];
    float& cn = counter[negative - FC_Up];
    int active;
    float v;
    // Button and stick pull opposite ways, so both directions count as released.
    if ((pv != 0.0f && axis < 0.0f) || (nv != 0.0f && axis > 0.0f)) {
        cp = cn = -1.0f;
        return;
    }
    if (pv != 0.0f || axis > 0.0f) {
        cn = -1.0f;
        active = positive;
        v = std::fmax(pv, axis);
    } else if (nv != 0.0f || axis < 0.0f) {
        cp = -1.0f;
        active = negative;
        v = std::fmax(nv, -axis);
    } else {
        cp = cn = -1.0f;
        return;
    }
    float& c = counter[active - FC_Up];
    const float rate = 7.0f * v + 1.0f;
    if (c <= 0.0f) {
        pressed[active - FC_Up] = true;
        // A fresh press waits 3.0, a repeat about 1.0. Fully held, v = 1 gives a rate of 8, so the
        // first repeat comes after 0.375 of summed gUpdateTimeDelta and later ones about every
        // 0.125.
        c = c == -1.0f ? 3.0f : c + 1.0f;
    }
    // The floor of -0.9 keeps a held direction from reaching -1.0, which would be taken for a
    // fresh press and bring back the long wait. At 0.05 or less the counter stands still and
    // nothing repeats.
    if (v > 0.05f) c = std::fmax(c - gUpdateTimeDelta * rate, -0.9f);
}

void UIInputTracker::Update() {
    for (bool& p : pressed) p = false;
    const float y = Held(UI_INPUT_STICK_Y), x = Held(UI_INPUT_STICK_X);
    // While bJustReset is set, directions are ignored until the stick is centred, so a stick still
    // held over gives no press.
    if (bJustReset) {
        if (y == 0.0f && x == 0.0f) bJustReset = false;
    } else if (x == 0.0f && y == 0.0f) {
        CheckDirection(FC_Up, FC_Down, y);
        CheckDirection(FC_Right, FC_Left, x);
    } else if (std::fabs(y) > std::fabs(x)) {
        CheckDirection(FC_Up, FC_Down, y);
    } else {
        CheckDirection(FC_Right, FC_Left, x);
    }
    if (!controller.bNull && QVInput_GetStatus(controller.device) == 0 && screenPoint) {
        QVVector3 p = ConvertCursorSpaceToScreenSpace(QVInput_GetDPDPosition(controller.device));
        // The pointer counts as live only once its position has changed since it was enabled, so a
        // stale position is not drawn.
        if (p.x != screenX || p.y != screenY) hadUpdate = true;
        screenX = p.x;
        screenY = p.y;
    }
}

// Repeated calls do nothing. A cursor is told only if it is set at this moment.
void UIInputTracker::EnableScreenPoint() {
    if (screenPoint) return;
    if (gControls.gCursor) gControls.gCursor->Enable((int)controller.device);
    QVInput_EnableDPD(controller.device, true);
    screenPoint = true;
    hadUpdate = false;
}

void UIInputTracker::DisableScreenPoint() {
    if (!screenPoint) return;
    if (gControls.gCursor) gControls.gCursor->Disable((int)controller.device);
    QVInput_EnableDPD(controller.device, false);
    screenPoint = false;
}

bool UIInputTracker::IsScreenPointEnabled() const {
    return !controller.bNull && QVInput_GetStatus(controller.device) == 0 && screenPoint && hadUpdate;
}

// ---- buttons and directions ---------------------------------------------------------------

bool UIControls_Pressed(FrontEndControls c, int controller) {
    const TZInput* in = UIInput(controller);
    return !in->bNull && QVInput_Pressed(c, in->device);
}

bool UIControls_DirectionPressed(FrontEndControls c, int controller) {
    // Only the four directions have an entry in pressed.
    if (c < FC_Up || c > FC_Left) return false;
    return UITracker(controller)->pressed[c - FC_Up];
}

bool UIControls_AnyPressed(FrontEndControls c) { return UIControls_Pressed(c, 0) || UIControls_Pressed(c, 1); }

bool UIControls_AnyDirectionPressed(FrontEndControls c) {
    return UIControls_DirectionPressed(c, 0) || UIControls_DirectionPressed(c, 1);
}

// ---- pointer --------------------------------------------------------------------------------

void UIControls_EnablePointer(int controller) {
    if (controller == 0 || controller == 1) {
        gControls.allControllers[controller].EnableScreenPoint();
    } else {
        gControls.allControllers[0].EnableScreenPoint();
        gControls.allControllers[1].EnableScreenPoint();
    }
}

void UIControls_DisablePointer(int controller) {
    if (controller == 0 || controller == 1) {
        gControls.allControllers[controller].DisableScreenPoint();
    } else {
        gControls.allControllers[0].DisableScreenPoint();
        gControls.allControllers[1].DisableScreenPoint();
    }
}

void UIControls_SetCursor(UICursor* cursor) { gControls.gCursor = cursor; }
UICursor* UIControls_GetCursor() { return gControls.gCursor; }
void UIControls_SetRumble(bool on) { gControls.bRumble = on; }
bool UIControls_GetRumble() { return gControls.bRumble; }

// ---- module ---------------------------------------------------------------------------------

void UIControls_Setup() {
    gControls.allControllers[0].Init(QVIDEV_Joy0);
    gControls.allControllers[1].Init(QVIDEV_Joy1);
    gControls.currentController = 0;
}

void UIControls_Update() {
    gControls.allControllers[0].Update();
    gControls.allControllers[1].Update();
}

void UIControls_Draw() {
    if (HBMHelper_IsMenuActive() || !gControls.gCursor) return;
    for (int i = 0; i < 2; i++) {
        const UIInputTracker& t = gControls.allControllers[i];
        // Asks more than IsScreenPointEnabled: the pointer must have a signal now as well.
        if (t.controller.bNull || QVInput_GetStatus(t.controller.device) != 0 || !t.screenPoint || !t.hadUpdate ||
            !QVInput_HasDPDSignal(t.controller.device))
            continue;
        QVVector3 pos(t.screenX, t.screenY, 0.0f);
        pos.w = 0.0f;
        gControls.gCursor->Draw(pos, i, QVInput_GetDPDUpDirection(t.controller.device));
    }
}

void UIControls_Shutdown() {
    gControls.allControllers[0].DisableScreenPoint();
    gControls.allControllers[1].DisableScreenPoint();
}

// A tag that would not fit is dropped with the rest of the text, and a tag
// without its closing ">" is kept as text: the buffer never overflows.
const char* UIControls_ParseTextForIcons(const char* text) {
    // Text without a tag comes back as the caller's own pointer. Otherwise the result is the
    // shared icon buffer, which the next converted text overwrites.
    if (!text || !strstr(text, "<btn=")) return text;
    char* out = gControls.iconBuffer;
    const int cap = UI_ICON_BUFFER_SIZE - 1;
    int n = 0;
    auto put = [&](const char* s, int len) {
        // cap is one less than the buffer size, which keeps a byte for the closing zero.
        if (len > cap - n) len = cap - n;
        memcpy(out + n, s, (size_t)len);
        n += len;
    };
    const char* p = text;
    while (const char* tag = strstr(p, "<btn=")) {
        const char* name = tag + 5;
        const char* close = strchr(name, '>');
        if (!close) break;
        put(p, (int)(tag - p));
        const int len = (int)(close - name);
        for (int i = 0; i < 16; i++)
            if (strncmp(pUIInput_StringToCatch[i], name, (size_t)len) == 0) {
                const char glyph[2] = {pUITools_StringsSwapTo[i], 0};
                // 29 is 21 + 1 + 7, the opening tag, glyph and closing tag: they go in together or
                // not at all, so no font tag is left open.
                if (cap - n >= 29) {
                    put("<font=button_icons:0>", 21);
                    put(glyph, 1);
                    put("</font>", 7);
                }
                break;
            }
        // A tag with an unknown name is passed over too and leaves nothing in the output.
        p = close + 1;
    }
    put(p, (int)strlen(p));
    out[n] = 0;
    return out;
}

// ---- pointer space ----------------------------------------------------------------------------

QVVector3 ConvertCursorSpaceToScreenSpace(const QVVector3& p) {
    QVVector3 r = p;
    // Both mappings put 0.5 at 320. Widescreen spreads 0 to 1 over -108 to 748, the normal display
    // over 0 to 640.
    r.x = System_IsWideScreenEnabled() ? p.x * 856.0f - 108.0f : p.x * 640.0f;
    r.y = p.y * 512.0f;
    return r;
}
