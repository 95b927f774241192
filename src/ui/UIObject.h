#pragma once
// The widget framework's objects, as the game's screens reach them: named
// objects in a tree, containers, texts, images, button groups, screens and the
// screen system. Everything is sent messages (show, hide, enable ...).
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

enum UIMessageID {
    UIMSG_None = 0,
    UIMSG_Show,
    UIMSG_Hide,
    UIMSG_Enable,
    UIMSG_Disable,
    UIMSG_Reset,
    UIMSG_Select,
    UIMSG_SelectNext,
    UIMSG_SelectPrevious,
    UIMSG_SetSelection,
    UIMSG_ChangeScreen = 13,
    UIMSG_PushScreen = 14,
    UIMSG_PopScreen = 15,
};

struct UIMessage {
    int id = UIMSG_None;
    int value = 0;
};

struct RenderContext {
    QVVector4 colour;
};

class UIContainer;

class UIObject {
public:
    virtual ~UIObject() {}
    virtual void Init();
    virtual void Deinit();
    virtual void Resolve();
    virtual void LoadResources();
    virtual void FreeResources();
    virtual void Update();
    virtual void Draw(const RenderContext& context);
    virtual int Message(UIMessage* msg);

    // Sends a message with no argument (or `value`).
    int SendMsg(int id, int value = 0) {
        UIMessage msg;
        msg.id = id;
        msg.value = value;
        return Message(&msg);
    }
    const char* GetName() const;
    bool IsVisible() const;
    bool IsEnabled() const;
    UIContainer* GetParent() const;
    UIObject* GetRoot() const;
};

class UIContainer : public UIObject {
public:
    // The first direct child of that name (names ignore case), or null.
    UIObject* FindChild(const char* name);
    // A path of names from here ("a/b"); "system" is the root.
    UIObject* Find(const char* path);
    UIObject* GetChild(int index);
    int GetChildCount();
};

class UIText : public UIObject {
public:
    void SetTextID(const char* id);
    const char* GetTextID() const;
    // Shows the text of a buffer the caller keeps (null detaches it).
    void SetTextBuffer(const char* text);
    float width = 0.0f, height = 0.0f;
    int alignment = 0;
    float dropShadowXOffset = 0.0f, dropShadowYOffset = 0.0f;
    QVVector4 colour;
};

class UIImage : public UIObject {
public:
    bool SetTexture(const char* name);
    QVVector3 position;
    float width = 0.0f, height = 0.0f, scale = 1.0f;
    int alignment = 0;
    int mask = 0;
    void Draw(const RenderContext& context) override;
};

class UIButtonGroup : public UIContainer {
public:
    int GetSelection() const;
    void SetSelection(int index);
};

class UIReference : public UIObject {};
class PromptGroup : public UIContainer {};

class UIScreen : public UIContainer {
public:
    virtual void OnEnter();
    virtual void OnExit();
    void Update() override;
};

// The root of the screens: the stack and its transitions.
class UISystem : public UIContainer {
public:
    void ChangeScreen(const char* name);
    void PushScreen(const char* name);
    // A screen of that name in the system's files, or null.
    UIScreen* FindScreen(const char* name);
    // The screen below the current one on the stack, or null.
    UIScreen* GetPreviousScreen();
    // 3 a pop, 4 a clearing of the stack while one is under way.
    int transition = 0;
};

// Class registration of the screens and widgets made from the UI files.
typedef UIObject* (*UIConstructFn)();
void UIObject_RegisterClass(const char* name, UIConstructFn construct);

// Makes objects of one class: the screen base with its eight input events, then the class.
template <class T>
struct Constructor {
    static UIObject* Construct() { return new T; }
};

// The system a screen belongs to (its root), or null.
UISystem* UI_GetSystem(UIObject* obj);
