#pragma once
// A limb cut off an actor, as a prop of its own ("CLS_SlicedPiece" in the
// creation table). It keeps how long it is to stay and to fade, and where it
// came from; nothing reads these fields yet.
#include "game/Entities/Core/GameEntity.h"

class SlicePiece;

// Points at the limb's entry in its actor type's slicing data.
struct SlicedPieceHolder {
    SlicePiece* pSlicePiece = nullptr;
};

// A limb placed in a level takes only the settings every entity takes.
class SlicedPieceReflect : public GameEntityReflect {};

class SlicedPiece : public GameEntity {
public:
    float fLifeTime = 0.0f;                 // seconds it stays before fading
    float fFadeTime = 0.0f;                 // seconds the fade takes
    SlicedPieceHolder* m_pHolder = nullptr;
    int m_iSlicePieceActorTemplateID = -1;  // the actor type it was cut from
    int m_iSlicePieceID = -1;               // which of that type's limbs it is

    bool CreateReflect() override;
};
