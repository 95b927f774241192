// The ocean: its keys, defaults and the set of eight long waves.
#include "qv/render/QVOcean.h"

#include <cmath>
#include <cstring>

#include "qv/ini/QVIni.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"
#include "qv/render/QVModel.h"

void QVOcean::InitModule() {}
void QVOcean::DeinitModule() {}

// The defaults are written after the base class's Init and before any key is read, because
// LoadLine leaves a field as it stands when its key comes without a value.
void QVOcean::Init(QVModel* mesh, const char* name, QVFFTWater* caller) {
    pOceanCaller = caller;
    QVFFTBaseType::Init(mesh, name, caller);
    for (WaveData& w : wave) w = WaveData{0.01f, 0.01f, 1.0f, 1.0f, 0.0f};
    wobbleAmount = 0.14f;
    fadeOff = 0.24f;
    overallHeight = 0.018f;
    heightScaler = 1.0f;
    smallestWaveLength = 0.8f;
    largestWaveLength = 10.0f;
    memset(debugMenuName, 0, sizeof debugMenuName);
    jOffset = 0.0f;
    bOceanEnabled = true;
    oceanHeight = 0.0f;
    sideExpand = 50.0f;
    baseExpand = 0.0f;
    deadDistance = 35.0f;
}

bool QVOcean::LoadLine(QVIniLine* l) {
    // The base class sees the line first, so a key it accepts never reaches the ocean's own keys.
    if (QVFFTBaseType::LoadLine(l)) return true;
    struct {
        const char* key;
        float* field;
    } floats[] = {{"Wave1XFrequency", &wave[0].frequencyX}, {"Wave1ZFrequency", &wave[0].frequencyZ},
                  {"SmallestWaveLength", &smallestWaveLength}, {"LargestWaveLength", &largestWaveLength},
                  {"FadeOff", &fadeOff}, {"WaveHeight", &overallHeight}, {"heightScaler", &heightScaler},
                  {"deadDistance", &deadDistance}};
    for (const auto& f : floats)
        if (l->IsField(f.key)) {
            // A key without data still counts as handled and keeps the current value.
            if (l->dataCount > 0) *f.field = l->GetFloat(0);
            return true;
        }
    if (l->IsField("Enabled")) {
        // A bare "Enabled" means true.
        bOceanEnabled = l->dataCount == 0 || l->GetBool(0);
        return true;
    }
    if (l->IsField("WobbleAmount")) {
        if (l->dataCount > 0) wobbleAmount = l->GetFloat(0);
        return true;
    }
    return false;
}

void QVOcean::LoadDone() {
    QVFFTBaseType::LoadDone();
    SetBaseColor(false);
    // With several used sub-objects the last one's height wins; with none, the height stays as
    // Init set it.
    for (int s = 0; s < numSubObjects; s++)
        if (bUsed[s]) oceanHeight = QVModel_GetSubObjectOrigin(pModelRef, SOT_Mesh, s)->y;
    BuildOceanWaves();
    lastCameraMatrix = Matrix::identity;
    lastHorizonY = 0.0f;
}

void QVOcean::BuildOceanWaves() {
    const float kPi = 3.14159265f;
    // Eight waves span seven steps, hence the seventh root: 0.8 and 10 give about 0.697, so the
    // lengths run 10, 6.97, 4.86 and so on down to 0.8.
    const float ratio = largestWaveLength > 0.0f ? std::pow(smallestWaveLength / largestWaveLength, 1.0f / 7.0f) : 1.0f;
    float lambda = largestWaveLength;
    // Limits the length that feeds the height: with 10 and 0.8 the cap is 540, so the first wave
    // counts as 540 instead of 1000.
    const float cap = 50.0f * (largestWaveLength + smallestWaveLength);
    const float tw = normalMap.windAngle * kPi / 180.0f;
    const float Wx = _table_sinf(tw), Wz = _table_sinf(tw + 0.5f * kPi);
    const float sign[4] = {1, 1, -1, -1}, offset[4] = {0, kPi, 0.5f * kPi, 1.5f * kPi};
    for (int i = 0; i < 8; i++) {
        const float u1 = QVRand_Float(&gViewSeed, 0, 1), u2 = QVRand_Float(&gViewSeed, 0, 1);
        // Favours values near 1 while staying in acos's range: u1 = 0.2 and u2 = 0.5 give 0.8, a
        // spread of about 0.64 radians.
        const float x = u1 >= u2 ? u1 : 1.0f - u1;
        const float spread = std::acos(x);
        // Even waves fall in the quarter turn that starts at the wind angle, odd ones in the
        // quarter opposite.
        const float a = spread * sign[i % 4] + tw + offset[i % 4];
        const float Dx = _table_sinf(a), Dz = _table_sinf(a + 0.5f * kPi);
        const float k = lambda > 0.0f ? 2.0f * kPi / lambda : 0.0f;
        wave[i].frequencyX = Dx * k / 100.0f;
        wave[i].frequencyZ = Dz * k / 100.0f;
        wave[i].width = 100.0f * lambda;
        // Both vectors have unit length, so this is the cosine between wave and wind, negative
        // when the wave runs against it.
        const float c = Dx * Wx + Dz * Wz;
        const float h = 100.0f * lambda < cap ? 100.0f * lambda : cap;
        wave[i].height = overallHeight * h * normalMap.GetDirectionScale(std::fabs(c), c);
        // Deep-water dispersion: angular speed is the root of gravity times wave number, so longer
        // waves turn more slowly.
        wave[i].speed = std::sqrt(normalMap.gravity * k);
        lambda *= ratio;
    }
}

void QVOcean::Update() {
    normalMap.Update();
    if (bWaveDataChanged) BuildOceanWaves();
}

void QVOcean::Deinit() { QVFFTBaseType::Deinit(); }
