/*
 * Draws the textured menu buttons and handles the input of those that hold a value. Init sets
 * sizes and clears the material pointers, LoadResources fills the pointers by name, and Draw picks
 * one material from the enabled and selected flags, or from the shop state, and puts the children
 * on top. The slider and the cycler build on the plain button and change their value in Message
 * before handing the message to UIButton. The shop entry repeats the same scheme with pairs of
 * materials. The width of the slider's fill bar is static and shared by every slider.
 */
#include "game/UserInterface/PZButton.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "game/UserInterface/AVButtonText.h"
#include "game/UserInterface/UITools.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

UI_DEFINE_DESCRIPTOR(PZButton, &UIButton::descriptor);
UI_DEFINE_DESCRIPTOR(PZMCButton, &PZButton::descriptor);
UI_DEFINE_DESCRIPTOR(PZSlider, &PZButton::descriptor);
UI_DEFINE_DESCRIPTOR(PZCycler, &PZButton::descriptor);
UI_DEFINE_DESCRIPTOR(PZShopButton, &UIButton::descriptor);

float PZSlider::fSliderBarHalfWidth = 0.0f;
bool PZSlider::bSliderBarHalfWidthTaken = false;

namespace {
// The white, unlit texture quad of a button: x from x0 to x1, y from -yh to yh.
void ButtonQuad(QVMaterial* material, const Matrix& m, float x0, float x1, float yh, float u1) {
    // A look that failed to load, or was never loaded, leaves only the children visible.
    if (!material) return;
    QVMaterial_SetMaterial(material);
    QVPrimitive(12, 0);
    QVSetMatrix(m);
    const QVVector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    // The corners run left to right as a strip, each as x, y, u, v, with v going from 0 at -yh to
    // 1 at yh. Passing u1 below 1 crops the texture on the right instead of squeezing it.
    const float quad[4][4] = {{x0, yh, 0, 1}, {x0, -yh, 0, 0}, {x1, yh, u1, 1}, {x1, -yh, u1, 0}};
    UITools_Run(white, quad, 4);
    QVEndPrimitive();
}

// The children drawn over a textured button: raised by an eighth of its half
// height, and by 5 more while it is selected.
void DrawChildren(UIButton* button, const RenderContext& context, float yHalf) {
    // Works on a copy, so the shift reaches the children only. With a half height of 22 they move
    // by -2.75, or by -7.75 when selected. The call names UIContainer::Draw because the virtual
    // Draw would come straight back into the button.
    RenderContext rc = context;
    rc.transform.Translate(QVVector3(0.0f, -yHalf * 0.125f - (button->bSelected ? 5.0f : 0.0f), 0.0f));
    button->UIContainer::Draw(rc);
}

// Changes the three colour channels and leaves alpha as it is: full white when enabled, a dark
// grey of 0.2 otherwise.
void WhiteByEnabled(UIObject* o) {
    o->attributes.mask |= UIATTR_Colour;
    QVVector4& c = o->attributes.colour;
    c.x = c.y = c.z = o->bEnabled ? 1.0f : 0.2f;
}
}  // namespace

// ---- the plain button -----------------------------------------------------------------------

void PZButton::Init() {
    UIButton::Init();
    xHalfSize = 90.0f;
    yHalfSize = 22.0f;
    // Clears the pointers without releasing anything, so Init has to come before LoadResources.
    pSelectedMaterial = pNormalMaterial = pDisabledMaterial = nullptr;
}

void PZButton::SetHeightWidth() {
    width = 2.0f * xHalfSize;
    height = 2.0f * yHalfSize;
}

// The corner comes first, then the full size: the default button gives (-90, -22, 180, 44).
QVVector4 PZButton::GetBasicExtent() { return QVVector4(-xHalfSize, -yHalfSize, 2.0f * xHalfSize, 2.0f * yHalfSize); }

void PZButton::Resolve() {
    UIButton::Resolve();
    attributes.colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    SetHeightWidth();
}

// Fills the three pointers that PZButton::Draw chooses from, so a subclass changes its look by
// passing other names and needs no Draw of its own.
void PZButton::LoadLooks(const char* selected, const char* normal, const char* disabled) {
    UITools_FillMaterial(&pSelectedMaterial, selected);
    UITools_FillMaterial(&pNormalMaterial, normal);
    UITools_FillMaterial(&pDisabledMaterial, disabled);
}

void PZButton::LoadResources() {
    UIContainer::LoadResources();
    LoadLooks("Button_Highlight", "Button_Normal", "Button_Disabled");
}

void PZButton::FreeResources() {
    UIContainer::FreeResources();
    UITools_DestroyMaterial(&pSelectedMaterial);
    UITools_DestroyMaterial(&pNormalMaterial);
    UITools_DestroyMaterial(&pDisabledMaterial);
}

void PZButton::SetColor() { WhiteByEnabled(this); }

void PZButton::Draw(const RenderContext& context) {
    // Disabled wins over selected, so a disabled button that still holds the selection shows the
    // disabled look.
    QVMaterial* look = !bEnabled ? pDisabledMaterial : bSelected ? pSelectedMaterial : pNormalMaterial;
    const Matrix m = UITools_ButtonPlacement(context, attributes);
    ButtonQuad(look, m, -xHalfSize, xHalfSize, yHalfSize, 1.0f);
    DrawChildren(this, context, yHalfSize);
}

void PZMCButton::LoadResources() {
    // Doubles the default half height, which makes the drawn quad 88 high. The call below goes to
    // UIContainer because PZButton::LoadResources would also request the plain looks for the same
    // three pointers.
    yHalfSize = 44.0f;
    UIContainer::LoadResources();
    LoadLooks("MCButton_Highlight", "MCButton_Normal", "MCButton_Disabled");
}

// ---- the slider -----------------------------------------------------------------------------

void PZSlider::Init() {
    PZButton::Init();
    pSelectedSlideMaterial = pNormalSlideMaterial = pDisabledSlideMaterial = nullptr;
    fPercentage = 1.0f;
}

void PZSlider::LoadResources() {
    PZButton::LoadResources();
    UITools_FillMaterial(&pSelectedSlideMaterial, "Button_Slider_Highlight");
    UITools_FillMaterial(&pNormalSlideMaterial, "Button_Slider_Normal");
    UITools_FillMaterial(&pDisabledSlideMaterial, "Button_Slider_Disabled");
}

void PZSlider::FreeResources() {
    PZButton::FreeResources();
    UITools_DestroyMaterial(&pSelectedSlideMaterial);
    UITools_DestroyMaterial(&pNormalSlideMaterial);
    UITools_DestroyMaterial(&pDisabledSlideMaterial);
}

int PZSlider::Message(UIMessage* msg) {
    // Steps of 0.05 held to the range; the ends are exact.
    if (msg->message == UIMSG_SelectPrevious) fPercentage = std::max(0.0f, fPercentage - 0.05f);
    // Both steps fall through to UIButton::Message, so the base class still sees them after the
    // value has changed.
    if (msg->message == UIMSG_SelectNext) fPercentage = std::min(1.0f, fPercentage + 0.05f);
    return UIButton::Message(msg);
}

// Stores the value unclamped: the caller must keep it within 0 to 1, since Draw uses it directly
// as both width and texture coordinate.
void PZSlider::SetProgress(float p) { fPercentage = p; }

void PZSlider::Draw(const RenderContext& context) {
    Matrix m = UITools_ButtonPlacement(context, attributes);
    // An unselected bar is shifted along the button's own Y axis by its half height over 4.5,
    // about 4.9 for the default 22.
    if (!bSelected) m.Translate(m.YAxis3() * (yHalfSize / 4.5f));
    // Later sliders reuse this width even if their own differs: after a first slider of 90, one
    // with xHalfSize 120 still fills from -90 to 90 while its button quad spans -120 to 120.
    if (!bSliderBarHalfWidthTaken) {
        fSliderBarHalfWidth = xHalfSize;
        bSliderBarHalfWidthTaken = true;
    }
    QVMaterial* bar = !bEnabled ? pDisabledSlideMaterial : bSelected ? pSelectedSlideMaterial : pNormalSlideMaterial;
    const float s = fSliderBarHalfWidth;
    // The left end is fixed and the right end follows the value: with s = 90 and 0.25 the bar runs
    // from -90 to -45 and shows the first quarter of the texture. It is drawn before the button,
    // which therefore lies over it.
    ButtonQuad(bar, m, -s, -s + 2.0f * s * fPercentage, yHalfSize, fPercentage);
    PZButton::Draw(context);
}

// ---- the cycler -----------------------------------------------------------------------------

void PZCycler::Init() {
    PZButton::Init();
    iCurrentOption = -1;
}

void PZCycler::LoadResources() {
    LoadLooks("Button_Cycler_Highlight", "Button_Cycler_Normal", "Button_Cycler_Disabled");
    PZButton::LoadResources();
}

void PZCycler::Resolve() {
    PZButton::Resolve();
    // Without children the option stays at -1, the value GetOption then reports.
    if (childCount == 0) return;
    iCurrentOption = 0;
    // Every child is switched off before the first is switched on, so exactly one option starts
    // out active whatever the loaded layout says.
    for (UIObject* c = pChildList; c; c = c->pNext) UITools_ButtonEnabler(nullptr, c);
    UITools_ButtonEnabler(pChildList, nullptr);
}

int PZCycler::Message(UIMessage* msg) {
    // A cycler without children has no option to step to.
    if (childCount > 0 && (msg->message == UIMSG_SelectPrevious || msg->message == UIMSG_SelectNext)) {
        const int old = iCurrentOption;
        const int step = msg->message == UIMSG_SelectNext ? 1 : -1;
        // Adding childCount keeps the sum from going negative, so stepping wraps both ways: with
        // three options, previous from 0 gives (0 - 1 + 3) % 3 = 2 and next from 2 gives 0. With a
        // single option the result equals the old one and nothing is switched.
        iCurrentOption = ((old < 0 ? 0 : old) + step + childCount) % childCount;
        if (iCurrentOption != old) UITools_ButtonEnabler(GetChild(iCurrentOption), GetChild(old));
    }
    // SetSelection names the option to show (the display settings switch it this way).
    if (msg->message == UIMSG_SetSelection && msg->arg.i >= 0 && msg->arg.i < childCount) {
        SelectOption(msg->arg.i);
        return 1;
    }
    return UIButton::Message(msg);
}

// Does not check the index: Message tests the range first, and direct callers must do the same.
// Choosing the current option returns early, as the same child would otherwise be passed both as
// the one to show and the one to hide.
void PZCycler::SelectOption(int i) {
    if (i == iCurrentOption) return;
    UITools_ButtonEnabler(GetChild(i), GetChild(iCurrentOption));
    iCurrentOption = i;
}

int PZCycler::GetOption() { return iCurrentOption; }

// ---- the shop entry -------------------------------------------------------------------------

void PZShopButton::Init() {
    UIButton::Init();
    xHalfSize = 90.0f;
    yHalfSize = 22.0f;
    for (int i = 0; i < 2; i++)
        pNormalMaterial[i] = pDisabledMaterial[i] = pBoughtMaterial[i] = pNewMaterial[i] = pUsableMaterial[i] =
            pInUseMaterial[i] = nullptr;
    state = PZSBS_Normal;
}

void PZShopButton::SetHeightWidth() {
    width = 2.0f * xHalfSize;
    height = 2.0f * yHalfSize;
}

QVVector4 PZShopButton::GetBasicExtent() {
    return QVVector4(-xHalfSize, -yHalfSize, 2.0f * xHalfSize, 2.0f * yHalfSize);
}

void PZShopButton::Resolve() {
    UIButton::Resolve();
    attributes.colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}

void PZShopButton::SetColor() { WhiteByEnabled(this); }

void PZShopButton::LoadResources() {
    UIContainer::LoadResources();
    // In each pair, index 0 is the unselected look and index 1 the selected one. The normal pair
    // borrows the plain button's materials, whose names do not follow the _Off and _On pattern of
    // the other five.
    UITools_FillMaterial(&pNormalMaterial[0], "Button_Normal");
    UITools_FillMaterial(&pNormalMaterial[1], "Button_Highlight");
    // Each entry points at a member array, so the loop below writes straight into the button's own
    // pointers.
    struct {
        QVMaterial** pair;
        const char* stem;
    } const pairs[5] = {{pDisabledMaterial, "Button_Disabled"},
                        {pBoughtMaterial, "Button_Bought"},
                        {pNewMaterial, "Button_New"},
                        {pUsableMaterial, "Button_Usable"},
                        {pInUseMaterial, "Button_InUse"}};
    char name[64];
    for (const auto& p : pairs) {
        snprintf(name, sizeof name, "%s_Off", p.stem);
        UITools_FillMaterial(&p.pair[0], name);
        snprintf(name, sizeof name, "%s_On", p.stem);
        UITools_FillMaterial(&p.pair[1], name);
    }
}

void PZShopButton::FreeResources() {
    UIContainer::FreeResources();
    for (QVMaterial** pair : {pNormalMaterial, pDisabledMaterial, pBoughtMaterial, pNewMaterial, pUsableMaterial,
                              pInUseMaterial})
        for (int i = 0; i < 2; i++) UITools_DestroyMaterial(&pair[i]);
}

void PZShopButton::Draw(const RenderContext& context) {
    // The disabled pair is the starting choice, so PZSBS_Disabled and any value without a case end
    // up with it. The state alone decides the pair; bEnabled plays no part here.
    QVMaterial** pair = pDisabledMaterial;
    switch (state) {
        case PZSBS_Normal: pair = pNormalMaterial; break;
        case PZSBS_Bought: pair = pBoughtMaterial; break;
        case PZSBS_New: pair = pNewMaterial; break;
        case PZSBS_Usable: pair = pUsableMaterial; break;
        case PZSBS_InUse: pair = pInUseMaterial; break;
        default: break;
    }
    const Matrix m = UITools_ButtonPlacement(context, attributes);
    ButtonQuad(pair[bSelected ? 1 : 0], m, -xHalfSize, xHalfSize, yHalfSize, 1.0f);
    DrawChildren(this, context, yHalfSize);
}
