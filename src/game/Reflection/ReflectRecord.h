#pragma once
// Field lists of reflected records, written once. A record lists its fields
// in a macro of entries X(kind, name, def, a, b), in the order its ReflectAll
// reads them; REFLECT_FIELD declares each field and REFLECT_CALL reads it.
// The field's name is its ini key. Kinds, with what `a` and `b` carry:
//   FLOAT, INT, BOOL, BYTE         scalars (Reflect)
//   BOOLTYPE                       int through the "False"/"True" table
//   ENUM, FLAGS                    int / unsigned int through table `a`
//                                  (a##Table, a##Flags): a plain enumeration
//                                  or a flag set, as its flag word says
//   STR, STRREF                    string: a private copy / a pointer into the ini
//   NAME                           key "pName" read as a private copy into the
//                                  base record's pName (declares nothing)
//   VEC3, VEC4, MATRIX             vectors and matrices; `def` is the
//                                  constructor's argument list
//   STRLIST, INTLIST, FLOATLIST,   one element per line of the key; `b` the count
//   VEC3LIST
//   ENUMLIST                       elements of table `a`, plain; `b` the count
//   RECORD                         an embedded record of class `a`
//   RECORDMERGED                   the same, its blocks along the alias chain
//                                  read into it one after another
//   RECORDS                        an array of class `a` records; `b` the count
//   RECORDPTRS                     a list of records derived from class `a`,
//                                  made by name through a##ClassCreateTable;
//                                  the key is also the list's name; `b` the count
// A field that holds a value from construction on, before Init gives it its
// default, states that value as a sixth entry: X(INT, iType, -1, _, _, -1).
// Without one it starts at zero (null, the type's own constructor); only
// fields of one value (scalars, strings, vectors, matrices) take one.
#include "game/Reflection/ReflectTables.h"

#define REFLECT_FIELD(kind, name, def, a, b, ...) REFLECT_FIELD_##kind(name, a, b, __VA_ARGS__)
#define REFLECT_FIELD_FLOAT(name, a, b, ...) float name{__VA_ARGS__};
#define REFLECT_FIELD_INT(name, a, b, ...) int name{__VA_ARGS__};
#define REFLECT_FIELD_BOOL(name, a, b, ...) bool name{__VA_ARGS__};
#define REFLECT_FIELD_BYTE(name, a, b, ...) unsigned char name{__VA_ARGS__};
#define REFLECT_FIELD_BOOLTYPE(name, a, b, ...) int name{__VA_ARGS__};
#define REFLECT_FIELD_ENUM(name, a, b, ...) int name{__VA_ARGS__};
#define REFLECT_FIELD_FLAGS(name, a, b, ...) unsigned int name{__VA_ARGS__};
#define REFLECT_FIELD_STR(name, a, b, ...) const char* name{__VA_ARGS__};
#define REFLECT_FIELD_STRREF(name, a, b, ...) const char* name{__VA_ARGS__};
#define REFLECT_FIELD_NAME(name, a, b, ...) REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_VEC3(name, a, b, ...) QVVector3 name{__VA_ARGS__};
#define REFLECT_FIELD_VEC4(name, a, b, ...) QVVector4 name{__VA_ARGS__};
#define REFLECT_FIELD_MATRIX(name, a, b, ...) Matrix name{__VA_ARGS__};
#define REFLECT_FIELD_STRLIST(name, a, b, ...) \
    const char** name{};                       \
    int b{};                                   \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_INTLIST(name, a, b, ...) \
    int* name{};                               \
    int b{};                                   \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_FLOATLIST(name, a, b, ...) \
    float* name{};                               \
    int b{};                                     \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_VEC3LIST(name, a, b, ...) \
    QVVector3* name{};                          \
    int b{};                                    \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_ENUMLIST(name, a, b, ...) \
    int* name{};                                \
    int b{};                                    \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_RECORD(name, a, b, ...) \
    a name;                                   \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_RECORDMERGED(name, a, b, ...) REFLECT_FIELD_RECORD(name, a, b, __VA_ARGS__)
#define REFLECT_FIELD_RECORDS(name, a, b, ...) \
    a* name{};                                 \
    int b{};                                   \
    REFLECT_NO_START(name, __VA_ARGS__)
#define REFLECT_FIELD_RECORDPTRS(name, a, b, ...) \
    a** name{};                                   \
    int b{};                                      \
    REFLECT_NO_START(name, __VA_ARGS__)
// Lists, records and the base's name start empty; a start value there is a mistake.
#define REFLECT_NO_START(name, ...) \
    static_assert(sizeof(#__VA_ARGS__) == 1, "no start value for the list, record or name " #name);

// Inside ReflectAll(QVIniLine* line, ReflectMethod m): a line the field takes
// ends the call with 1.
#define REFLECT_CALL(kind, name, def, a, b, ...) \
    if (REFLECT_CALL_##kind(name, def, a, b)) return 1;
#define REFLECT_CALL_FLOAT(name, def, a, b) Reflect(line, name, m, (float)(def), #name, 0)
#define REFLECT_CALL_INT(name, def, a, b) Reflect(line, name, m, (int)(def), #name, 0)
#define REFLECT_CALL_BOOL(name, def, a, b) Reflect(line, name, m, (bool)(def), #name, 0)
#define REFLECT_CALL_BYTE(name, def, a, b) Reflect(line, name, m, (unsigned char)(def), #name, 0)
#define REFLECT_CALL_BOOLTYPE(name, def, a, b) \
    ReflectEnum(line, name, m, (int)(def), #name, "BoolType", BoolTypeTable, BoolTypeFlags)
#define REFLECT_CALL_ENUM(name, def, a, b) ReflectEnum(line, name, m, (int)(def), #name, #a, a##Table, a##Flags)
#define REFLECT_CALL_FLAGS(name, def, a, b) ReflectEnum(line, name, m, (int)(def), #name, #a, a##Table, a##Flags)
#define REFLECT_CALL_STR(name, def, a, b) Reflect(line, name, m, (const char*)nullptr, #name, REFLECT_OWNCOPY)
#define REFLECT_CALL_NAME(name, def, a, b) Reflect(line, name, m, (const char*)nullptr, #name, REFLECT_OWNCOPY)
#define REFLECT_CALL_STRREF(name, def, a, b) Reflect(line, name, m, (const char*)nullptr, #name, 0)
#define REFLECT_CALL_VEC3(name, def, a, b) Reflect(line, name, m, QVVector3 def, #name, 0)
#define REFLECT_CALL_VEC4(name, def, a, b) Reflect(line, name, m, QVVector4 def, #name, 0)
#define REFLECT_CALL_MATRIX(name, def, a, b) Reflect(line, name, m, Matrix def, #name, 0)
#define REFLECT_CALL_STRLIST(name, def, a, b) \
    ReflectArray(line, name, b, m, (const char*)nullptr, #name, #b, REFLECT_OWNCOPY)
#define REFLECT_CALL_INTLIST(name, def, a, b) ReflectArray(line, name, b, m, (int)(def), #name, #b, 0)
#define REFLECT_CALL_FLOATLIST(name, def, a, b) ReflectArray(line, name, b, m, (float)(def), #name, #b, 0)
#define REFLECT_CALL_VEC3LIST(name, def, a, b) ReflectArray(line, name, b, m, QVVector3 def, #name, #b, 0)
#define REFLECT_CALL_ENUMLIST(name, def, a, b) \
    ReflectArrayEnum(line, name, b, m, (int)(def), #name, #b, #a, a##Table, 0)
#define REFLECT_CALL_RECORD(name, def, a, b) ReflectClass(line, name, m, #name)
#define REFLECT_CALL_RECORDMERGED(name, def, a, b) ReflectClass(line, name, m, #name, true)
#define REFLECT_CALL_RECORDS(name, def, a, b) ReflectArrayClass(line, name, b, m, #name, #b, #a)
#define REFLECT_CALL_RECORDPTRS(name, def, a, b) \
    ReflectArrayClassPtr(line, name, b, m, #name, #b, #name, a##ClassCreateTable)

// A record class whose fields are all in one list, with the base Init,
// LoadLine, LoadDone and Deinit.
#define REFLECT_RECORD_CLASS(Class, FIELDS)                        \
    class Class : public EntityReflect {                           \
    public:                                                        \
        FIELDS(REFLECT_FIELD)                                      \
        int ReflectAll(QVIniLine* line, ReflectMethod m) override; \
    };
// The same for a record derived from another record class.
#define REFLECT_RECORD_CLASS_BASE(Class, FIELDS, Base)             \
    class Class : public Base {                                    \
    public:                                                        \
        FIELDS(REFLECT_FIELD)                                      \
        int ReflectAll(QVIniLine* line, ReflectMethod m) override; \
    };
#define REFLECT_RECORD_REFLECTALL(Class, FIELDS)             \
    int Class::ReflectAll(QVIniLine* line, ReflectMethod m) { \
        FIELDS(REFLECT_CALL)                                  \
        return 0;                                             \
    }
// A derived record: its own list first, then its base record's ReflectAll.
#define REFLECT_RECORD_REFLECTALL_BASE(Class, FIELDS, Base)  \
    int Class::ReflectAll(QVIniLine* line, ReflectMethod m) { \
        FIELDS(REFLECT_CALL)                                  \
        return Base::ReflectAll(line, m);                     \
    }
