#pragma once
// The "TZPathFollower" component: moves its prop along a path component of the
// same prop (or, after "Teleport", along the path network) at a set speed,
// writing the prop's matrix every frame while active.
#include "gameplay/TZCommonProperties.h"
#include "gameplay/TZPath.h"

struct TZPathFollowerData {
    QVVector3 startRotation;
    bool bActive;
    bool bFunctioning;
    bool bAdjustRotation;
    TZPathIterator iterator;
    float legLength;
    float speed;
    float speedFactor;
    float progress;
};

class TZPathFollowerProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    bool bFindPath = false;
    bool bSplinePath = false;
    bool bTransformPath = false;
    float defaultSpeed = 0.0f;
    union {
        const char* pPathEndScriptName;
        TZScriptProperty* pPathEndScript;
    };
    TZPropertyCommandList onLoop = {};
    union {
        const char* pPathName;
        TZPathProperty* pPath;
    };
    union {
        const char* pMatrixName;
        TZMatrixProperty* pMatrix;
    };

    TZPathFollowerProperty() : pPathEndScriptName(nullptr), pPathName(nullptr), pMatrixName(nullptr) {}
    void Init(const char* name) override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override { return what == 1; }
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZPathFollowerData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZPathFollowerData); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void LoadDoneInstance() override;
    void ResolveInstance() override;
    void Update() override;
    void Command(int command) override;

    void SetupPath();

private:
    void PlainStep(TZPathFollowerData* d, Matrix* m);
    void SplineStep(TZPathFollowerData* d, Matrix* m);
    void EndPath(TZPathFollowerData* d);
    // The leg length of a plain walk at the iterator's position.
    static float PlainLeg(const TZPathFollowerData* d);
};
