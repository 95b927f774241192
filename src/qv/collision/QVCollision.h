#pragma once
// The engine's collision module.
void QVCollision_InitModule();
void QVCollision_DeinitModule();
void QVCollision_Draw();
