#include "game/Effects/Rope.h"

#include "qv/core/Debug.h"

bool Rope::Init(QVVector3*, QVVector3*, unsigned int, const Matrix*, float, int, QVMaterial*, float, int, int, float,
                float) {
    PLACEHOLDER();
    return false;
}

void Rope::Deinit() { PLACEHOLDER(); }
void Rope::SetMaxLength(float) { PLACEHOLDER(); }
void Rope::Update(bool) { PLACEHOLDER(); }
void Rope::Draw() { PLACEHOLDER(); }
void Rope::Teleport(const QVVector3&) { PLACEHOLDER(); }
