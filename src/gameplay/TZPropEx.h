#pragma once
// A TZProp whose behaviour is a list of property components declared in its
// type's ini section. Each instance is one block of memory: the prop object,
// then every component's instance data at the offsets its descriptor laid
// out. Every pass of the prop runs the matching per-instance pass of its
// components with the prop as the current instance.
#include "gameplay/TZCommonProperties.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZProperty.h"

// Bytes of chunk custom data placed right behind every created prop.
#define TZPROPEX_CUSTOM_DATA_SIZE 32

class TZPropExDescriptor : public TZPropDescriptor {
public:
    unsigned int classInstanceSize = 0;
    TZSortedPropertySet properties;
    TZMessageHandlerProperty* pMessageHandlerList = nullptr;
    QVPropProperty qvPropProperty;
    TZAnimScriptProperty animScriptProperty;
    TZModelProperty modelProperty;
    TZMatrixRefProperty ltwProperty;

    static TZPropertyClassRegistry propertyClassRegistry;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
};

class TZPropEx : public TZProp {
public:
    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void Message(QVMessage* msg) override;

    TZPropExDescriptor* DescEx() const { return (TZPropExDescriptor*)pDescriptor; }
};

// Creators for a prop creation table: a descriptor whose instances are of
// class P (its classInstanceSize set), and an instance as one block of the
// descriptor's instance size from the current heap.
template <class D, class P>
QVPropDescriptor* TZPropEx_CreateDescriptor() {
    D* d = QV_NEW D;
    d->classInstanceSize = sizeof(P) + TZPROPEX_CUSTOM_DATA_SIZE;
    return d;
}
void* TZPropEx_AllocInstance(QVPropDescriptor* descriptor);
template <class P>
QVProp* TZPropEx_CreateProp(QVPropDescriptor* descriptor) {
    void* block = TZPropEx_AllocInstance(descriptor);
    return block ? new (block) P : nullptr;
}
