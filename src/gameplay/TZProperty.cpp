/*
 * Implements the components of a prop type: a registry finds a class by name, a set builds
 * components from ini lines and gives them offsets into the instance block, and command lists let
 * one component act on another. The order of calls matters: LoadLine builds, LoadDone assigns
 * offsets, Resolve turns names into pointers and numbers, and only then may commands execute.
 * Component objects are shared by the instances of a type, so code that touches instance data
 * relies on the caller having set pInstanceMem.
 */
#include "gameplay/TZProperty.h"

#include <cstdlib>

#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

void* TZProperty::pInstanceMem = nullptr;

QVIniLine* TZIni_FirstSubLine(QVIniLine* line) {
    QVIni* ini = line ? line->GetIni() : nullptr;
    return ini ? ini->GetSubLine(line) : nullptr;
}

QVIniLine* TZIni_NextLine(QVIniLine* line) {
    QVIni* ini = line ? line->GetIni() : nullptr;
    return ini ? ini->GetNextLine(line) : nullptr;
}

// ---------------------------------------------------------------------------
// TZProperty

void TZProperty::Init(const char* name) { pName = (char*)name; }

// Walks from the component's own class up through its parents, so a derived component also matches
// its base class. A null info matches nothing.
bool TZProperty::IsOfType(const TZPropertyClassInfo* info) const {
    for (const TZPropertyClassInfo* c = GetClassInfo(); c; c = c->pParentClass)
        if (c == info) return true;
    return false;
}

bool TZProperty::IsOwnLine(const QVIniLine* line) const { return pName && line->IsField(pName); }

// ---------------------------------------------------------------------------
// Registry

TZPropertyClassRegistry::TZPropertyClassRegistry(unsigned int size, TZPropertyClassInfo** table) {
    classInfoTable.hashTableSize = size;
    classInfoTable.stringOffset = 0;
    pClassInfoList = nullptr;
    classInfoTable.pTable =
        table ? table : (TZPropertyClassInfo**)(QVHeap::Current() ? QV_ALLOC(size * sizeof(TZPropertyClassInfo*))
                                                                  : malloc(size * sizeof(TZPropertyClassInfo*)));
    for (unsigned int i = 0; i < size; i++) classInfoTable.pTable[i] = nullptr;
}

bool TZPropertyClassRegistry::Add(TZPropertyClassInfo* info) {
    // One walk serves two ends: it finds an earlier registration of the same class, and it leaves
    // `last` at the tail so that the list keeps registration order.
    TZPropertyClassInfo** last = &pClassInfoList;
    for (TZPropertyClassInfo* c = pClassInfoList; c; c = c->pNext) {
        if (c == info) return true;
        last = &c->pNext;
    }
    if (!classInfoTable.AddEntry(info)) {
        OSReport("Property class \"%s\" not registered: the class registry is full (%u classes)\n", info->pClassName,
                 classInfoTable.hashTableSize);
        return false;
    }
    // Linked only after the table has taken the class, so the list holds no class that was refused
    // for lack of room.
    info->pNext = nullptr;
    *last = info;
    return true;
}

TZPropertyClassInfo* TZPropertyClassRegistry::Find(const char* name) const {
    return classInfoTable.FindEntry(name);
}

// ---------------------------------------------------------------------------
// Sets

bool TZPropertySet::LoadLine(QVIniLine* line, TZPropertyClassRegistry* registry) {
    const char* field = line->GetFieldName();
    if (!field || field[0] != '*' || !registry) return false;
    TZPropertyClassInfo* info = registry->Find(field + 1);
    if (!info || !info->pConstruct) return false;
    TZProperty* p = info->pConstruct();
    if (!p) return false;
    // The first value is the component's name. The nested lines and LoadDone come before Push, so
    // a component joins the set fully loaded. Push works at the head, which makes the list run
    // opposite to the ini order.
    p->Init(line->GetString(0));
    for (QVIniLine* l = TZIni_FirstSubLine(line); l; l = TZIni_NextLine(l)) p->LoadLine(l);
    p->LoadDone();
    Push(p);
    return true;
}

void TZPropertySet::LoadDone() {
    for (TZProperty* p = pPropertyList; p; p = p->pNext)
        p->instanceDataOffset = AllocInstanceMem((int)p->GetInstanceDataSize(), (int)p->GetInstanceDataAlignment());
}

void TZPropertySet::Resolve() {
    for (TZProperty* p = pPropertyList; p; p = p->pNext) p->Resolve(this);
}

// Deletes the components, so one that was not created on the heap must be removed beforehand. Each
// is unlinked before it is deleted, and the loop then reads the new head.
void TZPropertySet::Deinit() {
    while (TZProperty* p = pPropertyList) {
        Remove(p);
        p->Deinit();
        delete p;
    }
}

// Ignores case and skips unnamed components. When two share a name, the first in list order is
// returned.
TZProperty* TZPropertySet::Find(const char* name) const {
    if (!name) return nullptr;
    for (TZProperty* p = pPropertyList; p; p = p->pNext)
        if (p->pName && Str_CompareIgnoreCase(p->pName, name) == 0) return p;
    return nullptr;
}

void TZPropertySet::Remove(TZProperty* p) {
    for (TZProperty** at = &pPropertyList; *at; at = &(*at)->pNext) {
        if (*at == p) {
            *at = p->pNext;
            p->pNext = nullptr;
            return;
        }
    }
}

// Rounds the used size up to the alignment and appends. With 100 bytes used, a request for 48
// bytes aligned to 64 returns offset 128 and leaves the size at 176. An alignment of 0 or less
// counts as 1.
unsigned int TZPropertySet::AllocInstanceMem(int size, int alignment) {
    const unsigned int align = alignment > 0 ? (unsigned int)alignment : 1u;
    QV_ASSERT((align & (align - 1)) == 0, "instance data alignment %u is not a power of two", align);
    const unsigned int offset = (instanceMemSize + align - 1) & ~(align - 1);
    instanceMemSize = offset + (unsigned int)size;
    return offset;
}

// The next pointer must be read before the base Remove clears it. The updating components form the
// tail, so the one after p is the new start, or null when p was the last.
void TZSortedPropertySet::Remove(TZProperty* p) {
    if (pUpdatePropertyList == p) pUpdatePropertyList = p->pNext;
    TZPropertySet::Remove(p);
}

// Splits the list into non-updating components followed by updating ones, keeping the order within
// both groups. For A, B, C, D where B and D update, prev is A and u is B; C moves behind A, giving
// A, C, B, D with the update list starting at B.
void TZSortedPropertySet::Resolve() {
    TZProperty* prev = nullptr;
    TZProperty* u = pPropertyList;
    while (u && !u->Query(1)) {
        prev = u;
        u = u->pNext;
    }
    pUpdatePropertyList = u;
    if (u) {
        // Move every non-updating component after U to just behind P.
        TZProperty* before = u;
        TZProperty* q = u->pNext;
        while (q) {
            TZProperty* next = q->pNext;
            if (!q->Query(1)) {
                before->pNext = next;
                // prev is null when the list began with an updating component; the first one moved
                // then becomes the new head.
                if (prev) {
                    q->pNext = prev->pNext;
                    prev->pNext = q;
                } else {
                    q->pNext = pPropertyList;
                    pPropertyList = q;
                }
                prev = q;
            } else {
                before = q;
            }
            q = next;
        }
    }
    TZPropertySet::Resolve();
}

// ---------------------------------------------------------------------------
// Commands

bool TZPropertyCommand::LoadLine(QVIniLine* line, const char* key) {
    // With a key, the line reads "key = component, command". Without one, the field itself names
    // the component and the first value is the command. Only pointers to the line's text are kept,
    // so that text must last until Resolve.
    if (key) {
        if (!line->IsField(key)) return false;
        pPropertyName = (char*)line->GetString(0);
        pCommandName = (char*)line->GetString(1);
    } else {
        pPropertyName = (char*)line->GetFieldName();
        pCommandName = (char*)line->GetString(0);
    }
    return true;
}

// The names share storage with the resolved values, so the command name is saved before anything
// is written, and a command can be resolved only once per load.
void TZPropertyCommand::Resolve(TZPropertySet* set) {
    const char* name = pCommandName;
    pProperty = set ? set->Find(pPropertyName) : nullptr;
    command = (pProperty && name) ? pProperty->ResolveCommand(name) : 0;
}

void TZPropertyCommandList::Init() {
    numCommands = 0;
    command.pPropertyName = nullptr;
    command.pCommandName = nullptr;
}

bool TZPropertyCommandList::LoadLine(QVIniLine* line, const char* key) {
    if (!line->IsField(key)) return false;
    // Drops the list of an earlier line, so the last line with this key wins.
    Deinit();
    const int n = line->GetNmbrOfSubLines();
    // Several nested commands go into an allocated array, while a single one sits inside the list
    // itself. A line with no nested lines carries its command in its own values, which is why the
    // count becomes 1 and not 0.
    if (n > 1) {
        const size_t bytes = sizeof(TZPropertyCommand) * (size_t)n;
        pCommands = (TZPropertyCommand*)(QVHeap::Current() ? QV_ALLOC(bytes) : malloc(bytes));
        int i = 0;
        for (QVIniLine* l = TZIni_FirstSubLine(line); l && i < n; l = TZIni_NextLine(l)) pCommands[i++].LoadLine(l, nullptr);
    } else if (n == 1) {
        command.LoadLine(TZIni_FirstSubLine(line), nullptr);
    } else {
        command.LoadLine(line, key);
    }
    numCommands = n > 0 ? n : 1;
    return true;
}

void TZPropertyCommandList::Resolve(TZPropertySet* set) {
    for (TZPropertyCommand* c = First(); c; c = GetNext(c)) c->Resolve(set);
}

// Needs Resolve first, since until then pProperty still holds a name. Commands whose component was
// not found are skipped.
void TZPropertyCommandList::Execute() {
    for (TZPropertyCommand* c = First(); c; c = GetNext(c))
        if (c->pProperty) c->pProperty->Command(c->command);
}

// A single command has no successor. With 3 commands, the one at index 2 gives cmd + 1 equal to
// pCommands + 3, which ends the walk.
TZPropertyCommand* TZPropertyCommandList::GetNext(TZPropertyCommand* cmd) {
    if (numCommands > 1 && cmd >= pCommands && cmd + 1 < pCommands + numCommands) return cmd + 1;
    return nullptr;
}

void TZPropertyCommandList::Deinit() {
    if (numCommands > 1 && pCommands) {
        if (QVHeap::Current())
            QVH_FREE(pCommands, __FILE__, __LINE__);
        else
            free(pCommands);
    }
    Init();
}

// ---------------------------------------------------------------------------
// TZScript

TZPROPERTY_DEFINE_CLASS(TZScriptProperty, "TZScript", nullptr);

void TZScriptProperty::Deinit() { script.Deinit(); }

bool TZScriptProperty::LoadLine(QVIniLine* line) { return script.LoadLine(line, "script"); }

void TZScriptProperty::Resolve(TZPropertySet* set) { script.Resolve(set); }

// Unknown names give 0, which Command ignores.
int TZScriptProperty::ResolveCommand(const char* name) const {
    return Str_CompareIgnoreCase(name, "Trigger") == 0 ? 1 : 0;
}

void TZScriptProperty::Command(int command) {
    if (command == 1) Trigger();
}
