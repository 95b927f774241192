#pragma once
// Immediate-mode primitives.
void QVPrimitive_DeinitModule();
