#pragma once
// The brain of an actor steered by a human player: made only for actors
// placed as players, bound to a controller when the player registers. It
// answers the actor's questions from the controller's action mapper, turns
// the stick into a camera-relative move direction with a filtered magnitude,
// and owns the controller's two swing detectors.
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/GameUser/NunChuck.h"
#include "game/GameUser/WiiMote.h"
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"

constexpr float PLAYERINPUT_LOWER_DEADZONE = 0.2f;
constexpr float PLAYERINPUT_UPPER_DEADZONE = 0.98f;

class PlayerBrain : public IBrain, public QVHeapObject {
public:
    GameActorHandle hActor;
    GameInput* pInput = nullptr;  // owned; bound to a device by SetController
    QVVector3 vMoveDirection;
    QVVector3 vFaceDirection;
    float fMoveMagnitude = 0.0f;      // filtered, 0..1
    float fMoveMagnitudePrev = 0.0f;  // raw, last frame
    float fMoveDeltaLast = 0.0f;
    float fMoveDelta2Last = 0.0f;
    bool bStickInputEnabled = false;
    bool m_isShooting = false;  // the pointer or right stick is off centre
    bool m_bCutTransition = false;
    Matrix m_OldCameraMatrix;
    QVVector3 m_OldMoveDir;
    int m_Controller = -1;
    WiiMote wiiMoteController;
    NunChuck nunChuckController;

    void SetActor(Actor* actor) override;
    void Init(Actor* actor) override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void DebugDraw() override;
    bool PeekPressed(GameInputAction a) override;
    // As PeekPressed; a press popped drops the queued presses of every action.
    bool PopPressed(GameInputAction a) override;
    // Clears the queue and the values of every action, whichever is named.
    void ClearPressed(GameInputAction a) override;
    float GetState(GameInputAction a) override;
    float GetPrevState(GameInputAction a) override;
    bool Pressed(GameInputAction a) override;
    bool Released(GameInputAction a) override;
    bool Held(GameInputAction a) override;
    void ClearInput() override;
    QVVector3 GetMoveDirection() override;
    QVVector3 GetFaceDirection() override;
    float GetMoveMagnitude() override;
    void SetMoveDirection(const QVVector3& v) override;
    void SetFaceDirection(const QVVector3& v) override;
    void SetAbsoluteDirection(const QVVector3& v) override;
    GameEntity* GetTarget() override;
    bool IsPlayerBrain() override;
    bool IsNetworkBrain() override;
    bool CanTargetDestructibles() override;
    bool CanFireWhileMoving() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    void Alert(bool on) override;
    bool IsAlert() override;
    float GetThrust() override;
    float GetDesiredThrust() override;
    void Deinit();
    float GetMoveMagnitude_Disabled();
    // The actor's attack type: shooting (AttackType_Shoot) or none.
    int GetAttackType();

    // Binds the brain to controller 0-3: the mapper's device and controls
    // mapping, and the swing detectors it reads.
    void SetController(int controller);
    // Switches the mapper and its device on or off.
    void EnableController(bool enable);
    // True when the new magnitude was held back as unstable.
    bool FilterMoveMagnitude(float magnitude, bool filter);
    // The smoothed pointer position; false, out untouched, while the
    // controller is not connected.
    bool GetRightStick(QVVector3& out);
    // The left stick's dead zone, 0 to 1: the filter's own zones apply.
    void SetLeftAnalogDeadZone(float zone);

private:
    // False when the action is not to be answered now: no mapper, input
    // locked (all but interact and pause), or jump under a challenge prompt.
    bool Gate(GameInputAction a) const;
};
