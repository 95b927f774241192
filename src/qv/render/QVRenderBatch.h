#pragma once
// Batched geometry: objects drawing into small render targets that share the
// embedded frame buffer in one frame.
class QVRenderBatch {
public:
    static void Draw();
    // The batch when one exists with a current object, else null.
    static QVRenderBatch* GetActiveRenderBatch();
    // Places the current object's current target; its frame-buffer position.
    bool GetRenderTargetLocation(int& x, int& y);
};
