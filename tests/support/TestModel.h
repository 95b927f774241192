#pragma once
// The least model, material and collision stand-in that gameplay tests need
// while the model module is not built: models made by name from registered
// templates (sub-object names, materials), with a world matrix, a colour,
// per-slot material overrides and sub-object switches; materials are named
// records. Installed into the gameplay layer's table of neighbour entry
// points; Uninstall puts the program's own table back. Header-only, so that
// test programs without the gameplay layer do not link it.
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "gameplay/GameplayNeighbours.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"

struct QVModel;
struct QVMaterial;

struct TestModel {
    std::string name;
    Matrix world;
    QVVector4 colour;
    std::vector<std::string> subObjects;
    std::vector<bool> subObjectEnabled;
    std::vector<QVMaterial*> materials;  // the template's
    std::vector<QVMaterial*> overrides;  // null: the template's material shows
};

struct TestModelWorld {
    std::vector<TestModel*> models;
    std::vector<std::string*> materials;
    // Sub-objects registered for collision, in call order.
    std::vector<int> collisionSubObjects;
};

inline TestModelWorld gTestModels;

inline QVMaterial* TestModel_Material(const char* name);
inline TestModel* AsTest(QVModel* m) { return (TestModel*)m; }

namespace testmodel {

inline TestModel* Find(const char* name) {
    for (TestModel* m : gTestModels.models)
        if (name && strcasecmp(m->name.c_str(), name) == 0) return m;
    return nullptr;
}

inline QVModel* Create(const char* name, const char*, int, QVModelSLW*) {
    TestModel* t = Find(name);
    if (!t) return nullptr;
    TestModel* m = new TestModel(*t);
    m->name += "#instance";
    gTestModels.models.push_back(m);
    return (QVModel*)m;
}
inline Matrix* World(QVModel* m) { return &AsTest(m)->world; }
inline QVVector4 GetColour(const QVModel* m) { return ((const TestModel*)m)->colour; }
inline void SetColour(QVModel* m, const QVVector4& c) { AsTest(m)->colour = c; }
inline int SubObjects(const QVModel* m, int type) { return type == 0 ? (int)((const TestModel*)m)->subObjects.size() : 0; }
inline const char* SubObjectName(const QVModel* m, int type, int i) {
    return type == 0 ? ((const TestModel*)m)->subObjects[i].c_str() : nullptr;
}
inline void EnableSubObject(QVModel* m, int type, int i, bool on, int) {
    if (type == 0) AsTest(m)->subObjectEnabled[i] = on;
}
inline int Materials(const QVModel* m) { return (int)((const TestModel*)m)->materials.size(); }
inline QVMaterial* GetMaterial(const QVModel* m, int i, bool templateOnly) {
    const TestModel* t = (const TestModel*)m;
    return !templateOnly && t->overrides[i] ? t->overrides[i] : t->materials[i];
}
inline void SetOverride(QVModel* m, int i, QVMaterial* mat) { AsTest(m)->overrides[i] = mat; }
inline QVMaterial* MaterialCreate(const char* name) { return TestModel_Material(name); }
inline void MaterialDestroy(QVMaterial*) {}
inline const char* MaterialName(QVMaterial* m) { return m ? ((std::string*)m)->c_str() : nullptr; }
inline void AddCollision(QVCollisionManager*, QVModel*, int i, int, QVCollisionInfo*, int) {
    gTestModels.collisionSubObjects.push_back(i);
}
inline void EventFrames(const QVAnimScriptedEvent* e, int* from, int* to) {
    // Test events are two shorts: the first and the last frame of the window.
    const short* w = (const short*)e;
    *from = w[0];
    *to = w[1];
}

}  // namespace testmodel
using namespace testmodel;

inline QVMaterial* TestModel_Material(const char* name) {
    for (std::string* s : gTestModels.materials)
        if (strcasecmp(s->c_str(), name) == 0) return (QVMaterial*)s;
    gTestModels.materials.push_back(new std::string(name));
    return (QVMaterial*)gTestModels.materials.back();
}

inline TestModel* TestModel_Add(const char* name, std::vector<std::string> subObjects, std::vector<std::string> materials) {
    TestModel* m = new TestModel;
    m->name = name;
    m->world = Matrix::identity;
    m->colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m->subObjects = subObjects;
    m->subObjectEnabled.assign(subObjects.size(), true);
    for (const std::string& s : materials) m->materials.push_back(TestModel_Material(s.c_str()));
    m->overrides.assign(materials.size(), nullptr);
    gTestModels.models.push_back(m);
    return m;
}

inline void TestModel_Install() {
    GameplayNeighbours& n = gGameplayNeighbours;
    n.ModelCreate = Create;
    n.ModelGetWorldMatrix = World;
    n.ModelGetColor = GetColour;
    n.ModelSetColor = SetColour;
    n.ModelGetNmbrOfSubObjects = SubObjects;
    n.ModelGetSubObjectName = SubObjectName;
    n.ModelEnableSubObject = EnableSubObject;
    n.ModelGetNmbrOfMaterials = Materials;
    n.ModelGetMaterial = GetMaterial;
    n.ModelSetMaterialOverride = SetOverride;
    n.MaterialCreate = MaterialCreate;
    n.MaterialDestroy = MaterialDestroy;
    n.MaterialGetName = MaterialName;
    n.CollisionAddModel = AddCollision;
    n.EventGetFrames = EventFrames;
}

inline void TestModel_Uninstall() {
    gGameplayNeighbours = kGameplayNeighboursDefault;
    for (TestModel* m : gTestModels.models) delete m;
    for (std::string* s : gTestModels.materials) delete s;
    gTestModels = TestModelWorld();
}
