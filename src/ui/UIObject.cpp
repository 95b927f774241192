#include "ui/UIObject.h"

#include "qv/core/Debug.h"

// The widget framework is not built yet: objects keep nothing and find
// nothing, so the screens that use them see an empty tree.
void UIObject::Init() { PLACEHOLDER(); }
void UIObject::Deinit() { PLACEHOLDER(); }
void UIObject::Resolve() { PLACEHOLDER(); }
void UIObject::LoadResources() { PLACEHOLDER(); }
void UIObject::FreeResources() { PLACEHOLDER(); }
void UIObject::Update() { PLACEHOLDER(); }
void UIObject::Draw(const RenderContext&) { PLACEHOLDER(); }
int UIObject::Message(UIMessage*) {
    PLACEHOLDER();
    return 0;
}
const char* UIObject::GetName() const {
    PLACEHOLDER();
    return "";
}
bool UIObject::IsVisible() const {
    PLACEHOLDER();
    return false;
}
bool UIObject::IsEnabled() const {
    PLACEHOLDER();
    return false;
}
UIContainer* UIObject::GetParent() const {
    PLACEHOLDER();
    return nullptr;
}
UIObject* UIObject::GetRoot() const {
    PLACEHOLDER();
    return nullptr;
}
UIObject* UIContainer::FindChild(const char*) {
    PLACEHOLDER();
    return nullptr;
}
UIObject* UIContainer::Find(const char*) {
    PLACEHOLDER();
    return nullptr;
}
UIObject* UIContainer::GetChild(int) {
    PLACEHOLDER();
    return nullptr;
}
int UIContainer::GetChildCount() {
    PLACEHOLDER();
    return 0;
}
void UIText::SetTextID(const char*) { PLACEHOLDER(); }
const char* UIText::GetTextID() const {
    PLACEHOLDER();
    return nullptr;
}
void UIText::SetTextBuffer(const char*) { PLACEHOLDER(); }
bool UIImage::SetTexture(const char*) {
    PLACEHOLDER();
    return false;
}
void UIImage::Draw(const RenderContext&) { PLACEHOLDER(); }
int UIButtonGroup::GetSelection() const {
    PLACEHOLDER();
    return 0;
}
void UIButtonGroup::SetSelection(int) { PLACEHOLDER(); }
void UIScreen::OnEnter() { PLACEHOLDER(); }
void UIScreen::OnExit() { PLACEHOLDER(); }
void UIScreen::Update() { PLACEHOLDER(); }
void UISystem::ChangeScreen(const char*) { PLACEHOLDER(); }
void UISystem::PushScreen(const char*) { PLACEHOLDER(); }
UIScreen* UISystem::FindScreen(const char*) {
    PLACEHOLDER();
    return nullptr;
}
UIScreen* UISystem::GetPreviousScreen() {
    PLACEHOLDER();
    return nullptr;
}
void UIObject_RegisterClass(const char*, UIConstructFn) { PLACEHOLDER(); }
UISystem* UI_GetSystem(UIObject*) {
    PLACEHOLDER();
    return nullptr;
}
