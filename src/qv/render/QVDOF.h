#pragma once
// Depth of field.
void QVDOF_InitModule();
void QVDOF_DeinitModule();
