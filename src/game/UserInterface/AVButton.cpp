/*
 * Draws menu buttons that animate as they gain and lose selection. Update moves `progress` between
 * 0 and 1, and from it come the text colour here and, in AVSmallButton, the background shade and
 * the width of the selection fill. Resolve has to find the text child before its colour can
 * follow, and LoadResources has to fill the materials before drawing. A running shake timer
 * displaces the drawing through ApplyShake, which both Draw methods call first. AVDualButton adds
 * a fill colour that depends on the controlling device.
 */
#include "game/UserInterface/AVButton.h"

#include <algorithm>
#include <cmath>

#include "game/UserInterface/AVButtonText.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(AVButton, &UIButton::descriptor);
UI_DEFINE_DESCRIPTOR(AVSmallButton, &AVButton::descriptor);
UI_DEFINE_DESCRIPTOR(AVDualButton, &AVButton::descriptor);

QVVector4 AVBUTTON_TEXTSELCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
QVVector4 AVBUTTON_TEXTDESELCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
// The differences are computed once, from the colours defined above them, so they must stay below
// those definitions. Changing a colour at run time leaves its difference as it was.
QVVector4 AVBUTTON_TEXTCOLORDIFF = AVBUTTON_TEXTSELCOLOR - AVBUTTON_TEXTDESELCOLOR;
QVVector4 AVBUTTON_BGSELCOLOR(0.15f, 0.15f, 0.15f, 1.0f);
QVVector4 AVBUTTON_BGDESELCOLOR(0.6f, 0.6f, 0.6f, 1.0f);
QVVector4 AVBUTTON_BGDISABLECOLOR(0.6f, 0.6f, 0.6f, 0.5f);
QVVector4 AVBUTTON_BGCOLORDIFF = AVBUTTON_BGSELCOLOR - AVBUTTON_BGDESELCOLOR;
QVVector4 AVBUTTON_FILLCOLOR_1(0.49f, 0.004f, 0.004f, 1.0f);
QVVector4 AVBUTTON_FILLCOLOR_2(0.164f, 0.215f, 0.87f, 1.0f);

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707963f;
}  // namespace

// Nulls the material pointers without destroying them, so on a button with loaded materials
// FreeResources must run first.
void AVButton::Init() {
    UIButton::Init();
    pUIText = nullptr;
    pBGMaterial = pGripperSideMaterial = pGripperCornerMaterial = pSelectFillMaterial = nullptr;
    throb = progress = fShakeTimer = 0.0f;
    vShakeVector = QVVector3(0.0f, 0.0f, 0.0f);
    vButtonColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    vFillColor = AVBUTTON_FILLCOLOR_2;
}

// Takes the first child that is a UIText and ignores later ones. Without such a child pUIText
// stays null, which the other methods check before using it.
void AVButton::Resolve() {
    UIButton::Resolve();
    pUIText = nullptr;
    for (UIObject* c = pChildList; c && !pUIText; c = c->pNext) pUIText = ui_cast<UIText*>(c);
    if (!pUIText) return;
    // The mask bit marks the colour as set on the text itself, and goes together with the value
    // written below and in Update.
    pUIText->attributes.mask |= UIATTR_Colour;
    pUIText->attributes.colour = AVBUTTON_TEXTDESELCOLOR;
    if (AVButtonText* t = ui_cast<AVButtonText*>(pUIText)) t->uFlags = AVTEXT_Plain;
}

void AVButton::LoadResources() {
    UIContainer::LoadResources();
    UITools_FillMaterial(&pBGMaterial, "UIButtonBackground");
    UITools_FillMaterial(&pGripperSideMaterial, "GripperSide");
    UITools_FillMaterial(&pGripperCornerMaterial, "GripperCorner");
    UITools_FillMaterial(&pSelectFillMaterial, "UI_MC_Selection");
}

void AVButton::FreeResources() {
    UIContainer::FreeResources();
    UITools_DestroyMaterial(&pBGMaterial);
    UITools_DestroyMaterial(&pGripperSideMaterial);
    UITools_DestroyMaterial(&pGripperCornerMaterial);
    UITools_DestroyMaterial(&pSelectFillMaterial);
}

void AVButton::Update() {
    UIContainer::Update();
    const float dt = gUpdateTimeDelta;
    if (bEnabled && bSelected) {
        // A full change takes a quarter of a second: at 60 frames per second each step is about
        // 0.067, so 15 frames. A button that loses selection halfway turns back from its current
        // value instead of jumping.
        progress = std::min(1.0f, progress + 4.0f * dt);
        throb += kHalfPi * dt;
        if (throb > kTwoPi) throb -= kTwoPi;
    } else {
        progress = std::max(0.0f, progress - 4.0f * dt);
        throb = 0.0f;
    }
    if (pUIText) pUIText->attributes.colour = AVBUTTON_TEXTDESELCOLOR + AVBUTTON_TEXTCOLORDIFF * progress;
    // Keeps falling below zero once the shake is over; ApplyShake treats zero and less as no
    // shake.
    fShakeTimer -= dt;
    // These are sine phases in radians, not offsets, and they advance by 100 per second only while
    // the shake runs.
    if (fShakeTimer > 0.0f) vShakeVector += QVVector3(100.0f, 100.0f, 100.0f) * dt;
}

int AVButton::Message(UIMessage* msg) {
    // A reset skips the animation and puts progress and text straight into their end state. The
    // message still goes on to UIButton, as do all others.
    if (msg->message == UIMSG_Reset) {
        throb = fShakeTimer = 0.0f;
        progress = bSelected ? 1.0f : 0.0f;
        if (pUIText) pUIText->attributes.colour = bSelected ? AVBUTTON_TEXTSELCOLOR : AVBUTTON_TEXTDESELCOLOR;
    }
    return UIButton::Message(msg);
}

void AVButton::SetHeightWidth() {
    width = 544.0f;
    height = 32.0f;
}

int AVButton::GetSignificantAlignment() { return UIALIGN_Centre | UIALIGN_Middle; }

// Returns x, y, width and height relative to the button's origin. Centred both ways, a box of 544
// by 32 gives -272, -16, 544, 32; aligned right, x is minus the width. Left and top alignment
// leave 0.
QVVector4 AVButton::AlignedBox() const {
    const float w = attributes.width, h = attributes.height;
    const int a = attributes.alignment;
    const float x = (a & UIALIGN_HMask) == UIALIGN_Centre ? -0.5f * w : (a & UIALIGN_HMask) == UIALIGN_Right ? -w : 0.0f;
    const float y = (a & UIALIGN_VMask) == UIALIGN_Middle ? -0.5f * h : (a & UIALIGN_VMask) == UIALIGN_Bottom ? -h : 0.0f;
    return QVVector4(x, y, w, h);
}

QVVector4 AVButton::GetBasicExtent() { return AlignedBox(); }

void AVButton::ApplyShake(RenderContext* ctx) const {
    if (fShakeTimer <= 0.0f) return;
    // The swing shrinks with the remaining time: 5 units at half a second, 2.5 at a quarter. A
    // longer timer starts wider, with 10 units at one second.
    const float k = fShakeTimer / 0.5f * 5.0f;
    ctx->transform.Translate(QVVector3(sinf(vShakeVector.x) * k, sinf(vShakeVector.y) * k, 0.0f));
}

void AVButton::Draw(const RenderContext& context) {
    // The shake goes into a copy because the caller's context is const. The same copy reaches
    // UIContainer::Draw, so the children shake with the frame.
    RenderContext copy = context;
    ApplyShake(&copy);
    const float w = attributes.width, h = attributes.height;
    const Matrix m = UITools_ButtonPlacement(copy, attributes);
    if (bEnabled && bSelected) {
        const QVVector4 c = copy.colour;
        // The frame stands 5 units outside the box and is laid out around a centred origin
        // whatever the alignment. For 544 by 32 it runs from -277 to 277 and from -21 to 21.
        const float L = -0.5f * w - 5.0f, R = 0.5f * w + 5.0f, T = -0.5f * h - 5.0f, B = 0.5f * h + 5.0f;
        QVMaterial_SetMaterial(pGripperCornerMaterial);
        QVPrimitive(12, 1);
        QVSetMatrix(m);
        // Corners: u 0 on the outer side edge, v 0 on the outer top or bottom edge.
        const float corners[4][4][4] = {
            {{L, T + 16, 0, 1}, {L, T, 0, 0}, {L + 32, T + 16, 1, 1}, {L + 32, T, 1, 0}},
            {{L, B, 0, 0}, {L, B - 16, 0, 1}, {L + 32, B, 1, 0}, {L + 32, B - 16, 1, 1}},
            {{R - 32, T + 16, 1, 1}, {R - 32, T, 1, 0}, {R, T + 16, 0, 1}, {R, T, 0, 0}},
            {{R - 32, B, 1, 0}, {R - 32, B - 16, 1, 1}, {R, B, 0, 0}, {R, B - 16, 0, 1}},
        };
        for (const auto& strip : corners) UITools_Run(c, strip, 4);
        QVEndPrimitive();
        QVMaterial_SetMaterial(pGripperSideMaterial);
        QVPrimitive(12, 1);
        QVSetMatrix(m);
        // The sides fill the gap between the corner pieces, which are 16 high. At a height of 32
        // they run from -5 to 6 while the lower corners begin at 5, so the two overlap by one
        // unit.
        const float sides[2][4][4] = {
            {{L, B - 15, 0, 1}, {L, T + 16, 0, 0}, {L + 4, B - 15, 1, 1}, {L + 4, T + 16, 1, 0}},
            {{R - 4, B - 15, 0, 1}, {R - 4, T + 16, 0, 0}, {R, B - 15, 1, 1}, {R, T + 16, 1, 0}},
        };
        for (const auto& strip : sides) UITools_Run(c, strip, 4);
        QVEndPrimitive();
    }
    UIContainer::Draw(copy);
}

// Only when both sizes are zero does UIButton supply the extent; a single zero is taken as a real
// size.
QVVector4 AVSmallButton::GetBasicExtent() {
    if (attributes.width == 0.0f && attributes.height == 0.0f) return UIButton::GetBasicExtent();
    return AlignedBox();
}

void AVSmallButton::Draw(const RenderContext& context) {
    RenderContext rc(context, attributes);
    ApplyShake(&rc);
    QVVector4 bg = AVBUTTON_BGDESELCOLOR * vButtonColor;
    // With a white vButtonColor, a selected button goes from 0.6 down to 0.6 - 0.45 = 0.15 as
    // progress reaches 1. The alpha difference is 0, so opacity doesn't change.
    if (bSelected) bg += AVBUTTON_BGCOLORDIFF * progress;
    // Comes last so that a disabled button ignores both tint and selection.
    if (!bEnabled) bg = AVBUTTON_BGDISABLECOLOR;
    const QVVector4 e = GetBasicExtent();
    const float x = e.x, y = e.y, w = e.z, h = e.w, cx = x + 0.5f * w;
    const QVVector4 full = rc.colour * bg;
    const QVVector4 side = full * QVVector4(0.75f, 0.75f, 0.75f, 1.0f);
    const QVVector4 none(0.0f, 0.0f, 0.0f, 0.0f);
    QVMaterial_SetMaterial(pBGMaterial);
    QVPrimitive(12, 1);
    QVSetMatrix(rc.transform);
    QVBegin(10);
    // Five columns make a horizontal gradient: clear at both ends, three quarters bright at 10 and
    // 90 percent of the width, full in the middle. At a width of 200 the inner columns lie 20
    // units from the ends.
    const struct {
        float x;
        const QVVector4* c;
        float u;
    } columns[5] = {{x, &none, 0.0f}, {cx - 0.4f * w, &side, 0.5f}, {cx, &full, 1.0f}, {cx + 0.4f * w, &side, 0.5f},
                    {x + w, &none, 0.0f}};
    for (const auto& col : columns) {
        UITools_Vertex(*col.c, col.u, 1.0f, col.x, y + h);
        UITools_Vertex(*col.c, col.u, 0.0f, col.x, y);
    }
    QVEnd();
    QVEndPrimitive();
    if (bEnabled && bSelected) {
        // The fill opens from the centre. With a width of 200 and progress 0.5 it reaches 50 units
        // to each side, less the 6.6 inset that keeps it inside the grippers.
        const float half = w * progress * 0.5f;
        // Takes only the alpha from the context, so the fill fades with its parent but keeps its
        // own hue.
        const QVVector4 fill(vFillColor.x, vFillColor.y, vFillColor.z, vFillColor.w * rc.colour.w);
        QVMaterial_SetMaterial(pSelectFillMaterial);
        QVPrimitive(12, 1);
        QVSetMatrix(rc.transform);
        QVBegin(6);
        const float fx[3] = {cx - half + 6.6f, cx, cx + half - 6.6f}, fu[3] = {0.0f, 1.0f, 0.0f};
        for (int i = 0; i < 3; i++) {
            UITools_Vertex(fill, fu[i], 0.5f, fx[i], y + h);
            UITools_Vertex(fill, fu[i], 0.0f, fx[i], y);
        }
        QVEnd();
        QVEndPrimitive();
        QVMaterial_SetMaterial(pGripperSideMaterial);
        QVPrimitive(12, 1);
        QVSetMatrix(rc.transform);
        // The grippers are 20 units wide at each end and move outwards with the fill. Between them
        // u stays at 1, which stretches the texture's inner edge across the middle.
        const float gx[4] = {cx - half, cx - half + 20.0f, cx + half - 20.0f, cx + half}, gu[4] = {0, 1, 1, 0};
        QVBegin(8);
        for (int i = 0; i < 4; i++) {
            UITools_Vertex(rc.colour, gu[i], 1.0f, gx[i], y + 0.5f * h);
            UITools_Vertex(rc.colour, gu[i], 0.0f, gx[i], y);
        }
        QVEnd();
        // The lower half repeats the upper one with v reversed, so the two mirror each other and
        // meet at v 1 in the middle.
        QVBegin(8);
        for (int i = 0; i < 4; i++) {
            UITools_Vertex(rc.colour, gu[i], 0.0f, gx[i], y + h);
            UITools_Vertex(rc.colour, gu[i], 1.0f, gx[i], y + 0.5f * h);
        }
        QVEnd();
        QVEndPrimitive();
    }
    // Passes on the caller's context, not `rc`, so the shake applied above isn't handed to the
    // children.
    UIContainer::Draw(context);
}

// The colour follows the device only while the button is enabled and selected; otherwise it keeps
// its last value. Device 0 gives the blue fill and device 1 the red one, and any other number
// changes nothing.
void AVDualButton::Update() {
    AVButton::Update();
    if (!bEnabled || !bSelected) return;
    const int device = UIControls_GetDeviceNumber();
    if (device == 0) vFillColor = AVBUTTON_FILLCOLOR_2;
    if (device == 1) vFillColor = AVBUTTON_FILLCOLOR_1;
}
