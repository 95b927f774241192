#include "game/Entities/LevelProps/SlicedLimb.h"

// A placed limb reads its settings through an entity's own record.
bool SlicedPiece::CreateReflect() {
    pReflect = QV_NEW SlicedPieceReflect;
    return pReflect != nullptr;
}
