#pragma once
// The screen wipes: cross-fades, circle and directional wipes over the screen.
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class ScreenWipeFX {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }

    static void InitModule();
    static void DeinitModule();
    // Once per frame, and the wipe's draw over the screen.
    static void Update();
    static void Draw();
    static ScreenWipeFX* Get();
    void BeginCrossFade(float time, bool keepScreen);
    void BeginCircleWipe(float time, bool keepScreen);
    void BeginDirectionalWipe(const QVVector3& direction, float time, bool keepScreen);
    void Wipe();
};
