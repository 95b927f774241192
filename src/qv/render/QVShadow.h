#pragma once
// Shadows.
void QVShadow_InitModule();
