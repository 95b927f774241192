/*
 * Runs a stack of screens and the moves between them. A change, push, pop or clear is stored as a
 * request, and the current screen is asked to exit. Once it answers with UIMSG_ScreenExited,
 * UISystem::Update swaps the stack and calls OnEnter on the new top. A plain screen answers at
 * once, so the whole move fits into one Update, while TransitionScreen can first slide its
 * displacement over several updates. The system updates and draws only the top screen.
 */
#include "ui/UIScreen.h"

#include <cmath>

#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

bool g_hackEnableBladeSound = true;

UI_DEFINE_DESCRIPTOR(UIScreen, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(UISystem, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(TransitionScreen, &UIScreen::descriptor);

// Works from the root, so it gives null for an object not yet attached to a tree under a UISystem.
UISystem* UI_GetSystem(UIObject* obj) { return obj ? ui_cast<UISystem*>(obj->GetRoot()) : nullptr; }

void UI_DrawFullScreenQuad(const QVVector4& colour) {
    QVMaterial_SetMaterial(gpQVWhiteMaterial);
    QVPrimitive(4 | 8, 0);
    // The identity matrix makes the corners independent of any object's placement. They span x
    // from -108 to 748, which is 856 units centred on 320.
    QVSetMatrix(Matrix::identity);
    QVBegin(4);
    QVSetColorV(colour);
    QVSetPositionF(-108.0f, 0.0f, 0.0f);
    QVSetColorV(colour);
    QVSetPositionF(748.0f, 0.0f, 0.0f);
    QVSetColorV(colour);
    QVSetPositionF(-108.0f, 512.0f, 0.0f);
    QVSetColorV(colour);
    QVSetPositionF(748.0f, 512.0f, 0.0f);
    QVEnd();
    QVEndPrimitive();
}

// ---- screens --------------------------------------------------------------------------------

void UIScreen::Deinit() {
    UIContainer::Deinit();
    UIControls_DisablePointer(-1);
}

bool UIScreen::LoadLine(QVIniLine* line) {
    return event_enter.LoadLine("OnEnter", line) || event_exit.LoadLine("OnExit", line) ||
           event_inputUp.LoadLine("OnUpPressed", line) || event_inputDown.LoadLine("OnDownPressed", line) ||
           event_inputLeft.LoadLine("OnLeftPressed", line) || event_inputRight.LoadLine("OnRightPressed", line) ||
           event_inputSelect.LoadLine("OnSelectPressed", line) ||
           event_inputCancel.LoadLine("OnCancelPressed", line) || UIContainer::LoadLine(line);
}

// The screen itself is the owner, so event paths can name its sibling screens, its own children or
// "system".
void UIScreen::Resolve() {
    UIContainer::Resolve();
    for (UIEvent* e : {&event_enter, &event_exit, &event_inputUp, &event_inputDown, &event_inputLeft,
                       &event_inputRight, &event_inputSelect, &event_inputCancel})
        e->Resolve(this);
}

void UIScreen::Update() {
    UpdateInput();
    UIContainer::Update();
}

// The chain allows one action per update: Back beats Confirm, and both beat the directions.
// Controller -1 stands for the current UI controller.
void UIScreen::UpdateInput() {
    UISystem* sys = UI_GetSystem(this);
    const bool any = sys && sys->bAllowAnyInputControl;
    auto pressed = [any](FrontEndControls c) { return any ? UIControls_AnyPressed(c) : UIControls_Pressed(c, -1); };
    auto direction = [any](FrontEndControls c) {
        return any ? UIControls_AnyDirectionPressed(c) : UIControls_DirectionPressed(c, -1);
    };
    if (pressed(FC_Back))
        OnCancel();
    else if (pressed(FC_Confirm))
        OnSelect();
    else if (direction(FC_Left))
        OnLeft();
    else if (direction(FC_Right))
        OnRight();
    else if (direction(FC_Up))
        OnUp();
    else if (direction(FC_Down))
        OnDown();
}

int UIScreen::Message(UIMessage* msg) {
    // Answers within the same call, so the system finds bDoTransition set as soon as its exit
    // message returns.
    if (msg->message == UIMSG_ExitScreen && pParent) pParent->SendScriptMessage(UIMSG_ScreenExited, 0);
    return UIContainer::Message(msg);
}

// ---- the system -----------------------------------------------------------------------------

void UISystem::Init() {
    UIControls_Setup();
    // LoadLine finds classes by name in the registry, so these must be registered before a UI file
    // is loaded into the system.
    for (UIObjectDescriptor* d : {&UIContainer::descriptor, &UIImage::descriptor, &UIText::descriptor,
                                  &UIModel::descriptor, &UIOrthoModel::descriptor, &UIAnimatedModel::descriptor,
                                  &UIReference::descriptor, &UIScreen::descriptor, &UIVideoScreen::descriptor,
                                  &UIButton::descriptor, &UIButtonGroup::descriptor})
        d->Register();
    UIContainer::Init();
    transition = 0;
    stackLevel = 0;
    for (UIScreen*& s : screenStack) s = nullptr;
    waitingScreen = lastScreen = nullptr;
    bExitScreen = bEnterScreen = bDoTransition = bAllowAnyInputControl = false;
}

// The screens go first because UIScreen::Deinit still calls the controls to disable the pointer.
void UISystem::Deinit() {
    UIContainer::Deinit();
    UIControls_Shutdown();
}

UIScreen* UISystem::GetCurrentScreen() const {
    return stackLevel >= 0 && stackLevel < UISYSTEM_STACK_SIZE ? screenStack[stackLevel] : nullptr;
}

UIScreen* UISystem::GetPreviousScreen() const {
    return stackLevel >= 1 && stackLevel < UISYSTEM_STACK_SIZE ? screenStack[stackLevel - 1] : nullptr;
}

// Screens are found among the system's direct children. A name that is not found gives a null
// screen, and the change then leaves the current slot empty.
void UISystem::ChangeScreen(const char* name) {
    UIMessage msg;
    msg.message = UIMSG_ChangeScreen;
    msg.arg.h = FindChild(name);
    Message(&msg);
}

void UISystem::PushScreen(const char* name) {
    UIMessage msg;
    msg.message = UIMSG_PushScreen;
    msg.arg.h = FindChild(name);
    Message(&msg);
}

int UISystem::Message(UIMessage* msg) {
    switch (msg->message) {
        case UIMSG_ChangeScreen: ChangeScreen_Internal(ui_cast<UIScreen*>(msg->arg.h)); break;
        case UIMSG_PushScreen: PushScreen_Internal(ui_cast<UIScreen*>(msg->arg.h)); break;
        case UIMSG_PopScreen: PopScreen_Internal(); break;
        // Only raises a flag, since the message comes from inside the leaving screen's own code;
        // the swap waits for UISystem::Update.
        case UIMSG_ScreenExited: bDoTransition = true; return 1;
        default: break;
    }
    return UIContainer::Message(msg);
}

void UISystem::ChangeScreen_Internal(UIScreen* s) {
    // Repeating the pending request has no effect, but a different screen replaces the one
    // waiting.
    if (transition == UITRANS_Change && waitingScreen == s) return;
    transition = UITRANS_Change;
    waitingScreen = s;
    ProvokeTransition();
}

// A push past the last slot is refused: the stack keeps what it has.
void UISystem::PushScreen_Internal(UIScreen* s) {
    if (transition == UITRANS_Push && waitingScreen == s) return;
    if (stackLevel + 1 >= UISYSTEM_STACK_SIZE) {
        OSReport("UI: push of \"%s\" refused: the screen stack is full\n", s ? s->GetName() : "");
        return;
    }
    transition = UITRANS_Push;
    waitingScreen = s;
    ProvokeTransition();
}

// A pop of the bottom slot is refused: there is nothing below it to go back to.
void UISystem::PopScreen_Internal() {
    if (transition == UITRANS_Pop) return;
    if (stackLevel <= 0) {
        OSReport("UI: pop refused: no screen below the current one\n");
        return;
    }
    transition = UITRANS_Pop;
    waitingScreen = screenStack[stackLevel - 1];
    ProvokeTransition();
}

// The lower slots are emptied in DoTransition, so the stack stays intact until the current screen
// has exited.
void UISystem::ClearStack(UIScreen* s) {
    transition = UITRANS_Clear;
    waitingScreen = s;
    ProvokeTransition();
}

// A top screen still waiting for OnEnter is replaced at once, without an exit, and so is an empty
// slot. Otherwise the exit request goes out in the next step of UISystem::Update that checks
// bExitScreen.
void UISystem::ProvokeTransition() {
    if (bEnterScreen) {
        DoTransition();
    } else if (!GetCurrentScreen()) {
        lastScreen = nullptr;
        DoTransition();
    } else {
        bExitScreen = true;
    }
}

// Moves the stack but leaves `transition` set when there is a new top, because
// TransitionScreen::OnEnter reads it to choose its starting side. With no screen left it is
// cleared here, as no OnEnter will follow.
void UISystem::DoTransition() {
    switch (transition) {
        case UITRANS_Change: screenStack[stackLevel] = waitingScreen; break;
        case UITRANS_Push:
            if (stackLevel + 1 < UISYSTEM_STACK_SIZE) screenStack[++stackLevel] = waitingScreen;
            break;
        case UITRANS_Pop:
            if (stackLevel > 0) {
                screenStack[stackLevel] = nullptr;
                stackLevel--;
            }
            break;
        case UITRANS_Clear:
            for (int i = UISYSTEM_STACK_SIZE - 1; i > 0; i--) screenStack[i] = nullptr;
            stackLevel = 0;
            screenStack[0] = waitingScreen;
            break;
        default: break;
    }
    waitingScreen = nullptr;
    if (UIScreen* top = GetCurrentScreen()) {
        bEnterScreen = true;
        const char* name = top->GetName();
        g_hackEnableBladeSound = !(Str_CompareIgnoreCase(name, "MCLoadCheck") == 0 ||
                                   Str_CompareIgnoreCase(name, "LoadGameScreen") == 0 ||
                                   Str_CompareIgnoreCase(name, "NewGameScreen") == 0);
        if (top->HasButton())
            UIControls_EnablePointer(0);
        else
            UIControls_DisablePointer(0);
    } else {
        bEnterScreen = false;
        transition = 0;
        UIControls_DisablePointer(0);
        UIControls_DisablePointer(1);
    }
}

// The order lets a plain screen exit, be swapped and have its successor entered and updated in a
// single call. lastScreen is taken before the swap, while the leaving screen is still on top.
void UISystem::Update() {
    UIControls_Update();
    if (bExitScreen) {
        bExitScreen = false;
        if (UIScreen* top = GetCurrentScreen()) top->SendScriptMessage(UIMSG_ExitScreen, 0);
    }
    if (bDoTransition) {
        bDoTransition = false;
        if (UIScreen* top = GetCurrentScreen()) top->OnExit();
        // Drops an exit request raised during OnExit: this screen is already leaving, and the swap
        // below uses the latest request.
        bExitScreen = false;
        lastScreen = GetCurrentScreen();
        DoTransition();
    }
    if (bEnterScreen) {
        bEnterScreen = false;
        if (UIScreen* top = GetCurrentScreen()) top->OnEnter();
        if (!bDoTransition) transition = 0;
    }
    if (UIScreen* top = GetCurrentScreen()) top->Update();
}

void UISystem::Draw(const RenderContext& context) {
    UIScreen* top = GetCurrentScreen();
    // A screen that has not had its OnEnter is not drawn, so its starting state never shows
    // unprepared. The controls draw last, on top of the screen.
    if (top && !bEnterScreen) top->Draw(context);
    UIControls_Draw();
}

// ---- animated screens -----------------------------------------------------------------------

void TransitionScreen::Init() {
    UIScreen::Init();
    // Draw fades through attributes.colour, which has no effect on the children unless its mask
    // bit is set.
    attributes.mask |= UIATTR_Colour | UIATTR_Position | UIATTR_Scale;
    displacement = 0.0f;
    transition = 0;
    // With an update delta of 1/60 the step is about 0.133, so a full slide takes 8 updates. The
    // value is a divisor in Update and must not be zero.
    transitionTime = 0.125f;
    transitionStyle = 0;
    bAllowCancel = true;
}

int TransitionScreen::OnEnter() {
    const int r = UIScreen::OnEnter();
    UISystem* sys = UI_GetSystem(this);
    transition = sys ? (unsigned)sys->transition : 0;
    if (transition == UITRANS_Change || transition == UITRANS_Push) displacement = -1.0f;
    if (transition == UITRANS_Pop) displacement = 1.0f;
    if (sys)
        if (TransitionScreen* last = ui_cast<TransitionScreen*>(sys->lastScreen))
            if (last != this) last->displacement = 0.0f;
    return r;
}

int TransitionScreen::Message(UIMessage* msg) {
    if (msg->message == UIMSG_ExitScreen) {
        UISystem* sys = UI_GetSystem(this);
        const int request = sys ? sys->transition : 0;
        if (request == UITRANS_Clear) {
            transition = 0;
            if (pParent) pParent->SendScriptMessage(UIMSG_ScreenExited, 0);
        } else {
            // Adding 4 tells leaving from entering while keeping the request: 2 becomes 6, which
            // Update moves towards 1, while 1 and 3 become 5 and 7 and move towards -1.
            transition = (unsigned)request + 4;
        }
        return 0;
    }
    return UIScreen::Message(msg);
}

void TransitionScreen::Update() {
    const float step = gUpdateTimeDelta / transitionTime;
    UISystem* sys = UI_GetSystem(this);
    TransitionScreen* last = sys ? ui_cast<TransitionScreen*>(sys->lastScreen) : nullptr;
    if (last == this) last = nullptr;
    switch (transition) {
        // Input is read only at rest, so presses during a slide do nothing.
        case 0: UpdateInput(); break;
        case 1:
        case 2:
            displacement += step;
            if (displacement >= 0.0f) {
                displacement = 0.0f;
                transition = 0;
            }
            // Keeps the two screens one unit apart: at -0.25 here the last one is at 0.75.
            if (last) last->displacement = 1.0f + displacement;
            break;
        case 3:
            displacement -= step;
            if (displacement <= 0.0f) {
                displacement = 0.0f;
                transition = 0;
            }
            if (last) last->displacement = displacement - 1.0f;
            break;
        case 6:
            // The end is tested before the move, so the screen stays at 1 until its next update
            // and only then reports its exit.
            if (displacement >= 1.0f) {
                displacement = 1.0f;
                if (pParent) pParent->SendScriptMessage(UIMSG_ScreenExited, 0);
            }
            displacement = std::fmin(displacement + step, 1.0f);
            break;
        case 5:
        case 7:
            // While bAllowCancel is false the screen stays where it is and sends no answer, which
            // holds the system's swap back.
            if (!bAllowCancel) break;
            if (displacement <= -1.0f) {
                displacement = -1.0f;
                if (pParent) pParent->SendScriptMessage(UIMSG_ScreenExited, 0);
            }
            displacement = std::fmax(displacement - step, -1.0f);
            break;
        default: break;
    }
    UIContainer::Update();
}

void TransitionScreen::Draw(const RenderContext& context) {
    // Style 0 fades the screen itself, so a displacement of 0.25 or -0.25 gives alpha 0.75. Style
    // 1 leaves its colour alone and lays a black quad over it, which must be drawn afterwards.
    if (transitionStyle == 0) attributes.colour.w = 1.0f - std::fabs(displacement);
    UIContainer::Draw(context);
    if (transitionStyle == 1) UI_DrawFullScreenQuad(QVVector4(0.0f, 0.0f, 0.0f, std::fabs(displacement)));
}
