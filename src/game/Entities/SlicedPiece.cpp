#include "game/Entities/SlicedPiece.h"

// A cut-off limb reads only what every entity reads.

bool SlicedPiece::CreateReflect() {
    pReflect = QV_NEW SlicedPieceReflect;
    return pReflect != nullptr;
}
