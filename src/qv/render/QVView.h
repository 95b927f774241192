#pragma once
// Views.
void QVView_InitModule();
void QVView_Push();
void QVView_Pop();
class QVVector4;
void QVView_Clear(int flags, const QVVector4& colour, float depth, unsigned int stencil);
