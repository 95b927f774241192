#pragma once
// Tubes drawn along splines.

void QVSplineTube_InitModule(float a, float b, float c);
