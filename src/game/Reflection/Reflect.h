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
const char* Reflect_ListClassName(QVIniLine* line);
const ClassCreatorReflect* Reflect_FindCreator(const ClassCreatorReflect* table, const char* name);
void Reflect_ReportUnknownClass(const char* key, const char* name);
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

template <class T>
int ReflectClass(QVIniLine* line, T& record, ReflectMethod method, const char* key) {
    switch (method) {
        case RM_Init:
            record.Init();
            return 0;
        case RM_LoadDone:
            record.LoadDone();
            return 0;
        case RM_Deinit:
            record.Deinit();
            return 0;
        case RM_LoadLine:
            if (!line || !key || !Reflect_LineIsFieldOrValue(line, key, nullptr)) return 0;
            record.Deinit();
            record.Init();
            for (QVIniLine* sub = Reflect_FirstSubLine(line); sub; sub = Reflect_NextSubLine(sub)) record.LoadLine(sub);
            return 1;
    }
    return 0;
}

// Records stored by value; a line belongs to the array when its field name is
// the key or the record class name.
template <class T>
int ReflectArrayClass(QVIniLine* line, T*& array, int& count, ReflectMethod method, const char* key,
                      const char* countName, const char* className) {
    switch (method) {
        case RM_Init:
            array = nullptr;
            count = 0;
            return 0;
        case RM_LoadDone:
            for (int i = 0; i < count; i++) array[i].LoadDone();
            return 0;
        case RM_Deinit:
            for (int i = 0; i < count; i++) array[i].Deinit();
            for (int i = 0; i < count; i++) array[i].~T();
            Reflect_FreeArray(array);
            array = nullptr;
            count = 0;
            return 0;
        case RM_LoadLine:
            break;
    }
    if (!line || !key || count > 0) return 0;
    int n = 0;
    for (QVIniLine* l = line; l; l = Reflect_NextInSection(line, l))
        if (l->IsField(key) || l->IsField(className)) n++;
    if (n == 0) return 0;
    T* a = (T*)Reflect_AllocArray(n * (int)sizeof(T));
    for (int i = 0; i < n; i++) {
        new (&a[i]) T;
        a[i].Init();
    }
    int i = 0;
    for (QVIniLine* l = line; l && i < n; l = Reflect_NextInSection(line, l)) {
        if (!l->IsField(key) && !l->IsField(className)) continue;
        for (QVIniLine* sub = Reflect_FirstSubLine(l); sub; sub = Reflect_NextSubLine(sub)) a[i].LoadLine(sub);
        i++;
    }
    for (int k = 0; k < n; k++) a[k].LoadDone();
    array = a;
    count = n;
    return 0;
}

// Records created by class name through a creator table; a line belongs to
// the list when its first value is the list name, and its field name (one
// leading "*" skipped) names the class.
template <class T>
int ReflectArrayClassPtr(QVIniLine* line, T**& array, int& count, ReflectMethod method, const char* key,
                         const char* countName, const char* listName, const ClassCreatorReflect* table) {
    switch (method) {
        case RM_Init:
            array = nullptr;
            count = 0;
            return 0;
        case RM_LoadDone:
            for (int i = 0; i < count; i++)
                if (array[i]) array[i]->LoadDone();
            return 0;
        case RM_Deinit:
            for (int i = 0; i < count; i++) {
                if (!array[i]) continue;
                array[i]->Deinit();
                delete array[i];
            }
            Reflect_FreeArray(array);
            array = nullptr;
            count = 0;
            return 0;
        case RM_LoadLine:
            break;
    }
    if (!line || !key || array) return 0;
    int n = 0;
    for (QVIniLine* l = line; l; l = Reflect_NextInSection(line, l))
        if (Reflect_ValueIs(l, listName)) n++;
    if (n == 0) return 0;
    T** a = (T**)Reflect_AllocArray(n * (int)sizeof(T*));
    for (int i = 0; i < n; i++) a[i] = nullptr;
    int made = 0;
    for (QVIniLine* l = line; l && made < n; l = Reflect_NextInSection(line, l)) {
        if (!Reflect_ValueIs(l, listName)) continue;
        const char* cls = Reflect_ListClassName(l);
        const ClassCreatorReflect* row = Reflect_FindCreator(table, cls);
        if (!row || !row->pCreatorFn) {
            Reflect_ReportUnknownClass(listName, cls);
            continue;
        }
        T* rec = static_cast<T*>(row->pCreatorFn());
        if (!rec) continue;
        a[made++] = rec;
        rec->Init();
        for (QVIniLine* sub = Reflect_FirstSubLine(l); sub; sub = Reflect_NextSubLine(sub)) rec->LoadLine(sub);
    }
    array = a;
    count = made;
    for (int i = 0; i < made; i++) a[i]->LoadDone();
    return 0;
}
