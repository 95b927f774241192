#include "game/Entities/SlicedPiece.h"

// Cut-off limbs carry a plain entity record.

bool SlicedPiece::CreateReflect() {
    pReflect = QV_NEW SlicedPieceReflect;
    return pReflect != nullptr;
}
