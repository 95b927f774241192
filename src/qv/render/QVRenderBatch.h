#pragma once
// Batched geometry: objects drawing into small render targets that share the
// embedded frame buffer in one frame, each target placed in one of 16 columns
// of 128 pixels and copied to texture memory in one flush.
#include "platform/GX.h"

class Texture;

class QVRenderBatchObject {
public:
    struct Slot {
        Texture* target = nullptr;
        u32 located = 0;  // texture-memory address; 0 while not yet placed
        int x = 0, y = 0;
    };
    Slot slots[2];
    int currentSlot = 0;
    bool enabled = true;

    virtual ~QVRenderBatchObject() = default;
    virtual void Draw() = 0;
    // Makes the slot holding the texture current, else takes the first slot
    // not yet placed; with both taken by other textures nothing changes.
    void SetRenderTarget(Texture* target);
};

struct QVRenderBatchRecord {
    QVRenderBatchObject** objects;  // null-terminated
    QVRenderBatchObject* current;
    int columnHeight[16];
    u32 textureBase;
    int totalHeight;
    int x;
    int row;
    int column;
    int flushedColumns;
};

class QVRenderBatch {
public:
    QVRenderBatchRecord* pRecord = nullptr;

    // Nothing in the game creates it: null for the whole run.
    static QVRenderBatch* pInstance;

    static void Draw();
    // The batch when one exists with a current object, else null.
    static QVRenderBatch* GetActiveRenderBatch();
    QVRenderBatchObject* GetRenderObject();
    // Places the current object's current target; its frame-buffer position.
    // False when the 16 columns are used up.
    bool GetRenderTargetLocation(int& x, int& y);
    void FlushRenderTargets();
};

// The largest power of two not above x (0 for 0).
int GetPowerOf2(int x);
