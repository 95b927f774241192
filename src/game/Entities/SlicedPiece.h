#pragma once
// A piece cut off an actor, as a prop of its own (class "CLS_SlicedPiece"):
// it lies for its life time, then fades. It keeps the piece record it came
// from and the piece's place in its actor type's list.
#include "game/Entities/GameEntity.h"

class SlicePiece;

// Holds the piece record a sliced piece was made from.
struct SlicedPieceHolder {
    SlicePiece* pSlicePiece = nullptr;
};

// The placed piece's record adds nothing to the entity's.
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
