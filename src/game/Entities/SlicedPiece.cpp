/*
 * Gives the limb its own record and reports whether allocation succeeded.
 */
#include "game/Entities/SlicedPiece.h"

bool SlicedPiece::CreateReflect() {
    pReflect = QV_NEW SlicedPieceReflect;
    return pReflect != nullptr;
}
