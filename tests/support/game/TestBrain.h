#pragma once
// A scripted brain for actor tests: the test sets the stick, the target and
// the buttons, and reads what the actor asked of it.
#include "game/Entities/Brains/PlayerBrain.h"

// It is a player brain too, so that it can stand in a player's actor.
class TestBrain : public PlayerBrain {
public:
    QVVector3 move, face;
    float magnitude = 0.0f;
    GameEntity* target = nullptr;
    bool player = false, enabled = true;
    int clears = 0, updates = 0;
    // Buttons by action bit (1 << action): presses are consumed by PopPressed.
    unsigned long long pressed = 0, held = 0, released = 0;
    // Actions pressed this frame (Pressed), by action bit.
    unsigned long long pressedNow = 0;
    // Analogue states by action (GetState), such as the stick's axes.
    float axis[GIA_Max] = {};

    void SetActor(Actor*) override {}
    void Init(Actor*) override {}
    void Resolve() override {}
    void Reset() override {}
    void Update() override { updates++; }
    void DebugDraw() override {}
    bool PeekPressed(GameInputAction a) override { return (pressed >> a) & 1; }
    bool PopPressed(GameInputAction a) override {
        const bool was = PeekPressed(a);
        pressed &= ~(1ull << a);
        return was;
    }
    void ClearPressed(GameInputAction) override {}
    float GetState(GameInputAction a) override { return a >= 0 && a < GIA_Max ? axis[a] : 0.0f; }
    float GetPrevState(GameInputAction) override { return 0.0f; }
    bool Pressed(GameInputAction a) override { return (pressedNow >> a) & 1; }
    bool Released(GameInputAction a) override { return (released >> a) & 1; }
    bool Held(GameInputAction a) override { return (held >> a) & 1; }
    void ClearInput() override { clears++; }
    QVVector3 GetMoveDirection() override { return move; }
    QVVector3 GetFaceDirection() override { return face; }
    float GetMoveMagnitude() override { return magnitude; }
    void SetMoveDirection(const QVVector3& v) override { move = v; }
    void SetFaceDirection(const QVVector3& v) override { face = v; }
    void SetAbsoluteDirection(const QVVector3&) override {}
    GameEntity* GetTarget() override { return target; }
    bool IsPlayerBrain() override { return player; }
    bool IsNetworkBrain() override { return false; }
    bool CanTargetDestructibles() override { return false; }
    bool CanFireWhileMoving() override { return false; }
    void Disable() override { enabled = false; }
    void Enable() override { enabled = true; }
    bool IsEnabled() override { return enabled; }
    void Alert(bool) override {}
    bool IsAlert() override { return false; }
    float GetThrust() override { return 0.0f; }
    float GetDesiredThrust() override { return 0.0f; }
};
