/*
 * Gives an actor one set of virtual calls for input, directions, targets, thrust and alertness,
 * whoever is in control. All but the destructor and the control lock are pure, so a concrete brain
 * must supply every one. Nothing in this class reads the lock flag, so a lock holds only as far as
 * the brain itself tests it.
 */
#pragma once
// The brain interface an actor drives: the AI brain and the player brain
// answer the same questions about buttons, sticks and targets.
#include "game/GameUser/GameInput.h"
#include "qv/math/QVVector3.h"

// Only pointers to these two are used, so naming them is enough and avoids including their
// headers.
class Actor;
class GameEntity;

class IBrain {
public:
    bool m_bLockInput = false;

    // Virtual, so deleting a brain through this interface also destroys its derived part.
    virtual ~IBrain() {}
    virtual void SetActor(Actor* actor) = 0;
    virtual void Init(Actor* actor) = 0;
    virtual void Resolve() = 0;
    virtual void Reset() = 0;
    virtual void Update() = 0;
    virtual void DebugDraw() = 0;
    virtual bool PeekPressed(GameInputAction a) = 0;
    virtual bool PopPressed(GameInputAction a) = 0;
    virtual void ClearPressed(GameInputAction a) = 0;
    virtual float GetState(GameInputAction a) = 0;
    virtual float GetPrevState(GameInputAction a) = 0;
    virtual bool Pressed(GameInputAction a) = 0;
    virtual bool Released(GameInputAction a) = 0;
    virtual bool Held(GameInputAction a) = 0;
    virtual void ClearInput() = 0;
    virtual QVVector3 GetMoveDirection() = 0;
    virtual QVVector3 GetFaceDirection() = 0;
    virtual float GetMoveMagnitude() = 0;
    virtual void SetMoveDirection(const QVVector3& v) = 0;
    virtual void SetFaceDirection(const QVVector3& v) = 0;
    virtual void SetAbsoluteDirection(const QVVector3& v) = 0;
    virtual GameEntity* GetTarget() = 0;
    virtual bool IsPlayerBrain() = 0;
    virtual bool IsNetworkBrain() = 0;
    virtual bool CanTargetDestructibles() = 0;
    virtual bool CanFireWhileMoving() = 0;
    virtual void Disable() = 0;
    virtual void Enable() = 0;
    virtual bool IsEnabled() = 0;
    virtual void Alert(bool on) = 0;
    virtual bool IsAlert() = 0;
    virtual float GetThrust() = 0;
    virtual float GetDesiredThrust() = 0;

    // Stores the lock; locking also drops the input held so far.
    void LockControls(bool bLock) {
        // Stored before ClearInput runs, so a brain's version of that call already sees the new
        // lock. Unlocking clears nothing.
        m_bLockInput = bLock;
        if (bLock) ClearInput();
    }
};
