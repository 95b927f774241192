/*
 * Turns the lines of a UI file into a tree of objects and gives those objects placement, messages
 * and clean-up. Load passes the lines to LoadLine, where a container creates a child for a
 * registered class name and lets that child read its own block. Once the tree is complete, Resolve
 * swaps the paths held by events for object pointers, and Draw carries a RenderContext down from
 * parent to child. Names and unresolved paths live in the current string table, so one must be set
 * before loading and must outlive the objects that use it.
 */
#include "ui/UIObject.h"

#include <cstring>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVStringCache.h"
#include "qv/ini/QVIni.h"
#include "ui/UIWidgets.h"

// ---- string table -------------------------------------------------------------------------

UIStringTable menuStrings;

namespace {
UIStringTable* gCurrentStrings = nullptr;

bool InCache(const char* cache, const char* s) {
    if (!cache || !s) return false;
    // The cache's used part starts after its header; any pointer into its
    // buffer up to the used length is one of its strings.
    const int used = QVStringCache::GetUsedLength(cache);
    return s >= cache && s < cache + used;
}
}  // namespace

void UIStringTable::Init(int bytes) {
    pStrings = QVStringCache::Create(bytes);
    referenceCount = 0;
}

void UIStringTable::Deinit() {
    if (pStrings) QVStringCache::Destroy(pStrings);
    pStrings = nullptr;
    referenceCount = 0;
}

// A non-null text always gives a non-null pointer, so callers need no check. The count rises even
// when there is no cache or the cache does not take the text.
const char* UIStringTable::Add(const char* s) {
    if (!s) return nullptr;
    referenceCount++;
    if (!pStrings) return "";
    const char* copy = QVStringCache::Add(pStrings, s);
    return copy ? copy : "";
}

// Lowers the count only; the characters stay in the cache until Deinit. A pointer from outside the
// cache, such as a literal, is turned away uncounted.
bool UIStringTable::Remove(const char* s) {
    if (!s || !pStrings || !InCache(pStrings, s) || !QVStringCache::Find(pStrings, s)) return false;
    referenceCount--;
    return true;
}

// Hands back the former table so that a caller can switch to its own, do its work and restore the
// old one.
UIStringTable* UIStringTable_SetCurrent(UIStringTable* table) {
    UIStringTable* previous = gCurrentStrings;
    gCurrentStrings = table;
    return previous;
}
UIStringTable* UIStringTable_GetCurrent() { return gCurrentStrings; }
const char* UIStringTable_Add(const char* s) {
    if (!s) return nullptr;
    return gCurrentStrings ? gCurrentStrings->Add(s) : "";
}
bool UIStringTable_Remove(const char* s) { return gCurrentStrings && gCurrentStrings->Remove(s); }

// ---- messages -----------------------------------------------------------------------------

const char* const UIMessageStrings[UIMSG_NAMED_COUNT] = {
    "None",     "Reset",        "Show",           "Hide",         "Enable",       "Disable",
    "Activate", "Deactive",     "Select",         "Deselect",     "SelectNext",   "SelectPrevious",
    "SetSelection", "ChangeScreen", "PushScreen", "PopScreen", "SelectNext2", "SelectPrevious2",
};
// Shares its index with UIMessageStrings: entry 12 (SetSelection) takes an integer, entries 13 and
// 14 (ChangeScreen and PushScreen) an object path.
const int UIMessageArgType[UIMSG_NAMED_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0};

int GetMessageFromString(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < UIMSG_NAMED_COUNT; i++)
        if (name == UIMessageStrings[i] || Str_CompareIgnoreCase(name, UIMessageStrings[i]) == 0) return i;
    return 0;
}

UIEvent::UIEvent() : target(nullptr), targetPath(nullptr), message(0) { arg.p = nullptr; }

bool UIEvent::LoadLine(const char* key, QVIniLine* line) {
    if (!line->IsField(key)) return false;
    QVIni* ini = line->GetIni();
    for (QVIniLine* l = ini ? ini->GetSubLine(line) : nullptr; l; l = ini->GetNextLine(l)) {
        if (l->IsField("target")) {
            UIStringTable_Remove(targetPath);
            targetPath = UIStringTable_Add(l->GetString(0));
        } else if (l->IsField("message")) {
            message = GetMessageFromString(l->GetString(0));
        } else if (l->IsField("argument")) {
            // The kind depends on the message read so far, so "message" must stand above
            // "argument" in the block; while the message is still 0, the argument is ignored.
            const int kind = message > 0 && message < UIMSG_NAMED_COUNT ? UIMessageArgType[message] : 0;
            if (kind == 1)
                arg.str = UIStringTable_Add(l->GetString(0));
            else if (kind == 2)
                arg.i = l->GetInt(0);
            else if (kind == 3)
                arg.f = l->GetFloat(0);
        }
    }
    return true;
}

// The target is looked up from the owner, but an object argument is looked up from the target: a
// ChangeScreen event aimed at the system searches the system's children for the screen. Run it
// once per event, because afterwards the argument holds an object and no longer a text.
void UIEvent::Resolve(UIObject* owner) {
    if (targetPath) {
        target = owner->Find(targetPath);
        UIStringTable_Remove(targetPath);
        targetPath = nullptr;
    }
    if (target && message > 0 && message < UIMSG_NAMED_COUNT && UIMessageArgType[message] == 1 && arg.str) {
        // The path and the object share the union's storage, so the path is kept aside until its
        // reference has been released.
        const char* path = arg.str;
        arg.h = target->Find(path);
        UIStringTable_Remove(path);
    }
}

int UIEvent::Send() {
    if (!target || message == 0) return -1;
    UIMessage msg;
    msg.message = message;
    msg.arg = arg;
    return target->Message(&msg);
}

// ---- attributes and contexts ----------------------------------------------------------------

void Attributes::SetIdentity() {
    colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    position = QVVector3(0.0f, 0.0f, 0.0f);
    position.w = 1.0f;
    rotation = QVVector3(0.0f, 0.0f, 0.0f);
    rotation.w = 0.0f;
    scale = 1.0f;
    width = height = 0.0f;
    alignment = 0;
    // With no bits set, RenderContext::AddState takes nothing from these attributes, whatever the
    // fields hold.
    mask = 0;
}

// Each word clears only its own pair of bits. From 5 (middle, centre), "bottom right" gives 9 and
// then 10. "top" and "left" just clear their pair, since their value is 0. A second value that is
// no word changes nothing.
int UI_ReadAlignment(QVIniLine* line, int current) {
    int a = current;
    for (int i = 0; i < 2 && i < line->dataCount; i++) {
        const char* w = line->GetString(i);
        if (w && Str_CompareIgnoreCase(w, "top") == 0)
            a &= ~UIALIGN_VMask;
        else if (w && Str_CompareIgnoreCase(w, "middle") == 0)
            a = (a & ~UIALIGN_VMask) | UIALIGN_Middle;
        else if (w && Str_CompareIgnoreCase(w, "bottom") == 0)
            a = (a & ~UIALIGN_VMask) | UIALIGN_Bottom;
        else if (w && Str_CompareIgnoreCase(w, "left") == 0)
            a &= ~UIALIGN_HMask;
        else if (w && Str_CompareIgnoreCase(w, "centre") == 0)
            a = (a & ~UIALIGN_HMask) | UIALIGN_Centre;
        else if (w && Str_CompareIgnoreCase(w, "right") == 0)
            a = (a & ~UIALIGN_HMask) | UIALIGN_Right;
        else if (i == 0)
            return line->GetInt(0);
    }
    return a;
}

// The mask records which fields were set, and Tween and the drawing state act on those bits alone.
// Width and height share one bit, so setting either marks both.
bool Attributes::LoadLine(QVIniLine* line) {
    if (line->IsField("colour")) {
        colour = line->GetVector4(0);
        mask |= UIATTR_Colour;
    } else if (line->IsField("position")) {
        position = line->GetVector3(0);
        position.w = 1.0f;
        mask |= UIATTR_Position;
    } else if (line->IsField("rotation")) {
        rotation = line->GetVector3(0);
        mask |= UIATTR_Rotation;
    } else if (line->IsField("scale")) {
        scale = line->GetFloat(0);
        mask |= UIATTR_Scale;
    } else if (line->IsField("width")) {
        width = line->GetFloat(0);
        mask |= UIATTR_Size;
    } else if (line->IsField("height")) {
        height = line->GetFloat(0);
        mask |= UIATTR_Size;
    } else if (line->IsField("alignment")) {
        alignment = UI_ReadAlignment(line, alignment);
        mask |= UIATTR_Alignment;
    } else {
        return false;
    }
    return true;
}

// Blends only what is set at both ends: at t = 0.25 a position going from 10 to 30 gives 15. A
// field set in `to` alone gets its bit here but keeps its present value. Alignment is not blended,
// and t is not clamped.
void Attributes::Tween(Attributes* from, Attributes* to, float t) {
    mask |= to->mask;
    const int both = from->mask & to->mask;
    if (both & UIATTR_Colour) colour = from->colour + (to->colour - from->colour) * t;
    if (both & UIATTR_Position) {
        position.x = from->position.x + (to->position.x - from->position.x) * t;
        position.y = from->position.y + (to->position.y - from->position.y) * t;
        position.z = from->position.z + (to->position.z - from->position.z) * t;
    }
    if (both & UIATTR_Rotation) {
        rotation.x = from->rotation.x + (to->rotation.x - from->rotation.x) * t;
        rotation.y = from->rotation.y + (to->rotation.y - from->rotation.y) * t;
        rotation.z = from->rotation.z + (to->rotation.z - from->rotation.z) * t;
    }
    if (both & UIATTR_Scale) scale = from->scale + (to->scale - from->scale) * t;
    if (both & UIATTR_Size) {
        width = from->width + (to->width - from->width) * t;
        height = from->height + (to->height - from->height) * t;
    }
}

RenderContext::RenderContext() : transform(Matrix::identity), colour(1.0f, 1.0f, 1.0f, 1.0f) {}

RenderContext::RenderContext(const RenderContext& parent, const Attributes& a) { AddState(parent, a); }

void RenderContext::AddState(const RenderContext& parent, const Attributes& a) {
    transform = parent.transform;
    colour = parent.colour;
    AddState(a);
}

void RenderContext::AddState(const Attributes& a) {
    // The position comes first, turned by the inherited transform so that it follows the parent's
    // axes. Rotation and scale are then multiplied in front of the transform, so they act about
    // the new origin without shifting it.
    if (a.mask & UIATTR_Position) transform.Translate(ApplyRotMatrix(a.position, &transform));
    if (a.mask & UIATTR_Rotation) {
        Matrix r = Matrix::identity, y = Matrix::identity, p = Matrix::identity;
        r.SetRotationRoll(a.rotation.z);
        y.SetRotationYaw(a.rotation.y);
        p.SetRotationPitch(a.rotation.x);
        Matrix m;
        m.Multiply(&r, &y);
        m.Multiply(&m, &p);
        Matrix t;
        t.Multiply(&m, &transform);
        transform = t;
    }
    if (a.mask & UIATTR_Scale) {
        Matrix s;
        s.Scale4x3(&Matrix::identity, a.scale);
        // Keeps translation out of the scaling matrix, so the multiplication leaves the origin
        // where it is.
        s.m[3][0] = s.m[3][1] = s.m[3][2] = 0.0f;
        s.m[3][3] = 1.0f;
        Matrix t;
        t.Multiply(&s, &transform);
        transform = t;
    }
    // Colours multiply down the tree: an alpha of 0.5 under a parent's 0.5 becomes 0.25.
    if (a.mask & UIATTR_Colour) {
        colour.x *= a.colour.x;
        colour.y *= a.colour.y;
        colour.z *= a.colour.z;
        colour.w *= a.colour.w;
    }
}

// ---- class registry -------------------------------------------------------------------------

UIObjectDescriptor* UIObjectDescriptor::list = nullptr;

// `at` points to the link to fill, so an empty list needs no case of its own. Linking a record a
// second time would turn the list into a ring, hence the early return.
void UIObjectDescriptor::Register() {
    UIObjectDescriptor** at = &list;
    while (*at) {
        if (*at == this) return;
        at = &(*at)->next;
    }
    next = nullptr;
    *at = this;
}

// Follows the base chain, so an object of a derived class also passes as its base. An object
// without a descriptor passes as nothing.
bool UIObjectDescriptor::IsTypeOf(const UIObject* obj) const {
    if (!obj) return false;
    for (const UIObjectDescriptor* d = obj->pDescriptor; d; d = d->pBase)
        if (d == this) return true;
    return false;
}

UIObject* UIObjectDescriptor::CreateInstance() {
    void* memory = QVH_ALLOC(instanceSize, __FILE__, __LINE__);
    if (!memory) return nullptr;
    pConstruct(memory);
    // The raw pointer is taken as a UIObject directly, so every registered class must have
    // UIObject at its very start. The descriptor is set after construction, because the
    // constructor's member defaults would null it, and before Init, which leaves it alone.
    UIObject* obj = static_cast<UIObject*>(memory);
    obj->pDescriptor = this;
    obj->Init();
    return obj;
}

void UIObjectDescriptor::DestroyInstance(UIObject* obj) {
    if (obj) obj->Destroy();
}

UIObjectDescriptor* UIObjectDescriptor::Find(const char* name) {
    if (!name) return nullptr;
    for (UIObjectDescriptor* d = list; d; d = d->next)
        if (Str_CompareIgnoreCase(d->pName, name) == 0) return d;
    return nullptr;
}

// ---- objects --------------------------------------------------------------------------------

UIObject::UIObject() { attributes.SetIdentity(); }

// Overwrites the links and the name without releasing anything, so it is meant for a freshly built
// object.
void UIObject::Init() {
    pName = nullptr;
    pParent = nullptr;
    pNext = nullptr;
    bVisible = bEnabled = true;
    bSelected = false;
    attributes.SetIdentity();
}

void UIObject::Deinit() {
    FreeResources();
    SetName(nullptr);
}

// Deinit runs while the object is still whole, so its virtual calls reach the derived class.
// Nothing here unlinks the object; a parent must Remove it first, as UIContainer::Deinit does.
void UIObject::Destroy() {
    Deinit();
    this->~UIObject();
    QVH_FREE(this, __FILE__, __LINE__);
}

bool UIObject::LoadLine(QVIniLine* line) {
    if (line->IsField("id")) {
        SetName(line->GetString(0));
    } else if (line->IsField("bVisible")) {
        bVisible = line->GetBool(0);
    } else if (line->IsField("bEnabled")) {
        bEnabled = line->GetBool(0);
    } else {
        return attributes.LoadLine(line);
    }
    return true;
}

int UIObject::Message(UIMessage* msg) {
    switch (msg->message) {
        case UIMSG_Show: bVisible = true; break;
        case UIMSG_Hide: bVisible = false; break;
        case UIMSG_Enable: bEnabled = true; break;
        case UIMSG_Disable: bEnabled = false; break;
        default: break;
    }
    return 0;
}

// After the three keywords the search goes through the siblings (this object among them), its own
// children and the root's children, and the first match wins. Each step compares whole names one
// level down; a path is not split into parts.
UIObject* UIObject::Find(const char* path) {
    if (!path) return nullptr;
    if (Str_CompareIgnoreCase(path, "system") == 0) return GetRoot();
    if (Str_CompareIgnoreCase(path, "this") == 0) return this;
    if (Str_CompareIgnoreCase(path, "parent") == 0) return pParent;
    if (pParent)
        if (UIObject* o = pParent->FindChild(path)) return o;
    if (IsContainer())
        if (UIObject* o = static_cast<UIContainer*>(this)->FindChild(path)) return o;
    UIObject* root = GetRoot();
    if (root && root->IsContainer()) return static_cast<UIContainer*>(root)->FindChild(path);
    return nullptr;
}

// Works on the object's own position and size only: parents, scale and alignment do not count. The
// edges are inside, so x = 100 with width 50 covers 100 to 150.
bool UIObject::IsUnderPoint(float x, float y) {
    const QVVector3& p = attributes.position;
    return x >= p.x && x <= p.x + attributes.width && y >= p.y && y <= p.y + attributes.height;
}

UIObject* UIObject::GetRoot() const {
    const UIObject* o = this;
    while (o->pParent) o = o->pParent;
    return const_cast<UIObject*>(o);
}

// Recurses to the root before adding anything, so states are applied outermost first. They add to
// what the context already holds, so pass a fresh one.
void UIObject::GetContext(RenderContext* context) {
    if (pParent) pParent->GetContext(context);
    context->AddState(attributes);
}

// Both steps use the current string table, so the table holding the old name must be current for
// its count to drop. A null name leaves pName null.
void UIObject::SetName(const char* name) {
    UIStringTable_Remove(pName);
    pName = const_cast<char*>(UIStringTable_Add(name));
}

int UIObject::SendScriptMessage(int message, int argument) {
    UIMessage msg;
    msg.message = message;
    // Clears the whole pointer first, so the part of the union that the integer does not cover
    // holds no stray bytes.
    msg.arg.p = nullptr;
    msg.arg.i = argument;
    return Message(&msg);
}

// ---- UI files -------------------------------------------------------------------------------

namespace {

// The files open for reading, outermost first: an include of one of them is a loop.
struct UILoadState {
    // These are the callers' pointers, not copies, so a name must stay valid until its file has
    // been read.
    const char* files[UI_MAX_INCLUDE_DEPTH];
    int depth = 0;
};
UILoadState gLoad;

// The override spans the parsing alone and ends on failure too, so the objects later built from
// the lines are not allocated under it.
bool OpenFile(QVIni* ini, const char* file, const char* mask) {
    QVHeap::ActivateTempMemOverride();
    const int ok = ini->Init(file, 1, mask);
    QVHeap::DeactivateTempMemOverride();
    return ok != 0;
}

}  // namespace

// Eight open files fill slots 0 to 7 and a ninth is refused, which keeps Load's write to the list
// in range. A ".." anywhere in the name is enough to refuse it.
const char* UI_RefuseInclude(const char* file, const char* const* open, int depth) {
    if (strstr(file, "..")) return "a name may not climb out of the disc's folders";
    for (int i = 0; i < depth; i++)
        if (Str_CompareIgnoreCase(open[i], file) == 0) return "the file includes itself";
    if (depth >= UI_MAX_INCLUDE_DEPTH) return "includes nest too deeply";
    return nullptr;
}

bool UIObject::Load(const char* file, const char* mask) {
    if (!file) return false;
    if (const char* why = UI_RefuseInclude(file, gLoad.files, gLoad.depth)) {
        OSReport("UI: \"%s\" is not read: %s\n", file, why);
        return false;
    }
    QVIni ini = {};
    if (!OpenFile(&ini, file, mask)) return false;
    gLoad.files[gLoad.depth++] = file;
    QVIniLine* first = ini.GetFirstLine();
    // Only the lines below the first one are read; the first line's own name is not looked at.
    // LoadLine's answer is ignored, so unknown fields are passed over.
    for (QVIniLine* l = first ? ini.GetSubLine(first) : nullptr; l; l = ini.GetNextLine(l)) LoadLine(l);
    gLoad.depth--;
    ini.Deinit();
    return true;
}

// ---- containers -----------------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(UIContainer, nullptr);

void UIContainer::Init() {
    UIObject::Init();
    pChildList = nullptr;
    childCount = 0;
}

// Unlinking the head before destroying it moves the list on and ends the loop. The children free
// their own resources, so the list is already empty when UIObject::Deinit calls FreeResources.
void UIContainer::Deinit() {
    while (UIObject* child = pChildList) {
        Remove(child);
        child->Destroy();
    }
    UIObject::Deinit();
}

bool UIContainer::LoadLine(QVIniLine* line) {
    if (line->IsField("include")) {
        // The included lines are read into this container as if they stood here. A file that
        // cannot be read still counts as a handled line.
        Load(line->GetString(0), nullptr);
        return true;
    }
    if (UIObjectDescriptor* d = UIObjectDescriptor::Find(line->GetFieldName())) {
        UIObject* child = d->CreateInstance();
        if (!child) return true;
        QVIni* ini = line->GetIni();
        // The child reads its block before it is attached, so in LoadLine it has no parent and
        // GetRoot returns the child itself. LoadDone runs once it is linked, but siblings further
        // down the file do not exist yet. Appending keeps the file's order, which is also the
        // drawing order.
        for (QVIniLine* l = ini ? ini->GetSubLine(line) : nullptr; l; l = ini->GetNextLine(l)) child->LoadLine(l);
        AddBefore(nullptr, child);
        child->LoadDone();
        return true;
    }
    return UIObject::LoadLine(line);
}

// pNext is read after the child's Update, so a child must not unlink itself there. Hidden and
// disabled children are updated as well.
void UIContainer::Update() {
    for (UIObject* c = pChildList; c; c = c->pNext) c->Update();
}

void UIContainer::Draw(const RenderContext& context) {
    RenderContext ctx(context, attributes);
    for (UIObject* c = pChildList; c; c = c->pNext)
        if (c->bVisible) c->Draw(ctx);
}

void UIContainer::LoadResources() {
    for (UIObject* c = pChildList; c; c = c->pNext) c->LoadResources();
}

void UIContainer::FreeResources() {
    for (UIObject* c = pChildList; c; c = c->pNext) c->FreeResources();
}

// Needs the finished tree, since a path may name a sibling or a child of the root that was loaded
// later.
void UIContainer::Resolve() {
    UIObject::Resolve();
    for (UIObject* c = pChildList; c; c = c->pNext) c->Resolve();
}

// Reset alone is passed down, and the children get it before the container acts.
int UIContainer::Message(UIMessage* msg) {
    if (msg->message == UIMSG_Reset)
        for (UIObject* c = pChildList; c; c = c->pNext) c->Message(msg);
    return UIObject::Message(msg);
}

bool UIContainer::HasButton() const {
    for (UIObject* c = pChildList; c; c = c->pNext)
        if (c->HasButton()) return true;
    return false;
}

// Looks at direct children only; among equal names the first in the list wins.
UIObject* UIContainer::FindChild(const char* name) {
    if (!name) return nullptr;
    for (UIObject* c = pChildList; c; c = c->pNext)
        if (c->pName && Str_CompareIgnoreCase(c->pName, name) == 0) return c;
    return nullptr;
}

UIObject* UIContainer::GetChild(int index) {
    if (index < 0) return nullptr;
    UIObject* c = pChildList;
    for (; c && index > 0; index--) c = c->pNext;
    return c;
}

void UIContainer::Add(UIObject* child) {
    child->pNext = pChildList;
    pChildList = child;
    child->pParent = this;
    childCount++;
}

// When `before` is null or not in the list, the child goes to the end, whereas Add puts it at the
// front. The child must not be in another list, because its link is overwritten.
void UIContainer::AddBefore(UIObject* before, UIObject* child) {
    UIObject** at = &pChildList;
    while (*at && *at != before) at = &(*at)->pNext;
    child->pNext = *at;
    *at = child;
    child->pParent = this;
    childCount++;
}

// Unlinks without destroying, so the caller now has to look after the child.
void UIContainer::Remove(UIObject* child) {
    for (UIObject** at = &pChildList; *at; at = &(*at)->pNext)
        if (*at == child) {
            *at = child->pNext;
            child->pParent = nullptr;
            child->pNext = nullptr;
            childCount--;
            return;
        }
}

// The other controller is worked out as 1 - controller, so only 0 and 1 are valid. Plain
// containers among the children are not entered.
void UIContainer::SetActiveController(int controller) {
    for (UIObject* c = pChildList; c; c = c->pNext) {
        if (UIButtonGroup* g = ui_cast<UIButtonGroup*>(c)) {
            g->SetActiveController(controller);
        } else if (UIButton* b = ui_cast<UIButton*>(c)) {
            b->SetPointerSelect(controller, true);
            b->SetPointerSelect(1 - controller, false);
        }
    }
}
