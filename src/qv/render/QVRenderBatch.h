#pragma once
// Batched geometry.
class QVRenderBatch {
public:
    static void Draw();
};
