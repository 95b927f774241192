#pragma once
// The table that maps each "CLS_" class name of the level data to the two
// creators of its class: one for the type's descriptor and one for a placed
// instance. Every created prop carries its PortalChunkCustomPropData right
// behind the object, in the same block, reached through pUserData; props
// whose behaviour is a list of components (TZPropEx and below) also carry
// their components' instance data in that block.
#include <cstring>
#include <new>

#include "game/AI/PortalChunkCustomPropData.h"
#include "gameplay/TZPropEx.h"
#include "qv/scene/QVSceneManager.h"

// The scene manager sorts the table in place when it is set up with it; it
// ends with a row whose three fields are null.
extern QVPropCreationTable gCreationTable[];

namespace creation_detail {
// Points the new prop at the custom data just past its object and clears it.
template <class T>
QVProp* Finish(T* prop) {
    PortalChunkCustomPropData* cd = reinterpret_cast<PortalChunkCustomPropData*>(reinterpret_cast<char*>(prop) + sizeof(T));
    prop->pUserData = cd;
    cd->Clear();
    return prop;
}
}  // namespace creation_detail

// A descriptor of class D.
template <class D>
QVPropDescriptor* DescriptorCreatorHelper() {
    return QV_NEW D;
}

// A prop of class T in one block with its custom data.
template <class T>
QVProp* PropCreatorHelper(QVPropDescriptor*) {
    void* block = QV_ALLOC(sizeof(T) + sizeof(PortalChunkCustomPropData));
    if (!block) return nullptr;
    return creation_detail::Finish(new (block) T);
}

// A descriptor of class D whose instances are of class T: the class part of
// the instance block holds the object and its custom data.
template <class T, class D>
QVPropDescriptor* ExDescriptorCreatorHelper() {
    D* d = QV_NEW D;
    d->classInstanceSize = sizeof(T) + sizeof(PortalChunkCustomPropData);
    return d;
}

// A prop of class T at the start of a block of the descriptor's whole
// per-instance size: the object, its custom data, then the components'
// instance data.
template <class T, class D>
QVProp* ExPropCreatorHelper(QVPropDescriptor* descriptor) {
    const unsigned int size = static_cast<D*>(descriptor)->properties.instanceMemSize;
    if (size < sizeof(T) + sizeof(PortalChunkCustomPropData)) return nullptr;
    void* block = QV_ALLOC(size);
    if (!block) return nullptr;
    memset(block, 0, size);
    return creation_detail::Finish(new (block) T);
}
