#pragma once
// A level chunk's FFT water: a water surface and the model that draws it.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

struct QVModel;

class QVFFTWater : public QVHeapObject {
public:
    QVModel* pModel = nullptr;

    // Builds the water and its model from the named water model.
    void Init(const char* name);
    void Deinit();

    static void InitModule();
    static void DeinitModule();
    // Drawing of the visible sub-objects listed (count first, 0xFFFF last;
    // 0x8000 added to a wholly visible one): the water pass, the ocean's
    // passes around the managed draw of every water surface.
    void Draw(const unsigned short*, int) { PLACEHOLDER(); }
    void PreDrawOcean(const unsigned short*) { PLACEHOLDER(); }
    void PostDrawOcean(const unsigned short*) { PLACEHOLDER(); }
    static void ManagedDraw() { PLACEHOLDER(); }
};
