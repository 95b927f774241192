#pragma once
// The ocean of a chunk's water: a water surface with its own normal map and
// eight long waves whose wavelengths run geometrically from the largest to
// the smallest and whose directions scatter around the wind.
#include "qv/math/Matrix.h"
#include "qv/render/QVFFTWater.h"

struct WaveData {
    float frequencyX, frequencyZ, height, speed, width;
};

class QVOcean : public QVFFTBaseType {
public:
    WaveData wave[8];
    float wobbleAmount, fadeOff, overallHeight, heightScaler, smallestWaveLength, largestWaveLength;
    char debugMenuName[50];
    Matrix lastCameraMatrix;
    float lastHorizonY, jOffset;
    QVFFTWater* pOceanCaller;
    bool bOceanEnabled;
    float oceanHeight, sideExpand, baseExpand, deadDistance;

    static void InitModule();
    static void DeinitModule();
    void Init(QVModel* mesh, const char* sectionName, QVFFTWater* caller);
    bool LoadLine(QVIniLine* line);
    void LoadDone();
    void Update();
    void BuildOceanWaves();
    void Deinit();
    // Platform hooks: nothing on this target.
    void Draw(unsigned short*) {}
    void EndDraw(unsigned short*) {}
};
