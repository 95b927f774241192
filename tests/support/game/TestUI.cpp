// The widget framework's test seam (TestUI.h), with the user interface's controls.
// Stands in for: src/ui/UIObject.cpp, src/game/UserInterface/UIControls.cpp
#include "support/game/TestUI.h"

#include <strings.h>

#include "ui/UIControls.h"

// One record serves the whole program, so what a test leaves in it stays until Clear().
TestUIRecord& TestUI() {
    static TestUIRecord r;
    return r;
}

// The order of the calls is the order GetChild counts in. Adding an object again under another
// parent changes its parent entry but leaves it in the old parent's child list.
void TestUIRecord::Add(UIObject* parent, UIObject* obj, const char* name) {
    names[obj] = name;
    parents[obj] = parent;
    if (parent) children[parent].push_back(obj);
}

// Entries are compared whole: "hide" does not count "hide Message".
int TestUIRecord::Count(const std::string& entry) const {
    int n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
}

namespace {
std::string NameOf(const UIObject* o) {
    auto it = TestUI().names.find(o);
    return it == TestUI().names.end() ? "?" : it->second;
}
}  // namespace

void UIObject::Init() {}
void UIObject::Deinit() {}
void UIObject::Resolve() {}
void UIObject::LoadResources() {}
void UIObject::FreeResources() {}
void UIObject::Update() {}
void UIObject::Draw(const RenderContext&) { TestUI().log.push_back("draw " + NameOf(this)); }
// The table is indexed by the message id, so its order has to follow the ids from 0 to
// UIMSG_SetSelection. A show sent to an object named Border logs "show Border"; other ids log
// "pop" or plain "message".
int UIObject::Message(UIMessage* msg) {
    static const char* const kNames[] = {"none", "show", "hide", "enable", "disable", "reset",
                                         "select", "selectnext", "selectprevious", "setselection"};
    std::string what = msg->id >= 0 && msg->id <= UIMSG_SetSelection ? kNames[msg->id]
                       : msg->id == UIMSG_PopScreen                 ? "pop"
                                                                    : "message";
    TestUI().log.push_back(what + " " + NameOf(this));
    return 0;
}
// The pointer leads into the record and ends with Clear() or a new name for the object.
const char* UIObject::GetName() const {
    auto it = TestUI().names.find(this);
    return it == TestUI().names.end() ? "" : it->second.c_str();
}
bool UIObject::IsVisible() const { return true; }
bool UIObject::IsEnabled() const { return true; }
// Null for a root, and also when the parent given to Add is not a container.
UIContainer* UIObject::GetParent() const {
    auto it = TestUI().parents.find(this);
    return it == TestUI().parents.end() ? nullptr : (UIContainer*)dynamic_cast<const UIContainer*>(it->second);
}
UIObject* UIObject::GetRoot() const {
    // The climb asks count before it indexes, so an object the test did not add gets no entry and
    // is its own root.
    const UIObject* o = this;
    while (TestUI().parents.count(o) && TestUI().parents[o]) o = TestUI().parents[o];
    return (UIObject*)o;
}
// Case is ignored, and of two children with the same name the one added first is found.
UIObject* UIContainer::FindChild(const char* name) {
    for (UIObject* c : TestUI().children[this])
        if (strcasecmp(TestUI().names[c].c_str(), name) == 0) return c;
    return nullptr;
}
// The path is not split: the whole string is compared with the names of the direct children.
UIObject* UIContainer::Find(const char* path) { return FindChild(path); }
UIObject* UIContainer::GetChild(int index) {
    auto& v = TestUI().children[this];
    return index >= 0 && index < (int)v.size() ? v[(size_t)index] : nullptr;
}
int UIContainer::GetChildCount() { return (int)TestUI().children[this].size(); }
// A null id is kept as an empty string, so GetTextID gives null just for a text whose id was not
// set.
void UIText::SetTextID(const char* id) { TestUI().textIds[this] = id ? id : ""; }
const char* UIText::GetTextID() const {
    auto it = TestUI().textIds.find(this);
    return it == TestUI().textIds.end() ? nullptr : it->second.c_str();
}
void UIText::SetTextBuffer(const char* text) {
    if (text) TestUI().log.push_back("text " + NameOf(this) + " " + text);
}
bool UIImage::SetTexture(const char*) { return true; }
void UIImage::Draw(const RenderContext&) { TestUI().log.push_back("draw image"); }
// A group without a stored selection reads as 0, and asking stores that 0.
int UIButtonGroup::GetSelection() const { return TestUI().selections[this]; }
void UIButtonGroup::SetSelection(int index) { TestUI().selections[this] = index; }
void UIScreen::OnEnter() {}
void UIScreen::OnExit() {}
void UIScreen::Update() {}
// Screen changes are only logged; no screen is entered or left.
void UISystem::ChangeScreen(const char* name) { TestUI().log.push_back(std::string("change ") + name); }
void UISystem::PushScreen(const char* name) { TestUI().log.push_back(std::string("push ") + name); }
// Looks among the system's direct children; a child of that name that is not a screen gives null.
UIScreen* UISystem::FindScreen(const char* name) { return dynamic_cast<UIScreen*>(FindChild(name)); }
UIScreen* UISystem::GetPreviousScreen() { return nullptr; }
void UIObject_RegisterClass(const char* name, UIConstructFn) { TestUI().log.push_back(std::string("register ") + name); }
UISystem* UI_GetSystem(UIObject*) { return TestUI().system; }

// The user interface's controls: presses come from TestUI().pressed ("confirm",
// "back", "skip", "start"); the pointer switches are recorded.
void UIControls_EnablePointer(int controller) { TestUI().log.push_back("pointer on " + std::to_string(controller)); }
void UIControls_DisablePointer(int controller) { TestUI().log.push_back("pointer off " + std::to_string(controller)); }
void UIControls_SetDevice(QVInputDevices) {}
QVInputDevices UIInput(int) { return QVIDEV_Joy0; }
// Reading a press does not use it up: it holds until the test clears it. Any control other than
// the three named ones is read as "start".
bool UIControls_AnyPressed(FrontEndControl control) {
    const char* name = control == FC_Confirm ? "confirm"
                       : control == FC_Back  ? "back"
                       : control == FC_Skip  ? "skip"
                                             : "start";
    auto it = TestUI().pressed.find(name);
    return it != TestUI().pressed.end() && it->second;
}
