#pragma once
// The "TZCloth" component: configures the cloth of its prop's model (gravity,
// friction, solver iterations, lighting) when the instance is set up, and
// feeds it the wind every frame. The simulation itself is the model's.
#include "gameplay/TZCommonProperties.h"

struct QVModel;

struct TZClothDescriptor {
    float gravity;
    float friction;
    float windMultiplier;
    int iterations;
    int lit;
    const char* pClothSubObjectName;
    int clothSubObject;  // -1: every cloth sub-object

    void Init();
    bool LoadLine(QVIniLine* line);
    void Resolve(QVModel* archetype);
    void Apply(QVModel* model);
    void Update(QVModel* model);

private:
    // The cloth sub-objects to drive: [first, end).
    void Range(QVModel* model, int* first, int* end) const;
};

class TZClothProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union {
        const char* pModelName;
        TZModelProperty* pModelProperty;
    };
    TZClothDescriptor desc;

    TZClothProperty() : pModelName(nullptr) { desc.Init(); }
    void Init(const char* name) override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override { return what == 1; }
    void LoadDoneInstance() override;
    void Update() override;

private:
    QVModel* Model() const { return pModelProperty ? pModelProperty->GetModel() : nullptr; }
};
