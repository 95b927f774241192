#pragma once
// Animation.
void Animation_InitModule();
void Animation_DeinitModule();
