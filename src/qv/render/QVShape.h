#pragma once
// Shapes.
void QVShape_Init();
void QVShape_Deinit();
