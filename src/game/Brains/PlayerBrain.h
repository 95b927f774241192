#pragma once
// The brain of a player-controlled actor: made only for actors placed as
// players, disabled until the player registers.
#include "game/Brains/IBrain.h"
#include "qv/core/QVHeap.h"

class PlayerBrain : public IBrain, public QVHeapObject {
public:
    Actor* pActor = nullptr;
    bool bEnabled = true;

    // The left stick's dead zone, 0 to 1.
    void SetLeftAnalogDeadZone(float zone);
    void SetActor(Actor* actor) override;
    void Init(Actor* actor) override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void DebugDraw() override;
    bool PeekPressed(GameInputAction a) override;
    bool PopPressed(GameInputAction a) override;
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
    void SetAbsoluteDirection(bool on) override;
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
    int GetAttackType();
    // Binds the brain to the input device of that index (0 or 1).
    void SetController(int index);
    // Switches the bound device on or off.
    void EnableController(bool on);
};
