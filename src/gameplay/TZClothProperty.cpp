/*
 * Drives the cloth of a prop's model from settings read out of ini lines. Names are stored while
 * lines load, Resolve turns them into a model property and a sub-object index, and the instance
 * then gets its fixed settings once through Apply and fresh wind on each Update. The property only
 * forwards to its descriptor, which does the work and skips a null model or cloth.
 */
#include "gameplay/TZClothProperty.h"

#include "qv/ini/QVIni.h"
#include "qv/math/QVWind.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVModel.h"

void TZClothDescriptor::Init() {
    gravity = 980.0f;
    friction = 1.0f;
    windMultiplier = 1.0f;
    iterations = 3;
    lit = -1;
    // With no name set, Resolve leaves the index at -1 and Range covers the whole model.
    pClothSubObjectName = nullptr;
    clothSubObject = -1;
}

bool TZClothDescriptor::LoadLine(QVIniLine* line) {
    if (line->IsField("lit"))
        lit = line->GetInt(0);
    else if (line->IsField("gravity"))
        gravity = line->GetFloat(0);
    else if (line->IsField("friction"))
        friction = line->GetFloat(0);
    else if (line->IsField("windMultiplier"))
        windMultiplier = line->GetFloat(0);
    else if (line->IsField("iterations"))
        iterations = line->GetInt(0);
    else if (line->IsField("clothSubObject"))
        pClothSubObjectName = line->GetString(0);
    else
        return false;
    return true;
}

void TZClothDescriptor::Resolve(QVModel* archetype) {
    // The index is looked up on the archetype but used on the instance's model, so both must
    // number their cloth alike.
    clothSubObject = -1;
    if (archetype && pClothSubObjectName)
        clothSubObject = QVModel_GetSubObjectIndex(archetype, SOT_Cloth, pClothSubObjectName);
}

void TZClothDescriptor::Range(QVModel* model, int* first, int* end) const {
    const int n = QVModel_GetNmbrOfSubObjects(model, SOT_Cloth);
    // An index outside the model's cloth falls back to all of it: with n = 3, index 1 gives [1,
    // 2), while -1 or 5 gives [0, 3).
    if (clothSubObject >= 0 && clothSubObject < n) {
        *first = clothSubObject;
        *end = clothSubObject + 1;
    } else {
        *first = 0;
        *end = n;
    }
}

void TZClothDescriptor::Apply(QVModel* model) {
    if (!model) return;
    int first, end;
    Range(model, &first, &end);
    for (int i = first; i < end; i++) {
        QVCloth* cloth = QVModel_GetClothSubObject(model, i);
        if (!cloth) continue;
        // Gravity is a positive number pulling down the y axis, so 980 becomes (0, -980, 0). It is
        // force 0; Update writes the wind as force 1 and leaves this one alone.
        cloth->SetForce(0, QVVector3(0.0f, -gravity, 0.0f), 0);
        cloth->SetFriction(friction);
        cloth->SetIterations(iterations);
        cloth->lightingOverride = lit;
    }
}

void TZClothDescriptor::Update(QVModel* model) {
    if (!model) return;
    Matrix* world = QVModel_GetWorldMatrix(model);
    // Wind is sampled once, at the model's origin, and shared by its cloth. A multiplier of 1
    // applies twice the wind velocity.
    const QVVector3 wind = QVWind_GetVelocity(world ? world->row[3] : QVVector3::zero) * (2.0f * windMultiplier);
    int first, end;
    Range(model, &first, &end);
    for (int i = first; i < end; i++)
        if (QVCloth* cloth = QVModel_GetClothSubObject(model, i)) cloth->SetForce(1, wind, 1);
}

TZPROPERTY_DEFINE_CLASS(TZClothProperty, "TZCloth", nullptr);

void TZClothProperty::Init(const char* name) {
    TZProperty::Init(name);
    pModelName = "defaultModel";
    desc.Init();
}

bool TZClothProperty::LoadLine(QVIniLine* line) {
    if (desc.LoadLine(line)) return true;
    if (!line->IsField("model")) return false;
    pModelName = line->GetString(0);
    return true;
}

void TZClothProperty::Resolve(TZPropertySet* set) {
    // The name and the property pointer share a union, so this assignment destroys the name.
    // Resolve must run once after loading, and Model() is meaningful only after it.
    pModelProperty = property_cast<TZModelProperty>(set->Find(pModelName));
    if (pModelProperty && pModelProperty->pArchetypeModel) desc.Resolve(pModelProperty->pArchetypeModel);
}

void TZClothProperty::LoadDoneInstance() { desc.Apply(Model()); }

void TZClothProperty::Update() { desc.Update(Model()); }
