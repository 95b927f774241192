#pragma once
// A severed limb: once a sword has taken it off an actor it lies where it fell
// for fLifeTime, then fades out over fFadeTime. m_iSlicePieceActorTemplateID
// and m_iSlicePieceID name the actor type and the entry of that type's
// sliceable data it was cut from.
#include "game/Entities/GameEntity.h"

class SlicePiece;

// The sliceable data entry the limb was cut from.
struct SlicedPieceHolder {
    SlicePiece* pSlicePiece = nullptr;
};

// A severed limb's level record holds only the common entity fields.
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
