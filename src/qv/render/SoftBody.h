#pragma once
// Soft bodies.
void SoftBody_Init();
void SoftBody_Deinit();
