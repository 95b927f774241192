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
#include "qv/math/QVVector3.h"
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
    std::vector<std::string> refPoints;
    struct Cloth {
        QVVector3 force[2];
        float friction = 0.0f;
        int iterations = 0;
        int lit = 0;
    };
    std::vector<Cloth> cloth;
};

// An animation script: its anims (shared by the type's script and its
// instances, so that anim records compare equal), the anim playing and its
// flags, the code events it reports this frame and the travel it gives.
struct TestAnimScript {
    std::string mesh;
    std::vector<std::string>* anims;
    std::vector<std::string>* events;
    const std::string* current = nullptr;
    int flags = 0;
    std::vector<const char*> fired;
    QVVector3 travel;
};

struct TestModelWorld {
    std::vector<TestModel*> models;
    std::vector<std::string*> materials;
    std::vector<TestAnimScript*> scripts;
    std::vector<std::vector<std::string>*> lists;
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
inline Matrix* WorldOf(QVModel* m) { return &AsTest(m)->world; }
inline QVVector4 GetColour(const QVModel* m) { return ((const TestModel*)m)->colour; }
inline void SetColour(QVModel* m, const QVVector4& c) { AsTest(m)->colour = c; }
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
// Stand-in materials are bare names: no base texture and no parameter record.
inline const char* MaterialBaseTexture(QVMaterial*) { return nullptr; }
inline MatInfo* MaterialMatInfo(QVMaterial*) { return nullptr; }
inline void AddCollision(QVCollisionManager*, QVModel*, int i, int, QVCollisionInfo*, int) {
    gTestModels.collisionSubObjects.push_back(i);
}
inline void SetPosition(QVModel* m, const QVVector3& p) { AsTest(m)->world.SetTranslation(p); }
inline bool SubObjectExists(const QVModel* m, int type, const char* name, int* index) {
    const TestModel* t = (const TestModel*)m;
    for (size_t i = 0; type == 0 && i < t->subObjects.size(); i++)
        if (strcasecmp(t->subObjects[i].c_str(), name) == 0) {
            *index = (int)i;
            return true;
        }
    return false;
}
inline int SubObjectsOrCloth(const QVModel* m, int type) {
    const TestModel* t = (const TestModel*)m;
    return type == 0 ? (int)t->subObjects.size() : type == 2 ? (int)t->cloth.size() : 0;
}
inline int RefPoints(const QVModel* m) { return (int)((const TestModel*)m)->refPoints.size(); }
inline const char* RefPointName(const QVModel* m, int i) { return ((const TestModel*)m)->refPoints[i].c_str(); }
inline void ClothForce(QVModel* m, int i, int slot, const QVVector3& f, int) { AsTest(m)->cloth[i].force[slot] = f; }
inline void ClothFriction(QVModel* m, int i, float f) { AsTest(m)->cloth[i].friction = f; }
inline void ClothIterations(QVModel* m, int i, int n) { AsTest(m)->cloth[i].iterations = n; }
inline void ClothLit(QVModel* m, int i, int lit) { AsTest(m)->cloth[i].lit = lit; }

inline TestAnimScript* AsScript(QVAnimScript* s) { return (TestAnimScript*)s; }
inline QVAnimScript* ScriptCreate(QVAnimScript* archetype, QVModel*) {
    TestAnimScript* s = new TestAnimScript(*AsScript(archetype));
    gTestModels.scripts.push_back(s);
    return (QVAnimScript*)s;
}
inline void ScriptDestroy(QVAnimScript*) {}
inline const char* ScriptMesh(QVAnimScript* s) { return AsScript(s)->mesh.c_str(); }
inline const char* ScriptAnimName(QVAnimScript*) { return nullptr; }
inline QVAnim* ScriptGetAnim(QVAnimScript* s, const char* name) {
    for (std::string& a : *AsScript(s)->anims)
        if (strcasecmp(a.c_str(), name) == 0) return (QVAnim*)&a;
    return nullptr;
}
inline void ScriptSetAnim(QVAnimScript* s, QVAnim* anim, float, float, int, int) {
    AsScript(s)->current = (const std::string*)anim;
    AsScript(s)->flags = 0;
}
inline void ScriptAnimate(QVAnimScript* s, Animation*, int, QVVector3* travel) { *travel = AsScript(s)->travel; }
inline void ScriptJumpToPos(QVAnimScript*, float, int) {}
// Test anims have no frames: every position is frame 0 of an empty range.
inline float ScriptRelPos(QVAnimScript*) { return 0.0f; }
inline int ScriptFrame(QVAnimScript*) { return 0; }
inline void AnimRange(const QVAnim*, int* from, int* to) { *from = *to = 0; }
inline QVAnim* ScriptCurrent(QVAnimScript* s) { return (QVAnim*)AsScript(s)->current; }
inline int ScriptFlags(QVAnimScript* s) { return AsScript(s)->flags; }
inline const char* ScriptEventByName(QVAnimScript* s, const char* name, int) {
    for (std::string& e : *AsScript(s)->events)
        if (strcasecmp(e.c_str(), name) == 0) return e.c_str();
    return nullptr;
}
inline const char* ScriptEvent(QVAnimScript* s, int i, int) {
    TestAnimScript* t = AsScript(s);
    return i < (int)t->fired.size() ? t->fired[i] : nullptr;
}

// Test scripts report no sound events.
inline int ScriptSoundEvent(QVAnimScript*, int, QVAnimScriptedEvent**) { return 0; }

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

// A type's animation script over the model `mesh`, with these anims and code events.
inline TestAnimScript* TestModel_AddScript(const char* mesh, std::vector<std::string> anims,
                                           std::vector<std::string> events) {
    TestAnimScript* s = new TestAnimScript;
    s->mesh = mesh;
    s->anims = new std::vector<std::string>(anims);
    s->events = new std::vector<std::string>(events);
    gTestModels.lists.push_back(s->anims);
    gTestModels.lists.push_back(s->events);
    gTestModels.scripts.push_back(s);
    return s;
}

// One of the stand-in's models: the stand-in frees it, the engine must not.
inline bool TestModel_IsModel(const QVModel* model) {
    for (TestModel* m : gTestModels.models)
        if ((const QVModel*)m == model) return true;
    return false;
}

// One of the stand-in's scripts: the stand-in frees it, the engine must not.
inline bool TestModel_IsScript(const QVAnimScript* script) {
    for (TestAnimScript* s : gTestModels.scripts)
        if ((const QVAnimScript*)s == script) return true;
    return false;
}

inline void TestModel_Install() {
    GameplayNeighbours& n = gGameplayNeighbours;
    n.ModelCreate = Create;
    n.ModelGetWorldMatrix = WorldOf;
    n.ModelGetColor = GetColour;
    n.ModelSetColor = SetColour;
    n.ModelGetNmbrOfSubObjects = SubObjectsOrCloth;
    n.ModelSetPosition = SetPosition;
    n.ModelSubObjectExists = SubObjectExists;
    n.ModelGetNmbrOfRefPoints = RefPoints;
    n.ModelGetRefPointName = RefPointName;
    n.ClothSetForce = ClothForce;
    n.ClothSetFriction = ClothFriction;
    n.ClothSetIterations = ClothIterations;
    n.ClothSetLit = ClothLit;
    n.AnimScriptCreateFor = ScriptCreate;
    n.AnimScriptDestroy = ScriptDestroy;
    n.AnimScriptGetMeshName = ScriptMesh;
    n.AnimScriptGetAnimName = ScriptAnimName;
    n.AnimScriptGetAnim = ScriptGetAnim;
    n.AnimScriptSetAnim = ScriptSetAnim;
    n.AnimScriptAnimate = ScriptAnimate;
    n.AnimScriptJumpToPos = ScriptJumpToPos;
    n.AnimScriptGetRelPos = ScriptRelPos;
    n.AnimScriptGetCurrentFrame = ScriptFrame;
    n.AnimGetRange = AnimRange;
    n.AnimScriptGetCurrentAnim = ScriptCurrent;
    n.AnimScriptGetCurrentAnimFlags = ScriptFlags;
    n.AnimScriptGetEventByName = ScriptEventByName;
    n.AnimScriptGetEvent = ScriptEvent;
    n.ModelGetSubObjectName = SubObjectName;
    n.ModelEnableSubObject = EnableSubObject;
    n.ModelGetNmbrOfMaterials = Materials;
    n.ModelGetMaterial = GetMaterial;
    n.ModelSetMaterialOverride = SetOverride;
    n.MaterialCreate = MaterialCreate;
    n.MaterialDestroy = MaterialDestroy;
    n.MaterialGetName = MaterialName;
    n.MaterialGetBaseTexture = MaterialBaseTexture;
    n.MaterialGetMatInfo = MaterialMatInfo;
    n.CollisionAddModel = AddCollision;
    n.EventGetFrames = EventFrames;
    n.AnimScriptGetSoundEvent = ScriptSoundEvent;
}

inline void TestModel_Uninstall() {
    gGameplayNeighbours = kGameplayNeighboursDefault;
    for (TestModel* m : gTestModels.models) delete m;
    for (std::string* s : gTestModels.materials) delete s;
    for (TestAnimScript* s : gTestModels.scripts) delete s;
    for (std::vector<std::string>* l : gTestModels.lists) delete l;
    gTestModels = TestModelWorld();
}
