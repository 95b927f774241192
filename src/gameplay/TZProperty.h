#pragma once
// Property components: behaviour shared by every instance of a prop type,
// with per-instance data kept inside each instance's own block of memory. A
// component object belongs to its type's set; it reaches the data of the
// instance being worked on at `instanceDataOffset` bytes past the current
// instance (`TZProperty::pInstanceMem`). Also the registry that maps class
// names to constructors, the commands by which one component tells another
// to act, and the script component that runs a list of them.
#include "gameplay/TZStringHashTable.h"
#include "qv/core/QVHeap.h"

class QVIniLine;
class TZPropertySet;
struct TZPropertyClassInfo;

class TZProperty : public QVHeapObject {
public:
    char* pName = nullptr;
    unsigned int instanceDataOffset = 0;
    TZProperty* pNext = nullptr;

    // The start of the current instance's memory, or null.
    static void* pInstanceMem;

    virtual ~TZProperty() {}

    // Shared passes (type data).
    virtual void Init(const char* name);
    virtual void Deinit() {}
    virtual bool LoadLine(QVIniLine* line) { return false; }
    virtual void LoadDone() {}
    virtual void Resolve(TZPropertySet* set) {}
    virtual TZPropertyClassInfo* GetClassInfo() const = 0;
    // 1 asks whether the component needs Update every frame.
    virtual int Query(int what) { return 0; }
    virtual int ResolveCommand(const char* name) const { return 0; }
    // Per-instance passes (the current instance's data).
    virtual unsigned int GetInstanceDataSize() const { return 0; }
    virtual unsigned int GetInstanceDataAlignment() const { return 4; }
    virtual void InitInstance() {}
    virtual void DeinitInstance() {}
    virtual bool LoadLineInstance(QVIniLine* line) { return false; }
    virtual void LoadDoneInstance() {}
    virtual void ResolveInstance() {}
    virtual void ResetInstance() {}
    virtual void Update() {}
    virtual void Command(int command) {}

    bool IsOfType(const TZPropertyClassInfo* info) const;
    // This component's data in the current instance; null without one.
    void* InstanceData() const { return pInstanceMem ? (char*)pInstanceMem + instanceDataOffset : nullptr; }
    template <class T>
    T* Data() const {
        return (T*)InstanceData();
    }
    // True when the line's field is this component's own name.
    bool IsOwnLine(const QVIniLine* line) const;
};

typedef TZProperty* (*TZPropertyConstructFunc)();

// One per component class: the name written after "*" in ini lines.
struct TZPropertyClassInfo {
    const char* pClassName;
    TZPropertyConstructFunc pConstruct;
    TZPropertyClassInfo* pParentClass;
    TZPropertyClassInfo* pNext = nullptr;

    TZPropertyClassInfo(const char* name, TZPropertyClassInfo* parent, TZPropertyConstructFunc construct)
        : pClassName(name), pConstruct(construct), pParentClass(parent) {}
};

// Makes a prop the current instance for its scope, restoring the previous one.
class PropertyContextHelper {
public:
    explicit PropertyContextHelper(void* instance) : pOld(TZProperty::pInstanceMem) {
        TZProperty::pInstanceMem = instance;
    }
    ~PropertyContextHelper() { TZProperty::pInstanceMem = pOld; }

private:
    void* pOld;
};

// The class statics every component class declares and defines.
#define TZPROPERTY_DECLARE_CLASS()                                  \
public:                                                             \
    static TZPropertyClassInfo classInfo;                           \
    static TZProperty* Construct();                                 \
    TZPropertyClassInfo* GetClassInfo() const override { return &classInfo; }

#define TZPROPERTY_DEFINE_CLASS(Class, name, parent)                          \
    TZProperty* Class::Construct() { return QV_NEW Class; }                  \
    TZPropertyClassInfo Class::classInfo(name, parent, Class::Construct)

// The component when it is of class T (or derived from it), else null.
template <class T>
T* property_cast(TZProperty* p) {
    return p && p->IsOfType(&T::classInfo) ? static_cast<T*>(p) : nullptr;
}

class TZPropertyClassRegistry {
public:
    TZStringHashTable<TZPropertyClassInfo> classInfoTable;
    TZPropertyClassInfo* pClassInfoList = nullptr;

    // Over the given table of `size` slots, or one allocated here.
    TZPropertyClassRegistry(unsigned int size, TZPropertyClassInfo** table);
    // Registering twice is harmless; false (with a message) when every slot is taken.
    bool Add(TZPropertyClassInfo* info);
    TZPropertyClassInfo* Find(const char* name) const;
};

class TZPropertySet {
public:
    TZProperty* pPropertyList = nullptr;
    unsigned int instanceMemSize = 0;

    // A "*Class name" line declaring a component; false when not taken.
    bool LoadLine(QVIniLine* line, TZPropertyClassRegistry* registry);
    void LoadDone();
    void Resolve();
    void Deinit();
    TZProperty* Find(const char* name) const;
    void Remove(TZProperty* p);
    unsigned int AllocInstanceMem(int size, int alignment);
    // Pushes at the head of the list.
    void Push(TZProperty* p) {
        p->pNext = pPropertyList;
        pPropertyList = p;
    }
};

// Keeps the updating components at the tail, from pUpdatePropertyList on.
class TZSortedPropertySet : public TZPropertySet {
public:
    TZProperty* pUpdatePropertyList = nullptr;

    void Add(TZProperty* p) { Push(p); }
    void Remove(TZProperty* p);
    void Resolve();
};

struct TZPropertyCommand {
    union {
        char* pPropertyName;
        TZProperty* pProperty;
    };
    union {
        char* pCommandName;
        int command;
    };

    bool LoadLine(QVIniLine* line, const char* key);
    void Resolve(TZPropertySet* set);
};

struct TZPropertyCommandList {
    int numCommands;
    union {
        TZPropertyCommand* pCommands;
        TZPropertyCommand command;
    };

    void Init();
    bool LoadLine(QVIniLine* line, const char* key);
    void Resolve(TZPropertySet* set);
    void Execute();
    TZPropertyCommand* First() { return numCommands > 1 ? pCommands : numCommands == 1 ? &command : nullptr; }
    TZPropertyCommand* GetNext(TZPropertyCommand* cmd);
    void Deinit();
    bool IsEmpty() const { return numCommands == 0; }
};

// Runs its command list on "Trigger".
class TZScriptProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    TZPropertyCommandList script = {};

    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int ResolveCommand(const char* name) const override;
    void Command(int command) override;
    // Runs the command list as Command(1) of this class does, also for a
    // derived class that gives command 1 another meaning.
    void Trigger() { script.Execute(); }
};

// The nested lines of a line, in order (null when none or at the end).
QVIniLine* TZIni_FirstSubLine(QVIniLine* line);
QVIniLine* TZIni_NextLine(QVIniLine* line);
