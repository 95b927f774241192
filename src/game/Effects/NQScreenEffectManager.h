#pragma once
// The manager of full-screen effects and the last draw pass, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

struct QVModel;
class QVVector4;

class NQScreenEffectManager : public Singleton<NQScreenEffectManager> {
public:
    NQScreenEffectManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // The screen effects drawn with a layer of props.
    void Draw(int) { PLACEHOLDER(); }
    // Around the world's draw: the effects' set-up and the last pass.
    void PreDraw() { PLACEHOLDER(); }
    // Queues a coloured outline of the model for this frame.
    void DrawOutline(QVModel*, const QVVector4&) { PLACEHOLDER(); }
    void PostDraw() { PLACEHOLDER(); }
};
