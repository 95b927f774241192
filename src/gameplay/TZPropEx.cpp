/*
 * Runs props whose behaviour comes from a list of components held by their descriptor. While a
 * type loads, the descriptor lays out one memory block per instance, with the prop first and the
 * component data behind it, then adds built-in components that stand for fields of the prop
 * itself. Instances may be allocated only after the descriptor's LoadDone, when the block size is
 * final. The passes of an instance make it current through PropertyContextHelper and walk the
 * shared list, because components find their data relative to the current instance.
 */
#include "gameplay/TZPropEx.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVMessage.h"

namespace {

TZPropertyClassInfo* sRegistryTable[256];

// Byte offsets of the prop fields that the built-in components stand for,
// from the start of the prop object (the current instance).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const unsigned int kLocalToWorldOffset = offsetof(TZPropEx, pLocalToWorld);
const unsigned int kModelOffset = offsetof(TZPropEx, pModel);
const unsigned int kAnimScrOffset = offsetof(TZPropEx, pAnimScr);
#pragma GCC diagnostic pop

// The offset points into the prop object, so a built-in component reads the prop's own field and
// takes no room of its own in the instance block.
void AddBuiltIn(TZSortedPropertySet& set, TZProperty& p, const char* name, unsigned int offset) {
    p.Init(name);
    p.LoadDone();
    p.instanceDataOffset = offset;
    set.Add(&p);
}

}  // namespace

// Passing a static table leaves the constructor, which runs during static initialisation, nothing
// to allocate. The size must match the table's length.
TZPropertyClassRegistry TZPropExDescriptor::propertyClassRegistry(256, sRegistryTable);

// The instance's layout places the prop and its matrix at multiples of 64
// bytes (a cache line) from its start, so the start itself is put on a
// multiple of 64: heap blocks are aligned to 32, and the block is taken 32
// bytes longer to leave room for the step up. Instances are never freed one
// by one (they go with their chunk's memory).
void* TZPropEx_AllocInstance(QVPropDescriptor* descriptor) {
    TZPropExDescriptor* d = (TZPropExDescriptor*)descriptor;
    const unsigned int size = d->properties.instanceMemSize;
    constexpr uintptr_t kLine = 64;
    void* block = QV_ALLOC(size + 32);
    if (!block) return nullptr;
    // A block at address 96 gives (96 + 63) & ~63 = 128, a step of 32 bytes, which the extra room
    // covers.
    void* start = (void*)(((uintptr_t)block + kLine - 1) & ~(kLine - 1));
    memset(start, 0, size);
    return start;
}

// ---------------------------------------------------------------------------
// Descriptor

void TZPropExDescriptor::Init() {
    TZCommonProperties_RegisterAll(&propertyClassRegistry);
    TZPropDescriptor::Init();
    QV_ASSERT(classInstanceSize >= sizeof(TZPropEx), "%s: instance size %u is smaller than the prop",
              pName ? pName : "descriptor", classInstanceSize);
    properties.pPropertyList = nullptr;
    properties.instanceMemSize = 0;
    properties.pUpdatePropertyList = nullptr;
    // Reserves offset 0 for the prop and its custom data, so the size has to be 0 before this.
    // classInstanceSize must already have been set by the creator.
    properties.AllocInstanceMem((int)classInstanceSize, 64);
    pMessageHandlerList = nullptr;
    searchMask |= 0x2;
}

int TZPropExDescriptor::LoadLine(QVIniLine* line) {
    if (TZPropDescriptor::LoadLine(line)) return 1;
    TZProperty_SetLoadingType(pName);
    const bool taken = properties.LoadLine(line, &propertyClassRegistry);
    TZProperty_SetLoadingType(nullptr);
    if (taken) return 1;
    const char* field = line->GetFieldName();
    if (field && field[0] == '*')
        OSReport("%s: line \"%s\": no component class \"%s\"; the type loads without it\n", pName ? pName : "?",
                 field, field + 1);
    return 0;
}

void TZPropExDescriptor::LoadDone() {
    TZPropDescriptor::LoadDone();
    modelProperty.pArchetypeModel = pModel;
    animScriptProperty.pArchetypeAnimScript = pAnimScr;
    // Places the components declared in the ini. The built-in ones join only afterwards, because
    // this pass would overwrite their fixed offsets.
    properties.LoadDone();
    AddBuiltIn(properties, qvPropProperty, "prop", 0);
    AddBuiltIn(properties, ltwProperty, "localToWorld", kLocalToWorldOffset);
    AddBuiltIn(properties, modelProperty, "defaultModel", kModelOffset);
    AddBuiltIn(properties, animScriptProperty, "defaultAnimScript", kAnimScrOffset);
    TZProperty_SetLoadingType(pName);
    properties.Resolve();
    TZProperty_SetLoadingType(nullptr);
    pMessageHandlerList = nullptr;
    // Looked up after Resolve, which may reorder the list. Only the first handler is kept, as
    // Message follows pNextMessageHandler from there.
    for (TZProperty* p = properties.pPropertyList; p && !pMessageHandlerList; p = p->pNext)
        pMessageHandlerList = property_cast<TZMessageHandlerProperty>(p);
    // Without a model each instance gets a matrix in its own block. The component goes in at the
    // head after Resolve, so it stays in front of the updating tail.
    if (!pModel) {
        TZProperty* ltwm = TZMatrixProperty::classInfo.pConstruct();
        ltwm->Init("ltwm");
        ltwm->LoadDone();
        ltwm->instanceDataOffset = properties.AllocInstanceMem((int)sizeof(Matrix), 64);
        properties.Add(ltwm);
    }
}

// The built-in components are members of the descriptor, so they must leave the list before
// properties.Deinit, which deletes whatever it finds there.
void TZPropExDescriptor::Deinit() {
    properties.Remove(&animScriptProperty);
    properties.Remove(&modelProperty);
    properties.Remove(&ltwProperty);
    properties.Remove(&qvPropProperty);
    properties.Deinit();
    pMessageHandlerList = nullptr;
    TZPropDescriptor::Deinit();
}

// ---------------------------------------------------------------------------
// Prop

void TZPropEx::Init() {
    TZProp::Init();
    PropertyContextHelper ctx(this);
    for (TZProperty* p = DescEx()->properties.pPropertyList; p; p = p->pNext) p->InitInstance();
}

// Components see the line first and their answers are ignored, so one line can serve several
// components and the prop too.
int TZPropEx::LoadLine(QVIniLine* line) {
    {
        PropertyContextHelper ctx(this);
        for (TZProperty* p = DescEx()->properties.pPropertyList; p; p = p->pNext) p->LoadLineInstance(line);
    }
    if (TZProp::LoadLine(line)) return 1;
    if (line->IsField("Collide") && !line->GetBool(0)) colInfo.bEnabled = false;
    return 0;
}

void TZPropEx::LoadDone() {
    TZProp::LoadDone();
    PropertyContextHelper ctx(this);
    // Done before LoadDoneInstance so that components find pLocalToWorld set. If the type has no
    // "ltwm" component, the pointer stays null.
    if (!pModel && !pLocalToWorld) {
        if (TZMatrixProperty* ltwm = property_cast<TZMatrixProperty>(DescEx()->properties.Find("ltwm"))) {
            Matrix* m = ltwm->GetMatrixRef();
            *m = loadInfo.localToWorld;
            pLocalToWorld = m;
        }
    }
    for (TZProperty* p = DescEx()->properties.pPropertyList; p; p = p->pNext) p->LoadDoneInstance();
}

void TZPropEx::Resolve() {
    QVProp::Resolve();
    PropertyContextHelper ctx(this);
    for (TZProperty* p = DescEx()->properties.pPropertyList; p; p = p->pNext) p->ResolveInstance();
}

void TZPropEx::Reset() {
    TZProp::Reset();
    PropertyContextHelper ctx(this);
    for (TZProperty* p = DescEx()->properties.pPropertyList; p; p = p->pNext) p->ResetInstance();
}

// Walks only the updating tail, and before the prop's own update. The context ends first, so
// TZProp::Update runs under the previous instance.
void TZPropEx::Update() {
    {
        PropertyContextHelper ctx(this);
        for (TZProperty* p = DescEx()->properties.pUpdatePropertyList; p; p = p->pNext) p->Update();
    }
    TZProp::Update();
}

void TZPropEx::Message(QVMessage* msg) {
    TZProp::Message(msg);
    if (!msg) return;
    PropertyContextHelper ctx(this);
    for (TZMessageHandlerProperty* h = DescEx()->pMessageHandlerList; h; h = h->pNextMessageHandler)
        if (h->IsMessageHandled(msg)) h->Message(msg);
}

// The prop is torn down before its components, the same order as in Init and not its reverse.
void TZPropEx::Deinit() {
    TZProp::Deinit();
    PropertyContextHelper ctx(this);
    for (TZProperty* p = DescEx()->properties.pPropertyList; p; p = p->pNext) p->DeinitInstance();
}
