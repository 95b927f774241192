#pragma once
// The material components: one material of the entity's model replaced by an
// override, by messages and animation events; or chosen among several
// overrides by animation events. The override materials belong to the
// component that made them, so entities of one type never free each other's.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_MaterialAlias.h"

struct QVMaterial;
struct QVModel;

// The index of the model's first material of that name (no case), -1 when none.
int Property_FindMaterial(QVModel* model, const char* name);

class Property_MaterialAlias : public Property {
public:
    QVMaterial* m_pMaterialOld = nullptr;  // the model's own
    QVMaterial* m_pMaterialNew = nullptr;  // the override, owned
    int m_materialIndex = -1;
    bool m_enabled = false;

    bool CreateReflect() override;
    void Init(GameEntity* entity, PropertyReflect* record) override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Deinit() override;
    // Shows the override (true) or the model's own material.
    void Show(bool override);
    PropertyReflect_MaterialAlias* Record() const { return static_cast<PropertyReflect_MaterialAlias*>(pReflect); }
};

class Property_MultiMaterialAlias : public Property {
public:
    QVMaterial* m_pMaterialOld = nullptr;
    int m_materialIndex = -1;
    QVMaterial** m_ppMaterials = nullptr;  // one override per alias, owned

    bool CreateReflect() override;
    void Init(GameEntity* entity, PropertyReflect* record) override;
    void Init() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Deinit() override;
    void Set(QVMaterial* material);
    PropertyReflect_MultiMaterialAlias* Record() const {
        return static_cast<PropertyReflect_MultiMaterialAlias*>(pReflect);
    }
};
