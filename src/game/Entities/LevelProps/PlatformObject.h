#pragma once
// The rider list of a moving platform: who stands on it, carried along when
// it moves or turns and launched on request; the bounce when something lands
// on it and the tilt towards its riders' weight, from the platform's
// "tiltData" block.
#include "game/Reflection/ReflectRecord.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/math/Matrix.h"

class GameEntity;

enum PlatformTiltType {
    PTT_AxisXZ = 0,    // tilt freely
    PTT_AxisX = 1,     // only sideways offsets tilt
    PTT_AxisZ = 2,     // only forward offsets tilt
    PTT_AxisPosX = 3,  // one axis, one side only
    PTT_AxisPosZ = 4,
    PTT_AxisNegX = 5,
    PTT_AxisNegZ = 6,
};
extern const EnumReflect PlatformTiltTypeTable[];
extern const int PlatformTiltTypeFlags;

// Tilt and bounce settings, with the bounce and centre-of-mass state.
#define PLATFORMTILTDATA_FIELDS(X)                        \
    X(FLOAT, fMaxTiltAngle, 0, _, _)                      \
    X(FLOAT, fMaxRadius, 0, _, _)                         \
    X(FLOAT, fDeadRadius, 0, _, _)                        \
    X(FLOAT, fRotSpeedFactor, 0, _, _)                    \
    X(FLOAT, fImpactBounceTime, 0, _, _)                  \
    X(FLOAT, fImpactBounceAmplitude, 100, _, _)           \
    X(FLOAT, fImpactBounceRate, 3, _, _)                  \
    X(ENUM, type, PTT_AxisXZ, PlatformTiltType, _)        \
    X(VEC3, vCentreOfMass, (0, 0, 0), _, _)               \
    X(FLOAT, fCurrentBounceAngle, 0, _, _)                \
    X(FLOAT, fCurrentBounceTime, 0, _, _)
REFLECT_RECORD_CLASS(PlatformTiltData, PLATFORMTILTDATA_FIELDS)

// A fixed-capacity list of entity handles.
struct FastList {
    GameEntityHandle* pItems = nullptr;
    int maxItems = 0;
    int count = 0;

    void Alloc(int capacity);
    void Free();
    // Copies the last entry into slot i (the order is not kept).
    void Remove(int i);
};

class PlatformObject {
public:
    PlatformTiltData* m_pTiltData = nullptr;  // not owned; may be null
    FastList m_attachList;
    int m_lastDetachFrameCount = -1;

    PlatformObject() = default;
    ~PlatformObject() { Deinit(); }
    PlatformObject(const PlatformObject&) = delete;
    PlatformObject& operator=(const PlatformObject&) = delete;

    void Init(PlatformTiltData* tilt, int maxItems);
    void Deinit();
    // Lists the rider (unless notListed or full) and bounces the platform,
    // unless a rider left in this same frame.
    void Attach(GameEntity* e, bool notListed);
    void Detach(GameEntity* e);
    void LaunchAttached();
    // Sends every live rider the platform's motion from oldM to newM.
    void MoveAttached(const Matrix& oldM, const Matrix& newM);
    bool CanTilt() const;
    void CalculateCentreOfMass(const Matrix& platformM);
    // The new (pitch, yaw, roll): yaw untouched, pitch and roll turned towards
    // the riders' weight.
    QVVector3 UpdateTilt(const QVVector3& pyr);
    void StartBounce();
    // Advances the bounce by one frame; the height offset.
    float GetBounceOffset();

    // The part of a relative transform that turns about the vertical (its
    // axes not normalised), placed at `translation`: for an unturned or only
    // pitched transform the identity turn, for a turn about the vertical
    // that turn exactly. What riders of platforms and jump points are carried by.
    static Matrix FlatTurn(const Matrix& relative, const QVVector3& translation);
};
