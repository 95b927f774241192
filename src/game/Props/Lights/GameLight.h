#pragma once
// The game's lights: point, spot and directional (a bounded beam) records read
// from a chunk's "%s_lights.ini", and the hint in which a lit object keeps the
// lights chosen for it between frames.
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class QVIniLine;
struct QVModel;
class GameLight;

enum GameLightType {
    GLT_Point = 0,
    GLT_Spot = 1,
    GLT_Directional = 2,
};

class GameLight {
public:
    bool bUsedInCutscene;
    bool bEnabled;
    unsigned char type;
    bool bDynamic;
    bool bLightTerrain;
    // Point and spot: 1 / range squared. Directional: where along the beam
    // its fade-out starts.
    union {
        float fInvRadiusSq;
        float rangeStart;
    };
    // Point and spot: the squared inner radius (not used for lighting).
    // Directional: the squared hotspot radius.
    float innerRadSq;
    QVVector4 color;
    // w: the range (point, spot) or the falloff radius (directional).
    QVVector3 pos;

    void Init();
    bool LoadLine(QVIniLine* line);
    void SetRadius(float r);
    // Moves the light to p, keeping its radius (the fourth component).
    void SetPos(const QVVector3& p);
    // Whether the light reaches p brighter than `minimum`; then its brightness
    // and the direction from the light towards p (zero at the light itself).
    bool CalcLight(QVVector3 p, float minimum, float* brightness, QVVector3* dir) const;
    // The kind's own CalcLight, chosen by `type`.
    bool CalcLightAny(const QVVector3& p, float minimum, float* brightness, QVVector3* dir) const;
};

class GameSpotLight : public GameLight {
public:
    QVVector3 dir;
    float hotspotTan;
    float falloffTan;

    bool LoadLine(QVIniLine* line);
    bool CalcLight(QVVector3 p, float minimum, float* brightness, QVVector3* dir) const;
};

class GameDirectionalLight : public GameLight {
public:
    // w: the beam's length.
    QVVector3 dir;

    bool LoadLine(QVIniLine* line);
    void LoadDone();
    bool CalcLight(QVVector3 p, float minimum, float* brightness, QVVector3* dir) const;
};

static_assert(sizeof(GameLight) == 48, "a point light record is 48 bytes");
static_assert(sizeof(GameSpotLight) == 72, "a spot light record is 72 bytes");
static_assert(sizeof(GameDirectionalLight) == 64, "a directional light record is 64 bytes");

// Sets the defaults of a light of that kind before its section is read.
void GameLight_SetDefaults(GameLight* light, GameLightType type);

struct GameLightHint {
    GameLight* pLight[4];
    float brightness[4];
    signed char chunkSlot[4];
    unsigned char chunkID[4];
    bool bShadowDirty;
    bool bResample;
    bool bTintSpec;
    bool bGenerateSpecMap;
    bool bGenerateDiffuseMap;

    // No lights chosen yet: the first draw searches.
    void Init();
    // Finds which map treatment the model's materials ask for.
    void SetSpecular(QVModel* model);
};
