#pragma once
// The manager of full-screen effects and the last draw pass, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

struct QVModel;
struct QVMaterial;
class QVVector4;

// One cloaking actor's shimmer: its model drawn with the material while the
// alpha is strictly between 0 and 1.
struct CloakEffect {
    QVModel* pModel = nullptr;
    QVMaterial* pMaterial = nullptr;
    float fAlpha = 1.0f;
    CloakEffect* pNext = nullptr;
};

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
    // A new shimmer at the head of the list; its creator sets the model and material.
    CloakEffect* CreateCloakEffect();
    // Unlinks and frees the shimmer and clears the pointer.
    void DestroyCloakEffect(CloakEffect** effect);

    CloakEffect* pCloakEffect = nullptr;  // head of the list of shimmers
};
