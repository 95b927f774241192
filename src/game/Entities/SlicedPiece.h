#pragma once
// A limb that a cut has taken off an actor: it lies on the ground for a
// while, then fades away. It remembers which limb of which actor type it was,
// so the slicing code can find its data again.
#include "game/Entities/GameEntity.h"

class SlicePiece;

// Holds the slice record a cut-off limb was made from.
struct SlicedPieceHolder {
    SlicePiece* pSlicePiece = nullptr;
};

// A cut-off limb is placed with the same keys as any entity.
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
