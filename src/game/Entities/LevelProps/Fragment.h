#pragma once
// A debris piece of a destructable: made when its owner loads, kept disabled
// in the owner's pool, launched when a stage breaks. Without collision data
// of its own it flies a ballistic path with spin; after its life time it
// shrinks and sinks for two seconds and switches itself off.
#include "game/Entities/LevelProps/ForceProp.h"
#include "qv/math/GameQuaternion.h"

class FragPieceDescriptor : public ForcePropDescriptor {};

class FragPiece : public ForceProp {
public:
    float fLifeTime = -1.0f;
    float fFadeTime = -1.0f;
    QVVector4 vOriginalColour;
    bool bFading = false;
    bool bRenderWhileAttached = false;
    bool bRender = true;
    GameEntityHandle DestructableOwner;
    QVVector3 vVelocity;
    QVVector3 rotSpeed;
    GameQuaternion rotation;
    // The update number of the last frame the piece advanced: its owner and
    // the scene manager may both update it in one frame.
    unsigned int m_lastUpdateFrame = 0;

    void LoadDone() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    virtual void Reset(const Matrix* matrix);
    using ForceProp::Reset;

    void MessageHandler_Damage(MsgDamage* msg);
};
