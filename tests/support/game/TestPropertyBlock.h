#pragma once
// A real property block (the property module's own Properties, walked by its
// own code) made of components a test owns, each under a name given here;
// the block owns neither them nor the entities it is given to. A test gives
// it to entities' pProperties and takes it back (pProperties = nullptr)
// before the entities are torn down. CountingProperty counts every call the
// walks make. Header-only: a helper over the real module, no stand-in for it.
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "game/Properties/Properties.h"
#include "game/Properties/Property.h"
#include "qv/scene/QVMessage.h"

struct CountingProperty : public Property {
    int inits = 0, resolves = 0, enables = 0, disables = 0, updates = 0, draws = 0, messages = 0;
    std::vector<int> ids;  // the messages' ids, in order

    void Init() override { inits++; }
    void Resolve() override { resolves++; }
    void Enable() override { enables++; }
    void Disable() override { disables++; }
    void Update() override { updates++; }
    void Draw() override { draws++; }
    void Message(QVMessage* msg) override {
        messages++;
        ids.push_back(msg->eType);
        Property::Message(msg);
    }
};

class TestPropertyBlock {
public:
    // Each component gets a record of its name with `flags` (what the walks
    // give it); a component's record of its own is replaced while the block lives.
    explicit TestPropertyBlock(std::initializer_list<std::pair<const char*, Property*>> parts,
                               int flags = PRF_Update | PRF_Draw | PRF_Messages);
    ~TestPropertyBlock();
    TestPropertyBlock(const TestPropertyBlock&) = delete;
    TestPropertyBlock& operator=(const TestPropertyBlock&) = delete;

    Properties* Get() const { return pBlock; }

private:
    Properties* pBlock = nullptr;
    std::vector<Property*> parts;
    std::vector<PropertyReflect*> records;
    std::vector<PropertyReflect*> formerRecords;
    std::vector<std::string> names;
};

inline TestPropertyBlock::TestPropertyBlock(std::initializer_list<std::pair<const char*, Property*>> list, int flags) {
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
    void* memory = aligned_alloc(16, (bytes + 15) & ~size_t(15));
    pBlock = new (memory) Properties;
    pBlock->flags = flags;
    Property** array = pBlock->Array();
    for (size_t i = 0; i < parts.size(); i++) array[i] = parts[i];
    array[parts.size()] = nullptr;
    pBlock->ppUpdate = (flags & PRF_Update) && !parts.empty() ? array : nullptr;
}

inline TestPropertyBlock::~TestPropertyBlock() {
    for (size_t i = 0; i < parts.size(); i++) parts[i]->pReflect = formerRecords[i];
    for (PropertyReflect* r : records) {
        r->pName = nullptr;  // the name is the block's, not an owned copy
        delete r;
    }
    free(pBlock);
}
