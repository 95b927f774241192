#pragma once
// Omni lights.
void OmniLight_InitModule();
void OmniLight_DeinitModule();
