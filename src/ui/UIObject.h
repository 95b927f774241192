#pragma once
// The widget framework's object model: objects in a tree built from UI files
// (".ui", compiled ini) by class name, their placement attributes, the drawing
// state handed down the tree, the pooled string store of a tree, messages and
// the events that UI files wire between objects.
#include <cstdint>
#include <new>
#include <type_traits>

#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class QVIniLine;
class UIObject;
class UIContainer;

// ---- messages ------------------------------------------------------------------------

enum UserInterfaceMessages {
    UIMSG_None = 0,
    UIMSG_Reset = 1,
    UIMSG_Show = 2,
    UIMSG_Hide = 3,
    UIMSG_Enable = 4,
    UIMSG_Disable = 5,
    UIMSG_Activate = 6,
    UIMSG_Deactive = 7,
    UIMSG_Select = 8,
    UIMSG_Deselect = 9,
    UIMSG_SelectNext = 10,
    UIMSG_SelectPrevious = 11,
    UIMSG_SetSelection = 12,
    UIMSG_ChangeScreen = 13,
    UIMSG_PushScreen = 14,
    UIMSG_PopScreen = 15,
    UIMSG_SelectNext2 = 16,
    UIMSG_SelectPrevious2 = 17,
    UIMSG_User = 18,  // first id free for screens' own messages
    UIMSG_System = 0x8000,
    UIMSG_ExitScreen = 0x8001,    // the system asks the leaving screen to exit
    UIMSG_ScreenExited = 0x8002,  // the leaving screen answers
};

#define UIMSG_NAMED_COUNT 18
// Names of ids 0-17 as UI files write them, and the kind of their argument
// (0 none, 1 object path, 2 integer, 3 float).
extern const char* const UIMessageStrings[UIMSG_NAMED_COUNT];
extern const int UIMessageArgType[UIMSG_NAMED_COUNT];

// The id whose name equals `name` (ignoring case); 0 ("None") for any other.
int GetMessageFromString(const char* name);

// One host-sized value, read as the message needs it.
union ScriptArg {
    UIObject* h;
    int i;
    float f;
    const char* str;
    QVVector4* v;
    void* p;
};

struct UIMessage {
    int message;
    ScriptArg arg;
};

// A message wired up in a UI file: target path, message and argument. Before
// Resolve the target (and a path argument) are texts in the string table.
struct UIEvent {
    UIObject* target;
    const char* targetPath;
    int message;
    ScriptArg arg;

    UIEvent();
    // Reads the event block of a line whose field is `key`; false for any other line.
    bool LoadLine(const char* key, QVIniLine* line);
    void Resolve(UIObject* owner);
    // -1 without a target or a message; otherwise what the target answers.
    int Send();
};

// ---- placement and drawing state ----------------------------------------------------------

enum {
    UIATTR_Colour = 1,
    UIATTR_Position = 2,
    UIATTR_Rotation = 4,
    UIATTR_Scale = 8,
    UIATTR_Size = 16,
    UIATTR_Alignment = 32,
};

// Alignment bits: 0-1 horizontal (0 left, 1 centre, 2 right), 2-3 vertical (0 top, 4 middle, 8 bottom).
enum {
    UIALIGN_Centre = 1,
    UIALIGN_Right = 2,
    UIALIGN_HMask = 3,
    UIALIGN_Middle = 4,
    UIALIGN_Bottom = 8,
    UIALIGN_VMask = 12,
};

struct Attributes {
    QVVector4 colour;
    QVVector3 position;
    QVVector3 rotation;
    float scale;
    float width, height;
    int alignment;
    uint16_t mask;

    void SetIdentity();
    bool LoadLine(QVIniLine* line);
    void Tween(Attributes* from, Attributes* to, float t);
};

// Reads an "alignment" line's values: words change their own pair of bits of
// `current`; a first value that is no word is the whole alignment as a number.
int UI_ReadAlignment(QVIniLine* line, int current);

struct RenderContext {
    Matrix transform;
    QVVector4 colour;

    RenderContext();
    RenderContext(const RenderContext& parent, const Attributes& a);
    void AddState(const RenderContext& parent, const Attributes& a);
    void AddState(const Attributes& a);
};

// ---- strings ------------------------------------------------------------------------------

class UIStringTable {
public:
    int referenceCount = 0;
    char* pStrings = nullptr;

    UIStringTable() {}
    void Init(int bytes);
    void Deinit();
    const char* Add(const char* s);
    bool Remove(const char* s);
};

UIStringTable* UIStringTable_SetCurrent(UIStringTable* table);
UIStringTable* UIStringTable_GetCurrent();
const char* UIStringTable_Add(const char* s);
bool UIStringTable_Remove(const char* s);
extern UIStringTable menuStrings;

// ---- classes --------------------------------------------------------------------------------

struct UIObjectDescriptor {
    const char* pName;
    UIObjectDescriptor* pBase;
    int instanceSize;
    void (*pConstruct)(void* memory);
    UIObjectDescriptor* next;

    // Appends the class to the registry (a class already there stays where it is).
    void Register();
    bool IsTypeOf(const UIObject* obj) const;
    // A new, initialised object of the class (current heap, or the C library).
    UIObject* CreateInstance();
    // Deinit, then the memory goes back where CreateInstance took it. The
    // caller first detaches any buffer the object does not own.
    void DestroyInstance(UIObject* obj);
    // The registered class of that name (ignoring case), or null.
    static UIObjectDescriptor* Find(const char* name);

    static UIObjectDescriptor* list;
};

// Builds an object of class T in raw memory (null memory: nothing).
template <class T>
struct Constructor {
    static void Construct(void* memory) {
        if (memory) new (memory) T;
    }
};

// The descriptor record of a class: `UI_DESCRIPTOR(Name, Base)` inside the
// class body, `UI_DEFINE_DESCRIPTOR(Name, base descriptor or nullptr)` in its file.
#define UI_DESCRIPTOR() static UIObjectDescriptor descriptor
#define UI_DEFINE_DESCRIPTOR(T, BASE) \
    UIObjectDescriptor T::descriptor = {#T, BASE, (int)sizeof(T), Constructor<T>::Construct, nullptr}

class UIObject {
public:
    char* pName = nullptr;
    UIObjectDescriptor* pDescriptor = nullptr;
    UIContainer* pParent = nullptr;
    UIObject* pNext = nullptr;
    bool bVisible = true;
    bool bEnabled = true;
    bool bSelected = false;
    Attributes attributes;

    UIObject();
    virtual ~UIObject() {}
    virtual void Init();
    virtual void Deinit();
    virtual bool LoadLine(QVIniLine* line);
    virtual void LoadDone() {}
    virtual void Update() {}
    virtual void Draw(const RenderContext&) {}
    virtual void LoadResources() {}
    virtual void FreeResources() {}
    virtual void Resolve() {}
    virtual int Message(UIMessage* msg);
    virtual UIObject* Find(const char* path);
    virtual int DrawLevel() const { return 0; }
    virtual bool IsUnderPoint(float x, float y);
    virtual bool IsContainer() const { return false; }
    virtual bool HasButton() const { return false; }

    bool Load(const char* file, const char* mask);
    UIObject* GetRoot() const;
    void GetContext(RenderContext* context);
    void SetName(const char* name);
    int SendScriptMessage(int message, int argument);
    // Deinit, then the object's memory goes back where CreateInstance took it.
    void Destroy();

    const char* GetName() const { return pName ? pName : ""; }
    bool IsVisible() const { return bVisible; }
    bool IsEnabled() const { return bEnabled; }
    UIContainer* GetParent() const { return pParent; }
};

// The object when class T accepts it, else null (also for null).
template <class T>
T ui_cast(UIObject* obj) {
    typedef typename std::remove_pointer<T>::type C;
    return C::descriptor.IsTypeOf(obj) ? static_cast<T>(obj) : nullptr;
}

class UIContainer : public UIObject {
public:
    UI_DESCRIPTOR();
    UIObject* pChildList = nullptr;
    int childCount = 0;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    bool IsContainer() const override { return true; }
    bool HasButton() const override;

    UIObject* FindChild(const char* name);
    UIObject* GetChild(int index);
    int GetChildCount() const { return childCount; }
    void Add(UIObject* child);
    void AddBefore(UIObject* before, UIObject* child);
    void Remove(UIObject* child);
    void SetActiveController(int controller);
};

// The UI file being read and the files it includes: an include of a file
// already open (a loop) or deeper than this is refused.
#define UI_MAX_INCLUDE_DEPTH 8

// Why a UI file may not be opened while `open` (the `depth` files being read,
// outermost first) are: a name that climbs out of the disc's folders (".."),
// a loop, or too deep a nesting; null when it may.
const char* UI_RefuseInclude(const char* file, const char* const* open, int depth);
