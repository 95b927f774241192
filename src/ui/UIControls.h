#pragma once
// The menus' input: a fixed set of menu controls read from the two remotes,
// one tracker per controller that turns held directions and the stick into
// repeated presses, the current UI controller, the pointer with its cursor,
// and button tags in texts turned into glyphs of the button font.
#include "qv/input/QVInput.h"
#include "qv/math/QVVector3.h"

enum FrontEndControls {
    FC_L1 = 0,
    FC_R1 = 0,
    FC_L3 = 0,
    FC_R3 = 0,
    FC_Up = 4,
    FC_Right = 5,
    FC_Down = 6,
    FC_Left = 7,
    FC_Start = 8,
    FC_L2 = 9,
    FC_R2 = 10,
    FC_Back = 11,
    FC_Confirm = 12,
    FC_Select = 13,
    FC_Circle = 15,
    FC_Skip = 16,
};
// The old name of the menu controls.
typedef FrontEndControls FrontEndControl;

// Engine inputs of the stick: vertical (positive up) and horizontal (positive right).
#define UI_INPUT_STICK_Y 17
#define UI_INPUT_STICK_X 18

struct TZInput {
    QVInputDevices device;
    bool bNull;  // reads nothing: every control released
};

// The on-screen pointer cursor the controls call (the game provides one).
class UICursor {
public:
    virtual ~UICursor() {}
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void Reset() {}
    virtual void Enable(int) {}
    virtual void Disable(int) {}
    virtual void Update() {}
    virtual void Draw(QVVector3, int, QVVector3) {}
};

class UIInputTracker {
public:
    TZInput controller;
    float counter[4];  // repeat timers of Up, Right, Down, Left; -1 released
    bool pressed[4];
    bool bJustReset;
    float screenX, screenY;
    bool screenPoint;
    bool hadUpdate;

    void Init(QVInputDevices device);
    void Update();
    void EnableScreenPoint();
    void DisableScreenPoint();
    bool IsScreenPointEnabled() const;

private:
    float Held(int control) const;
    void CheckDirection(int positive, int negative, float axis);
};

// Controller 0 or 1 names a tracker; any other value the current UI controller.
TZInput* UIInput(int controller);
UIInputTracker* UITracker(int controller);
void UIControls_SetDevice(QVInputDevices device);
int UIControls_GetDeviceNumber();

bool UIControls_Pressed(FrontEndControls c, int controller);
bool UIControls_DirectionPressed(FrontEndControls c, int controller);
bool UIControls_AnyPressed(FrontEndControls c);
bool UIControls_AnyDirectionPressed(FrontEndControls c);

void UIControls_EnablePointer(int controller);
void UIControls_DisablePointer(int controller);
void UIControls_SetCursor(UICursor* cursor);
UICursor* UIControls_GetCursor();

void UIControls_Setup();
void UIControls_Update();
void UIControls_Draw();
void UIControls_Shutdown();
// Whether a pointer choice shakes the remote (the player's rumble setting,
// handed over by the game every frame).
void UIControls_SetRumble(bool on);
bool UIControls_GetRumble();

#define UI_ICON_BUFFER_SIZE 2048
// Button tags ("<btn=Confirm>") to glyphs of the font "button_icons"; a text
// without tags comes back as the same pointer, any other in one static buffer.
const char* UIControls_ParseTextForIcons(const char* text);

// The pointer's normalised position in menu screen space (wider on 16:9).
QVVector3 ConvertCursorSpaceToScreenSpace(const QVVector3& p);
