#pragma once
// A real property block (the property module's own Properties, walked by its
// own code) made of components a test owns, each under a name given here;
// the block owns neither them nor the entities it is given to. A test gives
// it to entities' pProperties and takes it back (pProperties = nullptr)
// before the entities are torn down. CountingProperty counts every call the
// walks make.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/Properties/Properties.h"
#include "game/Properties/Property.h"

struct CountingProperty : public Property {
    int inits = 0, resolves = 0, enables = 0, disables = 0, updates = 0, draws = 0, messages = 0;
    std::vector<int> ids;  // the messages' ids, in order

    void Init() override { inits++; }
    void Resolve() override { resolves++; }
    void Enable() override { enables++; }
    void Disable() override { disables++; }
    void Update() override { updates++; }
    void Draw() override { draws++; }
    void Message(QVMessage* msg) override;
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
