#pragma once
// The jet flame: a flickering, camera-facing flame quad out of a reference
// point of the model, sized by the thrust that MsgSetJetpackThrust (or
// MSG_On / MSG_Off) sets; it fades in fast and out slowly.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_JetFlame.h"

struct QVMaterial;

// The shortest flame: the next single-precision value above 30.
#define JETFLAME_MIN_LENGTH 30.000002f

class Property_JetFlame : public Property {
public:
    QVMaterial* pMaterial = nullptr;
    int iRefPointIndex = -1;
    float fThrust = 0.0f;  // 0: off
    float fLength = 0.0f;  // this frame's random target length
    float fWidth = 0.0f;   // this frame's random target half-width
    float fSmoothLength = 0.0f;
    float fSmoothWidth = 0.0f;
    float fFade = 0.0f;  // 0 to 1

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    PropertyReflect_JetFlame* Record() const { return static_cast<PropertyReflect_JetFlame*>(pReflect); }
};
