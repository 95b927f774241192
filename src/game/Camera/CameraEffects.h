#pragma once
// Shakes and rolls of the player camera: a table of named shakes read once
// from "CameraEffects.ini", one shake played at a time, and a roll about the
// view axis towards a requested angle at a requested rate.
#include "game/Reflection/ReflectRecord.h"
#include "qv/math/Matrix.h"

class QVSound;

// One key of an oscillation envelope.
#define CAMERASHAKEENVELOPE_FIELDS(X)       \
    X(FLOAT, timePercentage, 0.0f, _, _)    \
    X(FLOAT, scale, 0.0f, _, _)             \
    X(FLOAT, rate, 0.0f, _, _)              \
    X(FLOAT, scaleVariation, 0.0f, _, _)    \
    X(FLOAT, rateVariation, 0.0f, _, _)
REFLECT_RECORD_CLASS(CameraShakeEnvelope, CAMERASHAKEENVELOPE_FIELDS)

// One named shake. Its name and sound name are private copies: both are
// used after the file they came from is closed.
#define CAMERASHAKEDATA_FIELDS(X)                                    \
    X(NAME, pName, _, _, _)                                          \
    X(VEC3, offsetMax, (QVVector3::zero), _, _)                      \
    X(VEC3, rotateMax, (QVVector3::zero), _, _)                      \
    X(RECORDS, pPosX, _, CameraShakeEnvelope, iPosXCount)            \
    X(RECORDS, pPosY, _, CameraShakeEnvelope, iPosYCount)            \
    X(RECORDS, pPosZ, _, CameraShakeEnvelope, iPosZCount)            \
    X(RECORDS, pPitch, _, CameraShakeEnvelope, iPitchCount)          \
    X(RECORDS, pYaw, _, CameraShakeEnvelope, iYawCount)              \
    X(RECORDS, pRoll, _, CameraShakeEnvelope, iRollCount)            \
    X(STR, soundName, _, _, _)
REFLECT_RECORD_CLASS(CameraShakeData, CAMERASHAKEDATA_FIELDS)

// The shake table.
#define CAMERASHAKEDATAREFLECT_FIELDS(X) X(RECORDS, pData, _, CameraShakeData, iDataCount)
REFLECT_RECORD_CLASS(CameraShakeDataReflect, CAMERASHAKEDATAREFLECT_FIELDS)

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
