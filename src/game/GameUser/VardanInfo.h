#pragma once
// What the game keeps of the hero between his levels: where he is, his last
// check point, his health and his camera. The level load resets all but the
// check point. One instance, held by the game systems' aggregate.
#include "game/Tools/Singleton.h"
#include "qv/math/QVVector3.h"

class BasicCamera;

struct VardanInfo : Singleton<VardanInfo> {
    QVVector3 vPos;
    QVVector3 vCheckPointPos;
    float health = 0.0f;
    BasicCamera* pCamera = nullptr;

    VardanInfo() { pInstance = this; }
    // The level load's reset: position, health and camera.
    void ResetForLevel() {
        vPos = QVVector3(0.0f, 0.0f, 0.0f);
        health = 0.0f;
        pCamera = nullptr;
    }
};
