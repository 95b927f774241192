#pragma once
// A level chunk's FFT water: a water surface and the model that draws it.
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
};
