#pragma once
// Shakes and rolls of the player camera: a table of named shakes read once
// from "CameraEffects.ini", one shake played at a time, and a roll about the
// view axis towards a requested angle at a requested rate.
#include "game/Reflection/Reflect.h"
#include "qv/math/Matrix.h"

class QVSound;

// One key of an oscillation envelope.
class CameraShakeEnvelope : public EntityReflect {
public:
    float timePercentage = 0.0f;
    float scale = 0.0f;
    float rate = 0.0f;
    float scaleVariation = 0.0f;
    float rateVariation = 0.0f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// One named shake.
class CameraShakeData : public EntityReflect {
public:
    const char* pName = nullptr;
    QVVector3 offsetMax;
    QVVector3 rotateMax;
    CameraShakeEnvelope* pPosX = nullptr;
    CameraShakeEnvelope* pPosY = nullptr;
    CameraShakeEnvelope* pPosZ = nullptr;
    CameraShakeEnvelope* pPitch = nullptr;
    CameraShakeEnvelope* pYaw = nullptr;
    CameraShakeEnvelope* pRoll = nullptr;
    int iPosXCount = 0, iPosYCount = 0, iPosZCount = 0, iPitchCount = 0, iYawCount = 0, iRollCount = 0;
    const char* soundName = nullptr;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// The shake table.
class CameraShakeDataReflect : public EntityReflect {
public:
    CameraShakeData* pData = nullptr;
    int iDataCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// One oscillating channel: its signed value (a fraction of the maximum) and phase.
struct CameraOff {
    float fScale = 0.0f;
    float fRate = 0.0f;
};

class CameraShake {
public:
    float m_currentTime = 0.0f;
    float m_duration = 0.0f;
    CameraShakeData* m_pData = nullptr;
    CameraOff m_pOffset[3];  // right, up, view
    CameraOff m_pRotate[3];  // pitch, yaw, roll

    void Shake(CameraShakeData* data, float duration);
    Matrix Update(const Matrix& m, bool paused);
};

class CameraRoll {
public:
    float m_fCurRoll = 0.0f;
    float m_fTargetRoll = 0.0f;
    float m_fRate = 0.0f;

    Matrix Update(const Matrix& m, float extraRoll, bool paused);
};

// Advances one channel along its envelope at t (0..1 of the shake).
void ShakeIt(float t, CameraOff* ch, const CameraShakeEnvelope* env, int count);

class CameraEffects : public QVHeapObject {
public:
    CameraShakeDataReflect* m_pReflect = nullptr;
    QVSound** m_pSound = nullptr;
    CameraShake m_shake;
    CameraRoll m_roll;

    // Reads "CameraEffects.ini"; without it the table is empty.
    CameraEffects();
    ~CameraEffects();
    int FindShakeData(const char* name) const;
    void Shake(const char* name, float duration);

    // Reads the shake table from a loaded ini into `table` (initialised and
    // completed); false when the ini has no "CameraShakeDataReflect" section.
    static bool LoadTable(QVIni* ini, CameraShakeDataReflect* table);
};
