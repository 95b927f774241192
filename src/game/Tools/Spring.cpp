/*
 * Integrates a damped spring towards its centre; the 3D spring runs three of them and copies their
 * results into its own vectors after each update.
 */
#include "game/Tools/Spring.h"

#include "qv/core/FrameGlobals.h"

void Spring::Init() { pos = center = vel = 0.0f; }

int Spring::Update(float k, float d) {
    const float t = gUpdateTimeDelta;
    int n = 1;
    float h = t;
    if (t > 1.0f / 30.0f) {
        // A frame of 0.05 s becomes three steps of 1/60 s.
        n = (int)(60.0f * t);
        h = 1.0f / 60.0f;
    }
    for (int i = 0; i < n; i++) {
        // The position step uses the velocity just computed; swapping the two lines would make the
        // spring less stable.
        vel = vel - h * d * vel + h * k * (center - pos);
        pos = pos + vel * h;
    }
    return n;
}

void Spring3D::Init() {
    x.Init();
    y.Init();
    z.Init();
    pos = QVVector3(x.GetPosition(), y.GetPosition(), z.GetPosition());
    vel = QVVector3(x.GetVelocity(), y.GetVelocity(), z.GetVelocity());
}

void Spring3D::SetPosition(QVVector3 p) {
    pos = p;
    x.SetPosition(p.x);
    y.SetPosition(p.y);
    z.SetPosition(p.z);
}

void Spring3D::SetCenter(QVVector3 c) {
    x.SetCenter(c.x);
    y.SetCenter(c.y);
    z.SetCenter(c.z);
}

void Spring3D::Update(float k, float d) {
    x.Update(k, d);
    y.Update(k, d);
    z.Update(k, d);
    pos = QVVector3(x.GetPosition(), y.GetPosition(), z.GetPosition());
    vel = QVVector3(x.GetVelocity(), y.GetVelocity(), z.GetVelocity());
}
