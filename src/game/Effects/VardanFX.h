/*
 * Gives three effect classes the same five calls, whose empty inline bodies change no member. The
 * double damage and invincibility classes also carry an owner, a state, a timer and drawing data,
 * all with defaults, so a new object needs no set-up to have known values.
 */
#pragma once
// The hero's power-up effects (double damage, invincibility, auto-target):
// the hero starts, updates, switches and draws them; they show nothing yet.
#include "qv/math/QVVector3.h"

class Actor;
struct QVMaterial;
struct QVModel;

class VardanAutotargetFX {
public:
    void Init(Actor*) {}
    void Deinit() {}
    void Update() {}
    void Draw() {}
    void Enable(bool) {}
};

enum VardanDoubleDamageFXStates : int { DDFX_TurningOn = 0, DDFX_On = 1, DDFX_TurningOff = 2, DDFX_Off = 3 };
class VardanDoubleDamageFX {
public:
    struct FireNode {
        int iNodeIdx = -1;
        QVVector3 vNodePos, vNodeLastPos, vScale;
    };
    Actor* pOwner = nullptr;
    // Off is 3 while 0 is DDFX_TurningOn, so filling the object with zeros would not give this
    // start state.
    VardanDoubleDamageFXStates state = DDFX_Off;
    QVModel* pTorsoModel = nullptr;
    FireNode fireNodes[3];
    float fStateTimer = 0.0f, fFireScale = 0.0f;
    QVMaterial* pDrawMat = nullptr;
    void Init(Actor*) {}
    void Deinit() {}
    void Update() {}
    void Draw() {}
    void Enable(bool) {}
};

enum VardanInvincibilityFXStates : int { IFX_TurningOn = 0, IFX_On = 1, IFX_TurningOff = 2, IFX_Off = 3 };
class VardanInvincibilityFX {
public:
    Actor* pOwner = nullptr;
    VardanInvincibilityFXStates state = IFX_Off;
    QVMaterial* pOverrideMat = nullptr;
    float fStateTimer = 0.0f;
    void Init(Actor*) {}
    void Deinit() {}
    void Update() {}
    void Draw() {}
    void Enable(bool) {}
};
