#pragma once
// Moving platforms: a trap (and so a gate) that moves along the line list of
// a line prop found by name, turns, tilts under its riders, bounces when
// landed on, carries its riders, plays movement sounds and scripts, and
// reacts to the force power. Scripts move it with MSG_PlatformMove and
// MSG_PlatformRotate and switch it with MSG_On / MSG_Off; it raises
// "OnMoveStart" and "OnMoveStop".
#include "game/Entities/LevelProps/PlatformObject.h"
#include "game/Entities/LevelProps/TrapProp.h"
#include "game/Properties/PathIterator.h"
#include "game/Properties/PropertyReflect_Path.h"

class LineList;
class Property;
struct Script;

enum MovementDirection {
    MovementDirection_Up = 0,    // moving forward
    MovementDirection_Down = 1,  // moving backward
    MovementDirection_None = 2,
};

enum PlatformForceType {
    PFT_None = 0,
    PFT_ForcePause = 1,  // a force push holds it for a moment
    PFT_ForceStart = 2,  // the force-spam opener drives it along the path
};
extern const EnumReflect PlatformForceTypeTable[];
extern const int PlatformForceTypeFlags;

#define PLATFORMENTITYTEMPLATEREFLECT_FIELDS(X) \
    X(STR, pMoveSound, _, _, _)                 \
    X(STR, pStartMoveSound, _, _, _)            \
    X(STR, pStopMoveSound, _, _, _)             \
    X(STR, pMoveUpSound, _, _, _)               \
    X(STR, pMoveDownSound, _, _, _)             \
    X(STR, pLandSound, _, _, _)                 \
    X(STR, pConstantSound, _, _, _)             \
    X(STR, pOnStartScript, _, _, _)             \
    X(STR, pOnStopScript, _, _, _)              \
    X(BYTE, bNotReallyaPlatform, 0, _, _)       \
    X(BYTE, bUseLVE, 0, _, _)
REFLECT_RECORD_CLASS_BASE(PlatformEntityTemplateReflect, PLATFORMENTITYTEMPLATEREFLECT_FIELDS,
                          TrapPropTemplateReflect)

#define PLATFORMENTITYREFLECT_FIELDS(X)                                 \
    X(STR, pPathName, _, _, _)                                          \
    X(ENUM, eMoveType, PMT_PingPong, PlatformMoveType, _)               \
    X(ENUM, eRotateType, PRT_None, PlatformRotateType, _)               \
    X(RECORD, tiltData, _, PlatformTiltData, _)                         \
    X(FLOAT, fMoveSpeed, 0, _, _)                                       \
    X(FLOAT, fMovePeriod, 0, _, _)                                      \
    X(FLOAT, fForcePushStartSpeed, 1200, _, _)                          \
    X(FLOAT, fForcePushDeceleration, 1000, _, _)                        \
    X(FLOAT, fStartTime, 0, _, _)                                       \
    X(FLOAT, fDistanceToStartSlowingDown, 0, _, _)                      \
    X(BYTE, bMoveBackwards, 0, _, _)                                    \
    X(BYTE, bStopInitially, 0, _, _)                                    \
    X(ENUM, forceType, PFT_None, PlatformForceType, _)                  \
    X(RECORDS, pNodeEvents, _, PlatformNodeEvent, iNodeEventCount)      \
    X(INT, maxAttachments, 8, _, _)
REFLECT_RECORD_CLASS_BASE(PlatformEntityReflect, PLATFORMENTITYREFLECT_FIELDS, TrapPropReflect)

class PlatformEntityDescriptor : public TrapPropDescriptor {
public:
    bool CreateReflect() override;
};

class PlatformEntity : public TrapProp {
public:
    int movementDirection = MovementDirection_None;
    PlatformObject platformObject;
    Matrix m_lastFrameMatrix = Matrix::identity;
    QVVector3 m_vTargetPos;
    QVVector3 m_vPYR;
    QVVector3 m_vPYRRate;
    QVVector3 m_vPYRMax;
    float m_fShakeAmplitude = 0.0f;
    float m_fShakeAngle = 0.0f;
    Property* m_pAnimProperty = nullptr;
    Script* m_pOnStartScript = nullptr;
    Script* m_pOnStopScript = nullptr;
    LineList* pPath = nullptr;
    PathIterator* pItor = nullptr;
    float fTargetTime = -1.0f;
    float fHoldTimer = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fImpulseAccel = 0.0f;
    int m_forceType = PFT_None;
    QVSound* m_MoveSound = nullptr;
    QVSound* m_StartMoveSound = nullptr;
    QVSound* m_StopMoveSound = nullptr;
    QVSound* m_MoveUpSound = nullptr;
    QVSound* m_MoveDownSound = nullptr;
    QVSound* m_LandSound = nullptr;
    QVSound* m_ConstantSound = nullptr;
    bool m_ConstantSoundPlaying = false;  // the looping constant sound was started
    bool m_SoundPlaying = false;
    bool m_isMoving = false;
    int m_attachRefPointIndex = -1;

    ~PlatformEntity() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    void MessageHandler_FindForceTarget(MsgFindForceTarget* msg) override;
    virtual bool IsPlatform() const { return true; }

    void Rotate(const QVVector3& dir);
    void UpdateMoveEventsAndSounds();
    bool IsMovingUp() const { return pItor && pItor->IsForward() && pItor->IsMoving(); }
    bool IsMovingDown() const { return pItor && !pItor->IsForward() && pItor->IsMoving(); }
    // A rider lands (listed unless notListed) or leaves; a line says so.
    void Attach(GameEntity* e, bool notListed);
    void Detach(GameEntity* e);
    void MessageHandler_PlatformMove(MsgPlatformMove* msg);
    void MessageHandler_PlatformRotate(MsgPlatformRotate* msg);
    void MessageHandler_ForceApplied(MsgForceApplied* msg);
    // The speed a force-push boost fades back to: the resolved path speed.
    float BaseSpeed() const { return m_fBaseSpeed; }
    void SetSpeed(float speed);

    const PlatformEntityTemplateReflect* GetTemplateReflect() const {
        return static_cast<const PlatformEntityTemplateReflect*>(ForceProp::GetTemplateReflect());
    }
    PlatformEntityReflect* InstanceRecord() const { return static_cast<PlatformEntityReflect*>(pReflect); }

private:
    float m_fBaseSpeed = 0.0f;  // "fMoveSpeed", or the length over "fMovePeriod"
    bool NotReallyAPlatform() const;
    bool HasCollisionToDrive();
    void PlayAt(QVSound* sound);
    void RunScript(Script* script);
    void ReleaseIterator();
};

// Sets the platform's move speed (its instance record's fMoveSpeed and its
// current speed); nothing for an entity that is not a platform.
void PlatformEntity_SetSpeed(GameEntity* platform, float speed);
