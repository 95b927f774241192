/*
 * Builds a property block in raw aligned memory around components the caller owns, lending each a
 * named record for the block's lifetime. The destructor puts the former records back before it
 * deletes the lent ones.
 */
#include "support/game/TestPropertyBlock.h"

#include <cstdlib>
#include <new>

#include "qv/scene/QVMessage.h"

void CountingProperty::Message(QVMessage* msg) {
    messages++;
    ids.push_back(msg->eType);
    Property::Message(msg);
}

TestPropertyBlock::TestPropertyBlock(std::initializer_list<std::pair<const char*, Property*>> list, int flags) {
    // The records point into these strings, so the vector must not reallocate while it fills.
    names.reserve(list.size());
    for (const auto& [name, p] : list) {
        names.emplace_back(name ? name : "");
        PropertyReflect* r = new PropertyReflect;
        r->Reset();
        r->pName = name ? names.back().c_str() : nullptr;
        r->flags = flags;
        formerRecords.push_back(p->pReflect);
        p->pReflect = r;
        records.push_back(r);
        parts.push_back(p);
    }
    const size_t bytes = Properties::HeaderBytes() + Properties::ArrayBytes((int)parts.size());
    // The size is rounded up to a multiple of the alignment: 100 bytes become 112.
    void* memory = aligned_alloc(16, (bytes + 15) & ~size_t(15));
    pBlock = new (memory) Properties;
    pBlock->flags = flags;
    Property** array = pBlock->Array();
    for (size_t i = 0; i < parts.size(); i++) array[i] = parts[i];
    array[parts.size()] = nullptr;
    // Without the update flag, or with no components, there is no update list.
    pBlock->ppUpdate = (flags & PRF_Update) && !parts.empty() ? array : nullptr;
}

TestPropertyBlock::~TestPropertyBlock() {
    for (size_t i = 0; i < parts.size(); i++) parts[i]->pReflect = formerRecords[i];
    for (PropertyReflect* r : records) {
        r->pName = nullptr;  // the name is the block's, not an owned copy
        delete r;
    }
    free(pBlock);
}
