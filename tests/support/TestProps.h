#pragma once
// Props made from inline ini text: the lines of one section handed to an
// object, and a prop of a type made and loaded from its instance section the
// way a level chunk loads one. Header-only.
#include "qv/ini/QVIni.h"
#include "qv/scene/QVProp.h"

// Calls `fn(line)` for each line of section `section` after its section line,
// up to the next section (none when the section is missing).
template <class Fn>
void TestProps_ForLines(QVIni* ini, const char* section, Fn fn) {
    QVIniLine* s = section ? ini->GotoLine(section, nullptr) : nullptr;
    for (QVIniLine* l = s ? ini->GetSubLine(s) : nullptr; l && !l->GetSectionName(); l = ini->GetNextLine(l)) fn(l);
}

// A prop of type `d` made by `create` (the class's factory): Init, the lines
// of section `instance` (null: none), LoadDone. Null when the factory gives none.
template <class P, class Create>
P* TestProps_Make(QVPropDescriptor* d, QVIni* ini, const char* instance, Create create) {
    P* p = (P*)create(d);
    if (!p) return nullptr;
    p->pDescriptor = d;
    p->Init();
    TestProps_ForLines(ini, instance, [&](QVIniLine* l) { p->LoadLine(l); });
    p->LoadDone();
    return p;
}
