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
//   VEC3, VEC4                     vectors; `def` is the constructor's argument list
//   STRLIST, INTLIST, FLOATLIST    one element per line of the key; `b` the count
//   ENUMLIST                       elements of table `a`, plain; `b` the count
//   RECORD                         an embedded record of class `a`
//   RECORDS                        an array of class `a` records; `b` the count
#include "game/Reflection/ReflectTables.h"

#define REFLECT_FIELD(kind, name, def, a, b) REFLECT_FIELD_##kind(name, a, b)
#define REFLECT_FIELD_FLOAT(name, a, b) float name{};
#define REFLECT_FIELD_INT(name, a, b) int name{};
#define REFLECT_FIELD_BOOL(name, a, b) bool name{};
#define REFLECT_FIELD_BYTE(name, a, b) unsigned char name{};
#define REFLECT_FIELD_BOOLTYPE(name, a, b) int name{};
#define REFLECT_FIELD_ENUM(name, a, b) int name{};
#define REFLECT_FIELD_FLAGS(name, a, b) unsigned int name{};
#define REFLECT_FIELD_STR(name, a, b) const char* name{};
#define REFLECT_FIELD_STRREF(name, a, b) const char* name{};
#define REFLECT_FIELD_NAME(name, a, b)
#define REFLECT_FIELD_VEC3(name, a, b) QVVector3 name;
#define REFLECT_FIELD_VEC4(name, a, b) QVVector4 name;
#define REFLECT_FIELD_STRLIST(name, a, b) \
    const char** name{};                  \
    int b{};
#define REFLECT_FIELD_INTLIST(name, a, b) \
    int* name{};                          \
    int b{};
#define REFLECT_FIELD_FLOATLIST(name, a, b) \
    float* name{};                          \
    int b{};
#define REFLECT_FIELD_ENUMLIST(name, a, b) \
    int* name{};                           \
    int b{};
#define REFLECT_FIELD_RECORD(name, a, b) a name;
#define REFLECT_FIELD_RECORDS(name, a, b) \
    a* name{};                            \
    int b{};

// Inside ReflectAll(QVIniLine* line, ReflectMethod m): a line the field takes
// ends the call with 1.
#define REFLECT_CALL(kind, name, def, a, b) \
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
#define REFLECT_CALL_STRLIST(name, def, a, b) \
    ReflectArray(line, name, b, m, (const char*)nullptr, #name, #b, REFLECT_OWNCOPY)
#define REFLECT_CALL_INTLIST(name, def, a, b) ReflectArray(line, name, b, m, (int)(def), #name, #b, 0)
#define REFLECT_CALL_FLOATLIST(name, def, a, b) ReflectArray(line, name, b, m, (float)(def), #name, #b, 0)
#define REFLECT_CALL_ENUMLIST(name, def, a, b) \
    ReflectArrayEnum(line, name, b, m, (int)(def), #name, #b, #a, a##Table, 0)
#define REFLECT_CALL_RECORD(name, def, a, b) ReflectClass(line, name, m, #name)
#define REFLECT_CALL_RECORDS(name, def, a, b) ReflectArrayClass(line, name, b, m, #name, #b, #a)

// A record class whose fields are all in one list, with the base Init,
// LoadLine, LoadDone and Deinit.
#define REFLECT_RECORD_CLASS(Class, FIELDS)                        \
    class Class : public EntityReflect {                           \
    public:                                                        \
        FIELDS(REFLECT_FIELD)                                      \
        int ReflectAll(QVIniLine* line, ReflectMethod m) override; \
    };
#define REFLECT_RECORD_REFLECTALL(Class, FIELDS)             \
    int Class::ReflectAll(QVIniLine* line, ReflectMethod m) { \
        FIELDS(REFLECT_CALL)                                  \
        return 0;                                             \
    }
