#pragma once
// Reflected ini records: a record class lists its fields once, in ReflectAll,
// as one call of the Reflect family per field; the same list then serves the
// four passes of ReflectMethod (defaults, reading a line, finishing, freeing).
// Arrays are read once, from the first section in reading order that names
// them; scalars take the last line that names them.
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

#include "qv/ini/QVIni.h"

#include <string>

enum ReflectMethod : int {
    RM_Init = 0,
    RM_LoadLine = 1,
    RM_LoadDone = 2,
    RM_Deinit = 3,
};

// Flag bits of the reflect functions' last argument.
enum : int {
    REFLECT_OWNCOPY = 1,    // strings: the record owns a copy
    REFLECT_ACCUMULATE = 2, // enumerations: lines change the bits already there
};

// An enumeration field between RM_Init and the first line that names it.
#define REFLECT_ENUM_UNSET 0x7FFFFFFF

// Base of the per-instance records. The owner calls Deinit and then deletes
// the record (the destructor is virtual so that a record is always freed
// whole through its base).
class EntityReflect : public QVHeapObject {
public:
    const char* pName = nullptr;

    virtual ~EntityReflect() {}
    virtual int ReflectAll(QVIniLine* line, ReflectMethod method) { return 0; }
    virtual void Init();
    virtual int LoadLine(QVIniLine* line);
    virtual void LoadDone();
    virtual void Deinit();
};

// Base of the per-type (template) records; kept apart from EntityReflect so
// that the two kinds cannot be mixed up.
class EntityTemplateReflect : public QVHeapObject {
public:
    const char* pName = nullptr;

    virtual ~EntityTemplateReflect() {}
    virtual int ReflectAll(QVIniLine* line, ReflectMethod method) = 0;
    virtual void Init();
    virtual int LoadLine(QVIniLine* line);
    virtual void LoadDone();
    virtual void Deinit();
};

// One row of an enumeration's name table; tables end with a null name.
struct EnumReflect {
    const char* pName;
    unsigned int value;
};

// One row of a record creator table; tables end with a null name.
struct ClassCreatorReflect {
    const char* pName;
    EntityReflect* (*pCreatorFn)();
};

// ---- scalars: 0 except on RM_LoadLine when the line is the key's ---------
int Reflect(QVIniLine* line, Matrix& field, ReflectMethod method, const Matrix& def, const char* key, int flags);
int Reflect(QVIniLine* line, QVVector3& field, ReflectMethod method, const QVVector3& def, const char* key,
            int flags);
int Reflect(QVIniLine* line, QVVector4& field, ReflectMethod method, const QVVector4& def, const char* key,
            int flags);
int Reflect(QVIniLine* line, int& field, ReflectMethod method, int def, const char* key, int flags);
int Reflect(QVIniLine* line, float& field, ReflectMethod method, float def, const char* key, int flags);
int Reflect(QVIniLine* line, bool& field, ReflectMethod method, bool def, const char* key, int flags);
int Reflect(QVIniLine* line, unsigned char& field, ReflectMethod method, unsigned char def, const char* key,
            int flags);
int Reflect(QVIniLine* line, const char*& field, ReflectMethod method, const char* def, const char* key, int flags);

// Enumerations and flag sets: numbers, "0", and names joined by "|", " ",
// "+" (set) and "-" (clear). The field is unset until a line names it and
// takes the default at RM_LoadDone.
int ReflectEnum(QVIniLine* line, int& field, ReflectMethod method, int def, const char* key, const char* enumName,
                const EnumReflect* table, int flags);
inline int ReflectEnum(QVIniLine* line, unsigned int& field, ReflectMethod method, int def, const char* key,
                       const char* enumName, const EnumReflect* table, int flags) {
    return ReflectEnum(line, reinterpret_cast<int&>(field), method, def, key, enumName, table, flags);
}

// ---- arrays (all return 0) -----------------------------------------------
template <class T>
int ReflectArray(QVIniLine* line, T*& array, int& count, ReflectMethod method, T def, const char* key,
                 const char* countName, int flags);
template <class T>
int ReflectArrayEnum(QVIniLine* line, T*& array, int& count, ReflectMethod method, int def, const char* key,
                     const char* countName, const char* enumName, const EnumReflect* table, int flags);

// ---- nested records --------------------------------------------------------
// The lines of an array or list that starts at `line`: the line and the ones
// after it in the same section. Helpers shared by the templates below.
QVIniLine* Reflect_NextInSection(QVIniLine* first, QVIniLine* line);
QVIniLine* Reflect_FirstSubLine(QVIniLine* line);
QVIniLine* Reflect_NextSubLine(QVIniLine* line);
bool Reflect_LineIsFieldOrValue(QVIniLine* line, const char* name, const char* alt);
bool Reflect_ValueIs(QVIniLine* line, const char* name);
// Sets a string field that its record owns (REFLECT_OWNCOPY) to a private
// copy of `s` (null clears it), releasing the copy it held.
void Reflect_CopyOwnedString(const char*& field, const char* s);
const char* Reflect_ListClassName(QVIniLine* line);
const ClassCreatorReflect* Reflect_FindCreator(const ClassCreatorReflect* table, const char* name);
void Reflect_ReportUnknownClass(const char* key, const char* name);
// Arrays gather their entries from the whole rest of a block the first time
// a line of it is offered; these remember, per array, a block (from the line
// offered on) that was searched and held no entry, so that the lines after it
// are not searched again.
bool Reflect_ScanKnownEmpty(const void* array, QVIniLine* line);
void Reflect_NoteScanEmpty(const void* array, QVIniLine* first, QVIniLine* last);
void Reflect_ForgetScan(const void* array);
// Block allocation of arrays (current heap, or the C library) and its release.
void* Reflect_AllocArray(int bytes);
void Reflect_FreeArray(void* p);

// Names the object whose lines are being read, for load messages; returns the
// previous name. Scope form below.
const char* Reflect_SetOwner(const char* name);
class ReflectOwnerScope {
public:
    explicit ReflectOwnerScope(const char* name) : pOld(Reflect_SetOwner(name)) {}
    ~ReflectOwnerScope() { Reflect_SetOwner(pOld); }

private:
    const char* pOld;
};

// Host tools: while a dump is open, the RM_LoadDone pass of a record writes
// every field to `out` in ini form ("key = value", nested records and array
// entries as blocks), each value that equals its default marked so.
void Reflect_BeginDump(std::string* out);
void Reflect_EndDump();
bool Reflect_Dumping();
void Reflect_DumpValue(const char* key, const std::string& value, bool isDefault);
void Reflect_DumpOpen(const char* key);  // "key" then "{": a nested block
void Reflect_DumpEmpty(const char* key);  // an array without entries, as a comment
void Reflect_DumpClose();
std::string Reflect_DumpEnumText(int value, const EnumReflect* table, int flags);

// An embedded record is reset by each line that names it (the last one wins
// whole), unless `merge`: then every such line, along the alias chain too,
// adds its sub-lines to the same record.
template <class T>
int ReflectClass(QVIniLine* line, T& record, ReflectMethod method, const char* key, bool merge = false) {
    switch (method) {
        case RM_Init:
            record.Init();
            return 0;
        case RM_LoadDone:
            if (Reflect_Dumping()) Reflect_DumpOpen(key);
            record.LoadDone();
            if (Reflect_Dumping()) Reflect_DumpClose();
            return 0;
        case RM_Deinit:
            record.Deinit();
            return 0;
        case RM_LoadLine:
            if (!line || !key || !Reflect_LineIsFieldOrValue(line, key, nullptr)) return 0;
            if (!merge) {
                record.Deinit();
                record.Init();
            }
            for (QVIniLine* sub = Reflect_FirstSubLine(line); sub; sub = Reflect_NextSubLine(sub)) record.LoadLine(sub);
            return 1;
    }
    return 0;
}

// The one gathering of an array from the lines of a section: RM_Init empties
// it; RM_LoadDone and RM_Deinit run `pass` on each element (Deinit then frees
// the block); RM_LoadLine, while the array is still empty, counts the lines
// that `belongs` picks, takes a block of that many elements and has `make`
// build one element from each such line (false: the line gave none, and its
// element is used for the next line), then, with `doneAtLoad`, runs
// RM_LoadDone on the elements made. `blockEntries`: the elements dump as
// blocks (records) rather than as one "key = value" line each (scalars).
template <class E, class Belongs, class Make, class Pass>
int Reflect_GatherArray(QVIniLine* line, E*& array, int& count, ReflectMethod method, const char* key,
                        Belongs belongs, Make make, Pass pass, bool doneAtLoad, bool blockEntries) {
    switch (method) {
        case RM_Init:
            Reflect_ForgetScan(&array);
            array = nullptr;
            count = 0;
            return 0;
        case RM_LoadDone:
            // The record is read: no more of its lines will be offered, and
            // the note of an empty search would only stay behind on the heap.
            Reflect_ForgetScan(&array);
            for (int i = 0; i < count; i++) {
                if (blockEntries && Reflect_Dumping()) Reflect_DumpOpen(key);
                pass(array[i], RM_LoadDone);
                if (blockEntries && Reflect_Dumping()) Reflect_DumpClose();
            }
            if (count <= 0 && Reflect_Dumping()) Reflect_DumpEmpty(key);
            return 0;
        case RM_Deinit:
            Reflect_ForgetScan(&array);
            for (int i = 0; i < count; i++) pass(array[i], RM_Deinit);
            Reflect_FreeArray(array);
            array = nullptr;
            count = 0;
            return 0;
        case RM_LoadLine:
            break;
    }
    if (!line || !key || array || Reflect_ScanKnownEmpty(&array, line)) return 0;
    int n = 0;
    QVIniLine* last = line;
    for (QVIniLine* l = line; l; l = Reflect_NextInSection(line, l)) {
        if (belongs(l)) n++;
        last = l;
    }
    if (n == 0) {
        Reflect_NoteScanEmpty(&array, line, last);
        return 0;
    }
    E* a = (E*)Reflect_AllocArray(n * (int)sizeof(E));
    int made = 0;
    for (QVIniLine* l = line; l && made < n; l = Reflect_NextInSection(line, l))
        if (belongs(l) && make(l, a[made])) made++;
    array = a;
    count = made;
    if (doneAtLoad)
        for (int i = 0; i < made; i++) pass(a[i], RM_LoadDone);
    return 0;
}

// Records stored by value; a line belongs to the array when its field name is
// the key or the record class name.
template <class T>
int ReflectArrayClass(QVIniLine* line, T*& array, int& count, ReflectMethod method, const char* key,
                      const char* countName, const char* className) {
    return Reflect_GatherArray(
        line, array, count, method, key, [&](QVIniLine* l) { return l->IsField(key) || l->IsField(className); },
        [](QVIniLine* l, T& e) {
            new (&e) T;
            e.Init();
            for (QVIniLine* sub = Reflect_FirstSubLine(l); sub; sub = Reflect_NextSubLine(sub)) e.LoadLine(sub);
            return true;
        },
        [](T& e, ReflectMethod m) {
            if (m == RM_LoadDone) {
                e.LoadDone();
            } else {
                e.Deinit();
                e.~T();
            }
        },
        true, true);
}

// Records created by class name through a creator table; a line belongs to
// the list when its first value is the list name, and its field name (one
// leading "*" skipped) names the class. A line of an unknown class is left out.
template <class T>
int ReflectArrayClassPtr(QVIniLine* line, T**& array, int& count, ReflectMethod method, const char* key,
                         const char* countName, const char* listName, const ClassCreatorReflect* table) {
    return Reflect_GatherArray(
        line, array, count, method, key, [&](QVIniLine* l) { return Reflect_ValueIs(l, listName); },
        [&](QVIniLine* l, T*& e) {
            const char* cls = Reflect_ListClassName(l);
            const ClassCreatorReflect* row = Reflect_FindCreator(table, cls);
            if (!row || !row->pCreatorFn) {
                Reflect_ReportUnknownClass(listName, cls);
                return false;
            }
            e = static_cast<T*>(row->pCreatorFn());
            if (!e) return false;
            e->Init();
            for (QVIniLine* sub = Reflect_FirstSubLine(l); sub; sub = Reflect_NextSubLine(sub)) e->LoadLine(sub);
            return true;
        },
        [](T* e, ReflectMethod m) {
            if (!e) return;
            if (m == RM_LoadDone) {
                e->LoadDone();
            } else {
                e->Deinit();
                delete e;
            }
        },
        true, true);
}
