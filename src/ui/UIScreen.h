#pragma once
// Screens and the screen system: the root of a menu tree keeps a stack of up
// to nine screens and changes it only through requests answered by the
// leaving screen (the exit handshake).
#include "ui/UIObject.h"

class UIScreen : public UIContainer {
public:
    UI_DESCRIPTOR();
    UIEvent event_enter, event_exit, event_inputUp, event_inputDown, event_inputLeft, event_inputRight,
        event_inputSelect, event_inputCancel;

    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Update() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;

    virtual int OnEnter() { return event_enter.Send(); }
    virtual int OnExit() { return event_exit.Send(); }
    virtual int OnUp() { return event_inputUp.Send(); }
    virtual int OnDown() { return event_inputDown.Send(); }
    virtual int OnLeft() { return event_inputLeft.Send(); }
    virtual int OnRight() { return event_inputRight.Send(); }
    virtual int OnSelect() { return event_inputSelect.Send(); }
    virtual int OnCancel() { return event_inputCancel.Send(); }

    void UpdateInput();
};

#define UISYSTEM_STACK_SIZE 9

enum {
    UITRANS_None = 0,
    UITRANS_Change = 1,
    UITRANS_Push = 2,
    UITRANS_Pop = 3,
    UITRANS_Clear = 4,
};

class UISystem : public UIContainer {
public:
    UI_DESCRIPTOR();
    int transition = 0;
    int stackLevel = 0;
    UIScreen* screenStack[UISYSTEM_STACK_SIZE] = {};
    UIScreen* waitingScreen = nullptr;
    UIScreen* lastScreen = nullptr;
    bool bExitScreen = false;
    bool bEnterScreen = false;
    bool bDoTransition = false;
    bool bAllowAnyInputControl = false;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    int Message(UIMessage* msg) override;

    void ChangeScreen(const char* name);
    void PushScreen(const char* name);
    void ClearStack(UIScreen* s);
    // The screen on top of the stack, or null.
    UIScreen* GetCurrentScreen() const;
    // The screen below the top, or null.
    UIScreen* GetPreviousScreen() const;

    void ChangeScreen_Internal(UIScreen* s);
    void PushScreen_Internal(UIScreen* s);
    void PopScreen_Internal();
    void ProvokeTransition();
    void DoTransition();
};

// The system a tree's object belongs to (its root when that is a UISystem), or null.
UISystem* UI_GetSystem(UIObject* obj);

// Read by the pointer cursors: the pointer sounds play except on the save
// menus' load and new-game screens.
extern bool g_hackEnableBladeSound;

class TransitionScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    unsigned int transition = 0;
    float displacement = 0.0f;
    unsigned int transitionStyle = 0;
    float transitionTime = 0.125f;
    bool bAllowCancel = true;

    void Init() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    int Message(UIMessage* msg) override;
    int OnEnter() override;
};

// Draws an unlit quad over the whole menu space (x -108 to 748, y 0 to 512)
// with the identity transform: the fades of screens.
void UI_DrawFullScreenQuad(const QVVector4& colour);
