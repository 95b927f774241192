#pragma once
// A limb cut off an actor: it lies on the ground for a while, then fades
// away. It keeps which limb of which actor type it came from, so the slicing
// code can look up how that limb was cut.
#include "game/Entities/GameEntity.h"

class SlicePiece;

// Points at the slicing data of the limb.
struct SlicedPieceHolder {
    SlicePiece* pSlicePiece = nullptr;
};

// Placed in a level like any other entity: it reads nothing of its own.
class SlicedPieceReflect : public GameEntityReflect {};

class SlicedPiece : public GameEntity {
public:
    float fLifeTime = 0.0f;
    float fFadeTime = 0.0f;
    SlicedPieceHolder* m_pHolder = nullptr;
    int m_iSlicePieceActorTemplateID = -1;
    int m_iSlicePieceID = -1;

    bool CreateReflect() override;
};
