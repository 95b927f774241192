#pragma once
// The lights chosen for drawing a prop, and the light set-up around a draw.
struct QVModel;

struct GameLightHint {
    int lights[4] = {-1, -1, -1, -1};
    bool bResample = false;
    bool bSpecular = false;
    bool bGenerateDiffuseMap = true;

    void Init();
    void SetSpecular(QVModel* model);
};
