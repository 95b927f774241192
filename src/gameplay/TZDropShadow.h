#pragma once
// Blob ("drop") shadows: textured squares laid on the ground straight below
// their casters, queued during the frame's shadow pass and drawn in one go
// by the single prop "DropShadow" ("CLS_TZDropShadow").
#include "qv/math/Matrix.h"
#include "qv/scene/QVProp.h"

class TZDropShadowDescriptor : public QVPropDescriptor {
public:
    int listSize = 50;
    float unitSize = 1.0f;
    void Init() override;
    int LoadLine(QVIniLine* line) override;
};

class TZDropShadow : public QVProp {
public:
    struct ShadowStruct {
        Matrix mLTW;  // placement on the ground
        float size;   // half edge length
        float alpha;
    };
    // The block of listSize records, filled from its end toward its start.
    ShadowStruct* pBlock = nullptr;
    ShadowStruct* pFirst = nullptr;
    ShadowStruct* pEnd = nullptr;

    // The one drop-shadow prop of the level (set by its LoadDone, cleared by its Deinit).
    static TZDropShadow* pInstance;

    void LoadDone() override;
    void Reset() override;
    void Deinit() override;
    void Draw() override;
    // Queues a blob below `pos`: none when no flat enough ground lies within
    // 20 units below, or the list is full; with maxHeight the blob shrinks
    // with the height above the ground.
    void AddCastDown(const QVVector3& pos, float size, float alpha, float maxHeight);
    int Count() const { return (int)(pEnd - pFirst); }

private:
    bool bFromHeap = false;
    const TZDropShadowDescriptor* Desc() const { return static_cast<const TZDropShadowDescriptor*>(pDescriptor); }
};
