/*
 * Colours a button's children by who may choose it and who has selected it, fading between a base
 * and a shown colour. Update moves progress towards 1 or 0, and Recolour then writes the resulting
 * colour into each tinted child, so colours set on those children from outside are overwritten.
 * The children keep their loaded colour, whose alpha still scales the base. The expanding button
 * adds a spring that carries position and scale together, with its goal set by messages and
 * followed in Update.
 */
#include "game/UserInterface/TintedButton.h"

#include <algorithm>
#include <cmath>

#include "qv/core/FrameGlobals.h"

UI_DEFINE_DESCRIPTOR(TintedButton, &UIButton::descriptor);
UI_DEFINE_DESCRIPTOR(TintedToggleButton, &TintedButton::descriptor);
UI_DEFINE_DESCRIPTOR(TintedImage, &UIImage::descriptor);
UI_DEFINE_DESCRIPTOR(TintedText, &UIText::descriptor);
UI_DEFINE_DESCRIPTOR(UnTintedImage, &UIImage::descriptor);
// Having TintedText as its parent lets the cast in Recolour accept it, so wide texts are tinted
// like the others.
UI_DEFINE_DESCRIPTOR(TintedWideButtonText, &TintedText::descriptor);
// Registered under the tinted button, the class it shows itself as.
UI_DEFINE_DESCRIPTOR(AVExpandButton, &TintedButton::descriptor);

const QVVector4 TINTED_TEXTBASE(0, 0, 0, 1);
const QVVector4 TINTED_TEXTBASE1(0.35f, 0.1f, 0.1f, 1), TINTED_TEXTBASE2(0.15f, 0.15f, 0.45f, 1),
    TINTED_TEXTBASEBOTH(0.4f, 0.25f, 0.4f, 1);
const QVVector4 TINTED_TEXTSHOWN1(0.5f, 0.1f, 0.1f, 1), TINTED_TEXTSHOWN2(0.2f, 0.2f, 0.8f, 1),
    TINTED_TEXTSHOWNBOTH(0.7f, 0.55f, 0.7f, 1);
const QVVector4 TINTED_IMAGEBASE(0.65f, 0.65f, 0.65f, 1);
const QVVector4 TINTED_IMAGEBASE1(0.65f, 0.45f, 0.45f, 1), TINTED_IMAGEBASE2(0.45f, 0.45f, 0.65f, 1),
    TINTED_IMAGEBASEBOTH(0.65f, 0.65f, 0.65f, 1);
const QVVector4 TINTED_IMAGESHOWN1(1, 0.75f, 0.75f, 1), TINTED_IMAGESHOWN2(0.7f, 0.7f, 1, 1),
    TINTED_IMAGESHOWNBOTH(1, 0.8f, 1, 1);
const QVVector4 UNTINTED_IMAGEBASE(0.45f, 0.45f, 0.45f, 0.5f), UNTINTED_IMAGESHOWN(1, 1, 1, 1);

namespace {
constexpr float kTwoPi = 6.2831853f;

QVVector4 Blend(const QVVector4& base, const QVVector4& shown, float t) { return base + (shown - base) * t; }
}  // namespace

// ---- tinted buttons -------------------------------------------------------------------------

void TintedButton::Init() {
    UIButton::Init();
    throb = progress = 0.0f;
}

// selected is a bit mask, 1 for the first pointer and 2 for the second, so 3 means both are on the
// button. A pointer counts only if it may choose this button and the button is enabled.
bool TintedButton::IsPointerSelected() const { return pointerSelect && bEnabled && (selected & 1); }
bool TintedButton::IsPointer2Selected() const { return pointer2Select && bEnabled && (selected & 2); }

void TintedButton::Recolour(bool blend) {
    const bool both = IsPointerSelected() && IsPointer2Selected();
    const bool second = !both && IsPointer2Selected();
    const QVVector4& textShown = both ? TINTED_TEXTSHOWNBOTH : second ? TINTED_TEXTSHOWN2 : TINTED_TEXTSHOWN1;
    // With neither pointer on the button the first set is used, which also covers the fade-out
    // after a selection ends.
    const QVVector4& imageShown = both ? TINTED_IMAGESHOWNBOTH : second ? TINTED_IMAGESHOWN2 : TINTED_IMAGESHOWN1;
    // The base colour by which pointers may choose this button.
    auto base = [&](bool player, const QVVector4& plain, const QVVector4& b1, const QVVector4& b2,
                    const QVVector4& bBoth) -> QVVector4 {
        if (!player) return plain;
        // The shared colour needs an enabled button; a disabled one that both pointers may choose
        // falls through to the first pointer's base.
        if (pointerSelect && pointer2Select && bEnabled) return bBoth;
        if (pointerSelect) return b1;
        if (pointer2Select) return b2;
        return plain;
    };
    for (UIObject* c = pChildList; c; c = c->pNext) {
        if (TintedText* t = ui_cast<TintedText*>(c)) {
            QVVector4 b = base(t->usePlayerColor, TINTED_TEXTBASE, TINTED_TEXTBASE1, TINTED_TEXTBASE2, TINTED_TEXTBASEBOTH);
            // Only the alpha of the loaded colour is used. A text loaded at alpha 0.5 rests at 0.5
            // and reaches 1 as progress does, since the shown colours have alpha 1.
            b.w *= t->baseColor.w;
            t->attributes.colour = blend ? Blend(b, textShown, progress) : b;
        } else if (TintedImage* i = ui_cast<TintedImage*>(c)) {
            QVVector4 b =
                base(i->usePlayerColor, TINTED_IMAGEBASE, TINTED_IMAGEBASE1, TINTED_IMAGEBASE2, TINTED_IMAGEBASEBOTH);
            b.w *= i->baseColor.w;
            i->attributes.colour = blend ? Blend(b, imageShown, progress) : b;
        } else if (ui_cast<UnTintedImage*>(c)) {
            c->attributes.colour = Blend(UNTINTED_IMAGEBASE, UNTINTED_IMAGESHOWN, progress);
        }
    }
}

void TintedButton::Update() {
    UIButton::Update();
    attributes.mask |= UIATTR_Colour;
    attributes.colour.x = attributes.colour.y = attributes.colour.z = bEnabled ? 1.0f : 0.2f;
    const float dt = gUpdateTimeDelta;
    if (bEnabled && bSelected) {
        // A full fade takes a quarter of a second either way. Reversing midway continues from the
        // current progress, so the colour does not jump.
        progress = std::min(1.0f, progress + 4.0f * dt);
        throb += 1.5707963f * dt;
        if (throb > kTwoPi) throb -= kTwoPi;
    } else {
        progress = std::max(0.0f, progress - 4.0f * dt);
        throb = 0.0f;
    }
    Recolour(true);
}

int TintedButton::Message(UIMessage* msg) {
    if (msg->message == UIMSG_Reset) {
        throb = 0.0f;
        progress = bSelected ? 1.0f : 0.0f;
        // Writes the plain base colours for tinted children even on a selected button; the next
        // Update blends them by the progress set above.
        Recolour(false);
    }
    return UIButton::Message(msg);
}

void TintedToggleButton::Init() {
    TintedButton::Init();
    onState = 0;
}

// The stronger per-player look would follow `onState`; nothing switches it on.
void TintedToggleButton::Update() { TintedButton::Update(); }

int TintedToggleButton::Message(UIMessage* msg) {
    if (msg->message == UIMSG_Reset) onState = 0;
    return TintedButton::Message(msg);
}

// ---- tinted children ------------------------------------------------------------------------

void TintedImage::Init() {
    UIImage::Init();
    baseColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    usePlayerColor = false;
}

void TintedImage::LoadDone() {
    attributes.mask |= UIATTR_Colour;
    // Must be taken before the first Recolour, which overwrites the attribute; afterwards a
    // blended colour would be stored as the base.
    baseColor = attributes.colour;
}

void TintedText::Init() {
    UIText::Init();
    baseColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    usePlayerColor = true;
}

void TintedText::LoadDone() {
    attributes.mask |= UIATTR_Colour;
    baseColor = attributes.colour;
}

void TintedWideButtonText::Draw(const RenderContext& rc) {
    RenderContext wide = rc;
    // Stretches the x axis by 1.5 while width and x position shrink to two thirds. A box of 150
    // becomes 100 and is drawn 150 wide again, so place and box stay put and only the letters
    // widen.
    for (int i = 0; i < 3; i++) wide.transform.m[0][i] *= 1.5f;
    const Attributes saved = attributes;
    attributes.width *= 2.0f / 3.0f;
    attributes.position.x *= 2.0f / 3.0f;
    attributes.mask |= UIATTR_Position;  // the copies' offsets show without a position of the file's
    const Attributes narrowed = attributes;
    // A diagonal offset of length 2 times the scale, about 1.41 on each axis at scale 1. The dark
    // copy goes to one side, the light copy to the other, and the text itself is drawn last on top
    // of both.
    const QVVector3 s = Normalise(QVVector3(1.0f, 1.0f, 0.0f)) * (2.0f * attributes.scale);
    const QVVector4 c = attributes.colour;
    attributes.position = narrowed.position - s;
    attributes.colour = QVVector4(0.1f, 0.1f, 0.1f, 1.0f);
    UIText::Draw(wide);
    attributes = narrowed;
    attributes.position = narrowed.position + s;
    // Three quarters of the way to white: a channel of 0.2 becomes 0.8.
    attributes.colour = QVVector4(c.x + (1 - c.x) * 0.75f, c.y + (1 - c.y) * 0.75f, c.z + (1 - c.z) * 0.75f, c.w);
    UIText::Draw(wide);
    attributes = narrowed;
    UIText::Draw(wide);
    // The passes work on the object's own attributes. Without putting them back the text would
    // shrink by a third on each draw.
    attributes = saved;
}

// ---- the expanding button -------------------------------------------------------------------

void AVExpandButton::Init() {
    TintedToggleButton::Init();
    expandingStiffness = 50.0f;
    shrinkingStiffness = 65.0f;
    expandedScale = 1.5f;
    priorScale = newScale = 1.0f;
    priorX = priorY = 0.0f;
    lockScale = false;
    xDeflection = yDeflection = 0;
    expandSpring.Init();
    expandStiffness = 50.0f;
}

void AVExpandButton::LoadDone() {
    priorScale = attributes.scale;
    priorX = attributes.position.x;
    priorY = attributes.position.y;
    attributes.mask |= UIATTR_Scale;
    // Starts the spring at the loaded place and scale, so the button does not drift in from
    // elsewhere. x and y hold the position, z the scale.
    expandSpring.SetPosition(QVVector3(priorX, priorY, priorScale));
}

void AVExpandButton::SetExpanded(bool e) {
    // expandedScale is the final scale itself, not a factor on the loaded one. Only the goal
    // changes here; Update does the moving.
    newScale = e ? expandedScale : priorScale;
    expandStiffness = e ? expandingStiffness : shrinkingStiffness;
}

int AVExpandButton::Message(UIMessage* msg) {
    switch (msg->message) {
        case UIMSG_Reset:
            SetExpanded(bEnabled && bSelected);
            lockScale = false;
            break;
        case UIMSG_Enable:
            // Growing needs both enabled and selected. Enable and Select each check the other
            // flag, so the two messages may arrive in either order.
            if (bSelected) SetExpanded(true);
            break;
        case UIMSG_Select:
            if (bEnabled) SetExpanded(true);
            break;
        case UIMSG_Disable:
        case UIMSG_Deselect: SetExpanded(false); break;
        default: break;
    }
    return TintedToggleButton::Message(msg);
}

void AVExpandButton::Update() {
    TintedToggleButton::Update();
    // A hidden button still fades its colours, but its spring stands still until it is shown
    // again.
    if (!bVisible) return;
    const float grown = expandSpring.pos.z - priorScale;
    // The shift follows the growth so far and vanishes at rest. With xDeflection 1, width 100, a
    // resting scale of 1 and a current one of 1.5 it is 0.275 * 0.5 * 1.5 * 100 = 20.6 units.
    const float dx = xDeflection * 0.275f * grown * attributes.scale * attributes.width;
    const float dy = yDeflection * 0.275f * grown * attributes.scale * attributes.height;
    expandSpring.SetCenter(QVVector3(priorX + dx, priorY + dy, newScale));
    // Twice the root of the stiffness is critical damping for a unit mass, the quickest approach
    // without swinging past the goal. Stiffness 50 gives about 14.1.
    expandSpring.Update(expandStiffness, 2.0f * sqrtf(expandStiffness));
    attributes.position.x = expandSpring.pos.x;
    attributes.position.y = expandSpring.pos.y;
    attributes.scale = expandSpring.pos.z;
}

int AVExpandButton::DrawLevel() const {
    if (bSelected) return 2;
    // A button still more than 5 percent above its resting scale ranks between the selected one
    // and those at rest while it shrinks.
    return attributes.scale > 1.05f * priorScale ? 1 : 0;
}
