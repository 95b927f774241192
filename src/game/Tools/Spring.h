#pragma once
// Damped springs that ease menu widgets towards a rest point; long frames are
// cut into steps of 1/60 s so that the spring stays stable.
#include "qv/math/QVVector3.h"

class Spring {
public:
    float pos = 0.0f;
    float center = 0.0f;
    float vel = 0.0f;

    virtual ~Spring() {}
    virtual void Init();
    virtual void SetPosition(float p) { pos = p; }
    virtual void SetCenter(float c) { center = c; }
    virtual float GetPosition() { return pos; }
    virtual float GetVelocity() { return vel; }
    // One frame of gUpdateTimeDelta; returns the number of steps taken.
    int Update(float stiffness, float damping);
};

class Spring3D {
public:
    Spring x, y, z;
    QVVector3 pos;
    QVVector3 vel;

    virtual ~Spring3D() {}
    virtual void Init();
    void SetPosition(QVVector3 p);
    void SetCenter(QVVector3 c);
    void Update(float stiffness, float damping);
};
