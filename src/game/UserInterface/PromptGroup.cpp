/*
 * Gives buttons and groups their moving and tinted looks, mostly by rewriting attributes before
 * the base classes draw them. The buttons derive colour and scale from their enabled and selected
 * flags, on messages, on updates or both. The prompt row is laid out anew on each reset from the
 * widths of its visible children. The marker group owns an image that is not in its child list, so
 * it passes loading, updating, drawing and freeing on by hand, and steers that image towards the
 * selected button's text.
 */
#include "game/UserInterface/PromptGroup.h"

#include <cmath>

#include "game/GameInfo/GameStateMachine.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(GlowButton, &UIButton::descriptor);
UI_DEFINE_DESCRIPTOR(ThrobButton, &UIButton::descriptor);
UI_DEFINE_DESCRIPTOR(PromptGroup, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(AVPromptGroup, &PromptGroup::descriptor);
UI_DEFINE_DESCRIPTOR(NoisyCameraShakeButtonGroup, &NoisyButtonGroup::descriptor);
// Registered under the plain group: a type test for the noisy group refuses it.
UI_DEFINE_DESCRIPTOR(MarkerButtonGroup, &UIButtonGroup::descriptor);

const QVVector4 BUTTON_DISABLE_COLOUR(0.3125f, 0.3125f, 0.3125f, 1.0f);
const QVVector4 BUTTON_DISABLEFOCUS_COLOUR(0.625f, 0.3125f, 0.3125f, 1.0f);
const QVVector4 BUTTON_FOCUS_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const QVVector4 BUTTON_NONFOCUS_COLOUR(0.625f, 0.625f, 0.625f, 1.0f);

namespace {
constexpr float kTwoPi = 6.2831853f;
}

// ---- glow and throb buttons -------------------------------------------------------------------

void GlowButton::Update() {
    // The tint is rewritten on each update, so a colour set elsewhere does not last. The disabled
    // case leaves alpha as it was; the other two set it to 1.
    attributes.mask |= UIATTR_Colour;
    QVVector4& c = attributes.colour;
    if (!bEnabled)
        c.x = c.y = c.z = 0.25f;
    else if (bSelected)
        c = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    else
        c = QVVector4(0.102f, 0.408f, 0.647f, 1.0f);
    UIContainer::Update();
}

void ThrobButton::Init() {
    UIButton::Init();
    throb = 0.0f;
    defaultScale = 1.0f;
}

void ThrobButton::LoadDone() {
    // The loaded scale is the peak of the throb, 1.2 + 0.025 = 1.225 times the resting scale. A
    // button loaded at 1.225 therefore rests at 1.0 and never throbs beyond its loaded size.
    // Running this twice would shrink it twice.
    defaultScale = attributes.scale / 1.225f;
    attributes.scale = defaultScale;
    attributes.mask |= UIATTR_Colour | UIATTR_Scale;
}

void ThrobButton::Update() {
    UIContainer::Update();
    if (!bVisible) return;
    const float dt = gUpdateTimeDelta;
    float& s = attributes.scale;
    if (bEnabled && bSelected) {
        // throb is both phase and flag: 0 means still growing, above 0 means throbbing. The wrap
        // subtracts only when the phase exceeds a full turn, so it never falls back to 0 and
        // restarts the growth.
        if (throb > 0.0f) {
            throb += 6.0f * dt;
            if (throb > kTwoPi) throb -= kTwoPi;
            s = defaultScale * (1.2f + 0.025f * sinf(throb));
        } else {
            // Growth runs at twice the resting scale per second, so going from 1.0 to 1.2 takes
            // about 0.1 s. The phase then starts at 6.0, just short of a full turn, where the size
            // is close to 1.2 and rising.
            s += 2.0f * defaultScale * dt;
            if (s > 1.2f * defaultScale) {
                throb = 6.0f;
                s = defaultScale * (1.2f + 0.025f * sinf(6.0f));
            }
        }
    } else if (s > defaultScale) {
        s -= 2.0f * defaultScale * dt;
        if (s <= defaultScale) s = defaultScale;
    }
}

int ThrobButton::Message(UIMessage* msg) {
    attributes.mask |= UIATTR_Colour;
    QVVector4& c = attributes.colour;
    switch (msg->message) {
        case UIMSG_Reset:
            c = bEnabled ? (bSelected ? BUTTON_FOCUS_COLOUR : BUTTON_NONFOCUS_COLOUR)
                         : (bSelected ? BUTTON_DISABLEFOCUS_COLOUR : BUTTON_DISABLE_COLOUR);
            attributes.scale = bEnabled && bSelected ? 1.2f * defaultScale : defaultScale;
            throb = 0.0f;
            break;
        // Enable and Disable take the new enabled state from the message and read only bSelected;
        // Select and Deselect do the opposite. The colour thus does not depend on whether the flag
        // named by the message has been updated yet.
        case UIMSG_Enable: c = bSelected ? BUTTON_FOCUS_COLOUR : BUTTON_NONFOCUS_COLOUR; break;
        case UIMSG_Disable: c = bSelected ? BUTTON_DISABLEFOCUS_COLOUR : BUTTON_DISABLE_COLOUR; break;
        case UIMSG_Select:
            c = bEnabled ? BUTTON_FOCUS_COLOUR : BUTTON_DISABLEFOCUS_COLOUR;
            throb = 0.0f;
            break;
        case UIMSG_Deselect: c = bEnabled ? BUTTON_NONFOCUS_COLOUR : BUTTON_DISABLE_COLOUR; break;
        default: break;
    }
    return UIButton::Message(msg);
}

// ---- prompt rows ----------------------------------------------------------------------------

int PromptGroup::Message(UIMessage* msg) {
    UIContainer::Message(msg);
    // The layout comes after the base class has handled the reset, so it has the last word on the
    // children's positions and scales.
    if (msg->message == UIMSG_Reset) Reset();
    return 1;
}

void PromptGroup::Reset() {
    attributes.position = QVVector3(320.0f, 460.0f, 0.0f);
    attributes.position.w = 1.0f;
    // Positions and alignments placed here count as given (the drawing applies only those).
    attributes.mask |= UIATTR_Position;
    const float W = attributes.width;
    for (UIObject* c = pChildList; c; c = c->pNext) {
        UIText* t = ui_cast<UIText*>(c);
        // Texts with a font get a slot sized for the word NONE plus 20, whatever they say. Setting
        // the width afresh also removes the gap share that an earlier pass added to it.
        if (t && t->pFont) t->attributes.width = 20.0f + t->pFont->CalcLength(UIControls_ParseTextForIcons("NONE"));
    }
    float total = 0.0f;
    int n = 0;
    for (UIObject* c = pChildList; c; c = c->pNext)
        if (c->bVisible) {
            total += c->attributes.width;
            n++;
        }
    float s = 1.0f, g = 0.0f;
    // A group given no width has nothing to fit the row into: the prompts keep their own size, side by side.
    if (W <= 0.0f) {
    } else if (total > W)
        s = W / total;
    else
        g = (W - total) / (n + 1);
    // x runs from the group's centre. Three prompts of 100 in a width of 600 give g = 75 and a
    // start of -262.5; each slot is 175 wide, so the centres fall at -175, 0 and 175.
    float x = g / 2.0f - (W > 0.0f ? W : total) / 2.0f;
    for (UIObject* c = pChildList; c; c = c->pNext) {
        if (!c->bVisible) continue;
        Attributes& a = c->attributes;
        a.alignment = UIALIGN_Centre | UIALIGN_Middle;
        a.mask |= UIATTR_Position | UIATTR_Alignment;
        // Too wide a row shrinks to fit: a total of 800 in 600 gives s = 0.75 and a drawn scale of
        // 0.9375.
        a.scale = 1.25f * s;
        if (a.scale == 1.0f)
            a.mask &= ~UIATTR_Scale;
        else
            a.mask |= UIATTR_Scale;
        const float half = (a.width * s + g) / 2.0f;
        x += half;
        a.position.x = x;
        a.position.y = 0.0f;
        x += half;
        a.width += g / s;
    }
}

void AVPromptGroup::Init() {
    UIContainer::Init();
    pBGMaterial = nullptr;
}

void AVPromptGroup::LoadResources() {
    UIContainer::LoadResources();
    // Follows the children's loading because Reset measures only texts that already have a font.
    Reset();
    UITools_FillMaterial(&pBGMaterial, "HUDFrame05");
}

void AVPromptGroup::FreeResources() {
    UIContainer::FreeResources();
    UITools_DestroyMaterial(&pBGMaterial);
}

void AVPromptGroup::Draw(const RenderContext& context) {
    const QVVector4 k = context.colour * attributes.colour;
    QVMaterial_SetMaterial(pBGMaterial);
    QVPrimitive(12, 17);
    // The strip ignores the group's own transform. Its fixed corners centre on (320, 460), the
    // place Reset gives the group, so the two must be changed together.
    QVSetMatrix(Matrix::identity);
    const float strip[4][4] = {{-108, 447, 0, 0}, {748, 447, 1, 0}, {-108, 473, 0, 1}, {748, 473, 1, 1}};
    UITools_Run(k, strip, 4);
    QVEndPrimitive();
    UIContainer::Draw(context);
}

// ---- groups ---------------------------------------------------------------------------------

void NoisyCameraShakeButtonGroup::Resolve() {
    UIButtonGroup::Resolve();
    UIObject* root = GetRoot();
    // The descriptor test has to pass before the cast; under any other kind of root pSys is null.
    pSys = NoisyCameraShakeSystem::descriptor.IsTypeOf(root) ? static_cast<NoisyCameraShakeSystem*>(root) : nullptr;
}

void MarkerButtonGroup::Init() {
    UIButtonGroup::Init();
    // The marker is a plain member, not made through its descriptor, so the descriptor is filled
    // in by hand.
    marker.pDescriptor = &UIImage::descriptor;
    marker.Init();
    marker.SetTextureName("FX_231");
    Attributes& a = marker.attributes;
    a.mask = 63;
    GameStateMachine* gsm = GameStateMachine::Get();
    const int state = gsm ? gsm->GetCurrentStateIndex() : -1;
    // Chosen once, here: red in states 2 and 3, green otherwise, also when there is no state
    // machine. A later change of state does not recolour the marker.
    a.colour = state == 2 || state == 3 ? QVVector4(1.0f, 0.0f, 0.0f, 0.5f) : QVVector4(0.0f, 0.75f, 0.0f, 0.5f);
    a.width = 100.0f;
    a.height = 30.0f;
    a.alignment = UIALIGN_Centre | UIALIGN_Middle;
}

void MarkerButtonGroup::Deinit() {
    UIContainer::Deinit();
    marker.Deinit();
}

void MarkerButtonGroup::LoadResources() {
    UIContainer::LoadResources();
    marker.LoadResources();
}

void MarkerButtonGroup::FreeResources() {
    UIContainer::FreeResources();
    marker.FreeResources();
}

int MarkerButtonGroup::Message(UIMessage* msg) {
    if (msg->message != UIMSG_Reset) return NoisyButtonGroup::Message(msg);
    NoisyButtonGroup::Message(msg);
    Attributes target;
    GetTargetAttributes(&target);
    // A full step puts the marker on its target at once. Update takes half steps, one per call
    // whatever the frame time.
    marker.attributes.Tween(&marker.attributes, &target, 1.0f);
    return 1;
}

void MarkerButtonGroup::Update() {
    UIButtonGroup::Update();
    Attributes target;
    GetTargetAttributes(&target);
    marker.attributes.Tween(&marker.attributes, &target, 0.5f);
    marker.Update();
}

void MarkerButtonGroup::Draw(const RenderContext& context) {
    // Drawn before the buttons so that it lies beneath them. The group's attributes are added here
    // because the target is worked out in the group's own space.
    marker.Draw(RenderContext(context, attributes));
    UIButtonGroup::Draw(context);
}

void MarkerButtonGroup::GetTargetAttributes(Attributes* out) {
    out->SetIdentity();
    out->mask = UIATTR_Size;
    UIObject* child = GetChild(selection);
    if (selection < 0 || !child || !child->IsContainer() || !child->bVisible) return;
    UIContainer* button = static_cast<UIContainer*>(child);
    UIText* text = ui_cast<UIText*>(button->pChildList);
    if (!text) return;
    float w = text->attributes.width;
    // The marker hugs the string with 10 units to spare, but is never wider than the text's box.
    if (text->stringId || text->pText) w = std::fmin(text->GetStringWidth() + 10.0f, w);
    const float ts = text->attributes.scale, bs = button->attributes.scale;
    const float th = text->attributes.height;
    out->rotation = button->attributes.rotation;
    out->width = w * ts * bs;
    out->height = th * ts * bs;
    RenderContext rc;
    rc.AddState(RenderContext(), button->attributes);
    rc.AddState(text->attributes);
    const int a = text->attributes.alignment;
    // Finds the middle of the text from its anchor. A left-aligned string 90 wide gives w = 100
    // and x = 45, so the marker spans -5 to 95, 5 units beyond the text on both sides.
    const float x = (a & UIALIGN_HMask) == UIALIGN_Centre ? 0.0f : (a & UIALIGN_HMask) == UIALIGN_Right ? -w / 2.0f + 5.0f : w / 2.0f - 5.0f;
    const float y = (a & UIALIGN_VMask) == UIALIGN_Middle ? 0.0f : (a & UIALIGN_VMask) == UIALIGN_Bottom ? -th / 2.0f : th / 2.0f;
    out->position = ApplyMatrix(QVVector3(x, y, 0.0f), &rc.transform);
    out->position.w = 1.0f;
    out->mask = UIATTR_Position | UIATTR_Rotation | UIATTR_Size;
}
