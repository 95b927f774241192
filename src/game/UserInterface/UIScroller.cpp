/*
 * Keeps a list of buttons inside a window by shifting the children's y positions and hiding those
 * that fall outside. Resolve places the arrows and makes the first visibility pass; after that a
 * selection change that lands on a hidden button calls ScrollButtons. The shift depends on `last`,
 * the index selected before, so SetSelection must record it before the base class changes the
 * selection.
 */
#include "game/UserInterface/UIScroller.h"

#include <initializer_list>

#include "qv/ini/QVIni.h"

UI_DEFINE_DESCRIPTOR(UIScroller, &NoisyButtonGroup::descriptor);

void UIScroller::Init() {
    UIButtonGroup::Init();
    last = -1;
    pUpArrowImage = pDownArrowImage = nullptr;
}

void UIScroller::Deinit() {
    for (UIImage** arrow : {&pUpArrowImage, &pDownArrowImage}) {
        if (*arrow) (*arrow)->Destroy();
        *arrow = nullptr;
    }
    UIContainer::Deinit();
}

bool UIScroller::LoadLine(QVIniLine* line) {
    const bool up = line->IsField("uparrowimage"), down = !up && line->IsField("downarrowimage");
    if (up || down) {
        UIImage*& arrow = up ? pUpArrowImage : pDownArrowImage;
        // A repeated line reuses the image and only changes its texture. If creation fails the
        // pointer stays null, which the other methods skip.
        if (!arrow) arrow = ui_cast<UIImage*>(UIImage::descriptor.CreateInstance());
        if (arrow) {
            arrow->attributes.mask = UIATTR_Position | UIATTR_Scale | UIATTR_Size | UIATTR_Alignment;
            arrow->SetTextureName(line->GetString(0));
            arrow->attributes.scale = 1.0f;
            arrow->attributes.width = arrow->attributes.height = 16.0f;
            arrow->attributes.alignment = UIALIGN_Centre | UIALIGN_Middle;
            arrow->LoadResources();
        }
        UIButtonGroup::LoadLine(line);
        return true;
    }
    return UIButtonGroup::LoadLine(line);
}

bool UIScroller::SetSelection(int index) {
    last = selection;
    const bool ok = UIButtonGroup::SetSelection(index);
    UIObject* sel = GetChild(selection);
    if (sel && !sel->bVisible) ScrollButtons();
    return ok;
}

void UIScroller::OnSelectionChanged() {
    UIObject* sel = GetChild(selection);
    if (sel && !sel->bVisible) ScrollButtons();
    UIButtonGroup::OnSelectionChanged();
}

void UIScroller::SetArrows(bool above, bool below) {
    if (pUpArrowImage) pUpArrowImage->bVisible = above;
    if (pDownArrowImage) pDownArrowImage->bVisible = below;
}

void UIScroller::ScrollButtons() {
    const float H = attributes.height;
    UIObject* sel = GetChild(selection);
    if (!sel) return;
    UIObject* prev = GetChild(last);
    float d = 0.0f;
    // By default the selection takes the place of the previous button: with a window of 200 and
    // five buttons 50 apart, going from the fourth (y 150) to the fifth (y 200) gives d = -50.
    if (prev && last != selection) d = prev->attributes.position.y - sel->attributes.position.y;
    // Wrapping round, or reaching the first button, puts the selection at the top. Leaving the
    // first puts it flush with the bottom: height 40 at y 200 gives d = 160 - 200 = -40.
    if (last == childCount - 1 || selection == 0)
        d = -sel->attributes.position.y;
    else if (last == 0)
        d = (H - sel->attributes.height) - sel->attributes.position.y;
    bool above = false, below = false;
    for (UIObject* c = pChildList; c; c = c->pNext) {
        float& y = c->attributes.position.y;
        y += d;
        const float h = c->attributes.height;
        // Half a button's height is enough here: in a window of 200, a button 40 high shows down
        // to y 180, while CheckButtons stops at 160. Disabled buttons are hidden even inside the
        // window.
        c->bVisible = y >= 0.0f && y + 0.5f * h <= H && c->bEnabled;
        if (c->bVisible) continue;
        if (y < 0.0f)
            above = true;
        else if (y + 0.5f * h > H && c->bEnabled)
            below = true;
    }
    SetArrows(above, below);
}

void UIScroller::CheckButtons() {
    const float H = attributes.height;
    bool above = false, below = false;
    for (UIObject* c = pChildList; c; c = c->pNext) {
        const float y = c->attributes.position.y, h = c->attributes.height;
        c->bVisible = y >= 0.0f && y + h <= H;
        if (c->bVisible) continue;
        if (y < 0.0f)
            above = true;
        else if (y + h > H)
            below = true;
    }
    SetArrows(above, below);
}

void UIScroller::Resolve() {
    const bool centred = (attributes.alignment & UIALIGN_HMask) == UIALIGN_Centre;
    // Unless the group is centred, the arrows stand 8 units right of its middle: x 100 and width
    // 200 give 208.
    const float x = attributes.position.x + (centred ? 0.0f : attributes.width * 0.5f + 8.0f);
    if (pUpArrowImage) {
        pUpArrowImage->attributes.position = attributes.position;
        pUpArrowImage->attributes.position.x = x;
        pUpArrowImage->attributes.position.y -= 25.0f;
    }
    if (pDownArrowImage) {
        pDownArrowImage->attributes.position = attributes.position;
        pDownArrowImage->attributes.position.x = x;
        pDownArrowImage->attributes.position.y = attributes.position.y + attributes.height - 15.0f;
    }
    CheckButtons();
}

void UIScroller::Draw(const RenderContext& context) {
    UIButtonGroup::Draw(context);
    for (UIImage* arrow : {pUpArrowImage, pDownArrowImage})
        if (arrow && arrow->bVisible) arrow->Draw(context);
}
