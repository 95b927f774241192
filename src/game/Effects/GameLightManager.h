#pragma once
// The lights chosen for drawing a prop, and the light set-up around a draw.
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class Cell;
class QVProp;
class QVPropDescriptor;
struct QVModel;

struct GameLightHint {
    int lights[4] = {-1, -1, -1, -1};
    bool bResample = false;
    bool bSpecular = false;
    bool bGenerateDiffuseMap = true;

    // No lights chosen yet: the first draw samples them.
    void Init() {
        for (int& l : lights) l = -1;
        bResample = true;
        bSpecular = false;
        bGenerateDiffuseMap = true;
    }
    // Marks the hint to tint or generate specular maps from the model's special materials.
    void SetSpecular(QVModel* model);
};

class GameLightManager {
public:
    static void InitModule();
    static void DeinitModule();
    // Chooses up to four lights for the prop at the centre (using and
    // refreshing the hint) and sets them for the next draw.
    static void LightBegin(QVProp* prop, const QVVector3& centre, Cell* cell, GameLightHint* hint, bool force);
    // Restores the model colour and the view lights.
    static void LightEnd();
    // A chunk slot's lights: the light ini read at its last init stage, its
    // lights added once it is ready and removed when its unload begins.
    static bool PreLoadIni(int slot) {
        PLACEHOLDER();
        return slot >= 0;
    }
    static void AddLights(int, QVPropDescriptor*) { PLACEHOLDER(); }
    static void RemoveLights(int) { PLACEHOLDER(); }
};
