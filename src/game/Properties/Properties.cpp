/*
 * Passes each lifecycle call of an entity on to the components in its block, in array order. The
 * walks begin right behind the header and run to the null entry, except that Update begins at
 * ppUpdate, further along the same array. The updating components must therefore stay last and the
 * closing null in place.
 */
#include "game/Properties/Properties.h"

#include "game/Properties/Property.h"
#include "qv/core/QVString.h"
#include "qv/scene/QVMessage.h"

namespace {
constexpr size_t Round16(size_t n) { return (n + 15) & ~size_t(15); }
}  // namespace

size_t Properties::HeaderBytes() { return Round16(sizeof(Properties)); }
// The extra entry holds the closing null: two components with 8-byte pointers take 24 bytes,
// rounded up to 32.
size_t Properties::ArrayBytes(int entries) { return Round16(sizeof(Property*) * (size_t)(entries + 1)); }

void Properties::LoadDone() {
    for (Property** p = Array(); *p; p++) (*p)->Init();
}

void Properties::Resolve() {
    for (Property** p = Array(); *p; p++) (*p)->Resolve();
}

void Properties::Enable() {
    for (Property** p = Array(); *p; p++) (*p)->Enable();
}

void Properties::Disable() {
    for (Property** p = Array(); *p; p++) (*p)->Disable();
}

void Properties::Update() {
    if (!ppUpdate) return;
    for (Property** p = ppUpdate; *p; p++)
        if ((*p)->IsEnabled()) (*p)->Update();
}

void Properties::Draw() {
    for (Property** p = Array(); *p; p++)
        if ((*p)->pReflect->flags & PRF_Draw) (*p)->Draw();
}

void Properties::Message(QVMessage* msg) {
    if (!msg) return;
    for (Property** p = Array(); *p; p++) {
        const PropertyReflect* r = (*p)->pReflect;
        if (r->IgnoresMessage(msg->eType)) continue;
        if ((r->flags & PRF_Messages) && !r->bDisableMessages) (*p)->Message(msg);
    }
}

Property* Properties::Find(const char* name) {
    if (!name) return nullptr;
    for (Property** p = Array(); *p; p++) {
        const char* n = (*p)->pReflect->pName;
        if (n && QVString_CaseCompare(n, name) == 0) return *p;
    }
    return nullptr;
}

Property** Properties::GetLastProperty() {
    Property** p = Array();
    // With no components the first entry is already the closing null, so p[1] would be read beyond
    // it.
    if (!*p) return p;
    while (p[1]) p++;
    return p;
}
